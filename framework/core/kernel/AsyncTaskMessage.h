// framework/core/kernel/AsyncTaskMessage.h
//
// AsyncTaskMessage — a task whose work step has ended on the thread pool, with the state it asked for next.
// Carried from the pool thread to the main thread through the system message queue.
#pragma once
#include <memory>

#include "framework/core/kernel/IAsyncTask.h"
#include "framework/core/kernel/IInternalMessage.h"

namespace Vorex::Core {

class AsyncTaskMessage : public IInternalMessage {
public:
    static constexpr std::int32_t AsyncMessageId = 100;

    AsyncTaskMessage() = default;
    AsyncTaskMessage(AsyncState state, std::shared_ptr<IAsyncTask> asyncTask)
        : State(state), AsyncTask(std::move(asyncTask)) {}

    std::int32_t GetMessageId() const override { return AsyncMessageId; }

    AsyncState State = AsyncState::Before;
    std::shared_ptr<IAsyncTask> AsyncTask;
};

} // namespace Vorex::Core
