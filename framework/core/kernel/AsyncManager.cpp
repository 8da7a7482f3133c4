/*
 * Drives a task through its states in a loop on the calling thread until the task reaches Done or
 * its work step goes to the pool. The work step's result comes back as a queued message, and
 * Update feeds the state it carries into the same loop, so a task can cross threads without either
 * side waiting for the other.
 */
#include "framework/core/kernel/AsyncManager.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "framework/core/base/TypeName.h"
#include "framework/core/base/VorexException.h"
#include "framework/core/kernel/AsyncTaskMessage.h"
#include "framework/core/kernel/SystemMessageQueue.h"
#include "platform/log/Log.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Core {

namespace {

// typeid on a reference to a polymorphic class yields the dynamic type, so messages name the
// concrete task class rather than the interface.
std::string TaskTypeName(const IAsyncTask& task) {
    return FullTypeName(typeid(task));
}

} // namespace

// The format must contain "{0}": if find returns npos, replace throws std::out_of_range instead of
// giving a message.
std::string AsyncManager::LoopedMessage(const char* format, const IAsyncTask& task) {
    std::string text(format);
    const std::string placeholder = "{0}";
    text.replace(text.find(placeholder), placeholder.size(), TaskTypeName(task));
    return text;
}

void AsyncManager::ExecuteAsyncTask(std::shared_ptr<IAsyncTask> asyncTask) {
    ExecuteAsyncTask(AsyncState::Before, std::move(asyncTask));
}

void AsyncManager::ExecuteAsyncTask(AsyncState asyncState, std::shared_ptr<IAsyncTask> asyncTask) {
    if (!asyncTask)
        throw std::invalid_argument("asyncTask");
    // For a task that returns Doing, After and Done in turn, the first call makes two passes
    // (Before, then Doing) and returns; the later call from Update also makes two (After, then
    // Done, which lands in default).
    for (;;) {
        switch (asyncState) {
        case AsyncState::Before:
            asyncState = asyncTask->BeforeAsyncTask();
            if (asyncState == AsyncState::Before)
                throw VorexException(LoopedMessage(kBeforeLoopedFormat, *asyncTask));
            break;
        case AsyncState::Doing:
            // The closure takes over this reference and keeps the task alive on the pool.
            // asyncTask is empty from here on, so this case has to return rather than loop again.
            Platform::ThreadPool::QueueUserWorkItem([task = std::move(asyncTask)] {
                AsyncState next;
                try {
                    next = task->DoAsyncTask();
                } catch (const std::exception& e) {
                    Platform::Log::Exception(kWorkStepFailedPrefix + TaskTypeName(*task) + ": " + e.what());
                    // Returning without offering a message is what ends a failed task: its after
                    // step never runs.
                    return;
                } catch (...) {
                    Platform::Log::Exception(kWorkStepFailedPrefix + TaskTypeName(*task));
                    return;
                }
                // hand-off: pool thread -> main thread (AsyncManager::Update)
                SystemMessageQueue::Instance().Offer(std::make_shared<AsyncTaskMessage>(next, task));
            });
            return;
        case AsyncState::After:
            asyncState = asyncTask->AfterAsyncTask();
            if (asyncState == AsyncState::After)
                throw VorexException(LoopedMessage(kAfterLoopedFormat, *asyncTask));
            break;
        default:
            return;
        }
    }
}

void AsyncManager::Update() {
    auto& queue = SystemMessageQueue::Instance();
    if (queue.GetCount() == 0)
        return;
    auto message = queue.Poll();
    // The message is already off the queue, so one with another id is consumed here and not put
    // back.
    if (!message || message->GetMessageId() != AsyncTaskMessage::AsyncMessageId)
        return; // dropped
    auto taskMessage = std::dynamic_pointer_cast<AsyncTaskMessage>(message);
    if (!taskMessage || !taskMessage->AsyncTask)
        return; // a foreign message under the task id carries no task to continue
    // Without this check, a work step that keeps asking for Doing would be queued on the pool
    // again and again.
    if (taskMessage->State == AsyncState::Doing)
        throw VorexException(LoopedMessage(kDoingLoopedFormat, *taskMessage->AsyncTask));
    ExecuteAsyncTask(taskMessage->State, taskMessage->AsyncTask);
}

} // namespace Vorex::Core
