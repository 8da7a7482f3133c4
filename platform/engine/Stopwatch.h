// platform/engine/Stopwatch.h
//
// Stopwatch — measures elapsed time on the device's PerformanceCounter, so a test that sets that counter (or makes
// the wait clock manual) moves every stopwatch with it. Elapsed time adds up over the intervals between Start and
// Stop; a stopped watch keeps what it has measured. ElapsedMilliseconds is whole milliseconds, rounded down.
// Threads: one stopwatch is used by one thread at a time.
#pragma once
#include <cstdint>

namespace Platform {

class Stopwatch {
public:
    // A new watch is stopped at zero; StartNew gives a running one.
    static Stopwatch StartNew();

    // Starts or resumes; nothing when running.
    void Start();
    // Stops and keeps the elapsed time; nothing when stopped.
    void Stop();
    // Stopped at zero.
    void Reset();
    // Zero, and running from now.
    void Restart();

    bool IsRunning() const { return m_running; }
    // Elapsed time in counter counts, and converted at the counter's frequency.
    std::int64_t ElapsedTicks() const;
    std::int64_t ElapsedMilliseconds() const;
    double ElapsedSeconds() const;

private:
    std::int64_t m_elapsed = 0; // counts of the finished intervals
    std::int64_t m_startCount = 0;
    bool m_running = false;
};

} // namespace Platform
