// framework/http/manager/CombinedTask.h
//
// CombinedTask — one native download that fetches the ranges of several tasks of one URL path (private to the
// download manager). Its tasks follow its state. Once disposed, every operation but the completion handler,
// the queries and Dispose raises std::logic_error("Invalid Operation: CombinedTask Already Disposed").
//
// Threads: the manager calls it under its queue lock; the completion handler runs on the binding's thread.
// An internal lock makes completion, abort and disposal exclusive, so an abort that races with the end of the
// download keeps the abort (the result that arrives after it is dropped), and the binding is called by one
// thread at a time. The manager's wake event is shared, so a late completion never touches a dead manager.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/http/downloader/ErrorType.h"
#include "framework/http/manager/TaskListPool.h"
#include "platform/threading/Sleeper.h"

namespace Vorex::Framework::Http::HttpDownloader {

class HttpDownloader;

class CombinedTask : public std::enable_shared_from_this<CombinedTask> {
public:
    static constexpr const char* kDisposedMessage = "Invalid Operation: CombinedTask Already Disposed";
    static constexpr std::int32_t kUrgentRetryCountLimit = 6;

    struct Settings {
        std::int32_t threadLimit = 1;
        bool limitSpeed = false;
        bool allowBackground = true;
        bool allowCarrierData = true;
    };

    // Takes `tasks` (from TaskListPool), becomes their owner and builds the native download over a pooled
    // DownloadArg.
    static std::shared_ptr<CombinedTask> Create(std::uint32_t id, const std::vector<std::string>& urls, TaskList tasks,
                                                const Settings& settings, std::shared_ptr<Platform::Sleeper> wakeEvent);
    // The id for the next combined download from the manager's counter, which it advances. The counter restarts
    // at 0 when it holds 4294967295, so that value is never an id.
    static std::uint32_t TakeId(std::uint32_t& nextCombinedId);

    ~CombinedTask();
    CombinedTask(const CombinedTask&) = delete;
    CombinedTask& operator=(const CombinedTask&) = delete;

    std::uint32_t Id() const { return id; }
    const TaskList& Tasks() const { return tasks; } // stable until Dispose; manager's queue lock
    bool HasUrgent() const;
    bool IsFinished() const { return state.load() == TaskState::Finished; }
    bool IsAborted() const { return state.load() == TaskState::Aborted; }
    // Aborted, not successful, and the native download still stopping (false once disposed).
    bool IsAborting() const;
    bool IsSuccess() const { return isSuccess.load(); }
    bool IsDisposed() const { return disposed.load(); }
    std::int64_t TotalSize() const;
    std::int32_t ThreadCount() const;
    // The result's error once successful, else the binding's current one.
    ErrorType Error() const;
    // Bytes of the ranges held so far (0 once disposed).
    std::int64_t DownloadedSize() const;

    void Start();
    void Abort();
    // A running normal download that receives an urgent task (called before the task is marked urgent).
    void Promote();
    void SetThreadLimit(std::int32_t n);
    void EnableSpeedLimit(bool enable);
    void SetAllowDownloadInBackground(bool allow);
    void SetAllowCarrierDataNetworkDownload(bool allow);
    void SetMinMaxClipSize(std::int64_t minClipSize, std::int64_t maxClipSize);
    void SetState(TaskState value);
    // The binding's completion, on its thread.
    void OnFinish(bool success);
    // Returns the task list to its pool, clears the owner of tasks that still name it and releases the native
    // download (waiting until its thread has stopped). Must not be called on the binding's completion thread.
    void Dispose();

private:
    CombinedTask(std::uint32_t id, TaskList tasks, std::int32_t threadLimit,
                 std::shared_ptr<Platform::Sleeper> wakeEvent);
    void ThrowIfDisposed() const;
    void SetStateLocked(TaskState value);

    const std::uint32_t id;
    mutable std::mutex m_lock;                  // completion, abort, disposal and binding calls
    std::shared_ptr<HttpDownloader> downloader; // under m_lock; none after disposal
    std::atomic<TaskState> state{TaskState::Waiting};
    std::atomic<bool> isSuccess{false};
    std::atomic<ErrorType> error{ErrorType::None};
    std::atomic<std::int32_t> threadLimit;
    TaskList tasks; // written at creation and disposal only
    std::shared_ptr<Platform::Sleeper> wakeEvent;
    std::atomic<bool> disposed{false};
};

} // namespace Vorex::Framework::Http::HttpDownloader
