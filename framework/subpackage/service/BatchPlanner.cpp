// Batch planning of the download service: the tag queue, the next batch, the plan built on a pool thread, the
// batch's counts and the tags told to the observer.
#include "framework/subpackage/service/BatchPlanner.h"

#include <algorithm>

#include "framework/subpackage/bridge/AssetsBridge.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/service/CatalogueCache.h"
#include "framework/subpackage/service/DownloadRecords.h"
#include "framework/subpackage/service/DownloadServiceConstants.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Asset::Subpackage {

using Bridge::AssetsBridge;
using Bridge::CoreBridge;
using OptionalTagState = Core::Service::OptionalTagState;

namespace {
using Constants = DownloadServiceConstants;
}

BatchPlanner::BatchPlanner(CatalogueCache& catalogues, DownloadRecords& records)
    : catalogues(catalogues), records(records) {}

// --- the tag queue ---

void BatchPlanner::QueueTags(const Strings& tags, bool replace) {
    const auto catalogue = catalogues.Bundles();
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
            } else if (catalogues.IsOptionalTag(tag)) {
                if (!warned && !AssetsBridge::GetEnableOptionalPackageHasDuplicateAssets()) {
                    for (const auto& required : catalogue->TagSequence)
                        if (!isPending(required) && !records.ReadyCheck(required, false)) {
                            Platform::Log::Warning(Constants::kDuplicateAssetsWarning);
                            warned = true;
                            break;
                        }
                }
                if (!isPending(tag))
                    pendingTags.push_back(tag);
            } else {
                Platform::Log::Error(std::string(Constants::kTagInvalid) + tag);
            }
        }
    }
    if (autoCompleteRequiredTags)
        for (const auto& tag : catalogue->TagSequence)
            if (!isPending(tag) && !records.ReadyCheck(tag, false))
                pendingTags.push_back(tag);
}

BatchPlanner::Strings BatchPlanner::NextBatch() {
    Strings batch;
    if (pendingTags.empty())
        return batch;
    if (catalogues.IsOptionalTag(pendingTags.front()))
        return {pendingTags.front()};
    const auto catalogue = catalogues.Bundles();
    for (const auto& tag : pendingTags) {
        if (catalogue->ContainsTag(tag)) {
            if (std::find(batch.begin(), batch.end(), tag) == batch.end())
                batch.push_back(tag);
        } else if (!catalogues.IsOptionalTag(tag)) {
            Platform::Log::Error(std::string(Constants::kTagInvalid) + tag);
        }
    }
    return batch;
}

void BatchPlanner::ClearQueue() {
    pendingTags.clear();
    cancelledTags.clear();
}

void BatchPlanner::CancelDownloadOptionalTag(const std::string& tag) {
    if (!catalogues.IsOptionalTag(tag)) {
        Platform::Log::Warning(std::string(Constants::kOnlyOptionalCancelBegin) + tag +
                               Constants::kOnlyOptionalCancelEnd);
        return;
    }
    cancelledTags.push_back(tag);
}

void BatchPlanner::HandleCancelledTags(bool downloading, const std::function<void()>& replan) {
    const Strings cancelled = std::move(cancelledTags);
    cancelledTags.clear();
    for (const auto& tag : cancelled) {
        const auto found = std::find(pendingTags.begin(), pendingTags.end(), tag);
        if (found == pendingTags.end())
            continue;
        const bool first = found == pendingTags.begin();
        pendingTags.erase(found);
        const Strings current = CurrentTags();
        if (downloading && first && !current.empty() && current.front() == tag)
            replan();
    }
}

// --- the plan ---

std::int64_t BatchPlanner::BeginPlan(const Strings& tags) {
    {
        std::lock_guard lock(planLock);
        currentTags = tags;
    }
    return planGeneration.fetch_add(1) + 1;
}

void BatchPlanner::BuildPlan(const Strings& tags, std::int32_t pathPrefixHandle) {
    CoreBridge::FileUtil::EnsureFolder(
        CoreBridge::PathUtil::FormatPathSeparator(AssetsBridge::AssetBundleUtils::GetAssetBundleOuterPackagePath("")) +
        "Ensure");
    const auto catalogue = catalogues.Bundles();
    const auto optional = catalogues.Optional();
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
                records.FillProcessed(catalogue->ResFileList, records.LoadRequiredRecord(),
                                      records.RequiredRecordPath());
            }
            const Strings* names = nullptr;
            if (catalogue->TryGetTag2ResFileNames(tag, names) && names != nullptr)
                for (const auto& name : *names) {
                    SubPackageResFileInfoPtr info;
                    if (catalogue->TryGetResFileInfo(name, info))
                        resources.push_back(info);
                }
        } else if (optional->ContainsTag(tag)) {
            const auto tagState = records.GetOptionalTagState(tag);
            if (tagState != OptionalTagState::Process && tagState != OptionalTagState::Complete)
                records.ChangeOptionalTagState(tag, OptionalTagState::Process);
            resources = optional->GetTagInfoData(tag)->ResFileList;
            records.FillProcessed(resources, records.LoadOptionalRecord(tag), records.OptionalRecordPath(tag));
        } else {
            continue;
        }
        for (const auto& info : resources) {
            if (!planned.insert(info->ResName).second)
                continue;
            total += info->FileSize();
            if (records.IsProcessed(info->ResName))
                continue;
            if (info->FileSize() == 0) {
                // An empty file has no byte range to ask for (its inclusive range would wrap): it is put in
                // place here and recorded as any other.
                const std::string path = info->SavePath();
                CoreBridge::FileUtil::EnsureFolder(path);
                Platform::FileSystem::WriteAllBytes(path, {});
                records.RecordProcessed(info->ResName);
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
    std::lock_guard lock(planLock);
    paramsSubmitted = false;
}

BatchPlanner::Strings BatchPlanner::TakeUnreportedTags(const Strings& tags, TagStatusObserver& observer) {
    Strings toReport;
    std::lock_guard lock(planLock);
    observer = tagStatusObserver;
    if (observer) {
        if (!reportedTags)
            reportedTags = std::make_shared<std::unordered_set<std::string>>();
        for (const auto& tag : tags)
            if (reportedTags->insert(tag).second)
                toReport.push_back(tag);
    }
    return toReport;
}

std::vector<BatchPlanner::ParamPtr> BatchPlanner::TakeParams() {
    std::vector<ParamPtr> handOver;
    std::lock_guard lock(planLock);
    if (!paramsSubmitted) {
        paramsSubmitted = true;
        handOver = std::move(pendingParams);
        pendingParams.clear();
    }
    return handOver;
}

BatchPlanner::Strings BatchPlanner::CurrentTags() {
    std::lock_guard lock(planLock);
    return currentTags;
}

void BatchPlanner::SetCurrentTags(const Strings& tags) {
    std::lock_guard lock(planLock);
    currentTags = tags;
}

void BatchPlanner::EndBatch() {
    {
        std::lock_guard lock(planLock);
        pendingParams.clear();
        currentTags.clear();
    }
    taskCount.store(0);
    finishedCount.store(0);
}

void BatchPlanner::Reset() {
    {
        std::lock_guard lock(planLock);
        reportedTags.reset();
        pendingParams.clear();
        currentTags.clear();
    }
    taskCount.store(0);
    finishedCount.store(0);
}

void BatchPlanner::SetTagStatusObserver(TagStatusObserver observer) {
    std::lock_guard lock(planLock);
    tagStatusObserver = std::move(observer);
}

BatchPlanner::TagStatusObserver BatchPlanner::TagObserver() {
    std::lock_guard lock(planLock);
    return tagStatusObserver;
}

} // namespace Vorex::Framework::Asset::Subpackage
