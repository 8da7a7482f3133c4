/*
 * Moves the resource files of asset packs to their final paths on one background worker, while
 * other threads start, stop, request files and ask for progress. Prepare reads the settings into
 * tables for the current level, RefreshState sorts the packs by how far they have come, and
 * WorkerLoop waits for transfers, takes names from NextRes, checks them in batches and moves them
 * one by one. stateLock covers the queues and working lists, obtainedLock the counts of files that
 * arrived by other means. ResetState only marks the tables stale; the next RefreshState rebuilds
 * them.
 */
#include "framework/subpackage/pack/PreDownloadExtracter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// The bridges first: their "Core::" names must not meet the app-bundle setting's namespace.
#include "framework/core/base/TextFormat.h"
#include "framework/core/filesystem/AABRuntimeSetting.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "framework/subpackage/bridge/AssetsBridge.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/pack/AssetPackManagerBridge.h"
#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"
#include "platform/threading/PoolTask.h"
#include "platform/threading/Sleeper.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Framework::Asset::Subpackage {
namespace {

using Bridge::AssetsBridge;
using Bridge::CoreBridge;
using Framework::Core::AAB::AABRuntimeSetting;
using ::Vorex::Core::FileSystem::VirtualPath;
using Lock = std::unique_lock<std::recursive_mutex>;

AssetPackManagerBridge& Packs() {
    return AssetPackManagerBridge::Instance();
}

template <class C, class V> bool Contains(const C& c, const V& v) {
    return std::find(c.begin(), c.end(), v) != c.end();
}

template <class C, class V> void Erase(C& c, const V& v) {
    c.erase(std::remove(c.begin(), c.end(), v), c.end());
}

void FlushFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Platform::ThrowIOError(errno, "Flush", path);
    int rc = ::fsync(fd);
    // close may overwrite errno, so the value is kept before it.
    int err = errno;
    ::close(fd);
    if (rc != 0)
        Platform::ThrowIOError(err, "Flush", path);
}

// A rename where one file system holds both; otherwise the whole file reaches the final name before the source
// goes, so a failure at any point leaves the source intact and nothing under the final name.
void MoveWhole(const std::string& source, const std::string& destination) {
    if (::rename(source.c_str(), destination.c_str()) == 0)
        return;
    int err = errno;
    // EXDEV means that the two paths lie on different file systems, the one failure that copying
    // can get round; any other is raised at once.
    if (err != EXDEV)
        Platform::ThrowIOError(err, "Move", destination);
    // The temporary name lies beside the destination, so the second rename stays within one file
    // system and puts the whole file in place in one step.
    const std::string temp = destination + PreDownloadExtracter::kMoveTempSuffix;
    try {
        Platform::FileSystem::Copy(source, temp, true);
        FlushFile(temp);
        if (::rename(temp.c_str(), destination.c_str()) != 0)
            Platform::ThrowIOError(errno, "Move", destination);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    Platform::FileSystem::Delete(source);
}

std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

PreDownloadExtracterBase::PreDownloadExtracterBase(Owner owner, ResExtracted resExtracted,
                                                   RequestedResDone requestedResDone)
    : downloadService(std::move(owner)), onResExtracted(std::move(resExtracted)),
      onRequestedResDone(std::move(requestedResDone)) {}

std::string PreDownloadExtracterBase::GetAssetLevelKey() const {
    std::string level = downloadService.assetLevel ? downloadService.assetLevel() : std::string();
    return level.empty() ? std::string(AABRuntimeSetting::NORMAL_ASSET_LEVEL) : level;
}

std::int32_t PreDownloadExtracterBase::HighestResultFlag() const {
    auto value = static_cast<std::uint32_t>(resultFlags.load());
    if (value == 0)
        return 0;
    // Halving until 1 is left counts the place of the top set bit: flags 6 (binary 110) go 6, 3, 1
    // in two steps, and 1 << 2 gives 4.
    int count = 0;
    while (value > 1) {
        value >>= 1;
        ++count;
    }
    return static_cast<std::int32_t>(1u << count);
}

PreDownloadExtracter::~PreDownloadExtracter() {
    // The worker holds `this`: turn it to its exit and wait for it.
    {
        Lock lock(stateLock);
        priorityQueue.clear();
        requestedRes.clear();
        if (State() == ExtractorState::Running)
            SetState(ExtractorState::Stopped);
        disposing = true;
    }
    // Cuts short a poll sleep in WaitForTransfers, which would otherwise run to its end before
    // disposing is seen.
    sleeper->Wake();
    Lock lock(stateLock);
    workerDone.wait(lock, [this] { return workerRunning.load() == 0; });
}

std::int64_t PreDownloadExtracter::TransferCredit(std::int32_t percent, std::int64_t extractSize) {
    // The given percentage of the pack's size, cut down to whole bytes: 50 percent of 1000 gives
    // 500. A float holds 24 significant bits, so for large packs the figure is rounded and serves
    // progress, not exact accounting.
    float product = static_cast<float>(percent) * 0.01f * static_cast<float>(extractSize);
    return static_cast<std::int64_t>(product);
}

void PreDownloadExtracter::Prepare() {
    Lock lock(stateLock);
    if (prepared)
        return;
    // Set before the work, so settings that failed once are not read again at every call;
    // ResetState leaves this flag alone while the extractor is unavailable.
    prepared = true;
    try {
        PrepareFromSetting();
    } catch (const std::exception& e) {
        // Settings that cannot be read (bad JSON, a pack table that fails verification) leave the packs unused.
        Platform::Log::Error(std::string(kLogPrefix) + e.what());
        checked = true;
        available = false;
    }
}

void PreDownloadExtracter::PrepareFromSetting() {
    auto setting = AABRuntimeSetting::Load();
    if (!setting.OpenFastFollowMode || setting.FastFollowAssetPackCount <= 0 || !Packs().HasAssetPackManager()) {
        checked = true;
        available = false;
        return;
    }
    // The tables are read before anything is decided, so a corrupt one leaves the extractor unavailable.
    const auto& names = setting.FastFollowAssetPackName2AssetLevel2ResNamesDict();
    const auto& sizes = setting.FastFollowAssetPackName2AssetLevel2ExtractSizeDict();
    checked = true;
    available = Packs().HasObserver();
    if (!available)
        return;
    if (allPackNames.empty())
        for (std::int32_t i = 0; i < setting.FastFollowAssetPackCount; ++i)
            allPackNames.push_back(AABRuntimeSetting::GetFastFollowAssetPackName(i));
    if (!resToPack)
        resToPack.emplace();
    if (!packResCount)
        packResCount.emplace();
    {
        // obtainedLock is taken here while stateLock is held, as in every other place that takes
        // it; the opposite order could deadlock.
        std::lock_guard obtained(obtainedLock);
        if (!obtainedCount)
            obtainedCount.emplace();
    }
    levelPacks.clear();
    packResNames.clear();
    packExtractSize.clear();
    resToPack->clear();
    packResCount->clear();
    const auto level = GetAssetLevelKey();
    std::vector<std::string> unneeded;
    for (const auto& pack : allPackNames) {
        auto byLevel = names.find(pack);
        auto entry = byLevel == names.end() ? nullptr : &byLevel->second;
        auto found = entry ? entry->find(level) : decltype(entry->find(level)){};
        if (!entry || found == entry->end()) {
            unneeded.push_back(pack);
            continue;
        }
        levelPacks.push_back(pack);
        packResNames[pack] = found->second;
        (*packResCount)[pack] = static_cast<std::int32_t>(found->second.size());
        for (const auto& res : found->second)
            (*resToPack)[res] = pack;
        std::int64_t size = 0;
        if (auto s = sizes.find(pack); s != sizes.end())
            if (auto l = s->second.find(level); l != s->second.end())
                size = l->second;
        packExtractSize[pack] = size;
    }
    if (!unneeded.empty())
        CancelAndRemove(unneeded);
}

void PreDownloadExtracter::CancelAndRemove(const std::vector<std::string>& packs) {
    Packs().Cancel(packs);
    Packs().RemovePacks(packs);
}

std::int64_t PreDownloadExtracter::ExtractSize(const std::string& pack) {
    auto it = packExtractSize.find(pack);
    return it == packExtractSize.end() ? 0 : it->second;
}

bool PreDownloadExtracter::FileAtSavePath(const SubPackageResFileInfoPtr& info) {
    std::vector<std::string> parts;
    info->SavePathParts(parts);
    return CoreBridge::OuterPackage::IsFileExistByPathParts(parts);
}

void PreDownloadExtracter::CountRes(const std::string& name, std::int64_t size) {
    // The set lets each name into the sum once, so a file seen by RefreshState and again by
    // FinishRes does not add its size twice.
    if (countedRes.insert(name).second)
        _extractedFileSize += size;
}

void PreDownloadExtracter::CountExistingFiles(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        auto info = downloadService.findRes ? downloadService.findRes(name) : nullptr;
        if (info && FileAtSavePath(info))
            CountRes(name, info->FileSize());
    }
}

bool PreDownloadExtracter::ReadyPack(const std::string& pack) {
    std::optional<std::string> path, assetsPath;
    if (!Packs().GetPackLocation(pack, path, assetsPath) || !assetsPath)
        return false;
    readyPacks.push_back(pack);
    packAssetsPath[pack] = *assetsPath;
    CountExistingFiles(packResNames[pack]);
    return true;
}

// Rebuilds the picture of this level's packs once, until ResetState asks for another. A pack can
// be located and ready; have every file in place already, so that it is dropped and adds nothing
// to the total; be transferring; or be completed and located after the query. In the remaining
// cases its entry stays in obtainedCount, where OnResObtained goes on counting. The public calls
// that work with the lists run this first, since it fills them.
void PreDownloadExtracter::RefreshState() {
    Prepare();
    Lock lock(stateLock);
    if (!available || refreshed)
        return;
    refreshed = true;
    readyPacks.clear();
    transferringPacks.clear();
    decompressedByPack.clear();
    packAssetsPath.clear();
    countedRes.clear();
    {
        std::lock_guard obtained(obtainedLock);
        if (!obtainedCount)
            obtainedCount.emplace();
        obtainedCount->clear();
    }
    _totalExtractFileSize = 0;
    _extractedFileSize = 0;
    _totalDecompressedSize = 0;

    std::vector<std::string> query, completeElsewhere;
    for (const auto& pack : levelPacks) {
        const auto& names = packResNames[pack];
        if (ReadyPack(pack)) {
            _totalExtractFileSize += ExtractSize(pack);
            continue;
        }
        std::int32_t present = 0;
        for (const auto& name : names) {
            auto info = downloadService.findRes ? downloadService.findRes(name) : nullptr;
            if (info && FileAtSavePath(info))
                ++present;
        }
        if (present == static_cast<std::int32_t>(names.size())) {
            completeElsewhere.push_back(pack);
        } else {
            query.push_back(pack);
            std::lock_guard obtained(obtainedLock);
            (*obtainedCount)[pack] = present;
        }
    }
    if (!query.empty()) {
        auto states = Packs().GetAssetPackStateDict(query);
        std::int64_t sum = 0;
        for (const auto& pack : query) {
            // at() cannot miss: GetAssetPackStateDict gives every name it is asked for an entry,
            // with status 0 when nothing is known.
            const auto& info = states.at(pack);
            if (info.status == static_cast<std::int32_t>(PackStatus::Transferring)) {
                transferringPacks.push_back(pack);
                auto credit = TransferCredit(info.transferProgressPercentage, ExtractSize(pack));
                decompressedByPack[pack] = credit;
                sum += credit;
                {
                    std::lock_guard obtained(obtainedLock);
                    obtainedCount->erase(pack);
                }
                // A pack in transfer has two stages to count, the transfer and the moving of its
                // files. With size 1000 and 50 percent done it adds 2000 to the total and 500 to
                // the decompressed sum.
                _totalExtractFileSize += 2 * ExtractSize(pack);
            } else if (info.status == static_cast<std::int32_t>(PackStatus::Completed)) {
                std::optional<std::string> path, assetsPath;
                if (!Packs().GetPackLocation(pack, path, assetsPath)) {
                    Platform::Log::Error(std::string(kCompletedNoPathBegin) + pack + kCompletedNoPathEnd);
                    continue;
                }
                {
                    std::lock_guard obtained(obtainedLock);
                    obtainedCount->erase(pack);
                }
                readyPacks.push_back(pack);
                packAssetsPath[pack] = assetsPath.value_or(std::string());
                _totalExtractFileSize += ExtractSize(pack);
                CountExistingFiles(packResNames[pack]);
            }
        }
        _totalDecompressedSize = sum;
    }
    bool noneObtaining;
    {
        std::lock_guard obtained(obtainedLock);
        noneObtaining = obtainedCount->empty();
    }
    // The listener is wanted only while a pack may still arrive: an empty obtainedCount means each
    // pack is ready, transferring or dropped.
    if (noneObtaining)
        Packs().UnregisterListener();
    else
        Packs().RegisterListener();
    if (!completeElsewhere.empty())
        CancelAndRemove(completeElsewhere);
    currentRes.clear();
    batchRes.clear();
    currentPack.clear();
    packQueue.clear();
}

void PreDownloadExtracter::ResetState() {
    Lock lock(stateLock);
    if (!available)
        return;
    // Only the flags fall and the lists stay, so a worker in the middle of a batch can go on
    // reading them until the next RefreshState.
    prepared = false;
    refreshed = false;
}

bool PreDownloadExtracter::IsResCovered(const std::string& resName) {
    RefreshState();
    Lock lock(stateLock);
    if (!available || !resToPack)
        return false;
    auto it = resToPack->find(resName);
    if (it == resToPack->end())
        return false;
    return Contains(readyPacks, it->second) || Contains(transferringPacks, it->second);
}

void PreDownloadExtracter::RequestRes(const std::string& resName) {
    RefreshState();
    if (!available) {
        // On this path the callback runs on the caller's thread; for queued requests it runs on
        // the worker.
        if (onRequestedResDone)
            onRequestedResDone(resName, ExtractResult::Unavailable);
        return;
    }
    {
        Lock lock(stateLock);
        // insert tells whether the request is new. A name the worker already has in hand is only
        // marked, and WorkerLoop answers it when it finishes the file; any other goes to
        // priorityQueue and leaves packQueue, or it would be handled twice.
        if (requestedRes.insert(resName).second && resName != currentRes && !batchRes.count(resName)) {
            priorityQueue.push_back(resName);
            Erase(packQueue, resName);
        }
    }
    TriggerWorker();
}

void PreDownloadExtracter::StartExtract() {
    if (!IsAvailable()) {
        SetState(ExtractorState::Finished);
        return;
    }
    {
        Lock lock(stateLock);
        if (State() == ExtractorState::Running)
            return;
        SetState(ExtractorState::Running);
        // Results of an earlier run must not show in HighestResultFlag, so the flags start from 0
        // with the new run.
        resultFlags.store(0);
    }
    TriggerWorker();
}

void PreDownloadExtracter::StopExtract() {
    if (!available)
        return;
    {
        Lock lock(stateLock);
        if (State() == ExtractorState::Running)
            SetState(ExtractorState::Stopped);
    }
    ResetState();
}

void PreDownloadExtracter::OnResObtained(const std::string& resName) {
    try {
        std::string pack;
        bool allGone = false;
        {
            Lock lock(stateLock);
            if (!available || !resToPack || !packResCount)
                return;
            auto at = resToPack->find(resName);
            if (at == resToPack->end())
                return;
            pack = at->second;
            std::lock_guard obtained(obtainedLock);
            if (!obtainedCount)
                return;
            auto it = obtainedCount->find(pack);
            if (it == obtainedCount->end())
                return;
            auto whole = packResCount->find(pack);
            // Counts one more file and compares with the pack's full number: with 2 of 3 present
            // at refresh, the next one reported makes 3 and passes. A missing number becomes -1,
            // which no count reaches, so the erase below never gets the end iterator.
            if (++it->second != (whole == packResCount->end() ? -1 : whole->second))
                return;
            // Every resource of the pack arrived by other means: the pack is of no more use.
            packResCount->erase(whole);
            obtainedCount->erase(it);
            if (obtainedCount->empty()) {
                allGone = true;
                resToPack.reset();
                obtainedCount.reset();
                packResCount.reset();
            }
        }
        CancelAndRemove({pack});
        if (allGone)
            Packs().UnregisterListener();
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(kLogPrefix) + e.what());
    }
}

std::int64_t PreDownloadExtracter::GetTotalExtractFileSize() {
    return available ? _totalExtractFileSize.load() : 0;
}

std::int64_t PreDownloadExtracter::GetExtractedSize() {
    if (!available)
        return 0;
    const auto extracted = _extractedFileSize.load();
    const auto decompressed = _totalDecompressedSize.load();
    const auto total = _totalExtractFileSize.load();
    // The three values are loaded one after another without a lock and may stem from different
    // moments, so the sum is capped: 700 + 400 against a total of 1000 gives 1000 and a warning.
    if (extracted + decompressed <= total)
        return extracted + decompressed;
    Platform::Log::Warning(
        std::string(kLogPrefix) +
        ::Vorex::Core::FormatNumbered(
            kSizeOverTotal, {std::to_string(extracted), std::to_string(decompressed), std::to_string(total)}));
    return total;
}

bool PreDownloadExtracter::IsAvailable() {
    if (available)
        return true;
    // checked tells a finished look that said no from no look at all, so the settings are read
    // here once and not at every call.
    if (checked)
        return false;
    Prepare();
    return available;
}

void PreDownloadExtracter::FetchPacks() {
    Prepare();
    if (!available)
        return;
    std::vector<std::string> packs;
    {
        Lock lock(stateLock);
        packs = levelPacks;
    }
    Packs().Fetch(packs);
    Packs().RegisterListener();
    if (State() != ExtractorState::Running)
        ReleaseWorkingState();
}

void PreDownloadExtracter::CancelAndRemovePacks() {
    Prepare();
    if (!available)
        return;
    Packs().UnregisterListener();
    CancelAndRemove(allPackNames);
    if (State() != ExtractorState::Running)
        ReleaseWorkingState();
}

void PreDownloadExtracter::SetAllowCarrierDataNetworkDownload(bool allow) {
    if (IsAvailable())
        Packs().SetAllowCarrierDataNetworkDownload(allow);
}

void PreDownloadExtracter::TriggerWorker() {
    std::int64_t idle = 0;
    // The swap from 0 to 1 lets one caller through, so at most one WorkerLoop runs, however many
    // threads call.
    if (!workerRunning.compare_exchange_strong(idle, 1))
        return; // a worker is already on its way
    // Hand-off: the pool thread takes over the working lists under stateLock.
    Platform::ThreadPool::QueueUserWorkItem([this] { WorkerLoop(); });
}

// Takes names until none is left, then decides under stateLock whether to end. That decision and
// the reset of workerRunning share one hold of the lock: a request queued before it is seen here,
// and one queued after it finds 0 in TriggerWorker and starts a new worker. An exception in a
// round is logged and the loop goes round again.
void PreDownloadExtracter::WorkerLoop() {
    try {
        RefreshState();
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(kLogPrefix) + e.what());
    }
    while (workerRunning.load() == 1) {
        try {
            WaitForTransfers();
            std::string name;
            {
                Lock lock(stateLock);
                NextRes();
                name = currentRes;
            }
            while (!name.empty()) {
                const std::vector<std::string> batch = TakeBatch(name);
                // The checks (the reads) go side by side; the moves and their callbacks one by one, in order, each
                // after a look at the state, so that a stop or a request is obeyed as between single files.
                std::vector<PendingRes> checked = CheckBatch(batch);
                for (std::size_t i = 0; i < batch.size(); ++i) {
                    if (i > 0 && ReturnRest(batch, i))
                        break;
                    const ExtractResult code = FinishRes(batch[i], checked[i]);
                    bool requested;
                    {
                        // One hold of the lock takes the name out of hand and its request mark
                        // away. A request made before it is answered below; one made after it no
                        // longer finds the name in hand and is queued afresh.
                        Lock lock(stateLock);
                        if (i == 0)
                            currentRes.clear();
                        batchRes.erase(batch[i]);
                        requested = requestedRes.erase(batch[i]) > 0;
                    }
                    // Callbacks run on this thread, outside the lock.
                    if (requested && onRequestedResDone)
                        onRequestedResDone(batch[i], code);
                    if (code == ExtractResult::Success && onResExtracted)
                        onResExtracted(batch[i]);
                }
                WaitForTransfers();
                Lock lock(stateLock);
                NextRes();
                name = currentRes;
            }
            Lock lock(stateLock);
            // Requests are still served after a stop, so only an empty priorityQueue ends the
            // worker then; disposing ends it regardless.
            const bool stop = disposing || (State() != ExtractorState::Running && priorityQueue.empty());
            // A ready pack whose files are all counted yields no name yet stays in readyPacks; the
            // worker is then not done, and the next NextRes retires the pack.
            const bool done =
                !stop && State() == ExtractorState::Running && priorityQueue.empty() && readyPacks.empty();
            if (stop || done) {
                if (done) {
                    SetState(ExtractorState::Finished);
                    ReleaseWorkingState();
                } else {
                    ResetState();
                }
                std::int64_t running = 1;
                // Still under stateLock: the destructor's wait cannot miss this change, nor return
                // and free the object before this thread has let go of the lock.
                workerRunning.compare_exchange_strong(running, 0);
                workerDone.notify_all();
                return;
            }
        } catch (const std::exception& e) {
            Platform::Log::Error(std::string(kLogPrefix) + e.what());
        }
    }
}

std::vector<std::string> PreDownloadExtracter::TakeBatch(const std::string& first) {
    std::vector<std::string> batch{first};
    Lock lock(stateLock);
    // Only pack files join, and only while nothing was requested: a request must not wait behind a long run.
    if (requestedRes.count(first))
        return batch;
    while (batch.size() < kExtractBatch && priorityQueue.empty() && !packQueue.empty() &&
           State() == ExtractorState::Running && !disposing) {
        batch.push_back(packQueue.front());
        packQueue.pop_front();
        // Marks the name as in hand, so that a RequestRes for it does not queue it a second time;
        // the first name is known through currentRes.
        batchRes.insert(batch.back());
    }
    return batch;
}

std::vector<PreDownloadExtracter::PendingRes> PreDownloadExtracter::CheckBatch(const std::vector<std::string>& batch) {
    // Sized before the lanes start: fetch_add hands out each index once, so two lanes never write
    // the same element, and the vector never moves under them.
    std::vector<PendingRes> checked(batch.size());
    // Each file is read for its checksum apart from the others: the batch's files go side by side, each lane (this
    // thread one of them) taking the next file nobody took. CheckRes changes no shared state and catches
    // everything.
    std::atomic<std::size_t> next{0};
    auto lane = [this, &batch, &checked, &next] {
        for (std::size_t i = next.fetch_add(1); i < batch.size(); i = next.fetch_add(1))
            checked[i] = CheckRes(batch[i]);
    };
    std::vector<Platform::PoolTask> others;
    for (std::size_t i = 1; i < std::min(batch.size(), kCheckLanes); ++i)
        others.push_back(Platform::PoolTaskFactory::StartNew(lane));
    lane();
    // The tasks refer to locals of this function, so it must not return before they end.
    Platform::PoolTask::WaitAll(others);
    return checked;
}

bool PreDownloadExtracter::ReturnRest(const std::vector<std::string>& batch, std::size_t from) {
    Lock lock(stateLock);
    if (State() == ExtractorState::Running && !disposing && priorityQueue.empty())
        return false;
    // Back where they were, untouched: the pack's files to the front of its queue, a requested one among the
    // requests.
    std::vector<std::string> back;
    // With batch a, b, c, d and from = 2, c and d go ahead of what packQueue holds; were d
    // requested meanwhile, it would go to priorityQueue and c alone to the front. Their finished
    // checks are dropped and made again later.
    for (std::size_t i = from; i < batch.size(); ++i) {
        batchRes.erase(batch[i]);
        if (requestedRes.count(batch[i]))
            priorityQueue.push_back(batch[i]);
        else
            back.push_back(batch[i]);
    }
    packQueue.insert(packQueue.begin(), back.begin(), back.end());
    return true;
}

// Puts the next name into currentRes, or leaves it empty when there is none; callers hold
// stateLock. Requests go first, even when extraction is not running. An empty packQueue means that
// the current pack has been worked through, so it is cancelled, removed and taken off readyPacks
// before the next one is loaded.
void PreDownloadExtracter::NextRes() {
    currentRes.clear();
    if (!priorityQueue.empty()) {
        currentRes = priorityQueue.front();
        priorityQueue.erase(priorityQueue.begin());
        return;
    }
    if (State() != ExtractorState::Running)
        return;
    if (packQueue.empty()) {
        if (!currentPack.empty()) {
            packAssetsPath.erase(currentPack);
            CancelAndRemove({currentPack});
            Erase(readyPacks, currentPack);
        }
        LoadNextPack();
    }
    if (!packQueue.empty()) {
        currentRes = packQueue.front();
        packQueue.pop_front();
    }
}

void PreDownloadExtracter::LoadNextPack() {
    currentPack.clear();
    packQueue.clear();
    if (readyPacks.empty())
        return;
    // The pack stays in readyPacks while its files are worked on, because CheckRes looks for it
    // there; NextRes takes it off at the end.
    currentPack = readyPacks.front();
    for (const auto& name : packResNames[currentPack])
        if (!countedRes.count(name) && !requestedRes.count(name))
            packQueue.push_back(name);
}

// Holds the worker until no pack is transferring, polling the states between sleeps and turning
// each pack that leaves the transfer into a ready or a failed one. With extraction not running it
// waits only for a transfer that a queued request depends on. When the decompressed sum stands
// still for too long, the remaining packs are given up.
void PreDownloadExtracter::WaitForTransfers() {
    std::int64_t lastSeen = 0;
    int stalled = 0;
    for (;;) {
        {
            Lock lock(stateLock);
            if (transferringPacks.empty() || disposing)
                return;
            if (State() != ExtractorState::Running) {
                bool wanted = false;
                for (const auto& res : priorityQueue)
                    if (resToPack)
                        if (auto it = resToPack->find(res); it != resToPack->end())
                            wanted = wanted || Contains(transferringPacks, it->second);
                if (!wanted)
                    return;
            }
            // A copy, because the loop below erases from transferringPacks while it walks the
            // names.
            const auto polled = transferringPacks;
            auto states = Packs().GetAssetPackStateDict(polled);
            for (const auto& pack : polled) {
                const auto& info = states.at(pack);
                if (info.status == static_cast<std::int32_t>(PackStatus::Transferring)) {
                    decompressedByPack[pack] = TransferCredit(info.transferProgressPercentage, ExtractSize(pack));
                    continue;
                }
                Erase(transferringPacks, pack);
                if (info.status != static_cast<std::int32_t>(PackStatus::Completed)) {
                    // A failed pack is credited with both stages, transfer and moving, that
                    // RefreshState put in the total, so that progress can still reach the end.
                    decompressedByPack[pack] = 2 * ExtractSize(pack);
                    Platform::Log::Error(std::string(kDecompressFail) +
                                         ::Vorex::Core::FormatNumbered(kDecompressFailState, {pack, info.ToString()}));
                } else if (!ReadyPack(pack)) {
                    decompressedByPack[pack] = 2 * ExtractSize(pack);
                    Platform::Log::Error(std::string(kDecompressFail) + kDecompressFailPack + pack +
                                         kCompletedNoPathEnd);
                } else {
                    // The transfer stage is complete; the other half of the pack's share comes
                    // from CountRes as files reach their place.
                    decompressedByPack[pack] = ExtractSize(pack);
                }
            }
            std::int64_t sum = 0;
            for (const auto& [pack, credit] : decompressedByPack)
                sum += credit;
            _totalDecompressedSize = sum;
        }
        const auto seen = _totalDecompressedSize.load();
        // A change of the sum starts the count again at 1 and an equal sum lets it grow, so
        // kStallRounds equal rounds are allowed and the next one ends the wait.
        stalled = seen == lastSeen ? stalled + 1 : 1;
        lastSeen = seen;
        if (stalled > kStallRounds) {
            Lock lock(stateLock);
            for (const auto& pack : transferringPacks) {
                decompressedByPack[pack] = 2 * ExtractSize(pack);
                Platform::Log::Error(std::string(kDecompressFail) + kDecompressFailPack + pack + kLoopOverLimit);
            }
            transferringPacks.clear();
            std::int64_t sum = 0;
            for (const auto& [pack, credit] : decompressedByPack)
                sum += credit;
            _totalDecompressedSize = sum;
            return;
        }
        sleeper->WaitFor(kPollInterval);
    }
}

// Runs a step of CheckRes or FinishRes and maps its exception to a code: a full disk to DiskFull,
// other I/O errors to IoError, a refused path to Failed, the rest to Unavailable. The general
// catch stays last so that the narrower ones get their turn.
template <class Step> ExtractResult PreDownloadExtracter::Guarded(Step&& step) {
    auto result = ExtractResult::Success;
    try {
        result = step();
    } catch (const Platform::IOException& e) {
        if (e.HResult() == Platform::HResult::DiskFull || e.HResult() == Platform::HResult::HandleDiskFull) {
            Platform::Log::Error(kDiskFull);
            result = ExtractResult::DiskFull;
        } else {
            Platform::Log::Error(std::string(kLogPrefix) + e.what());
            result = ExtractResult::IoError;
        }
    } catch (const ::Vorex::Core::FileSystem::VirtualPathRefused& e) {
        Platform::Log::Error(std::string(kLogPrefix) + e.what());
        result = ExtractResult::Failed;
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(kLogPrefix) + e.what());
        result = ExtractResult::Unavailable;
    }
    // Codes are gathered with an atomic or, because several check lanes may report at once;
    // HighestResultFlag later picks the top one.
    if (result != ExtractResult::Success)
        resultFlags.fetch_or(static_cast<std::int32_t>(result));
    return result;
}

// Works out what one file needs without moving it: Count when it already stands at its
// destination, Move when a ready pack holds it and its checksum fits, otherwise a failure code.
// FinishRes does the rest, so these checks can run side by side.
PreDownloadExtracter::PendingRes PreDownloadExtracter::CheckRes(const std::string& resName) {
    PendingRes pending;
    pending.result = Guarded([&] {
        auto info = downloadService.findRes ? downloadService.findRes(resName) : nullptr;
        if (!info)
            return ExtractResult::Failed;
        pending.size = info->FileSize();
        const bool bundle = info->IsBundle();
        // Catalogue and pack data name both ends: each must stay under its root before anything moves.
        pending.destination =
            VirtualPath::ResolveReal(CoreBridge::OuterPackage::GetRootPath(),
                                     bundle ? AssetsBridge::AssetBundleUtils::GetAssetBundleOuterPackagePath(resName)
                                            : CoreBridge::OuterPackage::GetRealPath(resName));
        Platform::FileSystem::CreateDirectory(FolderOf(pending.destination));
        std::string assetsPath;
        bool ready = false;
        // Only this worker moves files to their final names, so the look needs no lock: the batch's checks
        // stay side by side instead of queueing on the state lock for a stat each.
        if (Platform::FileSystem::Exists(pending.destination)) {
            pending.action = PendingRes::Action::Count;
            return ExtractResult::Success;
        }
        {
            // Other threads may change the tables, so the assets path is copied out under the
            // lock; the slow checksum below then runs without it.
            Lock lock(stateLock);
            if (!resToPack || !resToPack->count(resName))
                throw std::runtime_error("res:" + resName + " is in no pack of this level");
            const auto& pack = resToPack->at(resName);
            auto assets = packAssetsPath.find(pack);
            ready = Contains(readyPacks, pack) && assets != packAssetsPath.end();
            if (ready)
                assetsPath = assets->second;
        }
        if (!ready)
            return ExtractResult::Unavailable;
        pending.source = VirtualPath::Resolve(
            assetsPath, bundle ? AssetsBridge::AssetBundleUtils::GetAssetBundleRelativePath(resName) : resName);
        if (!Platform::FileSystem::Exists(pending.source))
            return ExtractResult::Unavailable;
        if (CoreBridge::CRC32Util::GetCrc32FromFile(pending.source) != info->Crc32)
            return ExtractResult::Failed; // the source stays for a later look
        pending.action = PendingRes::Action::Move;
        return ExtractResult::Success;
    });
    return pending;
}

ExtractResult PreDownloadExtracter::FinishRes(const std::string& resName, const PendingRes& pending) {
    if (pending.result != ExtractResult::Success || pending.action == PendingRes::Action::None)
        return pending.result;
    return Guarded([&] {
        // The move comes before the count, so a move that throws leaves the file uncounted.
        if (pending.action == PendingRes::Action::Move)
            MoveWhole(pending.source, pending.destination);
        Lock lock(stateLock);
        CountRes(resName, pending.size);
        return ExtractResult::Success;
    });
}

void PreDownloadExtracter::ReleaseWorkingState() {
    ResetState();
    Lock lock(stateLock);
    {
        std::lock_guard obtained(obtainedLock);
        // OnResObtained still needs these three tables while a pack has an open count, so they are
        // let go only when none is left.
        if (!obtainedCount || obtainedCount->empty()) {
            obtainedCount.reset();
            packResCount.reset();
            resToPack.reset();
        }
    }
    // The size totals are not touched, so progress can still be read after the lists are gone.
    packResNames.clear();
    packExtractSize.clear();
    levelPacks.clear();
    packAssetsPath.clear();
    countedRes.clear();
    readyPacks.clear();
    transferringPacks.clear();
    decompressedByPack.clear();
    packQueue.clear();
    currentRes.clear();
    batchRes.clear();
    currentPack.clear();
}

} // namespace Vorex::Framework::Asset::Subpackage
