/*
 * Keeps one process-wide clock state behind a mutex and switches it between steady time and a
 * manual time moved by hand. A sleeper registers a manual wait with BeginManualWait, asks IsOver
 * whether to go on sleeping, and takes the entry out with EndManualWait. Advance and SetMode
 * change the clock under its lock, copy the sleepers concerned, release the lock and only then
 * wake them. A sleeper's lock is thus taken before the clock's; nothing here takes them the other
 * way round, which could deadlock.
 */
#include "platform/threading/WaitClock.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "platform/process/ProcessReset.h"
#include "platform/threading/detail/SleeperState.h"

namespace Platform {
namespace {

struct Registered {
    std::uint64_t id;
    WaitClock::TimePoint deadline;
    std::shared_ptr<detail::SleeperState> sleeper;
};

struct ClockState {
    std::mutex mutex;
    bool manual = false;              // under mutex
    WaitClock::TimePoint manualNow{}; // under mutex
    std::uint64_t epoch = 0;          // under mutex: mode changes
    std::uint64_t nextId = 0;         // under mutex
    std::uint64_t begun = 0;          // under mutex
    std::vector<Registered> waits;    // under mutex: the manual waits in progress
};

// Built on first use, so it is ready even for a call made during static initialisation.
ClockState& Clock() {
    static ClockState state;
    return state;
}

// With the clock's lock released, each under its own lock (see BeginManualWait).
void WakeAll(const std::vector<std::shared_ptr<detail::SleeperState>>& sleepers) {
    for (const auto& sleeper : sleepers) {
        std::lock_guard lock(sleeper->mutex);
        // `woken` stays untouched: the sleeper must look at the clock again, and can tell a
        // reached deadline from a real wake.
        sleeper->changed.notify_all();
    }
}

void SetMode(bool manual, bool resetCount) {
    std::vector<std::shared_ptr<detail::SleeperState>> sleepers;
    {
        ClockState& clock = Clock();
        std::lock_guard lock(clock.mutex);
        clock.manual = manual;
        clock.manualNow = std::chrono::steady_clock::now();
        // Each wait carries the epoch it began in, so this step alone makes IsOver true for the
        // earlier ones, even when the mode set is the one already in force.
        ++clock.epoch;
        if (resetCount)
            clock.begun = 0;
        // The entries stay in the list; each waiter removes its own through EndManualWait.
        for (const auto& wait : clock.waits)
            sleepers.push_back(wait.sleeper);
    }
    WakeAll(sleepers);
}

// The process starts on real time; a test that switched to manual time leaves it behind at the reset.
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "WaitClock", [] { SetMode(false, true); });

} // namespace

WaitClock::TimePoint WaitClock::Now() {
    ClockState& clock = Clock();
    std::lock_guard lock(clock.mutex);
    return clock.manual ? clock.manualNow : std::chrono::steady_clock::now();
}

void WaitClock::UseManual() {
    SetMode(true, false);
}

void WaitClock::UseReal() {
    SetMode(false, false);
}

bool WaitClock::IsManual() {
    ClockState& clock = Clock();
    std::lock_guard lock(clock.mutex);
    return clock.manual;
}

void WaitClock::Advance(Duration by) {
    if (by < Duration::zero())
        throw std::logic_error("WaitClock::Advance: time does not go back");
    std::vector<std::shared_ptr<detail::SleeperState>> sleepers;
    {
        ClockState& clock = Clock();
        std::lock_guard lock(clock.mutex);
        if (!clock.manual)
            throw std::logic_error("WaitClock::Advance: the clock is real");
        clock.manualNow += by;
        // The deadline itself counts as reached: with 1 ms left, Advance(1ms) wakes the sleeper.
        for (const auto& wait : clock.waits)
            if (wait.deadline <= clock.manualNow)
                sleepers.push_back(wait.sleeper);
    }
    WakeAll(sleepers);
}

std::vector<WaitClock::Duration> WaitClock::PendingWaits() {
    std::vector<Duration> left;
    {
        ClockState& clock = Clock();
        std::lock_guard lock(clock.mutex);
        // An entry stays until its waiter removes it, so just after an Advance the time left can
        // be zero or negative.
        for (const auto& wait : clock.waits)
            left.push_back(wait.deadline == TimePoint::max() ? Duration::max() : wait.deadline - clock.manualNow);
    }
    std::sort(left.begin(), left.end());
    return left;
}

std::uint64_t WaitClock::WaitsBegun() {
    ClockState& clock = Clock();
    std::lock_guard lock(clock.mutex);
    return clock.begun;
}

namespace detail {

std::optional<ManualWait> BeginManualWait(const std::shared_ptr<SleeperState>& sleeper, WaitClock::Duration timeout) {
    ClockState& clock = Clock();
    std::lock_guard lock(clock.mutex);
    if (!clock.manual)
        return std::nullopt;
    // Compares with the room left below the maximum instead of adding first, so a timeout of
    // Duration::max() cannot overflow: its deadline becomes max(), which PendingWaits reports as
    // no limit.
    const WaitClock::TimePoint deadline = timeout >= WaitClock::TimePoint::max() - clock.manualNow
                                              ? WaitClock::TimePoint::max()
                                              : clock.manualNow + timeout;
    const ManualWait wait{++clock.nextId, clock.epoch, deadline};
    ++clock.begun;
    clock.waits.push_back({wait.id, deadline, sleeper});
    return wait;
}

bool IsOver(const ManualWait& wait) {
    ClockState& clock = Clock();
    std::lock_guard lock(clock.mutex);
    return clock.epoch != wait.epoch || clock.manualNow >= wait.deadline;
}

void EndManualWait(const ManualWait& wait) {
    ClockState& clock = Clock();
    std::lock_guard lock(clock.mutex);
    // Matched by id, not by sleeper, so another wait of the same sleeper would keep its entry.
    std::erase_if(clock.waits, [&](const Registered& entry) { return entry.id == wait.id; });
}

} // namespace detail
} // namespace Platform
