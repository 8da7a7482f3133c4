// The timer manager on a settable clock: ticks and completion, delayed calls and repeats, frames, server time,
// removal and stale ids, restart and pause, the tick count in integers, and callbacks that throw or add timers.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app-core/timers/TimerManager.h"
#include "app-core/util/TimeUtils.h"

namespace {

using namespace OrbCore;

// Time and frame are separate fields and change only when a test assigns them, so a test can move
// one while the other stands still.
struct ManualTime : ILocalTime {
    std::int64_t now = 0;
    std::int32_t frame = 0;
    std::int64_t NowTime() const override { return now; }
    std::int32_t NowFrame() const override { return frame; }
};

// The manager's state is static and would carry over from one test to the next, so each test
// starts and ends with Dispose. The clock is shared with the manager while the fixture keeps its
// own pointer, which lets a test move time after Init.
class TimerManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Dispose has to come before Init because Init alone leaves the id counter running, and
        // one test expects exact ids.
        TimerManager::Dispose();
        TimerManager::Init(clock);
    }
    // The handlers made below hold a plain pointer to the fixture, so the timers are dropped
    // before the fixture is destroyed.
    void TearDown() override { TimerManager::Dispose(); }
    // Moves the clock to `to` and updates once.
    void At(std::int64_t to) {
        clock->now = to;
        TimerManager::Update();
    }
    TimerTick Ticks() {
        return [this](int t) { log.push_back(std::to_string(t)); };
    }
    // Writes to the same log as the ticks, so one comparison checks both the values and whether
    // completion came after the last tick.
    TimerComplete Note(std::string what) {
        return [this, what] { log.push_back(what); };
    }

    std::shared_ptr<ManualTime> clock = std::make_shared<ManualTime>();
    std::vector<std::string> log;
};

TEST_F(TimerManagerTest, AClockDeliversEveryElapsedTickInOrderAndCompletesWithTheLast) {
    // 1000 / 300 rounds up to 4 ticks, so the last one reports 1200, beyond the total of 1000. At
    // 5000 sixteen intervals have passed, but only the three ticks still missing are delivered.
    const TimerID id = TimerManager::AddClock(1000, false, Ticks(), Note("done"), 300, true);
    ASSERT_TRUE(id.validate());
    At(299);
    EXPECT_TRUE(log.empty());
    At(300);
    EXPECT_EQ(log, (std::vector<std::string>{"300"}));
    At(5000); // three ticks due at once, the last one completing
    EXPECT_EQ(log, (std::vector<std::string>{"300", "600", "900", "1200", "done"}));
    EXPECT_EQ(TimerManager::Count(), 0);
    EXPECT_EQ(TimerManager::RunListCount(), 0);
    EXPECT_FALSE(TimerManager::Start(id)) << "a finished timer's id is stale";
}

TEST_F(TimerManagerTest, DelayedCallsAndRepeats) {
    struct Row {
        int repeatTimes;
        int calls;
    };
    // A repeat count of 0 is stored as 1 and so gives one call. Six steps of 100 are more than the
    // three runs of the longest row, so a surplus call would be counted.
    for (const Row row : {Row{3, 3}, Row{1, 1}, Row{0, 1}}) {
        int calls = 0;
        TimerManager::AddRepeatCalllater(
            100, false, row.repeatTimes, [&] { ++calls; }, true);
        for (int step = 1; step <= 6; ++step)
            At(clock->now + 100);
        EXPECT_EQ(calls, row.calls) << "repeatTimes " << row.repeatTimes;
        // Also guards the next pass: the callback refers to this pass's local counter, so no timer
        // may outlive it.
        EXPECT_EQ(TimerManager::Count(), 0);
    }
    int context = 0;
    TimerManager::AddCalllater(0, false, Note("now"), true);
    TimerManager::AddCalllater(
        0, false, [&](int c) { context = c; }, 42, true);
    // Calls Update directly so that the clock stays where it was when both calls were added; a
    // wait of 0 needs no time to pass.
    TimerManager::Update();
    EXPECT_EQ(log, (std::vector<std::string>{"now"})) << "wait 0: done at the first update";
    EXPECT_EQ(context, 42);
}

TEST_F(TimerManagerTest, FrameTimersCountFrames) {
    TimerManager::AddClock(3, true, Ticks(), Note("done"), 1, true);
    clock->now = 1'000'000; // time does not matter
    // Three ticks are due for a total of 3 at interval 1; the fourth frame shows that nothing
    // follows completion.
    for (int frame = 1; frame <= 4; ++frame) {
        clock->frame = frame;
        TimerManager::Update();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"1", "2", "3", "done"}));
}

TEST_F(TimerManagerTest, ServerTimeRunsOnFromWhereItWasSet) {
    clock->now = 500;
    TimerManager::SetSeverTime(1'000'000);
    clock->now = 800;
    // 1,000,000 was set at local time 500, and 300 have passed by 800. The two checks below show a
    // strict comparison: the current server time itself gives false, one more gives true.
    EXPECT_EQ(TimerManager::GetServerNow(), 1'000'300);
    EXPECT_FALSE(TimeUtils::TimePassCurrent(1'000'300));
    EXPECT_TRUE(TimeUtils::TimePassCurrent(1'000'301));
    // A server timer follows the server clock: setting it forward delivers the ticks.
    TimerManager::AddClockWithServer(200, false, Ticks(), Note("done"), 100, true);
    // The timer started at server time 1,000,300, so this jump makes 200 pass and both ticks fall
    // due while the local clock stays at 800.
    TimerManager::SetSeverTime(1'000'500);
    TimerManager::Update();
    EXPECT_EQ(log, (std::vector<std::string>{"100", "200", "done"}));
    TimerManager::Dispose();
    EXPECT_EQ(TimerManager::GetServerNow(), 0);
    EXPECT_TRUE(TimeUtils::TimePassCurrent(1)) << "no clock: server time 0";
    EXPECT_FALSE(TimerManager::AddClock(100, false, Ticks(), nullptr, 10, true).validate());
}

TEST_F(TimerManagerTest, IdsStartAfterTheSmallestIntAndStaleIdsAreRefused) {
    TimerManager::Dispose();
    TimerManager::Init(clock);
    // Neither timer is started automatically, so neither enters the run list and the Remove below
    // empties the first one's slot without an update.
    const TimerID first = TimerManager::AddClock(100, false, Ticks(), nullptr, 10, false);
    EXPECT_EQ(first.uid, -2147483647);
    EXPECT_EQ(TimerManager::AddClock(100, false, Ticks(), nullptr, 10, false).uid, -2147483646);
    EXPECT_TRUE(TimerManager::Remove(first, false));
    // Three ways to be refused: an id already removed, the invalid uid 0, and the removed uid
    // paired with a slot that was never its own.
    for (const TimerID stale : {first, TimerID{}, TimerID{first.uid, first.index + 7}}) {
        EXPECT_FALSE(TimerManager::Start(stale));
        EXPECT_FALSE(TimerManager::Stop(stale, true));
        EXPECT_FALSE(TimerManager::Restart(stale));
        EXPECT_FALSE(TimerManager::Remove(stale, true));
    }
}

TEST_F(TimerManagerTest, RemoveCallsCompleteAtOnceAndDropsATimerThatNeverRan) {
    const TimerID running = TimerManager::AddClock(1000, false, Ticks(), Note("running done"), 100, true);
    At(100);
    EXPECT_TRUE(TimerManager::Remove(running, true));
    EXPECT_FALSE(TimerManager::Remove(running, true)) << "removed, though still listed: its complete runs once";
    EXPECT_EQ(log, (std::vector<std::string>{"100", "running done"}));
    // By 900 eight more intervals have passed, none of which may be delivered. The count is read
    // only after this update because a listed timer is not dropped by Remove itself.
    At(900);
    EXPECT_EQ(log.size(), 2u) << "no tick after removal";
    EXPECT_EQ(TimerManager::Count(), 0);

    const TimerID idle = TimerManager::AddCalllater(100, false, Note("idle done"), false);
    EXPECT_EQ(TimerManager::Count(), 1);
    EXPECT_TRUE(TimerManager::Remove(idle, true));
    EXPECT_EQ(TimerManager::Count(), 0) << "never listed: dropped at once, not kept until Dispose";
    EXPECT_EQ(log.back(), "idle done");
}

TEST_F(TimerManagerTest, RestartAndStop) {
    // Restart of a timer that was never started lists it, so it runs.
    const TimerID never = TimerManager::AddCalllater(50, false, Note("restarted"), false);
    // The timer was added at 0 with a wait of 50. Restart counts from 1000, so it is due at 1050
    // and not already overdue.
    clock->now = 1000;
    EXPECT_TRUE(TimerManager::Restart(never));
    At(1049);
    EXPECT_TRUE(log.empty());
    At(1050);
    EXPECT_EQ(log, (std::vector<std::string>{"restarted"}));

    // Paused: keeps its ticks, counts again from the new start; stopped without reset: starts over.
    log.clear();
    // The clock can go back to 0 here because the earlier timer has completed and none is left
    // counting from a later start.
    clock->now = 0;
    const TimerID clockId = TimerManager::AddClock(400, false, Ticks(), Note("done"), 100, true);
    At(200);
    EXPECT_TRUE(TimerManager::Stop(clockId, true));
    At(1000);
    EXPECT_TRUE(TimerManager::Start(clockId));
    // 250 since the new start is 2 whole intervals, no more than the 2 ticks kept from before the
    // pause, so nothing is delivered. At 1300 the count reaches 3 and the third tick reports 300.
    At(1250);
    EXPECT_EQ(log, (std::vector<std::string>{"100", "200"})) << "2 ticks since the start, 2 delivered before";
    At(1300);
    EXPECT_EQ(log, (std::vector<std::string>{"100", "200", "300"}));
    // Without reset the timer goes Idle and its progress is cleared on the next Start. That start
    // is at 1300, so 1400 brings tick 1, which reports 100.
    EXPECT_TRUE(TimerManager::Stop(clockId, false));
    EXPECT_TRUE(TimerManager::Start(clockId));
    At(1400);
    EXPECT_EQ(log.back(), "100") << "stopped without reset: from the first tick again";
    TimerData data;
    ASSERT_TRUE(TimerManager::TryGetTimer(clockId, data));
    EXPECT_EQ(data.passTicks, 1);
    EXPECT_EQ(data.state, TimerState::Running);
    EXPECT_FALSE(TimerManager::Start(clockId)) << "already running";
}

TEST_F(TimerManagerTest, TickCountsAreExactIntegers) {
    struct Row {
        int total;
        int interval;
        int ticks;
    };
    // An interval above the total raises the total to one interval (50 and 300 give 1 tick), and
    // interval 0 divides by 1. 16777217 is the first whole number a 32-bit float cannot hold.
    // 2147483647 / 2 rounds up to 1073741824, where adding to the total in 32 bits could overflow.
    for (const Row row : {Row{1000, 300, 4}, Row{1000, 0, 1000}, Row{50, 300, 1}, Row{16777217, 1, 16777217},
                          Row{2147483647, 2, 1073741824}, Row{0, 0, 0}}) {
        const TimerData data(1, row.total, row.interval, TimerType::Time, false);
        EXPECT_EQ(data.totalTicks, row.ticks) << row.total << " / " << row.interval;
        EXPECT_GE(data.tickInterval, 1);
    }
    EXPECT_EQ(TimerData(1, 10, 1, TimerType::Time, false, 0).repeateTimes, 1);
}

TEST_F(TimerManagerTest, AThrowingCallbackEndsTheUpdateAndTheRestGoesOnNextFrame) {
    int other = 0;
    TimerManager::AddClock(
        300, false,
        [this](int t) {
            // Logged before the throw, so the log proves that the failing tick was entered.
            log.push_back(std::to_string(t));
            if (t == 200)
                throw std::runtime_error("tick failed");
        },
        Note("done"), 100, true);
    TimerManager::AddClock(
        1000, false, [&](int) { ++other; }, nullptr, 100, true);
    // The time is set by hand because the update itself has to run inside the throw check. Three
    // ticks are due on both clocks: the first stops after 200, and the second, later in the list,
    // is not reached. The next update, at the same time, delivers 300 to the first and all three
    // to the second.
    clock->now = 300;
    EXPECT_THROW(TimerManager::Update(), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"100", "200"}));
    EXPECT_EQ(other, 0) << "the update ended at the throw";
    TimerManager::Update();
    EXPECT_EQ(log, (std::vector<std::string>{"100", "200", "300", "done"})) << "the tick that threw is not repeated";
    EXPECT_EQ(other, 3);
}

TEST_F(TimerManagerTest, CallbacksMayAddTimersAndClearTheTable) {
    std::vector<TimerID> added;
    TimerManager::AddClock(
        200, false,
        [&](int) {
            for (int i = 0; i < 100; ++i) // grows the table under the running timer
                added.push_back(TimerManager::AddCalllater(
                    0, false, [] {}, true));
        },
        Note("done"), 100, true);
    // Two ticks are due and each adds 100 calls, giving 200. They join the end of the run list
    // while it is being walked, and with a wait of 0 they finish in the same update.
    At(200);
    EXPECT_EQ(added.size(), 200u);
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
    EXPECT_EQ(TimerManager::Count(), 0) << "the calls added during the update ran in it";

    // Init in the first tick empties the table and the run list beneath the timer being run. Five
    // ticks are due by 1000, yet neither the remaining ones, nor its completion, nor the call
    // added after it may still run.
    TimerManager::AddClock(
        500, false, [&](int) { TimerManager::Init(clock); }, Note("never"), 100, true);
    TimerManager::AddCalllater(0, false, Note("dropped"), true);
    At(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
    EXPECT_EQ(TimerManager::Count(), 0);
}

} // namespace
