// framework/http/manager/BaseSingleTask.h
//
// BaseSingleTask — one download task of the download manager: one inclusive byte range of one remote file, named
// by its resource name, written to one destination and checked by CRC32 or MD5, with the callbacks that want its
// result. The getters are abstract so that a caller's own request object can stand behind a task
// (SingleTask keeps copies; the service's adapter reads the caller's object each time).
//
// Threads: `state`, `IsSuccess` and `TopPriorityError` are written by the binding's completion thread and read by
// the worker, so they are atomics. The owner, the callbacks and the done mark are under the task's own lock. The
// callbacks themselves run with no lock held (DoCallback), so a callback may call back into the manager.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "framework/http/downloader/DownloadArg.h"
#include "framework/http/downloader/ErrorType.h"

namespace Vorex::Framework::Http::HttpDownloader {

class CombinedTask;

// Of a task and of a combined download.
enum class TaskState : std::int32_t { Waiting = 0, Running = 1, Finished = 2, Aborted = 3 };

// (resource name, error flags; None for success) -> true when the callback is done with the task; false keeps it
// registered for the task's next result. Equal delegates count as one registration.
using TaskCallback = Vorex::Core::Delegate<bool(const std::string&, ErrorType)>;

class BaseSingleTask {
public:
    // `callback` may be empty (no registration). Urgent tasks do not collect size.
    BaseSingleTask(const TaskCallback& callback, bool urgent);
    virtual ~BaseSingleTask() = default;
    BaseSingleTask(const BaseSingleTask&) = delete;
    BaseSingleTask& operator=(const BaseSingleTask&) = delete;

    virtual std::string GetResName() = 0;
    virtual std::string GetRelativeUrlPath() = 0;
    virtual std::int32_t GetPathPrefixHandle() = 0;
    virtual std::vector<std::string> GetSavePath() = 0;
    virtual std::int64_t GetFrom() = 0;
    virtual std::int64_t GetTo() = 0;
    virtual std::int32_t GetCRC32() = 0;
    virtual std::string GetMD5() = 0;

    // The task's range as the native download carries it, read through the getters (both checksum values).
    DownloadItem Item() { return {GetPathPrefixHandle(), GetSavePath(), GetFrom(), GetTo(), {GetCRC32(), GetMD5()}}; }

    // The range length: to - from + 1.
    std::int64_t TargetSize() { return GetTo() - GetFrom() + 1; }

    std::atomic<bool> IsUrgent;
    std::atomic<bool> CollectSize;
    std::atomic<TaskState> state{TaskState::Waiting};
    std::atomic<bool> IsSuccess{false};
    std::atomic<ErrorType> TopPriorityError{ErrorType::None};

    // Adds `callback` once, at the end (an equal one is moved there). After a successful result was delivered
    // it is not kept: a thread-pool item calls it about 5 ms later with (name, None).
    void RegistCallback(const TaskCallback& callback);
    // The callbacks registered now, in order.
    std::vector<TaskCallback> Callbacks() const;
    bool HasCallbacks() const;
    bool CallbackDone() const;

    // Delivers the last result to the callbacks registered now, in order, with no lock held; those that return
    // true or throw are removed afterwards. Marks the task done when the result is None.
    void DoCallback();

    std::shared_ptr<CombinedTask> Owner() const;
    void SetOwner(std::shared_ptr<CombinedTask> owner);
    // Clears the owner only while it is still `owner`.
    void ClearOwnerIf(const CombinedTask* owner);
    // The owner was aborted and its native download is still stopping: grouping leaves the task for now, so
    // that two downloads never write the same temporary files at once.
    bool IsHeldByAbortingOwner() const;

private:
    mutable std::mutex m_lock;
    std::shared_ptr<CombinedTask> owner; // under m_lock
    bool callbackDone = false;           // under m_lock
    std::vector<TaskCallback> callbacks; // under m_lock
};

using TaskPtr = std::shared_ptr<BaseSingleTask>;

} // namespace Vorex::Framework::Http::HttpDownloader
