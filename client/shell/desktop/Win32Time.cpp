/*
 * Turns the performance counter into milliseconds, with a shared atomic frequency that a process
 * reset sets back to 0.
 */
#include "client/shell/desktop/Win32Time.h"

#include "platform/engine/PerformanceCounter.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Shell {

namespace {

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Client, "Win32Time", [] { Win32Time::freq = 0; });

} // namespace

bool Win32Time::QueryPerformanceCounter(std::int64_t& count) {
    count = Platform::PerformanceCounter::Read();
    return true;
}

std::int64_t Win32Time::Ticks() {
    std::int64_t count = 0;
    QueryPerformanceCounter(count);
    return count;
}

std::int64_t Win32Time::CurTime() {
    // Dividing by a local copy keeps a concurrent reset from making the divisor 0. With 10,000,000
    // counts per second, a counter of 25,000,000 gives 2500.
    std::int64_t frequency = freq.load();
    if (frequency == 0) {
        frequency = Platform::PerformanceCounter::Frequency();
        freq.store(frequency);
    }
    // counter / (freq * 0.001) in exact arithmetic: a 64-bit counter times 1000 fits in 128 bits.
    return static_cast<std::int64_t>(static_cast<__int128>(Ticks()) * 1000 / frequency);
}

} // namespace Vorex::Shell
