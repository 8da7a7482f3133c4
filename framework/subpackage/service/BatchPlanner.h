// framework/subpackage/service/BatchPlanner.h
//
// BatchPlanner — the download service's batch planning: the queue of tags asked for (and those cancelled), the
// next batch taken from it (every pending required tag together, or one optional tag alone), the plan of the
// batch built on a pool thread (the files not yet in place, in the order the HTTP service gets them), the counts
// and sizes of the batch as it is fetched, and the tag-status observer with the tags it has been told of.
// The service drives it: it owns the state machine and says when a plan starts, is handed over or ends.
// Threads: the tag queue is main-thread only. The plan is built on a pool thread under the service's plan-step
// lock; `planLock` (a leaf) guards the plan, the current tags, the observer and the reported tags; the counts
// and sizes are atomics, read from any thread.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "framework/core/service/IDefaultSubpackageDownloadService.h"
#include "framework/core/service/http/IDefaultHttpDownloadService.h"

namespace Vorex::Framework::Asset::Subpackage {

class CatalogueCache;
class DownloadRecords;

class BatchPlanner {
public:
    using Strings = std::vector<std::string>;
    using ParamPtr = std::shared_ptr<Vorex::Core::Service::Http::IHttpDownloadParam>;
    using TagStatusObserver = Vorex::Core::Service::IDefaultSubpackageDownloadService::TagStatusObserver;

    BatchPlanner(CatalogueCache& catalogues, DownloadRecords& records);
    BatchPlanner(const BatchPlanner&) = delete;
    BatchPlanner& operator=(const BatchPlanner&) = delete;

    // --- the tag queue (main thread) ---
    // Queues `tags` (every required tag when empty; unknown ones are logged and skipped) behind the pending ones,
    // or in their place when `replace`; an append takes them off the cancelled list. With auto-complete on,
    // every required tag not yet ready follows.
    void QueueTags(const Strings& tags, bool replace);
    void SetAutoCompleteRequiredTags(bool value) { autoCompleteRequiredTags = value; }
    // The tags of the next batch: the first pending tag alone when it is optional, else every pending required
    // tag in queue order.
    Strings NextBatch();
    void RemovePending(const std::string& tag) { pendingTags.remove(tag); }
    bool NothingPending() const { return pendingTags.empty(); }
    // Forgets every pending and cancelled tag (the level changed).
    void ClearQueue();
    // Only an optional tag can be cancelled; any other is logged and kept.
    void CancelDownloadOptionalTag(const std::string& tag);
    // Takes each cancelled tag off the queue; `replan` runs when it heads the batch being fetched (`downloading`).
    void HandleCancelledTags(bool downloading, const std::function<void()>& replan);

    // --- the plan ---
    // `tags` become the current batch; returns the new plan's generation.
    std::int64_t BeginPlan(const Strings& tags);
    // Whether `generation` is still the newest plan.
    bool IsGeneration(std::int64_t generation) const { return planGeneration.load() == generation; }
    // The files of `tags` (every required tag when empty) that are not in place, with the batch's counts and
    // sizes; empty files are put in place at once. The files wait for TakeParams (plan step, pool thread).
    void BuildPlan(const Strings& tags, std::int32_t pathPrefixHandle);
    // The observer, and the tags of `tags` it has not been told of yet (now counted as told).
    Strings TakeUnreportedTags(const Strings& tags, TagStatusObserver& observer);
    // The planned files, once per plan; empty afterwards.
    std::vector<ParamPtr> TakeParams();
    Strings CurrentTags();
    void SetCurrentTags(const Strings& tags);
    // A batch ended: its plan, tags and counts go. Reset also forgets the tags the observer was told of.
    void EndBatch();
    void Reset();

    void SetTagStatusObserver(TagStatusObserver observer);
    TagStatusObserver TagObserver();

    // --- counts and sizes (any thread) ---
    std::int32_t TaskCount() const { return taskCount.load(); }
    std::int32_t FinishedCount() const { return finishedCount.load(); }
    void FileFinished() { finishedCount.fetch_add(1); }
    bool AllFilesDone() const { return finishedCount.load() == taskCount.load(); }
    std::int64_t TotalSize() const { return totalSize.load(); }
    void SetTotalSize(std::int64_t value) { totalSize.store(value); }
    // The batch's bytes in place: those fetched by the HTTP service (`httpCompleteSize`) and those there at plan.
    std::int64_t CompletedSize(std::int64_t httpCompleteSize) const {
        return std::min(totalSize.load(), httpCompleteSize + alreadyDoneSize.load());
    }
    // Per mille of the batch in place when it was planned.
    std::int32_t StartPermille() const { return startPermille.load(); }

private:
    CatalogueCache& catalogues;
    DownloadRecords& records;
    std::list<std::string> pendingTags; // main thread
    Strings cancelledTags;              // main thread
    bool autoCompleteRequiredTags = true;
    std::atomic<std::int64_t> planGeneration{0};

    std::mutex planLock; // pendingParams, paramsSubmitted, currentTags, tagStatusObserver, reportedTags
    std::vector<ParamPtr> pendingParams;
    bool paramsSubmitted = true;
    Strings currentTags;
    TagStatusObserver tagStatusObserver;
    std::shared_ptr<std::unordered_set<std::string>> reportedTags;

    std::atomic<std::int32_t> taskCount{0};
    std::atomic<std::int32_t> finishedCount{0};
    std::atomic<std::int64_t> totalSize{0};
    std::atomic<std::int64_t> alreadyDoneSize{0};
    std::atomic<std::int32_t> startPermille{0};
};

} // namespace Vorex::Framework::Asset::Subpackage
