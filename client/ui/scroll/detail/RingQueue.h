// client/ui/scroll/detail/RingQueue.h
//
// RingQueue<T> — a first-in-first-out queue in one growable ring of slots. Unlike std::queue over a deque it
// allocates only when it grows past its largest size so far, so a list that has warmed up pushes and pops
// without touching the heap. Contains is a linear scan (the queues here hold a screenful of entries).
#pragma once
#include <cstddef>
#include <utility>
#include <vector>

namespace Vorex::Client::UI::detail {

template <class T> class RingQueue {
public:
    std::size_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Enqueue(T value) {
        if (m_count == m_slots.size())
            Grow();
        m_slots[(m_head + m_count) % m_slots.size()] = std::move(value);
        ++m_count;
    }
    // Precondition: not empty.
    T Dequeue() {
        T value = std::move(m_slots[m_head]);
        m_slots[m_head] = T{};
        m_head = (m_head + 1) % m_slots.size();
        --m_count;
        return value;
    }
    bool Contains(const T& value) const {
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_slots[(m_head + i) % m_slots.size()] == value)
                return true;
        return false;
    }
    void Clear() {
        while (!Empty())
            Dequeue();
    }

private:
    void Grow() {
        std::vector<T> bigger(m_slots.empty() ? 8 : m_slots.size() * 2);
        for (std::size_t i = 0; i < m_count; ++i)
            bigger[i] = std::move(m_slots[(m_head + i) % m_slots.size()]);
        m_slots = std::move(bigger);
        m_head = 0;
    }

    std::vector<T> m_slots;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
};

} // namespace Vorex::Client::UI::detail
