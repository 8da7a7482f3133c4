// app-core/collections/RyRingQueue.h
//
// RyRingQueue<T> — a first-in first-out queue of fixed capacity that never grows.
// - EnQueue into a full queue raises ArgumentOutOfRangeException("RingQueue is Full") and changes nothing; a
//   queue of capacity 0 is always full. DeQueue of an empty queue gives the default value.
// - Head and tail are kept as slot indices modulo the capacity with a separate count, so any number of items may
//   pass through between clears.
// Threads: none.
#pragma once
#include <utility>
#include <vector>

#include "app-core/collections/CoreErrors.h"

namespace OrbCore {

template <class T> class RyRingQueue {
public:
    explicit RyRingQueue(int fixCapacity) : _capacity(fixCapacity) {
        detail::RequireCapacity(fixCapacity);
        _array.resize(static_cast<size_t>(fixCapacity));
    }

    int Count() const { return _count; }
    bool isFull() const { return _count == _capacity; }
    int Capacity() const { return _capacity; }

    void Clear() {
        for (auto& slot : _array)
            slot = T{};
        _head = _tail = _count = 0;
    }

    void EnQueue(T t) {
        if (isFull())
            throw ArgumentOutOfRangeException("RingQueue is Full", "t");
        _array[static_cast<size_t>(_tail)] = std::move(t);
        if (++_tail == _capacity)
            _tail = 0;
        ++_count;
    }

    T DeQueue() {
        if (_count == 0)
            return T{};
        T item = std::move(_array[static_cast<size_t>(_head)]);
        _array[static_cast<size_t>(_head)] = T{};
        if (++_head == _capacity)
            _head = 0;
        --_count;
        return item;
    }

private:
    std::vector<T> _array;
    int _head = 0;
    int _tail = 0;
    int _count = 0;
    int _capacity;
};

} // namespace OrbCore
