#include "platform/async/Task.h"

#include <cmath>

#include "platform/async/detail/AsyncScheduler.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/threading/ThreadPool.h"

namespace Platform {
namespace detail {
namespace {

constexpr const char* kNoMainThreadError = "No engine runs async work on a main thread to switch to";
constexpr const char* kUnknownTaskError = "Unknown exception in a forgotten task";

void LogTaskError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Exception(e);
    } catch (...) {
        Log::Exception(kUnknownTaskError);
    }
}

bool IsCancellation(const std::exception_ptr& error) {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceledException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Hands `frame` plus the `action` that takes it over to the main thread. A closed queue (engine gone) destroys
// the frame; no queue at all is an error the awaiting task sees.
void PostToMainThread(std::coroutine_handle<> frame, std::function<void()> action) {
    auto queue = CurrentMainThreadQueue();
    if (!queue)
        throw std::logic_error(kNoMainThreadError);
    // Hand-off to the main thread through the engine's queue; the action runs in the next Update phase.
    if (!queue->Post({frame, std::move(action)}))
        frame.destroy();
}

} // namespace

// ---- TaskCoreBase ----

void TaskCoreBase::RethrowIfFaulted() const {
    if (!IsDone())
        throw std::logic_error(kNotFinishedMessage);
    if (m_error)
        std::rethrow_exception(m_error);
}

bool TaskCoreBase::AddContinuation(std::coroutine_handle<> continuation) {
    std::lock_guard lock(m_mutex);
    if (m_done.load(std::memory_order_relaxed))
        return false;
    m_continuations.push_back(continuation);
    return true;
}

void TaskCoreBase::Finish(std::exception_ptr error) noexcept {
    End(std::move(error), false);
}

void TaskCoreBase::Abandon() noexcept {
    End(std::make_exception_ptr(OperationCanceledException(kAbandonedMessage)), true);
}

void TaskCoreBase::End(std::exception_ptr error, bool abandoned) noexcept {
    bool canceled = IsCancellation(error);
    std::vector<std::coroutine_handle<>> continuations;
    bool log;
    {
        std::lock_guard lock(m_mutex);
        m_error = error;
        m_canceled = canceled;
        m_done.store(true, std::memory_order_release);
        continuations.swap(m_continuations);
        log = m_forgotten && error && !canceled;
    }
    if (log)
        LogTaskError(error);
    for (auto continuation : continuations) {
        if (abandoned)
            continuation.destroy(); // its engine is gone: it must not resume
        else if (IsMainThread())
            continuation.resume();
        else
            ResumeOnMainThread(continuation);
    }
}

void TaskCoreBase::Forget() {
    bool log;
    {
        std::lock_guard lock(m_mutex);
        m_forgotten = true;
        log = m_done.load(std::memory_order_relaxed) && m_error && !m_canceled;
    }
    if (log)
        LogTaskError(m_error);
}

void PrepareMainThreadHandOff() {
    if (IsMainThread())
        AsyncScheduler::TryCurrent();
}

// ---- waits ----

void ScheduleWait(std::coroutine_handle<> frame, std::function<bool()> due, CancellationToken token) {
    std::function<bool()> check = due;
    if (token.CanBeCanceled())
        check = [due = std::move(due), token] { return token.IsCancellationRequested() || !due || due(); };
    if (IsMainThread()) {
        AsyncScheduler::Current().AddWait(frame, std::move(check));
        return;
    }
    PostToMainThread(frame, [frame, check = std::move(check)]() mutable {
        if (auto* scheduler = AsyncScheduler::TryCurrent())
            scheduler->AddWait(frame, std::move(check));
        else
            frame.destroy();
    });
}

void ScheduleDelay(std::coroutine_handle<> frame, double seconds, CancellationToken token) {
    auto start = [frame, seconds, token] {
        double until = Time::TimeSinceStart() + seconds;
        auto due = [until, token] { return token.IsCancellationRequested() || Time::TimeSinceStart() >= until; };
        if (auto* scheduler = AsyncScheduler::TryCurrent())
            scheduler->AddWait(frame, std::move(due));
        else
            frame.destroy();
    };
    if (IsMainThread()) {
        AsyncScheduler::Current(); // throws without an engine, before the frame is handed anywhere
        start();
        return;
    }
    PostToMainThread(frame, std::move(start));
}

void ResumeOnThreadPool(std::coroutine_handle<> frame) {
    // On the main thread this also hooks the engine up, so that the way back (SwitchToMainThread) exists.
    std::shared_ptr<MainThreadQueue> engineAlive =
        IsMainThread() ? AsyncScheduler::Current().Queue() : CurrentMainThreadQueue();
    // Hand-off to a pool worker: the frame travels inside the work item.
    ThreadPool::QueueUserWorkItem([frame, engineAlive] {
        if (engineAlive && engineAlive->IsClosed())
            frame.destroy();
        else
            frame.resume();
    });
}

Task<void> WhenAllCores(std::vector<std::shared_ptr<TaskCoreBase>> cores) {
    for (const auto& core : cores)
        co_await SettledAwaiter(core);
    for (const auto& core : cores)
        if (auto error = core->Error())
            std::rethrow_exception(error);
}

} // namespace detail

DelayAwaiter Delay(double seconds, CancellationToken token) {
    if (std::isnan(seconds))
        throw std::invalid_argument("Delay: seconds is NaN");
    return DelayAwaiter(seconds, std::move(token));
}

bool SwitchToMainThreadAwaiter::await_ready() const noexcept {
    return IsMainThread();
}

void SwitchToMainThreadAwaiter::await_suspend(std::coroutine_handle<> frame) const {
    auto queue = detail::CurrentMainThreadQueue();
    if (!queue)
        throw std::logic_error(detail::kNoMainThreadError);
    // Hand-off to the main thread: resumed by the engine's "AsyncResume" system.
    if (!queue->Post({frame, {}}))
        frame.destroy();
}

bool SwitchToThreadPoolAwaiter::await_ready() const noexcept {
    return ThreadPool::IsPoolThread();
}

} // namespace Platform
