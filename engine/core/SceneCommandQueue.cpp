/*
 * Holds pooled commands in order until Drain runs them and returns them to the pool.
 */
#include "engine/core/SceneCommandQueue.h"

namespace ElvoraEngine {

SceneCommandQueue& SceneCommandQueue::Instance() {
    static SceneCommandQueue queue;
    return queue;
}

void SceneCommandQueue::Enqueue(CommandFuntion pAction, CommandObject pObject, const CommandParameters& parameters) {
    // Filled before locking, so the lock covers only the append.
    auto command = Command::NewCommand();
    command->m_Action = pAction;
    command->m_Object = std::move(pObject);
    command->m_Parameters = parameters;
    std::lock_guard lock(m_lock);
    m_commands.push_back(std::move(command));
}

std::size_t SceneCommandQueue::Drain() {
    std::lock_guard lock(m_lock);
    std::size_t ran = 0;
    // The lock is re-entrant, so a command queued by a running handler on this thread joins the
    // same drain: one command that queues another gives 2.
    while (!m_commands.empty()) {
        auto command = std::move(m_commands.front());
        m_commands.pop_front();
        command->ExecuteLogged();
        command->m_Object.reset(); // what it carried dies here, on the main thread
        Command::Recycle(std::move(command));
        ++ran;
    }
    return ran;
}

std::size_t SceneCommandQueue::Count() const {
    std::lock_guard lock(m_lock);
    return m_commands.size();
}

} // namespace ElvoraEngine
