// platform/threading/NamedThread.h
//
// Named background threads, as the engine's own thread objects give them: a thread started with a name that
// debuggers, profilers and ThreadName() see, and a small managed id per thread (1, 2, 3, ... in order of first
// request, never reused in the process), which is what code that records "the thread that started me" keeps.
// The name is cut to the 15 bytes the system allows; ThreadName() answers the full name given here.
// Threads: any thread. A NamedThread object itself belongs to one owner thread (start, join, destroy).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace Platform {

// The calling thread's managed id: positive, stable for the thread's life.
std::int32_t ManagedThreadId();
// The name the calling thread was started with, or "" for a thread not started by NamedThread.
const std::string& ThreadName();

class NamedThread {
public:
    NamedThread() = default;
    // Starts `body` on a new thread named `name`.
    NamedThread(std::string name, std::function<void()> body);
    NamedThread(NamedThread&&) noexcept = default;
    NamedThread& operator=(NamedThread&& other) noexcept;
    NamedThread(const NamedThread&) = delete;
    NamedThread& operator=(const NamedThread&) = delete;
    // Joins a thread that still runs: a background thread is never left detached behind its owner.
    ~NamedThread();

    bool Joinable() const { return m_thread.joinable(); }
    void Join();
    const std::string& Name() const { return m_name; }
    std::thread::id Id() const { return m_thread.get_id(); }

private:
    std::string m_name;
    std::thread m_thread;
};

} // namespace Platform
