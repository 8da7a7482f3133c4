// client/shell/foundation/DateTimeHelper.h
//
// DateTimeHelper — the game's clock: the device's local time plus a server offset and a test offset, time stamps,
// conversion to and from the server's time zone, day and week starts, date numbers and display texts.
// Stamps: whole seconds (or milliseconds) from time1970 to a local date-time, cut toward zero. time1970 is
// 1970-01-01 00:00:00 universal time as a local reading of the device's zone, so both ends are wall-clock values:
// a stamp equals Unix time only while the device's offset is the one it had in 1970 (Berlin in summer: one hour
// more). The server conversion turns a local date-time into the same moment in the server's zone; without a server
// zone both conversions give the date-time unchanged. Texts use fixed, culture-independent forms.
// Threads: main thread. The offsets and the zone are set by the game code after login and read without locks.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "framework/core/utility/TimeUtil.h"
#include "platform/engine/DeviceClock.h"

namespace Vorex::Shell {

// A date text that does not read as a date and time.
class FormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DateTimeHelper {
public:
    static constexpr std::int64_t OneDaySeconds = 86400;
    static constexpr std::int64_t OneWeekSeconds = 604800;
    // {0}: the text.
    static constexpr const char* kUnreadableTime = "The text is not a date and time: {0}";
    // {0}: the refused text.
    static constexpr const char* kUnreadableZone = "SetServerTimeZoneInfo: not a time zone: {0}";

    static inline std::int64_t addCheatSecond = 0;
    static inline std::int64_t delta = 0;

    static const std::optional<Platform::TimeZone>& ServerTimeZoneInfo();
    static void SetServerTimeZoneInfo(std::optional<Platform::TimeZone> zone);
    // The zone from its text: an IANA name ("Asia/Bangkok") or a fixed offset "UTC+07:00" / "UTC-03:30". Any other
    // text is logged at error level (kUnreadableZone) and the zone stays as it was.
    static void SetServerTimeZoneInfo(std::string_view serializedString);

    // 1970-01-01 00:00:00 universal time in the device's local time, fixed at first use.
    static DateTime time1970();

    static DateTime Now();
    static DateTime ServerNow();
    static std::int64_t NowTicks();
    static std::int64_t ServerNowTicks();
    static std::int64_t NowMS();
    static std::int64_t ServerNowMS();

    static void SetServerTimeStamp(std::int64_t servertimestamp);

    static std::int64_t GetTimeStamp(const DateTime& dt);
    static std::int64_t GetTimeStampMS(const DateTime& dt);
    static std::int64_t GetTimeStamp();
    static std::int64_t GetTimeStampMS();
    // The text read by TimeUtil::ParseTimeStr as a local time; a text it cannot read raises FormatException.
    static std::int64_t GetTimeStamp(std::string_view timeStr);
    static std::int64_t GetServerTimeStamp(const DateTime& dt);
    static std::int64_t GetServerTimeStamp(std::string_view timeStr);

    static DateTime GetDateTime(std::int64_t ts);
    static DateTime GetServerDateTime(std::int64_t ts);

    static std::int64_t Day0();
    static std::int64_t GetDay0(const DateTime& dt);
    static std::int64_t GetDay0(std::int64_t ts);
    static std::int64_t ServerDay0();
    // dt is taken as a server-zone time.
    static std::int64_t GetServerDay0(const DateTime& dt);
    static std::int64_t GetServerDay0(std::int64_t ts);
    static std::int64_t Week0();
    static std::int64_t GetWeek0(const DateTime& dt);
    static std::int64_t GetWeek0(std::int64_t ts);
    static std::int64_t ServerWeek0();
    static std::int64_t GetServerWeek0(const DateTime& dt);
    static std::int64_t GetServerWeek0(std::int64_t ts);

    static std::int64_t GetMinitesFromBegin();
    static std::int64_t GetHoursFromBegin();
    static std::int32_t GetDaysFromBegin();
    static std::int32_t GetDaysFromTimeStamp(std::int64_t timestamp);
    // Sunday 0 .. Saturday 6.
    static std::int32_t GetDayOfWeek(std::int64_t ts);
    static std::int32_t GetServerDayOfWeek(std::int64_t ts);
    // year * 10000 + month * 100 + day; a ts below 1 means GetTimeStamp().
    static std::int32_t GetDate(std::int64_t ts);
    static std::int32_t GetServerDate(std::int64_t ts);

    static std::string GetFriendlyTime(bool bShort, bool withMs);
    static std::string GetServerFriendlyTime(bool bShort, bool withMs);
    // The separator is part of the long pattern, so pattern letters in it act as pattern letters.
    static std::string GetFriendlyTime(std::int64_t timestamp, bool bShort, bool withMs,
                                       std::string_view separator = "-");
    static std::string ToHMSTime(std::int64_t sec, bool showDay);

    // Sunday 0 .. Saturday 6 of a date-time.
    static std::int32_t DayOfWeek(const DateTime& dt);
    // A date-time in a custom date-time pattern (yyyy MM dd HH hh mm ss f.. tt, quotes and backslash escapes;
    // '/' and ':' stand for themselves), culture-independent.
    static std::string Format(const DateTime& dt, std::string_view pattern);
};

} // namespace Vorex::Shell
