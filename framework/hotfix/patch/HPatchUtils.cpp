/*
 * Carries one patch run from a list of changes to recorded results. Run sorts the changes into two
 * queues, workers turn them into entries of resultQueue, and the single consumer writes those to
 * the model and moves the files. Processed, Ended and SetErrorOnce each update one atomic and then
 * wake the consumer, which decides from these values when it may end. Init prepares a run and must
 * come before Start. The tasks hold a bare this, which stays valid because Run owns a shared
 * reference and waits for them.
 */
#include "framework/hotfix/patch/HPatchUtils.h"
#include "framework/hotfix/base/HotfixLogger.h"
#include "framework/hotfix/base/ReplacedFiles.h"

#include <chrono>
#include <exception>
#include <thread>
#include <utility>

#include "framework/core/base/TextFormat.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/hotfix/base/HotfixPaths.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/patch/HDiffPatch.h"
#include "platform/engine/MainThread.h"
#include "platform/process/ProcessReset.h"
#include "platform/threading/PoolTask.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Framework::Hotfix {

using Core::FormatNumbered;
using Core::FileSystem::InnerPackage;
using Core::FileSystem::OuterPackage;
using Core::FileSystem::VFileSystem;

HPatchUtils::HPatchUtils(int processorCount) {
    threadCount = processorCount > 0 ? processorCount : static_cast<int>(std::thread::hardware_concurrency());
    // Only cancels and wakes, so a quit does not block the main thread on the tasks as Stop does.
    // Without the wake, a sleeping consumer would notice the cancel only at its next timeout.
    m_quitHandler = Core::Action(this, [this] {
        cancel.Cancel();
        consumerWake.Wake();
    });
}

namespace {
std::function<void(const DiffInfo&)> g_betweenRecordAndMove; // set before a run starts, read by its consumer
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkHotfix, "HPatchUtils", [] { g_betweenRecordAndMove = nullptr; });
} // namespace

void HPatchUtils::SetBetweenRecordAndMoveForTests(std::function<void(const DiffInfo&)> hook) {
    g_betweenRecordAndMove = std::move(hook);
}

HPatchUtils::~HPatchUtils() {
    // The last owner may be a pool task; a hub that went away without a quit took the handler with it.
    if (m_quitRegistered && !Core::VorexCore::IsApplicationQuit() && Platform::IsMainThread())
        if (const auto hub = m_hub.lock())
            hub->UnRegisterOnApplicationQuit(m_quitHandler);
}

void HPatchUtils::Init(HFPatchInfo& model_, std::vector<DiffInfo> changes_, std::function<void()> onFinish_,
                       std::optional<std::unordered_set<std::string>> subPackageFiles_) {
    // Three is the smallest split that works: consumer, built-in worker and one general worker.
    // With 2, a run that has both kinds of change would get 2 - 2 = 0 general workers and
    // generalQueue would never be drained.
    if (threadCount < 4)
        threadCount = 3;
    model = &model_;
    changes = std::move(changes_);
    onFinish = std::move(onFinish_);
    subPackageFiles = std::move(subPackageFiles_);
    // Counts go on from earlier runs of this object. With 7 changes finished before and 3 handed
    // in now, totalCount is 10 and processedCount starts at 7, so three calls of Processed reach
    // the total.
    totalCount = finishedCount.load() + static_cast<std::int64_t>(changes.size());
    cancel = Platform::CancellationTokenSource();
    error = static_cast<std::int32_t>(HotfixError::Null);
    processedCount = finishedCount.load();
    generalQueue.Clear();
    builtinQueue.Clear();
    resultQueue.Clear();
}

void HPatchUtils::Start() {
    if (Error() != HotfixError::Null) {
        onFinish();
        return;
    }
    const auto hub = Core::VorexCore::InstancePtr();
    m_hub = hub;
    if (!m_quitRegistered)
        hub->RegisterOnApplicationQuit(m_quitHandler);
    m_quitRegistered = true;
    // Reset before the work is queued. Done later, it could erase the Set of a run that had
    // already ended, and Stop would wait forever.
    m_runEnded.Reset();
    Platform::ThreadPool::QueueUserWorkItem([self = shared_from_this()] { self->Run(); });
}

// Must not be called from one of the run's own tasks: Run waits for that task, and the task would
// wait for Run. m_runEnded starts out set, so with no run started the wait returns at once.
void HPatchUtils::Stop() {
    cancel.Cancel();
    consumerWake.Wake();
    m_runEnded.WaitOne();
    if (m_quitRegistered && !Core::VorexCore::IsApplicationQuit())
        if (const auto hub = m_hub.lock())
            hub->UnRegisterOnApplicationQuit(m_quitHandler);
    m_quitRegistered = false;
}

// The counters are not reset between runs, so they add up over the life of the object.
HPatchUtils::Tasks HPatchUtils::StartedTasks() const {
    return Tasks{m_consumers.load(), m_builtinWorkers.load(), m_generalWorkers.load()};
}

void HPatchUtils::Run() {
    // Sorted before any task starts: a diff whose old file is only in the built-in package goes to the one
    // worker that reads built-in files.
    for (const DiffInfo& change : changes) {
        // Only a DIFF whose old file is missing from the outer package and present in the inner
        // one goes to builtinQueue. A DELETE or REPLACE of a path in the inner package still
        // counts as general.
        if (OuterPackage::Exists(change.virtualPath) || !InnerPackage::ExistsFile(change.virtualPath) ||
            change.patchType != PatchType::DIFF)
            generalQueue.Enqueue(change);
        else
            builtinQueue.Enqueue(change);
    }
    const Platform::CancellationToken token = cancel.Token();
    std::vector<Platform::PoolTask> workers;
    const bool builtin = !builtinQueue.IsEmpty();
    // One thread is kept for the consumer and one for the built-in worker if there is one:
    // threadCount 8 leaves 6 general workers, or 7 without built-in diffs. Workers beyond the
    // number of changes find the queue empty and end.
    const int general = generalQueue.IsEmpty() ? 0 : threadCount - (builtin ? 2 : 1);
    // Set before the first worker starts, since a worker may end and count itself off while others
    // are still being created.
    m_workersLeft = (builtin ? 1 : 0) + general;
    if (builtin) {
        workers.push_back(Platform::PoolTaskFactory::StartNew([this] { Worker(true); }, token));
        ++m_builtinWorkers;
    }
    for (int i = 0; i < general; ++i) {
        workers.push_back(Platform::PoolTaskFactory::StartNew([this] { Worker(false); }, token));
        ++m_generalWorkers;
    }
    // The consumer waits for the workers' results, so it is waited for last (see PoolTask::WaitAll).
    workers.push_back(Platform::PoolTaskFactory::StartNew([this] { Consumer(); }, token));
    ++m_consumers;
    try {
        Platform::PoolTask::WaitAll(workers);
    } catch (const std::exception& e) {
        HotfixLogger::LogError({FormatNumbered(kExecutePatchError, {e.what()})});
        SetErrorOnce(HotfixError::Exception);
    }
    // Every task has ended: the rest belongs to the main thread, unless the run was cancelled (nobody waits for
    // it then, and the hub may be gone).
    if (!cancel.IsCancellationRequested())
        if (const auto hub = m_hub.lock())
            hub->AddMainThreadTask([self = shared_from_this()] {
                if (self->cancel.IsCancellationRequested())
                    return; // stopped after this was posted
                if (self->m_quitRegistered) {
                    Core::VorexCore::Instance().UnRegisterOnApplicationQuit(self->m_quitHandler);
                    self->m_quitRegistered = false;
                }
                self->onFinish();
            });
    // Set last, after the finish task is posted: once Stop returns the owner may free the model,
    // and a finish task still waiting sees the cancel and does nothing.
    m_runEnded.Set();
}

// The first error wins. The exchange succeeds only while the value is still Null, so a
// HardDiskFull is not replaced by a later Exception from another worker.
void HPatchUtils::SetErrorOnce(HotfixError value) {
    std::int32_t expected = static_cast<std::int32_t>(HotfixError::Null);
    error.compare_exchange_strong(expected, static_cast<std::int32_t>(value));
    consumerWake.Wake();
}

void HPatchUtils::Processed() {
    processedCount.fetch_add(1);
    consumerWake.Wake();
}

void HPatchUtils::Ended() {
    m_workersLeft.fetch_sub(1);
    consumerWake.Wake();
}

void HPatchUtils::Worker(bool builtin) {
    struct EndGuard {
        HPatchUtils& self;
        ~EndGuard() { self.Ended(); }
    } endGuard{*this};
    Platform::ConcurrentQueue<DiffInfo>& queue = builtin ? builtinQueue : generalQueue;
    const Platform::CancellationToken token = cancel.Token();
    DiffInfo change;
    while (Error() == HotfixError::Null && queue.TryDequeue(change)) {
        if (token.IsCancellationRequested()) {
            Processed();
            return;
        }
        try {
            std::string output;
            HDiffPatchResult res;
            // The built-in worker's diffs have their old file in the built-in package by construction.
            if (!builtin && !VFileSystem::ExistsFile(change.virtualPath) && change.patchType == PatchType::DIFF) {
                if (subPackageFiles && subPackageFiles->count(change.virtualPath)) {
                    res = HDiffPatchResult::Success; // a subpackage file not downloaded: nothing to patch
                } else {
                    HotfixLogger::LogError({kNoOldFile + change.virtualPath});
                    // On a DIFF this does not stop the run: OnResult queues it as a failed result
                    // and the worker goes on.
                    res = HDiffPatchResult::Error;
                }
            } else {
                res = HDiffPatch::HotfixUpdateFiles(change, HotfixPaths::UnzipTempFolder, HotfixPaths::PatchTempFolder,
                                                    output);
            }
            OnResult(change, res, output);
        } catch (const std::exception& e) {
            HotfixLogger::LogError({FormatNumbered(kExecutePatchError, {e.what()})});
            SetErrorOnce(HotfixError::Exception);
        }
        // Counted after OnResult has queued its result. The other way round, the consumer could
        // see the full count and an empty queue, and end with this result unrecorded.
        Processed();
    }
}

void HPatchUtils::OnResult(const DiffInfo& change, HDiffPatchResult result, const std::string& output) {
    if (cancel.IsCancellationRequested())
        return;
    if (result == HDiffPatchResult::HardDiskFull) {
        SetErrorOnce(HotfixError::HardDiskFull);
        return;
    }
    // A failed DIFF passes this test and reaches PatchFailed through the queue; other failed types
    // set the error and leave no result.
    if (result != HDiffPatchResult::Success && change.patchType != PatchType::DIFF) {
        SetErrorOnce(HotfixError::Exception);
        return;
    }
    resultQueue.Enqueue(PatchResult{output, change, result == HDiffPatchResult::Success});
    consumerWake.Wake();
}

void HPatchUtils::Consumer() {
    const Platform::CancellationToken token = cancel.Token();
    // After an error the untaken changes stay in their queues, so the count may never reach the
    // total. With 10 changes and an error at the fourth it can stop at 4, and m_workersLeft at 0
    // is then what ends the wait.
    const auto allHandled = [this] {
        return processedCount.load() >= totalCount || (Error() != HotfixError::Null && m_workersLeft.load() == 0);
    };
    while (true) {
        // allHandled is read first: once it holds, no worker adds a result, so the emptiness test
        // after it is final. In reverse order, a result queued between the two tests would be
        // lost.
        if (allHandled() && resultQueue.IsEmpty())
            return;
        PatchResult result;
        while (resultQueue.TryDequeue(result)) {
            if (token.IsCancellationRequested())
                return;
            try {
                if (result.success) {
                    // Recorded first, moved after: a restart between the two finds the file in the patch folder.
                    model->FinishPatch(result.diffInfo);
                    if (g_betweenRecordAndMove)
                        g_betweenRecordAndMove(result.diffInfo);
                    if (!result.outputVirtualPath.empty()) {
                        ReplacedFiles::Keep(result.diffInfo.virtualPath);
                        VFileSystem::MoveOuterPackageFile(result.outputVirtualPath, result.diffInfo.virtualPath, true);
                    }
                    // Reached only when both the record and the move went through; a failed diff
                    // is not counted.
                    finishedCount.fetch_add(1);
                } else {
                    model->PatchFailed(result.diffInfo);
                }
            } catch (const std::exception& e) {
                HotfixLogger::LogError({FormatNumbered(kFinishPatchError, {result.diffInfo.virtualPath, e.what()})});
                SetErrorOnce(HotfixError::Exception);
                return;
            }
        }
        if (token.IsCancellationRequested())
            return;
        // Woken by every result, every handled change and every worker's end; the time only bounds a wait that
        // nothing ends.
        consumerWake.WaitUntil(
            [&] { return !resultQueue.IsEmpty() || allHandled() || cancel.IsCancellationRequested(); },
            std::chrono::milliseconds(100));
    }
}

} // namespace Vorex::Framework::Hotfix
