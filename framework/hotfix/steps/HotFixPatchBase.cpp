/*
 * Runs one patch step as a loop that rereads the model's unfinished and failed lists at each
 * stage. Run applies the checksum record, RunExecutor hands the unfinished changes to the pool,
 * AfterExecutor passes failed ones to the re-downloader, and TryComplete ends the step once both
 * lists are empty. A re-downloaded file returns through OnRedownloaded, which starts the pool if
 * it was the checksum record and otherwise tries to complete again. Errors meet in OnError, which
 * either waits for disk space and re-enters the loop, or waits for aborted downloads and fails the
 * step. checksumReady is the gate: the pool does not start before it is set.
 */
#include "framework/hotfix/steps/HotFixPatchBase.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "framework/core/await/WaitForTrigger.h"
#include "framework/core/base/TextFormat.h"
#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/filesystem/RedundantFileCheckSumInfo.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/utility/PathUtil.h"
#include "framework/hotfix/base/HotfixPaths.h"
#include "framework/hotfix/base/ReplacedFiles.h"
#include "framework/hotfix/error/HotfixException.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/patch/HDiffPatch.h"
#include "framework/hotfix/patch/HPatchUtils.h"
#include "framework/hotfix/service/HotfixService.h"
#include "framework/hotfix/steps/HotFixReDownload.h"
#include "platform/async/Routine.h"

namespace Vorex::Framework::Hotfix {

using Core::FormatNumbered;
using Core::FileSystem::RedundantFileCheckSumInfo;
using Core::FileSystem::VFileSystem;
namespace fs = std::filesystem;

namespace {

// Read when Run makes the executor, so setting it later does not reach a step that is already
// running.
int g_processorCount = 0;

const std::string kChecksumPath = RedundantFileCheckSumInfo::RedundantFileCheckSumInfoFB_RelativePath;

// The result points into the caller's list and is valid only as long as that list is.
const DiffInfo* Find(const std::vector<DiffInfo>& list, const std::string& path) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const DiffInfo& d) { return d.virtualPath == path; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

void HotFixPatchBase::SetProcessorCountForTests(int count) {
    g_processorCount = count;
}

// An unexpected step is only logged; construction goes on. The handlers reach weak_from_this when
// they fire, through Later. Called here it would give an empty pointer, because no shared_ptr owns
// the step during construction.
HotFixPatchBase::HotFixPatchBase(HotfixService& service_, HotfixStep step_) : HotfixStepBase(service_, step_, 0) {
    if (step_ != HotfixStep::CheckAndFinishLastPatch && step_ != HotfixStep::FinishLastPatch &&
        step_ != HotfixStep::Patch)
        HotfixLogger::LogError({FormatNumbered(kStepError, {HotfixStepName(step_)})});
    // The manager's handlers run inside its own completion; this step (and the manager with it) may end in what
    // they start, so they go on from the main-thread queue once the manager has returned.
    reDownload = std::make_unique<HotFixReDownload>(
        service_,
        [this](const DiffInfo& d, const std::string& saved) { Later([this, d, saved] { OnRedownloaded(d, saved); }); },
        [this](HotfixError code) { Later([this, code] { OnError(code); }); });
    patchTempReal = HotfixPaths::WritableRealPath(HotfixPaths::PatchTempFolder);
    unzipTempReal = HotfixPaths::WritableRealPath(HotfixPaths::UnzipTempFolder);
}

HotFixPatchBase::~HotFixPatchBase() {
    // The executor's tasks write into the service's model: they end before the step (and the model) can go.
    if (executor)
        executor->Stop();
}

// The queued task holds the step weakly, so a pending completion does not prolong its life. Once
// locked, the step stays alive until `then` returns, which is why `then` may capture a plain this.
void HotFixPatchBase::Later(std::function<void()> then) {
    std::weak_ptr<HotfixStepBase> weak = weak_from_this();
    Core::VorexCore::Instance().AddMainThreadTask([weak, then = std::move(then)] {
        if (const auto alive = weak.lock())
            then();
    });
}

// Run takes only targetVersion from the result. Without a progress record that is empty,
// m_patching becomes false and Run completes at once.
PatchTasks HotFixPatchBase::LoadPatchTasks() {
    HFPatchInfo* info = service.HFProgressInfo();
    return info ? Hotfix::LoadPatchTasks(*info) : PatchTasks{};
}

PatchTasks HotFixFinishLastPatch::LoadPatchTasks() {
    HFPatchInfo* info = service.HFProgressInfo();
    return info ? LoadFinishLastPatchTasks(*info) : PatchTasks{};
}

// Returns a copy, so a caller can walk it while FinishPatch or PatchFailed changes the model. A
// missing record reads as nothing left, here and in Failed.
std::vector<DiffInfo> HotFixPatchBase::Unfinished() const {
    HFPatchInfo* info = service.HFProgressInfo();
    return info ? info->GetUnFinishedPatchTaskList() : std::vector<DiffInfo>{};
}

std::vector<DiffInfo> HotFixPatchBase::Failed() const {
    HFPatchInfo* info = service.HFProgressInfo();
    return info ? info->GetFailedPatchTaskList() : std::vector<DiffInfo>{};
}

std::int32_t HotFixPatchBase::ElapsedMs() const {
    return static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
}

void HotFixPatchBase::Run() {
    started = std::chrono::steady_clock::now();
    m_completed = false;
    try {
        // Comes before the lists are read: the load gets the record by reference and, in the
        // finishing form, settles leftovers first.
        targetRes = LoadPatchTasks().targetVersion;
    } catch (const HotfixException& e) {
        OnError(e.errorType());
        return;
    }
    HFPatchInfo* info = service.HFProgressInfo();
    const std::vector<DiffInfo> unfinished = Unfinished();
    const std::vector<DiffInfo> failed = Failed();
    m_patching = info && info->GetCurPatchStep() == PatchSubStep::Patch;
    if (!m_patching) {
        Complete(); // nothing of this version is at the patch: the record stays at its own sub-step
        return;
    }
    if (unfinished.empty() && failed.empty()) {
        // A run killed once every change was recorded left the work folders: they go before the step ends.
        TryComplete();
        return;
    }
    service.InvokeOnPatchStart(targetRes);
    executor = std::make_shared<HPatchUtils>(g_processorCount);
    // Fixed for the whole run. With 40 unfinished and 2 failed changes it is 42, and a diff that
    // fails later only moves between the lists, so the total still holds.
    totalCount = static_cast<std::int64_t>(unfinished.size() + failed.size());
    // On false, OnError already has the failure and the pool must not start. With only failed
    // changes this is skipped, and RunExecutor goes straight to the re-downloads.
    if (!unfinished.empty() && !PatchChecksumFirst())
        return;
    RunExecutor();
}

// True means "carry on", not "the record is in place". When the record has to be fetched whole,
// this returns true with checksumReady still false; RunExecutor then skips the pool, and
// OnRedownloaded calls it again when the record arrives.
bool HotFixPatchBase::PatchChecksumFirst() {
    if (checksumReady)
        return true;
    const std::vector<DiffInfo> unfinished = Unfinished(); // Find points into it
    if (const DiffInfo* change = Find(unfinished, kChecksumPath)) {
        const DiffInfo copy = *change;
        const HotfixError res = ApplyOne(copy);
        if (res != HotfixError::Null) {
            HotfixLogger::LogError({FormatNumbered(kChecksumError, {kChecksumPath})});
            OnError(res);
            return false;
        }
        return true;
    }
    // The list is a temporary, so the pointer is only tested for null. AfterExecutor will ask for
    // the same re-download again; the manager drops paths it already has pending.
    if (Find(Failed(), kChecksumPath)) {
        reDownload->RedownloadFailed();
        return true;
    }
    // The record is in neither list, so there is nothing to wait for.
    checksumReady = true;
    return true;
}

// Null means the change was dealt with, either applied or handed to the re-downloader.
// HardDiskFull leaves the change unfinished, so the pass after WaitForSpace picks it up again.
HotfixError HotFixPatchBase::ApplyOne(const DiffInfo& change) {
    HFPatchInfo* info = service.HFProgressInfo();
    try {
        std::string output;
        // Only a DIFF needs the old file. A DIFF without one is marked failed, unless the checksum
        // record lists the path as a subpackage file: then it counts as finished with an empty
        // output and nothing is moved.
        if (VFileSystem::ExistsFile(change.virtualPath) || change.patchType != PatchType::DIFF) {
            const HDiffPatchResult res = HDiffPatch::HotfixUpdateFiles(change, HotfixPaths::UnzipTempFolder,
                                                                       HotfixPaths::PatchTempFolder, output);
            if (res == HDiffPatchResult::HardDiskFull)
                return HotfixError::HardDiskFull;
            if (res != HDiffPatchResult::Success) {
                // Only a failed DIFF falls back to fetching the whole file; a failure of another
                // type ends the step.
                if (change.patchType != PatchType::DIFF)
                    return HotfixError::Exception;
                info->PatchFailed(change); // fetched whole instead
                reDownload->RedownloadFailed();
                return HotfixError::Null;
            }
        } else if (!(checksumInfo && checksumInfo->SubPackageFiles().count(change.virtualPath))) {
            HotfixLogger::LogError({HPatchUtils::kNoOldFile + change.virtualPath});
            info->PatchFailed(change);
            reDownload->RedownloadFailed();
            return HotfixError::Null;
        }
        ++mainThreadDone;
        // Recorded before the move. A run killed in between leaves the output in the patch work
        // folder, where the finishing form looks for leftovers.
        info->FinishPatch(change);
        MoveIntoPlace(output, change.virtualPath);
        if (change.virtualPath == kChecksumPath)
            checksumReady = true;
        return HotfixError::Null;
    } catch (const std::exception& e) {
        HotfixLogger::LogError({FormatNumbered(HPatchUtils::kExecutePatchError, {e.what()})});
        return HotfixError::Exception;
    }
}

void HotFixPatchBase::MoveIntoPlace(const std::string& output, const std::string& virtualPath) {
    if (output.empty())
        return;
    // The new checksum record waits under its temporary path until the whole version is in place.
    std::string target = virtualPath == kChecksumPath
                             ? RedundantFileCheckSumInfo::TempRedundantFileCheckSumInfoFB_RelativePath
                             : virtualPath;
    target = Framework::PathUtil::FormatPathSeparator(target);
    VFileSystem::EnsureFolder(target);
    if (virtualPath != kChecksumPath)
        ReplacedFiles::Keep(target);
    VFileSystem::MoveOuterPackageFile(output, target, true);
}

void HotFixPatchBase::RunExecutor() {
    const std::vector<DiffInfo> unfinished = Unfinished();
    // An unset checksumReady here means the record is still being downloaded; the other changes
    // stay unfinished until it arrives.
    if (unfinished.empty() || !checksumReady) {
        AfterExecutor();
        return;
    }
    if (auto loaded = RedundantFileCheckSumInfo::LoadTempInfosFromFB())
        checksumInfo = std::make_shared<RedundantFileCheckSumInfo>(std::move(*loaded));
    else
        checksumInfo.reset();
    // Stays empty when no temporary record could be loaded, which the executor can tell apart from
    // a record that names no files.
    std::optional<std::unordered_set<std::string>> subPackageFiles;
    if (checksumInfo)
        subPackageFiles = checksumInfo->SubPackageFiles();
    std::weak_ptr<HotfixStepBase> weak = weak_from_this();
    // Held weakly because the executor is given this callback; a strong pointer would make it own
    // itself. The comparison below drops the completion of an executor that is no longer the
    // step's current one.
    std::weak_ptr<HPatchUtils> ran = executor;
    executor->Init(
        *service.HFProgressInfo(), unfinished,
        [this, weak, ran] {
            // Main thread, once every executor task has ended.
            const auto alive = weak.lock();
            if (!alive || executor != ran.lock())
                return;
            if (executor->Error() != HotfixError::Null)
                OnError(executor->Error());
            else
                AfterExecutor();
        },
        std::move(subPackageFiles));
    executor->Start();
}

void HotFixPatchBase::AfterExecutor() {
    if (!Failed().empty())
        reDownload->RedownloadFailed();
    else
        TryComplete();
}

// Called after the pool and after each re-download other than the checksum record's, so most calls
// may find work left and return. Deletion errors go into ec and do not stop the step from
// completing.
void HotFixPatchBase::TryComplete() {
    if (!Unfinished().empty() || !Failed().empty())
        return; // a later re-download success looks again
    std::error_code ec;
    fs::remove_all(patchTempReal, ec);
    fs::remove_all(unzipTempReal, ec);
    Complete();
}

void HotFixPatchBase::Complete() {
    if (m_completed)
        return;
    m_completed = true;
    try {
        const std::string temp = RedundantFileCheckSumInfo::TempRedundantFileCheckSumInfoFB_OuterPackageFullPath();
        if (fs::exists(temp)) {
            const fs::path final = RedundantFileCheckSumInfo::RedundantFileCheckSumInfoFB_OuterPackageFullPath();
            if (!fs::exists(final.parent_path()))
                fs::create_directories(final.parent_path());
            else if (fs::exists(final))
                fs::remove(final);
            ReplacedFiles::Keep(kChecksumPath);
            fs::rename(temp, final);
        }
    } catch (const std::exception&) {
        // the record stays under its temporary path; the file system's checks read it from there
    }
    // Run's early exits also lead here, so this event can come without an InvokeOnPatchStart
    // before it.
    service.InvokeOnPatchSuc(targetRes, ElapsedMs());
    Succeed();
}

void HotFixPatchBase::OnRedownloaded(const DiffInfo& change, const std::string& savedVirtualPath) {
    const auto keep = shared_from_this(); // completing ends the step while this still runs
    try {
        ++mainThreadDone;
        service.HFProgressInfo()->FinishDownload(change);
        MoveIntoPlace(savedVirtualPath, change.virtualPath);
        if (change.virtualPath == kChecksumPath) {
            // Opens the gate: the changes held back by RunExecutor can now go to the pool.
            checksumReady = true;
            RunExecutor();
        } else {
            TryComplete();
        }
    } catch (const std::exception& e) {
        HotfixLogger::LogError({kReDownloadException + std::string(e.what())});
        OnError(HotfixError::Exception);
    }
}

// A full disk is not a failure: errorCode stays untouched and the step resumes. Other codes are
// stored first, because the routine reads errorCode only after its wait.
void HotFixPatchBase::OnError(HotfixError code) {
    if (code == HotfixError::HardDiskFull) {
        WaitForSpace();
        return;
    }
    errorCode = code;
    WaitForAbortedThenFail();
}

void HotFixPatchBase::WaitForAbortedThenFail() {
    // The step is passed as a parameter, not captured: a coroutine's parameters live in its frame,
    // while captures would die with this temporary lambda. The shared pointer also keeps the step
    // alive through the wait and both calls after it.
    Platform::StartRoutine(Core::VorexCore::InstancePtr(),
                           [](std::shared_ptr<HotFixPatchBase> self) -> Platform::Routine {
                               while (!self->reDownload->AllAbortedStopped())
                                   co_yield Platform::WaitForSecondsRealtime(0.1);
                               self->Fail(self->errorCode, kPatchFailed);
                               self->service.InvokeOnPatchFail(self->targetRes, kPatchFailEvent, self->ElapsedMs());
                           }(std::static_pointer_cast<HotFixPatchBase>(shared_from_this())));
}

// Asks for the full fileSize of what is left in both lists. Unfinished files of 300 and 200 bytes
// and a failed one of 500 give 1000.
void HotFixPatchBase::WaitForSpace() {
    std::int64_t need = 0;
    for (const DiffInfo& d : Unfinished())
        need += d.fileSize;
    for (const DiffInfo& d : Failed())
        need += d.fileSize;
    // Goes back in through the checksum gate, as Run does, but keeps the executor and the
    // counters. If a download filled the disk, AfterExecutor's RedownloadFailed also clears the
    // manager's stored error, which lets downloads start again.
    WaitForFreeSpace(need, [this] {
        if (!Unfinished().empty() && !PatchChecksumFirst())
            return;
        RunExecutor();
    });
}

// mainThreadDone covers what the pool does not count: the checksum record applied here and the
// re-downloaded files. Nothing is reported until Run has made the executor.
void HotFixPatchBase::Tick() {
    if (executor)
        ReportProgress(executor->FinishedCount() + mainThreadDone, totalCount);
}

void HotFixPatchBase::OnEnd(bool success) {
    // Done on success and failure alike, so no download outlives the step's end unaborted.
    reDownload->Dispose();
    // Only a step that met the record at the patch moves it on. One that found an earlier sub-step (a run
    // killed during the unpack, met by the finishing patch step first) leaves it for the unpack to finish.
    if (success && m_patching)
        if (HFPatchInfo* info = service.HFProgressInfo())
            info->EnterStep(PatchSubStep::UpdateRes);
}

} // namespace Vorex::Framework::Hotfix
