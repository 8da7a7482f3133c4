// foliage/runtime/ThreadWorker.h
//
// The foliage worker: jobs with a calculation that runs on the worker thread ("FoliageWorker") and an apply step
// that runs on the main thread in the next frame's completion pass, moved through the stages of a polled state
// machine (no signalling between threads; the worker wakes on a period of max(17 - pass ms, 1) ms):
//   none -> ready (queued or re-armed) -> apply (calculated) -> stop (applied; a loop job goes back to ready)
//   -> dead (a normal job) -> none and out of the queue; a wait job stays parked in stop until re-armed.
// A calculation that throws logs "Thread Error: <text>" and ends in stop; an apply step that throws logs
// "Apply Error: <text>" and the stage still moves on. With no worker, AddThreadJob runs both steps inline.
// Safety of the shared queue: each side owns its own list of the jobs (the worker's and the main thread's), and
// AddJob only appends to a small hand-over list per side, which that side merges at the start of its pass. So:
//  - jobs appended during a pass (from the main thread or from a calculation) wait for the next pass;
//  - the completion pass never waits for a worker pass;
//  - a job leaves the main list in the completion pass that finds it dead, and the worker drops an entry whose
//    job is none at the start of its pass, so a finished job leaves no entry behind; a job is listed once per side.
// OnExit stops the thread and joins it, so the worker's state outlives its thread.
// Threads: stage words are atomics (read without a lock); a job's lock guards its stage writes.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/threading/NamedThread.h"
#include "platform/threading/Sleeper.h"

namespace Foliage {

class ThreadWorker;

enum class Stage : std::int32_t { none = 0, ready = 1, running = 2, apply = 3, stop = 4, dead = 5 };
enum class TickType : std::int32_t { normal = 0, wait = 1, loop = 2 };

class ThreadJob {
public:
    static constexpr const char* kThreadError = "Thread Error: ";
    static constexpr const char* kApplyError = "Apply Error: ";

    using ActionDelegate = std::function<void(const std::shared_ptr<void>& param)>;

    void SwitchStage(Stage newStage);
    Stage GetStage() const { return m_Stage.load(std::memory_order_acquire); }
    void ThreadFn();
    void ApplyFn();

    ActionDelegate Calculate;
    ActionDelegate Apply;
    TickType m_TickType = TickType::normal;
    std::shared_ptr<void> m_param;
    std::mutex m_lock; // guards writes of m_Stage

private:
    friend class ThreadWorker;
    friend class ThreadWorkerManager;
    std::atomic<Stage> m_Stage{Stage::none};
    // Whether the job sits in the worker's own list (worker thread only) and in the main list (main thread only).
    bool m_inWorkerList = false;
    bool m_inMainList = false;
};

class ThreadWorker {
public:
    static constexpr const char* kThreadName = "FoliageWorker";
    static constexpr std::int64_t kPeriodMs = 17;

    ThreadWorker();
    ~ThreadWorker();
    ThreadWorker(const ThreadWorker&) = delete;
    ThreadWorker& operator=(const ThreadWorker&) = delete;

    void AddJob(const std::shared_ptr<ThreadJob>& pJob);
    void UpdateFinish();
    void OnExit();

    // Entries queued on this worker (its main list and the jobs handed over to it), for choosing a worker.
    int QueuedCount() const { return m_queued.load(std::memory_order_relaxed); }
    // Worker passes run so far.
    std::uint64_t Passes() const { return m_passes.load(std::memory_order_relaxed); }
    bool Running() const { return m_Running.load(std::memory_order_acquire); }
    bool ThreadAlive() const { return m_Thread.Joinable(); }
    // Entries of the worker's own list (waits for a pass in progress; for tests and statistics).
    std::size_t WorkerListSize();
    // Sleep after a pass of `elapsedMs`.
    static std::int64_t SleepAfter(std::int64_t elapsedMs) { return std::max<std::int64_t>(kPeriodMs - elapsedMs, 1); }

    std::string tag;

private:
    void ThreadFunction();
    void Pass();

    std::atomic<bool> m_Running{true};
    std::atomic<int> m_queued{0};
    std::atomic<std::uint64_t> m_passes{0};
    Platform::Sleeper m_sleeper;

    std::mutex m_handOverLock; // guards both hand-over lists
    std::vector<std::shared_ptr<ThreadJob>> m_toWorker;
    std::vector<std::shared_ptr<ThreadJob>> m_toMain;

    std::mutex m_queueLock;                             // held by the worker for a whole pass and by OnExit
    std::vector<std::shared_ptr<ThreadJob>> m_JobQueue; // the worker's list
    std::vector<std::shared_ptr<ThreadJob>> m_mainList; // main thread only

    Platform::NamedThread m_Thread;
};

class ThreadWorkerManager {
public:
    static void OnInit(std::int32_t nMaxThreads);
    static void OnExit();
    static void AddThreadJob(const std::shared_ptr<ThreadJob>& pJob);
    static void RemoveJob(const std::shared_ptr<ThreadJob>& pJob);
    static void Update();

    static std::int32_t MaxThreads();
    static std::size_t WorkerCount();
    // The first worker, or none.
    static ThreadWorker* FirstWorker();
};

} // namespace Foliage
