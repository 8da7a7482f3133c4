#include "framework/core/utility/TimeUtil.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/ScopedLocale.h"

namespace {

// Runs each test in a fixed zone eight hours east of UTC without daylight saving, so local conversions are
// checked against known numbers whatever the host's zone is.
class TimeUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        m_hadTz = old != nullptr;
        if (m_hadTz)
            m_oldTz = old;
        ::setenv("TZ", "VXT-8", 1);
        ::tzset();
    }
    void TearDown() override {
        if (m_hadTz)
            ::setenv("TZ", m_oldTz.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool m_hadTz = false;
    std::string m_oldTz;
};

} // namespace

TEST_F(TimeUtilTest, DateFieldsAndArithmetic) {
    const DateTime leap(2024, 2, 29, 23, 59, 59);
    EXPECT_EQ(leap.Year(), 2024);
    EXPECT_EQ(leap.Month(), 2);
    EXPECT_EQ(leap.Day(), 29);
    EXPECT_EQ(leap.Hour(), 23);
    EXPECT_EQ(leap.Minute(), 59);
    EXPECT_EQ(leap.Second(), 59);
    EXPECT_EQ((leap + TimeSpan::FromSeconds(1)).ToString(), "2024-03-01 00:00:00");
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
    EXPECT_EQ(DateTime::MinValue().ToString(), "0001-01-01 00:00:00");
    EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
    EXPECT_THROW(DateTime::MinValue() - TimeSpan(1), std::out_of_range);
}

TEST_F(TimeUtilTest, ConversionsGoThroughUtc) {
    EXPECT_EQ(TimeUtil::Tick2MS(-15'000), -1);
    EXPECT_EQ(TimeUtil::MS2Tick(3), 30'000);
    EXPECT_FLOAT_EQ(TimeUtil::MS2S(1'500), 1.5f);
    EXPECT_EQ(TimeUtil::S2MS(2.5f), 2'500);

    EXPECT_EQ(TimeUtil::DateTimeToSecond(DateTime(1970, 1, 1, 0, 0, 1, DateTimeKind::Utc)), 1);
    // Local and unspecified dates are local: eight hours ahead of UTC here.
    EXPECT_EQ(TimeUtil::DateTimeToSecond(DateTime(1970, 1, 1, 8, 0, 1, DateTimeKind::Local)), 1);
    EXPECT_EQ(TimeUtil::DateTimeToSecond(DateTime(1970, 1, 1, 8, 0, 1)), 1);
    EXPECT_EQ(TimeUtil::DateTimeToMS(DateTime(1970, 1, 1, 0, 0, 2, DateTimeKind::Utc)), 2'000);

    const DateTime local = TimeUtil::TickToDateTime(0);
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    EXPECT_EQ(local.ToString(), "1970-01-01 08:00:00");
    EXPECT_EQ(TimeUtil::SecondToDateTime(90.5).ToString(), "1970-01-01 08:01:30");
    EXPECT_EQ(TimeUtil::SecondToDateTime(90.5).Millisecond(), 500);
    EXPECT_EQ(TimeUtil::SecondToTimeSpan(3).Ticks(), 30'000'000);
    EXPECT_EQ(TimeUtil::DateTimeToTick(TimeUtil::TickToDateTime(123'456'789)), 123'456'789);
}

TEST_F(TimeUtilTest, ServerTimeFollowsTheSyncedOffset) {
    const std::int64_t nowMs = TimeUtil::DateTimeToMS(DateTime::UtcNow());
    const std::int64_t serverMs = nowMs + 3'600'000; // the server is an hour ahead
    TimeUtil::SyncMsToServerTime(serverMs);
    EXPECT_NEAR(static_cast<double>(TimeUtil::ServerNowMS()), static_cast<double>(serverMs), 200.0);
    EXPECT_NEAR(TimeUtil::TimeOffestToServer().TotalSeconds(), 3'600.0, 0.5);
    TimeUtil::SyncMsToServerTime(TimeUtil::DateTimeToMS(DateTime::UtcNow()));
    EXPECT_NEAR(TimeUtil::TimeOffestToServer().TotalSeconds(), 0.0, 0.5);
}

TEST_F(TimeUtilTest, IsSameDayComparesTheDatesAsTheyStand) {
    EXPECT_TRUE(TimeUtil::IsSameDay(DateTime(2024, 5, 1, 0, 0, 0), DateTime(2024, 5, 1, 23, 59, 59)));
    EXPECT_FALSE(TimeUtil::IsSameDay(DateTime(2024, 5, 1, 23, 59, 59), DateTime(2024, 5, 2, 0, 0, 0)));
    // No zone conversion: a UTC and a local date with the same fields are the same day.
    EXPECT_TRUE(TimeUtil::IsSameDay(DateTime(2024, 5, 1, 1, 0, 0, DateTimeKind::Utc),
                                    DateTime(2024, 5, 1, 1, 0, 0, DateTimeKind::Local)));
}

TEST_F(TimeUtilTest, ParseTimeStrReadsTheFixedFormsAndReportsFailure) {
    struct Case {
        const char* text;
        const char* expected; // nullptr: must fail
    };
    const Case cases[] = {
        {"2024-03-05 07:08:09", "2024-03-05 07:08:09"},
        {"2024/03/05 07:08:09", "2024-03-05 07:08:09"},
        {"2024-03-05", "2024-03-05 00:00:00"},
        {"  2024-12-31 23:59:59\n", "2024-12-31 23:59:59"},
        {"not a date", nullptr},
        {"", nullptr},
        {"2024-13-01 00:00:00", nullptr},
        {"2023-02-29", nullptr},
        {"2024-01-01 24:00:00", nullptr},
        {"2024-01-01 10:60:00", nullptr},
        {"2024-01/01", nullptr},
        {"2024-1-1", nullptr},
        {"2024-01-01T10:00:00", nullptr},
        {"2024-01-01 10:00", nullptr},
        {"2024-01-01 10:00:00 extra", nullptr},
    };
    for (const Case& c : cases) {
        const auto parsed = TimeUtil::ParseTimeStr(c.text);
        if (c.expected == nullptr) {
            EXPECT_FALSE(parsed.has_value()) << c.text;
        } else {
            ASSERT_TRUE(parsed.has_value()) << c.text;
            EXPECT_EQ(parsed->ToString(), c.expected);
            EXPECT_EQ(parsed->Kind(), DateTimeKind::Local);
        }
    }
    // A parsed opening time compares as local time against the server clock.
    EXPECT_LT(*TimeUtil::ParseTimeStr("2000-01-01"), TimeUtil::ServerNow());
    EXPECT_GT(*TimeUtil::ParseTimeStr("9999-01-01"), TimeUtil::ServerNow());
}

// The parser reads fixed digits, never the locale's date forms: under a day-first locale with a decimal comma
// the same text gives the same local time.
TEST_F(TimeUtilTest, ParseTimeStrIgnoresTheLocale) {
    Vorex::Testing::ScopedLocale german(Vorex::Testing::ScopedLocale::kGerman);
    if (!german)
        GTEST_SKIP() << german.Error();
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const auto parsed = TimeUtil::ParseTimeStr("2024/03/05 07:08:09");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->ToString(), "2024-03-05 07:08:09");
    EXPECT_EQ(TimeUtil::DateTimeToSecond(*parsed), 1709593689); // 2024-03-04 23:08:09 UTC, eight hours earlier
    EXPECT_FALSE(TimeUtil::ParseTimeStr("05.03.2024 07:08:09").has_value());
}
