/*
 * Turns the device clock into game time, and time stamps into dates, day and week starts and
 * display texts. Now adds two offsets in seconds to the device's local time, and ServerNow carries
 * that reading into the server's zone. Stamps are measured from the cached time1970, a
 * device-local reading, so a server-zone reading goes back through FromServer before it is
 * stamped. The zone and time1970 sit in one state object and the offsets in static fields; a
 * process reset clears them all.
 */
#include "client/shell/foundation/DateTimeHelper.h"

#include <cstdio>
#include <regex>

#include "client/shell/foundation/Log.h"
#include "client/shell/foundation/TextFormat.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Shell {

namespace {

struct HelperState {
    std::optional<Platform::TimeZone> serverZone;
    std::optional<DateTime> time1970;
};

// The function-local static is built at the first call, so callers do not depend on the order in
// which static objects are initialised.
HelperState& State() {
    static HelperState state;
    return state;
}

// The initialiser exists for its side effect of registering the reset. Clearing the state also
// drops the cached time1970, so the next use reads the device's zone afresh.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Client, "DateTimeHelper", [] {
        State() = HelperState{};
        DateTimeHelper::addCheatSecond = 0;
        DateTimeHelper::delta = 0;
    });

// C++ division cuts toward zero, and this rounds down instead: -7 / 2 gives -3 with remainder -1,
// the signs differ, and the result becomes -4. The divisor must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The same moment as the wall-clock reading `dt` of zone `from`, read in zone `to`; fractions of a second kept.
DateTime ConvertZone(const DateTime& dt, const Platform::TimeZone& from, const Platform::TimeZone& to) {
    // Rounding down keeps the fraction at zero or above for moments before 1970 too. Half a second
    // before the epoch becomes second -1 plus half a second, which the last line adds back after
    // the zone change.
    const std::int64_t seconds = FloorDiv(dt.Ticks() - DateTime::UnixEpochTicks, DateTime::TicksPerSecond);
    const std::int64_t fraction = dt.Ticks() - DateTime::UnixEpochTicks - seconds * DateTime::TicksPerSecond;
    const std::int64_t local = to.UtcToLocal(from.LocalToUtc(seconds));
    // The kind is copied from the input, so it does not tell which zone the reading now belongs
    // to.
    return DateTime(DateTime::UnixEpochTicks + local * DateTime::TicksPerSecond + fraction, dt.Kind());
}

DateTime ToServer(const DateTime& dt) {
    const auto& zone = State().serverZone;
    return zone ? ConvertZone(dt, Platform::DeviceClock::LocalZone(), *zone) : dt;
}

DateTime FromServer(const DateTime& dt) {
    const auto& zone = State().serverZone;
    return zone ? ConvertZone(dt, *zone, Platform::DeviceClock::LocalZone()) : dt;
}

// Weeks start on Monday at 00:00. Sunday (0) goes back 6 days to the Monday before it, and
// Wednesday (3) goes back 2. Date() then drops the time of day.
DateTime WeekStart(const DateTime& dt) {
    const std::int32_t d = DateTimeHelper::DayOfWeek(dt);
    const std::int64_t shift = d == 0 ? -6 : 1 - d;
    return (dt + TimeSpan(shift * DateTime::TicksPerDay)).Date();
}

// 5 March 2024 gives 20240000 + 300 + 5 = 20240305, so the numbers sort in date order.
std::int32_t DateNumber(const DateTime& dt) {
    return dt.Year() * 10000 + dt.Month() * 100 + dt.Day();
}

std::string Ms3(const DateTime& dt) {
    char text[8];
    std::snprintf(text, sizeof text, "-%03d", dt.Millisecond());
    return text;
}

// "UTC+07:00", "UTC-03:30": the sign, two-digit hours up to 14 and minutes below 60.
std::optional<Platform::TimeZone> FixedZone(const std::string& text) {
    static const std::regex pattern(R"(UTC([+-])(\d{2}):(\d{2}))");
    std::smatch m;
    if (!std::regex_match(text, m, pattern))
        return std::nullopt;
    const int hours = std::stoi(m[2].str());
    const int minutes = std::stoi(m[3].str());
    if (hours > 14 || minutes > 59)
        return std::nullopt;
    // "UTC-03:30" gives (3 * 3600 + 30 * 60) * -1 = -12600 seconds.
    const std::int64_t offset = (hours * 3600 + minutes * 60) * (m[1].str() == "-" ? -1 : 1);
    return Platform::TimeZone::Fixed(std::chrono::seconds(offset), text);
}

// Invariant names, for the MMM/MMMM and ddd/dddd patterns.
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string Padded(std::int64_t value, std::size_t width) {
    std::string digits = std::to_string(value);
    return digits.size() < width ? std::string(width - digits.size(), '0') + digits : digits;
}

} // namespace

const std::optional<Platform::TimeZone>& DateTimeHelper::ServerTimeZoneInfo() {
    return State().serverZone;
}

void DateTimeHelper::SetServerTimeZoneInfo(std::optional<Platform::TimeZone> zone) {
    State().serverZone = std::move(zone);
}

void DateTimeHelper::SetServerTimeZoneInfo(std::string_view serializedString) {
    const std::string text(serializedString);
    // The fixed form is tried first, and only a text that does not fit it goes to the IANA lookup.
    std::optional<Platform::TimeZone> zone = FixedZone(text);
    if (!zone)
        zone = Platform::TimeZone::FindIana(text);
    if (!zone) {
        Log::Error(FormatText(kUnreadableZone, {text}));
        return;
    }
    State().serverZone = std::move(zone);
}

DateTime DateTimeHelper::time1970() {
    // The cached value stays until the process reset, even if the device's zone changes meanwhile.
    // Stamps and the dates made from them therefore share one base.
    auto& state = State();
    if (!state.time1970)
        state.time1970 = DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind::Utc).ToLocalTime();
    return *state.time1970;
}

DateTime DateTimeHelper::Now() {
    return DateTime::Now() + TimeSpan::FromSeconds(addCheatSecond + delta);
}
DateTime DateTimeHelper::ServerNow() {
    return ToServer(Now());
}
std::int64_t DateTimeHelper::NowTicks() {
    return Now().Ticks();
}
std::int64_t DateTimeHelper::ServerNowTicks() {
    return ServerNow().Ticks();
}
// Counts from the start of year 1, as ticks do, not from time1970. Do not compare it with
// GetTimeStampMS.
std::int64_t DateTimeHelper::NowMS() {
    return NowTicks() / DateTime::TicksPerMillisecond;
}
std::int64_t DateTimeHelper::ServerNowMS() {
    return ServerNowTicks() / DateTime::TicksPerMillisecond;
}

// Measures against the raw device clock, not Now(), so an earlier delta is not counted twice. With
// the device at 1000 and the server at 1030, delta is 30; a later call with 1010 and 1040 gives 30
// again. addCheatSecond is left out here and still comes on top in Now().
void DateTimeHelper::SetServerTimeStamp(std::int64_t servertimestamp) {
    delta = servertimestamp - GetTimeStamp(DateTime::Now());
}

// Only the ticks are read and the kind is ignored, so the caller must pass a device-local reading.
std::int64_t DateTimeHelper::GetTimeStamp(const DateTime& dt) {
    return (dt.Ticks() - time1970().Ticks()) / DateTime::TicksPerSecond;
}
std::int64_t DateTimeHelper::GetTimeStampMS(const DateTime& dt) {
    return (dt.Ticks() - time1970().Ticks()) / DateTime::TicksPerMillisecond;
}
std::int64_t DateTimeHelper::GetTimeStamp() {
    return GetTimeStamp(Now());
}
std::int64_t DateTimeHelper::GetTimeStampMS() {
    return GetTimeStampMS(Now());
}

namespace {
// Turns the parser's empty result into an exception, so the stamp overloads that take text never
// return a made-up value.
DateTime Parsed(std::string_view timeStr) {
    std::optional<DateTime> dt = TimeUtil::ParseTimeStr(timeStr);
    if (!dt)
        throw FormatException(FormatText(DateTimeHelper::kUnreadableTime, {std::string(timeStr)}));
    return *dt;
}
} // namespace

std::int64_t DateTimeHelper::GetTimeStamp(std::string_view timeStr) {
    return GetTimeStamp(Parsed(timeStr));
}
std::int64_t DateTimeHelper::GetServerTimeStamp(const DateTime& dt) {
    return GetTimeStamp(FromServer(dt));
}
// The parsed text is taken as a reading of the server's clock, unlike in GetTimeStamp, which takes
// it as device-local.
std::int64_t DateTimeHelper::GetServerTimeStamp(std::string_view timeStr) {
    return GetServerTimeStamp(Parsed(timeStr));
}

DateTime DateTimeHelper::GetDateTime(std::int64_t ts) {
    return time1970() + TimeSpan::FromSeconds(ts);
}
DateTime DateTimeHelper::GetServerDateTime(std::int64_t ts) {
    return ToServer(GetDateTime(ts));
}

std::int64_t DateTimeHelper::Day0() {
    return GetDay0(Now());
}
std::int64_t DateTimeHelper::GetDay0(const DateTime& dt) {
    return GetTimeStamp(dt.Date());
}
std::int64_t DateTimeHelper::GetDay0(std::int64_t ts) {
    return GetDay0(GetDateTime(ts));
}
std::int64_t DateTimeHelper::ServerDay0() {
    return GetServerDay0(ServerNow());
}
// Midnight is cut in the server's zone first and converted afterwards; the other order would give
// the device's midnight. With the server at UTC+07:00 and the device at UTC+01:00, server midnight
// on 5 March is stamped as 18:00 on 4 March, device time.
std::int64_t DateTimeHelper::GetServerDay0(const DateTime& dt) {
    return GetServerTimeStamp(dt.Date());
}
std::int64_t DateTimeHelper::GetServerDay0(std::int64_t ts) {
    return GetServerDay0(GetServerDateTime(ts));
}
std::int64_t DateTimeHelper::Week0() {
    return GetWeek0(Now());
}
std::int64_t DateTimeHelper::GetWeek0(const DateTime& dt) {
    return GetTimeStamp(WeekStart(dt));
}
std::int64_t DateTimeHelper::GetWeek0(std::int64_t ts) {
    return GetWeek0(GetDateTime(ts));
}
std::int64_t DateTimeHelper::ServerWeek0() {
    return GetServerWeek0(ServerNow());
}
// As with the day start, Monday 00:00 is found on the server's calendar before the conversion.
std::int64_t DateTimeHelper::GetServerWeek0(const DateTime& dt) {
    return GetServerTimeStamp(WeekStart(dt));
}
std::int64_t DateTimeHelper::GetServerWeek0(std::int64_t ts) {
    return GetServerWeek0(GetServerDateTime(ts));
}

std::int64_t DateTimeHelper::GetMinitesFromBegin() {
    return GetTimeStamp() / 60;
}
std::int64_t DateTimeHelper::GetHoursFromBegin() {
    return GetTimeStamp() / 3600;
}
// Counts whole 86400-second steps from time1970, so the number changes at time1970's time of day,
// not necessarily at local midnight. If time1970 reads 01:00, the step comes at 01:00.
std::int32_t DateTimeHelper::GetDaysFromBegin() {
    return static_cast<std::int32_t>(GetTimeStamp() / OneDaySeconds);
}
std::int32_t DateTimeHelper::GetDaysFromTimeStamp(std::int64_t timestamp) {
    return static_cast<std::int32_t>(timestamp / OneDaySeconds);
}
std::int32_t DateTimeHelper::GetDayOfWeek(std::int64_t ts) {
    return DayOfWeek(GetDateTime(ts));
}
std::int32_t DateTimeHelper::GetServerDayOfWeek(std::int64_t ts) {
    return DayOfWeek(GetServerDateTime(ts));
}
std::int32_t DateTimeHelper::GetDate(std::int64_t ts) {
    return DateNumber(GetDateTime(ts < 1 ? GetTimeStamp() : ts));
}
// The fallback stamp comes from Now(), so it includes both offsets before it is moved to the
// server's zone.
std::int32_t DateTimeHelper::GetServerDate(std::int64_t ts) {
    return DateNumber(GetServerDateTime(ts < 1 ? GetTimeStamp() : ts));
}

std::string DateTimeHelper::GetFriendlyTime(bool bShort, bool withMs) {
    // The clock is read once, so the seconds and the milliseconds belong to the same moment.
    const DateTime now = Now();
    std::string text = Format(now, bShort ? "HH:mm:ss" : "yyyy-MM-dd HH:mm:ss");
    return withMs ? text + Ms3(now) : text;
}

std::string DateTimeHelper::GetServerFriendlyTime(bool bShort, bool withMs) {
    const DateTime now = ServerNow();
    if (!bShort)
        return Format(now, "yyyy-MM-dd HH:mm:ss"); // the long form never carries milliseconds
    std::string text = Format(now, "HH:mm:ss");
    return withMs ? text + Ms3(now) : text;
}

std::string DateTimeHelper::GetFriendlyTime(std::int64_t timestamp, bool bShort, bool withMs,
                                            std::string_view separator) {
    const DateTime dt = GetDateTime(timestamp);
    const std::string sep(separator);
    std::string text = Format(dt, bShort ? std::string("HH:mm:ss") : "yyyy" + sep + "MM" + sep + "dd HH:mm:ss");
    return withMs ? text + Ms3(dt) : text;
}

// Negative input counts as 0. With showDay, 90061 gives "1d 1h", 88200 gives "1d" because the rest
// is under an hour, and 3661 gives "01:01:01". Without showDay the hours run past 24, so 90061
// gives "25h 1m 1s".
std::string DateTimeHelper::ToHMSTime(std::int64_t sec, bool showDay) {
    if (sec < 0)
        sec = 0;
    if (showDay && sec >= OneDaySeconds) {
        const std::int64_t days = sec / OneDaySeconds;
        const std::int64_t rest = sec % OneDaySeconds;
        if (rest < 3600)
            return std::to_string(days) + "d";
        return std::to_string(days) + "d " + std::to_string(rest / 3600) + "h";
    }
    const std::int64_t h = sec / 3600, m = sec % 3600 / 60, s = sec % 60;
    if (showDay)
        return Padded(h, 2) + ":" + Padded(m, 2) + ":" + Padded(s, 2);
    return std::to_string(h) + "h " + std::to_string(m) + "m " + std::to_string(s) + "s";
}

// The + 1 makes day 0 a Monday (1). For 1970-01-01, 719162 days have passed, and 719163 % 7 = 4, a
// Thursday.
std::int32_t DateTimeHelper::DayOfWeek(const DateTime& dt) {
    // 0001-01-01 was a Monday.
    return static_cast<std::int32_t>((dt.Ticks() / DateTime::TicksPerDay + 1) % 7);
}

std::string DateTimeHelper::Format(const DateTime& dt, std::string_view pattern) {
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        // A run of the same letter forms one field, and its length picks the form: for March, "M"
        // gives 3, "MM" 03, "MMM" Mar and "MMMM" March.
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        switch (c) {
        case 'y':
            // For 2005, "y" gives 5, "yy" gives 05 and "yyyy" gives 2005.
            out += run == 1 ? std::to_string(dt.Year() % 100) : Padded(run == 2 ? dt.Year() % 100 : dt.Year(), run);
            break;
        case 'M':
            out += run >= 4   ? kMonths[dt.Month() - 1]
                   : run == 3 ? std::string(kMonths[dt.Month() - 1], 3)
                              : Padded(dt.Month(), run);
            break;
        case 'd':
            out += run >= 4   ? kDays[DayOfWeek(dt)]
                   : run == 3 ? std::string(kDays[DayOfWeek(dt)], 3)
                              : Padded(dt.Day(), run);
            break;
        case 'H':
            // The width is capped at two, but the whole run is still consumed, so "HHH" prints
            // like "HH".
            out += Padded(dt.Hour(), std::min<std::size_t>(run, 2));
            break;
        case 'h':
            // On the 12-hour clock, hours 0 and 12 both show as 12, and 13 shows as 1.
            out += Padded(dt.Hour() % 12 == 0 ? 12 : dt.Hour() % 12, std::min<std::size_t>(run, 2));
            break;
        case 'm':
            out += Padded(dt.Minute(), std::min<std::size_t>(run, 2));
            break;
        case 's':
            out += Padded(dt.Second(), std::min<std::size_t>(run, 2));
            break;
        case 'f': {
            // Here run itself is capped, because a second has seven decimal digits in ticks.
            // Further letters are left for the next pass as a new field.
            run = std::min<std::size_t>(run, 7);
            // Extra digits are cut, not rounded: a fraction of 1239999 ticks under "fff" is
            // divided by ten four times and gives 123. Padding keeps leading zeros, so 70000 ticks
            // gives 007.
            std::int64_t fraction = dt.Ticks() % DateTime::TicksPerSecond;
            for (std::size_t k = run; k < 7; ++k)
                fraction /= 10;
            out += Padded(fraction, run);
            break;
        }
        case 't':
            out += run == 1 ? (dt.Hour() < 12 ? "A" : "P") : (dt.Hour() < 12 ? "AM" : "PM");
            break;
        case '\'':
        case '"': {
            // A quoted literal, to the matching quote (or the end).
            std::size_t end = pattern.find(c, i + 1);
            if (end == std::string_view::npos)
                end = pattern.size();
            out += pattern.substr(i + 1, end - i - 1);
            // Moves past the closing quote and skips the shared step below, whose run length
            // counts equal neighbouring characters and would misplace an empty literal. For an
            // unclosed quote the index passes the end and the loop stops.
            i = end + 1;
            continue;
        }
        // The next character is copied as it is, even a pattern letter. A backslash at the very
        // end adds nothing.
        case '\\':
            if (i + 1 < pattern.size())
                out += pattern[i + 1];
            i += 2;
            continue;
        default:
            out += c;
            i += 1;
            continue;
        }
        i += run;
    }
    return out;
}

} // namespace Vorex::Shell
