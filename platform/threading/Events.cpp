/*
 * Both events keep a flag under a mutex and wait on a condition variable with that flag as the
 * predicate. A Set made before the wait is therefore not lost, and a spurious wake-up releases
 * nobody. The manual event keeps its flag until Reset; a successful wait on the automatic one
 * clears it.
 */
#include "platform/threading/Events.h"

#include <chrono>

namespace Platform {

bool ManualResetEvent::Set() {
    // Notify under the lock: a waiter released by this Set may destroy the event as soon as it returns.
    std::lock_guard lock(m_mutex);
    m_signalled = true;
    m_changed.notify_all();
    return true;
}

bool ManualResetEvent::Reset() {
    std::lock_guard lock(m_mutex);
    m_signalled = false;
    return true;
}

void ManualResetEvent::WaitOne() {
    WaitOne(-1);
}

bool ManualResetEvent::WaitOne(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    if (timeoutMs < 0) {
        m_changed.wait(lock, [this] { return m_signalled; });
        return true;
    }
    // Gives the flag's value at the end, so a timeout of 0 merely polls.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_signalled; });
}

bool ManualResetEvent::IsSet() const {
    std::lock_guard lock(m_mutex);
    return m_signalled;
}

bool AutoResetEvent::Set() {
    std::lock_guard lock(m_mutex); // as ManualResetEvent::Set
    m_signalled = true;
    // One waiter is enough, as only one can take the flag; two Sets before any wait release one
    // waiter, not two.
    m_changed.notify_one();
    return true;
}

bool AutoResetEvent::Reset() {
    std::lock_guard lock(m_mutex);
    m_signalled = false;
    return true;
}

void AutoResetEvent::WaitOne() {
    WaitOne(-1);
}

bool AutoResetEvent::WaitOne(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    auto signalled = [this] { return m_signalled; };
    if (timeoutMs < 0)
        m_changed.wait(lock, signalled);
    else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), signalled))
        return false;
    m_signalled = false; // this waiter takes the signal
    return true;
}

} // namespace Platform
