// app-core/collections/RyStack.h
//
// RyStack<T> — a growable last-in first-out stack, optionally synchronised. Index 0 is the bottom.
// - Growth: the first push without storage makes 8 slots; a push into a full stack doubles the capacity when that
//   exceeds 8, else makes it 8. A capacity of 0 starts without storage (Capacity() 0).
// - Pop and Top of an empty stack give the default value. RemoveAt/RemoveAtInternal take the item at an index
//   (0 to Count - 1, else ArgumentOutOfRangeException) and move the ones above it down.
// Threads: made with sync = true, Push, Pop, RemoveAt and Clear hold the stack's own mutex; Count and Top take
// no lock (Count is a snapshot; Top is meaningful only while no other thread changes the stack).
#pragma once
#include <atomic>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "app-core/collections/CoreErrors.h"

namespace OrbCore {

template <class T> class RyStack {
public:
    static constexpr int DEFAULT_SIZE = 8;

    RyStack() : RyStack(DEFAULT_SIZE) {}
    explicit RyStack(int capacity, bool sync = false) : _sync(sync) {
        detail::RequireCapacity(capacity);
        if (sync)
            _syncObject.emplace();
        _buffer.resize(static_cast<size_t>(capacity));
    }

    bool sync() const { return _sync; }
    int Count() const { return _sync ? _publishedSize.load(std::memory_order_relaxed) : _size; }
    int Capacity() const { return static_cast<int>(_buffer.size()); }

    T Top() const {
        const int size = Count();
        return size == 0 ? T{} : _buffer[static_cast<size_t>(size - 1)];
    }

    // The top item in place, for a caller that only compares it; valid until the stack next changes. Count()
    // must be above 0 (else ArgumentOutOfRangeException).
    const T& Peek() const {
        detail::RequireIndex(_size - 1, _size);
        return _buffer[static_cast<size_t>(_size - 1)];
    }

    void Push(T item) {
        auto guard = Lock();
        const int size = _size;
        if (size == Capacity())
            _buffer.resize(static_cast<size_t>(detail::Grown(Capacity(), DEFAULT_SIZE)));
        _buffer[static_cast<size_t>(size)] = std::move(item);
        SetSize(size + 1);
    }

    T Pop() {
        auto guard = Lock();
        const int size = _size;
        if (size == 0)
            return T{};
        T item = std::move(_buffer[static_cast<size_t>(size - 1)]);
        _buffer[static_cast<size_t>(size - 1)] = T{};
        SetSize(size - 1);
        return item;
    }

    T RemoveAt(int index) {
        auto guard = Lock();
        return RemoveAtInternal(index);
    }

    // RemoveAt without the lock, for a caller that holds it or has no other thread.
    T RemoveAtInternal(int index) {
        const int size = _size;
        detail::RequireIndex(index, size);
        T item = std::move(_buffer[static_cast<size_t>(index)]);
        for (int i = index + 1; i < size; ++i)
            _buffer[static_cast<size_t>(i - 1)] = std::move(_buffer[static_cast<size_t>(i)]);
        _buffer[static_cast<size_t>(size - 1)] = T{};
        SetSize(size - 1);
        return item;
    }

    void Clear() {
        auto guard = Lock();
        for (auto& slot : _buffer)
            slot = T{};
        SetSize(0);
    }

private:
    void SetSize(int size) {
        _size = size;
        if (_sync)
            _publishedSize.store(size, std::memory_order_relaxed);
    }

    std::unique_lock<std::mutex> Lock() {
        return _sync ? std::unique_lock<std::mutex>(*_syncObject) : std::unique_lock<std::mutex>();
    }

    std::optional<std::mutex> _syncObject;
    bool _sync;
    std::vector<T> _buffer;
    int _size = 0;
    // A synchronised container's size for the unlocked Count snapshot, so that it is no data race; written
    // under the lock beside _size. Unsynchronised ones keep to _size alone (one thread).
    std::atomic<int> _publishedSize{0};
};

} // namespace OrbCore
