// framework/core/kernel/TaskAsync.h
//
// TaskAsync — a wait a routine yields (as a shared_ptr) until one task is done. Polled once per frame on the
// main thread; MoveNext answers whether to keep waiting and Reset does nothing. A null task raises
// std::invalid_argument.
#pragma once
#include <memory>
#include <stdexcept>

#include "framework/core/kernel/Task.h"
#include "platform/async/Routine.h"

namespace Vorex::Core {

class TaskAsync : public Platform::CustomYieldInstruction {
public:
    explicit TaskAsync(std::shared_ptr<Task> task) : m_task(std::move(task)) {
        if (!m_task)
            throw std::invalid_argument("task");
    }
    bool MoveNext() const { return !m_task->IsDone(); }
    void Reset() {}
    bool KeepWaiting() override { return MoveNext(); }
    const std::shared_ptr<Task>& GetTask() const { return m_task; }

private:
    std::shared_ptr<Task> m_task;
};

} // namespace Vorex::Core
