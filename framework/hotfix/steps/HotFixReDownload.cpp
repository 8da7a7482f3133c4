/*
 * Keeps a queue of whole-file downloads and runs it from the main thread. RedownloadFailed turns
 * failed changes into tasks, StartTasks starts them while slots are free, and each finished
 * download comes back through the main-thread queue to TaskDone, which frees its slot and starts
 * the next. The stored error acts as a latch: once set, TaskDone and StartTasks do nothing until
 * RedownloadFailed clears it. Stopped tasks move to abortedTasks, which owns them until their
 * downloaders have ended.
 */
#include "framework/hotfix/steps/HotFixReDownload.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <exception>
#include <utility>

#include "framework/core/base/TextFormat.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/HttpBridge.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/core/service/http/IDefaultHttpDownloader.h"
#include "framework/core/utility/PathUtil.h"
#include "framework/core/utility/UriUtil.h"
#include "framework/hotfix/base/HotfixPaths.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/service/HotfixService.h"
#include "framework/hotfix/steps/DownloadErrors.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Hotfix {

using Core::FileSystem::VFileSystem;

// A task stopped while still waiting is idle at once, since its download never started. A running
// one counts as idle only after its abort has finished.
bool HotFixReDownloadTask::IsIdle() const {
    return !downloader || state != ReDownloadTaskState::Downloading ||
           (downloader->IsAbort() && !downloader->IsAborting());
}

HotFixReDownload::HotFixReDownload(HotfixService& service_, SuccessHandler onSuccess_, ErrorHandler onError_)
    : service(service_), onSuccess(std::move(onSuccess_)), onError(std::move(onError_)) {
    Core::Service::HttpBridge::GenAndroidJavaClass();
    m_quitHandler = Core::Action(this, [this] { OnQuit(); });
    Core::VorexCore::Instance().RegisterOnApplicationQuit(m_quitHandler);
}

HotFixReDownload::~HotFixReDownload() {
    Dispose();
    *m_alive = false;
}

// May be called in the middle of a pass; running downloads are left alone. If a and b are pending
// and the list now holds a, b and c, only c gets a task.
void HotFixReDownload::RedownloadFailed() {
    error = HotfixError::Null;
    const std::vector<std::string> bases = service.PatchDownloadUrls();
    HFPatchInfo* info = service.HFProgressInfo();
    if (!info)
        return;
    for (const DiffInfo& change : info->GetFailedPatchTaskList()) {
        if (!pendingPaths.insert(change.virtualPath).second)
            continue;
        if (tasks.count(change.virtualPath))
            continue;
        auto task = CreateTask(change, bases);
        tasks.emplace(change.virtualPath, task);
        waiting.push_back(std::move(task));
    }
    StartTasks();
}

std::shared_ptr<HotFixReDownloadTask> HotFixReDownload::CreateTask(const DiffInfo& change,
                                                                   const std::vector<std::string>& bases) {
    auto task = std::make_shared<HotFixReDownloadTask>();
    task->diffInfo = change;
    std::vector<std::string> urls;
    // One address per base, all for the same file.
    for (const std::string& base : bases)
        urls.push_back(Core::UriUtil::CombineUri({base, change.downloadUrl, change.virtualPath}));
    task->tempVirtualPath = std::string(HotfixPaths::PatchTempFolder) + "/" + change.virtualPath;
    const std::string savePath =
        Framework::PathUtil::FormatPathSeparator(HotfixPaths::WritableRealPath(task->tempVirtualPath)) +
        HotfixPaths::TempFileSuffix;
    task->onDone = [this](HotfixError code, HotFixReDownloadTask& t) { TaskDone(code, t); };
    // Weak, because the task owns the downloader and the downloader is given this callback; a
    // shared pointer would keep both alive forever.
    std::weak_ptr<HotFixReDownloadTask> weakTask = task;
    std::weak_ptr<bool> alive = m_alive;
    // The size is passed as a last index: a file of 1000 bytes gives 0 and 999.
    task->downloader = Core::Service::ServiceFactory::GetDefaultHttpDownloaderSingle(
        urls, -1, {savePath}, 0, change.fileSize - 1, change.fileMd5, 0, -1, false, [weakTask, alive](bool success) {
            // On the downloader's thread: keep the result and hand the completion to the main thread.
            if (const auto t = weakTask.lock())
                t->success = success;
            if (Core::VorexCore::IsApplicationQuit())
                return;
            try {
                Core::VorexCore::Instance().AddMainThreadTask([weakTask, alive] {
                    const auto t = weakTask.lock();
                    const auto manager = alive.lock();
                    // onDone holds a plain pointer to the manager, so this check has to come
                    // before it is called.
                    if (!t || !manager || !*manager)
                        return;
                    // Set for aborted tasks too, which makes them idle for AllAbortedStopped.
                    t->state = ReDownloadTaskState::Done;
                    HotfixError code = HotfixError::Null;
                    if (t->success) {
                        // Dropping the suffix only after success means that a file under the plain
                        // name was fetched completely.
                        VFileSystem::MoveOuterPackageFile(t->tempVirtualPath + HotfixPaths::TempFileSuffix,
                                                          t->tempVirtualPath, true);
                    } else {
                        // The error is read before the downloader is disposed and released below.
                        const auto e = t->downloader ? t->downloader->TopPriorityError()
                                                     : Core::Service::Http::ErrorType::Exception;
                        code = HotfixErrorOf(e);
                        if (t->downloader) {
                            t->downloader->Dispose();
                            t->downloader.reset();
                        }
                        HotfixLogger::LogError(
                            {Core::FormatNumbered(kReDownloadError, {t->diffInfo.virtualPath, DownloadErrorName(e)})});
                    }
                    t->onDone(code, *t);
                });
            } catch (const std::exception& e) {
                Platform::Log::Exception(e); // nothing may leave the downloader's thread
            }
        });
    task->downloader->SetOverrideRetryCountLimit(6);
    task->downloader->SetAllowDownloadInBackground(true);
    task->downloader->SetAllowCarrierDataNetworkDownload(true);
    return task;
}

// With 25 waiting tasks the first call starts 10. Each success then lowers runningCount to 9 and
// lets one more start.
void HotFixReDownload::StartTasks() {
    while (error == HotfixError::Null && !waiting.empty() && runningCount < kMaxRunning) {
        auto task = waiting.front();
        waiting.pop_front();
        ++runningCount;
        task->downloader->StartDownLoad();
        // Cannot overwrite Done: the completion is queued to the main thread, which is busy here.
        task->state = ReDownloadTaskState::Downloading;
    }
}

void HotFixReDownload::TaskDone(HotfixError code, HotFixReDownloadTask& task) {
    // After a stop, the maps and the count are already reset, so a late completion must not touch
    // them.
    if (disposed.load() || error != HotfixError::Null)
        return;
    // The map entry is erased below while `task` is still used, so this holds a reference until
    // the end.
    const auto keep = tasks.count(task.diffInfo.virtualPath) ? tasks[task.diffInfo.virtualPath] : nullptr;
    pendingPaths.erase(task.diffInfo.virtualPath);
    tasks.erase(task.diffInfo.virtualPath);
    if (runningCount > 0)
        --runningCount;
    if (code != HotfixError::Null) {
        // The failed task has already left the map, so only the others are aborted. Its path stays
        // in the model's failed list, and the next RedownloadFailed can pick it up again.
        StopAll();
        error = code;
        onError(code);
        return;
    }
    StartTasks();
    // Called last, after the free slot is filled, so no member is used once the handler has run.
    onSuccess(task.diffInfo, task.tempVirtualPath);
}

// Abort may not end a download at once, so the tasks move to abortedTasks instead of being
// destroyed. Waiting tasks are in the map as well and move with the rest.
void HotFixReDownload::StopAll() {
    for (auto& [path, task] : tasks) {
        if (task->downloader)
            task->downloader->Abort();
        abortedTasks.push_back(task);
    }
    tasks.clear();
    waiting.clear();
    pendingPaths.clear();
    runningCount = 0;
}

// Polled by the patch step before it fails. With nothing aborted it returns true at once;
// otherwise the last idle task releases the whole list.
bool HotFixReDownload::AllAbortedStopped() {
    for (const auto& task : abortedTasks)
        if (!task->IsIdle())
            return false;
    abortedTasks.clear();
    return true;
}

void HotFixReDownload::Dispose() {
    // The step's end, the destructor and the quit handler can all get here; only the first call
    // does the work.
    if (disposed.exchange(true))
        return;
    StopAll();
    if (!Core::VorexCore::IsApplicationQuit())
        Core::VorexCore::Instance().UnRegisterOnApplicationQuit(m_quitHandler);
    // Dispose also runs from the destructor, where an escaping exception would end the program.
    try {
        Core::Service::HttpBridge::DisposeAndroidJavaClass();
    } catch (const std::exception& e) {
        HotfixLogger::LogError({e.what()});
    }
}

void HotFixReDownload::OnQuit() {
    // Callbacks are switched off before the downloads are aborted.
    Core::Service::HttpBridge::SetInvokeCallback(false);
    Dispose();
}

} // namespace Vorex::Framework::Hotfix
