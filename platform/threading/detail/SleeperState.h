// platform/threading/detail/SleeperState.h
//
// What a Sleeper shares with the wait clock: its lock, its condition and its kept wake, and the registration of a
// wait on the manual clock. The clock holds a reference while it wakes a sleeper, so a sleeper destroyed meanwhile
// is never touched. Not for use outside platform/threading.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/threading/WaitClock.h"

namespace Platform::detail {

struct SleeperState {
    std::mutex mutex;
    std::condition_variable changed;
    bool woken = false; // under mutex
};

// One wait on the manual clock, as the sleeper keeps it while it sleeps.
struct ManualWait {
    std::uint64_t id;
    std::uint64_t epoch; // the clock's mode changes when it began
    WaitClock::TimePoint deadline;
};

// Registers a wait of `timeout` of `sleeper` when the clock is manual; none when it is real. Called with the
// sleeper's lock held: the clock wakes a sleeper under that lock, so the wake cannot fall between the sleeper's
// look at the time (IsOver) and its sleep.
std::optional<ManualWait> BeginManualWait(const std::shared_ptr<SleeperState>& sleeper, WaitClock::Duration timeout);
// The wait's deadline is reached, or the clock's mode changed since it began.
bool IsOver(const ManualWait& wait);
void EndManualWait(const ManualWait& wait);

} // namespace Platform::detail
