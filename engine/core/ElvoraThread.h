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
// m_Locker guards the queue's links on the queueing side and the free entries; handlers run without it. The
// worker follows the links and claims entries without the lock (it takes it only to sleep and to hand back
// entries it passed), so the main thread's per-command lock is not fought over; a repeat check claims the entry
// it removes the same way, so the order and the de-duplication are those of one locked list.
// The destructor stops and joins a live worker.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
    // One queue entry, a link of a singly linked list the worker follows from its last claimed entry. The handler
    // and object identity are kept beside the command so a repeat check can match an entry the worker may be
    // claiming at that moment without touching the command itself. `command` is the owned command, null for the
    // stop signal, or Gone() once claimed by the worker or removed by a repeat check.
    struct Entry {
        CommandFuntion action;
        const void* object = nullptr;
        std::atomic<Command*> command{nullptr};
        std::atomic<Entry*> next{nullptr};
        Entry* prev = nullptr; // queueing side only (under m_Locker)
    };
    static Command* Gone();

    ElvoraThread();
    void WorkerLoop();
    // Appends an entry (under m_Locker).
    void Append(CommandFuntion action, const void* object, Command* command);
    // Hands back the entries the worker has passed (under m_Locker).
    void ReleasePassed();
    // Deletes every command still queued and leaves one spare entry as the list's start (under m_Locker, no
    // worker running).
    void DiscardQueued();
    // The newest queued command with this handler and object, taken out of the queue; null when none.
    std::unique_ptr<Command> TakeRepeat(const CommandFuntion& action, const void* object);

    static inline std::atomic<std::int32_t> m_MainThreadID{-1};

    mutable std::mutex m_Locker;       // guards m_front, m_tail, the prev links, m_freeEntries and the counts
    std::condition_variable m_wake;    // the worker waits here while nothing follows its last entry
    Entry* m_front = nullptr;          // the oldest linked entry, always one the worker has passed
    Entry* m_tail = nullptr;           // the newest entry
    std::vector<Entry*> m_freeEntries; // entries for reuse, so steady queueing allocates nothing
    std::size_t m_added = 0;           // entries queued since Start (stop signals included)
    std::size_t m_removed = 0;         // of them, removed unrun by a repeat check
    bool m_stopping = false;           // a stop signal was queued for the live worker
    bool m_workerWaiting = false;      // the worker sleeps on m_wake
    // The worker's side, kept off the line the main thread touches when it queues.
    alignas(64) Entry* m_head = nullptr;   // the last entry the worker passed (worker only while it runs)
    std::atomic<std::size_t> m_claimed{0}; // entries the worker has claimed since Start (written by it alone)
    std::atomic<bool> m_workerAlive{false};
    Platform::NamedThread m_Worker; // started and joined on the main thread only
};

} // namespace ElvoraEngine
