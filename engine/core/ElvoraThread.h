// engine/core/ElvoraThread.h
//
// ElvoraThread — the engine layer's one worker thread ("FoliageThread"), which runs queued commands one at a time,
// strictly in queue order. The main thread queues (EnqueueCommand); a queue entry without a command is the stop
// signal (Shutdown): what is ahead of it still runs, nothing behind it ever does.
//  - EnqueueCommand with checkRepeat first removes the newest queued command with the same handler and the same
//    object (identity; two absent objects match), at most one, discarded unrun; the new one goes to the back. So
//    however slowly the worker runs, at most one such update is pending, carrying the latest parameters.
//  - A handler that throws is logged as an error (message, "\r\n", stack trace) and the worker goes on.
//  - Start while a worker lives is ignored (one consumer keeps the order); Start after Shutdown first waits for
//    the old worker to reach its stop signal, then empties the queue and starts a new worker.
//  - CheckMainThreadCall / CheckChildThreadCall log the affinity error between Start and Shutdown only; they
//    never stop the caller.
// Threads: queueing is for the main thread (the check reports other callers, the call still goes through);
// m_Locker guards m_Commands; handlers run without it. The destructor stops and joins a live worker.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Command.h"
#include "platform/threading/NamedThread.h"

namespace ElvoraEngine {

class ElvoraThread {
public:
    static constexpr const char* kThreadName = "FoliageThread";
    static constexpr const char* kAffinityFormat = "此函数只可以在<color=yellow>{0}</color>中调用!!!";
    static constexpr const char* kMainThreadText = "主线程";
    static constexpr const char* kChildThreadText = "子线程";

    static ElvoraThread& Instance();
    ~ElvoraThread();

    void Start();
    void Shutdown();

    void EnqueueCommand(CommandFuntion pAction, CommandObject pObject, const CommandParameters& parameters,
                        bool checkRepeat);
    void EnqueueCommand(CommandFuntion pAction, CommandObject pObject, bool checkRepeat) {
        EnqueueCommand(pAction, std::move(pObject), CommandParameters{}, checkRepeat);
    }
    void EnqueueCommand(CommandFuntion pAction, const CommandParameters& parameters, bool checkRepeat) {
        EnqueueCommand(pAction, nullptr, parameters, checkRepeat);
    }

    static void CheckMainThreadCall();
    static void CheckChildThreadCall();
    // The affinity error text for `threadText` ("主线程" or "子线程"), without the stack trace.
    static std::string AffinityMessage(const char* threadText);

    static std::int32_t MainThreadID() { return m_MainThreadID.load(std::memory_order_acquire); }
    // Entries queued and not yet taken by the worker (stop signals included).
    std::size_t QueuedCount() const;
    // True from Start until the worker has left its loop.
    bool IsWorkerAlive() const { return m_workerAlive.load(std::memory_order_acquire); }

private:
    ElvoraThread();
    void WorkerLoop();

    static inline std::atomic<std::int32_t> m_MainThreadID{-1};

    mutable std::mutex m_Locker;                     // guards m_Commands and m_stopping
    std::condition_variable m_wake;                  // the worker waits here while m_Commands is empty
    std::deque<std::unique_ptr<Command>> m_Commands; // oldest first; a null entry is the stop signal
    bool m_stopping = false;                         // a stop signal was queued for the live worker
    bool m_workerWaiting = false;                    // the worker sleeps on m_wake (under m_Locker)
    std::atomic<bool> m_workerAlive{false};
    Platform::NamedThread m_Worker; // started and joined on the main thread only
};

} // namespace ElvoraEngine
