// client/shell/desktop/Win32Time.h
//
// Win32Time — a millisecond clock from the device's performance counter (Platform::PerformanceCounter), the time
// helpers' fallback when the wall clock cannot be read. The frequency is read once, on first need, and kept.
// Threads: any thread.
#pragma once
#include <atomic>
#include <cstdint>

namespace Vorex::Shell {

class Win32Time {
public:
    // Counts per second; 0 until first needed.
    static inline std::atomic<std::int64_t> freq{0};

    // The counter now; always true.
    static bool QueryPerformanceCounter(std::int64_t& count);
    static std::int64_t Ticks();
    // Milliseconds: counter * 1000 / frequency, truncated, exact over the counter's whole range.
    static std::int64_t CurTime();
};

} // namespace Vorex::Shell
