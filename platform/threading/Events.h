// platform/threading/Events.h
//
// ManualResetEvent and AutoResetEvent — wait handles for signalling between threads.
// Threads: every call may come from any thread. Set() makes everything written before it visible to the thread
// whose WaitOne() returns true because of it. A waiter that WaitOne() released may destroy the event at once (the
// Set that released it no longer touches it); nothing may wait on or Set an event being destroyed.
#pragma once
#include <condition_variable>
#include <mutex>

namespace Platform {

// Stays signalled once Set until Reset; releases every waiter.
class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initialState = false) : m_signalled(initialState) {}
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    // Signals the event. Returns true.
    bool Set();
    // Clears the signal. Returns true.
    bool Reset();
    // Blocks until signalled.
    void WaitOne();
    // Blocks at most `timeoutMs` milliseconds (negative: no limit). Returns true when signalled.
    bool WaitOne(int timeoutMs);
    bool IsSet() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled; // under m_mutex
};

// Releases exactly one waiter per Set and clears itself as it does; a Set with no waiter stays until one comes.
class AutoResetEvent {
public:
    explicit AutoResetEvent(bool initialState = false) : m_signalled(initialState) {}
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    bool Set();
    bool Reset();
    void WaitOne();
    // Returns true when this waiter took the signal within `timeoutMs` milliseconds (negative: no limit).
    bool WaitOne(int timeoutMs);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled; // under m_mutex
};

} // namespace Platform
