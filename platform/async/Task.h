// platform/async/Task.h
//
// Task<T> — an awaitable C++20 coroutine with a result. A task starts at once (eagerly) on the calling thread and
// runs until its first wait. Waits:
//   co_await NextFrame(token)                  the next frame's Update phase (main thread)
//   co_await Delay(seconds, token)             scaled game time (Time::TimeSinceStart), checked each frame
//   co_await SwitchToThreadPool()              continue on a ThreadPool worker
//   co_await SwitchToMainThread()              continue on the main thread (in the next Update phase)
//   co_await otherTask / WhenAll(tasks...)     the other task(s) have finished; their exception is rethrown here
//   co_await operation                         a std::shared_ptr<AsyncOperation> (or derived) is done
// Waits on frames, time and operations are resumed on the main thread by the engine's player loop (Update phase,
// after behaviour Update), as are continuations of a task that finishes on another thread; a task that finishes
// on the main thread resumes its awaiters at once. A cancelled token makes the wait given it end with
// OperationCanceledException (checked before waiting and once per frame).
// A task's frame belongs to the wait it is suspended in, never to the Task object: dropping the Task does not stop
// it. When the engine goes away, every frame still waiting on it is destroyed (locals included) and never resumes;
// such a task reports IsCanceled() and Result() throws OperationCanceledException.
// There is no blocking Wait(): on the main thread it would deadlock the loop that resumes the task.
// Threads: a Task object may be copied and queried from any thread; IsCompleted() returning true (or an await
// ending) makes the result and everything the task wrote before finishing visible.
#pragma once
#include <array>
#include <atomic>
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/async/AsyncOperation.h"
#include "platform/async/CancellationToken.h"

namespace Platform {

template <class T = void> class Task;

namespace detail {

// Completion state shared by a task's frame and its Task objects.
class TaskCoreBase {
public:
    static constexpr const char* kAbandonedMessage = "The task was abandoned: its engine has gone away.";
    static constexpr const char* kNotFinishedMessage = "The task has not finished; await it instead of blocking.";

    TaskCoreBase() = default;
    TaskCoreBase(const TaskCoreBase&) = delete;
    TaskCoreBase& operator=(const TaskCoreBase&) = delete;

    bool IsDone() const { return m_done.load(std::memory_order_acquire); }
    bool IsFaulted() const { return IsDone() && m_error != nullptr; }
    bool IsCanceled() const { return IsDone() && m_canceled; }
    std::exception_ptr Error() const { return IsDone() ? m_error : nullptr; }
    // Throws kNotFinishedMessage as std::logic_error before the end, the task's exception after.
    void RethrowIfFaulted() const;

    // Registers `continuation` to resume once finished. False when already finished (the caller goes on at once).
    bool AddContinuation(std::coroutine_handle<> continuation);
    // The frame reached its end with `error` (or none). Resumes or hands off the continuations.
    void Finish(std::exception_ptr error) noexcept;
    // The frame was destroyed before its end: the task ends cancelled and its awaiters are destroyed with it.
    void Abandon() noexcept;
    // Logs the task's exception (at exception level) once it fails; cancellation is not logged.
    void Forget();

private:
    void End(std::exception_ptr error, bool abandoned) noexcept;

    std::mutex m_mutex;
    std::atomic<bool> m_done{false};
    std::exception_ptr m_error;                           // written before m_done
    bool m_canceled = false;                              // written before m_done
    bool m_forgotten = false;                             // under m_mutex
    std::vector<std::coroutine_handle<>> m_continuations; // under m_mutex
};

template <class T> class TaskCore : public TaskCoreBase {
public:
    std::optional<T> value; // written by the frame before Finish
};

template <> class TaskCore<void> : public TaskCoreBase {};

// On the main thread: makes sure the engine's scheduler exists, so that the task's way back from other threads does.
void PrepareMainThreadHandOff();

template <class T> struct TaskPromiseBase {
    std::shared_ptr<TaskCore<T>> core = std::make_shared<TaskCore<T>>();
    std::exception_ptr error;
    bool finished = false;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P> bool await_suspend(std::coroutine_handle<P> frame) const noexcept {
            auto& promise = frame.promise();
            promise.finished = true;
            std::shared_ptr<TaskCore<T>> core = promise.core;
            core->Finish(promise.error);
            return false; // run to the end: the frame destroys itself
        }
        void await_resume() const noexcept {}
    };

    std::suspend_never initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }

    TaskPromiseBase() { PrepareMainThreadHandOff(); }
    TaskPromiseBase(const TaskPromiseBase&) = delete;
    ~TaskPromiseBase() {
        if (!finished)
            core->Abandon();
    }
};

template <class T> struct TaskPromise : TaskPromiseBase<T> {
    Task<T> get_return_object();
    template <class U>
    requires std::convertible_to<U&&, T>
    void return_value(U&& value) { this->core->value.emplace(std::forward<U>(value)); }
};

template <> struct TaskPromise<void> : TaskPromiseBase<void> {
    Task<void> get_return_object();
    void return_void() noexcept {}
};

// NOTE: awaiters have constructors rather than being aggregates: g++ 12 destroys the members of a brace-initialised
// aggregate awaiter twice when it is created inside a co_await expression.
template <class T> struct TaskAwaiter {
    explicit TaskAwaiter(std::shared_ptr<TaskCore<T>> c) : core(std::move(c)) {}
    std::shared_ptr<TaskCore<T>> core;
    bool await_ready() const noexcept { return core->IsDone(); }
    bool await_suspend(std::coroutine_handle<> awaiting) const { return core->AddContinuation(awaiting); }
    T await_resume() const {
        core->RethrowIfFaulted();
        if constexpr (!std::is_void_v<T>) {
            if constexpr (std::is_copy_constructible_v<T>)
                return *core->value;
            else
                return std::move(*core->value);
        }
    }
};

// Waits for the end of a task without rethrowing its exception.
struct SettledAwaiter {
    explicit SettledAwaiter(std::shared_ptr<TaskCoreBase> c) : core(std::move(c)) {}
    std::shared_ptr<TaskCoreBase> core;
    bool await_ready() const noexcept { return core->IsDone(); }
    bool await_suspend(std::coroutine_handle<> awaiting) const { return core->AddContinuation(awaiting); }
    void await_resume() const noexcept {}
};

// Resumes `frame` on the main thread from the next frame on, once `due` (if any) holds or `token` is cancelled.
// From another thread the wait is first handed to the main thread. Throws std::logic_error when no engine runs.
void ScheduleWait(std::coroutine_handle<> frame, std::function<bool()> due, CancellationToken token);
// Resumes `frame` on a ThreadPool worker; destroys it instead when its engine went away meanwhile.
void ResumeOnThreadPool(std::coroutine_handle<> frame);
void ScheduleDelay(std::coroutine_handle<> frame, double seconds, CancellationToken token);

} // namespace detail

template <class T> class Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using ValueType = T;

    // An empty task: IsValid() is false and everything else throws std::logic_error.
    Task() = default;

    bool IsValid() const { return m_core != nullptr; }
    bool IsCompleted() const { return Core().IsDone(); }
    bool IsFaulted() const { return Core().IsFaulted(); }
    bool IsCanceled() const { return Core().IsCanceled(); }
    // The exception the task ended with, or null.
    std::exception_ptr Exception() const { return Core().Error(); }

    // The result of a finished task; rethrows its exception. Throws std::logic_error while it runs.
    decltype(auto) Result() const {
        Core().RethrowIfFaulted();
        if constexpr (!std::is_void_v<T>)
            return static_cast<const T&>(*m_core->value);
    }

    // Lets the task run on unobserved: an exception it ends with is logged at exception level.
    void Forget() const { Core().Forget(); }

    detail::TaskAwaiter<T> operator co_await() const { return detail::TaskAwaiter<T>(CoreShared()); }
    // Awaits the end without rethrowing.
    detail::SettledAwaiter Settled() const { return detail::SettledAwaiter(CoreShared()); }

private:
    friend struct detail::TaskPromise<T>;
    template <class U> friend class Task;
    explicit Task(std::shared_ptr<detail::TaskCore<T>> core) : m_core(std::move(core)) {}

    detail::TaskCore<T>& Core() const { return *CoreShared(); }
    const std::shared_ptr<detail::TaskCore<T>>& CoreShared() const {
        if (!m_core)
            throw std::logic_error("empty Task");
        return m_core;
    }

    std::shared_ptr<detail::TaskCore<T>> m_core;

public:
    // For WhenAll.
    std::shared_ptr<detail::TaskCoreBase> CoreBase() const { return CoreShared(); }
};

template <class T> Task<T> detail::TaskPromise<T>::get_return_object() {
    return Task<T>(this->core);
}
inline Task<void> detail::TaskPromise<void>::get_return_object() {
    return Task<void>(this->core);
}

// ---- waits ----

class NextFrameAwaiter {
public:
    explicit NextFrameAwaiter(CancellationToken token) : m_token(std::move(token)) {}
    bool await_ready() const noexcept { return m_token.IsCancellationRequested(); }
    void await_suspend(std::coroutine_handle<> frame) const { detail::ScheduleWait(frame, {}, m_token); }
    void await_resume() const { m_token.ThrowIfCancellationRequested(); }

private:
    CancellationToken m_token;
};

// The next frame (from a worker thread: the next Update phase on the main thread).
inline NextFrameAwaiter NextFrame(CancellationToken token = {}) {
    return NextFrameAwaiter(std::move(token));
}

class DelayAwaiter {
public:
    DelayAwaiter(double seconds, CancellationToken token) : m_seconds(seconds), m_token(std::move(token)) {}
    bool await_ready() const noexcept { return m_token.IsCancellationRequested() || m_seconds <= 0.0; }
    void await_suspend(std::coroutine_handle<> frame) const { detail::ScheduleDelay(frame, m_seconds, m_token); }
    void await_resume() const { m_token.ThrowIfCancellationRequested(); }

private:
    double m_seconds;
    CancellationToken m_token;
};

// `seconds` of scaled game time from the frame it is awaited in; zero or less does not wait. Throws
// std::invalid_argument for NaN.
DelayAwaiter Delay(double seconds, CancellationToken token = {});

struct SwitchToMainThreadAwaiter {
    bool await_ready() const noexcept;
    // Hand-off: the frame goes through the engine's main-thread queue and resumes in the next Update phase.
    void await_suspend(std::coroutine_handle<> frame) const;
    void await_resume() const noexcept {}
};

// Continues on the main thread; does not wait when already there.
inline SwitchToMainThreadAwaiter SwitchToMainThread() {
    return {};
}

struct SwitchToThreadPoolAwaiter {
    bool await_ready() const noexcept;
    // Hand-off: the frame is queued as a ThreadPool work item.
    void await_suspend(std::coroutine_handle<> frame) const { detail::ResumeOnThreadPool(frame); }
    void await_resume() const noexcept {}
};

// Continues on a ThreadPool worker; does not move when already on one.
inline SwitchToThreadPoolAwaiter SwitchToThreadPool() {
    return {};
}

class AsyncOperationAwaiter {
public:
    explicit AsyncOperationAwaiter(std::shared_ptr<AsyncOperation> operation) : m_operation(std::move(operation)) {}
    bool await_ready() const noexcept { return !m_operation || m_operation->IsDone(); }
    void await_suspend(std::coroutine_handle<> frame) const {
        detail::ScheduleWait(frame, [op = m_operation] { return op->IsDone(); }, {});
    }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<AsyncOperation> m_operation;
};

template <class Op>
requires std::derived_from<Op, AsyncOperation>
    AsyncOperationAwaiter operator co_await(const std::shared_ptr<Op>& operation) {
    return AsyncOperationAwaiter(operation);
}

// ---- WhenAll ----

namespace detail {
// Finishes when every core has; then rethrows the first exception in order, if any.
Task<void> WhenAllCores(std::vector<std::shared_ptr<TaskCoreBase>> cores);
} // namespace detail

// Finishes when every task has; then rethrows the first exception in argument order, if any.
template <class... Ts> Task<void> WhenAll(const Task<Ts>&... tasks) {
    return detail::WhenAllCores(std::vector<std::shared_ptr<detail::TaskCoreBase>>{tasks.CoreBase()...});
}

inline Task<void> WhenAll(const std::vector<Task<void>>& tasks) {
    std::vector<std::shared_ptr<detail::TaskCoreBase>> cores;
    for (const auto& task : tasks)
        cores.push_back(task.CoreBase());
    return detail::WhenAllCores(std::move(cores));
}

// The results in the order of `tasks`.
template <class T>
requires(!std::is_void_v<T>) Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    std::vector<std::shared_ptr<detail::TaskCoreBase>> cores;
    for (const auto& task : tasks)
        cores.push_back(task.CoreBase());
    co_await detail::WhenAllCores(std::move(cores));
    std::vector<T> results;
    results.reserve(tasks.size());
    for (const auto& task : tasks)
        results.push_back(task.Result());
    co_return results;
}

} // namespace Platform
