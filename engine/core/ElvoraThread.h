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
// m_Locker guards m_Commands and the worker's batch list; handlers run without it. The worker takes everything
// queued in one go under the lock and claims its entries one by one without it; a repeat check reaches the
// unclaimed part of that batch too, so taking in batches changes neither the order nor the de-duplication.
// The destructor stops and joins a live worker.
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
    // Entries queued and not yet claimed by the worker (stop signals included).
    std::size_t QueuedCount() const;
    // True from Start until the worker has left its loop.
    bool IsWorkerAlive() const { return m_workerAlive.load(std::memory_order_acquire); }

private:
    // One queue entry. The handler and object identity are kept beside the command so a repeat check can match
    // an entry the worker may be claiming at that moment without touching the command itself. `command` is the
    // owned command, null for the stop signal, or Gone() once claimed by the worker or removed by a repeat check.
    struct Entry {
        Entry(CommandFuntion a, const void* o, Command* c) : action(a), object(o), command(c) {}
        CommandFuntion action;
        const void* object;
        std::atomic<Command*> command;
    };
    using Entries = std::deque<Entry>;
    static Command* Gone();

    ElvoraThread();
    void WorkerLoop();
    // Deletes every command still owned by `entries` and empties it (under m_Locker).
    static void Discard(Entries& entries);
    // The newest queued command with this handler and object, taken out of the queue; null when none.
    std::unique_ptr<Command> TakeRepeat(const CommandFuntion& action, const void* object);

    static inline std::atomic<std::int32_t> m_MainThreadID{-1};

    mutable std::mutex m_Locker;    // guards m_Commands, m_batch (its shape; entries are claimed atomically)
    std::condition_variable m_wake; // the worker waits here while m_Commands is empty
    Entries m_Commands;             // oldest first, not yet taken by the worker
    Entries m_batch;                // taken by the worker, claimed front to back
    std::size_t m_added = 0;        // entries ever queued since Start (under m_Locker)
    std::size_t m_removed = 0;      // of them, removed unrun by a repeat check (under m_Locker)
    // Written by the worker once per command, so kept off the line the main thread touches when it queues.
    alignas(64) std::atomic<std::size_t> m_batchNext{0}; // the next entry of m_batch to claim
    std::atomic<std::size_t> m_claimed{0};               // entries the worker has claimed since Start
    alignas(64) bool m_stopping = false;                 // a stop signal was queued for the live worker
    bool m_workerWaiting = false;                        // the worker sleeps on m_wake (under m_Locker)
    std::atomic<bool> m_workerAlive{false};
    Platform::NamedThread m_Worker; // started and joined on the main thread only
};

} // namespace ElvoraEngine
