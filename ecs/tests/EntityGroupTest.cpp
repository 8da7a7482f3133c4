// Entity groups and flag matching in the world: one group per filter, new archetypes joining their groups, the
// pending batch inline or as a job (with and without pool workers), the cache, emptied archetypes, and entries
// that outlive the records they were queued from.
#include <gtest/gtest.h>

#include <vector>

#include "ecs/EntityGroup.h"
#include "ecs/tests/EcsTestSupport.h"
#include "platform/threading/ThreadPool.h"

namespace ECS {
namespace {
namespace NC = framework::Native::core;
using namespace ECS::testing;

constexpr int kFlag = 5;

class EntityGroupTest : public EcsTest {
protected:
    void TearDown() override {
        for (FlagFilter& f : filters)
            f.Dispose();
        EcsTest::TearDown();
    }
    ComponentType Type(int id) {
        ComponentType t;
        t.id = static_cast<std::uint16_t>(id);
        return t;
    }
    // A group over Position that differs from the others by an absent type nobody uses (ids from 100 up).
    EntityGroup PositionGroup(int n) {
        return world->GetEntityGroup(Type(TypeID<Position>::id), ComponentType::Subtractive(100 + n));
    }
    // The group with a filter requiring kFlag registered on it; returns the filter's index.
    int RequireFlag(EntityGroup group, std::uint32_t& uniqueId) {
        filters.emplace_back(NC::AllocatorType::Persistent);
        filters.back().AddFlag(kFlag, FlagFilter::MatchType::And);
        return world->RegisterFlagFilter(group, filters.back(), uniqueId);
    }
    static bool Listed(EntityGroup group, int filter, ArchetypeChunk chunk) {
        return group.MatchedFlagtypes2()[filter].Contains(chunk.id());
    }
    std::vector<FlagFilter> filters;
};

TEST_F(EntityGroupTest, EqualFiltersShareAGroupAndNewArchetypesJoinEachMatchingGroupOnce) {
    const EntityGroup a = world->GetEntityGroup(Type(TypeID<Position>::id));
    EXPECT_EQ(world->GetEntityGroup(Type(TypeID<Position>::id)), a);
    const EntityGroup notVelocity =
        world->GetEntityGroup(Type(TypeID<Position>::id), ComponentType::Subtractive(TypeID<Velocity>::id));
    EXPECT_NE(notVelocity, a);
    EXPECT_EQ(world->GetEntityGroup(nullptr).bufferPtr(), nullptr);

    const ArchetypeChunk plain = Make(1).Archetype();
    Make(2); // same archetype: no second entry
    const ArchetypeChunk moving = Make(3, true).Archetype();
    EXPECT_EQ(a.MatchedArchetypes(), (std::vector<ArchetypeChunk>{plain, moving}));
    EXPECT_EQ(notVelocity.MatchedArchetypes(), std::vector<ArchetypeChunk>{plain});
    // A group made later finds the archetypes already there.
    const EntityGroup velocity = world->GetEntityGroup(Type(TypeID<Velocity>::id));
    EXPECT_EQ(velocity.MatchedArchetypes(), std::vector<ArchetypeChunk>{moving});
}

struct BatchCase {
    const char* name;
    int groups;
    int workers; // -1: the pool's default
    bool job;
};

class FlagBatchTest : public EntityGroupTest, public ::testing::WithParamInterface<BatchCase> {
protected:
    void TearDown() override {
        Platform::ThreadPool::SetWorkerCount(-1);
        EntityGroupTest::TearDown();
    }
};

TEST_P(FlagBatchTest, RunsInlineUpToEighteenGroupsAndAsAPendingJobAbove) {
    const BatchCase c = GetParam();
    Platform::ThreadPool::SetWorkerCount(c.workers);
    std::vector<EntityGroup> groups;
    std::vector<std::uint32_t> ids(c.groups);
    for (int i = 0; i < c.groups; ++i) {
        groups.push_back(PositionGroup(i));
        RequireFlag(groups.back(), ids[i]);
    }
    world->WorldCreateComplete();
    // Two entries in one chunk: the first does not match, the second does.
    const EntityData off = Make(1);
    const EntityData on = Make(2);
    world->AddFlagTypeNow(on.ToEntity(), kFlag);
    const ArchetypeChunk chunk = on.Archetype();
    EXPECT_EQ(world->pendingGroupCount(), c.groups);

    world->StartMatchFlagJob();
    EXPECT_EQ(world->matchJobRunning(), c.job);
    if (c.job) {
        EXPECT_EQ(world->pendingGroupCount(), c.groups); // stays pending until completed
        world->CompleteMatchFlagJob();
    }
    EXPECT_FALSE(world->matchJobRunning());
    EXPECT_EQ(world->pendingGroupCount(), 0);
    for (int i = 0; i < c.groups; ++i) {
        EXPECT_TRUE(Listed(groups[i], 0, chunk)) << i;
        EXPECT_EQ(groups[i].MatchedFlagtypes2()[0].Count(), 1);
        // Inline runs store their results in the cache; a job only reads it.
        const MatchCache entry = FlagFilterCache::GetCachePage(ids[i])[on.Index() % 128];
        EXPECT_EQ(entry.result(), c.job ? MatchResult::Default : MatchResult::Matched);
        const MatchCache first = FlagFilterCache::GetCachePage(ids[i])[off.Index() % 128];
        EXPECT_EQ(first.result(), c.job ? MatchResult::Default : MatchResult::NotMatch);
    }
    EXPECT_EQ(ids[0], ids[c.groups - 1]) << "equal filters share one id and page";
}

INSTANTIATE_TEST_SUITE_P(Thresholds, FlagBatchTest,
                         ::testing::Values(BatchCase{"Inline18", 18, -1, false}, BatchCase{"Job19", 19, -1, true},
                                           BatchCase{"Job19NoWorkers", 19, 0, true},
                                           BatchCase{"Job19OneWorker", 19, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntityGroupTest, SecondFilterOnAGroupGetsOnlyTheChunksMatchingIt) {
    const EntityGroup group = PositionGroup(0);
    std::uint32_t flagId = 0, otherId = 0, againId = 0;
    const int first = RequireFlag(group, flagId);
    filters.emplace_back(NC::AllocatorType::Persistent);
    filters.back().AddFlag(kFlag + 1, FlagFilter::MatchType::And);
    const int second = world->RegisterFlagFilter(group, filters.back(), otherId);
    EXPECT_EQ(RequireFlag(group, againId), first); // an equal filter: same index and id, nothing added
    EXPECT_EQ(againId, flagId);
    EXPECT_EQ(group.SystemFlagFilters().size(), 2u);

    const EntityData e = Make(1);
    world->AddFlagTypeNow(e.ToEntity(), kFlag + 1);
    world->StartMatchFlagJob();
    EXPECT_FALSE(Listed(group, first, e.Archetype()));
    EXPECT_TRUE(Listed(group, second, e.Archetype()));
}

struct RemoveCase {
    const char* name;
    int groups;
};

class EmptiedArchetypeTest : public EntityGroupTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(EmptiedArchetypeTest, LeavesTheFilterMapsAndStaysRegistered) {
    std::vector<EntityGroup> groups;
    std::uint32_t id = 0;
    for (int i = 0; i < GetParam().groups; ++i) {
        groups.push_back(PositionGroup(i));
        RequireFlag(groups.back(), id);
    }
    world->WorldCreateComplete();
    const EntityData e = Make(1);
    const ArchetypeChunk chunk = e.Archetype();
    world->AddFlagTypeNow(e.ToEntity(), kFlag);
    world->StartMatchFlagJob();
    world->CompleteMatchFlagJob();
    ASSERT_TRUE(Listed(groups.back(), 0, chunk));
    const int archetypes = world->archetypeCount();

    world->DestroyEntity(e.ToEntity());
    EndFrame();
    for (const EntityGroup& g : groups)
        EXPECT_FALSE(Listed(g, 0, chunk));
    EXPECT_EQ(world->archetypeCount(), archetypes);
    // The next entity of that component set reuses the archetype and is matched again.
    const EntityData again = Make(2);
    EXPECT_EQ(again.Archetype(), chunk);
    world->AddFlagTypeNow(again.ToEntity(), kFlag);
    world->StartMatchFlagJob();
    world->CompleteMatchFlagJob();
    EXPECT_TRUE(Listed(groups.front(), 0, chunk));
}

INSTANTIATE_TEST_SUITE_P(Thresholds, EmptiedArchetypeTest,
                         ::testing::Values(RemoveCase{"Inline32", 32}, RemoveCase{"Job33", 33}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntityGroupTest, GroupsFiltersAndChangesAroundCreationCompleteAreAllServed) {
    // A change before WorldCreateComplete queues safely.
    const EntityGroup early = PositionGroup(0);
    std::uint32_t earlyId = 0;
    RequireFlag(early, earlyId);
    const EntityData e = Make(1);
    world->AddFlagTypeNow(e.ToEntity(), kFlag);
    world->WorldCreateComplete();
    world->StartMatchFlagJob();
    EXPECT_TRUE(Listed(early, 0, e.Archetype()));

    // A group and a filter made afterwards: new slots in the pending table, a cache page of their own.
    const EntityGroup late = PositionGroup(1);
    std::uint32_t lateId = 0;
    filters.emplace_back(NC::AllocatorType::Persistent);
    filters.back().AddFlag(kFlag + 2, FlagFilter::MatchType::And);
    world->RegisterFlagFilter(late, filters.back(), lateId);
    ASSERT_NE(FlagFilterCache::GetCachePage(lateId), nullptr);
    EXPECT_NE(FlagFilterCache::GetCachePage(lateId), FlagFilterCache::GetCachePage(earlyId));
    const EntityData f = Make(2, true);
    world->AddFlagTypeNow(f.ToEntity(), kFlag + 2);
    world->StartMatchFlagJob();
    EXPECT_TRUE(Listed(late, 0, f.Archetype()));
    EXPECT_EQ(FlagFilterCache::GetCachePage(lateId)[f.Index() % 128].result(), MatchResult::Matched);
}

TEST_F(EntityGroupTest, FilterRegisteredAfterTheEntitiesSeesThem) {
    const EntityGroup group = PositionGroup(0);
    const EntityData e = Make(1);
    world->AddFlagTypeNow(e.ToEntity(), kFlag);
    const EntityData plain = Make(2, true); // another chunk, without the flag
    world->StartMatchFlagJob();
    std::uint32_t id = 0;
    const int index = RequireFlag(group, id);
    EXPECT_TRUE(Listed(group, index, e.Archetype()));
    EXPECT_FALSE(Listed(group, index, plain.Archetype()));
    // Both chunks now take part in flag matching: a later change is matched.
    world->AddFlagTypeNow(plain.ToEntity(), kFlag);
    world->StartMatchFlagJob();
    EXPECT_TRUE(Listed(group, index, plain.Archetype()));
}

TEST_F(EntityGroupTest, EntriesQueuedBeforeTheFrameEndAreLocatedAgainWhenMatched) {
    const EntityGroup group = PositionGroup(0);
    std::uint32_t id = 0;
    RequireFlag(group, id);
    world->WorldCreateComplete();
    // Capacity 2: the later entities live in delayed records of the temporary heap until LoopEnd merges them.
    std::vector<Entity> made;
    for (int i = 0; i < 6; ++i) {
        const Entity e = Make(i, false, false, 2).ToEntity();
        world->AddFlagTypeNow(e, kFlag);
        made.push_back(e);
    }
    const ArchetypeChunk chunk = made[0].TryCorrect().Archetype();
    world->DestroyEntity(made[0]);
    EndFrame(); // merge, destruction pass, temporary heap reset: every queued record moved or freed
    world->StartMatchFlagJob();
    EXPECT_TRUE(Listed(group, 0, chunk));
    EXPECT_EQ(world->pendingGroupCount(), 0);
    // The destroyed entity is skipped; the next one, found in its merged record, matches and lists the chunk.
    EXPECT_EQ(FlagFilterCache::GetCachePage(id)[made[0].Index % 128].result(), MatchResult::Default);
    EXPECT_EQ(FlagFilterCache::GetCachePage(id)[made[1].Index % 128].result(), MatchResult::Matched);
}

} // namespace
} // namespace ECS
