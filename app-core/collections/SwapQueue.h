// app-core/collections/SwapQueue.h
//
// SwapQueue<T> — a double-buffered producer/consumer hand-off: producers fill the input queue, the consumer
// exchanges it for the drained output queue in one short locked step and then drains a whole batch unlocked.
// - Swap() exchanges the queues only when the output queue is empty and the input queue is not (then true);
//   otherwise it returns false and changes nothing.
// - TryDequeue takes from the output queue only: an item enqueued after the last Swap is not seen before the
//   next one.
// Threads: any number of producers may call Enqueue; one consumer thread alone calls Swap, TryDequeue,
// CanSwap, ClearOutput and ToString (which reads the input count under the lock). With hasLock = true Enqueue, Swap and
// Clear hold the queue's mutex (Swap only when it has something to exchange); with false the caller keeps to one
// thread. CanSwap is an unlocked snapshot (it may miss an item being enqueued).
// A thread that finds the mutex taken tries it again a few times, briefly, before it waits on it.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "app-core/collections/RyQueue.h"
#include "platform/process/BriefSpinLock.h"

namespace OrbCore {

template <class T> class SwapQueue {
public:
    static constexpr int DEFAULT_SIZE = 8;

    explicit SwapQueue(int capacity = DEFAULT_SIZE, bool hasLock = true)
        : m_inputQueue(capacity), m_outputQueue(capacity), hasLock(hasLock) {}

    void Enqueue(T item) {
        auto guard = Lock();
        m_inputQueue.Enqueue(std::move(item));
        // Written only when the input turns non-empty, so that the line the consumer polls changes once per batch.
        if (m_inputQueue.Count() == 1)
            m_inputFilled.store(true, std::memory_order_relaxed);
    }

    bool Swap() {
        // The consumer owns the output queue, and an input seen empty is a swap ordered before the enqueue that
        // is still on its way: either answer needs no lock.
        if (m_outputQueue.Count() != 0 || !m_inputFilled.load(std::memory_order_relaxed))
            return false;
        auto guard = Lock();
        if (m_inputQueue.Count() == 0)
            return false;
        m_inputQueue.SwapContents(m_outputQueue);
        m_inputFilled.store(false, std::memory_order_relaxed);
        return true;
    }

    bool TryDequeue(T& data) {
        if (m_outputQueue.Count() == 0) {
            data = T{};
            return false;
        }
        data = m_outputQueue.Dequeue();
        return true;
    }

    bool CanSwap() const { return m_outputQueue.Count() == 0 && m_inputFilled.load(std::memory_order_relaxed); }

    // Empties both queues; with `onRelease`, each item of the input queue and then of the output queue goes to it.
    void Clear(const std::function<void(T)>& onRelease = {}) {
        auto guard = Lock();
        Drain(m_inputQueue, onRelease);
        m_inputFilled.store(false, std::memory_order_relaxed);
        Drain(m_outputQueue, onRelease);
    }

    void ClearOutput(const std::function<void(T)>& onRelease) { Drain(m_outputQueue, onRelease); }

    std::string ToString() {
        int in = 0;
        {
            auto guard = Lock();
            in = m_inputQueue.Count();
        }
        return "in:" + std::to_string(in) + ", out:" + std::to_string(m_outputQueue.Count());
    }

private:
    // Producers hold the lock for a few stores: a short spin before the wait (see BriefSpinLock.h).
    std::unique_lock<std::mutex> Lock() {
        if (!hasLock)
            return std::unique_lock<std::mutex>();
        return Platform::LockAfterBriefSpin(m_syncObj);
    }

    static void Drain(RyQueue<T>& queue, const std::function<void(T)>& onRelease) {
        if (!onRelease) {
            queue.Clear();
            return;
        }
        while (queue.Count() != 0)
            onRelease(queue.Dequeue());
    }

    // Only the consumer exchanges the two queues' contents (under the lock), so the consumer's own unlocked
    // reads of m_outputQueue never race with producers, who reach m_inputQueue under the lock alone. Each queue
    // stays with its side and sits on lines of its own: producers write the input queue's counters while the
    // consumer writes the output queue's, and a swap moves no pointer that every enqueue would read.
    alignas(64) RyQueue<T> m_inputQueue;
    alignas(64) RyQueue<T> m_outputQueue;
    // Whether the input queue holds items, for the consumer's unlocked reads (CanSwap, Swap's early answer);
    // written under the lock. On a line of its own: the consumer polls it while producers hold the lock.
    alignas(64) std::atomic<bool> m_inputFilled{false};
    alignas(64) std::mutex m_syncObj;
    bool hasLock;
};

} // namespace OrbCore
