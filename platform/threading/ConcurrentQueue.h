// platform/threading/ConcurrentQueue.h
//
// ConcurrentQueue — a first-in first-out queue that any number of threads fill and empty at once (the hub's
// MpscQueue allows one consumer only). TryDequeue never blocks: an empty queue answers false.
// Threads: every call from any thread; one lock guards the items.
#pragma once
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace Platform {

template <class T> class ConcurrentQueue {
public:
    void Enqueue(T item) {
        std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(item));
    }
    // The oldest item, taken out; false when there is none.
    bool TryDequeue(T& out) {
        std::lock_guard lock(m_mutex);
        if (m_items.empty())
            return false;
        out = std::move(m_items.front());
        m_items.pop_front();
        return true;
    }
    bool IsEmpty() const {
        std::lock_guard lock(m_mutex);
        return m_items.empty();
    }
    std::size_t Count() const {
        std::lock_guard lock(m_mutex);
        return m_items.size();
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_items.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::deque<T> m_items; // under m_mutex
};

} // namespace Platform
