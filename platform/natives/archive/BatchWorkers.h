// platform/natives/archive/BatchWorkers.h
//
// BatchWorkers — the threads that share a batch of a zip's entries with the run's own thread. Each batch is
// handed to every worker at once; they and the run's thread take its entries one by one (TakeNext), and the
// batch ends when all of them are done with it, before the next is handed out.
// Threads: Start, RunBatch and Stop from the run's own thread; TakeNext from any thread in a batch. The work
// function runs on the workers and on the run's thread, and must catch what it throws.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform::Natives::Archive {

class BatchWorkers {
public:
    // Runs `work(slot, end)` for each batch ending at `end`: slot 0 is the run's own thread, 1.. the workers.
    using Work = std::function<void(unsigned slot, std::size_t end)>;
    explicit BatchWorkers(Work work) : m_work(std::move(work)) {}
    // Also when a batch was left by an exception: its workers finish it first.
    ~BatchWorkers() { Stop(); }
    BatchWorkers(const BatchWorkers&) = delete;
    BatchWorkers& operator=(const BatchWorkers&) = delete;

    // Starts up to `count` workers; fewer when no more threads can be had.
    void Start(unsigned count);
    void Stop();
    // Runs the entries [begin, end) on this thread and the workers, and returns when all are done.
    void RunBatch(std::size_t begin, std::size_t end);
    // The batch's next entry to take; at or past its end when none is left.
    std::size_t TakeNext() { return m_next.fetch_add(1); }

private:
    void WorkerLoop(unsigned slot);

    Work m_work;
    std::vector<std::thread> m_workers;
    std::atomic<std::size_t> m_next{0}; // the batch's next plan entry to take
    std::mutex m_batchMutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::uint64_t m_generation = 0; // under m_batchMutex
    std::size_t m_batchEnd = 0;     // under m_batchMutex
    std::size_t m_busy = 0;         // under m_batchMutex: workers still in the batch
    bool m_quit = false;            // under m_batchMutex
};

} // namespace Platform::Natives::Archive
