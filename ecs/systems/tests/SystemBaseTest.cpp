// The system update cycle: intervals, which hooks run, the flag walk and its cache, time-limited walks,
// systems made after their entities, and errors of an update.
#include <gtest/gtest.h>

#include <algorithm>

#include "ecs/systems/tests/SystemTestSupport.h"
#include "platform/engine/PerformanceCounter.h"

namespace ECS {
namespace {
using namespace ECS::testing;

using SystemBaseTest = SystemTest;

// With an interval of 0.5, the run at 1.0 holds back 1.2, and the run at 1.6 holds back 1.7.
TEST_F(SystemBaseTest, RunsOnlyStrictlyPastItsNextTimeButAlwaysPlaysBack) {
    auto* s = world->CreateSystem<PlainSystem>();
    s->SetInterval(0.5f);
    for (float t : {1.0f, 1.2f, 1.6f, 1.7f})
        s->Update(t);
    EXPECT_EQ(s->ran, (std::vector<float>{1.0f, 1.6f}));
    EXPECT_EQ(s->currentFrameIsRuning(), 0);

    // At exactly the next time: no run, but the buffer is played back.
    const Entity e = Make(1).ToEntity();
    SystemCommandBuffer::mainThreadBuffer()->AddFlag(e, kSeen);
    // Makes the later count of 0 mean something: one buffer is really waiting before the update
    // that skips the run.
    ASSERT_EQ(SystemCommandBuffer::mainThreadBuffer()->count(), 1);
    s->Update(s->nextUpdateTime());
    EXPECT_EQ(s->ran.size(), 2u);
    EXPECT_EQ(SystemCommandBuffer::mainThreadBuffer()->count(), 0);
}

TEST_F(SystemBaseTest, HookRulesWithAndWithoutGroupAndJob) {
    auto* plain = world->CreateSystem<PlainSystem>();
    plain->Update(1);
    EXPECT_EQ((std::vector<int>{plain->before, plain->onUpdate, plain->after}), (std::vector<int>{1, 1, 1}));
    // With the job flag on, only the update hook is left out: its count stays at 1 while the
    // before and after hooks reach 2.
    plain->useJob = true;
    plain->Update(2);
    EXPECT_EQ((std::vector<int>{plain->before, plain->onUpdate, plain->after}), (std::vector<int>{2, 1, 2}));

    auto* walker = world->CreateSystem<FlagSystem>();
    world->WorldCreateComplete();
    walker->Update(1); // no chunk yet
    const Entity e = MakeFlagged(1, {kSkip, kSeen});
    Match();
    // The entity carries kSeen too, so it is kSkip alone that fails it. The before hook has run in
    // both updates, while the after hook waits for a walk that finds an entity.
    walker->Update(2); // a chunk, but no matching entity
    EXPECT_EQ(walker->before, 2);
    EXPECT_EQ(walker->after, 0);
    world->RemoveFlagTypeNow(e, kSkip);
    Match();
    walker->Update(3);
    EXPECT_EQ(walker->after, 1);
    EXPECT_EQ(walker->seen.back(), std::vector<int>{e.Index});
    // The job flag also turns off the walk: the latest list is empty although the entity still
    // passes the filter, and the after hook does not run again.
    walker->useJob = true;
    walker->Update(4);
    EXPECT_EQ(walker->after, 1);
    EXPECT_TRUE(walker->seen.back().empty());
}

TEST_F(SystemBaseTest, FlagWalkTrustsTheCacheUntilTheFlagVersionMoves) {
    auto* s = world->CreateSystem<FlagSystem>();
    world->WorldCreateComplete();
    const Entity e = MakeFlagged(1, {kSeen});
    Match();
    s->Update(1);
    ASSERT_EQ(s->seen.back(), std::vector<int>{e.Index});
    // An unchanged entity is not evaluated again: a planted result is believed.
    MatchCache& entry = FlagFilterCache::GetCachePage(s->groupFlagUniqueId())[e.Index % 128];
    // Keeping the stored version and index makes the entry look current, so only the result is
    // false. The next walk can miss the entity only by reading this slot, chosen by index modulo
    // 128.
    entry.Store(entry.version, e.Index, MatchResult::NotMatch);
    s->Update(2);
    EXPECT_TRUE(s->seen.back().empty());
    // A flag change through the command buffer raises the version: evaluated again.
    SystemCommandBuffer::mainThreadBuffer()->AddFlag(e, 9);
    // Flag 9 is not part of the filter; it matters only because it moves the version, which makes
    // the planted NotMatch stale.
    s->Update(3);
    EXPECT_EQ(s->seen.back(), std::vector<int>{e.Index});
}

TEST_F(SystemBaseTest, EntitiesSharingACacheEntryStayCorrect) {
    auto* s = world->CreateSystem<FlagSystem>();
    world->WorldCreateComplete();
    std::vector<Entity> all;
    // 129 is the smallest number of consecutive indices in which two share a slot: the first and
    // the last, 128 apart.
    for (int i = 0; i < 129; ++i)
        all.push_back(Make(i).ToEntity());
    const Entity on = all[0], off = all[128]; // indices 128 apart
    ASSERT_EQ(on.Index % 128, off.Index % 128);
    world->AddFlagTypeNow(on, kSeen);
    world->AddFlagTypeNow(all[1], kSeen); // keeps the chunk listed when on loses the flag
    Match();
    // The entity named off never has kSeen, so the shared slot serves two different answers. The
    // flag is on in round 0, off in round 1 and on again in round 2; a result kept for the wrong
    // entity or an old version would show up as a wrong list.
    for (int round = 0; round < 3; ++round) {
        s->Update(static_cast<float>(round + 1));
        std::vector<int> seen = s->seen.back();
        std::sort(seen.begin(), seen.end());
        const bool onHasIt = round != 1;
        std::vector<int> expected = onHasIt ? std::vector<int>{on.Index, all[1].Index} : std::vector<int>{all[1].Index};
        EXPECT_EQ(seen, expected) << round;
        if (round == 0)
            world->RemoveFlagTypeNow(on, kSeen);
        if (round == 1)
            world->AddFlagTypeNow(on, kSeen);
    }
}

TEST_F(SystemBaseTest, TimeLimitedWalkStopsAfterTheChunkPastItsBudgetAndRestarts) {
    auto* s = world->CreateSystem<TimedSystem>();
    world->WorldCreateComplete();
    // The first two share a chunk; the third is made with another component set and so lies in a
    // chunk of its own.
    const Entity a1 = MakeFlagged(1, {kSeen}), a2 = MakeFlagged(2, {kSeen});
    const Entity b1 = MakeFlagged(3, {kSeen}, true);
    Match();
    // At no cost per entity the walk reaches all three, so the shorter lists below come from the
    // time limit and not from the filter.
    s->Update(1);
    ASSERT_EQ(s->seen.back().size(), 3u);
    // Each entity costs 2 ms of the manual counter: the walk ends after the first chunk.
    s->onEntity = [](EntityData) {
        // Multiplying before dividing keeps the integer result exact: at 10,000,000 counts per
        // second this adds 20,000.
        Platform::PerformanceCounter::SetCount(Platform::PerformanceCounter::Read() +
                                               2 * Platform::PerformanceCounter::Frequency() / 1000);
    };
    s->Update(2);
    EXPECT_EQ(s->seen.back(), (std::vector<int>{a1.Index, a2.Index}));
    s->Update(3);
    EXPECT_EQ(s->seen.back(), (std::vector<int>{a1.Index, a2.Index})) << "starts again from the first chunk";
    (void)b1;
}

TEST_F(SystemBaseTest, SystemMadeAfterItsEntitiesSeesThem) {
    const Entity e = MakeFlagged(1, {kSeen});
    MakeFlagged(2, {});
    world->LoopEnd();
    // There is no Match() after this line, unlike in the other tests: the chunk must be found
    // without a new change to report it.
    auto* s = world->CreateSystem<FlagSystem>();
    s->Update(1);
    EXPECT_EQ(s->seen.back(), std::vector<int>{e.Index});
}

TEST_F(SystemBaseTest, UpdateErrorIsLoggedAndTheNextUpdateRuns) {
    auto* s = world->CreateSystem<FlagSystem>();
    const Entity e = MakeFlagged(1, {kSeen});
    Match();
    s->onEntity = [](EntityData) { throw std::runtime_error("boom"); };
    s->Update(1);
    // The exception stays inside Update; its text follows the prefix with no separator.
    EXPECT_EQ(WaitForLog(SystemBase::kUpdateError), "SystemBase Update Errorboom");
    s->onEntity = nullptr;
    s->Update(2);
    EXPECT_EQ(s->seen.back(), std::vector<int>{e.Index});
    EXPECT_TRUE(s->HasFlag(e, kSeen));
    world->DestroyEntity(e);
    // Destruction is finished at the end of the frame; after that a flag query on the old handle
    // answers false instead of failing.
    EndFrame();
    EXPECT_FALSE(s->HasFlag(e, kSeen));
}

TEST_F(SystemBaseTest, ReportsItsGroupFilterAndTime) {
    auto* plain = world->CreateSystem<PlainSystem>();
    auto* flags = world->CreateSystem<FlagSystem>();
    EXPECT_EQ(plain->EntityGroupIndex(), 0);
    EXPECT_EQ(plain->flagFilterHashCode(), 0);
    EXPECT_NE(flags->EntityGroupIndex(), 0);
    EXPECT_TRUE(flags->useFlag());
    EXPECT_TRUE(flags->SystemFilterContainsFlagtype(kSeen));
    // kSkip does take part in the filter, but as a flag to be absent, and only required flags are
    // reported here.
    EXPECT_FALSE(flags->SystemFilterContainsFlagtype(kSkip));
    // 1.2345 s is 1234.5 ms, and the fraction is cut off.
    plain->Update(1.2345f);
    EXPECT_EQ(plain->currentTimeMillion(), 1234);
    // Converting an out-of-range float to int is undefined in C++, so the expected value for
    // infinity is fixed here as the smallest int.
    plain->Update(std::numeric_limits<float>::infinity());
    EXPECT_EQ(plain->currentTimeMillion(), std::numeric_limits<int>::min());
    EXPECT_EQ(plain->ProfilerName(), "(System)EcsTest.PlainSystem");
    EXPECT_EQ(plain->DebuggerName(), "PlainSystem");
}

} // namespace
} // namespace ECS
