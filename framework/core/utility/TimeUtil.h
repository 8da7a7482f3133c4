// framework/core/utility/TimeUtil.h
//
// TimeUtil — conversions between ticks (100 ns), milliseconds, seconds and dates, and the offset from local
// time to server time. DateTime and TimeSpan are the small value types behind it: a DateTime is a tick count
// since 0001-01-01 00:00:00 with a kind (local, UTC or unspecified). Now and UtcNow read the platform's device
// clock and local-time conversion goes through the device's time zone (platform/engine/DeviceClock.h), so a test
// that sets either sets it for the framework and the client alike. Converting to UTC treats an unspecified date as
// local, converting to local treats it as UTC. Threads: the conversions are stateless. The server offset is one atomic
// value: sync and read from any thread.
#pragma once
#include <atomic>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class DateTimeKind { Unspecified, Utc, Local };

class TimeSpan {
public:
    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : m_ticks(ticks) {}
    static constexpr TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan(ticks); }
    static constexpr TimeSpan FromSeconds(std::int64_t seconds) { return TimeSpan(seconds * 10'000'000); }

    constexpr std::int64_t Ticks() const { return m_ticks; }
    constexpr double TotalSeconds() const { return static_cast<double>(m_ticks) / 10'000'000.0; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(m_ticks) / 10'000.0; }

    constexpr TimeSpan operator+(TimeSpan other) const { return TimeSpan(m_ticks + other.m_ticks); }
    constexpr TimeSpan operator-(TimeSpan other) const { return TimeSpan(m_ticks - other.m_ticks); }
    constexpr TimeSpan operator-() const { return TimeSpan(-m_ticks); }
    constexpr bool operator==(const TimeSpan&) const = default;
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    std::int64_t m_ticks = 0;
};

class DateTime {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerDay = 864'000'000'000;
    // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;
    // 1970-01-01 00:00:00
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    // 0001-01-01 00:00:00, unspecified.
    constexpr DateTime() = default;
    // Raises std::out_of_range for ticks outside 0..MaxTicks.
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // Raises std::out_of_range for a field outside its calendar range.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime Now();
    static DateTime UtcNow();
    static constexpr DateTime MinValue() { return DateTime(); }

    std::int64_t Ticks() const { return m_ticks; }
    DateTimeKind Kind() const { return m_kind; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    // Midnight of the same day, same kind.
    DateTime Date() const;

    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    // Raise std::out_of_range when the result leaves the calendar.
    DateTime operator+(TimeSpan span) const;
    DateTime operator-(TimeSpan span) const;
    TimeSpan operator-(const DateTime& other) const { return TimeSpan(m_ticks - other.m_ticks); }
    // Compare the tick counts only, whatever the kinds.
    bool operator==(const DateTime& other) const { return m_ticks == other.m_ticks; }
    std::strong_ordering operator<=>(const DateTime& other) const { return m_ticks <=> other.m_ticks; }

    // "yyyy-MM-dd HH:mm:ss"
    std::string ToString() const;

private:
    struct Civil {
        int year, month, day;
    };
    Civil ToCivil() const;

    std::int64_t m_ticks = 0;
    DateTimeKind m_kind = DateTimeKind::Unspecified;
};

class TimeUtil {
public:
    static constexpr std::int64_t TickToSecond = 10'000'000;
    static constexpr std::int64_t TickToMS = 10'000;
    static constexpr std::int64_t DaySecondCount = 86'400;
    static constexpr std::int64_t HourSecondCount = 3'600;
    static constexpr std::int64_t MinuteSecondCount = 60;

    // 1970-01-01 00:00:00 UTC.
    static const DateTime TIME1970;

    // Server time minus local time; zero until synced.
    static TimeSpan TimeOffestToServer();
    // Not used; kept zero.
    static TimeSpan DayOffest();

    // Sets the server offset to TickToDateTime(serverTick) minus the current local time.
    static void SyncTickToServerTime(std::int64_t serverTick);
    // The same with serverMs * 10,000 ticks.
    static void SyncMsToServerTime(std::int64_t serverMs);
    // The current local time plus the server offset.
    static DateTime ServerNow();
    static std::int64_t ServerNowMS();

    // Local time of 1970-01-01 00:00:00 UTC plus `t` ticks.
    static DateTime TickToDateTime(std::int64_t t);
    // Local time of 1970-01-01 UTC plus `t` seconds (ticks = t * 1e7 in double precision, truncated).
    static DateTime SecondToDateTime(double t);
    static TimeSpan SecondToTimeSpan(std::int64_t t);
    // Ticks of `date` in UTC minus the ticks of TIME1970.
    static std::int64_t DateTimeToTick(const DateTime& date);
    static std::int64_t DateTimeToMS(const DateTime& date);
    static std::int64_t DateTimeToSecond(const DateTime& date);
    static std::int64_t Tick2MS(std::int64_t tick) { return tick / TickToMS; }
    static std::int64_t MS2Tick(std::int64_t MS) { return MS * TickToMS; }
    static float MS2S(std::int64_t MS) { return static_cast<float>(MS) / 1000.0f; }
    static std::int64_t S2MS(float S) { return static_cast<std::int64_t>(S * 1000.0f); }
    // Same calendar day as the dates stand, no time-zone conversion.
    static bool IsSameDay(const DateTime& v1, const DateTime& v2);

    // Reads "yyyy-MM-dd HH:mm:ss", "yyyy/MM/dd HH:mm:ss" or a date alone ("yyyy-MM-dd", "yyyy/MM/dd") as a
    // local time, independent of locale; blanks around the text are ignored. Anything else, or a field out
    // of range, gives none: a caller must not mistake an unreadable opening time for one long past.
    static std::optional<DateTime> ParseTimeStr(std::string_view str);

private:
    static std::atomic<std::int64_t> s_timeOffestToServerTicks;
    static const bool s_resetRegistered; // the offset's process reset
};
