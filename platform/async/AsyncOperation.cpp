/*
 * Carries an operation from progress reports to its single completion and passes the waiting
 * callbacks on to be run. Callbacks wait in a list under the mutex until Complete takes them; one
 * added later skips the list and is sent off by itself. Both ways end in RunCallbacks, called with
 * the mutex free.
 */
#include "platform/async/AsyncOperation.h"

#include <algorithm>

#include "platform/async/detail/AsyncScheduler.h"
#include "platform/log/Log.h"

namespace Platform {
namespace {
constexpr const char* kUnknownCallbackError = "Unknown exception in an AsyncOperation completion callback";
}

AsyncOperation::AsyncOperation() {
    detail::AsyncScheduler::TryCurrent();
}

void AsyncOperation::SetProgress(float progress) {
    if (IsDone())
        return;
    progress = std::clamp(progress, 0.0f, 1.0f);
    m_progress.store(progress, std::memory_order_release);
}

void AsyncOperation::Complete() {
    std::vector<std::pair<int, CompletedCallback>> callbacks;
    {
        std::lock_guard lock(m_mutex);
        if (m_done.load(std::memory_order_relaxed))
            return;
        m_progress.store(1.0f, std::memory_order_release);
        m_done.store(true, std::memory_order_release);
        // Taking the list under the lock and running it afterwards lets a callback call
        // OnCompleted or RemoveOnCompleted without locking the same mutex twice.
        callbacks.swap(m_callbacks);
    }
    if (!callbacks.empty())
        RunOnMainThread(std::move(callbacks));
}

int AsyncOperation::OnCompleted(CompletedCallback callback) {
    if (!callback)
        return 0;
    int id;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
        // Read under the lock that Complete also takes, so a callback is either in the list before
        // it is taken or runs below, never lost between the two.
        if (!m_done.load(std::memory_order_relaxed)) {
            m_callbacks.emplace_back(id, std::move(callback));
            return id;
        }
    }
    std::vector<std::pair<int, CompletedCallback>> now;
    now.emplace_back(id, std::move(callback));
    RunOnMainThread(std::move(now));
    return id;
}

bool AsyncOperation::RemoveOnCompleted(int id) {
    std::lock_guard lock(m_mutex);
    // Ids start at 1, so 0 matches nothing. Once Complete has taken the list this returns false,
    // even if the callbacks have yet to run.
    return std::erase_if(m_callbacks, [id](const auto& entry) { return entry.first == id; }) > 0;
}

void AsyncOperation::RunCallbacks(std::vector<std::pair<int, CompletedCallback>> callbacks) {
    for (auto& [id, callback] : callbacks) {
        try {
            callback(*this);
        } catch (const std::exception& e) {
            Log::Exception(e);
        } catch (...) {
            Log::Exception(kUnknownCallbackError);
        }
    }
}

void AsyncOperation::RunOnMainThread(std::vector<std::pair<int, CompletedCallback>> callbacks) {
    // Off the main thread the operation travels with the callbacks, so it outlives the hand-off.
    auto self = weak_from_this().lock();
    if (!self) {
        RunCallbacks(std::move(callbacks)); // not shared: nothing could keep it alive across threads
        return;
    }
    detail::RunOnMainThread(
        [self, callbacks = std::move(callbacks)]() mutable { self->RunCallbacks(std::move(callbacks)); });
}

} // namespace Platform
