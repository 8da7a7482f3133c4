// platform/threading/ThreadPool.h
//
// ThreadPool — the engine's shared worker threads for short background work items.
// Threads: every call may come from any thread. A fixed set of workers (hardware concurrency, at least 2) starts on
// first use and stays until Shutdown() or process exit. Items run in queue order, several at once.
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
};

} // namespace Platform
