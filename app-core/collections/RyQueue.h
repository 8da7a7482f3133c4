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
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "app-core/collections/CoreErrors.h"

namespace OrbCore {

template <class T> class RyQueue {
    // Indices and counts are wider than the usual element types, so that a store of an element cannot alias
    // them and the unsynchronised path keeps them in registers.
    using Index = std::ptrdiff_t;

public:
    static constexpr int DEFAULT_SIZE = 8;

    RyQueue() : RyQueue(DEFAULT_SIZE) {}
    explicit RyQueue(int capacity, bool sync = false) : _sync(sync) {
        detail::RequireCapacity(capacity);
        _buffer.resize(static_cast<size_t>(capacity));
        _capacity = capacity;
        if (sync)
            _syncObj.emplace();
    }

    int Count() const { return _sync ? _publishedSize.load(std::memory_order_relaxed) : static_cast<int>(_size); }
    int Capacity() const { return static_cast<int>(_capacity); }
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
        if (_sync) {
            std::lock_guard<std::mutex> guard(*_syncObj);
            EnqueueUnlocked<true>(std::move(item));
        } else {
            EnqueueUnlocked<false>(std::move(item));
        }
    }

    T Dequeue() {
        if (_sync) {
            std::lock_guard<std::mutex> guard(*_syncObj);
            return DequeueUnlocked<true>();
        }
        return DequeueUnlocked<false>();
    }

    void Clear() {
        if (_sync) {
            std::lock_guard<std::mutex> guard(*_syncObj);
            ClearUnlocked<true>();
        } else {
            ClearUnlocked<false>();
        }
    }

private:
    // `Sync` is _sync, known at the call so that the unsynchronised path tests it once per operation.
    template <bool Sync> void SetSize(Index size) {
        _size = size;
        if constexpr (Sync)
            _publishedSize.store(static_cast<int>(size), std::memory_order_relaxed);
    }

    // The work of each operation; the public ones take the lock around it when synchronised, and keep the
    // unsynchronised path free of it so that it inlines. Each works on locals and stores the counters once at its
    // end.
    template <bool Sync> void EnqueueUnlocked(T&& item) {
        const Index size = _size;
        Index capacity = _capacity;
        Index tail = _tail;
        if (size == capacity) [[unlikely]] {
            Grow(size);
            capacity = _capacity;
            tail = _tail;
        }
        _buffer[static_cast<size_t>(tail)] = std::move(item);
        if (++tail == capacity)
            tail = 0;
        _tail = tail;
        SetSize<Sync>(size + 1);
    }

    template <bool Sync> T DequeueUnlocked() {
        const Index size = _size;
        if (size == 0)
            return T{};
        Index head = _head;
        T& slot = _buffer[static_cast<size_t>(head)];
        T item = std::move(slot);
        // The slot lets go of what it held; a value with nothing to let go of is left as it is.
        if constexpr (!std::is_trivially_copyable_v<T>)
            slot = T{};
        if (++head == _capacity)
            head = 0;
        _head = head;
        SetSize<Sync>(size - 1);
        return item;
    }

    template <bool Sync> void ClearUnlocked() {
        const Index size = _size;
        if (size == 0)
            return;
        for (Index i = 0, slot = _head; i < size; ++i) {
            _buffer[static_cast<size_t>(slot)] = T{};
            if (++slot == _capacity)
                slot = 0;
        }
        _head = _tail = 0;
        SetSize<Sync>(0);
    }

    // Rare: the copy is out of line and cold, off the enqueue's path. `items` holds `size` items from `head` round a
    // ring of `capacity`; the result holds them in order.
    [[gnu::noinline, gnu::cold]] static std::vector<T> Grown(T* items, Index capacity, Index head, Index size) {
        std::vector<T> grown(static_cast<size_t>(detail::Grown(static_cast<int>(size), DEFAULT_SIZE)));
        for (Index i = 0, slot = head; i < size; ++i) {
            grown[static_cast<size_t>(i)] = std::move(items[slot]);
            if (++slot == capacity)
                slot = 0;
        }
        return grown;
    }
    void Grow(Index size) {
        _buffer = Grown(_buffer.data(), _capacity, _head, size);
        _capacity = static_cast<Index>(_buffer.size());
        _head = 0;
        _tail = size;
    }

    std::vector<T> _buffer;
    Index _size = 0;
    // A synchronised container's size for the unlocked Count snapshot, so that it is no data race; written
    // under the lock beside _size. Unsynchronised ones keep to _size alone (one thread).
    std::atomic<int> _publishedSize{0};
    Index _head = 0;
    Index _tail = 0;
    Index _capacity = 0; // _buffer's size
    std::optional<std::mutex> _syncObj;
    bool _sync;
};

} // namespace OrbCore
