// framework/http/manager/HttpDownloadManager.h
//
// HttpDownloadManager — the framework's resumable multi-file downloader. Callers queue tasks (one inclusive byte
// range of one remote file each, named by a resource name, checked by CRC32 or MD5) with normal or urgent
// priority; the manager groups tasks of one URL path into combined native downloads of up to 512 ranges, runs
// them through the binding (HttpDownloader), holds back and retries tasks that failed for network reasons, and
// reports every task's result (resource name, error flags; None for success) to every callback registered on it.
//
// Example:
//   auto manager = HttpDownloadManager::Create(baseUrls, "", "");
//   manager->Download("a", "files/a.bin", handle, {"a.bin"}, 0, 1023, crc, [](const std::string&, ErrorType e) {
//       return true; // done with this task
//   });
//   manager->Start(); // normal tasks wait for Start; urgent ones (DownloadUrgent) start at once
//
// Threads: every public operation may be called from any thread. One worker loop runs at a time, as a thread-pool
// work item. Results are delivered on that worker thread, or on the thread that calls Abort or ClearAllTasks
// (they deliver what is in first), or on a pool thread for a callback registered after the success — never while
// the manager holds a lock, so a callback may call back into the manager. A caller that needs the main thread
// posts the result there itself. The base-URL function runs under the queue lock: it must not call the manager.
// Lock order: queue lock, then the size lock, then a map's, a combined download's or a task's own lock.
//
// The manager must be owned by a std::shared_ptr (Create): the worker keeps it alive while it runs.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "framework/http/downloader/ErrorType.h"
#include "framework/http/downloader/UrlListCache.h"
#include "framework/http/manager/BaseSingleTask.h"
#include "framework/http/manager/LockedMap.h"
#include "framework/http/manager/LockedQueue.h"
#include "framework/http/manager/SingleTask.h"
#include "platform/threading/Sleeper.h"
#include "platform/threading/WaitClock.h"

namespace Vorex::Framework::Http::HttpDownloader {

class CombinedTask;

class HttpDownloadManager : public std::enable_shared_from_this<HttpDownloadManager> {
public:
    enum class State : std::int32_t { None = 0, Running = 1, Pause = 2, Abort = 3 };
    // 3 (both bits) is stored when both permissions are withdrawn.
    enum class PauseStateReason : std::int32_t { None = 0, NotAllowCarrierDataNetwork = 1, NotAllowBackGround = 2 };

    using BaseSingleTask = ::Vorex::Framework::Http::HttpDownloader::BaseSingleTask;
    using SingleTask = ::Vorex::Framework::Http::HttpDownloader::SingleTask;
    using BaseUrlsFunc = UrlListCache::BaseUrlsFunc;
    using UrlList = UrlListCache::UrlList;

    static constexpr const char* kTag = "[HttpDwonloader]";
    static constexpr const char* kDownloadFailFormat = "[HttpDwonloader] Download :{0} fail. Error: {1}";
    static constexpr const char* kQueueRemoveWarning =
        "[HttpDwonloader] remove task from queue failed, the next loop tries again:";
    static constexpr const char* kMapRemoveWarning =
        "[HttpDwonloader] remove task from queued map failed, the next loop tries again:";

    // Registers the focus and quit handlers with the core bridge when a notification text is non-empty, then
    // HttpDownloader::Init() and the keep-alive class handle.
    static std::shared_ptr<HttpDownloadManager> Create(BaseUrlsFunc baseUrlsFunc, std::string sucNotificationStr,
                                                       std::string failNotificationStr);
    ~HttpDownloadManager();
    HttpDownloadManager(const HttpDownloadManager&) = delete;
    HttpDownloadManager& operator=(const HttpDownloadManager&) = delete;

    // Stops the worker (waiting for it unless called on it), releases every native download, clears the pools,
    // unregisters the handlers and UnInit()s the binding. Once; the destructor does the same.
    void Dispose();

    // --- queuing: failures are logged, never raised; results come only through the callbacks ---
    // Normal tasks. A name already known keeps its task (the new parameters are ignored) and gains the callback;
    // a failed or aborted one is queued again.
    void Download(const std::string& resName, const std::string& relativeUrlPath, std::int32_t pathPrefixHandle,
                  const std::vector<std::string>& savePath, std::int64_t from, std::int64_t to, std::int32_t crc32,
                  const TaskCallback& callback);
    void Download(const std::string& resName, const std::string& relativeUrlPath, std::int32_t pathPrefixHandle,
                  const std::vector<std::string>& savePath, std::int64_t from, std::int64_t to, const std::string& md5,
                  const TaskCallback& callback);
    // A caller-made task with the callbacks it holds; the list form queues each in order.
    void Download(const TaskPtr& task);
    void Download(const std::vector<TaskPtr>& taskList);
    // Urgent tasks: start at once (no Start needed) and take threads from normal downloads when short.
    void DownloadUrgent(const std::string& resName, const std::string& relativeUrlPath, std::int32_t pathPrefixHandle,
                        const std::vector<std::string>& savePath, std::int64_t from, std::int64_t to,
                        std::int32_t crc32, const TaskCallback& callback);
    void DownloadUrgent(const std::string& resName, const std::string& relativeUrlPath, std::int32_t pathPrefixHandle,
                        const std::vector<std::string>& savePath, std::int64_t from, std::int64_t to,
                        const std::string& md5, const TaskCallback& callback);
    void DownloadUrgent(const TaskPtr& task);

    // --- control ---
    // Running; failed and held-back tasks are queued again. Nothing when already running.
    void Start();
    // Delivers the results already in (on this thread), then aborts the normal downloads; their tasks wait for
    // the next Start. Urgent downloads go on.
    void Abort();
    // Abort, then drops every normal task without calling its callbacks.
    void ClearAllTasks();
    // 0 < n < MaxThreadCount keeps n; anything else gives MaxThreadCount. Raises what fails.
    void SetThreadLimit(std::int32_t threadNum);
    void SetIsLimitSpeed(bool isLimit);
    static void SetLimitSpeed(std::int64_t speed);
    void SetAllowDownloadInBackground(bool allow); // raises what fails
    void SetAllowCarrierDataNetworkDownload(bool allow);
    void SetBaseUrlsFunc(BaseUrlsFunc baseUrlsFunc);
    // One URL per base URL for the path (cached while the base-URL function returns the same list object).
    UrlList GetUrlList(const std::string& relativeUrlPath);

    // --- queries ---
    bool IsDone() const { return isDone.load(); }
    std::int64_t CompleteSize();
    std::int32_t ThreadLimit() const { return threadLimit.load(); }
    std::string SucNotificationStr() const;
    void SetSucNotificationStr(const std::string& value);
    std::string FailNotificationStr() const;
    void SetFailNotificationStr(const std::string& value);
    State CurState() const;
    PauseStateReason PauseReason() const;
    bool IsInBackground() const;
    bool LowConsumptionMode() const { return lowConsumptionMode.load(); }
    void SetLowConsumptionMode(bool value) { lowConsumptionMode = value; }
    static std::int32_t MaxThreadCount();

    // What the queues hold now (for diagnostics and tests).
    struct QueueCounts {
        std::size_t normal = 0, retry = 0, urgent = 0; // queue nodes
        std::size_t queued = 0;                        // tasks waiting in a queue
        std::size_t running = 0;                       // running combined downloads
        std::size_t finishedUnprocessed = 0;           // of those, finished but not yet handled by a result step
        std::size_t netFailed = 0, failed = 0;
        std::size_t all = 0; // known tasks
    };
    QueueCounts Counts();
    bool IsWorkerRunning() const { return workerRunning.load() == 1; }

    // --- forwarding ---
    void SetKeepAliveNotificationStr(const std::string& str);
    static void SetKeepAliveMusicVolum(float volum);
    static void SetCustomKeepAliveMusicClips(const std::string& clips);
    static void SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r,
                                         std::int32_t g, std::int32_t b);
    static void SetNetworkStatusObseverUrls(const std::string& urls);
    static void TryCheckNotificationPermission(const std::function<void(bool)>& callback);
    static void JumpNotificationPermissionSetting();
    static std::int32_t ShowNotification(const std::string& str);
    static std::int32_t ShowNotification(std::int32_t id, const std::string& str);
    static std::int32_t ShowProgressNotification(const std::string& title, const std::string& desc, std::int32_t max,
                                                 std::int32_t progress, bool indeterminate);
    static void CancelNotification(std::int32_t id);
    static void CancelNotification();
    static std::int32_t SetDownloadPathPrefix(const std::string& pathPrefix);
    static void RemoveDownloadPathPrefix(std::int32_t pathPrefixHandle);
    static void CheckUrlMultipleRangeSupportCount(const std::vector<std::string>& urls,
                                                  const std::optional<Vorex::Core::Action>& callback);

    static void LogErrorMsg(const std::string& msg);
    static void LogWarningMsg(const std::string& msg);
    static void LogInfoMsg(const std::string& msg);
    static void InitLogModule();

private:
    using TaskQueue = std::list<TaskPtr>;
    using CombinedPtr = std::shared_ptr<CombinedTask>;

    HttpDownloadManager(BaseUrlsFunc baseUrlsFunc, std::string sucNotificationStr, std::string failNotificationStr);
    void Construct();

    // Queuing (the *Locked ones run under the queue lock). QueueItem is where the public forms meet: one new
    // SingleTask over the item unless the name is known.
    void QueueItem(const std::string& resName, const std::string& relativeUrlPath, const DownloadItem& item,
                   const TaskCallback& callback, bool urgent);
    void DownloadNormal(const std::string& resName, const std::function<TaskPtr()>& make,
                        const std::vector<TaskCallback>& callbacks);
    void DownloadUrgentImpl(const std::string& resName, const std::function<TaskPtr()>& make,
                            const std::vector<TaskCallback>& callbacks);
    void EnqueueLocked(const TaskPtr& task, bool requeue);
    void EnqueueAllLocked(std::vector<TaskPtr>& tasks);
    void RedownloadLocked(const TaskPtr& task);
    void PromoteToUrgentLocked(const TaskPtr& task);
    void PreemptForUrgentLocked();
    void RemoveFromFailedLocked(const TaskPtr& task);
    void SetStatePair(State state, PauseStateReason reason);
    std::string KeepAliveText() const;

    // Worker (HttpDownloadManagerWorker.cpp).
    void StartWorker();
    void StopWorker();
    void WorkerLoop();
    // Returns true when the worker should hold off in the background before retrying.
    bool ProcessResults();
    void HoldOffInBackground();
    void DeliverResults();
    void GiveUpNetFailedLocked();
    // Held-back tasks while nothing else is queued or running; returns true for a background hold-off.
    bool ResolveHeldBackLocked(bool inBackground);
    void ScheduleLocked();
    CombinedPtr TryBuildCombinedTaskLocked(TaskQueue& queue, bool urgent);
    void PurgeUrgentLocked(TaskQueue& queue);
    void ReapAbortedLocked();
    std::int32_t ThreadsInUseLocked() const;
    int GetWaitTimeout();
    void CheckPause();
    void OnApplicationFocus(bool focus);
    void OnApplicationQuit();

    std::string sucNotificationStr, failNotificationStr, keepAliveNotificationStr; // under m_textLock
    mutable std::mutex m_textLock;
    std::atomic<std::uint64_t> m_statePair{0}; // curState (low word) and pauseReason (high word), written together
    std::atomic<std::int32_t> threadLimit{1};

    std::mutex m_queueLock;                // the queue lock
    std::vector<CombinedPtr> runningTasks; // under the queue lock
    std::vector<CombinedPtr> abortedTasks; // under the queue lock: aborted, released once stopped
    // The worker sleeps here between turns; queuing, results and the application hooks wake it.
    std::shared_ptr<Platform::Sleeper> wakeEvent = std::make_shared<Platform::Sleeper>();
    TaskQueue normalQueue, retryQueue, urgentQueue; // under the queue lock
    LockedMap<std::string, TaskPtr> allTasks;
    LockedMap<std::uint32_t, CombinedPtr> combinedTasks;
    LockedMap<std::string, TaskPtr> queuedTasks;
    std::vector<TaskPtr> netFailedTasks; // under the queue lock
    std::vector<TaskPtr> failedTasks;    // under the queue lock
    std::atomic<std::int64_t> completedBytes{0};
    std::mutex sizeLock;
    std::atomic<bool> isLimitSpeed{false}, inBackground{false}, lowConsumptionMode{false}, isQuitting{false};
    std::atomic<bool> allowBackground{true}, allowCarrierData{true};
    std::uint32_t nextCombinedId = 0; // under the queue lock
    UrlListCache urlCache;            // under the queue lock
    std::atomic<bool> isDone{false};
    std::atomic<std::int64_t> workerRunning{0};
    Platform::WaitClock::TimePoint lastPauseCheck = Platform::WaitClock::Now(); // worker only
    LockedQueue<TaskPtr> callbackQueue;

    std::mutex m_workerLock; // worker start and stop with the keep-alive switch; after the queue lock
    // Worker loops started and not yet ended, under m_workerLock. A loop that has stopped itself may still be
    // ending when the next one starts, so Dispose waits for the count, not for one loop's exit.
    int m_liveLoops = 0;
    static thread_local const HttpDownloadManager* t_loopOf;
    std::condition_variable m_loopEnded;
    std::atomic<bool> m_disposed{false};
    bool m_handlersRegistered = false;
    Vorex::Core::Action m_quitHandler;
    Vorex::Core::ActionOf<bool> m_focusHandler;
};

} // namespace Vorex::Framework::Http::HttpDownloader
