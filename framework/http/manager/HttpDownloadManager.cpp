#include "framework/http/manager/HttpDownloadManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "framework/http/downloader/DownloadArgPool.h"
#include "framework/http/downloader/HttpDownloadLog.h"
#include "framework/http/downloader/HttpDownloader.h"
#include "framework/http/downloader/bridge/VorexCoreBridge.h"
#include "framework/http/manager/CombinedTask.h"
#include "framework/http/manager/DownloadGrouping.h"
#include "framework/http/manager/MobilePlatformKeepAlive.h"
#include "framework/http/manager/TaskListPool.h"

namespace Vorex::Framework::Http::HttpDownloader {

using KeepAlive::MobilePlatformKeepAlive;

namespace {

// The one-time log set-up runs when the type is first used.
const bool s_logModuleInit = (HttpDownloadLog::InitLogModule(), true);

template <class F> void Guarded(F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        HttpDownloadLog::LogErrorMsg(e.what());
    } catch (...) {
        HttpDownloadLog::LogErrorMsg("unknown error");
    }
}

void EraseTask(std::vector<TaskPtr>& list, const TaskPtr& task) {
    list.erase(std::remove(list.begin(), list.end(), task), list.end());
}

} // namespace

// --- construction and end ---

HttpDownloadManager::HttpDownloadManager(BaseUrlsFunc baseUrlsFunc, std::string suc, std::string fail)
    : sucNotificationStr(std::move(suc)), failNotificationStr(std::move(fail)), urlCache(std::move(baseUrlsFunc)) {
    (void)s_logModuleInit;
}

std::shared_ptr<HttpDownloadManager> HttpDownloadManager::Create(BaseUrlsFunc baseUrlsFunc,
                                                                 std::string sucNotificationStr,
                                                                 std::string failNotificationStr) {
    std::shared_ptr<HttpDownloadManager> manager(new HttpDownloadManager(
        std::move(baseUrlsFunc), std::move(sucNotificationStr), std::move(failNotificationStr)));
    manager->Construct();
    return manager;
}

void HttpDownloadManager::Construct() {
    if (!sucNotificationStr.empty() || !failNotificationStr.empty()) {
        std::weak_ptr<HttpDownloadManager> weak = weak_from_this();
        m_focusHandler = Core::ActionOf<bool>(this, [weak](bool focus) {
            if (auto self = weak.lock())
                self->OnApplicationFocus(focus);
        });
        m_quitHandler = Core::Action(this, [weak] {
            if (auto self = weak.lock())
                self->OnApplicationQuit();
        });
        Bridge::VorexCoreBridge::RegisterOnApplicationFocus(m_focusHandler);
        Bridge::VorexCoreBridge::RegisterOnApplicationQuit(m_quitHandler);
        m_handlersRegistered = true;
    }
    HttpDownloader::Init();
    MobilePlatformKeepAlive::GenAndroidJavaClass();
}

HttpDownloadManager::~HttpDownloadManager() {
    try {
        Dispose();
    } catch (const std::exception& e) {
        HttpDownloadLog::LogErrorMsg(HttpDownloadLog::ExceptionText(e));
    }
}

void HttpDownloadManager::Dispose() {
    if (m_disposed.exchange(true))
        return;
    // Stop the worker first, so that nothing starts while the downloads are released.
    isQuitting = true;
    wakeEvent->Wake();
    {
        const int callingLoop = t_loopOf == this ? 1 : 0;
        std::unique_lock lock(m_workerLock);
        m_loopEnded.wait(lock, [&] { return m_liveLoops <= callingLoop; });
    }
    std::vector<CombinedPtr> released;
    {
        std::lock_guard lock(m_queueLock);
        released = std::move(runningTasks);
        released.insert(released.end(), abortedTasks.begin(), abortedTasks.end());
        runningTasks.clear();
        abortedTasks.clear();
    }
    combinedTasks.Clear();
    // Releasing waits for each native download's thread, so no completion can arrive afterwards.
    for (const auto& combined : released) {
        Guarded([&] { combined->Abort(); });
        combined->Dispose();
    }
    DownloadArgPool::ClearPool();
    TaskListPool::Clear();
    if (m_handlersRegistered) {
        m_handlersRegistered = false;
        Bridge::VorexCoreBridge::UnRegisterOnApplicationFocus(m_focusHandler);
        Bridge::VorexCoreBridge::UnRegisterOnApplicationQuit(m_quitHandler);
    }
    HttpDownloader::UnInit();
    MobilePlatformKeepAlive::DisposeAndroidJavaClass();
}

// --- queuing ---

void HttpDownloadManager::Download(const std::string& resName, const std::string& relativeUrlPath,
                                   std::int32_t pathPrefixHandle, const std::vector<std::string>& savePath,
                                   std::int64_t from, std::int64_t to, std::int32_t crc32,
                                   const TaskCallback& callback) {
    QueueItem(resName, relativeUrlPath, {pathPrefixHandle, savePath, from, to, DownloadChecksum::Crc32(crc32)},
              callback, false);
}

void HttpDownloadManager::Download(const std::string& resName, const std::string& relativeUrlPath,
                                   std::int32_t pathPrefixHandle, const std::vector<std::string>& savePath,
                                   std::int64_t from, std::int64_t to, const std::string& md5,
                                   const TaskCallback& callback) {
    QueueItem(resName, relativeUrlPath, {pathPrefixHandle, savePath, from, to, DownloadChecksum::Md5(md5)}, callback,
              false);
}

void HttpDownloadManager::QueueItem(const std::string& resName, const std::string& relativeUrlPath,
                                    const DownloadItem& item, const TaskCallback& callback, bool urgent) {
    Guarded([&] {
        const auto make = [&]() -> TaskPtr {
            return std::make_shared<SingleTask>(resName, relativeUrlPath, item, callback, urgent);
        };
        if (urgent)
            DownloadUrgentImpl(resName, make, {callback});
        else
            DownloadNormal(resName, make, {callback});
    });
}

void HttpDownloadManager::Download(const TaskPtr& task) {
    Guarded([&] {
        if (!task)
            return;
        DownloadNormal(
            task->GetResName(), [&] { return task; }, task->Callbacks());
    });
}

void HttpDownloadManager::Download(const std::vector<TaskPtr>& taskList) {
    for (const auto& task : taskList)
        Download(task);
}

void HttpDownloadManager::DownloadNormal(const std::string& resName, const std::function<TaskPtr()>& make,
                                         const std::vector<TaskCallback>& callbacks) {
    // Looked up under the queue lock, so that two callers of one new name end with one task and both callbacks.
    std::lock_guard lock(m_queueLock);
    TaskPtr existing;
    if (allTasks.TryGetValue(resName, existing)) {
        for (const auto& callback : callbacks)
            existing->RegistCallback(callback);
        RedownloadLocked(existing);
        return;
    }
    EnqueueLocked(make(), false);
}

void HttpDownloadManager::DownloadUrgent(const std::string& resName, const std::string& relativeUrlPath,
                                         std::int32_t pathPrefixHandle, const std::vector<std::string>& savePath,
                                         std::int64_t from, std::int64_t to, std::int32_t crc32,
                                         const TaskCallback& callback) {
    QueueItem(resName, relativeUrlPath, {pathPrefixHandle, savePath, from, to, DownloadChecksum::Crc32(crc32)},
              callback, true);
}

void HttpDownloadManager::DownloadUrgent(const std::string& resName, const std::string& relativeUrlPath,
                                         std::int32_t pathPrefixHandle, const std::vector<std::string>& savePath,
                                         std::int64_t from, std::int64_t to, const std::string& md5,
                                         const TaskCallback& callback) {
    QueueItem(resName, relativeUrlPath, {pathPrefixHandle, savePath, from, to, DownloadChecksum::Md5(md5)}, callback,
              true);
}

void HttpDownloadManager::DownloadUrgent(const TaskPtr& task) {
    Guarded([&] {
        if (!task)
            return;
        DownloadUrgentImpl(
            task->GetResName(),
            [&] {
                task->IsUrgent = true;
                return task;
            },
            task->Callbacks());
    });
}

void HttpDownloadManager::DownloadUrgentImpl(const std::string& resName, const std::function<TaskPtr()>& make,
                                             const std::vector<TaskCallback>& callbacks) {
    {
        std::lock_guard lock(m_queueLock);
        TaskPtr existing;
        if (allTasks.TryGetValue(resName, existing)) {
            for (const auto& callback : callbacks)
                existing->RegistCallback(callback);
            PromoteToUrgentLocked(existing);
        } else {
            EnqueueLocked(make(), true);
            PreemptForUrgentLocked();
        }
    }
    wakeEvent->Wake();
    StartWorker();
}

void HttpDownloadManager::EnqueueLocked(const TaskPtr& task, bool requeue) {
    if (task->state.load() != TaskState::Waiting && !task->HasCallbacks())
        return; // nobody waits for it any more
    const std::string name = task->GetResName();
    allTasks.TryAdd(name, task);
    if (!queuedTasks.TryAdd(name, task))
        return; // already waiting
    if (task->IsUrgent.load())
        urgentQueue.push_back(task);
    else if (requeue)
        retryQueue.push_back(task);
    else
        normalQueue.push_back(task);
}

void HttpDownloadManager::EnqueueAllLocked(std::vector<TaskPtr>& tasks) {
    std::vector<TaskPtr> taken;
    taken.swap(tasks);
    for (const auto& task : taken)
        EnqueueLocked(task, true);
}

void HttpDownloadManager::RemoveFromFailedLocked(const TaskPtr& task) {
    EraseTask(failedTasks, task);
    EraseTask(netFailedTasks, task);
}

void HttpDownloadManager::RedownloadLocked(const TaskPtr& task) {
    task->CollectSize = true;
    const TaskState state = task->state.load();
    if (state == TaskState::Aborted || (state == TaskState::Finished && !task->IsSuccess.load())) {
        RemoveFromFailedLocked(task);
        EnqueueLocked(task, false);
    }
}

void HttpDownloadManager::PromoteToUrgentLocked(const TaskPtr& task) {
    const bool urgent = task->IsUrgent.load();
    switch (task->state.load()) {
    case TaskState::Waiting:
        if (urgent)
            return;
        task->IsUrgent = true;
        queuedTasks.TryRemove(task->GetResName()); // its old node is purged before that queue is grouped
        EnqueueLocked(task, true);
        PreemptForUrgentLocked();
        return;
    case TaskState::Running:
        if (urgent)
            return;
        if (auto owner = task->Owner())
            owner->Promote();
        task->IsUrgent = true;
        return;
    case TaskState::Finished:
        if (task->IsSuccess.load())
            return;
        task->IsUrgent = true;
        RemoveFromFailedLocked(task);
        // A success may have put the failed task back in the retry queue already. Its node there now belongs to
        // an urgent task and is purged before that queue is grouped, so the task must wait in the urgent queue
        // instead, as for the other states; an urgent task already waiting keeps its node.
        if (!urgent)
            queuedTasks.TryRemove(task->GetResName());
        EnqueueLocked(task, true);
        PreemptForUrgentLocked();
        return;
    case TaskState::Aborted:
        if (urgent)
            return;
        task->IsUrgent = true;
        RemoveFromFailedLocked(task);
        queuedTasks.TryRemove(task->GetResName());
        EnqueueLocked(task, true);
        PreemptForUrgentLocked();
        return;
    }
}

void HttpDownloadManager::PreemptForUrgentLocked() {
    if (runningTasks.empty())
        return;
    const std::int32_t maxThreads = MaxThreadCount();
    const std::int32_t needed = ThreadsInUseLocked() + DownloadGrouping::ThreadsForWholeUrgentQueue(urgentQueue);
    if (needed <= maxThreads)
        return;
    std::int32_t excess = needed - maxThreads;
    for (std::size_t i = runningTasks.size(); i-- > 0 && excess >= 1;) {
        CombinedPtr combined = runningTasks[i];
        if (combined->HasUrgent() || combined->IsFinished())
            continue;
        const std::int32_t threads = combined->ThreadCount();
        combined->Abort();
        for (const auto& task : combined->Tasks())
            EnqueueLocked(task, true);
        excess -= threads;
        combinedTasks.TryRemove(combined->Id());
        runningTasks.erase(runningTasks.begin() + static_cast<std::ptrdiff_t>(i));
        abortedTasks.push_back(std::move(combined));
    }
}

// --- control ---

void HttpDownloadManager::SetStatePair(State state, PauseStateReason reason) {
    m_statePair = static_cast<std::uint64_t>(static_cast<std::uint32_t>(state)) |
                  (static_cast<std::uint64_t>(static_cast<std::uint32_t>(reason)) << 32);
}

HttpDownloadManager::State HttpDownloadManager::CurState() const {
    return static_cast<State>(static_cast<std::int32_t>(m_statePair.load() & 0xffffffffu));
}

HttpDownloadManager::PauseStateReason HttpDownloadManager::PauseReason() const {
    return static_cast<PauseStateReason>(static_cast<std::int32_t>(m_statePair.load() >> 32));
}

void HttpDownloadManager::Start() {
    Guarded([&] {
        if (CurState() == State::Running)
            return;
        SetStatePair(State::Running, PauseStateReason::None);
        isDone = false;
        std::int64_t bytes = completedBytes.load();
        while (bytes < 0 && !completedBytes.compare_exchange_weak(bytes, 0)) {
        }
        {
            std::lock_guard lock(m_queueLock);
            EnqueueAllLocked(failedTasks);
            EnqueueAllLocked(netFailedTasks);
        }
        StartWorker();
    });
}

void HttpDownloadManager::Abort() {
    Guarded([&] {
        if (CurState() == State::Abort)
            return;
        SetStatePair(State::Abort, PauseStateReason::None);
        ProcessResults();
        std::lock_guard lock(m_queueLock);
        for (std::size_t i = runningTasks.size(); i-- > 0;) {
            CombinedPtr combined = runningTasks[i];
            // A finished one keeps its result for the next result step.
            if (combined->HasUrgent() || combined->IsFinished())
                continue;
            combined->Abort();
            for (const auto& task : combined->Tasks())
                failedTasks.push_back(task);
            combinedTasks.TryRemove(combined->Id());
            runningTasks.erase(runningTasks.begin() + static_cast<std::ptrdiff_t>(i));
            abortedTasks.push_back(std::move(combined));
        }
    });
}

void HttpDownloadManager::ClearAllTasks() {
    Abort();
    Guarded([&] {
        std::lock_guard lock(m_queueLock);
        for (const auto& combined : runningTasks)
            if (combined->HasUrgent())
                for (const auto& task : combined->Tasks())
                    task->CollectSize = false;
        auto dropNormal = [this](std::vector<TaskPtr>& list) {
            for (std::size_t i = list.size(); i-- > 0;) {
                const TaskPtr task = list[i];
                if (task->IsUrgent.load())
                    continue;
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                const std::string name = task->GetResName();
                allTasks.TryRemove(name);
                queuedTasks.TryRemove(name);
            }
        };
        dropNormal(netFailedTasks);
        dropNormal(failedTasks);
        completedBytes = -1;
        for (const auto& task : urgentQueue)
            task->CollectSize = false;
        for (TaskQueue* queue : {&retryQueue, &normalQueue}) {
            for (const auto& task : *queue) {
                if (task->IsUrgent.load())
                    continue;
                const std::string name = task->GetResName();
                allTasks.TryRemove(name);
                queuedTasks.TryRemove(name);
            }
            queue->clear();
        }
    });
}

void HttpDownloadManager::SetThreadLimit(std::int32_t threadNum) {
    const std::int32_t maxThreads = MaxThreadCount();
    threadLimit = (threadNum > 0 && threadNum < maxThreads) ? threadNum : maxThreads;
    std::lock_guard lock(m_queueLock);
    for (const auto& combined : runningTasks)
        if (!combined->HasUrgent())
            combined->SetThreadLimit(threadLimit.load());
}

void HttpDownloadManager::SetIsLimitSpeed(bool isLimit) {
    Guarded([&] {
        isLimitSpeed = isLimit;
        std::lock_guard lock(m_queueLock);
        for (const auto& combined : runningTasks)
            if (!combined->HasUrgent())
                combined->EnableSpeedLimit(isLimit);
    });
}

void HttpDownloadManager::SetLimitSpeed(std::int64_t speed) {
    Guarded([&] { HttpDownloader::SetLimitSpeed(speed); });
}

void HttpDownloadManager::SetAllowDownloadInBackground(bool allow) {
    if (allowBackground.load() == allow)
        return;
    allowBackground = allow;
    if (allow && CurState() == State::Running)
        MobilePlatformKeepAlive::TurnOn(KeepAliveText());
    else if (!allow)
        MobilePlatformKeepAlive::TurnOff();
    std::lock_guard lock(m_queueLock);
    for (const auto& combined : runningTasks)
        combined->SetAllowDownloadInBackground(allow);
}

void HttpDownloadManager::SetAllowCarrierDataNetworkDownload(bool allow) {
    Guarded([&] {
        if (allowCarrierData.load() == allow)
            return;
        allowCarrierData = allow;
        std::lock_guard lock(m_queueLock);
        for (const auto& combined : runningTasks)
            combined->SetAllowCarrierDataNetworkDownload(allow);
    });
}

void HttpDownloadManager::SetBaseUrlsFunc(BaseUrlsFunc baseUrlsFunc) {
    std::lock_guard lock(m_queueLock);
    urlCache = UrlListCache(std::move(baseUrlsFunc));
}

HttpDownloadManager::UrlList HttpDownloadManager::GetUrlList(const std::string& relativeUrlPath) {
    std::lock_guard lock(m_queueLock);
    return urlCache.GetUrlList(relativeUrlPath);
}

// --- queries ---

std::int64_t HttpDownloadManager::CompleteSize() {
    std::lock_guard lock(sizeLock);
    const std::int64_t completed = completedBytes.load();
    std::int64_t running = 0;
    combinedTasks.ForEachValue([&](const CombinedPtr& combined) {
        double collected = 0, total = 0;
        for (const auto& task : combined->Tasks()) {
            const auto size = static_cast<double>(task->TargetSize());
            total += size;
            if (task->CollectSize.load())
                collected += size;
        }
        if (collected == 0)
            return;
        if (combined->IsFinished() && combined->IsSuccess())
            running += static_cast<std::int64_t>(collected);
        else if (collected == total)
            running += combined->DownloadedSize();
        else
            running += static_cast<std::int64_t>(
                std::ceil(static_cast<double>(combined->DownloadedSize()) * collected / total));
    });
    return running + (completed >= 0 ? completed : 0);
}

std::string HttpDownloadManager::SucNotificationStr() const {
    std::lock_guard lock(m_textLock);
    return sucNotificationStr;
}
void HttpDownloadManager::SetSucNotificationStr(const std::string& value) {
    std::lock_guard lock(m_textLock);
    sucNotificationStr = value;
}
std::string HttpDownloadManager::FailNotificationStr() const {
    std::lock_guard lock(m_textLock);
    return failNotificationStr;
}
void HttpDownloadManager::SetFailNotificationStr(const std::string& value) {
    std::lock_guard lock(m_textLock);
    failNotificationStr = value;
}
void HttpDownloadManager::SetKeepAliveNotificationStr(const std::string& str) {
    std::lock_guard lock(m_textLock);
    keepAliveNotificationStr = str;
}
std::string HttpDownloadManager::KeepAliveText() const {
    std::lock_guard lock(m_textLock);
    return keepAliveNotificationStr;
}

bool HttpDownloadManager::IsInBackground() const {
    return inBackground.load() && HttpDownloader::IsInBackGround();
}

std::int32_t HttpDownloadManager::MaxThreadCount() {
    return DownloadGrouping::MaxThreadCount();
}

HttpDownloadManager::QueueCounts HttpDownloadManager::Counts() {
    QueueCounts counts;
    std::lock_guard lock(m_queueLock);
    counts.normal = normalQueue.size();
    counts.retry = retryQueue.size();
    counts.urgent = urgentQueue.size();
    counts.queued = queuedTasks.Count();
    counts.running = runningTasks.size();
    for (const auto& combined : runningTasks)
        if (combined->IsFinished())
            ++counts.finishedUnprocessed;
    counts.netFailed = netFailedTasks.size();
    counts.failed = failedTasks.size();
    counts.all = allTasks.Count();
    return counts;
}

// --- application hooks ---

void HttpDownloadManager::OnApplicationFocus(bool focus) {
    inBackground = !focus;
    // Back in the foreground: a background hold-off ends now rather than at its next step.
    if (focus)
        wakeEvent->Wake();
}

void HttpDownloadManager::OnApplicationQuit() {
    isQuitting = true;
    HttpDownloader::SetInvokeCallback(false);
    wakeEvent->Wake();
}

// --- forwarding ---

void HttpDownloadManager::SetKeepAliveMusicVolum(float volum) {
    MobilePlatformKeepAlive::SetMusicVolume(volum);
}
void HttpDownloadManager::SetCustomKeepAliveMusicClips(const std::string&) {
    MobilePlatformKeepAlive::GenAndroidJavaClass();
}
void HttpDownloadManager::SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r,
                                                   std::int32_t g, std::int32_t b) {
    MobilePlatformKeepAlive::SetNotificationSmallIcon(name, type, r, g, b);
    HttpDownloader::SetNotificationSmallIcon(name, type, r, g, b);
}
void HttpDownloadManager::SetNetworkStatusObseverUrls(const std::string&) {}
void HttpDownloadManager::TryCheckNotificationPermission(const std::function<void(bool)>& callback) {
    HttpDownloader::TryCheckNotificationPermission(callback);
}
void HttpDownloadManager::JumpNotificationPermissionSetting() {
    HttpDownloader::JumpNotificationPermissionSetting();
}
std::int32_t HttpDownloadManager::ShowNotification(const std::string& str) {
    return HttpDownloader::ShowNotification(str);
}
std::int32_t HttpDownloadManager::ShowNotification(std::int32_t id, const std::string& str) {
    return HttpDownloader::ShowNotification(id, str);
}
std::int32_t HttpDownloadManager::ShowProgressNotification(const std::string& title, const std::string& desc,
                                                           std::int32_t max, std::int32_t progress,
                                                           bool indeterminate) {
    return HttpDownloader::ShowProgressNotification(MobilePlatformKeepAlive::GetKeepAliveNotificationId(), title, desc,
                                                    max, progress, indeterminate);
}
void HttpDownloadManager::CancelNotification(std::int32_t id) {
    HttpDownloader::CancelNotification(id);
}
void HttpDownloadManager::CancelNotification() {
    HttpDownloader::CancelNotification(MobilePlatformKeepAlive::GetKeepAliveNotificationId());
}
std::int32_t HttpDownloadManager::SetDownloadPathPrefix(const std::string& pathPrefix) {
    return HttpDownloader::SetDownloadPathPrefix(pathPrefix);
}
void HttpDownloadManager::RemoveDownloadPathPrefix(std::int32_t pathPrefixHandle) {
    HttpDownloader::RemoveDownloadPathPrefix(pathPrefixHandle);
}
void HttpDownloadManager::CheckUrlMultipleRangeSupportCount(const std::vector<std::string>& urls,
                                                            const std::optional<Core::Action>& callback) {
    HttpDownloader::CheckUrlMultipleRangeSupportCount(urls, callback);
}

void HttpDownloadManager::LogErrorMsg(const std::string& msg) {
    HttpDownloadLog::LogErrorMsg(msg);
}
void HttpDownloadManager::LogWarningMsg(const std::string& msg) {
    HttpDownloadLog::LogWarningMsg(msg);
}
void HttpDownloadManager::LogInfoMsg(const std::string& msg) {
    HttpDownloadLog::LogInfoMsg(msg);
}
void HttpDownloadManager::InitLogModule() {
    HttpDownloadLog::InitLogModule();
}

} // namespace Vorex::Framework::Http::HttpDownloader
