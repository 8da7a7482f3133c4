// framework/http/manager/LockedQueue.h
//
// LockedQueue — a first-in first-out queue whose every operation runs under its own lock.
#pragma once
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace Vorex::Framework::Http::HttpDownloader {

template <class T> class LockedQueue {
public:
    std::size_t Count() const {
        std::lock_guard lock(m_lock);
        return m_queue.size();
    }
    void Enqueue(T item) {
        std::lock_guard lock(m_lock);
        m_queue.push_back(std::move(item));
    }
    // False, `item` untouched, when empty.
    bool TryDequeue(T& item) {
        std::lock_guard lock(m_lock);
        if (m_queue.empty())
            return false;
        item = std::move(m_queue.front());
        m_queue.pop_front();
        return true;
    }

private:
    mutable std::mutex m_lock;
    std::deque<T> m_queue; // under m_lock
};

} // namespace Vorex::Framework::Http::HttpDownloader
