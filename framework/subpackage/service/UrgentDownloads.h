// framework/subpackage/service/UrgentDownloads.h
//
// UrgentDownloads — the download service's urgent single-file downloads, served ahead of every batch: a request
// waits at most for the next pumping late update (one in three, or once a batch remote loading window ends),
// files asked for more than once are fetched once with every callback kept in request order, a file a fast-follow
// pack holds is moved in by the extractor first, and the rest go to the HTTP service grouped by chunk file. In
// the record-lacking-assets mode every request is appended to the lacking asset list. It also runs the
// once-per-process probe of the remote's multiple-range support.
// Threads: requests, batch loading and the pump run on the main thread; the answers of the HTTP service and the
// extractor come on their threads. `urgentLock` (the callbacks of files asked for) and `urgentQueueLock` (the
// requests waiting for the pump) are leaves; a callback runs with neither held, so it may ask for another file.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "framework/core/service/IDefaultSubpackageDownloadService.h"
#include "framework/core/service/http/IDefaultHttpDownloadService.h"
#include "framework/subpackage/pack/PreDownloadExtracter.h"

namespace Vorex::Framework::Asset::Subpackage {

class CatalogueCache;
class DownloadRecords;

class UrgentDownloads {
public:
    using ErrorType = Vorex::Core::Service::Http::ErrorType;
    using UrgentDownloadCallback = Vorex::Core::Service::IDefaultSubpackageDownloadService::UrgentDownloadCallback;

    // What the urgent path asks of the service that owns it.
    struct Owner {
        // Runs `task` on the main thread while the service lives.
        std::function<void(std::function<void()> task)> postToMain;
    };

    // Enters the record-lacking-assets mode when its setting file is there. `httpService` and `extracter` outlive
    // every request and answer (the service ends both before it lets this go).
    UrgentDownloads(CatalogueCache& catalogues, DownloadRecords& records,
                    Vorex::Core::Service::Http::IDefaultHttpDownloadService& httpService,
                    PreDownloadExtracterBase& extracter, std::int32_t pathPrefixHandle, Owner owner);
    // Takes the pump off the late-update list.
    ~UrgentDownloads();
    UrgentDownloads(const UrgentDownloads&) = delete;
    UrgentDownloads& operator=(const UrgentDownloads&) = delete;

    // The multi-range probe runs once per process; the process reset lets it run again.
    static void ResetRangeSupportChecked() { rangeSupportChecked.store(false); }

    void AddUrgentResDownloadTask(const std::string& res, UrgentDownloadCallback callback);
    void BeginBatchRemoteLoading(float timeout);
    void EndBatchRemoteLoading();
    // Probes the remote's multiple-range support with the last chunk range over 4096 bytes, once per process.
    void RunRangeCheck();
    // The HTTP service's answer for an urgent file (its threads).
    bool OnUrgentFileDone(const std::string& name, ErrorType errorType);
    // The extractor's answer for an urgent file it was asked for (its worker thread).
    void OnRequestedResDone(const std::string& name, ExtractResult code);

private:
    using Callbacks = std::vector<UrgentDownloadCallback>;

    void OnLateUpdate();
    void PumpUrgent();
    // Keeps the pump on the late-update list for the next urgentIdleTime (main thread).
    void ArmUrgentPump();
    void WriteLackingAssetLine(const std::string& res);
    static void CallChain(const std::string& name, const Callbacks& chain, ErrorType errorType);

    CatalogueCache& catalogues;
    DownloadRecords& records;
    Vorex::Core::Service::Http::IDefaultHttpDownloadService& httpService;
    PreDownloadExtracterBase& extracter;
    std::int32_t pathPrefixHandle;
    Owner owner;
    bool recordLackingAssets = false;
    std::string lackingAssetListPath;

    std::mutex urgentLock;                                      // urgentCallbacks
    std::unordered_map<std::string, Callbacks> urgentCallbacks; // under urgentLock
    std::mutex urgentQueueLock;
    std::deque<std::pair<std::string, Callbacks>> urgentQueue; // under urgentQueueLock
    // Main thread: the batch remote loading window, the pump's turn and its time left on the late-update list.
    std::int32_t batchTicks = 3;
    float batchTimeLeft = -1;
    bool lateUpdateRegistered = false;
    float urgentIdleTime;
    static std::atomic<bool> rangeSupportChecked;
    Vorex::Core::Action lateUpdateAction;
};

} // namespace Vorex::Framework::Asset::Subpackage
