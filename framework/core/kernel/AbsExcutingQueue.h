// framework/core/kernel/AbsExcutingQueue.h
//
// AbsExcutingQueue<R, T> — the shared part of the executing queues: the request queue and the three plugged-in
// callbacks (synchronous executor, asynchronous executor that starts a task which later sets its IsDone, and
// the request-finished callback). Each time a routine looks for work it drops requests that are already done
// or cancelled, without any callback; a routine ends when it finds the queue empty, so requests added later
// need a new Excute() run. Nothing is caught: an exception of a callback ends the routine where it stands and
// the request being run is not queued again.
// Threads: main thread only.
#pragma once
#include <deque>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "framework/core/kernel/IExcutingQueue.h"
#include "framework/core/kernel/Request.h"
#include "framework/core/kernel/Task.h"

namespace Vorex::Core {

template <class R, class T> class AbsExcutingQueue : public IExcutingQueue<R, T> {
public:
    using typename IExcutingQueue<R, T>::TaskExcutor;
    using typename IExcutingQueue<R, T>::RequestExcuted;

    void AddRequest(std::shared_ptr<R> req) override { _excutingQueue.push_back(std::move(req)); }
    std::deque<std::shared_ptr<R>>& GetQueue() { return _excutingQueue; }

    void SetTaskExcutor(TaskExcutor excutor) override { _excutor = std::move(excutor); }
    void SetTaskAsyncExcutor(TaskExcutor excutor) override { _asyncExcutor = std::move(excutor); }
    void SetRequestExcuted(RequestExcuted onExcuted) override { _onExcuted = std::move(onExcuted); }

    void ExcuteTask(const std::shared_ptr<T>& task) override { _excutor(task); }
    void ExcuteTaskAsync(const std::shared_ptr<T>& task) override { _asyncExcutor(task); }
    void OnRequestExcuted(const std::shared_ptr<R>& req) override { _onExcuted(req); }

protected:
    // The next request to run, skipping done and cancelled ones; null when the queue is empty.
    std::shared_ptr<R> NextRequest() {
        while (!_excutingQueue.empty()) {
            std::shared_ptr<R> req = std::move(_excutingQueue.front());
            _excutingQueue.pop_front();
            if (req && !req->IsDone() && !req->IsCancel())
                return req;
        }
        return nullptr;
    }

    // Task `index` of `req` as a T; a task of another type raises std::bad_cast.
    static std::shared_ptr<T> TaskAt(const R& req, int index) {
        const std::shared_ptr<Task>& task = req.GetEnumerator()[static_cast<std::size_t>(index)];
        if constexpr (std::is_same_v<T, Task>) {
            return task;
        } else {
            auto typed = std::dynamic_pointer_cast<T>(task);
            if (!typed)
                throw std::bad_cast();
            return typed;
        }
    }

    std::deque<std::shared_ptr<R>> _excutingQueue;
    TaskExcutor _excutor;
    TaskExcutor _asyncExcutor;
    RequestExcuted _onExcuted;
};

} // namespace Vorex::Core
