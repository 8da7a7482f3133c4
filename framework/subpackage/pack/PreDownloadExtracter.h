// framework/subpackage/pack/PreDownloadExtracter.h
//
// PreDownloadExtracter — moves the subpackage resources that fast-follow asset packs delivered into the outer
// package, so the download service need not download them, and deletes each pack once its files are taken. It
// serves requested resources first and reports progress in bytes: the platform's transfer of a pack counts once
// more than its extract size, so the totals stay whole when a pack fails.
// Moves never lose a file: a rename on one file system; across file systems a copy to a temporary name, flushed
// and renamed, and only then the source deleted. Source and destination are both confirmed under their roots.
// Threads: the service calls from the main thread (OnResObtained from its download threads); the one worker runs
// on the thread pool, and extracts a run of a pack's files side by side on pool items (a requested resource goes
// alone, ahead of the pack's next run); their callbacks come on the worker, in the pack's order. `stateLock` guards the
// working lists; `obtainedCount` has its own lock; the three size totals are atomics. Lock order: stateLock, then
// obtainedLock.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/subpackage/record/SubPackageResFileInfo.h"
#include "platform/threading/Sleeper.h"

namespace Vorex::Framework::Asset::Subpackage {

enum class ExtractorState : std::int32_t { Idle = 0, Running = 1, Stopped = 2, Finished = 3 };

// Flag values; `ResultFlags` or-s every failure together.
enum class ExtractResult : std::int32_t { Success = 0, Unavailable = 1, IoError = 2, Failed = 4, DiskFull = 8 };

class PreDownloadExtracterBase {
public:
    static constexpr const char* kExtractingTag = "ExtractingPreDownloadRes";

    // What the extractor asks of its download service.
    struct Owner {
        // The resource's record (main catalogue first, then the optional tag catalogue), or null.
        std::function<SubPackageResFileInfoPtr(const std::string&)> findRes;
        // The service's asset level; empty when it has none.
        std::function<std::string()> assetLevel;
    };
    using ResExtracted = std::function<void(const std::string&)>;
    using RequestedResDone = std::function<void(const std::string&, ExtractResult)>;

    PreDownloadExtracterBase(Owner owner, ResExtracted onResExtracted, RequestedResDone onRequestedResDone);
    virtual ~PreDownloadExtracterBase() = default;

    virtual void RefreshState() = 0;
    virtual void ResetState() = 0;
    virtual bool IsResCovered(const std::string& resName) = 0;
    virtual void RequestRes(const std::string& resName) = 0;
    virtual void StartExtract() = 0;
    virtual void StopExtract() = 0;
    virtual void OnResObtained(const std::string& resName) = 0;
    virtual std::int64_t GetTotalExtractFileSize() = 0;
    virtual std::int64_t GetExtractedSize() = 0;
    virtual bool IsAvailable() = 0;
    virtual void FetchPacks() = 0;
    virtual void CancelAndRemovePacks() = 0;
    virtual void SetAllowCarrierDataNetworkDownload(bool allow) = 0;

    std::string GetAssetLevelKey() const;
    ExtractorState State() const { return static_cast<ExtractorState>(state.load()); }
    void SetState(ExtractorState value) { state.store(static_cast<std::int32_t>(value)); }
    std::int32_t ResultFlags() const { return resultFlags.load(); }
    void SetResultFlags(std::int32_t value) { resultFlags.store(value); }
    std::int32_t HighestResultFlag() const;
    const std::vector<std::string>& Tags() const { return tags; }

protected:
    Owner downloadService;
    ResExtracted onResExtracted;
    RequestedResDone onRequestedResDone;
    std::atomic<std::int32_t> state{0};
    std::atomic<std::int32_t> resultFlags{0};
    std::vector<std::string> tags{kExtractingTag};
};

class PreDownloadExtracter final : public PreDownloadExtracterBase {
public:
    static constexpr const char* kLogPrefix = "[PreDownloadExtracter] ";
    static constexpr const char* kSizeOverTotal =
        "_extractedFileSize:{0} + _totalDecompressedSize:{1} > _totalExtractFileSize:{2}";
    static constexpr const char* kCompletedNoPathBegin = "[PreDownloadExtracter] packName:";
    static constexpr const char* kCompletedNoPathEnd = " State:COMPLETED but can't get packAssetsFolderPath";
    static constexpr const char* kDecompressFail = "[PreDownloadExtracter] google play decompress pack fail, ";
    static constexpr const char* kDecompressFailState = "packName:{0} decompress fail, final State:{1}";
    static constexpr const char* kDecompressFailPack = "packName:";
    static constexpr const char* kLoopOverLimit = ", loop count over limit";
    static constexpr const char* kDiskFull =
        "[PreDownloadExtracter] harddisk full, can not extract aab fast follow asset pack.";
    // Suffix of the temporary name a move across file systems copies to.
    static constexpr const char* kMoveTempSuffix = ".extracting";
    static constexpr std::chrono::milliseconds kPollInterval{500};
    // Rounds of an unmoved transfer figure after which the transfers are given up.
    static constexpr int kStallRounds = 59;

    using PreDownloadExtracterBase::PreDownloadExtracterBase;
    ~PreDownloadExtracter() override;

    void RefreshState() override;
    void ResetState() override;
    bool IsResCovered(const std::string& resName) override;
    void RequestRes(const std::string& resName) override;
    void StartExtract() override;
    void StopExtract() override;
    void OnResObtained(const std::string& resName) override;
    std::int64_t GetTotalExtractFileSize() override;
    std::int64_t GetExtractedSize() override;
    bool IsAvailable() override;
    void FetchPacks() override;
    void CancelAndRemovePacks() override;
    void SetAllowCarrierDataNetworkDownload(bool allow) override;

    // The platform's credit for a pack at `percent` of `extractSize`: the single-precision product, rounded down,
    // in 64 bits so packs above 2 GiB do not overflow.
    static std::int64_t TransferCredit(std::int32_t percent, std::int64_t extractSize);
    // Whether a worker is queued or running. For tests.
    bool WorkerRunning() const { return workerRunning.load() != 0; }

private:
    // Pack files extracted side by side: a per-file cost of checksum, path checks and rename, spread over the pool.
    // The batch is checked by kCheckLanes tasks that each take the next unchecked file, so a batch larger than the
    // lanes costs no more wake-ups and one slow file holds up only its own lane, not a whole round.
    static constexpr std::size_t kExtractBatch = 32;
    static constexpr std::size_t kCheckLanes = 8;

    void Prepare();
    void PrepareFromSetting();                                      // under stateLock
    void CountExistingFiles(const std::vector<std::string>& names); // under stateLock
    void CountRes(const std::string& name, std::int64_t size);      // under stateLock
    void TriggerWorker();
    void WorkerLoop();
    void NextRes();      // under stateLock
    void LoadNextPack(); // under stateLock
    void WaitForTransfers();
    // What the checks of one resource found: its result so far and the step still to take.
    struct PendingRes {
        enum class Action { None, Count, Move };
        ExtractResult result = ExtractResult::Unavailable;
        Action action = Action::None; // Count: already at its destination
        std::string source, destination;
        std::int64_t size = 0;
    };
    // Runs one step of an extraction, turning what it throws into a result (logged) and or-ing a failure into
    // resultFlags.
    template <class Step> ExtractResult Guarded(Step&& step);
    // The reads and path checks of one resource, changing nothing: any thread.
    PendingRes CheckRes(const std::string& resName);
    // The move (or the count) that the checks called for: on the worker.
    ExtractResult FinishRes(const std::string& resName, const PendingRes& pending);
    // The next batch: `first` (the worker's currentRes), then, unless it was requested, up to kExtractBatch - 1
    // more files of the pack's queue (into batchRes) while nothing else is requested.
    std::vector<std::string> TakeBatch(const std::string& first);
    // CheckRes of every file of the batch side by side; the findings in the batch's order.
    std::vector<PendingRes> CheckBatch(const std::vector<std::string>& batch);
    // When the extractor no longer runs or a request waits: puts batch[from...] back (the pack's files to the
    // front of its queue, a requested one among the requests) and gives true.
    bool ReturnRest(const std::vector<std::string>& batch, std::size_t from);
    void ReleaseWorkingState();
    bool FileAtSavePath(const SubPackageResFileInfoPtr& info);
    std::int64_t ExtractSize(const std::string& pack); // under stateLock
    bool ReadyPack(const std::string& pack);           // under stateLock
    static void CancelAndRemove(const std::vector<std::string>& packs);

    bool prepared = false, refreshed = false; // under stateLock
    // Written under stateLock, read without it by the size getters and the service's frame.
    std::atomic<bool> checked{false}, available{false};
    std::recursive_mutex stateLock;
    std::vector<std::string> allPackNames;
    std::vector<std::string> levelPacks;
    std::unordered_map<std::string, std::vector<std::string>> packResNames;
    std::unordered_map<std::string, std::int64_t> packExtractSize;
    std::optional<std::unordered_map<std::string, std::string>> resToPack;
    std::optional<std::unordered_map<std::string, std::int32_t>> packResCount;
    std::mutex obtainedLock; // leaf lock of obtainedCount, taken by the service's download threads
    std::optional<std::unordered_map<std::string, std::int32_t>> obtainedCount;
    std::vector<std::string> readyPacks;
    std::vector<std::string> transferringPacks;
    std::unordered_map<std::string, std::string> packAssetsPath;
    std::unordered_map<std::string, std::int64_t> decompressedByPack;
    std::set<std::string> countedRes;
    std::deque<std::string> packQueue; // taken from the front
    std::vector<std::string> priorityQueue;
    std::set<std::string> requestedRes;
    std::string currentRes, currentPack;
    // The pack files extracted beside currentRes in the worker's current batch.
    std::set<std::string> batchRes;
    std::atomic<std::int64_t> _totalExtractFileSize{0};
    std::atomic<std::int64_t> _extractedFileSize{0};
    std::atomic<std::int64_t> _totalDecompressedSize{0};
    std::atomic<std::int64_t> workerRunning{0};
    bool disposing = false;                 // under stateLock
    std::condition_variable_any workerDone; // with stateLock: the worker has left
    std::shared_ptr<Platform::Sleeper> sleeper = std::make_shared<Platform::Sleeper>();
};

} // namespace Vorex::Framework::Asset::Subpackage
