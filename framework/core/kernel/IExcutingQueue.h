// framework/core/kernel/IExcutingQueue.h
//
// IExcutingQueue<R, T> — a queue of requests (R derives from Request) whose tasks (T derives from Task) are run
// by executors the owner plugs in. Excute() returns a routine that drains the queue by the queue's strategy;
// the caller starts it on a behaviour (for example the core hub) and keeps the queue alive while it runs.
#pragma once
#include <functional>
#include <memory>

#include "platform/async/Routine.h"

namespace Vorex::Core {

template <class R, class T> class IExcutingQueue {
public:
    using TaskExcutor = std::function<void(const std::shared_ptr<T>&)>;
    using RequestExcuted = std::function<void(const std::shared_ptr<R>&)>;

    virtual ~IExcutingQueue() = default;
    virtual void AddRequest(std::shared_ptr<R> req) = 0;
    virtual Platform::Routine Excute() = 0;
    virtual void SetTaskExcutor(TaskExcutor excutor) = 0;
    virtual void SetTaskAsyncExcutor(TaskExcutor excutor) = 0;
    virtual void SetRequestExcuted(RequestExcuted onExcuted) = 0;
    virtual void ExcuteTask(const std::shared_ptr<T>& task) = 0;
    virtual void ExcuteTaskAsync(const std::shared_ptr<T>& task) = 0;
    virtual void OnRequestExcuted(const std::shared_ptr<R>& req) = 0;
};

} // namespace Vorex::Core
