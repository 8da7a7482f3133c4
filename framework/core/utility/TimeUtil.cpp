#include "framework/core/utility/TimeUtil.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "platform/engine/DeviceClock.h"
#include "platform/process/ProcessReset.h"

namespace {

constexpr std::int64_t DaysFrom0001To1970 = 719'162;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

bool IsValidCivil(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{static_cast<unsigned>(day)}};
    return ymd.ok();
}

std::int64_t DaysFromCivil(int year, int month, int day) {
    const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{static_cast<unsigned>(day)}};
    return std::chrono::sys_days(ymd).time_since_epoch().count() + DaysFrom0001To1970;
}

std::int64_t CheckedTicks(std::int64_t ticks) {
    if (ticks < 0 || ticks > DateTime::MaxTicks)
        throw std::out_of_range("DateTime ticks out of range: " + std::to_string(ticks));
    return ticks;
}

} // namespace

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : m_ticks(CheckedTicks(ticks)), m_kind(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind) : m_kind(kind) {
    if (!IsValidCivil(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        throw std::out_of_range("DateTime field out of range");
    m_ticks = DaysFromCivil(year, month, day) * TicksPerDay +
              (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * TicksPerSecond;
}

DateTime DateTime::UtcNow() {
    const auto now = Platform::DeviceClock::UtcNow().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(now);
    return DateTime(UnixEpochTicks + ticks.count(), DateTimeKind::Utc);
}

DateTime DateTime::Now() {
    return UtcNow().ToLocalTime();
}

DateTime::Civil DateTime::ToCivil() const {
    const std::int64_t days = m_ticks / TicksPerDay - DaysFrom0001To1970;
    const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int DateTime::Year() const {
    return ToCivil().year;
}
int DateTime::Month() const {
    return ToCivil().month;
}
int DateTime::Day() const {
    return ToCivil().day;
}
int DateTime::Hour() const {
    return static_cast<int>(m_ticks % TicksPerDay / (3600 * TicksPerSecond));
}
int DateTime::Minute() const {
    return static_cast<int>(m_ticks % (3600 * TicksPerSecond) / (60 * TicksPerSecond));
}
int DateTime::Second() const {
    return static_cast<int>(m_ticks % (60 * TicksPerSecond) / TicksPerSecond);
}
int DateTime::Millisecond() const {
    return static_cast<int>(m_ticks % TicksPerSecond / TicksPerMillisecond);
}
DateTime DateTime::Date() const {
    return DateTime(m_ticks - m_ticks % TicksPerDay, m_kind);
}

DateTime DateTime::ToLocalTime() const {
    if (m_kind == DateTimeKind::Local)
        return *this;
    const std::int64_t utcSeconds = FloorDiv(m_ticks - UnixEpochTicks, TicksPerSecond);
    const std::int64_t local = m_ticks + Platform::DeviceClock::LocalZone().OffsetAtUtc(utcSeconds) * TicksPerSecond;
    return DateTime(std::clamp<std::int64_t>(local, 0, MaxTicks), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    if (m_kind == DateTimeKind::Utc)
        return *this;
    const std::int64_t localSeconds = FloorDiv(m_ticks - UnixEpochTicks, TicksPerSecond);
    const std::int64_t offset = localSeconds - Platform::DeviceClock::LocalZone().LocalToUtc(localSeconds);
    const std::int64_t utc = m_ticks - offset * TicksPerSecond;
    return DateTime(std::clamp<std::int64_t>(utc, 0, MaxTicks), DateTimeKind::Utc);
}

DateTime DateTime::operator+(TimeSpan span) const {
    return DateTime(m_ticks + span.Ticks(), m_kind);
}
DateTime DateTime::operator-(TimeSpan span) const {
    return DateTime(m_ticks - span.Ticks(), m_kind);
}

std::string DateTime::ToString() const {
    const Civil c = ToCivil();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, Hour(), Minute(),
                  Second());
    return text;
}

const DateTime TimeUtil::TIME1970{DateTime::UnixEpochTicks, DateTimeKind::Utc};
std::atomic<std::int64_t> TimeUtil::s_timeOffestToServerTicks{0};
// In class scope, so the reset reaches the private offset.
const bool TimeUtil::s_resetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkCore, "TimeUtil", [] { s_timeOffestToServerTicks.store(0); });

TimeSpan TimeUtil::TimeOffestToServer() {
    return TimeSpan(s_timeOffestToServerTicks.load());
}
TimeSpan TimeUtil::DayOffest() {
    return TimeSpan();
}

void TimeUtil::SyncTickToServerTime(std::int64_t serverTick) {
    const TimeSpan offset = TickToDateTime(serverTick) - DateTime::Now();
    s_timeOffestToServerTicks.store(offset.Ticks());
}

void TimeUtil::SyncMsToServerTime(std::int64_t serverMs) {
    SyncTickToServerTime(MS2Tick(serverMs));
}

DateTime TimeUtil::ServerNow() {
    return DateTime::Now() + TimeOffestToServer();
}

std::int64_t TimeUtil::ServerNowMS() {
    return DateTimeToMS(ServerNow());
}

DateTime TimeUtil::TickToDateTime(std::int64_t t) {
    return DateTime(TIME1970.Ticks() + t, DateTimeKind::Utc).ToLocalTime();
}

DateTime TimeUtil::SecondToDateTime(double t) {
    return TickToDateTime(static_cast<std::int64_t>(t * static_cast<double>(TickToSecond)));
}

TimeSpan TimeUtil::SecondToTimeSpan(std::int64_t t) {
    return TimeSpan(t * TickToSecond);
}

std::int64_t TimeUtil::DateTimeToTick(const DateTime& date) {
    return date.ToUniversalTime().Ticks() - TIME1970.Ticks();
}

std::int64_t TimeUtil::DateTimeToMS(const DateTime& date) {
    return static_cast<std::int64_t>(static_cast<double>(DateTimeToTick(date)) / static_cast<double>(TickToMS));
}

std::int64_t TimeUtil::DateTimeToSecond(const DateTime& date) {
    return static_cast<std::int64_t>(static_cast<double>(DateTimeToTick(date)) / static_cast<double>(TickToSecond));
}

bool TimeUtil::IsSameDay(const DateTime& v1, const DateTime& v2) {
    return v1.Ticks() / DateTime::TicksPerDay == v2.Ticks() / DateTime::TicksPerDay;
}

namespace {

// Reads exactly `width` decimal digits at `pos`.
bool ReadDigits(std::string_view text, std::size_t& pos, std::size_t width, int& value) {
    if (pos + width > text.size())
        return false;
    value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += width;
    return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

} // namespace

std::optional<DateTime> TimeUtil::ParseTimeStr(std::string_view str) {
    const auto first = str.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::nullopt;
    str = str.substr(first, str.find_last_not_of(" \t\r\n") - first + 1);

    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(str, pos, 4, year) || pos >= str.size())
        return std::nullopt;
    const char dateSeparator = str[pos];
    if (dateSeparator != '-' && dateSeparator != '/')
        return std::nullopt;
    ++pos;
    if (!ReadDigits(str, pos, 2, month) || !Expect(str, pos, dateSeparator) || !ReadDigits(str, pos, 2, day))
        return std::nullopt;
    if (pos != str.size()) {
        if (!Expect(str, pos, ' ') || !ReadDigits(str, pos, 2, hour) || !Expect(str, pos, ':') ||
            !ReadDigits(str, pos, 2, minute) || !Expect(str, pos, ':') || !ReadDigits(str, pos, 2, second) ||
            pos != str.size())
            return std::nullopt;
    }
    if (!IsValidCivil(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return DateTime(year, month, day, hour, minute, second, DateTimeKind::Local);
}
