// framework/core/kernel/AsyncManager.h
//
// AsyncManager — runs IAsyncTask objects in their three steps. ExecuteAsyncTask follows the states a task
// returns on the caller's thread; at Doing it queues the work step on the thread pool and returns. The work
// item offers the task and its next state to the SystemMessageQueue, and Update (pumped once per frame by the
// application root) takes at most one message per frame and continues that task on the main thread. Without
// an application root, tasks never get past their work step.
//
// Errors: a before step returning Before, an after step returning After, or a work step returning Doing
// raises VorexException "AsyncTask <type> [AS_Before|AS_After|AS_Doing] looped." on the thread that checks it.
// A work step that throws is logged at exception level with the task's type and the task ends there.
// Threads: ExecuteAsyncTask from the main thread (or wherever the before step belongs); Update main thread.
#pragma once
#include <memory>

#include "framework/core/base/Singleton.h"
#include "framework/core/kernel/IAsyncTask.h"
#include "framework/core/kernel/IModule.h"

namespace Vorex::Core {

class AsyncManager : public Vorex::Singleton<AsyncManager>, public IModule {
public:
    static constexpr const char* kBeforeLoopedFormat = "AsyncTask {0} [AS_Before] looped.";
    static constexpr const char* kDoingLoopedFormat = "AsyncTask {0} [AS_Doing] looped.";
    static constexpr const char* kAfterLoopedFormat = "AsyncTask {0} [AS_After] looped.";
    static constexpr const char* kWorkStepFailedPrefix = "AsyncTask work step failed: ";

    // Starts `asyncTask` at Before. A null task raises std::invalid_argument.
    void ExecuteAsyncTask(std::shared_ptr<IAsyncTask> asyncTask);
    // Continues `asyncTask` at `asyncState`.
    void ExecuteAsyncTask(AsyncState asyncState, std::shared_ptr<IAsyncTask> asyncTask);

    void Init() override {}
    // Continues the task of the oldest queued message, if any.
    void Update() override;

    // The "looped" text of `format` for `task`'s type.
    static std::string LoopedMessage(const char* format, const IAsyncTask& task);
};

} // namespace Vorex::Core
