/*
 * Turns wait clock time into counts at a settable frequency. The state is either unbased, when
 * counts run from the clock's own origin, or based on a pair of count and time that the setters
 * store. Every reader and setter goes through the one mutex, so frequency and base are seen
 * together.
 */
#include "platform/engine/PerformanceCounter.h"

#include <chrono>
#include <mutex>
#include <stdexcept>

#include "platform/process/ProcessReset.h"
#include "platform/threading/WaitClock.h"

namespace Platform {
namespace {

struct CounterState {
    std::mutex mutex;
    std::int64_t frequency = PerformanceCounter::kDefaultFrequency; // under mutex
    // The counter read `baseCount` when the wait clock stood at `baseTime` (both under mutex).
    std::int64_t baseCount = 0;
    WaitClock::TimePoint baseTime{};
    bool based = false; // false: counts from the wait clock's own origin
};

CounterState& State() {
    static CounterState state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "PerformanceCounter", [] {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        s.frequency = PerformanceCounter::kDefaultFrequency;
        s.baseCount = 0;
        // The old baseTime can stay, since ReadLocked does not look at it while this is false.
        s.based = false;
    });

// Counts in `elapsed` at `frequency`, exact (no floating point) for any elapsed time the clock can hold.
std::int64_t Counts(WaitClock::Duration elapsed, std::int64_t frequency) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    // The product needs 128 bits: at the default frequency a 64-bit one would overflow after about
    // 9.2 seconds. For example, 1.5 s at 1000 counts per second gives 1,500,000,000 * 1000 /
    // 1,000,000,000 = 1500.
    return static_cast<std::int64_t>(static_cast<__int128>(ns) * frequency / 1'000'000'000);
}

std::int64_t ReadLocked(const CounterState& s, WaitClock::TimePoint now) {
    if (!s.based)
        return Counts(now.time_since_epoch(), s.frequency);
    return s.baseCount + Counts(now - s.baseTime, s.frequency);
}

} // namespace

std::int64_t PerformanceCounter::Frequency() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.frequency;
}

std::int64_t PerformanceCounter::Read() {
    const auto now = WaitClock::Now();
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return ReadLocked(s, now);
}

void PerformanceCounter::SetFrequency(std::int64_t countsPerSecond) {
    if (countsPerSecond <= 0)
        throw std::invalid_argument("PerformanceCounter: the frequency must be above 0");
    const auto now = WaitClock::Now();
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Must run before the base and frequency change, as it reads them to convert the time so far
    // at the old rate. A count of 5000 stays 5000, and only later time counts at the new rate.
    s.baseCount = ReadLocked(s, now);
    s.baseTime = now;
    s.based = true;
    s.frequency = countsPerSecond;
}

void PerformanceCounter::SetCount(std::int64_t count) {
    const auto now = WaitClock::Now();
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.baseCount = count;
    s.baseTime = now;
    s.based = true;
}

} // namespace Platform
