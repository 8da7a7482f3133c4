// The device clock and zones: the manual and failing clock, IANA zones across daylight-saving changes, fixed
// offsets, the performance counter on the wait clock and the call-stack text.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/engine/CallStack.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLogFrames.h"
#include "platform/engine/PerformanceCounter.h"
#include "platform/engine/Stopwatch.h"
#include "platform/testing/FreshProcess.h"
#include "platform/threading/WaitClock.h"

namespace {

using namespace std::chrono_literals;
using Platform::DeviceClock;
using Platform::TimeZone;

class DeviceClockTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

// 2024-03-31 00:59:59 UTC: one second before Berlin springs from 02:00 to 03:00 local.
constexpr std::int64_t kBerlinSpring = 1711846799;
// 2024-10-27 00:59:59 UTC: one second before Berlin falls back from 03:00 to 02:00 local.
constexpr std::int64_t kBerlinFall = 1729990799;

TEST_F(DeviceClockTest, ManualClockStandsMovesAndFails) {
    const auto start = std::chrono::sys_days{std::chrono::year{2024} / 1 / 31} + 9h;
    DeviceClock::SetManualUtc(start);
    EXPECT_EQ(DeviceClock::UtcNow(), start);
    DeviceClock::AdvanceUtc(1500ms);
    EXPECT_EQ(DeviceClock::UtcNow(), start + 1500ms);

    DeviceClock::SetReadFails(true);
    EXPECT_THROW(DeviceClock::UtcNow(), Platform::ClockReadError);
    DeviceClock::SetReadFails(false);
    EXPECT_EQ(DeviceClock::UtcNow(), start + 1500ms);

    DeviceClock::UseRealUtc();
    EXPECT_THROW(DeviceClock::AdvanceUtc(1s), std::logic_error);
}

TEST_F(DeviceClockTest, IanaZoneFollowsDaylightSavingBothWays) {
    const TimeZone berlin = *TimeZone::FindIana("Europe/Berlin");
    EXPECT_EQ(berlin.Name(), "Europe/Berlin");
    EXPECT_EQ(berlin.OffsetAtUtc(kBerlinSpring), 3600);
    EXPECT_EQ(berlin.OffsetAtUtc(kBerlinSpring + 1), 7200);
    EXPECT_EQ(berlin.OffsetAtUtc(kBerlinFall), 7200);
    EXPECT_EQ(berlin.OffsetAtUtc(kBerlinFall + 1), 3600);

    // Round trips away from the changes.
    for (std::int64_t utc : {kBerlinSpring - 86400, kBerlinSpring + 86400, kBerlinFall + 86400})
        EXPECT_EQ(berlin.LocalToUtc(berlin.UtcToLocal(utc)), utc) << utc;
    // 02:30 local on the spring day never happens: read with the winter offset.
    const std::int64_t skipped = kBerlinSpring + 1 + 3600 + 1800; // local 02:30 as seconds on the local scale
    EXPECT_EQ(berlin.LocalToUtc(skipped), skipped - 3600);
    // 02:30 local on the autumn day happens twice: the earlier moment (summer offset).
    const std::int64_t twice = kBerlinFall + 1 + 7200 - 1800;
    EXPECT_EQ(berlin.LocalToUtc(twice), twice - 7200);

    EXPECT_FALSE(TimeZone::FindIana("Mars/Olympus").has_value());
    EXPECT_FALSE(TimeZone::FindIana("").has_value());
}

TEST_F(DeviceClockTest, FixedZoneAndDeviceZone) {
    const TimeZone plus7 = TimeZone::Fixed(7h, "UTC+07:00");
    EXPECT_EQ(plus7.OffsetAtUtc(0), 25200);
    EXPECT_EQ(plus7.LocalToUtc(25200), 0);

    DeviceClock::SetLocalZone("Europe/Berlin");
    EXPECT_EQ(DeviceClock::LocalZone().Name(), "Europe/Berlin");
    EXPECT_EQ(DeviceClock::LocalZone().OffsetAtUtc(kBerlinSpring + 1), 7200);

    EXPECT_THROW(DeviceClock::SetLocalZone("No/Such_Zone"), std::invalid_argument);
    EXPECT_EQ(DeviceClock::LocalZone().Name(), "Europe/Berlin");
    DeviceClock::UseSystemZone();
    EXPECT_EQ(DeviceClock::LocalZone().Name(), "");
}

TEST_F(DeviceClockTest, PerformanceCounterRunsOnTheWaitClock) {
    Platform::WaitClock::UseManual();
    EXPECT_EQ(Platform::PerformanceCounter::Frequency(), Platform::PerformanceCounter::kDefaultFrequency);
    Platform::PerformanceCounter::SetFrequency(10'000'000);
    Platform::PerformanceCounter::SetCount(123'456'789);
    EXPECT_EQ(Platform::PerformanceCounter::Read(), 123'456'789);
    Platform::WaitClock::Advance(1ms);
    EXPECT_EQ(Platform::PerformanceCounter::Read(), 123'466'789);
    // A new frequency keeps the count read now.
    Platform::PerformanceCounter::SetFrequency(1000);
    EXPECT_EQ(Platform::PerformanceCounter::Read(), 123'466'789);
    Platform::WaitClock::Advance(1s);
    EXPECT_EQ(Platform::PerformanceCounter::Read(), 123'467'789);
    EXPECT_THROW(Platform::PerformanceCounter::SetFrequency(0), std::invalid_argument);
    Platform::WaitClock::UseReal();
}

// The stopwatch adds up its running intervals on the counter, whole milliseconds rounded down.
TEST_F(DeviceClockTest, StopwatchMeasuresOnTheCounter) {
    Platform::WaitClock::UseManual();
    Platform::PerformanceCounter::SetFrequency(1000 * 1000);
    Platform::Stopwatch idle;
    Platform::WaitClock::Advance(5ms);
    EXPECT_EQ(idle.ElapsedMilliseconds(), 0) << "a new watch is stopped";
    auto watch = Platform::Stopwatch::StartNew();
    Platform::WaitClock::Advance(1999us);
    EXPECT_EQ(watch.ElapsedMilliseconds(), 1);
    watch.Stop();
    Platform::WaitClock::Advance(10ms);
    watch.Start();
    Platform::WaitClock::Advance(1ms);
    EXPECT_EQ(watch.ElapsedTicks(), 2999) << "the stopped gap is not counted";
    Platform::PerformanceCounter::SetCount(1'000'000'000);
    Platform::WaitClock::Advance(3ms);
    watch.Restart();
    Platform::WaitClock::Advance(4ms);
    EXPECT_EQ(watch.ElapsedMilliseconds(), 4);
    watch.Reset();
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.ElapsedTicks(), 0);
    Platform::WaitClock::UseReal();
}

TEST_F(DeviceClockTest, CallStackListsFramesInnermostFirst) {
    const std::string stack = Platform::CallStack::Current();
    ASSERT_FALSE(stack.empty());
    EXPECT_EQ(stack.rfind("  at ", 0), 0u);
    EXPECT_NE(stack.find('\n'), std::string::npos);
}

// Named later, captured frames give the text Current gives at the same place; the engine's log event carries the
// same stack in both forms.
TEST_F(DeviceClockTest, CapturedFramesNameAsCurrentDoes) {
    // The innermost frame is the place of each call; the frames above it are the same.
    const auto above = [](const std::string& stack) { return stack.substr(stack.find('\n')); };
    const std::string captured = Platform::CallStack::Text(Platform::CallStack::Capture());
    const std::string current = Platform::CallStack::Current();
    ASSERT_NE(captured.find('\n'), std::string::npos);
    EXPECT_EQ(above(captured), above(current));
    EXPECT_TRUE(Platform::CallStack::Text({}).empty());

    Platform::Engine engine;
    std::string text, named;
    int frameEvents = 0;
    Platform::Engine::logMessageReceived.Add(
        [&](const std::string&, const std::string& stack, Platform::LogLevel) { text = stack; });
    Platform::EngineLogFrames::received.Add(
        [&](const std::string&, const Platform::CallStack::Frames& frames, Platform::LogLevel) {
            ++frameEvents;
            named = Platform::CallStack::Text(frames);
        });
    Platform::Log::Error("logged");
    EXPECT_EQ(frameEvents, 1);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(named, text);
    Platform::Log::Info("no stack");
    EXPECT_EQ(frameEvents, 2);
    EXPECT_TRUE(named.empty());
}

} // namespace
