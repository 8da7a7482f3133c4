#include "engine/core/ElvoraThread.h"

#include <exception>
#include <vector>

#include "engine/render/DataStructPool.h"
#include "platform/engine/CallStack.h"
#include "platform/log/Log.h"

namespace ElvoraEngine {

ElvoraThread& ElvoraThread::Instance() {
    static ElvoraThread instance;
    return instance;
}

// The command pool is made first, so it outlives the worker that recycles into it at the process's end.
ElvoraThread::ElvoraThread() {
    DataStructPool<Command>::Instance();
}

ElvoraThread::~ElvoraThread() {
    if (m_Worker.Joinable()) {
        Shutdown();
        m_Worker.Join();
    }
    std::lock_guard lock(m_Locker);
    Discard(m_Commands);
    Discard(m_batch);
}

Command* ElvoraThread::Gone() {
    static Command gone;
    return &gone;
}

void ElvoraThread::Discard(Entries& entries) {
    for (Entry& entry : entries) {
        Command* command = entry.command.exchange(Gone(), std::memory_order_acq_rel);
        if (command != Gone())
            delete command;
    }
    entries.clear();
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
        Discard(m_Commands);
        Discard(m_batch);
        m_batchNext.store(0, std::memory_order_relaxed);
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
        m_Commands.emplace_back(CommandFuntion{}, nullptr, nullptr);
        ++m_added;
        if (m_workerAlive.load(std::memory_order_acquire))
            m_stopping = true;
    }
    m_wake.notify_one();
    m_MainThreadID.store(-1, std::memory_order_release);
}

std::unique_ptr<Command> ElvoraThread::TakeRepeat(const CommandFuntion& action, const void* object) {
    // Newest first: what is still in m_Commands is newer than anything the worker took.
    for (auto it = m_Commands.rbegin(); it != m_Commands.rend(); ++it) {
        if (!(it->action == action) || it->object != object)
            continue;
        Command* command = it->command.load(std::memory_order_relaxed);
        if (!command || command == Gone())
            continue;
        it->command.store(Gone(), std::memory_order_relaxed); // the worker has not seen this list yet
        ++m_removed;
        return std::unique_ptr<Command>(command);
    }
    // Then the worker's batch, down to the entry it claims next; what lies below has already left the queue.
    const std::size_t next = m_batchNext.load(std::memory_order_acquire);
    for (std::size_t k = m_batch.size(); k-- > next;) {
        Entry& entry = m_batch[k];
        if (!(entry.action == action) || entry.object != object)
            continue;
        Command* command = entry.command.load(std::memory_order_acquire);
        if (!command || command == Gone())
            continue;
        // Losing this race means the worker claimed the command: it and everything older are no longer queued.
        if (!entry.command.compare_exchange_strong(command, Gone(), std::memory_order_acq_rel))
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
        m_Commands.emplace_back(pAction, object, command.release());
        ++m_added;
        wake = m_workerWaiting;
    }
    // A worker that is busy takes the command when it next looks; only a sleeping one needs the wake.
    if (wake)
        m_wake.notify_one();
}

void ElvoraThread::WorkerLoop() {
    // Finished commands go back to the pool a few at a time (and whenever the queue runs dry), so the pool's lock
    // is not taken once per command against the main thread's takes.
    constexpr std::size_t kRecycleBatch = 32;
    std::vector<std::unique_ptr<Command>> finished;
    finished.reserve(kRecycleBatch);
    for (;;) {
        std::size_t next = m_batchNext.load(std::memory_order_relaxed);
        if (next == m_batch.size()) {
            // The batch is used up: take everything queued since, under one taking of the lock.
            std::unique_lock lock(m_Locker);
            if (m_Commands.empty() && !finished.empty()) {
                lock.unlock();
                DataStructPool<Command>::Instance().RecycleAll(finished);
                lock.lock();
            }
            m_workerWaiting = true;
            m_wake.wait(lock, [this] { return !m_Commands.empty(); });
            m_workerWaiting = false;
            m_batch.clear();
            m_batch.swap(m_Commands);
            m_batchNext.store(0, std::memory_order_release);
            next = 0;
        }
        Command* claimed = m_batch[next].command.exchange(Gone(), std::memory_order_acq_rel);
        m_batchNext.store(next + 1, std::memory_order_release);
        if (claimed == Gone())
            continue; // replaced by a newer repeat while queued
        // The worker alone writes the count: a plain store, not a locked add.
        m_claimed.store(m_claimed.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (!claimed)
            break; // the stop signal: what lies behind it stays queued until the next Start empties it
        std::unique_ptr<Command> command(claimed);
        try {
            command->Execute();
        } catch (const std::exception& e) {
            Platform::Log::Error(std::string(e.what()) + "\r\n" + Platform::CallStack::Current());
        } catch (...) {
            Platform::Log::Error(std::string("unknown exception") + "\r\n" + Platform::CallStack::Current());
        }
        finished.push_back(std::move(command));
        if (finished.size() == kRecycleBatch)
            DataStructPool<Command>::Instance().RecycleAll(finished);
    }
    DataStructPool<Command>::Instance().RecycleAll(finished);
    std::lock_guard lock(m_Locker);
    m_workerAlive.store(false, std::memory_order_release);
}

std::size_t ElvoraThread::QueuedCount() const {
    std::lock_guard lock(m_Locker);
    return m_added - m_removed - m_claimed.load(std::memory_order_relaxed);
}

std::string ElvoraThread::AffinityMessage(const char* threadText) {
    std::string text = kAffinityFormat;
    const std::string slot = "{0}";
    text.replace(text.find(slot), slot.size(), threadText);
    return text;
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
