// ecs/tests/EcsTestSupport.h
//
// The ECS tests' fixture and component types. The fixture owns the allocator manager as the host does (Init,
// ClearTemp after each frame's LoopEnd, Dispose), registers the component types as the hot-loaded code would
// (TypeID: ids from ECS::TypeIDProvider, names from the type registry) and makes a world.
// Owned counts its dispose calls, so "once per entity" can be checked.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "ecs/Entity.h"
#include "ecs/EntityCache.h"
#include "ecs/EntityCreateContext.h"
#include "ecs/TempArchetypeChunk.h"
#include "ecs/TypeID.h"
#include "ecs/TypeUtility.h"
#include "ecs/World.h"
#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/UnsafeUtility.h"
#include "platform/reflection/TypeRegistry.h"

namespace ECS::testing {

struct Position {
    float x, y, z;
};
struct Velocity {
    float x, y, z;
};
struct Health {
    std::int32_t hp;
};
struct Marker {
    std::int32_t value;
};
struct Owned {
    std::int32_t resource;
};

// Records the resource of every Owned it disposes.
class OwnedDispose : public IComponentAutoDispose {
public:
    void Dispose(framework::Native::core::NativePtr ptr) override {
        Owned owned;
        std::memcpy(&owned, ptr.ToPointer(), sizeof owned);
        disposed.push_back(owned.resource);
    }
    std::vector<int> disposed;
};

inline constexpr int kMarkerTag = 3;

inline void RegisterTypeNames() {
    Platform::Reflection::TypeRegistry::EnsureModule("EcsTest.Components", [](Platform::Reflection::ModuleBuilder& m) {
        m.Value<Position>("EcsTest.Position");
        m.Value<Velocity>("EcsTest.Velocity");
        m.Value<Health>("EcsTest.Health");
        m.Value<Marker>("EcsTest.Marker");
        m.Value<Owned>("EcsTest.Owned");
    });
}

// Where an entity is and every byte of its record (headers, flags and blocks alike); gone: not alive, offset -1.
struct Located {
    bool alive = false;
    int offset = -1;
    std::vector<std::uint8_t> record;
    EntityData data;
    bool operator==(const Located& o) const { return alive == o.alive && offset == o.offset && record == o.record; }
};

inline Located Locate(Entity e) {
    Located at;
    at.data = EntityCache::FindEntityData(e.Index, at.offset);
    at.alive = !at.data.IsNull();
    if (at.alive)
        at.record.assign(at.data.chunkPtr(), at.data.chunkPtr() + at.data.Archetype().unmanagedChunkSize());
    return at;
}

class EcsTest : public ::testing::Test {
protected:
    void SetUp() override {
        framework::Native::core::AllocatorManager::Init();
        TypeIDProvider::provider().Reset();
        TypeUtility::Reset();
        RegisterTypeNames();
        TypeID<Position>::Register();
        TypeID<Velocity>::Register();
        TypeID<Health>::Register();
        TypeID<Marker>::Register(kMarkerTag);
        dispose = std::make_shared<OwnedDispose>();
        TypeID<Owned>::Register(-1, dispose);
        world = std::make_unique<World>();
    }
    void TearDown() override {
        if (world)
            world->Dispose();
        world.reset();
        TypeUtility::Reset();
        framework::Native::core::AllocatorManager::Dispose();
    }

    TempArchetypeChunk& scratch() { return *EntityCreateContext::mainThreadContext()->tempArchetype(); }

    // An entity with a Position (x = i) and, when asked, a Velocity and an Owned (resource = i).
    EntityData Make(int i, bool velocity = false, bool owned = false, int capacity = 10) {
        const Entity e = world->CreateEntity(scratch());
        TypeID<Position>::AddTo(scratch(), Position{static_cast<float>(i), 0, 0});
        if (velocity)
            TypeID<Velocity>::AddTo(scratch(), Velocity{0, static_cast<float>(i), 0});
        if (owned)
            TypeID<Owned>::AddTo(scratch(), Owned{i});
        return world->FinishCreateEntity(scratch(), e, capacity, EntityCreateType::Normal, -1);
    }

    // The host's end of a frame: the game's LoopEnd and destruction pass, then the temporary heap reset.
    void EndFrame() {
        world->LoopEnd();
        world->ExecuteDestroyEntity();
        framework::Native::core::AllocatorManager::ClearTemp();
    }

    // Runs play(false) (the batched form) and, on a fresh fixture, play(true) (each entity alone), and expects the
    // two outcome lists equal entry by entry; returns the batched one.
    template <class Play> auto ExpectSameAsEachAlone(const Play& play) {
        const auto batched = play(false);
        TearDown();
        SetUp();
        const auto alone = play(true);
        EXPECT_EQ(batched.size(), alone.size());
        for (std::size_t i = 0; i < batched.size() && i < alone.size(); ++i)
            EXPECT_TRUE(batched[i] == alone[i]) << "entry " << i;
        return batched;
    }
    // Merges the records made past the arrays (the next frame) and expects made[i], i >= first, where out[i].at
    // says (offset -1: gone).
    template <class Outcomes>
    void EndFrameKeepsOffsets(const std::vector<Entity>& made, std::size_t first, const Outcomes& out) {
        EndFrame();
        for (std::size_t i = first; i < made.size(); ++i)
            EXPECT_EQ(Locate(made[i]).offset, out[i].at.offset) << "entity " << i;
    }

    static float X(EntityData data) {
        Position p{};
        EXPECT_TRUE(TypeID<Position>::TryGet(data, p));
        return p.x;
    }

    std::unique_ptr<World> world;
    std::shared_ptr<OwnedDispose> dispose;
};

} // namespace ECS::testing
