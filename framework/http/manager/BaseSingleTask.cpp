/*
 * Holds the part of a task that several threads share: its callbacks, its owning download and the
 * mark that a success was delivered. Registration and delivery meet on the task's lock, which
 * decides for each callback whether it joins the current delivery, waits for the next result or
 * takes the late route. Nothing here clears the mark once it is set.
 */
#include "framework/http/manager/BaseSingleTask.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "framework/http/downloader/HttpDownloadLog.h"
#include "framework/http/manager/CombinedTask.h"
#include "platform/threading/Sleeper.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Framework::Http::HttpDownloader {

namespace {
constexpr auto kLateCallbackDelay = std::chrono::milliseconds(5);
}

BaseSingleTask::BaseSingleTask(const TaskCallback& callback, bool urgent) : IsUrgent(urgent), CollectSize(!urgent) {
    if (callback)
        callbacks.push_back(callback);
}

void BaseSingleTask::RegistCallback(const TaskCallback& callback) {
    if (!callback)
        return;
    std::lock_guard lock(m_lock);
    // DoCallback sets this mark and copies the list in one locked step. A callback is therefore
    // either in that copy or sees the mark here; none can fall between the two. The name is read
    // now, while the task is certain to exist, because the pool item does not hold the task.
    if (callbackDone) {
        // Hand-off to a pool thread: the success was delivered already, so the late caller hears of it there,
        // never from inside its own registration call.
        Platform::ThreadPool::QueueUserWorkItem([callback, name = GetResName()] {
            Platform::Sleeper::SleepFor(kLateCallbackDelay);
            try {
                (void)callback(name, ErrorType::None);
            } catch (const std::exception& e) {
                HttpDownloadLog::LogErrorMsg(HttpDownloadLog::ExceptionText(e));
            }
        });
        return;
    }
    // Erasing first keeps an equal delegate from being called twice: with A, B registered, adding
    // A again gives B, A.
    callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback), callbacks.end());
    callbacks.push_back(callback);
}

std::vector<TaskCallback> BaseSingleTask::Callbacks() const {
    std::lock_guard lock(m_lock);
    return callbacks;
}

bool BaseSingleTask::HasCallbacks() const {
    std::lock_guard lock(m_lock);
    return !callbacks.empty();
}

bool BaseSingleTask::CallbackDone() const {
    std::lock_guard lock(m_lock);
    return callbackDone;
}

void BaseSingleTask::DoCallback() {
    // Read once, so that the done mark and every callback of this round see the same result.
    const ErrorType error = TopPriorityError.load();
    std::vector<TaskCallback> current;
    {
        std::lock_guard lock(m_lock);
        if (error == ErrorType::None && !callbackDone)
            callbackDone = true;
        current = callbacks;
    }
    // No lock is held while the callbacks run: each may call back into the manager or register on this task.
    const std::string name = GetResName();
    std::vector<TaskCallback> finished;
    for (const auto& callback : current) {
        try {
            if (callback(name, error))
                finished.push_back(callback);
        } catch (const std::exception& e) {
            HttpDownloadLog::LogErrorMsg(HttpDownloadLog::ExceptionText(e));
            // A callback that throws counts as finished, so it is not called again with the next
            // result.
            finished.push_back(callback);
        } catch (...) {
            finished.push_back(callback);
        }
    }
    if (finished.empty())
        return;
    std::lock_guard lock(m_lock);
    for (const auto& done : finished) {
        // The list may have changed while the lock was free, so entries are searched for by
        // equality instead of by position, and one that is already gone is skipped.
        auto it = std::find(callbacks.begin(), callbacks.end(), done);
        if (it != callbacks.end())
            callbacks.erase(it);
    }
}

std::shared_ptr<CombinedTask> BaseSingleTask::Owner() const {
    std::lock_guard lock(m_lock);
    return owner;
}

void BaseSingleTask::SetOwner(std::shared_ptr<CombinedTask> value) {
    std::lock_guard lock(m_lock);
    owner = std::move(value);
}

void BaseSingleTask::ClearOwnerIf(const CombinedTask* value) {
    std::lock_guard lock(m_lock);
    // The task may have joined a newer download by the time an older one is disposed; that newer
    // owner must stay.
    if (owner.get() == value)
        owner.reset();
}

bool BaseSingleTask::IsHeldByAbortingOwner() const {
    // The copy keeps the download alive during the checks, and the task's lock is already released
    // when IsAborting takes the download's lock.
    auto current = Owner();
    return current && current->IsAborted() && current->IsAborting();
}

} // namespace Vorex::Framework::Http::HttpDownloader
