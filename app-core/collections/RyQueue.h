// app-core/collections/RyQueue.h
//
// RyQueue<T> — a growable first-in first-out queue in a circular buffer, optionally synchronised.
// - Growth: an enqueue into a full queue doubles the size when that exceeds 8, else makes the capacity 8; the
//   items move in queue order to indices 0 to size - 1 (head 0, tail size).
// - Dequeue of an empty queue, and head/tail of an empty queue, give the default value.
// Threads: made with sync = true, Enqueue, Dequeue and Clear hold the queue's own mutex for their whole work, so
// any number of threads may call them. Count, head and tail take no lock: Count is a snapshot that may be stale
// at once; head and tail read an element and are only meaningful while no other thread changes the queue.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "app-core/collections/CoreErrors.h"

namespace OrbCore {

template <class T> class RyQueue {
public:
    static constexpr int DEFAULT_SIZE = 8;

    RyQueue() : RyQueue(DEFAULT_SIZE) {}
    explicit RyQueue(int capacity, bool sync = false) : _sync(sync) {
        detail::RequireCapacity(capacity);
        _buffer.resize(static_cast<size_t>(capacity));
        if (sync)
            _syncObj.emplace();
    }

    int Count() const { return _size.load(std::memory_order_relaxed); }
    int Capacity() const { return static_cast<int>(_buffer.size()); }
    bool isSync() const { return _sync; }

    T head() const {
        if (Count() == 0)
            return T{};
        return _buffer[static_cast<size_t>(_head)];
    }
    T tail() const {
        if (Count() == 0)
            return T{};
        return _buffer[static_cast<size_t>(_tail == 0 ? Capacity() - 1 : _tail - 1)];
    }

    void Enqueue(T item) {
        auto guard = Lock();
        const int size = _size.load(std::memory_order_relaxed);
        if (size == Capacity())
            Grow(size);
        _buffer[static_cast<size_t>(_tail)] = std::move(item);
        if (++_tail == Capacity())
            _tail = 0;
        _size.store(size + 1, std::memory_order_relaxed);
    }

    T Dequeue() {
        auto guard = Lock();
        const int size = _size.load(std::memory_order_relaxed);
        if (size == 0)
            return T{};
        T item = std::move(_buffer[static_cast<size_t>(_head)]);
        _buffer[static_cast<size_t>(_head)] = T{};
        if (++_head == Capacity())
            _head = 0;
        _size.store(size - 1, std::memory_order_relaxed);
        return item;
    }

    void Clear() {
        auto guard = Lock();
        const int size = _size.load(std::memory_order_relaxed);
        if (size == 0)
            return;
        for (int i = 0, slot = _head; i < size; ++i) {
            _buffer[static_cast<size_t>(slot)] = T{};
            if (++slot == Capacity())
                slot = 0;
        }
        _head = _tail = 0;
        _size.store(0, std::memory_order_relaxed);
    }

private:
    std::unique_lock<std::mutex> Lock() {
        return _sync ? std::unique_lock<std::mutex>(*_syncObj) : std::unique_lock<std::mutex>();
    }

    void Grow(int size) {
        std::vector<T> grown(static_cast<size_t>(detail::Grown(size, DEFAULT_SIZE)));
        for (int i = 0, slot = _head; i < size; ++i) {
            grown[static_cast<size_t>(i)] = std::move(_buffer[static_cast<size_t>(slot)]);
            if (++slot == Capacity())
                slot = 0;
        }
        _buffer.swap(grown);
        _head = 0;
        _tail = size;
    }

    std::vector<T> _buffer;
    // Atomic only so that the unlocked Count snapshot is no data race; every change is made under the lock.
    std::atomic<int> _size{0};
    int _head = 0;
    int _tail = 0;
    std::optional<std::mutex> _syncObj;
    bool _sync;
};

} // namespace OrbCore
