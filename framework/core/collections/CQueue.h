// framework/core/collections/CQueue.h
//
// CQueue<T> — a first-in-first-out queue in a ring array that grows by doubling (at least by 4 slots), built
// so that one thread can add while another takes. The concurrent byte-array pool keeps its free arrays in one.
//
// Threads: at most one producer and one consumer at a time; callers with several of either serialise them.
//   - Producer side: Enqueue, TrimExcess, Clear. Enqueue takes no lock unless it has to grow.
//   - Consumer side: Dequeue, Peek, Contains, CopyTo, ToArray. They hold the lock shared, so a resize
//     (growth inside Enqueue, TrimExcess) or Clear never overlaps them.
//   - Count: any thread.
// Hand-off: the count is two running totals, values added (written by the producer) and values taken
// (written by the consumer, and by Clear under the exclusive lock), so neither side writes a line the other
// writes. Enqueue writes the slot, then raises the added total with release order; the consumer reads it
// with acquire order before it reads the slot. Dequeue empties the slot before it raises the taken total
// with release order, and the producer reads that total with acquire order before it reuses a slot, so it
// never overwrites a slot the consumer is still reading. Each side keeps the other's total as last seen and
// reads it afresh only when that view says empty (consumer) or full (producer): a view that lags only
// makes the queue look emptier or fuller than it is, and is corrected before any decision rests on it.
// NOTE: the empty-queue test of Dequeue and Peek happens under the lock, so a Clear between a consumer's
// Count() and its Dequeue gives "EmptyQueue" rather than a phantom element.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ranges>
#include <shared_mutex>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/core/base/Exceptions.h"

namespace Vorex::Core::Collections {

template <class T> class CQueue {
public:
    static constexpr const char* EmptyQueueMessage = "EmptyQueue";
    static constexpr const char* InvalidOffLenMessage = "Argument_InvalidOffLen";
    static constexpr const char* NonNegativeMessage = "Non-negative number required.";
    // A queue made from a collection starts with this capacity; growth adds at least this many slots.
    static constexpr int MinimumGrow = 4;

    // Capacity 0: the first Enqueue allocates.
    CQueue() = default;

    // A negative capacity raises ArgumentOutOfRangeException("capacity").
    explicit CQueue(int capacity) {
        if (capacity < 0)
            throw ArgumentOutOfRangeException("capacity", NonNegativeMessage);
        if (capacity > 0)
            m_array = std::make_unique<T[]>(static_cast<std::size_t>(capacity));
        m_capacity = capacity;
    }

    // Capacity 4, then every element of `collection` enqueued in order.
    template <std::ranges::input_range R>
    requires(!std::is_same_v<std::remove_cvref_t<R>, CQueue> &&
             std::is_convertible_v<std::ranges::range_reference_t<R>, T>) explicit CQueue(R&& collection)
        : CQueue(MinimumGrow) {
        for (auto&& item : collection)
            Enqueue(std::forward<decltype(item)>(item));
    }

    CQueue(const CQueue&) = delete;
    CQueue& operator=(const CQueue&) = delete;

    // Any thread; read without the lock. The taken total is read again after the added total, so the two
    // readings describe one moment.
    int Count() const {
        std::int64_t taken = m_taken.load(std::memory_order_acquire);
        for (;;) {
            const std::int64_t added = m_added.load(std::memory_order_acquire);
            const std::int64_t takenAgain = m_taken.load(std::memory_order_acquire);
            if (takenAgain == taken)
                return static_cast<int>(added - taken);
            taken = takenAgain;
        }
    }
    // Producer side (or while nothing runs concurrently).
    int Capacity() const { return m_capacity; }

    // Producer side. Resets the used slots to T{}; head, tail and count become 0.
    void Clear() {
        std::unique_lock lock(m_lock);
        const std::int64_t added = m_added.load(std::memory_order_relaxed);
        const int count = static_cast<int>(added - m_taken.load(std::memory_order_relaxed));
        for (int i = 0, slot = m_head; i < count; ++i, slot = Next(slot))
            m_array[slot] = T{};
        m_head = 0;
        m_tail = 0;
        m_taken.store(added, std::memory_order_release);
        m_takenSeen = added;
    }

    // Consumer side. Copies the elements in queue order into `array` from `arrayIndex`. An arrayIndex below 0
    // or past the array raises ArgumentOutOfRangeException("arrayIndex"); too little room after it raises
    // ArgumentException(InvalidOffLenMessage).
    void CopyTo(std::span<T> array, int arrayIndex) const {
        if (arrayIndex < 0 || static_cast<std::size_t>(arrayIndex) > array.size())
            throw ArgumentOutOfRangeException("arrayIndex");
        std::shared_lock lock(m_lock);
        const int count = CountUnderLock();
        if (array.size() - static_cast<std::size_t>(arrayIndex) < static_cast<std::size_t>(count))
            throw ArgumentException(InvalidOffLenMessage);
        CopyOut(array.data() + arrayIndex, count);
    }

    // Producer side. Grows to max(2 * count, count + 4) when full.
    void Enqueue(T item) {
        const std::int64_t added = m_added.load(std::memory_order_relaxed); // written by this side only
        if (added - m_takenSeen == m_capacity) {
            m_takenSeen = m_taken.load(std::memory_order_acquire); // pairs with Dequeue's release
            const int count = static_cast<int>(added - m_takenSeen);
            if (count == m_capacity)
                Resize(std::max(2 * count, count + MinimumGrow));
        }
        m_array[m_tail] = std::move(item);
        m_tail = Next(m_tail);
        m_added.store(added + 1, std::memory_order_release); // hands the slot to the consumer
    }

    // Consumer side. Takes the oldest element; an empty queue raises InvalidOperationException("EmptyQueue").
    T Dequeue() {
        std::shared_lock lock(m_lock);
        const std::int64_t taken = m_taken.load(std::memory_order_relaxed); // this side's, or Clear's under the lock
        if (taken >= m_addedSeen) {
            m_addedSeen = m_added.load(std::memory_order_acquire); // pairs with Enqueue's release
            if (taken == m_addedSeen)
                throw InvalidOperationException(EmptyQueueMessage);
        }
        T item = std::move(m_array[m_head]);
        m_array[m_head] = T{};
        m_head = Next(m_head);
        m_taken.store(taken + 1, std::memory_order_release); // hands the emptied slot back to the producer
        return item;
    }

    // Consumer side. The oldest element, left in place; an empty queue raises "EmptyQueue".
    T Peek() const {
        std::shared_lock lock(m_lock);
        if (CountUnderLock() == 0)
            throw InvalidOperationException(EmptyQueueMessage);
        return m_array[m_head];
    }

    // Consumer side. Compares with operator==, so a null item matches a null element.
    bool Contains(const T& item) const {
        std::shared_lock lock(m_lock);
        const int count = CountUnderLock();
        for (int i = 0, slot = m_head; i < count; ++i, slot = Next(slot))
            if (m_array[slot] == item)
                return true;
        return false;
    }

    // Consumer side. The elements in queue order.
    std::vector<T> ToArray() const {
        if (Count() == 0)
            return {};
        std::shared_lock lock(m_lock);
        std::vector<T> result(static_cast<std::size_t>(CountUnderLock()));
        CopyOut(result.data(), static_cast<int>(result.size()));
        return result;
    }

    // Producer side. When count is below 90% of the capacity (in whole slots), the capacity becomes count.
    void TrimExcess() {
        m_takenSeen = m_taken.load(std::memory_order_acquire);
        const int count = static_cast<int>(m_added.load(std::memory_order_relaxed) - m_takenSeen);
        if (count < static_cast<int>(m_capacity * 0.9))
            Resize(count);
    }

private:
    int Next(int slot) const { return slot + 1 == m_capacity ? 0 : slot + 1; }

    // Consumer side, lock held shared (or on the producer side exclusive): this side's total is stable.
    int CountUnderLock() const {
        return static_cast<int>(m_added.load(std::memory_order_acquire) - m_taken.load(std::memory_order_relaxed));
    }

    // Caller holds the lock (either kind). Copies `count` elements from head, wrapping at the end.
    void CopyOut(T* out, int count) const {
        const int firstPart = std::min(count, m_capacity - m_head);
        std::copy_n(m_array.get() + m_head, firstPart, out);
        std::copy_n(m_array.get(), count - firstPart, out + firstPart);
    }

    // Producer side. The new array is made outside the lock; the move into it holds the lock exclusively.
    void Resize(int capacity) {
        std::unique_ptr<T[]> fresh = capacity > 0 ? std::make_unique<T[]>(static_cast<std::size_t>(capacity)) : nullptr;
        std::unique_lock lock(m_lock);
        const int count =
            static_cast<int>(m_added.load(std::memory_order_relaxed) - m_taken.load(std::memory_order_relaxed));
        const int firstPart = std::min(count, m_capacity - m_head);
        std::move(m_array.get() + m_head, m_array.get() + m_head + firstPart, fresh.get());
        std::move(m_array.get(), m_array.get() + (count - firstPart), fresh.get() + firstPart);
        m_array.swap(fresh); // the old array is freed after the lock is released
        m_capacity = capacity;
        m_head = 0;
        m_tail = count == capacity ? 0 : count;
        lock.unlock();
    }

    // Storage and capacity change only on the producer side under the exclusive lock.
    std::unique_ptr<T[]> m_array;
    int m_capacity = 0;
    // The consumer's: written under the shared lock, and by resize and Clear under the exclusive lock.
    alignas(64) int m_head = 0;
    std::atomic<std::int64_t> m_taken{0}; // values ever taken (Clear counts what it drops)
    std::int64_t m_addedSeen = 0;         // m_added as the consumer last read it
    alignas(64) mutable std::shared_mutex m_lock;
    // The producer's.
    alignas(64) int m_tail = 0;
    std::atomic<std::int64_t> m_added{0}; // values ever added
    std::int64_t m_takenSeen = 0;         // m_taken as the producer last read it
};

} // namespace Vorex::Core::Collections
