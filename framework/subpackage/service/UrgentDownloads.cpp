// Urgent single-file downloads ahead of every batch, grouped by chunk file, and batch remote loading.
#include "framework/subpackage/service/UrgentDownloads.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "framework/core/base/TextFormat.h"
#include "framework/subpackage/bridge/AssetsBridge.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/service/CatalogueCache.h"
#include "framework/subpackage/service/DownloadRecords.h"
#include "framework/subpackage/service/DownloadServiceConstants.h"
#include "platform/engine/Time.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Asset::Subpackage {

using Bridge::AssetsBridge;
using Bridge::CoreBridge;
using OptionalTagState = Core::Service::OptionalTagState;
using Strings = std::vector<std::string>;

// Fetches single files on request, apart from the tag batches, and answers each request through
// its callbacks. Requests wait in urgentQueue until the late-update pump merges them by name,
// answers those that need no transfer and sends the rest grouped by chunk file. From then on the
// callbacks sit in urgentCallbacks, keyed by resource name, until the HTTP service or the
// extractor answers. Each container has its own lock, and callbacks run with neither lock held. A
// batch window can hold the pump back so that requests gather first.
std::atomic<bool> UrgentDownloads::rangeSupportChecked{false};

namespace {

using Constants = DownloadServiceConstants;

// The variable exists for its initializer, which registers the reset while static objects are set
// up. After a process reset the range check can then run once more.
[[maybe_unused]] const bool kRangeCheckResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkSubpackage, "DownloadService::rangeSupportChecked",
    [] { UrgentDownloads::ResetRangeSupportChecked(); });

// "yyyyMMdd HH:mm:fff" of the local time.
std::string LocalTimeText() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    char text[64];
    // tm_mon counts from 0 and tm_year from 1900, hence the additions: month 2 prints as 03. The
    // last field is milliseconds, padded to three digits, so 45 ms prints as 045; seconds are not
    // written.
    std::snprintf(text, sizeof text, "%04d%02d%02d %02d:%02d:%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, static_cast<int>(ms));
    return text;
}

} // namespace

// The late-update action captures this, so the object must stay at its address while the action is
// registered. The marker file for recording requested assets is looked up here once; creating it
// later has no effect on this object.
UrgentDownloads::UrgentDownloads(CatalogueCache& catalogues, DownloadRecords& records,
                                 Core::Service::Http::IDefaultHttpDownloadService& httpService,
                                 PreDownloadExtracterBase& extracter, std::int32_t pathPrefixHandle, Owner owner)
    : catalogues(catalogues), records(records), httpService(httpService), extracter(extracter),
      pathPrefixHandle(pathPrefixHandle), owner(std::move(owner)), urgentIdleTime(Constants::kUrgentIdleSeconds),
      lateUpdateAction(this, [this] { OnLateUpdate(); }) {
    if (CoreBridge::VFileSystem::ExistsFile(
            CoreBridge::VFileSystem::GetVorexSettingPath(Constants::kRecordLackingAssetsMode))) {
        recordLackingAssets = true;
        lackingAssetListPath = DownloadRecords::SettingRealPath(Constants::kLackingAssetList);
        Platform::Log::Info(Constants::kEnterRecordLackingAssetsMode);
    }
}

UrgentDownloads::~UrgentDownloads() {
    // A service dropped with urgent requests pending must not leave the pump, which holds this object, on the
    // hub's list.
    try {
        if (lateUpdateRegistered)
            CoreBridge::VorexCore::UnRegisterLateUpdate(lateUpdateAction);
    } catch (const std::exception& e) {
        // An exception leaving a destructor would end the process, so it stops at the log.
        Platform::Log::Exception(e);
    }
}

// Joins a request already in flight, or passes a new one to the extractor or the queue. It calls
// ArmUrgentPump directly, and that touches the pump's fields without a lock, so it belongs on the
// main thread.
void UrgentDownloads::AddUrgentResDownloadTask(const std::string& resIn, UrgentDownloadCallback callback) {
    // The formatted name is the key used from here on in the callback map, the queue and the
    // catalogue lookup, so two spellings of a path that differ in separators share one download.
    const std::string res = CoreBridge::PathUtil::FormatPathSeparator(resIn);
    if (!callback)
        callback = [](const std::string& name, ErrorType e) {
            Platform::Log::Warning(
                Core::FormatNumbered(Constants::kNullUrgentCallback, {name, Core::Service::Http::ErrorTypeName(e)}));
        };
    {
        std::lock_guard lock(urgentLock);
        // Finds requests already sent to the extractor or the HTTP service. A name still waiting
        // in urgentQueue is not found here; it is queued a second time and merged in PumpUrgent.
        if (auto found = urgentCallbacks.find(res); found != urgentCallbacks.end()) {
            found->second.push_back(std::move(callback));
            Platform::Log::Info(std::string(Constants::kAlreadyUrgentBegin) + res + Constants::kAlreadyUrgentEnd);
            return;
        }
    }
    WriteLackingAssetLine(res);
    if (extracter.IsResCovered(res)) {
        // A fast-follow pack holds it: the extractor moves it in first and answers in OnRequestedResDone.
        {
            // Stored before RequestRes is called, because OnRequestedResDone looks the callbacks
            // up by name and drops an answer that has none.
            std::lock_guard lock(urgentLock);
            urgentCallbacks[res] = Callbacks{std::move(callback)};
        }
        extracter.RequestRes(res);
        return;
    }
    {
        std::lock_guard lock(urgentQueueLock);
        urgentQueue.emplace_back(res, Callbacks{std::move(callback)});
    }
    ArmUrgentPump();
}

// Each request restarts the idle countdown, while the flag keeps the action from being registered
// twice.
void UrgentDownloads::ArmUrgentPump() {
    urgentIdleTime = Constants::kUrgentIdleSeconds;
    if (!lateUpdateRegistered) {
        lateUpdateRegistered = true;
        CoreBridge::VorexCore::RegisterLateUpdate(lateUpdateAction);
    }
}

// The entry is removed before anything else happens. If the request falls back to HTTP, an entry
// left behind would make PumpUrgent take the file as already in flight and not send it.
void UrgentDownloads::OnRequestedResDone(const std::string& name, ExtractResult code) {
    Callbacks chain;
    {
        std::lock_guard lock(urgentLock);
        auto found = urgentCallbacks.find(name);
        if (found == urgentCallbacks.end())
            return;
        chain = std::move(found->second);
        urgentCallbacks.erase(found);
    }
    if (code == ExtractResult::Success || code == ExtractResult::DiskFull) {
        // Called after the lock is let go, as the HTTP answers are.
        CallChain(name, chain, code == ExtractResult::Success ? ErrorType::None : ErrorType::HardDiskFull);
        return;
    }
    // The pack could not give it: the HTTP path takes the request, its callbacks kept.
    {
        std::lock_guard lock(urgentQueueLock);
        urgentQueue.emplace_back(name, std::move(chain));
    }
    // The extractor's answer may arrive on another thread, and the idle time and registration flag
    // have no lock, so arming is moved to the main thread.
    owner.postToMain([this] { ArmUrgentPump(); });
}

// A failed write is logged and goes no further, so the list cannot stop the download it describes.
void UrgentDownloads::WriteLackingAssetLine(const std::string& res) {
    if (!recordLackingAssets)
        return;
    try {
        std::ofstream out(lackingAssetListPath, std::ios::app | std::ios::binary);
        out << Core::FormatNumbered(Constants::kLackingAssetLine,
                                    {res, std::to_string(Platform::Time::FrameCount()), LocalTimeText()});
        if (!out)
            throw std::runtime_error("cannot append to " + lackingAssetListPath);
    } catch (const std::exception& e) {
        Platform::Log::Error(e.what());
    }
}

// Opens a window in which requests gather without being sent, cut to kMaxBatchSeconds. A timeout
// of zero or less is logged and leaves a running window as it is.
void UrgentDownloads::BeginBatchRemoteLoading(float timeout) {
    if (timeout > 0) {
        batchTimeLeft = std::min(timeout, Constants::kMaxBatchSeconds);
        // Puts the tick counter past its limit, so the pump runs in the very frame the window ends
        // instead of up to two frames later.
        batchTicks = 3;
    } else {
        std::ostringstream text;
        text << Constants::kInvalidBatchTimeout << timeout;
        Platform::Log::Error(text.str());
    }
}

// Closes the window at once; the next late update pumps whatever has gathered.
void UrgentDownloads::EndBatchRemoteLoading() {
    batchTicks = 3;
    batchTimeLeft = -1;
}

void UrgentDownloads::OnLateUpdate() {
    const float deltaTime = Platform::Time::DeltaTime();
    if (batchTimeLeft >= 0) {
        batchTimeLeft -= deltaTime;
        // While the window is open the idle countdown below is skipped too, so the pump cannot
        // unregister itself before the gathered requests are sent.
        if (batchTimeLeft >= 0)
            return;
    }
    // Outside a window the pump runs on every third late update: the counter goes 1, 2, then 3,
    // which pumps and sets it back to 0.
    if (++batchTicks > 2) {
        batchTicks = 0;
        try {
            PumpUrgent();
        } catch (const std::exception& e) {
            Platform::Log::Error(std::string(Constants::kBatchRemoteLoadingFail) + e.what());
        }
    }
    urgentIdleTime -= deltaTime;
    // With no new request for the idle time, the action leaves the hub; ArmUrgentPump puts it back
    // with the next request.
    if (urgentIdleTime <= 0 && lateUpdateRegistered) {
        lateUpdateRegistered = false;
        CoreBridge::VorexCore::UnRegisterLateUpdate(lateUpdateAction);
    }
}

// Settles each requested name in one of three ways: an immediate answer, joining a download in
// flight, or a new urgent download.
void UrgentDownloads::PumpUrgent() {
    std::deque<std::pair<std::string, Callbacks>> taken;
    {
        std::lock_guard lock(urgentQueueLock);
        // Taking the whole queue in one swap keeps the lock short, and requests made by callbacks
        // during this pass go to the next one.
        taken.swap(urgentQueue);
    }
    if (taken.empty())
        return;
    RunRangeCheck();

    // One file per name, its callbacks in request order; names in the order first met.
    std::vector<std::string> order;
    std::unordered_map<std::string, Callbacks> byName;
    // For a queue of a with c1, b with c2 and a with c3, order becomes a, b, and a is fetched once
    // for c1 and c3.
    for (auto& [res, callbacks] : taken) {
        auto [it, added] = byName.try_emplace(res);
        if (added)
            order.push_back(res);
        for (auto& c : callbacks)
            it->second.push_back(std::move(c));
    }

    const auto catalogue = catalogues.Bundles();
    const auto optional = catalogues.Optional();
    std::vector<std::string> chunkOrder;
    std::map<std::string, std::vector<SubPackageResFileInfoPtr>> groups;
    for (const auto& res : order) {
        SubPackageResFileInfoPtr info;
        bool isOptional = false;
        if (!catalogue->TryGetResFileInfo(res, info)) {
            isOptional = optional->TryGetResFileInfo(res, info);
            if (!isOptional) {
                Platform::Log::Error(std::string(Constants::kUrgentUnknown) + res);
                // The requester hears of an unknown name as an Exception error, so it is not left
                // waiting for an answer that cannot come.
                CallChain(res, byName[res], ErrorType::Exception);
                continue;
            }
        }
        if (records.FileInPlace(info)) {
            CallChain(res, byName[res], ErrorType::None);
            continue;
        }
        if (isOptional) {
            std::shared_ptr<Strings> tags;
            if (optional->TryGetTagsContainsRes(res, tags) && tags) {
                for (const auto& tag : *tags)
                    if (records.GetOptionalTagState(tag) == OptionalTagState::None)
                        records.ChangeOptionalTagState(tag, OptionalTagState::Process);
            } else {
                Platform::Log::Error(std::string(Constants::kTagsContainsBundleFail) + res);
            }
        }
        if (info->FileSize() == 0) {
            // Nothing to fetch for an empty file: it is put in place here.
            const std::string path = info->SavePath();
            CoreBridge::FileUtil::EnsureFolder(path);
            Platform::FileSystem::WriteAllBytes(path, {});
            CallChain(res, byName[res], ErrorType::None);
            continue;
        }
        // The map sorts by chunk name, so chunkOrder remembers which chunk was met first and the
        // downloads go out in that order.
        auto [group, added] = groups.try_emplace(info->ChunkFile);
        if (added)
            chunkOrder.push_back(info->ChunkFile);
        group->second.push_back(info);
    }

    for (const auto& chunk : chunkOrder) {
        for (const auto& info : groups[chunk]) {
            // ResName must equal the requested name: the callbacks are found by it here and again
            // when the answer arrives.
            Callbacks& chain = byName[info->ResName];
            {
                std::lock_guard lock(urgentLock);
                // The file may already be in flight, for instance when it was requested twice
                // before its first pump. The callbacks then join the existing entry and no second
                // download is sent.
                if (auto found = urgentCallbacks.find(info->ResName); found != urgentCallbacks.end()) {
                    for (auto& c : chain)
                        found->second.push_back(std::move(c));
                    continue;
                }
                urgentCallbacks.emplace(info->ResName, std::move(chain));
            }
            // Sent outside the lock: the answer may come back on this thread before the call returns.
            httpService.DownloadUrgent(info->ResName, info->ChunkFile, pathPrefixHandle,
                                       info->RelativeSavePathParts().value_or(Strings{}), info->ChunkFrom,
                                       info->ChunkTo, info->Crc32);
        }
    }
}

// The entry is taken out with its callbacks, so a second answer for the same name finds nothing
// and calls nobody. The result is true in both cases.
bool UrgentDownloads::OnUrgentFileDone(const std::string& name, ErrorType errorType) {
    Callbacks chain;
    {
        std::lock_guard lock(urgentLock);
        auto found = urgentCallbacks.find(name);
        if (found == urgentCallbacks.end())
            return true;
        chain = std::move(found->second);
        urgentCallbacks.erase(found);
    }
    // Called after the lock is let go, so a callback may ask for another urgent file.
    CallChain(name, chain, errorType);
    return true;
}

// Each callback has its own try block, so one that throws does not keep the later ones from their
// answer.
void UrgentDownloads::CallChain(const std::string& name, const Callbacks& chain, ErrorType errorType) {
    for (const auto& callback : chain) {
        try {
            if (callback)
                callback(name, errorType);
        } catch (const std::exception& e) {
            Platform::Log::Exception(e);
        }
    }
}

// Reached from batch planning and from the urgent pump. The atomic exchange lets the first caller
// through and turns the others away, across all instances, since the flag is static.
void UrgentDownloads::RunRangeCheck() {
    if (rangeSupportChecked.exchange(true))
        return;
    const auto catalogue = catalogues.Bundles();
    SubPackageResFileInfoPtr probe;
    // Walks the list from its end and stops at the first match. With ChunkTo values 9000, 5000 and
    // 300, it skips 300 and takes 5000.
    for (auto it = catalogue->ResFileList.rbegin(); it != catalogue->ResFileList.rend() && !probe; ++it)
        if ((*it)->ChunkTo > 4096)
            probe = *it;
    // The flag stays set when no chunk is large enough, so the search is not repeated until the
    // flag is reset.
    if (!probe) {
        Platform::Log::Warning(Constants::kNoRangeCheckChunk);
        return;
    }
    // One address for each remote base, all naming the same chunk file, so the hosts are compared
    // on the same content.
    std::vector<std::string> urls;
    for (const auto& base : AssetsBridge::GetRemoteURL())
        urls.push_back(CoreBridge::UriUtil::CombineUri({base, probe->ChunkFile}));
    // The result only tunes later range grouping; the download goes on meanwhile.
    httpService.CheckUrlMultipleRangeSupportCount(urls, [] {});
}

} // namespace Vorex::Framework::Asset::Subpackage
