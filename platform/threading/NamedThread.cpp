/*
 * Keeps each thread's name and small id in thread-local storage, so a thread reads its own without
 * locking.
 */
#include "platform/threading/NamedThread.h"

#include <atomic>
#include <pthread.h>
#include <utility>

namespace Platform {

namespace {
std::atomic<std::int32_t> g_nextManagedId{1};
thread_local std::int32_t t_managedId = 0;
thread_local std::string t_threadName;
constexpr std::size_t kSystemNameLimit = 15;
} // namespace

std::int32_t ManagedThreadId() {
    // 0 means no id yet, as the counter starts at 1; relaxed order is enough because only
    // uniqueness matters.
    if (t_managedId == 0)
        t_managedId = g_nextManagedId.fetch_add(1, std::memory_order_relaxed);
    return t_managedId;
}

const std::string& ThreadName() {
    return t_threadName;
}

NamedThread::NamedThread(std::string name, std::function<void()> body) : m_name(std::move(name)) {
    m_thread = std::thread([threadName = m_name, body = std::move(body)] {
        t_threadName = threadName;
        // The system refuses a name over 15 bytes plus the terminating zero instead of shortening
        // it.
        pthread_setname_np(pthread_self(), threadName.substr(0, kSystemNameLimit).c_str());
        body();
    });
}

NamedThread& NamedThread::operator=(NamedThread&& other) noexcept {
    if (this != &other) {
        // Assigning over a std::thread that is still joinable would call std::terminate.
        Join();
        m_name = std::move(other.m_name);
        m_thread = std::move(other.m_thread);
    }
    return *this;
}

NamedThread::~NamedThread() {
    Join();
}

void NamedThread::Join() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

} // namespace Platform
