// app-core/collections/RyQueue.h
//
// RyQueue<T> — a growable first-in first-out queue in a circular buffer, optionally synchronised.
// - Growth: an enqueue into a full queue doubles the size when that exceeds 8, else makes the capacity 8; the
//   items move in queue order to indices 0 to size - 1 (head 0, tail size).
// - Dequeue of an empty queue, and head/tail of an empty queue, give the default value.
// Threads: made with sync = true, Enqueue, Dequeue and Clear hold the queue's own mutex for their whole work, so
// any number of threads may call them. Count, head and tail take no lock: Count is a snapshot that may be stale
// at once; head and tail read an element and are only meaningful while no other thread changes the queue.
// Neither copied nor moved.
#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "app-core/collections/CoreErrors.h"

namespace OrbCore {

template <class T> class SwapQueue;

template <class T> class RyQueue {
    // Indices and counts are wider than the usual element types, so that a store of an element cannot alias
    // them and the unsynchronised path keeps them in registers.
    using Index = std::ptrdiff_t;

    // The circular buffer and its counters. Every call made on the way (growth, the lock) is handed values or the
    // heap-held lock, never the queue's own address: a queue local to a function then stays unpublished, and
    // the compiler keeps an unsynchronised queue's counters in registers and drops its synchronised path.
    struct Ring {
        T* items = nullptr; // owned, `capacity` slots
        Index size = 0;
        Index head = 0;
        Index tail = 0;
        Index capacity = 0;

        void Allocate(int slots) {
            items = new T[static_cast<size_t>(slots)]();
            capacity = slots;
        }

        [[gnu::always_inline]] void Enqueue(T&& item) {
            Index tailNow = tail;
            if (size == capacity) [[unlikely]] {
                const Index grownCapacity = detail::Grown(static_cast<int>(size), DEFAULT_SIZE);
                items = Grown(items, capacity, head, size, grownCapacity);
                capacity = grownCapacity;
                head = 0;
                tailNow = size;
            }
            items[tailNow] = std::move(item);
            if (++tailNow == capacity)
                tailNow = 0;
            tail = tailNow;
            ++size;
        }

        [[gnu::always_inline]] T Dequeue() {
            if (size == 0)
                return T{};
            Index headNow = head;
            T& slot = items[headNow];
            T item = std::move(slot);
            // The slot lets go of what it held; a value with nothing to let go of is left as it is.
            if constexpr (!std::is_trivially_copyable_v<T>)
                slot = T{};
            if (++headNow == capacity)
                headNow = 0;
            head = headNow;
            --size;
            return item;
        }

        const T& Head() const { return items[head]; }
        const T& Tail() const { return items[tail == 0 ? capacity - 1 : tail - 1]; }

        void Clear() {
            for (Index i = 0, slot = head; i < size; ++i) {
                items[slot] = T{};
                if (++slot == capacity)
                    slot = 0;
            }
            head = tail = size = 0;
        }
    };

    // A synchronised queue's lock and ring, and its size for the unlocked Count snapshot so that it is no data
    // race (written under the lock). Unsynchronised queues have none and use _ring alone (one thread).
    struct SyncState {
        std::mutex lock;
        std::atomic<int> publishedSize{0};
        Ring ring;
        ~SyncState() { delete[] ring.items; }
    };

public:
    static constexpr int DEFAULT_SIZE = 8;

    RyQueue() : RyQueue(DEFAULT_SIZE) {}
    explicit RyQueue(int capacity, bool sync = false) : _sync(sync) {
        detail::RequireCapacity(capacity);
        // Each ring is reached by its own name, never through a pointer chosen between them, so that _ring's
        // address is not taken.
        if (sync) {
            auto state = std::make_unique<SyncState>();
            state->ring.Allocate(capacity);
            _syncObj = state.release();
        } else {
            _ring.Allocate(capacity);
        }
    }
    RyQueue(const RyQueue&) = delete;
    RyQueue& operator=(const RyQueue&) = delete;
    [[gnu::always_inline]] ~RyQueue() {
        delete[] _ring.items;
        delete _syncObj;
    }

    int Count() const {
        return _sync ? _syncObj->publishedSize.load(std::memory_order_relaxed) : static_cast<int>(_ring.size);
    }
    int Capacity() const { return static_cast<int>(_sync ? _syncObj->ring.capacity : _ring.capacity); }
    bool isSync() const { return _sync; }

    T head() const {
        if (Count() == 0)
            return T{};
        return _sync ? _syncObj->ring.Head() : _ring.Head();
    }
    T tail() const {
        if (Count() == 0)
            return T{};
        return _sync ? _syncObj->ring.Tail() : _ring.Tail();
    }

    [[gnu::always_inline]] void Enqueue(T item) {
        if (_sync)
            EnqueueLocked(*_syncObj, std::move(item));
        else
            _ring.Enqueue(std::move(item));
    }

    [[gnu::always_inline]] T Dequeue() {
        if (_sync)
            return DequeueLocked(*_syncObj);
        return _ring.Dequeue();
    }

    void Clear() {
        if (_sync)
            ClearLocked(*_syncObj);
        else
            _ring.Clear();
    }

private:
    // SwapQueue exchanges the contents of its two unsynchronised queues, so that its producers and its consumer
    // each keep to one queue object of their own.
    friend class SwapQueue<T>;
    void SwapContents(RyQueue& other) noexcept { std::swap(_ring, other._ring); }

    // The synchronised work, out of line so that the unsynchronised path inlines small.
    [[gnu::noinline]] static void EnqueueLocked(SyncState& sync, T&& item) {
        std::lock_guard<std::mutex> guard(sync.lock);
        sync.ring.Enqueue(std::move(item));
        sync.publishedSize.store(static_cast<int>(sync.ring.size), std::memory_order_relaxed);
    }
    [[gnu::noinline]] static T DequeueLocked(SyncState& sync) {
        std::lock_guard<std::mutex> guard(sync.lock);
        T item = sync.ring.Dequeue();
        sync.publishedSize.store(static_cast<int>(sync.ring.size), std::memory_order_relaxed);
        return item;
    }
    static void ClearLocked(SyncState& sync) {
        std::lock_guard<std::mutex> guard(sync.lock);
        sync.ring.Clear();
        sync.publishedSize.store(0, std::memory_order_relaxed);
    }

    // Rare: the copy is out of line and cold, off the enqueue's path. `items` holds `size` items from `head` round a
    // ring of `capacity`; the result, of `grownCapacity` slots, holds them in order, and `items` is freed.
    [[gnu::noinline, gnu::cold]] static T* Grown(T* items, Index capacity, Index head, Index size,
                                                 Index grownCapacity) {
        T* grown = new T[static_cast<size_t>(grownCapacity)]();
        for (Index i = 0, slot = head; i < size; ++i) {
            grown[i] = std::move(items[slot]);
            if (++slot == capacity)
                slot = 0;
        }
        delete[] items;
        return grown;
    }

    Ring _ring;
    // Owned; a raw pointer, so that no out-of-line destructor of a member is handed the queue's address.
    SyncState* _syncObj = nullptr;
    bool _sync;
};

} // namespace OrbCore
