// platform/threading/Sleeper.h
//
// Sleeper — how a worker loop sleeps: for a time of the process's wait clock (Platform::WaitClock: real in the
// product, manual in tests), until another thread wakes it, or until a condition holds.
//
//     Platform::Sleeper sleeper;                                       // the loop's own
//     while (running) { DoWork(); sleeper.WaitFor(std::chrono::milliseconds(100)); }
//     running = false; sleeper.Wake();                                 // elsewhere: the sleep ends now
//
// Threads: every call may come from any thread; one thread at a time waits on a sleeper. Wake makes everything
// written before it visible to the waiter that it releases. A waiter released by Wake may destroy the sleeper at
// once; nothing may wait on or wake a sleeper being destroyed.
#pragma once
#include <functional>
#include <memory>

#include "platform/threading/WaitClock.h"

namespace Platform {

namespace detail {
struct SleeperState;
}

class Sleeper {
public:
    using Duration = WaitClock::Duration;
    // A wait without a limit: only a wake (or its condition) ends it.
    static constexpr Duration kForever = Duration::max();

    Sleeper();
    ~Sleeper();
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;

    // Ends the WaitFor in progress, or the next one when none is: one wake is kept until a WaitFor takes it.
    // Also makes a WaitUntil in progress look at its condition again.
    void Wake();

    // Sleeps until woken or until `timeout` of the wait clock has passed. True when woken (the wake is taken),
    // false when the time was up.
    bool WaitFor(Duration timeout);

    // Sleeps until `ready` holds or `timeout` has passed, and returns `ready()`. `ready` is checked under the
    // sleeper's lock, first and after every wake, so a thread that changes what it reads and then calls Wake is
    // never missed. A kept wake is left for WaitFor.
    bool WaitUntil(const std::function<bool()>& ready, Duration timeout);

    // Sleeps `duration` of the wait clock; nothing ends it early.
    static void SleepFor(Duration duration);

private:
    std::shared_ptr<detail::SleeperState> m_state;
};

} // namespace Platform
