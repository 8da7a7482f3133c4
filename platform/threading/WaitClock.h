// platform/threading/WaitClock.h
//
// WaitClock — the process clock of every timed wait of a worker loop (Sleeper, platform/threading/Sleeper.h).
// It is the real steady clock in the product. A test switches it to manual time (UseManual): time then moves only
// when the test advances it (Advance), and a wait ends the moment the clock reaches its deadline, or when it is
// woken. So no test waits on wall-clock time for an interval, a retry delay or a hold-off, and a test can see how
// long a loop sleeps (PendingWaits).
//
//     Platform::WaitClock::UseManual();                                // a test
//     ... start the loop under test ...
//     ASSERT_TRUE(WaitUntil([] { return Platform::WaitClock::PendingWaits().size() == 1; })); // it sleeps
//     Platform::WaitClock::Advance(std::chrono::milliseconds(100));    // and its next turn comes at once
//
// Threads: every call may come from any thread. A wait takes the clock's mode when it begins: switch modes with
// no wait in progress. A manual wait still in progress when the mode changes ends as if its time were up; a real
// one goes on in real time. The process reset (Platform::ProcessReset) puts the real clock back.
#pragma once
#include <chrono>
#include <cstdint>
#include <vector>

namespace Platform {

class WaitClock {
public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;

    // The steady clock's time, or the manual time while the clock is manual.
    static TimePoint Now();

    // Manual time from now on, starting at the real time of the switch.
    static void UseManual();
    // Real time again; the manual waits still in progress end at once (as timed out).
    static void UseReal();
    static bool IsManual();

    // Moves manual time on by `by` (not negative); every wait whose deadline that reaches ends at once.
    // Raises std::logic_error while the clock is real or when `by` is negative.
    static void Advance(Duration by);

    // The waits in progress on the manual clock: the time each has left (Duration::max() for one without a
    // limit), shortest first. Empty while the clock is real.
    static std::vector<Duration> PendingWaits();
    // Waits begun on the manual clock since the process (or its last reset) began: a loop that has come round
    // to its wait again has added one.
    static std::uint64_t WaitsBegun();
};

} // namespace Platform
