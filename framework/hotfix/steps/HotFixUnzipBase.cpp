/*
 * Turns the archives recorded for the current version into a queue of workers and runs them one at
 * a time. Run builds the queue, UnzipNext starts its front item, and the worker's completion is
 * posted to the main thread, where ItemCompleted checks the result, merges the manifest and calls
 * UnzipNext again until the queue is empty. The queue, the current item and the byte counters
 * belong to the main thread; the worker's callback touches them only from a posted task. The two
 * derived classes at the end add the events sent around each item.
 */
#include "framework/hotfix/steps/HotFixUnzipBase.h"

#include <exception>
#include <filesystem>
#include <string>
#include <utility>

#include "framework/core/await/WaitForTrigger.h"
#include "framework/core/base/TextFormat.h"
#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/hotfix/base/HotfixPaths.h"
#include "framework/hotfix/model/DiffInfo.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/patch/HDiffPatch.h"
#include "framework/hotfix/service/HotfixService.h"
#include "framework/hotfix/steps/HotFixRequestPatchData.h"
#include "framework/hotfix/unzip/ArchiveUnzipWorker.h"
#include "framework/hotfix/unzip/ZipUnzipWorker.h"
#include "framework/hotfix/version/ResVersionData.h"
#include "platform/async/Routine.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Hotfix {

using Core::FormatNumbered;
using Core::FileSystem::VFileSystem;

namespace {

// The path is the same for every archive, so one manifest has to be read and deleted before the
// next archive is started.
std::string ManifestVirtualPath() {
    return std::string(HotfixPaths::UnzipTempFolder) + "/" + HDiffPatch::ManifestFileName;
}

// Gives the last path component, for example "x.zip" for "a/b/x.zip".
std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

// Also the restart point after a wait for disk space, so the counters, the queue and the current
// item are rebuilt from the progress record. Clearing the current item also makes a late
// completion of an earlier run stale.
void HotFixUnzipBase::Run() {
    ReportProgress(0, 1);
    totalBytes = 0;
    finishedBytes = 0;
    queue.clear();
    current.reset();
    ResVersionData* data = service.ResVersion();
    if (!data || !data->hFPatchInfo) {
        Fail(HotfixError::NoResVersionData, HotFixRequestPatchData::kNoResVersionData);
        return;
    }
    UnzipErrorFlags error = UnzipErrorFlags::None;
    for (const UnzipTask& task : data->hFPatchInfo->GetUnFinishedUnzipTask()) {
        // One missing archive fails the whole step before anything is unpacked: if the second of
        // three is absent, the worker already queued for the first is dropped unstarted.
        if (!Platform::FileSystem::Exists(task.PatchPath)) {
            error = UnzipErrorFlags::ArchiveNotExist;
            break;
        }
        std::shared_ptr<IUnzipWorker> worker;
        // Every type other than ZSTD goes to the zip worker.
        if (task.PatchCompressType == HotfixPatchCompressType::ZSTD)
            worker = std::make_shared<ArchiveUnzipWorker>(task.PatchPath);
        else
            worker = std::make_shared<ZipUnzipWorker>(task.PatchPath, -1);
        // The total is complete before the first worker starts, so the progress denominator stays
        // fixed during a run.
        totalBytes += worker->TotalSize();
        queue.push_back(UnzipQueueItem{task.ResVersion, task.PackageName, task.PatchPath, task.UnzipPath, worker});
    }
    if (error != UnzipErrorFlags::None) {
        queue.clear();
        Fail(HotfixError::UnzipError, FormatNumbered(kGenerateQueueError, {UnzipErrorFlagsName(error)}));
        return;
    }
    UnzipNext();
}

void HotFixUnzipBase::UnzipNext() {
    // Reached after the last archive, and at once when the record lists none; both count as
    // success.
    if (queue.empty()) {
        ReportProgress(1, 1);
        Succeed();
        return;
    }
    // A fresh copy for each start. Its address identifies this start to the completion check, and
    // it stays valid when the front is erased; the worker itself is shared with the queue's item.
    current = std::make_shared<UnzipQueueItem>(queue.front());
    OnItemStart(*current);
    // The callback is handed to a worker that the step itself owns through the item, so strong
    // references in it could form a cycle and keep both alive. The raw this is used only after the
    // lock has shown that the step still exists.
    std::weak_ptr<HotfixStepBase> weak = weak_from_this();
    std::weak_ptr<UnzipQueueItem> item = current;
    current->Worker->Setup(current->UnzipPath,
                           [this, weak, item] {
                               // On a worker thread (or at once for a worker with an error): hand the completion to the
                               // main thread.
                               if (Core::VorexCore::IsApplicationQuit())
                                   return;
                               try {
                                   // Posting also covers a worker that completes inside Setup or
                                   // Start: the item is not completed and reset while UnzipNext is
                                   // still using it.
                                   Core::VorexCore::Instance().AddMainThreadTask([this, weak, item] {
                                       const auto alive = weak.lock();
                                       // A step that ran again meanwhile has another current item: this completion is
                                       // stale.
                                       if (alive && current && current == item.lock())
                                           ItemCompleted();
                                   });
                               } catch (const std::exception& e) {
                                   // Keeps a failure to post from travelling up into the worker's
                                   // own code.
                                   Platform::Log::Exception(e);
                               }
                           },
                           {}, {});
    current->Worker->Start();
}

void HotFixUnzipBase::ItemCompleted() {
    const auto keep = shared_from_this();
    // The end event goes out before the manifest is looked at, so a success event means that the
    // archive was extracted, not that its changes were merged. A full disk sends the failure event
    // too, although the step then waits and runs again.
    OnItemEnd(*current);
    // The reference survives the resets of the current item below, because the queue's front
    // shares the worker until it is erased.
    IUnzipWorker& worker = *current->Worker;
    const UnzipErrorFlags top = worker.TopPriorityError();
    // Tested ahead of the other errors because it is the one that leads to a wait and a new run
    // instead of a failure.
    if (top == UnzipErrorFlags::HardDiskFull) {
        WaitForSpace();
        return;
    }
    if (top != UnzipErrorFlags::None) {
        const UnzipErrorFlags flags = worker.ErrorFlags();
        current.reset();
        Fail(HotfixError::UnzipError,
             FormatNumbered(kTopPriorityError, {StepName(), UnzipErrorFlagsName(top), UnzipErrorFlagsName(flags),
                                                UnzipErrorFlagsName(worker.TopPriorityError())}));
        return;
    }
    const std::string manifest = ManifestVirtualPath();
    if (!VFileSystem::Exists(manifest)) {
        current.reset();
        Fail(HotfixError::UnzipError, kUnzipEmpty);
        return;
    }
    // Looked up again, since the extraction ran across frames and the pointer from Run was not
    // kept.
    ResVersionData* data = service.ResVersion();
    if (!data || !data->hFPatchInfo) {
        current.reset();
        Fail(HotfixError::NoResVersionData, HotFixRequestPatchData::kNoResVersionData);
        return;
    }
    if (!VFileSystem::ExistsFile(manifest)) {
        current.reset();
        Fail(HotfixError::UnzipError, FormatNumbered(kManifestNotExist, {StepName()}));
        return;
    }
    DiffData diff;
    try {
        // Parsing and the path checks finish before the progress record is touched, so a broken
        // manifest leaves the archive recorded as not unpacked.
        diff = DiffData::FromJson(VFileSystem::ReadAllText(manifest));
    } catch (const std::exception& e) {
        current.reset();
        Fail(HotfixError::UnzipError, kManifestUnreadable + std::string(e.what()));
        return;
    }
    // The records name the files the patch step deletes and writes: every path must stay a virtual path.
    for (const DiffInfo& record : diff.diffInfos) {
        try {
            // Refusal arrives as an exception. If the third of five records is refused, the first
            // two are not merged either.
            Core::FileSystem::VirtualPath::Check(record.virtualPath);
        } catch (const std::exception&) {
            current.reset();
            Fail(HotfixError::UnzipError, kManifestRecordRefused + record.virtualPath);
            return;
        }
    }
    // The changes are recorded before the archive is marked finished. In the reverse order, a stop
    // between the two calls would lose them, as the next run would no longer unpack this archive.
    data->hFPatchInfo->StartPatch(diff.diffInfos, current->ResVersion);
    data->hFPatchInfo->FinishUnzip(current->PatchPath);
    // Merged and recorded: the next archive must bring its own manifest.
    VFileSystem::DeleteFile(manifest);
    // Added before the erase, which drops the queue's share of the worker.
    finishedBytes += worker.TotalSize();
    queue.erase(queue.begin());
    current.reset();
    UnzipNext();
}

void HotFixUnzipBase::WaitForSpace() {
    // Archives already merged have left the record: the run after the wait unpacks only the rest.
    WaitForFreeSpace(totalBytes - current->Worker->ExtractedSize(), [this] { Run(); });
}

// Adds the running worker's bytes to those of finished archives: with archives of 30 and 70 bytes,
// 20 bytes into the second it reports 50 of 100. Nothing is reported while no item is current.
void HotFixUnzipBase::Tick() {
    if (current)
        ReportProgress(current->Worker->ExtractedSize() + finishedBytes, totalBytes);
}

// The recorded sub-step moves on to Patch only after a success; a failed end leaves it unchanged
// for the next run.
void HotFixUnzipBase::OnEnd(bool success) {
    if (!success)
        return;
    if (ResVersionData* data = service.ResVersion(); data && data->hFPatchInfo)
        data->hFPatchInfo->EnterStep(PatchSubStep::Patch);
}

// The start event carries version and package joined, such as "1.2_base", while the end events
// carry the version alone.
void HotfixUnzip::OnItemStart(const UnzipQueueItem& item) {
    service.InvokeOnUnzipStart(item.ResVersion + "_" + item.PackageName);
}

void HotfixUnzip::OnItemEnd(const UnzipQueueItem& item) {
    const UnzipErrorFlags top = item.Worker->TopPriorityError();
    // The event takes 32 bits, which hold about 24 days of milliseconds.
    const auto ms = static_cast<std::int32_t>(item.Worker->ElapsedMilliseconds());
    if (top == UnzipErrorFlags::None)
        service.InvokeOnUnzipSuc(item.ResVersion, ms);
    else
        service.InvokeOnUnzipFail(item.ResVersion, FileNameOf(item.PatchPath), UnzipErrorFlagsName(top), ms);
}

void HotFixCheckAndFinishLastHotfix::OnItemStart(const UnzipQueueItem& item) {
    service.InvokeOnCheckAndFinishLastHotfixStart(item.ResVersion + "_" + item.PackageName);
}

// Mirrors HotfixUnzip with its own events; the failure event here has no archive file name.
void HotFixCheckAndFinishLastHotfix::OnItemEnd(const UnzipQueueItem& item) {
    const UnzipErrorFlags top = item.Worker->TopPriorityError();
    const auto ms = static_cast<std::int32_t>(item.Worker->ElapsedMilliseconds());
    if (top == UnzipErrorFlags::None)
        service.InvokeOnCheckAndFinishLastHotfixSuc(item.ResVersion, ms);
    else
        service.InvokeOnCheckAndFinishLastHotfixFail(item.ResVersion, UnzipErrorFlagsName(top), ms);
}

} // namespace Vorex::Framework::Hotfix
