// platform/threading/CancellationToken.h
//
// Cooperative cancellation for tasks: a CancellationTokenSource hands out tokens; Cancel() makes every token of it
// report cancellation, and task waits given such a token (Delay, NextFrame) end with OperationCanceledException.
// Threads: Cancel and the queries may be used from any thread.
#pragma once
#include <atomic>
#include <memory>
#include <stdexcept>

namespace Platform {

// Raised where a task waits with a cancelled token (and for a task whose engine went away before it finished).
class OperationCanceledException : public std::runtime_error {
public:
    static constexpr const char* kMessage = "The operation was canceled.";
    OperationCanceledException() : std::runtime_error(kMessage) {}
    explicit OperationCanceledException(const char* message) : std::runtime_error(message) {}
};

namespace detail {
struct CancellationState {
    std::atomic<bool> canceled{false};
};
} // namespace detail

class CancellationToken {
public:
    // A token that is never cancelled.
    CancellationToken() = default;
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const { return m_state && m_state->canceled.load(std::memory_order_acquire); }
    bool CanBeCanceled() const { return m_state != nullptr; }
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested())
            throw OperationCanceledException();
    }

private:
    friend class CancellationTokenSource;
    explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : m_state(std::move(state)) {}
    std::shared_ptr<detail::CancellationState> m_state;
};

class CancellationTokenSource {
public:
    CancellationTokenSource() : m_state(std::make_shared<detail::CancellationState>()) {}

    CancellationToken Token() const { return CancellationToken(m_state); }
    // Once cancelled, always cancelled.
    void Cancel() { m_state->canceled.store(true, std::memory_order_release); }
    bool IsCancellationRequested() const { return m_state->canceled.load(std::memory_order_acquire); }

private:
    std::shared_ptr<detail::CancellationState> m_state;
};

} // namespace Platform
