// platform/engine/PerformanceCounter.h
//
// PerformanceCounter — the device's monotonic high-resolution counter and its frequency (counts per second). It
// runs on the wait facility's clock (platform/threading/WaitClock.h), so a test that makes that clock manual moves
// this counter too: one settable monotonic clock for the whole process. The frequency is 1,000,000,000 (one count
// per nanosecond) unless a test sets another; a test may also set the count the counter reads now, from which it
// runs on with the clock.
// Threads: every call may come from any thread. The process reset puts back the frequency and the origin.
#pragma once
#include <cstdint>

namespace Platform {

class PerformanceCounter {
public:
    static constexpr std::int64_t kDefaultFrequency = 1'000'000'000;

    static std::int64_t Frequency();
    // The counter now: counts since an arbitrary origin, never decreasing.
    static std::int64_t Read();

    // For tests. A frequency of 0 or below raises std::invalid_argument. The count read now is kept.
    static void SetFrequency(std::int64_t countsPerSecond);
    // The counter reads `count` now and runs on from there.
    static void SetCount(std::int64_t count);
};

} // namespace Platform
