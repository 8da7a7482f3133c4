/*
 * Gives the current UTC time and the local time zone, both replaceable by set values, and converts
 * between UTC and local seconds. One mutex-guarded ClockState holds the overrides; where none is
 * set, the system clock and the process's zone answer. A TimeZone takes its offsets from the C
 * library, the tz database or a fixed number, depending on its kind.
 */
#include "platform/engine/DeviceClock.h"

#include <date/tz.h>

#include <ctime>
#include <mutex>

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

struct ClockState {
    std::mutex mutex;
    std::optional<DeviceClock::TimePoint> manual; // under mutex
    bool readFails = false;                       // under mutex
    std::optional<TimeZone> zone;                 // under mutex; none: the process's zone
};

// A function-local static is built on first use, so it is ready for callers that run during static
// initialisation.
ClockState& State() {
    static ClockState state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered = ProcessReset::Register(ProcessReset::Layer::Platform, "DeviceClock", [] {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.manual.reset();
    s.readFails = false;
    s.zone.reset();
});

// Seconds to add to UTC to get local time, positive east of Greenwich; 0 when the C library cannot
// convert the moment.
std::int64_t SystemOffsetAtUtc(std::int64_t utcSeconds) {
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

const date::time_zone* Zone(const void* zone) {
    return static_cast<const date::time_zone*>(zone);
}

} // namespace

TimeZone TimeZone::System() {
    return TimeZone();
}

std::optional<TimeZone> TimeZone::FindIana(std::string_view name) {
    if (name.empty())
        return std::nullopt;
    try {
        // locate_zone reports an unknown name by throwing, which the handler turns into nullopt.
        const date::time_zone* zone = date::locate_zone(name);
        TimeZone result;
        result.m_kind = Kind::Iana;
        result.m_name = std::string(name);
        result.m_zone = zone;
        return result;
    } catch (const std::exception&) {
        return std::nullopt; // no such zone in tzdata
    }
}

TimeZone TimeZone::Fixed(std::chrono::seconds offset, std::string name) {
    TimeZone result;
    result.m_kind = Kind::Fixed;
    result.m_name = std::move(name);
    result.m_offset = offset.count();
    return result;
}

std::int64_t TimeZone::OffsetAtUtc(std::int64_t utcSeconds) const {
    switch (m_kind) {
    case Kind::Fixed:
        return m_offset;
    case Kind::Iana: {
        const date::sys_seconds at{std::chrono::seconds{utcSeconds}};
        return Zone(m_zone)->get_info(at).offset.count();
    }
    case Kind::System:
        break;
    }
    return SystemOffsetAtUtc(utcSeconds);
}

// In a gap, where clocks jump from 02:00 at +1h to 03:00 at +2h, the reading 02:30 takes +1h and
// gives 01:30 UTC, which the zone shows as 03:30.
std::int64_t TimeZone::LocalToUtc(std::int64_t localSeconds) const {
    if (m_kind == Kind::Iana) {
        const date::local_seconds at{std::chrono::seconds{localSeconds}};
        const date::local_info info = Zone(m_zone)->get_info(at);
        // unique and ambiguous: the first answer is the earlier moment; nonexistent: the offset before the gap.
        return localSeconds - info.first.offset.count();
    }
    if (m_kind == Kind::Fixed)
        return localSeconds - m_offset;
    // Guess with the offset at the reading taken as universal time, then correct once with the offset at the
    // guess (enough across one change).
    std::int64_t offset = SystemOffsetAtUtc(localSeconds);
    // Say the offset goes from 3600 to 7200 at UTC 10000. Reading 13000 first gets 7200, so the
    // guess is 5800; the offset there is 3600, and the result is 9400.
    offset = SystemOffsetAtUtc(localSeconds - offset);
    return localSeconds - offset;
}

DeviceClock::TimePoint DeviceClock::UtcNow() {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        // A simulated failure wins over a manual time, which is kept and answers again once the
        // failure is switched off.
        if (s.readFails)
            throw ClockReadError();
        if (s.manual)
            return *s.manual;
    }
    return std::chrono::system_clock::now();
}

void DeviceClock::SetManualUtc(TimePoint utc) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.manual = utc;
}

// Moves only a time set by SetManualUtc and throws without one. A negative step moves it back; a
// remainder finer than TimePoint's tick is dropped.
void DeviceClock::AdvanceUtc(std::chrono::nanoseconds by) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.manual)
        throw std::logic_error("DeviceClock::AdvanceUtc needs the manual clock");
    *s.manual += std::chrono::duration_cast<TimePoint::duration>(by);
}

void DeviceClock::UseRealUtc() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.manual.reset();
}

void DeviceClock::SetReadFails(bool fails) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.readFails = fails;
}

TimeZone DeviceClock::LocalZone() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.zone ? *s.zone : TimeZone::System();
}

void DeviceClock::SetLocalZone(std::string_view ianaName) {
    // Looked up before the lock is taken and the state touched, so an unknown name throws and
    // leaves the previous zone in force.
    std::optional<TimeZone> zone = TimeZone::FindIana(ianaName);
    if (!zone)
        throw std::invalid_argument("DeviceClock: no time zone named " + std::string(ianaName));
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.zone = std::move(zone);
}

void DeviceClock::UseSystemZone() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.zone.reset();
}

} // namespace Platform
