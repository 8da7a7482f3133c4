// framework/subpackage/service/DownloadService.h
//
// DownloadService — the subpackage download service. It owns one HTTP download service, keeps the subpackage and
// optional-tag catalogues in memory while they are used (a watchdog on the thread pool drops them after three
// minutes without use or when their files change), plans which files of which tags to fetch on a pool thread,
// drives the transfer once per frame, records every file put in place so that a later run fetches only what is
// missing, marks tags ready after their integrity check, and serves urgent single-file requests ahead of all.
// It reaches the core and the asset manager only through the subpackage bridges.
//
// The service keeps the orchestration (the batch's state machine, its errors, speed and progress reports, the
// settings forwarded to the HTTP service); each part owns its own state behind its own type: CatalogueCache (the
// catalogues and their watchdog), DownloadRecords (the records, ready marks and optional tag states, with the
// files they keep under the settings folder), BatchPlanner (the tag queue and the plan), UrgentDownloads (the
// urgent path and batch remote loading) and DownloadNotifications (the progress and percent notifications).
// Tags name files, so a tag outside the catalogue's safe set is refused with a logged error before any file is
// written or deleted.
//
// Threads: the download calls, Pause, the per-frame driving and the urgent pump run on the main thread. The plan
// step and the watchdog run on pool threads; the HTTP service calls back on its own threads. `state`, `error` and
// `speed` are atomics, as are the planner's counts. Lock order: the service lock (plan step), then the records'
// recordLock, then their optionalStateLock; the plan, catalogue, urgent and notification locks are leaves. Results
// reach the main thread through the core's main-thread task queue. The notifications are updated by the frame,
// the file callbacks and, while the game has no focus, a background loop on a pool thread.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "framework/core/service/IDefaultSubpackageDownloadService.h"
#include "framework/core/service/http/IDefaultHttpDownloadService.h"
#include "framework/subpackage/container/SubPackageBundleInfoContainer.h"
#include "framework/subpackage/container/SubPackageOptionalTagInfoContainer.h"
#include "framework/subpackage/pack/PreDownloadExtracter.h"
#include "framework/subpackage/service/DownloadServiceConstants.h"

namespace Vorex::Framework::Asset::Subpackage {

class BatchPlanner;
class CatalogueCache;
class DownloadNotifications;
class DownloadRecords;
class UrgentDownloads;

// The names, texts and timings come from DownloadServiceConstants (DownloadService::kReadyTagFolder, ...).
class DownloadService final : public Vorex::Core::Service::IDefaultSubpackageDownloadService,
                              public DownloadServiceConstants,
                              public std::enable_shared_from_this<DownloadService> {
public:
    using SubpackageState = Vorex::Core::Service::Asset::SubpackageState;
    using SubpackageError = Vorex::Core::Service::Asset::SubpackageError;
    using OptionalTagState = Vorex::Core::Service::OptionalTagState;
    using ErrorType = Vorex::Core::Service::Http::ErrorType;
    using Strings = std::vector<std::string>;
    using ParamPtr = std::shared_ptr<Vorex::Core::Service::Http::IHttpDownloadParam>;
    using WaitClock = std::chrono::steady_clock;

    // max(12, 2 x processors).
    static std::int32_t MaxThreadLimitFor(unsigned processorCount);
    static std::int32_t maxThreadLimit();
    // The multi-range probe runs once per process; the process reset lets it run again.
    static void ResetRangeSupportChecked();
    // The speed text of `bytesPerSecond`: "1023B/S", "1.50KB/S", "2.00MB/S".
    static std::string SpeedText(double bytesPerSecond);

    // Obtains the HTTP service from the ServiceFactory; the bridges must be filled.
    DownloadService();
    // Disposes the HTTP service first, so no callback arrives afterwards.
    ~DownloadService() override;
    DownloadService(const DownloadService&) = delete;
    DownloadService& operator=(const DownloadService&) = delete;

    // --- contract ---
    void AddUrgentResDownloadTask(const std::string& res, UrgentDownloadCallback callback) override;
    void BeginBatchRemoteLoading(float timeout) override;
    void EndBatchRemoteLoading() override;
    void SetLimitSpeed(double limitSpeed) override;
    void AppendDownloadTags(std::int32_t threadLimit, ProgressCallback downloadingProgressCallback, double limitSpeed,
                            bool isBackgroundDownloading, const Tags& tags) override;
    void DownloadSubpackage(std::int32_t threadLimit, ProgressCallback downloadingProgressCallback, double limitSpeed,
                            bool isBackgroundDownloading, const Tags& tags) override;
    void ClearBundleInfoContainer() override;
    void Pause() override;
    void SetCarrierDataNetworkDownloading(bool isAllowed) override;
    void SetAllowDownloadInBackground(bool allow) override;
    void SetSucNotificationStr(const std::string& str) override;
    void SetFailNotificationStr(const std::string& str) override;
    void SetKeepAliveNotificationStr(const std::string& str) override;
    void SetKeepAliveMusicVolum(float volum) override;
    void SetCustomKeepAliveMusicClips(const std::string& clips) override;
    void SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r, std::int32_t g,
                                  std::int32_t b) override;
    std::unordered_map<std::string, double> GetTag2SizeDic(bool includeOptional) override;
    bool IsSubpackageReady(const std::string& tag) override;
    bool IsHardDiskEnough(const Tags& tags) override;
    double GetSizeToDownloadOfTag(const std::string& tag) override;
    double GetTagSize(const std::string& tag) override;
    void GetSubPackageSize(double& totalSize, double& completeSize, bool includeOptional) override;
    void SetTagStatusObserver(TagStatusObserver observer) override;
    std::int32_t ShowProgressNotification(const std::string& title, const std::string& desc, std::int32_t max,
                                          std::int32_t progress, bool indeterminate) override;
    void AddPercentNotification(const std::string& tag, std::int32_t percent,
                                const std::string& notificationStr) override;
    void ClearPercentNotification(const std::string& tag) override;
    void ClearPercentNotification() override;
    void SetShowBackgroundDownloadProgress(bool show, const std::string& downloadingNotificationStr,
                                           const std::string& carrierDataNetworkNotificationStr,
                                           bool appendDownloadSpeed) override;
    void UpdateNetworkStatusObseverUrls() override;
    void SetSubpackageLevel(const std::string& level) override;
    void SetIsAutoRetryDownloading(bool value) override { autoRetry.store(value); }
    bool GetIsAutoRetryDownloading() override { return autoRetry.load(); }
    void SetNetworkStatusObseverUrls(const std::string& urls) override;
    void TryCheckNotificationPermission(std::function<void(bool)> callback) override;
    void JumpNotificationPermissionSetting() override;
    bool TryGetBundleInfo(const std::string& bundleName, std::int32_t& crc32, std::uint32_t& size, std::string& chunk,
                          std::int64_t& from, std::vector<std::string>& tag) override;
    bool TryGetResFileInfo(const std::string& resFileName, bool& isBundle, std::int32_t& crc32, std::uint32_t& size,
                           std::string& chunk, std::int64_t& from, std::vector<std::string>& tag) override;
    void CancelDownloadOptionalTag(const std::string& tag) override;
    void ChangeOptionalTagState(const std::string& tag, OptionalTagState type) override;
    OptionalTagState GetOptionalTagState(const std::string& tag) override;
    std::vector<std::string> GetAllOptionalTags() override;
    std::unordered_map<std::string, std::vector<std::string>> GetOptionalResFile2TagsDic() override;
    std::shared_ptr<void> GetOptionalTagInfoData(const std::string& tag) override;
    void DisposeTagData(const std::string& tag) override;
    void OnDeleteRedundantFile() override;
    bool DropDamagedFile(const std::string& name) override;
    void SetAutoCompleteRequiredTags(bool value) override;
    void ResumePreDownload() override { extracter->FetchPacks(); }
    void CancelPreDownload() override { extracter->CancelAndRemovePacks(); }

    // --- further members ---
    std::string AssetLevel() const;
    // The cached catalogue, loaded for the level when none is cached; its last use becomes now.
    std::shared_ptr<SubPackageBundleInfoContainer> BundleInfoContainer();
    std::shared_ptr<SubPackageOptionalTagInfoContainer> OptionalTagInfoContainer();
    // Deletes the ready-tag folder of the settings folder with everything in it.
    static void ClearSubpackageReadyTagFolder();
    // The optional ready folder combined with `tag`.
    std::string GetOptionalTagMarkFilePath(const std::string& tag) const;
    static std::string GetOptionalTagMarkFileDirPath();

    // What the service stands at (any thread).
    SubpackageState CurrentState() const { return state.load(); }
    SubpackageError CurrentError() const { return error.load(); }
    std::int64_t Speed() const { return speed.load(); }
    std::int32_t FinishedCount() const;
    std::int32_t TaskCount() const;
    // The HTTP service behind this one.
    const std::shared_ptr<Vorex::Core::Service::Http::IDefaultHttpDownloadService>& HttpService() const {
        return httpService;
    }
    // The required record's path and the all-ready mark's path of the current level.
    std::string RequiredRecordPath() const;
    std::string AllReadyMarkPath();
    std::string ReadyTagDir();
    // Background notification loops running now (a newer one ends an older one at its next turn).
    std::int32_t BackgroundLoopCount() const;

private:
    // --- driving (DownloadServiceDriving.cpp) ---
    void StartDownload(std::int32_t threadLimit, ProgressCallback callback, double limitSpeed, bool background,
                       const Tags& tags, bool replace);
    void PlanBatch(const Strings& tags, bool handOver);
    void PlanStep(std::int64_t generation, bool handOver, const Strings& tags);
    void OnUpdate();
    void DriveFrame();
    void EnterNetworkWait();
    void SampleSpeed(float deltaTime);
    std::int64_t CompletedSize();
    void Complete();
    void FinishWithFailure();
    void FinishWithSuccess();
    void PlanNextOrIdle();
    void GoIdle();
    void HandleCancelledTags();
    bool OnNormalFileDone(const std::string& name, ErrorType errorType);
    void RaiseError(SubpackageError raised);
    void Report(double completed, double total, SubpackageState reportedState, SubpackageError reportedError);
    void FillSpeedSamples(std::int64_t value);
    // Posts `task` to the main thread while the service lives and the application is not quitting.
    void PostToMain(std::function<void(DownloadService&)> task);

    std::shared_ptr<Vorex::Core::Service::Http::IDefaultHttpDownloadService> httpService;
    std::int32_t pathPrefixHandle = -1;
    // The parts, made in the constructor in this order; each lives as long as the service.
    std::shared_ptr<CatalogueCache> catalogues;
    std::unique_ptr<DownloadRecords> records;
    std::unique_ptr<BatchPlanner> planner;
    // Destroyed first, as its worker reaches back into the service.
    std::unique_ptr<PreDownloadExtracterBase> extracter;
    std::unique_ptr<UrgentDownloads> urgent;
    std::unique_ptr<DownloadNotifications> notifications;

    std::recursive_mutex serviceLock; // the plan step
    std::atomic<SubpackageState> state{SubpackageState::Idle};
    std::atomic<SubpackageError> error{SubpackageError::None};
    std::atomic<std::int64_t> speed{0};
    ProgressCallback progressCallback; // main thread
    float speedTimer = 0;
    std::deque<std::int64_t> speedSamples;
    bool backgroundMode = false;
    std::atomic<bool> autoRetry{false};
    bool updateUnregistered = true;
    float backgroundTickTimer = 0;
    std::atomic<std::int64_t> lastCompleteSize{0};
    double completedTotal = 0; // main thread: the total of the batch that completed
    Vorex::Core::Action updateAction;
};

} // namespace Vorex::Framework::Asset::Subpackage
