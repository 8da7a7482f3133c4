#include "engine/core/ElvoraThread.h"

#include <exception>
#include <vector>

#include "engine/render/DataStructPool.h"
#include "platform/engine/CallStack.h"
#include "platform/log/Log.h"
#include "platform/text/FormatText.h"

namespace ElvoraEngine {

ElvoraThread& ElvoraThread::Instance() {
    static ElvoraThread instance;
    return instance;
}

// The command pool is made first, so it outlives the worker that recycles into it at the process's end.
ElvoraThread::ElvoraThread() {
    DataStructPool<Command>::Instance();
    m_front = m_tail = m_head = new Entry;
    m_front->command.store(Gone(), std::memory_order_relaxed);
}

ElvoraThread::~ElvoraThread() {
    if (m_Worker.Joinable()) {
        Shutdown();
        m_Worker.Join();
    }
    std::lock_guard lock(m_Locker);
    DiscardQueued();
    delete m_front;
    for (Entry* entry : m_freeEntries)
        delete entry;
}

Command* ElvoraThread::Gone() {
    static Command gone;
    return &gone;
}

void ElvoraThread::Append(CommandFuntion action, const void* object, Command* command) {
    Entry* entry = nullptr;
    if (m_freeEntries.empty()) {
        entry = new Entry;
    } else {
        entry = m_freeEntries.back();
        m_freeEntries.pop_back();
    }
    entry->action = action;
    entry->object = object;
    entry->command.store(command, std::memory_order_relaxed);
    entry->next.store(nullptr, std::memory_order_relaxed);
    entry->prev = m_tail;
    m_tail->next.store(entry, std::memory_order_release); // the worker may follow it from here on
    m_tail = entry;
    ++m_added;
}

void ElvoraThread::ReleasePassed() {
    while (m_front != m_head) {
        Entry* passed = m_front;
        m_front = passed->next.load(std::memory_order_relaxed);
        m_front->prev = nullptr;
        m_freeEntries.push_back(passed);
    }
}

void ElvoraThread::DiscardQueued() {
    for (Entry* entry = m_front; entry; entry = entry->next.load(std::memory_order_relaxed)) {
        Command* command = entry->command.exchange(Gone(), std::memory_order_relaxed);
        if (command != Gone())
            delete command;
    }
    m_head = m_tail;
    ReleasePassed();
}

void ElvoraThread::Start() {
    {
        std::lock_guard lock(m_Locker);
        // A second consumer would break the order: a live worker that was not told to stop keeps the queue.
        if (m_workerAlive.load(std::memory_order_acquire) && !m_stopping)
            return;
    }
    // A stopping worker finishes what is ahead of its stop signal before the queue is emptied for the new one.
    m_Worker.Join();
    m_MainThreadID.store(Platform::ManagedThreadId(), std::memory_order_release);
    {
        std::lock_guard lock(m_Locker);
        DiscardQueued();
        m_claimed.store(0, std::memory_order_relaxed);
        m_added = m_removed = 0;
        m_stopping = false;
        m_workerAlive.store(true, std::memory_order_release);
    }
    m_Worker = Platform::NamedThread(kThreadName, [this] { WorkerLoop(); });
}

void ElvoraThread::Shutdown() {
    {
        std::lock_guard lock(m_Locker);
        Append(CommandFuntion{}, nullptr, nullptr);
        if (m_workerAlive.load(std::memory_order_acquire))
            m_stopping = true;
    }
    m_wake.notify_one();
    m_MainThreadID.store(-1, std::memory_order_release);
}

std::unique_ptr<Command> ElvoraThread::TakeRepeat(const CommandFuntion& action, const void* object) {
    // Newest first, down to the oldest linked entry, which the worker has already passed.
    for (Entry* entry = m_tail; entry != m_front; entry = entry->prev) {
        if (!(entry->action == action) || entry->object != object)
            continue;
        Command* command = entry->command.load(std::memory_order_acquire);
        if (!command || command == Gone())
            continue;
        // Losing this race means the worker claimed the command: it and everything older are no longer queued.
        if (!entry->command.compare_exchange_strong(command, Gone(), std::memory_order_acq_rel))
            return nullptr;
        ++m_removed;
        return std::unique_ptr<Command>(command);
    }
    return nullptr;
}

void ElvoraThread::EnqueueCommand(CommandFuntion pAction, CommandObject pObject, const CommandParameters& parameters,
                                  bool checkRepeat) {
    CheckMainThreadCall();
    std::unique_ptr<Command> replaced;
    if (checkRepeat) {
        std::lock_guard lock(m_Locker);
        replaced = TakeRepeat(pAction, pObject.get());
    }
    // The replaced command is discarded unrun; it does not go back to the pool.
    replaced.reset();
    std::unique_ptr<Command> command = Command::NewCommand();
    command->m_Action = pAction;
    command->m_Object = std::move(pObject);
    command->m_Parameters = parameters;
    const void* object = command->m_Object.get();
    bool wake = false;
    {
        std::lock_guard lock(m_Locker);
        Append(pAction, object, command.release());
        wake = m_workerWaiting;
    }
    // A worker that is busy takes the command when it next looks; only a sleeping one needs the wake.
    if (wake)
        m_wake.notify_one();
}

void ElvoraThread::WorkerLoop() {
    // Finished commands go back to the pool, and passed entries to the free list, a few at a time (and whenever
    // the queue runs dry), so neither lock is taken once per command against the main thread.
    constexpr std::size_t kReturnBatch = 32;
    std::vector<std::unique_ptr<Command>> finished;
    finished.reserve(kReturnBatch);
    std::size_t passed = 0;
    for (;;) {
        Entry* entry = m_head->next.load(std::memory_order_acquire);
        if (!entry) {
            if (!finished.empty())
                DataStructPool<Command>::Instance().RecycleAll(finished);
            std::unique_lock lock(m_Locker);
            ReleasePassed();
            passed = 0;
            m_workerWaiting = true;
            m_wake.wait(lock, [&] { return (entry = m_head->next.load(std::memory_order_acquire)) != nullptr; });
            m_workerWaiting = false;
        }
        m_head = entry;
        Command* claimed = entry->command.exchange(Gone(), std::memory_order_acq_rel);
        if (++passed == kReturnBatch) {
            std::lock_guard lock(m_Locker);
            ReleasePassed();
            passed = 0;
        }
        if (claimed == Gone())
            continue; // replaced by a newer repeat while queued
        // The worker alone writes the count: a plain store, not a locked add.
        m_claimed.store(m_claimed.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (!claimed)
            break; // the stop signal: what lies behind it stays queued until the next Start empties it
        std::unique_ptr<Command> command(claimed);
        command->ExecuteLogged();
        finished.push_back(std::move(command));
        if (finished.size() == kReturnBatch)
            DataStructPool<Command>::Instance().RecycleAll(finished);
    }
    DataStructPool<Command>::Instance().RecycleAll(finished);
    std::lock_guard lock(m_Locker);
    ReleasePassed();
    m_workerAlive.store(false, std::memory_order_release);
}

std::size_t ElvoraThread::QueuedCount() const {
    std::lock_guard lock(m_Locker);
    return m_added - m_removed - m_claimed.load(std::memory_order_relaxed);
}

std::string ElvoraThread::AffinityMessage(const char* threadText) {
    return Platform::FormatText(kAffinityFormat, {threadText});
}

void ElvoraThread::CheckMainThreadCall() {
    const std::int32_t mainId = MainThreadID();
    if (mainId != -1 && Platform::ManagedThreadId() != mainId)
        Platform::Log::Error(AffinityMessage(kMainThreadText) + "\r\n" + Platform::CallStack::Current());
}

void ElvoraThread::CheckChildThreadCall() {
    const std::int32_t mainId = MainThreadID();
    if (mainId != -1 && Platform::ManagedThreadId() == mainId)
        Platform::Log::Error(AffinityMessage(kChildThreadText) + "\r\n" + Platform::CallStack::Current());
}

} // namespace ElvoraEngine
