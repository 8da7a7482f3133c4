// The world's entity operations over several frames, the destruction queue and the refused inputs.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ecs/EntityCache.h"
#include "ecs/UnmanagedChunk.h"
#include "ecs/tests/EcsTestSupport.h"

namespace ECS {
namespace {
namespace NC = framework::Native::core;
using namespace ECS::testing;

using WorldTest = EcsTest;

class PositionFactory : public EntityFactoryBase {
public:
    int made = 0;

protected:
    void OnCreate(Entity) override {
        ++made;
        const Position p{static_cast<float>(made), 0, 0};
        AddComponent(TypeID<Position>::id, sizeof p, &p, -1, false);
        AddFlag(2);
    }
};

TEST_F(WorldTest, IndicesStartAtOneAndAreNeverReused) {
    EXPECT_EQ(World::Active(), world.get());
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        const Entity e = Make(i).ToEntity();
        EXPECT_TRUE(seen.insert(e.Index).second);
        if (i == 0) {
            EXPECT_EQ(e.Index, 1);
        }
        world->DestroyEntity(e);
        EndFrame();
        EXPECT_FALSE(world->Exists(e));
    }
    EXPECT_EQ(*seen.rbegin(), 1000);
    EXPECT_EQ(world->liveEntityCount(), 0);
}

TEST_F(WorldTest, DestroyQueueOnceSkipsTheDeadAndKeepsLateEntries) {
    const Entity a = Make(1).ToEntity(), b = Make(2).ToEntity(), c = Make(3).ToEntity();
    EXPECT_TRUE(world->DestroyEntity(a));
    EXPECT_FALSE(world->DestroyEntity(a));
    EXPECT_TRUE(world->DestroyEntity(Entity(999))); // never alive: skipped without a callback
    std::vector<int> called;
    world->ExecuteDestroyEntity([&](Entity e) {
        called.push_back(e.Index);
        world->DestroyEntity(c); // queued during the pass: left for the next one
    });
    EXPECT_EQ(called, std::vector<int>{a.Index});
    EXPECT_FALSE(world->Exists(a));
    EXPECT_TRUE(world->Exists(c));
    EXPECT_EQ(world->despawnCount(), 1);
    EXPECT_FALSE(world->DestroyEntity(c)); // still queued
    world->ExecuteDestroyEntity();
    EXPECT_FALSE(world->Exists(c));
    EXPECT_TRUE(world->Exists(b));
    EXPECT_EQ(world->despawnCount(), 0);
    EXPECT_TRUE(world->DestroyEntity(b));
}

// Without a callback the pass destroys the queued entities of one chunk together; the end state must be the one
// of destroying each alone (a pass with a callback does): which entities live, where, every record's bytes,
// the lookup map and each dispose call, over runs in and against slot order, runs broken by another chunk and by
// an entity gone or never alive, a run that empties its chunk, and a chunk holding records made past its array.
TEST_F(WorldTest, TheDestructionPassEndsAsDestroyingEachEntityAlone) {
    struct Outcome {
        Located at;
        std::vector<int> counts; // the lookup map's entries, then the dispose calls' resources
        bool operator==(const Outcome&) const = default;
    };
    auto play = [&](bool eachAlone) {
        std::vector<Entity> made;
        for (int i = 0; i < 60; ++i) // 0-29: Position; 30-44: with Owned; 45-59: with Velocity
            made.push_back(Make(i, i >= 45, i >= 30 && i < 45, 8).ToEntity());
        EndFrame();
        for (int i = 60; i < 70; ++i) // past the array of the Owned chunk (16 slots) until the next merge
            made.push_back(Make(i, false, true, 8).ToEntity());
        world->DestroyEntity(made[3]);
        world->ExecuteDestroyEntity(); // gone before the queue below is played
        const int queue[] = {0,  1,  2,  3,  4,  5,  31, 6,  10, 9,  8,  7,  20, 29, 25, 45, 46, 47, 48,
                             49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 30, 33, 60, 65, 11, 12, 13, 40};
        for (const int i : queue)
            world->DestroyEntity(made[i]);
        world->DestroyEntity(Entity(100000)); // never alive
        const ArchetypeChunk velocityChunk = made[45].TryCorrect().Archetype();
        if (eachAlone)
            world->ExecuteDestroyEntity([](Entity) {});
        else
            world->ExecuteDestroyEntity();
        std::vector<Outcome> out;
        for (const Entity e : made) {
            const Located at = Locate(e);
            EXPECT_EQ(ArchetypeChunk::GetEntityData(e.Index).chunkPtr(), at.data.chunkPtr()); // the map agrees
            out.push_back(Outcome{at, {}});
        }
        out.push_back(Outcome{{}, {ArchetypeChunk::LookupCount()}});
        out.push_back(Outcome{{}, dispose->disposed});
        EXPECT_EQ(velocityChunk.entityCount(), 0);
        EndFrameKeepsOffsets(made, 0, out); // the records made past the array merge, every entity where it was
        return out;
    };
    const std::vector<Outcome> batched = ExpectSameAsEachAlone(play);
    EXPECT_TRUE(batched[14].at.alive);
    EXPECT_FALSE(batched[0].at.alive);
    EXPECT_EQ(batched.back().counts, (std::vector<int>{31, 30, 33, 60, 65, 40})); // each Owned once, in order
}

TEST_F(WorldTest, ACallbackThatChangesTheChunkCostsNoOtherEntity) {
    const Entity a = Make(1).ToEntity(), c = Make(3).ToEntity(), b = Make(2).ToEntity();
    // While `b` (slot 2) is being destroyed, its callback removes `a` at once and `b` moves into slot 0: the
    // location found before the callback would now remove `c`.
    world->DestroyEntity(b);
    world->ExecuteDestroyEntity([&](Entity) {
        int offset = -1;
        const EntityData data = a.TryCorrect(offset);
        world->DelayFinishCreateEntity(data, offset, false);
    });
    EXPECT_FALSE(world->Exists(a));
    EXPECT_FALSE(world->Exists(b));
    ASSERT_TRUE(world->Exists(c));
    EXPECT_EQ(X(c.TryCorrect()), 3.0f);
    EXPECT_EQ(world->liveEntityCount(), 1);
}

TEST_F(WorldTest, AnEmptiedSetReusesItsArchetype) {
    const EntityData first = Make(1, true);
    const int id = first.Archetype().id();
    world->DestroyEntity(first.ToEntity());
    EndFrame();
    EXPECT_EQ(first.Archetype().entityCount(), 0);
    EXPECT_EQ(Make(2, true).Archetype().id(), id);
    EXPECT_EQ(world->archetypeCount(), 1);
}

TEST_F(WorldTest, FlagsNowAlwaysRaiseTheVersion) {
    const Entity e = Make(1).ToEntity();
    world->AddFlagTypeNow(e, 7);
    EXPECT_EQ(e.TryCorrect().flagVersion(), 1);
    world->AddFlagTypeNow(e, 7);
    EXPECT_EQ(e.TryCorrect().flagVersion(), 2);
    EXPECT_TRUE(world->HasFlag(e, 7));
    world->RemoveFlagTypeNow(e, 7);
    EXPECT_FALSE(world->HasFlag(e, 7));
    EXPECT_EQ(e.TryCorrect().flagVersion(), 3);
    EXPECT_TRUE(e.TryCorrect().GetFlagType().isEmpty());
    try {
        world->AddFlagTypeNow(e, 128);
        ADD_FAILURE();
    } catch (const std::out_of_range& err) {
        EXPECT_STREQ(err.what(), "FlagType index 128 out of range");
    }
    EXPECT_EQ(e.TryCorrect().flagVersion(), 3);
    world->AddFlagTypeNow(Entity(999), 1); // not alive: nothing
    EXPECT_FALSE(world->HasFlag(Entity(999), 1));
    EXPECT_FALSE(world->HasComponent(Entity(999), TypeID<Position>::id));
    int count = 9;
    EXPECT_EQ(world->GetArchetypeSortTypes(999, count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_NE(world->GetArchetypeSortTypes(e.Index, count), nullptr);
    EXPECT_EQ(count, 1);
}

TEST_F(WorldTest, DelayedFinishWithoutValidateRemovesTheEntityAndDisposes) {
    const Entity e = world->CreateEntity(scratch());
    TypeID<Owned>::AddTo(scratch(), Owned{77});
    const EntityData data = world->FinishCreateEntity(scratch(), e, 10, EntityCreateType::DelayMatch, -1);
    int offset = -1;
    e.TryCorrect(offset);
    world->DelayFinishCreateEntity(data, offset, false);
    EXPECT_FALSE(world->Exists(e));
    EXPECT_EQ(dispose->disposed, std::vector<int>{77});
    world->Dispose();
    EXPECT_EQ(dispose->disposed, std::vector<int>{77}); // not again
}

TEST_F(WorldTest, FinishingWithoutComponentsIsRefusedWithNothingMade) {
    const Entity e = world->CreateEntity(scratch());
    scratch().AddFlag(3);
    try {
        world->FinishCreateEntity(scratch(), e, 10, EntityCreateType::Normal, -1);
        ADD_FAILURE();
    } catch (const std::logic_error& err) {
        EXPECT_NE(std::string(err.what()).find("needs at least one component"), std::string::npos);
    }
    EXPECT_FALSE(world->Exists(e));
    EXPECT_EQ(world->archetypeCount(), 0);
    EXPECT_TRUE(world->CetArchetypeChunk(10, scratch()) == nullptr);
    // The next entity starts clean: the refused one's flag is gone.
    const EntityData next = Make(1);
    EXPECT_FALSE(next.HasFlag(3));
}

TEST_F(WorldTest, SeveralFramesKeepEveryLiveEntityFindable) {
    PositionFactory factory;
    std::map<int, float> expected; // index -> x
    std::vector<Entity> live;
    for (int frame = 0; frame < 6; ++frame) {
        for (int i = 0; i < 17; ++i) { // beyond the capacity of 10 each frame
            const EntityData d = factory.CreateEntity();
            live.push_back(d.ToEntity());
            expected[d.Index()] = X(d);
            EXPECT_TRUE(d.HasFlag(2));
        }
        for (std::size_t i = frame; i < live.size(); i += 3)
            world->AddFlagTypeNow(live[i], 5 + frame);
        for (std::size_t i = frame % 4; i < live.size(); i += 4) {
            if (world->DestroyEntity(live[i]))
                expected.erase(live[i].Index);
        }
        EndFrame();
        std::erase_if(live, [&](Entity e) { return !expected.count(e.Index); });
        for (const auto& [index, x] : expected) {
            const EntityData d = world->GetEntityByIndex(index);
            ASSERT_FALSE(d.IsNull()) << "frame " << frame << " entity " << index;
            EXPECT_EQ(X(d), x);
            EXPECT_EQ(d.Index(), index);
        }
        EXPECT_EQ(world->liveEntityCount(), static_cast<int>(expected.size()));
        EXPECT_EQ(ArchetypeChunk::LookupCount(), static_cast<int>(expected.size()));
    }
}

TEST_F(WorldTest, DisposeLeavesNoLiveBlock) {
    int heap = 0, before = 0, free = 0;
    NC::AllocatorManager::GetAllocatorProfile(heap, before, free, NC::AllocatorType::Persistent);
    int sysHeap = 0, sysBefore = 0, sysFree = 0, ext = 0;
    world->Dispose();
    world.reset();
    NC::AllocatorManager::GetSystemProfile(sysHeap, sysBefore, sysFree, ext);
    NC::AllocatorManager::GetAllocatorProfile(heap, before, free, NC::AllocatorType::Persistent);
    const int emptyPersistent = before;
    const int emptySystem = sysBefore;

    world = std::make_unique<World>();
    for (int i = 0; i < 30; ++i)
        Make(i, i % 2 == 0, i % 3 == 0);
    for (int i = 0; i < 5; ++i)
        Make(i, true, false);
    world->DestroyEntity(Entity(3));
    world->Dispose(); // with delayed records and a queued entity
    world.reset();
    int after = 0, sysAfter = 0;
    NC::AllocatorManager::GetAllocatorProfile(heap, after, free, NC::AllocatorType::Persistent);
    NC::AllocatorManager::GetSystemProfile(sysHeap, sysAfter, sysFree, ext);
    EXPECT_EQ(after, emptyPersistent);
    EXPECT_EQ(sysAfter, emptySystem);
    EXPECT_EQ(World::Active(), nullptr);
    EXPECT_FALSE(EntityCache::IsInitialised());
    EXPECT_EQ(ArchetypeChunk::LookupCount(), 0);
}

} // namespace
} // namespace ECS
