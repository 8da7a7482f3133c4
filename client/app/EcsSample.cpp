#include "client/app/EcsSample.h"

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/app/AssetSteps.h"
#include "client/app/ClientRun.h"
#include "ecs/EntityCreateContext.h"
#include "ecs/TypeID.h"
#include "ecs/World.h"
#include "native/core/memory/AllocatorManager.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/reflection/TypeRegistry.h"

namespace Vorex::Client {
namespace {

struct SamplePosition {
    float x, y, z;
};
struct SampleVelocity {
    float x, y, z;
};
struct SampleHealth {
    std::int32_t hp;
};

constexpr int kFrames = 4;
constexpr int kPerFrame = 25; // beyond the chunk capacity of 10 every frame
constexpr int kCapacity = 10;
constexpr int kMovingFlag = 1;

class Sample {
public:
    Sample() {
        Platform::Reflection::TypeRegistry::EnsureModule("ClientApp.EcsSample", [](auto& m) {
            m.template Value<SamplePosition>("EcsSample.SamplePosition");
            m.template Value<SampleVelocity>("EcsSample.SampleVelocity");
            m.template Value<SampleHealth>("EcsSample.SampleHealth");
        });
        ECS::TypeID<SamplePosition>::Register();
        ECS::TypeID<SampleVelocity>::Register();
        ECS::TypeID<SampleHealth>::Register();
        m_world = std::make_unique<ECS::World>();
    }

    // One frame of the game: create, flag, queue destroys, then LoopEnd and the destruction pass.
    void Frame() {
        ECS::TempArchetypeChunk& scratch = *ECS::EntityCreateContext::mainThreadContext()->tempArchetype();
        for (int i = 0; i < kPerFrame; ++i) {
            const ECS::Entity e = m_world->CreateEntity(scratch);
            const float x = static_cast<float>(e.Index);
            ECS::TypeID<SamplePosition>::AddTo(scratch, SamplePosition{x, 0, 0});
            ECS::TypeID<SampleVelocity>::AddTo(scratch, SampleVelocity{0, x, 0});
            if (e.Index % 3 == 0)
                ECS::TypeID<SampleHealth>::AddTo(scratch, SampleHealth{e.Index});
            m_world->FinishCreateEntity(scratch, e, kCapacity, ECS::EntityCreateType::Normal, -1);
            m_live[e.Index] = x;
        }
        int n = 0;
        for (const auto& [index, x] : m_live) {
            if (n % 4 == 0)
                m_world->AddFlagTypeNow(ECS::Entity(index), kMovingFlag);
            if (n % 5 == 0)
                m_world->DestroyEntity(ECS::Entity(index));
            ++n;
        }
        m_world->LoopEnd();
        m_world->ExecuteDestroyEntity([this](ECS::Entity e) { m_live.erase(e.Index); });
        Check();
        ++m_frames;
    }

    void Check() {
        for (const auto& [index, x] : m_live) {
            const ECS::EntityData data = m_world->GetEntityByIndex(index);
            SamplePosition p{};
            SampleVelocity v{};
            if (data.IsNull() || !ECS::TypeID<SamplePosition>::TryGet(data, p) ||
                !ECS::TypeID<SampleVelocity>::TryGet(data, v) || p.x != x || v.y != x)
                throw std::runtime_error("entity " + std::to_string(index) + " lost after frame " +
                                         std::to_string(m_frames + 1));
        }
        if (m_world->liveEntityCount() != static_cast<int>(m_live.size()))
            throw std::runtime_error("the chunks hold " + std::to_string(m_world->liveEntityCount()) + " entities, " +
                                     std::to_string(m_live.size()) + " expected");
    }

    bool Done() const { return m_frames >= kFrames; }
    std::string Summary() const {
        return "ecs: " + std::to_string(m_frames) + " frames, " + std::to_string(m_world->liveEntityCount()) +
               " live entities in " + std::to_string(m_world->archetypeCount()) +
               " archetypes, every live entity found with its components";
    }
    void Dispose() { m_world->Dispose(); }

private:
    std::unique_ptr<ECS::World> m_world;
    std::map<int, float> m_live;
    int m_frames = 0;
};

} // namespace

bool RunEcsSample(Platform::Engine& engine) {
    namespace NC = framework::Native::core;
    if (!NC::AllocatorManager::IsInitialised()) {
        PrintLine("ecs: the allocator manager was not started by the start-up");
        return false;
    }
    Sample sample;
    std::string failure;
    const int system =
        Platform::PlayerLoop::InsertSystem(Platform::PlayerLoopPhase::PostLateUpdate, kEcsSampleSystem, [&] {
            if (sample.Done() || !failure.empty())
                return;
            try {
                sample.Frame();
            } catch (const std::exception& e) {
                failure = e.what();
            }
        });
    const bool done = StepWhileWaiting(
        engine, [&] { return sample.Done() || !failure.empty(); }, 10.0);
    Platform::PlayerLoop::RemoveSystem(system);
    const bool ok = done && failure.empty();
    PrintLine(ok ? sample.Summary()
                 : "ecs: the sample world failed: " + (failure.empty() ? std::string("frames did not run") : failure));
    sample.Dispose();
    return ok;
}

} // namespace Vorex::Client
