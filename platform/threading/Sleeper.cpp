#include "platform/threading/Sleeper.h"

#include <chrono>
#include <mutex>

#include "platform/threading/detail/SleeperState.h"

namespace Platform {
namespace {

using Duration = Sleeper::Duration;

// Sleeps on `state`, whose lock `lock` holds, until `ready` holds or `timeout` of the wait clock has passed.
bool Sleep(const std::shared_ptr<detail::SleeperState>& state, std::unique_lock<std::mutex>& lock,
           const std::function<bool()>& ready, Duration timeout) {
    if (ready())
        return true;
    if (timeout <= Duration::zero())
        return false;
    if (const auto wait = detail::BeginManualWait(state, timeout)) {
        // Woken by a Wake, by Advance once the deadline is reached, or by a change of mode.
        while (!ready() && !detail::IsOver(*wait))
            state->changed.wait(lock);
        detail::EndManualWait(*wait);
        return ready();
    }
    const auto now = std::chrono::steady_clock::now();
    if (timeout >= std::chrono::steady_clock::time_point::max() - now) {
        state->changed.wait(lock, ready);
        return true;
    }
    return state->changed.wait_until(lock, now + timeout, ready);
}

} // namespace

Sleeper::Sleeper() : m_state(std::make_shared<detail::SleeperState>()) {}

Sleeper::~Sleeper() = default;

void Sleeper::Wake() {
    // Notify under the lock: a waiter released by this wake may destroy the sleeper as soon as it returns.
    std::lock_guard lock(m_state->mutex);
    m_state->woken = true;
    m_state->changed.notify_all();
}

bool Sleeper::WaitFor(Duration timeout) {
    std::unique_lock lock(m_state->mutex);
    detail::SleeperState& state = *m_state;
    if (!Sleep(
            m_state, lock, [&state] { return state.woken; }, timeout))
        return false;
    state.woken = false; // this wait takes the wake
    return true;
}

bool Sleeper::WaitUntil(const std::function<bool()>& ready, Duration timeout) {
    std::unique_lock lock(m_state->mutex);
    return Sleep(m_state, lock, ready, timeout);
}

void Sleeper::SleepFor(Duration duration) {
    Sleeper sleeper;
    std::unique_lock lock(sleeper.m_state->mutex);
    (void)Sleep(
        sleeper.m_state, lock, [] { return false; }, duration);
}

} // namespace Platform
