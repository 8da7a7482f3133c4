/*
 * Runs a group of tasks as one download and carries the outcome back to them. Create links both
 * sides and applies the urgent settings, Start installs the completion handler, and OnFinish
 * copies the result into the tasks and wakes the worker; Abort and Dispose cut that path off.
 * Tasks and download hold shared pointers to each other, so they keep one another alive until
 * Dispose or a change of owner breaks the cycle. The lock is not recursive: code that holds it
 * must use SetStateLocked and must not call a member that locks, such as SetState or Error.
 */
#include "framework/http/manager/CombinedTask.h"

#include <stdexcept>
#include <utility>

#include "framework/http/downloader/DownloadArgPool.h"
#include "framework/http/downloader/HttpDownloadLog.h"
#include "framework/http/downloader/HttpDownloader.h"
#include "framework/http/manager/DownloadGrouping.h"

namespace Vorex::Framework::Http::HttpDownloader {

CombinedTask::CombinedTask(std::uint32_t id, TaskList tasks, std::int32_t threadLimit,
                           std::shared_ptr<Platform::Sleeper> wakeEvent)
    : id(id), threadLimit(threadLimit), tasks(std::move(tasks)), wakeEvent(std::move(wakeEvent)) {}

std::shared_ptr<CombinedTask> CombinedTask::Create(std::uint32_t id, const std::vector<std::string>& urls,
                                                   TaskList tasks, const Settings& settings,
                                                   std::shared_ptr<Platform::Sleeper> wakeEvent) {
    // The constructor is private, which rules out std::make_shared. The shared pointer must exist
    // before the loop below can hand it to the tasks as their owner.
    std::shared_ptr<CombinedTask> combined(
        new CombinedTask(id, std::move(tasks), settings.threadLimit, std::move(wakeEvent)));
    combined->SetState(TaskState::Waiting);
    for (const auto& task : combined->tasks)
        task->SetOwner(combined);

    const bool urgent = combined->HasUrgent();
    auto arg = DownloadArgPool::GetDownloadArg();
    arg->sourceUrls = urls;
    arg->threadLimit = combined->ThreadCount();
    arg->enableSpeedLimit = settings.limitSpeed && !urgent;
    arg->items.reserve(combined->tasks.size());
    // The getters behind Item are read here once, so the download works with the ranges and
    // checksums as they are at this moment.
    for (const auto& task : combined->tasks)
        arg->items.push_back(task->Item());
    combined->downloader = std::make_shared<HttpDownloader>(arg);
    bool allowBackground = settings.allowBackground;
    bool allowCarrierData = settings.allowCarrierData;
    // One urgent task lifts the restrictions for the whole group, whatever the settings say.
    if (urgent) {
        combined->downloader->SetOverrideRetryCountLimit(kUrgentRetryCountLimit);
        allowBackground = allowCarrierData = true;
    }
    combined->downloader->SetAllowDownloadInBackground(allowBackground);
    combined->downloader->SetAllowCarrierDataNetworkDownload(allowCarrierData);
    return combined;
}

std::uint32_t CombinedTask::TakeId(std::uint32_t& nextCombinedId) {
    // With the counter at 4294967295, this call returns 0 and leaves 1 for the next one.
    if (nextCombinedId == 0xFFFFFFFFu)
        nextCombinedId = 0;
    return nextCombinedId++;
}

CombinedTask::~CombinedTask() {
    // An exception that left a destructor would end the process, so it is logged instead.
    try {
        Dispose();
    } catch (const std::exception& e) {
        HttpDownloadLog::LogErrorMsg(HttpDownloadLog::ExceptionText(e));
    }
}

void CombinedTask::ThrowIfDisposed() const {
    if (disposed.load())
        throw std::logic_error(kDisposedMessage);
}

bool CombinedTask::HasUrgent() const {
    for (const auto& task : tasks)
        if (task->IsUrgent.load())
            return true;
    return false;
}

bool CombinedTask::IsAborting() const {
    std::lock_guard lock(m_lock);
    return !isSuccess.load() && state.load() == TaskState::Aborted && downloader && downloader->IsAborting();
}

std::int64_t CombinedTask::TotalSize() const {
    std::int64_t total = 0;
    for (const auto& task : tasks)
        total += task->TargetSize();
    return total;
}

std::int32_t CombinedTask::ThreadCount() const {
    return DownloadGrouping::ThreadCountFor(TotalSize(), HasUrgent(), threadLimit.load());
}

ErrorType CombinedTask::Error() const {
    // OnFinish stores the error before it sets isSuccess, so a reader that sees success here
    // without the lock also finds the matching error.
    if (isSuccess.load())
        return error.load();
    std::lock_guard lock(m_lock);
    return downloader ? downloader->TopPriorityError() : error.load();
}

std::int64_t CombinedTask::DownloadedSize() const {
    std::lock_guard lock(m_lock);
    return downloader ? downloader->DownloadedSize() : 0;
}

void CombinedTask::Start() {
    ThrowIfDisposed();
    std::lock_guard lock(m_lock);
    // Only success or a running state stops a start; a failed download passes this check, and its
    // old error is cleared below.
    if (isSuccess.load() || state.load() == TaskState::Running)
        return;
    SetStateLocked(TaskState::Running);
    error = ErrorType::None;
    // The completion arrives on the binding's thread; a weak reference lets a released download ignore it.
    std::weak_ptr<CombinedTask> weak = weak_from_this();
    // The state is already Running and the handler is in place before the download starts, so even
    // an immediate completion is accepted. One that arrives on another thread waits in OnFinish
    // until this method releases the lock.
    downloader->Arg()->SetCallback([weak](bool success) {
        if (auto self = weak.lock())
            self->OnFinish(success);
    });
    downloader->StartDownLoad();
}

void CombinedTask::OnFinish(bool success) {
    {
        std::lock_guard lock(m_lock);
        // An abort (or disposal) that came first wins: its tasks have been handed elsewhere already.
        if (disposed.load() || state.load() != TaskState::Running)
            return;
        error = downloader->TopPriorityError();
        isSuccess = success;
        if (auto arg = downloader->Arg())
            arg->SetCallback(nullptr);
        // The results are written before the state turns to Finished, so whoever sees Finished on
        // a task can rely on its error and success values.
        for (const auto& task : tasks) {
            task->TopPriorityError = error.load();
            task->IsSuccess = success;
        }
        SetStateLocked(TaskState::Finished);
    }
    // Hand-off to the worker: it reads the state under its queue lock and delivers the results.
    wakeEvent->Wake();
}

void CombinedTask::Abort() {
    ThrowIfDisposed();
    std::lock_guard lock(m_lock);
    // A success is final: aborting after it changes nothing, and the tasks keep their Finished
    // state.
    if (isSuccess.load() || state.load() == TaskState::Aborted)
        return;
    SetStateLocked(TaskState::Aborted);
    downloader->Abort();
    if (auto arg = downloader->Arg())
        arg->SetCallback(nullptr);
}

void CombinedTask::Promote() {
    ThrowIfDisposed();
    // The caller must not have marked the new task urgent yet, or HasUrgent would end the call
    // here and the download would keep its normal settings.
    if (isSuccess.load() || HasUrgent())
        return;
    const std::int32_t n = ThreadCount();
    std::lock_guard lock(m_lock);
    // The count is 0 or less when the configured limit is; the download then keeps the thread
    // limit it has.
    if (n > 0)
        downloader->SetThreadLimit(n);
    downloader->EnableSpeedLimit(false);
    downloader->SetOverrideRetryCountLimit(kUrgentRetryCountLimit);
    downloader->SetAllowDownloadInBackground(true);
    downloader->SetAllowCarrierDataNetworkDownload(true);
}

void CombinedTask::SetThreadLimit(std::int32_t n) {
    ThrowIfDisposed();
    if (HasUrgent() || isSuccess.load())
        return;
    // Stored before ThreadCount is called, because that reads it. For 24 MiB the size allows 3
    // threads, so a limit of 2 gives 2 and a limit of 5 gives 3.
    threadLimit = n;
    const std::int32_t count = ThreadCount();
    std::lock_guard lock(m_lock);
    if (count > 0)
        downloader->SetThreadLimit(count);
}

void CombinedTask::EnableSpeedLimit(bool enable) {
    ThrowIfDisposed();
    if (HasUrgent() || isSuccess.load())
        return;
    std::lock_guard lock(m_lock);
    downloader->EnableSpeedLimit(enable);
}

void CombinedTask::SetAllowDownloadInBackground(bool allow) {
    ThrowIfDisposed();
    // A group with an urgent task stays allowed even when the caller passes false.
    const bool value = allow || HasUrgent();
    std::lock_guard lock(m_lock);
    downloader->SetAllowDownloadInBackground(value);
}

void CombinedTask::SetAllowCarrierDataNetworkDownload(bool allow) {
    ThrowIfDisposed();
    const bool value = allow || HasUrgent();
    std::lock_guard lock(m_lock);
    downloader->SetAllowCarrierDataNetworkDownload(value);
}

void CombinedTask::SetMinMaxClipSize(std::int64_t minClipSize, std::int64_t maxClipSize) {
    ThrowIfDisposed();
    std::lock_guard lock(m_lock);
    downloader->SetMinMaxClipSize(minClipSize, maxClipSize);
}

void CombinedTask::SetState(TaskState value) {
    std::lock_guard lock(m_lock);
    SetStateLocked(value);
}

// The caller must hold m_lock, so that the download and its tasks change state together with
// respect to other state changes.
void CombinedTask::SetStateLocked(TaskState value) {
    state = value;
    for (const auto& task : tasks)
        task->state = value;
}

void CombinedTask::Dispose() {
    std::shared_ptr<HttpDownloader> released;
    TaskList list;
    {
        std::lock_guard lock(m_lock);
        // The exchange lets just one caller do the release; a later call, such as the destructor's
        // after an explicit Dispose, returns at once.
        if (disposed.exchange(true))
            return;
        released = std::move(downloader);
        list = std::move(tasks);
        if (released)
            if (auto arg = released->Arg())
                arg->SetCallback(nullptr);
    }
    // Must come before the list goes back to its pool, since the move below gives the tasks away.
    for (const auto& task : list)
        task->ClearOwnerIf(this);
    TaskListPool::Return(std::move(list));
    // Outside the lock: releasing waits for the native download's thread, which may be waiting for this lock in
    // its completion handler.
    if (released)
        released->Dispose();
}

} // namespace Vorex::Framework::Http::HttpDownloader
