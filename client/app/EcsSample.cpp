/*
 * Drives two ECS worlds and checks from outside that they keep their entities straight. Sample is
 * stepped for four frames by RunEcsSample through a temporary player-loop system; it mirrors each
 * entity in a map and throws when world and map disagree. SystemsSample is handed to the game loop
 * by StartEcsSystemsSample and works until its Destroy; its systems count what they are handed and
 * keep their first fault for the report at quit. Both need a started allocator manager, and the
 * second also needs the component types the first registers, so RunEcsSample has to come first.
 */
#include "client/app/EcsSample.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app-core/app/GameLoop.h"
#include "client/app/AssetSteps.h"
#include "client/app/ClientRun.h"
#include "ecs/EntityCreateContext.h"
#include "ecs/TypeID.h"
#include "ecs/World.h"
#include "ecs/systems/SystemAttributes.h"
#include "ecs/systems/SystemBase.h"
#include "ecs/systems/SystemCommandBuffer.h"
#include "native/core/memory/AllocatorManager.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/reflection/TypeRegistry.h"

namespace Vorex::Client {
namespace {

// Sample stores the entity's index in x here and in y of the velocity, so a component that ended
// up with another entity shows as a wrong number.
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
        // Registration has to come before the first AddTo. StartEcsSystemsSample reads a zero id
        // of SamplePosition as a sign that this constructor has not run.
        ECS::TypeID<SamplePosition>::Register();
        ECS::TypeID<SampleVelocity>::Register();
        ECS::TypeID<SampleHealth>::Register();
        m_world = std::make_unique<ECS::World>();
    }

    // One frame of the game: create, flag, queue destroys, then LoopEnd and the destruction pass.
    void Frame() {
        // One scratch chunk serves every entity in turn: components gather in it between
        // CreateEntity and FinishCreateEntity, so an entity has to be finished before the next is
        // begun.
        ECS::TempArchetypeChunk& scratch = *ECS::EntityCreateContext::mainThreadContext()->tempArchetype();
        for (int i = 0; i < kPerFrame; ++i) {
            const ECS::Entity e = m_world->CreateEntity(scratch);
            const float x = static_cast<float>(e.Index);
            ECS::TypeID<SamplePosition>::AddTo(scratch, SamplePosition{x, 0, 0});
            ECS::TypeID<SampleVelocity>::AddTo(scratch, SampleVelocity{0, x, 0});
            // Splits the entities over two component sets. Of 25 consecutive indices 8 or 9 divide
            // by three, so at least 16 go without health, more than one chunk of 10 takes.
            if (e.Index % 3 == 0)
                ECS::TypeID<SampleHealth>::AddTo(scratch, SampleHealth{e.Index});
            m_world->FinishCreateEntity(scratch, e, kCapacity, ECS::EntityCreateType::Normal, -1);
            m_live[e.Index] = x;
        }
        int n = 0;
        for (const auto& [index, x] : m_live) {
            // The place in the map decides, not the index. With the 25 entities of the first
            // frame, seven are flagged (places 0, 4 and so on to 24) and five destroyed (0, 5, 10,
            // 15, 20), so places 0 and 20 get both.
            if (n % 4 == 0)
                m_world->AddFlagTypeNow(ECS::Entity(index), kMovingFlag);
            if (n % 5 == 0)
                m_world->DestroyEntity(ECS::Entity(index));
            ++n;
        }
        m_world->LoopEnd();
        // The map shrinks here and not in the loop above, where erasing the current entry would
        // invalidate the loop's iterator. With every queued entity handed back, the four frames go
        // from 25 to 20, 45 to 36, 61 to 48 and 73 to 58 live entities.
        m_world->ExecuteDestroyEntity([this](ECS::Entity e) { m_live.erase(e.Index); });
        Check();
        // Counted only after Check returned, so Done() means that four frames passed their checks.
        ++m_frames;
    }

    // Compares the world with the map in both directions: each mapped entity must be found with
    // its values, and the total must agree, which catches an entity the world kept after the map
    // dropped it.
    void Check() {
        for (const auto& [index, x] : m_live) {
            const ECS::EntityData data = m_world->GetEntityByIndex(index);
            SamplePosition p{};
            SampleVelocity v{};
            // Exact float comparison is right here: the values are copies of the one stored in the
            // map, with no arithmetic in between.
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

// ---- the systems sample ----

constexpr int kWatchers = 18;        // with the mover, 19 flag groups pending: matching runs as a job
constexpr int kUnusedTypeBase = 600; // component ids nobody has: each watcher's group of its own
constexpr int kSystemsPerFrame = 12;

// Counts its runs and the entities it is handed, and catches an entity handed twice in one run or one that
// does not pass the system's filter.
class CountingSystem : public ECS::SystemBase {
public:
    int updates = 0;
    long long seen = 0;
    std::string fault;

protected:
    // An entity may come again in the next update but not twice in one, so the set starts empty
    // each time.
    void BeforeUpdate(float) override {
        ++updates;
        m_thisRun.clear();
    }
    void OnEntityDataUpdate(ECS::EntityData data) override {
        ++seen;
        // The insert stands first in the condition so that the set stays complete even once a
        // fault is recorded; only the first fault is kept.
        if (!m_thisRun.insert(data.Index()).second && fault.empty())
            fault = "entity " + std::to_string(data.Index()) + " handed twice in one update";
        if (!Passes(data) && fault.empty())
            fault = "entity " + std::to_string(data.Index()) + " handed without passing the filter";
    }
    virtual bool Passes(ECS::EntityData data) const { return data.validate(); }

private:
    std::set<int> m_thisRun;
};

// Moves the flagged moving entities; every seventh stops (its flag goes through the command buffer).
class SampleMoveSystem : public CountingSystem {
protected:
    void CreateSystem() override {
        RequireHaveComponent<SamplePosition>();
        RequireHaveComponent<SampleVelocity>();
        RequireHaveFlag(kMovingFlag);
    }
    void OnEntityDataUpdate(ECS::EntityData data) override {
        // The base check comes before the flag removal, since Passes tests that very flag.
        CountingSystem::OnEntityDataUpdate(data);
        if (data.Index() % 7 == 0)
            RemoveFlag(data, kMovingFlag);
    }
    bool Passes(ECS::EntityData data) const override { return data.HasFlag(kMovingFlag); }
};

class SampleHealthSystem : public CountingSystem {
protected:
    void CreateSystem() override { RequireHaveComponent<SampleHealth>(); }
    bool Passes(ECS::EntityData data) const override { return data.HasComponent(ECS::TypeID<SampleHealth>::id); }
};

// Watcher N excludes component id 600 + N, so the eighteen filters differ from each other and yet
// accept the same entities.
template <int N> class SampleWatchSystem : public CountingSystem {
protected:
    void CreateSystem() override {
        RequireHaveComponent<SamplePosition>();
        RequireNotHaveComponent(kUnusedTypeBase + N);
    }
};

// Describes T to the type registry with what automatic creation needs: a constructor and the two
// attributes. T has to be default constructible.
template <class T> void DeclareSystem(Platform::Reflection::ModuleBuilder& m, const std::string& name) {
    m.Class<T>("EcsSample." + name)
        .template Base<ECS::SystemBase>()
        .template Constructor<T>()
        .template Attribute<ECS::AutoCreateAttribute>()
        .template Attribute<ECS::AutoUpdateAttribute>();
}

// The fold makes one DeclareSystem call per number, giving Watch0 to Watch17 for kWatchers of 18.
template <int... N> void DeclareWatchers(Platform::Reflection::ModuleBuilder& m, std::integer_sequence<int, N...>) {
    (DeclareSystem<SampleWatchSystem<N>>(m, "Watch" + std::to_string(N)), ...);
}

class SystemsSample : public OrbCore::IUpdate {
public:
    SystemsSample() {
        ECS::RegisterSystemTypes();
        Platform::Reflection::TypeRegistry::EnsureModule("ClientApp.EcsSampleSystems", [](auto& m) {
            DeclareSystem<SampleMoveSystem>(m, "Move");
            DeclareSystem<SampleHealthSystem>(m, "Health");
            DeclareWatchers(m, std::make_integer_sequence<int, kWatchers>{});
        });
        m_world = std::make_unique<ECS::World>();
        // The systems come from the registry, so the module above has to be declared before this
        // call.
        m_world->AutoCreateSystems();
        m_world->WorldCreateComplete();
    }

    const std::string& profileName() const override { return m_name; }
    // Turns false once Destroy has dropped the world, which Execute uses without a test of its
    // own.
    bool CheckCondition() override { return m_world != nullptr; }

    void Execute() override {
        ++m_frames;
        ECS::TempArchetypeChunk& scratch = *ECS::EntityCreateContext::mainThreadContext()->tempArchetype();
        for (int i = 0; i < kSystemsPerFrame; ++i) {
            const ECS::Entity e = m_world->CreateEntity(scratch);
            ECS::TypeID<SamplePosition>::AddTo(scratch, SamplePosition{static_cast<float>(e.Index), 0, 0});
            // Even indices get a velocity and multiples of three get health, so index 6 has all
            // three components and index 7 a position alone.
            if (e.Index % 2 == 0)
                ECS::TypeID<SampleVelocity>::AddTo(scratch, SampleVelocity{1, 0, 0});
            if (e.Index % 3 == 0)
                ECS::TypeID<SampleHealth>::AddTo(scratch, SampleHealth{e.Index});
            m_world->FinishCreateEntity(scratch, e, kCapacity, ECS::EntityCreateType::Normal, -1);
            m_made.push_back(e);
        }
        // Flags every third of this frame's new entities: places 0, 3, 6 and 9 of the twelve in
        // the first frame. The mover also asks for a velocity, so a flagged entity with an odd
        // index is not handed to it.
        for (std::size_t i = m_next; i < m_made.size(); i += 3)
            m_world->AddFlagTypeNow(m_made[i], kMovingFlag);
        // First true in the fourth frame, when 48 are held; from then on the oldest entity goes
        // each frame.
        if (m_made.size() > 40) {
            m_world->DestroyEntity(m_made.front());
            m_made.erase(m_made.begin());
        }
        // Taken after the erase, which shifts the places down by one. Taken before it, the next
        // frame would start one past its first new entity.
        m_next = m_made.size();
        // The flags above are set before this call so that the mover can meet them in the same
        // frame. The number passed is the frame count, which CountingSystem ignores.
        m_world->UpdateSystems(static_cast<float>(m_frames));
        m_world->LoopEnd();
        m_world->ExecuteDestroyEntity();
    }

    // At quit: a line per system, then the world goes (the host's allocators still stand).
    void Destroy() override {
        if (!m_world)
            return;
        std::string fault;
        for (ECS::SystemBase* system : m_world->allSystems()) {
            // Systems of other types are passed over: only a CountingSystem has figures to print.
            auto* counting = dynamic_cast<CountingSystem*>(system);
            if (!counting)
                continue;
            PrintLine("ecs: system " + system->GetType().FullName() + " updates " + std::to_string(counting->updates) +
                      ", entities seen " + std::to_string(counting->seen));
            if (fault.empty() && !counting->fault.empty())
                fault = system->GetType().FullName() + ": " + counting->fault;
        }
        if (!fault.empty())
            PrintLine("ecs: the systems sample failed: " + fault);
        m_world->Dispose();
        m_world.reset();
    }

private:
    std::string m_name = "ecs.systems";
    std::unique_ptr<ECS::World> m_world;
    std::vector<ECS::Entity> m_made;
    std::size_t m_next = 0;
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
    // The callback holds references to the locals sample and failure, so it must be removed before
    // this function returns.
    const int system =
        Platform::PlayerLoop::InsertSystem(Platform::PlayerLoopPhase::PostLateUpdate, kEcsSampleSystem, [&] {
            if (sample.Done() || !failure.empty())
                return;
            try {
                sample.Frame();
            } catch (const std::exception& e) {
                // Kept as text instead of leaving the player loop as an exception; a non-empty
                // text also stops further frames and ends the wait below.
                failure = e.what();
            }
        });
    const bool done = StepWhileWaiting(
        engine, [&] { return sample.Done() || !failure.empty(); }, 10.0);
    Platform::PlayerLoop::RemoveSystem(system);
    // The wait also ends when a check failed, so done alone does not mean success. Neither done
    // nor a failure text means the frames did not run.
    const bool ok = done && failure.empty();
    PrintLine(ok ? sample.Summary()
                 : "ecs: the sample world failed: " + (failure.empty() ? std::string("frames did not run") : failure));
    sample.Dispose();
    return ok;
}

} // namespace Vorex::Client

namespace Vorex::Client {

void StartEcsSystemsSample() {
    namespace NC = framework::Native::core;
    if (!NC::AllocatorManager::IsInitialised()) {
        PrintLine("ecs: the allocator manager was not started by the start-up");
        return;
    }
    // The component types are the first sample world's, registered when it ran.
    if (ECS::TypeID<SamplePosition>::id == 0) {
        PrintLine("ecs: the systems sample needs the sample world's component types");
        return;
    }
    // Works on a copy of the list and sets it back whole, with the sample after the items already
    // there. The shared pointer keeps the sample alive in the loop.
    auto items = OrbCore::GameLoop::updateLoopItems();
    items.push_back(std::make_shared<SystemsSample>());
    OrbCore::GameLoop::SetUpdateLoopItems(items);
}

} // namespace Vorex::Client
