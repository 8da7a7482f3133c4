// Subpackage download driving: the start calls, the plan step on a pool thread, the per-frame state machine, the
// per-file callback, errors, retries, speed and progress reports, pause and cancel.
#include <algorithm>
#include <cmath>
#include <exception>

#include "framework/core/base/TextFormat.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/service/BatchPlanner.h"
#include "framework/subpackage/service/CatalogueCache.h"
#include "framework/subpackage/service/DownloadNotifications.h"
#include "framework/subpackage/service/DownloadRecords.h"
#include "framework/subpackage/service/DownloadService.h"
#include "framework/subpackage/service/UrgentDownloads.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Framework::Asset::Subpackage {

using Bridge::CoreBridge;
using HttpState = Core::Service::Http::State;
using Core::Service::Http::PauseStateReason;

namespace {

// Moves a batch of tags through one atomic state, from plan to download to finish, and reports
// progress to the caller's callback. A start call queues tags for PlanBatch, whose pool-thread
// step turns Prepare into Ready; DriveFrame then starts the HTTP service, samples speed and
// notices completion, while OnNormalFileDone takes file results on HTTP threads. The finishing
// steps flush the records and plan the next batch or go idle, which also takes the update action
// off the hub until the next start call. State and error are shared by these threads, so contested
// changes use compare-and-exchange.
bool PausedForCarrier(Core::Service::Http::IDefaultHttpDownloadService& http) {
    return (static_cast<std::int32_t>(http.PauseReason()) &
            static_cast<std::int32_t>(PauseStateReason::NotAllowCarrierDataNetwork)) != 0;
}

// The choice decides whether a failed batch can retry by itself: DriveFrame restarts an aborted
// batch on DownloadError alone, so a missing file, a failed check or a full disk stays in Abort
// until a start call.
DownloadService::SubpackageError MapError(DownloadService::ErrorType e) {
    using E = DownloadService::ErrorType;
    using S = DownloadService::SubpackageError;
    switch (e) {
    case E::MissingFile:
        return S::HttpStatusCode404Error;
    case E::CheckFail:
        return S::CheckFail;
    case E::HardDiskFull:
        return S::HardDiskFullError;
    default:
        return S::DownloadError;
    }
}

} // namespace

// --- start calls ---

void DownloadService::DownloadSubpackage(std::int32_t threadLimit, ProgressCallback callback, double limitSpeed,
                                         bool isBackgroundDownloading, const Tags& tags) {
    StartDownload(threadLimit, std::move(callback), limitSpeed, isBackgroundDownloading, tags, true);
}

void DownloadService::AppendDownloadTags(std::int32_t threadLimit, ProgressCallback callback, double limitSpeed,
                                         bool isBackgroundDownloading, const Tags& tags) {
    StartDownload(threadLimit, std::move(callback), limitSpeed, isBackgroundDownloading, tags, false);
}

// Settings and the tag queue are updated in whatever state the service is; the switch then decides
// whether the new batch is planned now, replaces the running one, or waits. With replace false the
// planner is told to add the tags to those queued.
void DownloadService::StartDownload(std::int32_t threadLimit, ProgressCallback callback, double limitSpeed,
                                    bool background, const Tags& tags, bool replace) {
    catalogues->DropStale();
    // Zero or a negative limit means the maximum. With a maximum of 6, a limit of 0 gives 6
    // threads, 9 is cut to 6, and 1 gives one thread with low consumption mode on.
    if (threadLimit < 1)
        threadLimit = maxThreadLimit();
    backgroundMode = background;
    if (callback)
        progressCallback = std::move(callback);
    httpService->SetThreadLimit(std::min(std::max(threadLimit, 1), maxThreadLimit()));
    httpService->SetLowConsumptionMode(threadLimit < 2);
    SetLimitSpeed(limitSpeed);
    // Baseline for the background speed, so that bytes finished before this call are not counted
    // as fresh traffic at the first tick.
    lastCompleteSize.store(httpService->CompleteSize());
    records->EnsureMarkFolders();
    planner->QueueTags(tags, replace);
    // The flag keeps the action on the hub once: it is registered here after GoIdle removed it,
    // and a start call during a running batch leaves it alone.
    if (updateUnregistered) {
        updateUnregistered = false;
        CoreBridge::VorexCore::RegisterUpdate(updateAction);
    }
    notifications->RegisterFocus();

    const Strings batch = planner->NextBatch();
    switch (state.load()) {
    case SubpackageState::Idle:
        if (extracter->IsAvailable()) {
            error.store(SubpackageError::None);
            speed.store(0);
            state.store(SubpackageState::Extracting);
            // Report stays silent while the current tags are empty, so the extractor's tags become
            // current before extraction starts to report.
            planner->SetCurrentTags(extracter->Tags());
            extracter->StartExtract();
            return;
        }
        PlanBatch(batch, true);
        return;
    case SubpackageState::DownloadingError:
        // The pending failure is flushed and reported before the switch goes on. If the batch is
        // the same, the call then ends with the state at Abort, where DriveFrame may retry; a
        // different batch is planned afresh.
        FinishWithFailure();
        [[fallthrough]];
    case SubpackageState::Prepare:
    case SubpackageState::Ready:
    case SubpackageState::Downloading:
    case SubpackageState::WaitLocalAreaNetwork:
        if (planner->CurrentTags() == batch)
            return;
        httpService->ClearAllTasks();
        PlanBatch(batch, true);
        return;
    case SubpackageState::ExtractingError:
        FinishWithFailure();
        return;
    case SubpackageState::Pause:
    case SubpackageState::Abort:
        if (extracter->IsAvailable()) {
            state.store(SubpackageState::Extracting);
            extracter->StartExtract();
            return;
        }
        if (planner->CurrentTags() == batch) {
            // Same tags after a pause or failure: the plan and the HTTP tasks are kept, and
            // passing false makes PlanStep skip BuildPlan, so the work resumes instead of starting
            // over.
            PlanBatch(batch, false);
        } else {
            httpService->ClearAllTasks();
            PlanBatch(batch, true);
        }
        return;
    case SubpackageState::Complete:
        // The tags queued above are picked up at the end of this call, where PlanNextOrIdle asks
        // the planner for the next batch.
        FinishWithSuccess();
        return;
    case SubpackageState::Extracting:
        // Nothing to do now: when the extraction finishes, DriveFrame calls PlanNextOrIdle, which
        // sees the tags queued above.
        return;
    }
}

// --- plan ---

void DownloadService::PlanBatch(const Strings& tags, bool handOver) {
    if (tags.empty()) {
        GoIdle();
        return;
    }
    urgent->RunRangeCheck();
    // The new generation is taken before the state becomes Prepare. In the other order, an older
    // step still running could see Prepare with its own generation still valid and publish its
    // outdated plan.
    const std::int64_t generation = planner->BeginPlan(tags);
    state.store(SubpackageState::Prepare);
    // Hand-off to a pool thread; the plan is dropped when the state or the generation moved on meanwhile.
    Platform::ThreadPool::QueueUserWorkItem([weak = weak_from_this(), generation, handOver, tags] {
        if (auto self = weak.lock())
            self->PlanStep(generation, handOver, tags);
    });
}

// Runs on a pool thread under serviceLock, so two plan steps cannot build at the same time. It
// gives up without a trace when it is outdated, and otherwise ends by making the batch Ready for
// the next driven frame.
void DownloadService::PlanStep(std::int64_t generation, bool handOver, const Strings& tags) {
    try {
        std::lock_guard serviceGuard(serviceLock);
        const auto current = [&] {
            return state.load() == SubpackageState::Prepare && planner->IsGeneration(generation);
        };
        if (!current())
            return;
        error.store(SubpackageError::None);
        speed.store(0);
        if (handOver)
            planner->BuildPlan(tags, pathPrefixHandle);
        // BuildPlan may take long enough for another batch to be planned, so the check is repeated
        // before anything is published.
        if (!current())
            return;
        auto prepare = SubpackageState::Prepare;
        // The exchange succeeds from Prepare alone. A plain store could overwrite a state set by
        // another thread since the check above.
        if (!state.compare_exchange_strong(prepare, SubpackageState::Ready))
            return;
        TagStatusObserver observer;
        const Strings toReport = planner->TakeUnreportedTags(tags, observer);
        // The observer must run on the main thread, while this is a pool thread. It is captured by
        // copy with the tag because both locals are gone by the time the posted call runs.
        for (const auto& tag : toReport)
            PostToMain([observer, tag](DownloadService&) { observer(tag, false); });
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
}

// --- per frame ---

void DownloadService::OnUpdate() {
    try {
        if (backgroundMode) {
            // In background mode frame times add up until one tick is full and the frames between
            // do nothing; DriveFrame then uses kBackgroundTick as its elapsed time.
            backgroundTickTimer += Platform::Time::DeltaTime();
            if (backgroundTickTimer < kBackgroundTick)
                return;
            backgroundTickTimer = 0;
        }
        DriveFrame();
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
}

// One step of the state machine, at most one case per call. A state set here is acted on by a
// later call, so Complete, for example, is finished one driven frame after it was entered.
void DownloadService::DriveFrame() {
    const float deltaTime = backgroundMode ? kBackgroundTick : Platform::Time::DeltaTime();
    notifications->UpdateProgressNotification();
    notifications->UpdatePercentNotifications();
    switch (state.load()) {
    case SubpackageState::Extracting:
        if (extracter->HighestResultFlag() == static_cast<std::int32_t>(ExtractResult::DiskFull)) {
            state.store(SubpackageState::ExtractingError);
            extracter->StopExtract();
            RaiseError(extracter->HighestResultFlag() == static_cast<std::int32_t>(ExtractResult::DiskFull)
                           ? SubpackageError::HardDiskFullError
                           : SubpackageError::ExtractingError);
            return;
        }
        if (extracter->State() == ExtractorState::Finished) {
            Report(static_cast<double>(extracter->GetTotalExtractFileSize()),
                   static_cast<double>(extracter->GetTotalExtractFileSize()), SubpackageState::Extracting,
                   SubpackageError::None);
            // The flush is moved off the frame. The weak pointer lets the service be destroyed
            // before the pool gets to it, in which case the flush is skipped.
            Platform::ThreadPool::QueueUserWorkItem([weak = weak_from_this()] {
                if (auto self = weak.lock())
                    self->records->Flush(false);
            });
            httpService->ClearAllTasks();
            PlanNextOrIdle();
        } else {
            Report(static_cast<double>(extracter->GetExtractedSize()),
                   static_cast<double>(extracter->GetTotalExtractFileSize()), SubpackageState::Extracting,
                   SubpackageError::None);
        }
        break;
    case SubpackageState::Ready:
        if (planner->TaskCount() > 0) {
            if (PausedForCarrier(*httpService)) {
                EnterNetworkWait();
                break;
            }
            state.store(SubpackageState::Downloading);
            // After a restart with the same tags there may be no new parameters to hand over;
            // Start alone then resumes the tasks the HTTP service kept.
            const std::vector<ParamPtr> handOver = planner->TakeParams();
            if (!handOver.empty())
                httpService->Download(handOver);
            httpService->Start();
            speedTimer = 0;
            FillSpeedSamples(httpService->CompleteSize());
        } else {
            // With no task to run, a total of 1 makes Complete report 1 of 1, a full result that a
            // callback can divide by.
            planner->SetTotalSize(1);
            Complete();
        }
        break;
    case SubpackageState::Downloading:
        if (PausedForCarrier(*httpService)) {
            EnterNetworkWait();
            break;
        }
        SampleSpeed(deltaTime);
        Report(static_cast<double>(CompletedSize()), static_cast<double>(planner->TotalSize()),
               SubpackageState::Downloading, SubpackageError::None);
        // The state is read again because the callback inside Report may have paused the service,
        // or an HTTP thread may have set an error. Completing regardless would overwrite either.
        if (httpService->IsDone() && state.load() == SubpackageState::Downloading)
            Complete();
        break;
    case SubpackageState::WaitLocalAreaNetwork:
        // Running may last no longer than one turn of the HTTP worker (a resume with nothing left to fetch ends
        // the work at once), so the wait ends once the carrier pause is over, whatever state followed it.
        if (!PausedForCarrier(*httpService))
            state.store(SubpackageState::Downloading);
        break;
    case SubpackageState::DownloadingError:
    case SubpackageState::ExtractingError:
        // OnNormalFileDone sets the state before it raises the error, so a frame can fall between
        // the two and find None. It logs and leaves the state, and a later frame finishes the
        // failure.
        if (error.load() != SubpackageError::None)
            FinishWithFailure();
        else
            Platform::Log::Error(kCheckErrorNone);
        break;
    case SubpackageState::Abort:
        if ((autoRetry.load() || backgroundMode) && error.load() == SubpackageError::DownloadError) {
            if (PausedForCarrier(*httpService)) {
                // A retry waits until the HTTP service has itself reached Abort; until then the
                // frame changes nothing and the next one looks again.
                EnterNetworkWait();
            } else if (httpService->CurState() == HttpState::Abort) {
                Platform::Log::Info(kAutoRetry);
                // Cleared before the restart because Report suppresses progress while auto retry
                // is on and a DownloadError is stored.
                error.store(SubpackageError::None);
                speed.store(0);
                state.store(SubpackageState::Downloading);
                httpService->Start();
                FillSpeedSamples(httpService->CompleteSize());
            }
        }
        break;
    case SubpackageState::Complete:
        FinishWithSuccess();
        break;
    default:
        break;
    }
    HandleCancelledTags();
}

void DownloadService::EnterNetworkWait() {
    state.store(SubpackageState::WaitLocalAreaNetwork);
    Report(static_cast<double>(CompletedSize()), static_cast<double>(planner->TotalSize()),
           SubpackageState::WaitLocalAreaNetwork, SubpackageError::NetworkChange);
}

void DownloadService::FillSpeedSamples(std::int64_t value) {
    speedSamples.assign(3, value);
}

// Foreground speed is averaged over three samples. With samples 100, 200 and 300 and 400 bytes
// now, (400 - 100) / 3 gives 100 per interval, which is divided by the interval's seconds; the
// list becomes 200, 300, 400. In background mode the bytes since the last tick are halved instead.
void DownloadService::SampleSpeed(float deltaTime) {
    const std::int64_t now = httpService->CompleteSize();
    if (backgroundMode) {
        speed.store(static_cast<std::int64_t>(static_cast<double>(now - lastCompleteSize.load()) * 0.5));
        lastCompleteSize.store(now);
        return;
    }
    speedTimer += deltaTime;
    if (speedTimer < kSpeedSampleInterval)
        return;
    speedTimer = 0;
    if (speedSamples.empty())
        FillSpeedSamples(now);
    const auto samples = static_cast<double>(speedSamples.size());
    speed.store(
        static_cast<std::int64_t>(static_cast<double>(now - speedSamples.front()) / samples / kSpeedSampleInterval));
    speedSamples.push_back(now);
    while (speedSamples.size() > 3)
        speedSamples.pop_front();
}

std::int64_t DownloadService::CompletedSize() {
    return planner->CompletedSize(httpService->CompleteSize());
}

// Does nothing without a callback or current tags, and hides a DownloadError that auto retry is
// going to handle. An exception from the callback is logged here, so it cannot break off the state
// change around the call.
void DownloadService::Report(double completed, double total, SubpackageState reportedState,
                             SubpackageError reportedError) {
    const Strings tags = planner->CurrentTags();
    if (tags.empty() || !progressCallback)
        return;
    if (autoRetry.load() && error.load() == SubpackageError::DownloadError)
        return;
    try {
        progressCallback(completed, total, static_cast<double>(speed.load()), reportedState, reportedError, tags);
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
}

void DownloadService::Complete() {
    const auto total = static_cast<double>(planner->TotalSize());
    Report(total, total, state.load(), SubpackageError::None);
    FillSpeedSamples(0);
    lastCompleteSize.store(0);
    // Kept for FinishWithSuccess, which reports Complete on a later frame, when the planner's
    // total has already been set to -1.
    completedTotal = total;
    state.store(SubpackageState::Complete);
    planner->SetTotalSize(-1);
}

// Records are flushed before the failure is reported, and the state becomes Abort afterwards. In
// background mode a DownloadError is not reported, since DriveFrame retries it.
void DownloadService::FinishWithFailure() {
    records->Flush(true);
    const auto stored = error.load();
    if (!(backgroundMode && stored == SubpackageError::DownloadError))
        Report(static_cast<double>(CompletedSize()), static_cast<double>(planner->TotalSize()), SubpackageState::Abort,
               stored);
    state.store(SubpackageState::Abort);
}

void DownloadService::FinishWithSuccess() {
    records->Flush(true);
    for (const auto& tag : planner->CurrentTags()) {
        // Finished tags leave the pending set before EndOfBatch is called, because NothingPending
        // would otherwise still count them.
        planner->RemovePending(tag);
        notifications->ClearPercentNotification(tag);
    }
    records->EndOfBatch(planner->CurrentTags(), planner->NothingPending());
    // The batch's total as its last report before completion gave it (the live figure is reset by then).
    Report(completedTotal, completedTotal, SubpackageState::Complete, SubpackageError::None);
    speedSamples.clear();
    planner->EndBatch();
    httpService->ClearAllTasks();
    records->ClearProcessed();
    PlanNextOrIdle();
}

void DownloadService::PlanNextOrIdle() {
    const Strings batch = planner->NextBatch();
    if (batch.empty())
        GoIdle();
    else
        PlanBatch(batch, true);
}

// Ends the whole run: drops the caller's callback and cached catalogues and stops the per-frame
// update. Final reports must be sent before this, since Report needs the callback.
void DownloadService::GoIdle() {
    state.store(SubpackageState::Idle);
    httpService->ClearAllTasks();
    if (!updateUnregistered) {
        updateUnregistered = true;
        CoreBridge::VorexCore::UnRegisterUpdate(updateAction);
    }
    notifications->UnregisterFocus();
    progressCallback = nullptr;
    records->ClearProcessed();
    catalogues->Drop();
    speedSamples.clear();
    urgent->EndBatchRemoteLoading();
    planner->Reset();
}

void DownloadService::HandleCancelledTags() {
    const auto now = state.load();
    if (now != SubpackageState::Extracting && now != SubpackageState::Downloading)
        return;
    planner->HandleCancelledTags(now == SubpackageState::Downloading, [this] {
        httpService->ClearAllTasks();
        PlanNextOrIdle();
    });
}

// Acts in Downloading and Extracting; a call in any other state is ignored. The state changes
// first, then the pause is reported, and the work is stopped last.
void DownloadService::Pause() {
    const auto now = state.load();
    if (now == SubpackageState::Downloading) {
        state.store(SubpackageState::Pause);
        Report(static_cast<double>(CompletedSize()), static_cast<double>(planner->TotalSize()), SubpackageState::Pause,
               SubpackageError::Pause);
        httpService->Abort();
        extracter->ResetState();
    } else if (now == SubpackageState::Extracting) {
        state.store(SubpackageState::Pause);
        Report(static_cast<double>(extracter->GetExtractedSize()),
               static_cast<double>(extracter->GetTotalExtractFileSize()), SubpackageState::Pause,
               SubpackageError::Pause);
        extracter->StopExtract();
    }
}

// --- results of the HTTP service (its threads) ---

bool DownloadService::OnNormalFileDone(const std::string& name, ErrorType errorType) {
    try {
        // DriveFrame makes the same two calls, so the notifications are updated from HTTP threads
        // as well as from the frame.
        notifications->UpdateProgressNotification();
        notifications->UpdatePercentNotifications();
        if (errorType == ErrorType::None) {
            extracter->OnResObtained(name);
            planner->FileFinished();
            records->RecordProcessed(name);
            return false;
        }
        Platform::Log::Error(Core::FormatNumbered(kFileFailed, {name, Core::Service::Http::ErrorTypeName(errorType)}));
        auto now = state.load();
        while (now != SubpackageState::DownloadingError && now != SubpackageState::Abort) {
            // Several files may fail at once on different threads. The one whose exchange succeeds
            // aborts the service and raises the error; the others reload the state, see
            // DownloadingError and leave.
            if (state.compare_exchange_weak(now, SubpackageState::DownloadingError)) {
                httpService->Abort();
                RaiseError(MapError(errorType));
                break;
            }
        }
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
    return false;
}

// Keeps the numerically highest error: with 3 stored, raising 2 changes nothing and raising 5
// stores 5. A failed exchange reloads now, so the comparison is made again against the other
// thread's value. Lowering it takes a direct store of None, as a new plan or a retry does.
void DownloadService::RaiseError(SubpackageError raised) {
    auto now = error.load();
    while (static_cast<std::int32_t>(raised) > static_cast<std::int32_t>(now) &&
           !error.compare_exchange_weak(now, raised)) {
    }
}

} // namespace Vorex::Framework::Asset::Subpackage
