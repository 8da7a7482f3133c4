// platform/threading/ThreadPool.h
//
// ThreadPool — the engine's shared worker threads for short background work items.
// Threads: every call may come from any thread. A fixed set of workers (hardware concurrency, at least 2) starts on
// first use and stays until Shutdown() or process exit. Items run in queue order, several at once.
// SetWorkerCount fixes the number of workers for the pools started afterwards; with 0 there is no worker: a
// queued item runs at once on the queuing thread, and the job system leaves every batch to the thread that
// completes it.
#pragma once
#include <functional>

namespace Platform {

class ThreadPool {
public:
    // Queues `item` to run on a worker. An item that throws is logged at exception level; the worker goes on.
    // After Shutdown() the next call starts a fresh set of workers.
    static void QueueUserWorkItem(std::function<void()> item);

    // True on one of the pool's worker threads.
    static bool IsPoolThread();

    // Runs what is still queued, then joins the workers. Throws std::logic_error when called on a worker (it would
    // wait for itself).
    static void Shutdown();

    // Number of worker threads of the running pool (starting it if needed).
    static int WorkerCount();

    // Joins the running workers (after what is queued) and sets how many the next start makes: 0 or more, or -1
    // for the default. Throws std::logic_error on a worker.
    static void SetWorkerCount(int count);
};

} // namespace Platform
