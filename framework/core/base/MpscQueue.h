// framework/core/base/MpscQueue.h
//
// MpscQueue<T> — an unbounded queue for many producers and one consumer.
// Enqueue may be called from any thread at any time and keeps each producer's order (and the order of Enqueues
// that one thread saw finish before it started its own). TryDequeue and Count-driven draining belong to the
// single consumer thread.
// Shape: producers append to one vector under a short lock; the consumer swaps that vector for its own emptied
// batch when the batch runs out and hands the batch out oldest first, without the lock. The consumer reads
// contiguous memory, the two vectors keep their capacity from batch to batch (no allocation per item once they
// have grown), and an item is either in the producers' vector or in the batch, never half-way. Measured under
// load this beats linked lock-free shapes, whose consumer walks nodes that other cores wrote.
// Nothing but the lock is shared per item: a counter that producers and the consumer all wrote would bounce
// its cache line between every core on every item. Count never includes an item that was taken. For the same
// reason what the producers touch (the lock and their vector) and what the consumer writes per item (its batch
// and position) are on cache lines of their own.
// Drain runs every item available (items enqueued while it runs included), a batch per swap, each item moved out
// once and run where it lies, with less work per item than a TryDequeue loop.
#pragma once
#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/process/BriefSpinLock.h"

namespace Vorex::Core {

template <class T> class MpscQueue {
public:
    MpscQueue() = default;
    MpscQueue(const MpscQueue&) = delete;
    MpscQueue& operator=(const MpscQueue&) = delete;

    // Any thread. Takes what a T is made of (a T, or what converts to one), so the value moves once, into place.
    template <class U = T> void Enqueue(U&& value) {
        std::unique_lock guard = Platform::LockAfterBriefSpin(m_lock); // held for a few stores
        m_incoming.emplace_back(std::forward<U>(value));
        // Written only when the vector turns non-empty (the consumer clears it with the swap, under the lock), so
        // the line the consumer polls changes once per batch and not inside every producer's locked step.
        if (m_incoming.size() == 1)
            m_hasIncoming.store(true, std::memory_order_release);
    }

    // Consumer thread only. False when no item is available.
    bool TryDequeue(T& out) {
        if (m_next == m_batch.size() && (m_running > 0 || !TakeIncoming()))
            return false;
        std::optional<T>& slot = m_batch[m_next++];
        // Uncounted before it is handed out, so Count never includes a taken item.
        m_batchLeft.store(m_batch.size() - m_next, std::memory_order_relaxed);
        out = std::move(*slot);
        slot.reset(); // a taken item is not kept alive by the batch
        return true;
    }

    // Consumer thread only. Runs `run(item)` on every item available, in order, until none is left (items that
    // runs enqueue are run too); returns how many ran. Each item runs where it lies in the batch and is destroyed
    // right after (also when `run` throws: the exception leaves with that item's slot released). A drain or
    // TryDequeue inside `run` goes on with the rest of the batch but takes no new one while an item runs (the
    // outer drain takes it), since that would free the running item's storage.
    template <class Run> std::size_t Drain(Run&& run) {
        std::size_t ran = 0;
        while (m_next < m_batch.size() || (m_running == 0 && TakeIncoming())) {
            std::optional<T>& slot = m_batch[m_next++];
            m_batchLeft.store(m_batch.size() - m_next, std::memory_order_relaxed); // uncounted before it runs
            struct Release {
                MpscQueue& queue;
                std::optional<T>& slot;
                ~Release() {
                    slot.reset(); // a taken item is not kept alive by the batch
                    --queue.m_running;
                }
            } release{*this, slot};
            ++m_running;
            ++ran;
            run(*slot);
        }
        return ran;
    }

    // Items enqueued and not yet taken (any thread; a snapshot).
    int Count() const {
        std::lock_guard guard(m_lock);
        return static_cast<int>(m_incoming.size() + m_batchLeft.load(std::memory_order_relaxed));
    }

private:
    bool TakeIncoming() {
        // An empty poll reads the producers' line and takes no lock: a consumer polling an empty queue does not
        // contend with the producers it waits for. A stale "no" is answered on the next poll.
        if (!m_hasIncoming.load(std::memory_order_acquire))
            return false;
        m_batch.clear();
        m_next = 0;
        std::lock_guard guard(m_lock);
        m_batch.swap(m_incoming);
        m_hasIncoming.store(false, std::memory_order_relaxed);
        m_batchLeft.store(m_batch.size(), std::memory_order_relaxed); // under the lock: Count sees one or the other
        return !m_batch.empty();
    }

    // A cache line is 64 bytes on the targets (x86-64, ARMv8).
    static constexpr std::size_t kLine = 64;
    alignas(kLine) mutable std::mutex m_lock;
    std::vector<std::optional<T>> m_incoming;             // under m_lock
    std::atomic<bool> m_hasIncoming{false};               // m_incoming is not empty (set under m_lock)
    alignas(kLine) std::vector<std::optional<T>> m_batch; // the consumer's alone
    std::size_t m_next = 0;                               // the next item of m_batch
    int m_running = 0;                                    // items of m_batch running in Drain (nested drains count too)
    std::atomic<std::size_t> m_batchLeft{0};              // written by the consumer only
    alignas(kLine) char m_end = 0;                        // keeps what follows the queue off the consumer's line
};

} // namespace Vorex::Core
