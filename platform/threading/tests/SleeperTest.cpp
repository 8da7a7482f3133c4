// Sleeping on the wait clock: wakes, conditions, and manual time that only the test moves.
#include "platform/threading/Sleeper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "platform/testing/FreshProcess.h"
#include "platform/testing/WaitUntil.h"

namespace Platform {
namespace {

using namespace std::chrono_literals;
using Vorex::Testing::WaitUntil;
using Waits = std::vector<WaitClock::Duration>;

// Resets the process state around each test, so the clock starts on real time with WaitsBegun at 0
// and no manual time leaks into the next test.
class SleeperTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

TEST_F(SleeperTest, OneWakeIsKeptForOneWaitAndEndsAWaitWithoutLimit) {
    ASSERT_FALSE(WaitClock::IsManual()) << "real time by default";
    Sleeper sleeper;
    EXPECT_FALSE(sleeper.WaitFor(1ms));
    sleeper.Wake();
    sleeper.Wake(); // wakes do not add up
    EXPECT_TRUE(sleeper.WaitFor(0ms));
    EXPECT_FALSE(sleeper.WaitFor(0ms));

    auto woken = std::async(std::launch::async, [&] { return sleeper.WaitFor(Sleeper::kForever); });
    // May come before or after the other thread falls asleep; a kept wake makes both orders end
    // the wait.
    sleeper.Wake();
    EXPECT_TRUE(woken.get());
}

TEST_F(SleeperTest, ManualWaitsEndWhenTheClockReachesTheirDeadlinesAndNotBefore) {
    WaitClock::UseManual();
    const auto start = WaitClock::Now();
    Sleeper shortOne, longOne;
    std::atomic<int> ended{0};
    std::thread a([&] {
        EXPECT_FALSE(shortOne.WaitFor(100ms));
        ++ended;
    });
    std::thread b([&] {
        EXPECT_FALSE(longOne.WaitFor(300ms));
        ++ended;
    });
    // Time may move only once both waits are registered: a wait that began after the Advance would
    // count its deadline from the later time.
    ASSERT_TRUE(WaitUntil([] { return WaitClock::PendingWaits().size() == 2; }));
    EXPECT_EQ(WaitClock::WaitsBegun(), 2u);
    EXPECT_EQ(WaitClock::PendingWaits(), (Waits{100ms, 300ms}));

    WaitClock::Advance(99ms);
    EXPECT_EQ(WaitClock::PendingWaits(), (Waits{1ms, 201ms})) << "both still asleep";
    WaitClock::Advance(1ms);
    // After the join the finished wait has left the clock's list, so the next PendingWaits sees
    // only the long one.
    a.join();
    EXPECT_EQ(ended.load(), 1);
    EXPECT_EQ(WaitClock::PendingWaits(), (Waits{200ms}));
    EXPECT_EQ(WaitClock::Now() - start, 100ms);

    // Going far past the deadline ends the wait just as well as hitting it exactly.
    WaitClock::Advance(1h);
    b.join();
    EXPECT_TRUE(WaitClock::PendingWaits().empty());
}

TEST_F(SleeperTest, WaitUntilEndsWhenItsConditionHoldsAndLeavesTheWakeKept) {
    WaitClock::UseManual();
    Sleeper sleeper;
    std::atomic<bool> ready{false};
    auto waited = std::async(std::launch::async, [&] { return sleeper.WaitUntil([&] { return ready.load(); }, 1s); });
    ASSERT_TRUE(WaitUntil([] { return WaitClock::PendingWaits().size() == 1; }));
    sleeper.Wake(); // the condition is still false: the wait goes on
    // Manual time has not moved, so the full second is left whether or not the sleeper has looked
    // at its condition yet.
    EXPECT_EQ(WaitClock::PendingWaits(), (Waits{1s}));
    // Set before the wake: in the other order the sleeper could see the old value and go back to
    // sleep with nothing left to wake it.
    ready = true;
    sleeper.Wake();
    EXPECT_TRUE(waited.get());
    EXPECT_TRUE(sleeper.WaitFor(0ms)) << "the wake is still there for WaitFor";

    ready = false;
    auto timedOut = std::async(std::launch::async, [&] { return sleeper.WaitUntil([&] { return ready.load(); }, 1s); });
    ASSERT_TRUE(WaitUntil([] { return WaitClock::PendingWaits().size() == 1; }));
    // The condition stays false, so reaching the deadline is what ends this wait, with false as
    // its result.
    WaitClock::Advance(1s);
    EXPECT_FALSE(timedOut.get());
}

TEST_F(SleeperTest, PlainSleepsAndWaitsWithoutLimitAreHeldByManualTime) {
    WaitClock::UseManual();
    auto slept = std::async(std::launch::async, [] { Sleeper::SleepFor(5ms); });
    // SleepFor has no sleeper a test could wake, yet it registers on the manual clock like other
    // waits, and Advance ends it.
    ASSERT_TRUE(WaitUntil([] { return WaitClock::PendingWaits() == Waits{5ms}; }));
    WaitClock::Advance(5ms);
    slept.get();

    Sleeper sleeper;
    auto forever = std::async(std::launch::async, [&] { return sleeper.WaitFor(Sleeper::kForever); });
    ASSERT_TRUE(WaitUntil([] { return WaitClock::PendingWaits() == Waits{WaitClock::Duration::max()}; }));
    // A wait without a limit has the greatest time point as its deadline, which a day more does
    // not reach.
    WaitClock::Advance(24h);
    EXPECT_EQ(WaitClock::PendingWaits().size(), 1u) << "no time ends it";
    sleeper.Wake();
    EXPECT_TRUE(forever.get());
}

TEST_F(SleeperTest, LeavingManualTimeEndsTheWaitsInProgressAndTheResetPutsRealTimeBack) {
    EXPECT_THROW(WaitClock::Advance(1ms), std::logic_error) << "real time is not moved by hand";
    WaitClock::UseManual();
    EXPECT_THROW(WaitClock::Advance(-1ms), std::logic_error);
    Sleeper sleeper;
    auto waited = std::async(std::launch::async, [&] { return sleeper.WaitFor(1h); });
    ASSERT_TRUE(WaitUntil([] { return WaitClock::PendingWaits().size() == 1; }));
    // The reset runs the handler WaitClock registered, which sets real time, clears the count of
    // waits begun and wakes the sleepers.
    Vorex::Testing::FreshProcess();
    // An hour was still left: the changed epoch ends the wait, not its deadline.
    EXPECT_FALSE(waited.get()) << "ends as timed out";
    EXPECT_FALSE(WaitClock::IsManual());
    EXPECT_EQ(WaitClock::WaitsBegun(), 0u);
    EXPECT_TRUE(WaitClock::PendingWaits().empty());
}

} // namespace
} // namespace Platform
