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
        T* items = nullptr; // owned, `slots` slots: one more than the capacity
        Index head = 0;
        Index tail = 0;
        Index slots = 0;
        // One slot always stays free, so that head == tail means empty and the ring needs no count beside its two
        // ends. A count would be written by both ends, two more stores every step once the queue's address is
        // known elsewhere and its fields live in memory.

        void Allocate(int capacity) {
            slots = static_cast<Index>(capacity) + 1;
            items = new T[static_cast<size_t>(slots)]();
        }

        Index Capacity() const { return slots - 1; }
        Index Size() const {
            const Index span = tail - head;
            return span < 0 ? span + slots : span;
        }

        [[gnu::always_inline]] void Enqueue(T&& item) {
            Index tailNow = tail;
            Index next = tailNow + 1;
            // The wrap and the growth share one rare, well-predicted branch: a select for the wrap would put a
            // compare on the tail's chain of loads and stores from one step to the next.
            if (next == slots || next == head) [[unlikely]] {
                if (next == slots)
                    next = 0;
                if (next == head) {
                    const Index size = slots - 1;
                    const Index grownCapacity = detail::Grown(static_cast<int>(size), DEFAULT_SIZE);
                    items = Grown(items, slots, head, size, grownCapacity + 1);
                    slots = grownCapacity + 1;
                    head = 0;
                    tailNow = size;
                    next = size + 1;
                }
            }
            items[tailNow] = std::move(item);
            tail = next;
        }

        [[gnu::always_inline]] T Dequeue() { return head == tail ? T{} : TakeHead(); }

        // The ring holds at least one item.
        [[gnu::always_inline]] T TakeHead() {
            Index headNow = head;
            T& slot = items[headNow];
            T item = std::move(slot);
            // The slot lets go of what it held; a value with nothing to let go of is left as it is.
            if constexpr (!std::is_trivially_copyable_v<T>)
                slot = T{};
            if (++headNow == slots) [[unlikely]]
                headNow = 0;
            head = headNow;
            return item;
        }

        const T& Head() const { return items[head]; }
        const T& Tail() const { return items[tail == 0 ? slots - 1 : tail - 1]; }

        void Clear() {
            for (Index slot = head; slot != tail;) {
                items[slot] = T{};
                if (++slot == slots)
                    slot = 0;
            }
            head = tail = 0;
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
            _ring.slots = 1;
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
        return _sync ? _syncObj->publishedSize.load(std::memory_order_relaxed) : static_cast<int>(_ring.Size());
    }
    int Capacity() const { return static_cast<int>(_sync ? _syncObj->ring.Capacity() : _ring.Capacity()); }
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

    // The common step tests only the ring's own ends: a synchronised queue's _ring is an empty ring of one slot,
    // which sends every call to the rare path, and only there is the queue's kind read. A test of the kind on the
    // common path, with a call behind it, kept a queue whose address is known elsewhere from keeping its ends in
    // registers.
    [[gnu::always_inline]] void Enqueue(T item) {
        const Index tailNow = _ring.tail;
        const Index next = tailNow + 1;
        if (next != _ring.slots && next != _ring.head) [[likely]] {
            _ring.items[tailNow] = std::move(item);
            _ring.tail = next;
            return;
        }
        if (_sync)
            EnqueueLocked(*_syncObj, std::move(item));
        else
            _ring.Enqueue(std::move(item)); // wraps round or grows
    }

    [[gnu::always_inline]] T Dequeue() {
        if (_ring.head != _ring.tail) [[likely]]
            return _ring.TakeHead();
        if (_sync)
            return DequeueLocked(*_syncObj);
        return T{};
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
    [[gnu::noinline]] static void EnqueueLocked(SyncState& sync, T item) {
        std::lock_guard<std::mutex> guard(sync.lock);
        sync.ring.Enqueue(std::move(item));
        sync.publishedSize.store(static_cast<int>(sync.ring.Size()), std::memory_order_relaxed);
    }
    [[gnu::noinline]] static T DequeueLocked(SyncState& sync) {
        std::lock_guard<std::mutex> guard(sync.lock);
        T item = sync.ring.Dequeue();
        sync.publishedSize.store(static_cast<int>(sync.ring.Size()), std::memory_order_relaxed);
        return item;
    }
    static void ClearLocked(SyncState& sync) {
        std::lock_guard<std::mutex> guard(sync.lock);
        sync.ring.Clear();
        sync.publishedSize.store(0, std::memory_order_relaxed);
    }

    // Rare: the copy is out of line and cold, off the enqueue's path. `items` holds `size` items from `head` round a
    // ring of `slots`; the result, of `grownSlots` slots, holds them in order from index 0, and `items` is freed.
    [[gnu::noinline, gnu::cold]] static T* Grown(T* items, Index slots, Index head, Index size, Index grownSlots) {
        T* grown = new T[static_cast<size_t>(grownSlots)]();
        for (Index i = 0, slot = head; i < size; ++i) {
            grown[i] = std::move(items[slot]);
            if (++slot == slots)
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
