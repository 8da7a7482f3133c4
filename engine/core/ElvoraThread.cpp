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
        m_Commands.clear();
        m_stopping = false;
        m_workerAlive.store(true, std::memory_order_release);
    }
    m_Worker = Platform::NamedThread(kThreadName, [this] { WorkerLoop(); });
}

void ElvoraThread::Shutdown() {
    {
        std::lock_guard lock(m_Locker);
        m_Commands.push_back(nullptr);
        if (m_workerAlive.load(std::memory_order_acquire))
            m_stopping = true;
    }
    m_wake.notify_one();
    m_MainThreadID.store(-1, std::memory_order_release);
}

void ElvoraThread::EnqueueCommand(CommandFuntion pAction, CommandObject pObject, const CommandParameters& parameters,
                                  bool checkRepeat) {
    CheckMainThreadCall();
    std::unique_ptr<Command> replaced;
    if (checkRepeat) {
        std::lock_guard lock(m_Locker);
        for (auto it = m_Commands.rbegin(); it != m_Commands.rend(); ++it) {
            const Command* queued = it->get();
            if (queued && queued->m_Action == pAction && queued->m_Object.get() == pObject.get()) {
                replaced = std::move(*it);
                m_Commands.erase(std::next(it).base());
                break;
            }
        }
    }
    // The replaced command is discarded unrun; it does not go back to the pool.
    replaced.reset();
    std::unique_ptr<Command> command = Command::NewCommand();
    command->m_Action = pAction;
    command->m_Object = std::move(pObject);
    command->m_Parameters = parameters;
    bool wake = false;
    {
        std::lock_guard lock(m_Locker);
        m_Commands.push_back(std::move(command));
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
        std::unique_ptr<Command> command;
        {
            std::unique_lock lock(m_Locker);
            if (m_Commands.empty() && !finished.empty()) {
                lock.unlock();
                DataStructPool<Command>::Instance().RecycleAll(finished);
                lock.lock();
            }
            m_workerWaiting = true;
            m_wake.wait(lock, [this] { return !m_Commands.empty(); });
            m_workerWaiting = false;
            command = std::move(m_Commands.front());
            m_Commands.pop_front();
        }
        if (!command)
            break;
        command->ExecuteLogged();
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
    return m_Commands.size();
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
