// platform/engine/DeviceClock.h
//
// DeviceClock — the device's wall clock (universal time now) and its time zone, as the framework and the client
// read them. In the product the clock is the system clock and the zone the process's own (the C library's rules,
// so the TZ variable counts). A test sets the clock by hand (SetManualUtc, AdvanceUtc), names the device zone
// (SetLocalZone, an IANA name read from the system's tzdata), or makes the next reads fail (SetReadFails), so that
// time-dependent code sees exactly the time the test chose.
// TimeZone is one zone as a value: the process's, a named IANA zone, or a fixed offset from universal time. Its
// conversions work in whole seconds since 1970-01-01 00:00:00 on either clock (universal or wall-clock).
// Threads: every call may come from any thread (one lock). The process reset (Platform::ProcessReset) gives back
// the real clock and the process's zone.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Platform {

// Raised by DeviceClock::UtcNow while reads are made to fail.
class ClockReadError : public std::runtime_error {
public:
    static constexpr const char* kMessage = "The system clock could not be read";
    ClockReadError() : std::runtime_error(kMessage) {}
};

class TimeZone {
public:
    // The process's own zone: the C library's rules (TZ, else the system's zone).
    static TimeZone System();
    // A zone of the system's tzdata by its IANA name ("Asia/Bangkok"); none when tzdata has no such zone.
    static std::optional<TimeZone> FindIana(std::string_view name);
    // A zone that is always `offset` ahead of universal time (negative: behind), named `name`.
    static TimeZone Fixed(std::chrono::seconds offset, std::string name);

    // The IANA name, the fixed zone's name, or "" for the process's zone.
    const std::string& Name() const { return m_name; }
    // Wall-clock time minus universal time at the universal moment `utcSeconds`.
    std::int64_t OffsetAtUtc(std::int64_t utcSeconds) const;
    // The wall-clock reading of the universal moment `utcSeconds`.
    std::int64_t UtcToLocal(std::int64_t utcSeconds) const { return utcSeconds + OffsetAtUtc(utcSeconds); }
    // The universal moment of the wall-clock reading `localSeconds`. A reading the clocks skip (spring forward)
    // takes the offset in force before the change; one they pass twice (fall back) is the earlier moment.
    std::int64_t LocalToUtc(std::int64_t localSeconds) const;

private:
    enum class Kind { System, Iana, Fixed };
    Kind m_kind = Kind::System;
    std::string m_name;
    const void* m_zone = nullptr; // the tzdata zone (Iana); tzdata zones live for the process
    std::int64_t m_offset = 0;    // seconds (Fixed)
};

class DeviceClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // Universal time now: the system clock, or the manual time. Raises ClockReadError while reads fail.
    static TimePoint UtcNow();
    // From now on the clock stands at `utc` and moves only with AdvanceUtc.
    static void SetManualUtc(TimePoint utc);
    // Moves the manual clock on (or back, for a negative `by`). Raises std::logic_error on the real clock.
    static void AdvanceUtc(std::chrono::nanoseconds by);
    static void UseRealUtc();
    // While `fails` holds, every UtcNow raises ClockReadError.
    static void SetReadFails(bool fails);

    // The device's time zone.
    static TimeZone LocalZone();
    // Names the device zone; an unknown name raises std::invalid_argument and leaves the zone as it was.
    static void SetLocalZone(std::string_view ianaName);
    // The process's own zone again.
    static void UseSystemZone();
};

} // namespace Platform
