// Subpackage download driving: the tag queue, the plan built on a pool thread, the per-frame state machine, the
// per-file callback, errors, retries, speed and progress reports, pause and cancel.
#include <algorithm>
#include <cmath>
#include <exception>

#include "framework/core/base/TextFormat.h"
#include "framework/subpackage/bridge/AssetsBridge.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/service/DownloadService.h"
#include "platform/engine/Time.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Framework::Asset::Subpackage {

using Bridge::AssetsBridge;
using Bridge::CoreBridge;
using HttpState = Core::Service::Http::State;
using Core::Service::Http::PauseStateReason;

namespace {

bool PausedForCarrier(Core::Service::Http::IDefaultHttpDownloadService& http) {
    return (static_cast<std::int32_t>(http.PauseReason()) &
            static_cast<std::int32_t>(PauseStateReason::NotAllowCarrierDataNetwork)) != 0;
}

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

DownloadService::Strings DownloadService::CurrentTags() {
    std::lock_guard lock(planLock);
    return currentTags;
}

// --- start calls ---

void DownloadService::DownloadSubpackage(std::int32_t threadLimit, ProgressCallback callback, double limitSpeed,
                                         bool isBackgroundDownloading, const Tags& tags) {
    StartDownload(threadLimit, std::move(callback), limitSpeed, isBackgroundDownloading, tags, true);
}

void DownloadService::AppendDownloadTags(std::int32_t threadLimit, ProgressCallback callback, double limitSpeed,
                                         bool isBackgroundDownloading, const Tags& tags) {
    StartDownload(threadLimit, std::move(callback), limitSpeed, isBackgroundDownloading, tags, false);
}

void DownloadService::StartDownload(std::int32_t threadLimit, ProgressCallback callback, double limitSpeed,
                                    bool background, const Tags& tags, bool replace) {
    DropStaleCatalogues();
    if (threadLimit < 1)
        threadLimit = maxThreadLimit();
    backgroundMode = background;
    if (callback)
        progressCallback = std::move(callback);
    httpService->SetThreadLimit(std::min(std::max(threadLimit, 1), maxThreadLimit()));
    httpService->SetLowConsumptionMode(threadLimit < 2);
    SetLimitSpeed(limitSpeed);
    lastCompleteSize.store(httpService->CompleteSize());
    CoreBridge::FileUtil::EnsureFolder(ReadyTagDir() + "/" + kAllTagReadyMarkFile);
    CoreBridge::FileUtil::EnsureFolder(readyOptionalTagDir + "/" + kProcessedFileRecordFile);

    const auto catalogue = BundleInfoContainer();
    const auto isPending = [&](const std::string& tag) {
        return std::find(pendingTags.begin(), pendingTags.end(), tag) != pendingTags.end();
    };
    if (replace) {
        cancelledTags.clear();
        pendingTags.clear();
    } else {
        const Strings& uncancel = tags.empty() ? catalogue->TagSequence : tags;
        std::erase_if(cancelledTags, [&](const std::string& t) {
            return std::find(uncancel.begin(), uncancel.end(), t) != uncancel.end();
        });
    }
    if (tags.empty()) {
        for (const auto& tag : catalogue->TagSequence)
            if (!isPending(tag))
                pendingTags.push_back(tag);
    } else {
        bool warned = false;
        for (const auto& tag : tags) {
            if (catalogue->ContainsTag(tag)) {
                if (!isPending(tag))
                    pendingTags.push_back(tag);
            } else if (IsOptionalTag(tag)) {
                if (!warned && !AssetsBridge::GetEnableOptionalPackageHasDuplicateAssets()) {
                    for (const auto& required : catalogue->TagSequence)
                        if (!isPending(required) && !ReadyCheck(required, false)) {
                            Platform::Log::Warning(kDuplicateAssetsWarning);
                            warned = true;
                            break;
                        }
                }
                if (!isPending(tag))
                    pendingTags.push_back(tag);
            } else {
                Platform::Log::Error(std::string(kTagInvalid) + tag);
            }
        }
    }
    if (autoCompleteRequiredTags)
        for (const auto& tag : catalogue->TagSequence)
            if (!isPending(tag) && !ReadyCheck(tag, false))
                pendingTags.push_back(tag);
    if (updateUnregistered) {
        updateUnregistered = false;
        CoreBridge::VorexCore::RegisterUpdate(updateAction);
    }
    RegisterFocus();

    const Strings batch = NextBatch();
    switch (state.load()) {
    case SubpackageState::Idle:
        if (extracter->IsAvailable()) {
            error.store(SubpackageError::None);
            speed.store(0);
            state.store(SubpackageState::Extracting);
            {
                std::lock_guard lock(planLock);
                currentTags = extracter->Tags();
            }
            extracter->StartExtract();
            return;
        }
        PlanBatch(batch, true);
        return;
    case SubpackageState::DownloadingError:
        FinishWithFailure();
        [[fallthrough]];
    case SubpackageState::Prepare:
    case SubpackageState::Ready:
    case SubpackageState::Downloading:
    case SubpackageState::WaitLocalAreaNetwork:
        if (CurrentTags() == batch)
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
        if (CurrentTags() == batch) {
            PlanBatch(batch, false);
        } else {
            httpService->ClearAllTasks();
            PlanBatch(batch, true);
        }
        return;
    case SubpackageState::Complete:
        FinishWithSuccess();
        return;
    case SubpackageState::Extracting:
        return;
    }
}

DownloadService::Strings DownloadService::NextBatch() {
    Strings batch;
    if (pendingTags.empty())
        return batch;
    if (IsOptionalTag(pendingTags.front()))
        return {pendingTags.front()};
    const auto catalogue = BundleInfoContainer();
    for (const auto& tag : pendingTags) {
        if (catalogue->ContainsTag(tag)) {
            if (std::find(batch.begin(), batch.end(), tag) == batch.end())
                batch.push_back(tag);
        } else if (!IsOptionalTag(tag)) {
            Platform::Log::Error(std::string(kTagInvalid) + tag);
        }
    }
    return batch;
}

// --- plan ---

void DownloadService::PlanBatch(const Strings& tags, bool handOver) {
    if (tags.empty()) {
        GoIdle();
        return;
    }
    RunRangeCheck();
    {
        std::lock_guard lock(planLock);
        currentTags = tags;
    }
    const std::int64_t generation = planGeneration.fetch_add(1) + 1;
    state.store(SubpackageState::Prepare);
    // Hand-off to a pool thread; the plan is dropped when the state or the generation moved on meanwhile.
    Platform::ThreadPool::QueueUserWorkItem([weak = weak_from_this(), generation, handOver, tags] {
        if (auto self = weak.lock())
            self->PlanStep(generation, handOver, tags);
    });
}

void DownloadService::PlanStep(std::int64_t generation, bool handOver, const Strings& tags) {
    try {
        std::lock_guard serviceGuard(serviceLock);
        const auto current = [&] {
            return state.load() == SubpackageState::Prepare && planGeneration.load() == generation;
        };
        if (!current())
            return;
        error.store(SubpackageError::None);
        speed.store(0);
        if (handOver) {
            BuildPlan(tags);
            std::lock_guard lock(planLock);
            paramsSubmitted = false;
        }
        if (!current())
            return;
        auto prepare = SubpackageState::Prepare;
        if (!state.compare_exchange_strong(prepare, SubpackageState::Ready))
            return;
        TagStatusObserver observer;
        Strings toReport;
        {
            std::lock_guard lock(planLock);
            observer = tagStatusObserver;
            if (observer) {
                if (!reportedTags)
                    reportedTags = std::make_shared<std::unordered_set<std::string>>();
                for (const auto& tag : tags)
                    if (reportedTags->insert(tag).second)
                        toReport.push_back(tag);
            }
        }
        for (const auto& tag : toReport)
            PostToMain([observer, tag](DownloadService&) { observer(tag, false); });
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
}

void DownloadService::BuildPlan(const Strings& tags) {
    CoreBridge::FileUtil::EnsureFolder(
        CoreBridge::PathUtil::FormatPathSeparator(AssetsBridge::AssetBundleUtils::GetAssetBundleOuterPackagePath("")) +
        "Ensure");
    const auto catalogue = BundleInfoContainer();
    const auto optional = OptionalTagInfoContainer();
    const Strings& scope = tags.empty() ? catalogue->TagSequence : tags;
    std::vector<ParamPtr> params;
    params.reserve(catalogue->ResFileList.size() / 4);
    std::unordered_set<std::string> planned;
    std::int64_t total = 0;
    std::int64_t toDownload = 0;
    bool requiredLoaded = false;
    bool allOptional = true;
    for (const auto& tag : scope) {
        std::vector<SubPackageResFileInfoPtr> resources;
        if (catalogue->ContainsTag(tag)) {
            allOptional = false;
            if (!requiredLoaded) {
                requiredLoaded = true;
                FillProcessed(catalogue->ResFileList, LoadRequiredRecord(), requiredRecordPath);
            }
            const Strings* names = nullptr;
            if (catalogue->TryGetTag2ResFileNames(tag, names) && names != nullptr)
                for (const auto& name : *names) {
                    SubPackageResFileInfoPtr info;
                    if (catalogue->TryGetResFileInfo(name, info))
                        resources.push_back(info);
                }
        } else if (optional->ContainsTag(tag)) {
            const auto tagState = GetOptionalTagState(tag);
            if (tagState != OptionalTagState::Process && tagState != OptionalTagState::Complete)
                ChangeOptionalTagState(tag, OptionalTagState::Process);
            resources = optional->GetTagInfoData(tag)->ResFileList;
            FillProcessed(resources, LoadOptionalRecord(tag), OptionalRecordPath(tag));
        } else {
            continue;
        }
        for (const auto& info : resources) {
            if (!planned.insert(info->ResName).second)
                continue;
            total += info->FileSize();
            if (processedRes.Contains(info->ResName))
                continue;
            if (info->FileSize() == 0) {
                // An empty file has no byte range to ask for (its inclusive range would wrap): it is put in
                // place here and recorded as any other.
                const std::string path = info->SavePath();
                CoreBridge::FileUtil::EnsureFolder(path);
                Platform::FileSystem::WriteAllBytes(path, {});
                RecordProcessed(info->ResName);
                continue;
            }
            toDownload += info->FileSize();
            info->SetPathPrefixHandle(pathPrefixHandle);
            params.push_back(info);
        }
    }
    if (allOptional && !scope.empty())
        std::stable_sort(params.begin(), params.end(), [](const ParamPtr& a, const ParamPtr& b) {
            const auto pa = a->GetRelativeUrlPath();
            const auto pb = b->GetRelativeUrlPath();
            return pa != pb ? pa < pb : a->GetFrom() < b->GetFrom();
        });
    const std::int64_t done = total - toDownload;
    {
        std::lock_guard lock(planLock);
        pendingParams = std::move(params);
        taskCount.store(static_cast<std::int32_t>(pendingParams.size()));
    }
    totalSize.store(total);
    finishedCount.store(0);
    alreadyDoneSize.store(done);
    // An empty batch (no files, or only empty ones) is whole from the start, as its (1, 1) completion says.
    startPermille.store(total > 0 ? static_cast<std::int32_t>((done * 1000 + total - 1) / total) : 1000);
}

// --- per frame ---

void DownloadService::OnUpdate() {
    try {
        if (backgroundMode) {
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

void DownloadService::DriveFrame() {
    const float deltaTime = backgroundMode ? kBackgroundTick : Platform::Time::DeltaTime();
    UpdateProgressNotification();
    UpdatePercentNotifications();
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
            Platform::ThreadPool::QueueUserWorkItem([weak = weak_from_this()] {
                if (auto self = weak.lock())
                    self->Flush(false);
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
        if (taskCount.load() > 0) {
            if (PausedForCarrier(*httpService)) {
                EnterNetworkWait();
                break;
            }
            state.store(SubpackageState::Downloading);
            std::vector<ParamPtr> handOver;
            {
                std::lock_guard lock(planLock);
                if (!paramsSubmitted) {
                    paramsSubmitted = true;
                    handOver = std::move(pendingParams);
                    pendingParams.clear();
                }
            }
            if (!handOver.empty())
                httpService->Download(handOver);
            httpService->Start();
            speedTimer = 0;
            FillSpeedSamples(httpService->CompleteSize());
        } else {
            totalSize.store(1);
            Complete();
        }
        break;
    case SubpackageState::Downloading:
        if (PausedForCarrier(*httpService)) {
            EnterNetworkWait();
            break;
        }
        SampleSpeed(deltaTime);
        Report(static_cast<double>(CompletedSize()), static_cast<double>(totalSize.load()),
               SubpackageState::Downloading, SubpackageError::None);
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
        if (error.load() != SubpackageError::None)
            FinishWithFailure();
        else
            Platform::Log::Error(kCheckErrorNone);
        break;
    case SubpackageState::Abort:
        if ((autoRetry.load() || backgroundMode) && error.load() == SubpackageError::DownloadError) {
            if (PausedForCarrier(*httpService)) {
                EnterNetworkWait();
            } else if (httpService->CurState() == HttpState::Abort) {
                Platform::Log::Info(kAutoRetry);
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
    Report(static_cast<double>(CompletedSize()), static_cast<double>(totalSize.load()),
           SubpackageState::WaitLocalAreaNetwork, SubpackageError::NetworkChange);
}

void DownloadService::FillSpeedSamples(std::int64_t value) {
    speedSamples.assign(3, value);
}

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
    return std::min(totalSize.load(), httpService->CompleteSize() + alreadyDoneSize.load());
}

void DownloadService::Report(double completed, double total, SubpackageState reportedState,
                             SubpackageError reportedError) {
    const Strings tags = CurrentTags();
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
    const auto total = static_cast<double>(totalSize.load());
    Report(total, total, state.load(), SubpackageError::None);
    FillSpeedSamples(0);
    lastCompleteSize.store(0);
    completedTotal = total;
    state.store(SubpackageState::Complete);
    totalSize.store(-1);
}

void DownloadService::FinishWithFailure() {
    Flush(true);
    const auto stored = error.load();
    if (!(backgroundMode && stored == SubpackageError::DownloadError))
        Report(static_cast<double>(CompletedSize()), static_cast<double>(totalSize.load()), SubpackageState::Abort,
               stored);
    state.store(SubpackageState::Abort);
}

void DownloadService::FinishWithSuccess() {
    Flush(true);
    for (const auto& tag : CurrentTags()) {
        pendingTags.remove(tag);
        ClearPercentNotification(tag);
    }
    EndOfBatch();
    // The batch's total as its last report before completion gave it (the live figure is reset by then).
    Report(completedTotal, completedTotal, SubpackageState::Complete, SubpackageError::None);
    speedSamples.clear();
    {
        std::lock_guard lock(planLock);
        pendingParams.clear();
        currentTags.clear();
    }
    taskCount.store(0);
    finishedCount.store(0);
    httpService->ClearAllTasks();
    processedRes.Clear();
    PlanNextOrIdle();
}

void DownloadService::PlanNextOrIdle() {
    const Strings batch = NextBatch();
    if (batch.empty())
        GoIdle();
    else
        PlanBatch(batch, true);
}

void DownloadService::GoIdle() {
    state.store(SubpackageState::Idle);
    httpService->ClearAllTasks();
    if (!updateUnregistered) {
        updateUnregistered = true;
        CoreBridge::VorexCore::UnRegisterUpdate(updateAction);
    }
    UnregisterFocus();
    progressCallback = nullptr;
    processedRes.Clear();
    DropCatalogues();
    speedSamples.clear();
    batchTicks = 3;
    batchTimeLeft = -1;
    {
        std::lock_guard lock(planLock);
        reportedTags.reset();
        pendingParams.clear();
        currentTags.clear();
    }
    taskCount.store(0);
    finishedCount.store(0);
}

void DownloadService::HandleCancelledTags() {
    const auto now = state.load();
    if (now != SubpackageState::Extracting && now != SubpackageState::Downloading)
        return;
    const Strings cancelled = std::move(cancelledTags);
    cancelledTags.clear();
    for (const auto& tag : cancelled) {
        const auto found = std::find(pendingTags.begin(), pendingTags.end(), tag);
        if (found == pendingTags.end())
            continue;
        const bool first = found == pendingTags.begin();
        pendingTags.erase(found);
        const Strings current = CurrentTags();
        if (now == SubpackageState::Downloading && first && !current.empty() && current.front() == tag) {
            httpService->ClearAllTasks();
            PlanNextOrIdle();
        }
    }
}

void DownloadService::Pause() {
    const auto now = state.load();
    if (now == SubpackageState::Downloading) {
        state.store(SubpackageState::Pause);
        Report(static_cast<double>(CompletedSize()), static_cast<double>(totalSize.load()), SubpackageState::Pause,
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

void DownloadService::CancelDownloadOptionalTag(const std::string& tag) {
    if (!IsOptionalTag(tag)) {
        Platform::Log::Warning(std::string(kOnlyOptionalCancelBegin) + tag + kOnlyOptionalCancelEnd);
        return;
    }
    cancelledTags.push_back(tag);
}

// --- results of the HTTP service (its threads) ---

bool DownloadService::OnNormalFileDone(const std::string& name, ErrorType errorType) {
    try {
        UpdateProgressNotification();
        UpdatePercentNotifications();
        if (errorType == ErrorType::None) {
            extracter->OnResObtained(name);
            finishedCount.fetch_add(1);
            RecordProcessed(name);
            return false;
        }
        Platform::Log::Error(Core::FormatNumbered(kFileFailed, {name, Core::Service::Http::ErrorTypeName(errorType)}));
        auto now = state.load();
        while (now != SubpackageState::DownloadingError && now != SubpackageState::Abort) {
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

void DownloadService::RaiseError(SubpackageError raised) {
    auto now = error.load();
    while (static_cast<std::int32_t>(raised) > static_cast<std::int32_t>(now) &&
           !error.compare_exchange_weak(now, raised)) {
    }
}

} // namespace Vorex::Framework::Asset::Subpackage
