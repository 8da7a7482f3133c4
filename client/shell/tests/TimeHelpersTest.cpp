// The date and time helpers: the stamp scale on local wall-clock values, server time and zones, day and week
// starts across daylight-saving changes, the fixed texts; and the timers, driven by the hand-set clock.
#include <gtest/gtest.h>

#include "client/shell/foundation/DateTimeHelper.h"
#include "client/shell/foundation/QmTimer.h"
#include "client/shell/foundation/TextFormat.h"
#include "client/shell/tests/ShellTestSupport.h"
#include "platform/engine/PerformanceCounter.h"
#include "platform/threading/WaitClock.h"

namespace {

using namespace std::chrono_literals;
using namespace Vorex::Shell;
using namespace Vorex::Shell::Testing;
using Platform::DeviceClock;
using QmFoundation::QmTimer;

// The cast drops any fraction of a second, so expected milliseconds are added separately, after
// the multiplication by 1000.
constexpr std::int64_t Unix(Platform::DeviceClock::TimePoint t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

class TimeHelpersTest : public ShellTest {};

TEST_F(TimeHelpersTest, StampsCountLocalWallClockFrom1970) {
    // In a zone whose offset never changed the stamp is Unix time.
    At(Utc(2024, 1, 31, 9, 5, 7, 42), "Asia/Bangkok");
    EXPECT_EQ(DateTimeHelper::GetTimeStamp(), Unix(Utc(2024, 1, 31, 9, 5, 7)));
    EXPECT_EQ(DateTimeHelper::GetTimeStampMS(), Unix(Utc(2024, 1, 31, 9, 5, 7)) * 1000 + 42);

    // Berlin was one hour ahead in 1970: in winter the stamp is Unix time, in summer one hour more.
    Vorex::Testing::FreshProcess();
    At(Utc(2024, 1, 31, 9), "Europe/Berlin");
    // The origin is the wall clock at the Unix epoch: midnight UTC read 01:00 in Berlin.
    EXPECT_EQ(DateTimeHelper::time1970(), DateTime(1970, 1, 1, 1, 0, 0));
    EXPECT_EQ(DateTimeHelper::GetTimeStamp(), Unix(Utc(2024, 1, 31, 9)));
    DeviceClock::SetManualUtc(Utc(2024, 7, 1, 9));
    // The wall clock reads 11:00 in July. Taken from an origin of 01:00 that is ten hours into the
    // day, against nine in UTC, hence the extra 3600.
    EXPECT_EQ(DateTimeHelper::GetTimeStamp(), Unix(Utc(2024, 7, 1, 9)) + 3600);

    // Toward zero before 1970, both for seconds and milliseconds.
    const DateTime before = DateTime(1970, 1, 1, 0, 59, 58) + TimeSpan(5'000'000); // 1.5 s before the origin
    // Half a second is 5,000,000 ticks of 100 ns, so the value is 00:59:58.5 against an origin of
    // 01:00:00. The -1.5 s is cut to -1; rounding down would give -2.
    EXPECT_EQ(DateTimeHelper::GetTimeStamp(before), -1);
    EXPECT_EQ(DateTimeHelper::GetTimeStampMS(before), -1500);
    // GetDateTime is the inverse of GetTimeStamp for whole seconds.
    EXPECT_EQ(DateTimeHelper::GetTimeStamp(DateTimeHelper::GetDateTime(12345)), 12345);
}

TEST_F(TimeHelpersTest, ServerTimeStampPlusElapsedPlusCheatSeconds) {
    At(Utc(2024, 1, 31, 9), "Asia/Bangkok");
    DateTimeHelper::SetServerTimeStamp(1'000'000'000);
    EXPECT_EQ(DateTimeHelper::GetTimeStamp(), 1'000'000'000);
    DeviceClock::AdvanceUtc(75s);
    DateTimeHelper::addCheatSecond = 3600;
    // The server stamp is a base that the device clock carries forward: 75 s have passed since it
    // was set, and the cheat seconds are added on top.
    EXPECT_EQ(DateTimeHelper::GetTimeStamp(), 1'000'000'000 + 75 + 3600);
    // Two separate reads can be compared exactly because the hand-set clock does not move between
    // them. A millisecond is 10,000 ticks.
    EXPECT_EQ(DateTimeHelper::NowMS(), DateTimeHelper::NowTicks() / 10000);
}

TEST_F(TimeHelpersTest, DateNumbersDaysOfWeekAndWeekStarts) {
    At(Utc(2024, 1, 31, 9), "Asia/Bangkok");
    EXPECT_EQ(DateTimeHelper::GetDate(0), 20240131);
    // Zero and negative stamps both stand for the current day. The number is year * 10000 + month
    // * 100 + day.
    EXPECT_EQ(DateTimeHelper::GetDate(-5), 20240131);

    const DateTime sunday(2024, 2, 4, 23, 30, 0), monday(2024, 1, 29, 0, 0, 1);
    const std::int64_t mondayMidnight = DateTimeHelper::GetTimeStamp(DateTime(2024, 1, 29));
    // Weeks start on Monday although GetDayOfWeek numbers Sunday as 0, so Sunday 02-04 goes back
    // six days to 01-29, not forward to the next Monday.
    EXPECT_EQ(DateTimeHelper::GetWeek0(sunday), mondayMidnight);
    EXPECT_EQ(DateTimeHelper::GetWeek0(monday), mondayMidnight);
    EXPECT_EQ(DateTimeHelper::GetDayOfWeek(DateTimeHelper::GetTimeStamp(sunday)), 0);
    EXPECT_EQ(DateTimeHelper::GetDayOfWeek(DateTimeHelper::GetTimeStamp(monday)), 1);
    EXPECT_EQ(DateTimeHelper::GetDay0(DateTimeHelper::GetTimeStamp(sunday)),
              DateTimeHelper::GetTimeStamp(DateTime(2024, 2, 4)));
    EXPECT_EQ(DateTimeHelper::Week0(), mondayMidnight);
}

TEST_F(TimeHelpersTest, DayAndWeekStartsAcrossADaylightSavingChange) {
    // Sunday 2024-03-31 12:00 in Berlin, ten hours after the clocks sprang forward; the day began in winter time,
    // as did the week (Monday 03-25). Stamps count the wall clock from 1970-01-01 01:00 there.
    At(Utc(2024, 3, 31, 10), "Europe/Berlin");
    EXPECT_EQ(DateTimeHelper::GetTimeStamp(), Unix(Utc(2024, 3, 31, 10)) + 3600);
    EXPECT_EQ(DateTimeHelper::Day0(), Unix(Utc(2024, 3, 31)) - 3600);
    EXPECT_EQ(DateTimeHelper::Week0(), Unix(Utc(2024, 3, 25)) - 3600);
    // Both stamps are wall-clock midnights, so they differ by whole days: Monday the 25th to
    // Sunday the 31st is six.
    EXPECT_EQ(DateTimeHelper::Day0() - DateTimeHelper::Week0(), 6 * DateTimeHelper::OneDaySeconds);

    // The server in New York (summer time since 03-10): its day began at 04:00 UTC, 06:00 on Berlin's wall clock;
    // its week at 04:00 UTC on 03-25, 05:00 in Berlin's winter time.
    DateTimeHelper::SetServerTimeZoneInfo("America/New_York");
    EXPECT_EQ(DateTimeHelper::ServerNow(), DateTime(2024, 3, 31, 6, 0, 0));
    // Server starts come back on the device's stamp scale, so they compare directly with
    // GetTimeStamp. Here 06:00 in Berlin less the 01:00 origin is five hours into the 31st.
    EXPECT_EQ(DateTimeHelper::ServerDay0(), Unix(Utc(2024, 3, 31, 6)) - 3600);
    EXPECT_EQ(DateTimeHelper::ServerWeek0(), Unix(Utc(2024, 3, 25, 5)) - 3600);
    EXPECT_EQ(DateTimeHelper::GetServerDay0(DateTimeHelper::GetTimeStamp()), DateTimeHelper::ServerDay0());
    EXPECT_EQ(DateTimeHelper::GetServerDate(DateTimeHelper::GetTimeStamp()), 20240331);
    EXPECT_EQ(DateTimeHelper::GetServerDayOfWeek(DateTimeHelper::GetTimeStamp()), 0);
}

TEST_F(TimeHelpersTest, ServerZoneTextIsAnIanaNameOrAFixedOffset) {
    LogLines lines;
    lines.Install();
    At(Utc(2024, 1, 31, 9), "UTC");
    struct Case {
        const char* text;
        int serverHour; // -1: refused, the zone stays as it was
    };
    // Hours follow from 09:00 UTC: -03:30 gives 05:30, so hour 5, and +14:00 gives 23:00. An
    // offset needs the UTC prefix, two-digit hours and minutes; +14:00 is still accepted and
    // +15:00 is not.
    const Case cases[] = {
        {"Asia/Bangkok", 16}, {"UTC+07:00", 16}, {"UTC-03:30", 5},     {"UTC+14:00", 23}, {"UTC+15:00", -1},
        {"UTC+7", -1},        {"GMT+07:00", -1}, {"Mars/Olympus", -1}, {"", -1},
    };
    for (const Case& c : cases) {
        // Each case starts from Tokyo, where it is 18:00, an hour no accepted case expects, so a
        // zone that was silently kept cannot pass as a change. The errors are cleared after this
        // call so that only the case's own text can add one.
        DateTimeHelper::SetServerTimeZoneInfo(std::string_view("Asia/Tokyo"));
        lines.errors.clear();
        DateTimeHelper::SetServerTimeZoneInfo(std::string_view(c.text));
        if (c.serverHour < 0) {
            EXPECT_EQ(DateTimeHelper::ServerTimeZoneInfo()->Name(), "Asia/Tokyo") << c.text;
            // This must be an ASSERT, since the next check reads the first element.
            ASSERT_EQ(lines.errors.size(), 1u) << c.text;
            EXPECT_NE(lines.errors[0].find(FormatText(DateTimeHelper::kUnreadableZone, {c.text})), std::string::npos);
        } else {
            EXPECT_EQ(DateTimeHelper::ServerNow().Hour(), c.serverHour) << c.text;
            EXPECT_TRUE(lines.errors.empty()) << c.text;
        }
    }
}

TEST_F(TimeHelpersTest, WithoutAServerZoneConversionsKeepTheDate) {
    At(Utc(2024, 1, 31, 9), "Asia/Bangkok");
    // With no server zone set, server time falls back to the device's wall clock.
    EXPECT_EQ(DateTimeHelper::ServerNow(), DateTimeHelper::Now());
    EXPECT_EQ(DateTimeHelper::GetServerTimeStamp(DateTime(2024, 1, 31)),
              DateTimeHelper::GetTimeStamp(DateTime(2024, 1, 31)));
}

TEST_F(TimeHelpersTest, TextsParseInOneFixedFormAndOthersRaise) {
    At(Utc(2024, 1, 31, 9), "Asia/Bangkok");
    EXPECT_EQ(DateTimeHelper::GetTimeStamp(std::string_view("2024-01-31 16:00:00")), Unix(Utc(2024, 1, 31, 9)));
    // A date alone means local midnight, which in Bangkok is 17:00 UTC of the day before.
    EXPECT_EQ(DateTimeHelper::GetTimeStamp(std::string_view("2024/01/31")), Unix(Utc(2024, 1, 30, 17)));
    DateTimeHelper::SetServerTimeZoneInfo("UTC+00:00");
    // The text is read on the server's wall clock and then put on the device's scale: 09:00 in UTC
    // is 16:00 in Bangkok, whose stamp equals Unix time.
    EXPECT_EQ(DateTimeHelper::GetServerTimeStamp(std::string_view("2024-01-31 09:00:00")), Unix(Utc(2024, 1, 31, 9)));
    // The second text has the right shape but no valid month, so ranges are checked as well as
    // form.
    for (const char* bad : {"31.01.2024", "2024-13-01", "tomorrow", ""})
        EXPECT_THROW(DateTimeHelper::GetTimeStamp(std::string_view(bad)), FormatException) << bad;
}

TEST_F(TimeHelpersTest, DisplayTexts) {
    At(Utc(2024, 1, 31, 2, 5, 7, 42), "Asia/Bangkok");
    DateTimeHelper::SetServerTimeZoneInfo("UTC+01:00");
    // The first flag leaves out the date, the second adds the milliseconds.
    EXPECT_EQ(DateTimeHelper::GetFriendlyTime(true, false), "09:05:07");
    EXPECT_EQ(DateTimeHelper::GetFriendlyTime(false, true), "2024-01-31 09:05:07-042");
    EXPECT_EQ(DateTimeHelper::GetServerFriendlyTime(true, true), "03:05:07-042");
    EXPECT_EQ(DateTimeHelper::GetServerFriendlyTime(false, true), "2024-01-31 03:05:07"); // never milliseconds
    const std::int64_t ts = DateTimeHelper::GetTimeStamp();
    EXPECT_EQ(DateTimeHelper::GetFriendlyTime(ts, false, false, "/"), "2024/01/31 09:05:07");
    // The separator becomes part of the format pattern. With "d" the date pattern reads yyyy, d,
    // MM, ddd: 2024, 31, 01, Wed.
    EXPECT_EQ(DateTimeHelper::GetFriendlyTime(ts, false, false, "d"), "20243101Wed 09:05:07"); // pattern letters
    EXPECT_EQ(DateTimeHelper::GetFriendlyTime(ts, true, true, "-"), "09:05:07-000"); // a stamp has whole seconds
    EXPECT_EQ(QmTimer::GetDateTime(true, true), "[2024/01/31 09:05:07 042] ");
    EXPECT_EQ(QmTimer::GetDateTime(false, false), "01/31 09:05:07 042");

    struct Case {
        std::int64_t sec;
        bool showDay;
        const char* text;
    };
    // With days shown, a full day switches to days and hours: 90000 is 86400 + 3600, while the 59
    // s left over in 86459 vanish. Without days the hours run past 23, and negative input counts
    // as zero.
    const Case cases[] = {{3661, false, "1h 1m 1s"}, {3661, true, "01:01:01"}, {90000, true, "1d 1h"},
                          {86459, true, "1d"},       {-5, false, "0h 0m 0s"},  {86400, false, "24h 0m 0s"}};
    for (const Case& c : cases)
        EXPECT_EQ(DateTimeHelper::ToHMSTime(c.sec, c.showDay), c.text) << c.sec << " " << c.showDay;
    // GetHMS takes milliseconds, whereas GetHMS2 and GetMS take seconds.
    EXPECT_EQ(QmTimer::GetHMS(3723000), "01:02:03");
    EXPECT_EQ(QmTimer::GetHMS2(3723), (QmTimer::HMS{1, 2, 3}));
    EXPECT_EQ(QmTimer::GetHMS2(-1), (QmTimer::HMS{0, 0, 0}));
    EXPECT_EQ(QmTimer::GetMS(125), (QmTimer::MS{2, 5}));
    EXPECT_EQ(QmTimer::GetMS(-1), (QmTimer::MS{0, 0}));
}

class QmTimerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        At(Utc(2024, 1, 31, 9));
    }
    // The frame: the clock moves on and the shared timer is run.
    static void Frame(std::chrono::milliseconds step) {
        // The clock has to move before the shared timer runs, because that run is what lets the
        // other timers see the new time.
        DeviceClock::AdvanceUtc(step);
        QmTimer::Inst().Run();
    }
};

TEST_F(QmTimerTest, CurTimeIsUnixMilliseconds) {
    EXPECT_EQ(QmTimer::CurTime(), Unix(Utc(2024, 1, 31, 9)) * 1000);
    // CurTime2 counts microseconds.
    EXPECT_EQ(QmTimer::CurTime2(), Unix(Utc(2024, 1, 31, 9)) * 1000'000);
    EXPECT_EQ(QmTimer::Ticks(), DateTime(2024, 1, 31, 9).Ticks());
}

TEST_F(QmTimerTest, RepeatingTimerFiresLateAndShortensTheNextInterval) {
    // Brings the shared time up to date first, as timers measure from it and not from the clock.
    QmTimer::Inst().Run();
    QmTimer timer;
    int fired = 0;
    // First delay 100 ms, then every 50 ms; a life of 0 sets no end.
    timer.StartRepeat([&] { ++fired; }, 100, 50, 0);
    Frame(99ms);
    timer.Run();
    EXPECT_EQ(fired, 0);
    Frame(31ms); // 130 ms: 30 late
    timer.Run();
    EXPECT_EQ(fired, 1);
    Frame(19ms);
    timer.Run();
    EXPECT_EQ(fired, 1);
    // The 30 ms of lateness come off the next interval, so the second firing is due at 150 ms, not
    // at 180. The frame before stopped at 149.
    Frame(1ms); // 20 ms after the late firing
    timer.Run();
    EXPECT_EQ(fired, 2);
}

TEST_F(QmTimerTest, OneShotLifetimeRearmAndThrowingActions) {
    QmTimer::Inst().Run();
    QmTimer once, limited, rearmed, throwing;
    int onceCount = 0, limitedCount = 0, rearmedCount = 0;
    once.Start([&] { ++onceCount; }, 10);
    limited.StartRepeat([&] { ++limitedCount; }, 10, 10, 35);
    // The action starts its own timer while Run is still executing it. Run must not disarm the
    // timer afterwards, or the second action would be lost and the count would stay at 1.
    rearmed.Start(
        [&] {
            if (++rearmedCount < 3)
                rearmed.Start([&] { ++rearmedCount; }, 10);
        },
        10);
    // Run swallows what an action throws; otherwise the exception would leave the loop below and
    // fail the test.
    throwing.StartRepeat([] { throw std::runtime_error("dropped"); }, 10, 10, 0);
    for (int i = 0; i < 6; ++i) {
        Frame(10ms);
        for (QmTimer* t : {&once, &limited, &rearmed, &throwing})
            EXPECT_EQ(t->Run(), 0);
    }
    EXPECT_EQ(onceCount, 1);
    EXPECT_EQ(limitedCount, 3); // at 10, 20, 30; its life of 35 ms ends before 40
    EXPECT_EQ(rearmedCount, 2); // re-armed once by its action, then the second action did not re-arm
}

TEST_F(QmTimerTest, CountsStandStillUntilTheSharedTimerRuns) {
    QmTimer::Inst().Run();
    QmTimer count, down, delta;
    count.StartTimeCount();
    down.StartTimeCountDown(100);
    delta.Start();
    EXPECT_EQ(delta.Run(), 0); // the first call after Start
    DeviceClock::AdvanceUtc(40ms);
    EXPECT_EQ(count.Run(), 0); // Inst not run: time stands
    EXPECT_EQ(down.Run(), 100);
    EXPECT_EQ(delta.Run(), 40); // a Delta timer reads the clock itself
    QmTimer::Inst().Run();
    EXPECT_EQ(count.Run(), 40);
    EXPECT_EQ(down.Run(), 60);
    Frame(100ms);
    // A countdown does not stop at zero: 100 less the 140 ms elapsed.
    EXPECT_EQ(down.Run(), -40);
    // DeltaTime repeats what the last Run measured. The 100 ms since then do not show, because
    // this timer was not run again.
    EXPECT_EQ(delta.DeltaTime(), 40);
    // Counts this timer's Run calls since Start; it is unrelated to the fixture's Frame.
    EXPECT_EQ(delta.Frame(), 2);
    EXPECT_THROW(count.DeltaTime(), std::runtime_error);
    count.Stop();
    EXPECT_EQ(count.Run(), 0);
    try {
        down.DeltaTime();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), QmTimer::kNotDeltaMode);
    }
}

TEST_F(QmTimerTest, AClockThatFailsSwitchesForGoodToTheCounter) {
    Platform::WaitClock::UseManual();
    // At 1000 counts per second one count is one millisecond, so 5 ms on the manual wait clock
    // later move the count from 777 to 782.
    Platform::PerformanceCounter::SetFrequency(1000);
    Platform::PerformanceCounter::SetCount(777);
    DeviceClock::SetReadFails(true);
    EXPECT_EQ(QmTimer::CurTime(), 777);
    EXPECT_TRUE(QmTimer::ExceptionOccured);
    DeviceClock::SetReadFails(false);
    EXPECT_EQ(QmTimer::CurTime(), 777); // for good
    // After the switch all three readings return the same count, although their units differ while
    // the clock works.
    EXPECT_EQ(QmTimer::CurTime2(), 777);
    EXPECT_EQ(QmTimer::Ticks(), 777);
    Platform::WaitClock::Advance(5ms);
    EXPECT_EQ(QmTimer::CurTime(), 782);
    // The manual wait clock was switched on through a static call, so it is handed back here. The
    // checks above are EXPECTs, which let a failing test still get this far.
    Platform::WaitClock::UseReal();
}

TEST_F(QmTimerTest, ConvertToUniversalTimeUsesTheDeviceZone) {
    At(Utc(2024, 1, 31, 9), "Asia/Bangkok");
    // Ticks carry no zone, so the input is taken as Bangkok wall-clock time: 16:00 less seven
    // hours.
    EXPECT_EQ(QmTimer::ConvertToUniversalTime(DateTime(2024, 1, 31, 16, 0, 0).Ticks()),
              DateTime(2024, 1, 31, 9, 0, 0).Ticks());
}

} // namespace
