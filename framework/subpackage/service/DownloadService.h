// framework/subpackage/service/DownloadService.h
//
// DownloadService — the subpackage download service. It owns one HTTP download service, keeps the subpackage and
// optional-tag catalogues in memory while they are used (a watchdog on the thread pool drops them after three
// minutes without use or when their files change), plans which files of which tags to fetch on a pool thread,
// drives the transfer once per frame, records every file put in place so that a later run fetches only what is
// missing, marks tags ready after their integrity check, and serves urgent single-file requests ahead of all.
// It reaches the core and the asset manager only through the subpackage bridges.
//
// Files (under the settings folder of the writable package):
//   SubpackageReadyTag[/level]/<tag>                   ready mark of a required tag
//   SubpackageReadyTag[/level]/AllTagReadyMarkFile     every required tag is whole
//   SubpackageReadyTag/ProcessedFileRecordFile         names of required files in place ("\r\n" + name each)
//   SubpackageReadyOptionalTag/<tag>                   an optional tag's state by name
//   SubpackageReadyOptionalTag/<tag>_ProcessedFileRecordFile
// The required record and the optional folder do not follow the level: kept so, as the stored format has it.
// Tags name files, so a tag outside the catalogue's safe set is refused with a logged error before any file is
// written or deleted.
//
// Threads: the download calls, Pause, the per-frame driving and the urgent pump run on the main thread. The plan
// step and the watchdog run on pool threads; the HTTP service calls back on its own threads. `state`, `error`,
// `finishedCount` and the speed figures are atomics. Lock order: the service lock (plan step), then recordLock,
// then optionalStateLock; the plan, catalogue and urgent locks are leaves. Results reach the main thread through
// the core's main-thread task queue. The notifications are updated by the frame, the file callbacks and, while
// the game has no focus, a background loop on a pool thread: the percent maps under percentLock, the progress
// notification and speed text under notifyLock; both are leaves of this service.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "framework/core/service/IDefaultSubpackageDownloadService.h"
#include "framework/core/service/http/IDefaultHttpDownloadService.h"
#include "framework/subpackage/container/SubPackageBundleInfoContainer.h"
#include "framework/subpackage/container/SubPackageOptionalTagInfoContainer.h"
#include "framework/subpackage/pack/PreDownloadExtracter.h"
#include "platform/threading/WaitClock.h"

namespace Platform {
class Sleeper;
}

namespace Vorex::Framework::Asset::Subpackage {

class DownloadService final : public Vorex::Core::Service::IDefaultSubpackageDownloadService,
                              public std::enable_shared_from_this<DownloadService> {
public:
    using SubpackageState = Vorex::Core::Service::Asset::SubpackageState;
    using SubpackageError = Vorex::Core::Service::Asset::SubpackageError;
    using OptionalTagState = Vorex::Core::Service::OptionalTagState;
    using ErrorType = Vorex::Core::Service::Http::ErrorType;
    using Strings = std::vector<std::string>;
    using ParamPtr = std::shared_ptr<Vorex::Core::Service::Http::IHttpDownloadParam>;
    using WaitClock = std::chrono::steady_clock;

    // Folder and file names.
    static constexpr const char* kReadyTagFolder = "SubpackageReadyTag";
    static constexpr const char* kReadyOptionalTagFolder = "SubpackageReadyOptionalTag";
    static constexpr const char* kProcessedFileRecordFile = "ProcessedFileRecordFile";
    static constexpr const char* kOptionalRecordSuffix = "_ProcessedFileRecordFile";
    static constexpr const char* kAllTagReadyMarkFile = "AllTagReadyMarkFile";
    static constexpr const char* kRecordLackingAssetsMode = "RecordLackingAssetsMode";
    static constexpr const char* kLackingAssetList = "LackingAssetList.txt";
    static constexpr const char* kRecordLineBreak = "\r\n";

    // Log texts.
    static constexpr const char* kEnterRecordLackingAssetsMode = "Asset enter RecordLackingAssetsMode";
    static constexpr const char* kParseOptionalTagBegin = "Parse OptionalSubpackage Tag:";
    static constexpr const char* kParseOptionalTagMiddle = " Error,Content:";
    static constexpr const char* kObserverUpdate = "-->update observer : ";
    static constexpr const char* kDuplicateAssetsWarning =
        "When enableOptionalPackageHasDuplicateAssets is false, you'd better download all the required packages "
        "before downloading the optional ones, or else it may result in incomplete resources for the optional "
        "packages, triggering a large number of urgent resource downloads, which will affect the smoothness.";
    static constexpr const char* kTagInvalid = "Subpackage Tag is invalid:";
    static constexpr const char* kCheckErrorNone = "CheckError SubpackageError is None.";
    static constexpr const char* kAutoRetry = "Auto RetryDownload Subpackage";
    static constexpr const char* kFileFailed = "Download file \"{0}\" from remote failed. Error: {1}";
    static constexpr const char* kOnlyOptionalCancelBegin = "Only optional subpackage tag can cancel,tag(";
    static constexpr const char* kOnlyOptionalCancelEnd = ") is not optional tag,skip it.";
    static constexpr const char* kOptionalRecordFailed = "GetOptionalTagProcessedFileData fail:";
    static constexpr const char* kInvalidTag = "invalid tag:";
    static constexpr const char* kIntegrityFailed =
        "processed subpackageRes enough, but CheckTagDataIntegrity failed: ";
    static constexpr const char* kRequiredIntegrityFailed = "CheckRequiredSubpackageDataIntegrity failed";
    static constexpr const char* kNullUrgentCallback = "tmpUrgentDwonloadCallback,bundleName:{0} Error:{1}";
    static constexpr const char* kAlreadyUrgentBegin = "res(";
    static constexpr const char* kAlreadyUrgentEnd = ") is already in urgent downloading.";
    static constexpr const char* kLackingAssetLine = "resName={0}=frameCount={1}=DateTime={2}\n";
    static constexpr const char* kBatchRemoteLoadingFail = "BatchRemoteLoading Fail,";
    static constexpr const char* kUrgentUnknown = "Can not find urgent download bundle:";
    static constexpr const char* kTagsContainsBundleFail = "TryGetTagsContainsBundle fail:";
    static constexpr const char* kInvalidBatchTimeout = "Invalid Batch Remote Loading Timeout:";
    static constexpr const char* kNoRangeCheckChunk = "can not find a chunk to check url multiple range support count.";
    // Followed by the percent.
    static constexpr const char* kInvalidPercent = "invalid percent(1-999):";
    static constexpr const char* kInvalidNotificationTag = "invalid tag";
    static constexpr const char* kInvalidNotificationStr = "invalid notificationStr";
    // Speed text units.
    static constexpr const char* kSpeedFirstText = "0B/S";
    static constexpr const char* kSpeedBytes = "B/S";
    static constexpr const char* kSpeedKiloBytes = "KB/S";
    static constexpr const char* kSpeedMegaBytes = "MB/S";

    // Free space kept over what a download needs.
    static constexpr std::int64_t kDiskMargin = 104857600;
    static constexpr std::int64_t kRecordFlushMs = 5000;
    static constexpr std::int64_t kExtractRecordFlushMs = 3000;
    static constexpr std::chrono::milliseconds kWatchdogInterval{60000};
    static constexpr std::chrono::milliseconds kCatalogueIdle{180000};
    static constexpr float kUrgentIdleSeconds = 5;
    static constexpr float kMaxBatchSeconds = 5;
    static constexpr float kSpeedSampleInterval = 0.5f;
    static constexpr float kBackgroundTick = 2;
    // Waits of the background notification loop and the least time between two speed texts or percent checks.
    static constexpr std::chrono::milliseconds kNotifyFirstWait{500};
    static constexpr std::chrono::milliseconds kNotifyInterval{333};
    // notifyThreadId when no background loop owns the notifications.
    static constexpr std::int64_t kNoNotifyLoop = -2147483648;

    // max(12, 2 x processors).
    static std::int32_t MaxThreadLimitFor(unsigned processorCount);
    static std::int32_t maxThreadLimit();
    // The multi-range probe runs once per process; the process reset lets it run again.
    static void ResetRangeSupportChecked() { rangeSupportChecked.store(false); }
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
    void SetAutoCompleteRequiredTags(bool value) override { autoCompleteRequiredTags = value; }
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
    std::int32_t FinishedCount() const { return finishedCount.load(); }
    std::int32_t TaskCount() const { return taskCount.load(); }
    // The HTTP service behind this one.
    const std::shared_ptr<Vorex::Core::Service::Http::IDefaultHttpDownloadService>& HttpService() const {
        return httpService;
    }
    // The required record's path and the all-ready mark's path of the current level.
    std::string RequiredRecordPath() const { return requiredRecordPath; }
    std::string AllReadyMarkPath();
    std::string ReadyTagDir();
    // Background notification loops running now (a newer one ends an older one at its next turn).
    std::int32_t BackgroundLoopCount() const { return backgroundLoops.load(); }

private:
    using Callbacks = std::vector<UrgentDownloadCallback>;

    // A set whose every operation takes its own lock.
    template <class T> class ThreadSafeHashSet {
    public:
        std::size_t Count() const {
            std::lock_guard lock(m_mutex);
            return m_set.size();
        }
        bool IsReadOnly() const { return false; }
        bool Add(const T& value) {
            std::lock_guard lock(m_mutex);
            return m_set.insert(value).second;
        }
        bool Remove(const T& value) {
            std::lock_guard lock(m_mutex);
            return m_set.erase(value) > 0;
        }
        bool Contains(const T& value) const {
            std::lock_guard lock(m_mutex);
            return m_set.count(value) > 0;
        }
        void Clear() {
            std::lock_guard lock(m_mutex);
            m_set.clear();
        }
        std::unordered_set<T> GetValues() const {
            std::lock_guard lock(m_mutex);
            return m_set;
        }

    private:
        mutable std::mutex m_mutex;
        std::unordered_set<T> m_set; // under m_mutex
    };

    struct LoadedRecord {
        bool allReady = false;
        std::unordered_set<std::string> names;
    };

    // --- folders and marks (DownloadServiceRecords.cpp) ---
    static std::string SettingRealPath(const std::string& name);
    std::string ReadyOptionalTagDir() const { return readyOptionalTagDir; }
    std::string OptionalRecordPath(const std::string& tag) const;
    bool IsRequiredTag(const std::string& tag);
    bool IsOptionalTag(const std::string& tag);
    void RecordProcessed(const std::string& name);
    void RecordExtracted(const std::string& name);
    void Flush(bool final);
    LoadedRecord LoadRequiredRecord();
    LoadedRecord LoadOptionalRecord(const std::string& tag);
    void FillProcessed(const std::vector<SubPackageResFileInfoPtr>& scope, const LoadedRecord& record,
                       const std::string& recordPath);
    bool CheckTagData(const std::string& tag, bool withCrc);
    bool CheckAllRequiredData(const std::unordered_set<std::string>& checkedTags, bool withCrc);
    bool FileInPlace(const SubPackageResFileInfoPtr& info);
    void MarkReady(const std::string& tag);
    void WriteAllReadyMark();
    bool ReadyCheck(const std::string& tag, bool deep);
    void SizeOf(const Strings& tags, bool tagsGiven, double& completed, double& total);
    void EndOfBatch();
    // A tag that may name a file; logs and refuses any other.
    static bool CheckTagName(const std::string& tag);

    // --- driving (DownloadServiceDriving.cpp) ---
    void StartDownload(std::int32_t threadLimit, ProgressCallback callback, double limitSpeed, bool background,
                       const Tags& tags, bool replace);
    Strings NextBatch();
    void PlanBatch(const Strings& tags, bool handOver);
    void PlanStep(std::int64_t generation, bool handOver, const Strings& tags);
    void BuildPlan(const Strings& tags);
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
    void DropStaleCatalogues();
    Strings CurrentTags();

    // --- notifications (DownloadServiceNotifications.cpp) ---
    struct PercentNotification {
        std::int32_t percent = 0;
        std::string text;
    };
    using PercentPtr = std::shared_ptr<PercentNotification>;
    // Both update the notifications from any thread: the frame, a file callback, the background loop.
    void UpdateProgressNotification();
    void UpdatePercentNotifications();
    void UpdateSpeedText(std::int64_t completed);
    void RegisterFocus();
    void UnregisterFocus();
    void OnFocus(bool hasFocus);
    static void BackgroundLoop(std::weak_ptr<DownloadService> weak, std::shared_ptr<Platform::Sleeper> sleeper,
                               std::int64_t loopId);

    // --- urgent path (DownloadServiceUrgent.cpp) ---
    void OnLateUpdate();
    void PumpUrgent();
    void RunRangeCheck();
    bool OnUrgentFileDone(const std::string& name, ErrorType errorType);
    // The extractor's answer for an urgent file it was asked for (its worker thread).
    void OnRequestedResDone(const std::string& name, ExtractResult code);
    // Keeps the pump on the late-update list for the next urgentIdleTime (main thread).
    void ArmUrgentPump();
    void WriteLackingAssetLine(const std::string& res);
    static void CallChain(const std::string& name, const Callbacks& chain, ErrorType errorType);

    // --- catalogues ---
    template <class Container, class Load, class ModifyTime>
    std::shared_ptr<Container> Cached(std::shared_ptr<Container>& cached, WaitClock::time_point& lastUse,
                                      typename Container::Clock::time_point& fileTime, Load load,
                                      ModifyTime modifyTime);
    void StartWatchdog();
    static void WatchdogLoop(std::weak_ptr<DownloadService> weak, std::shared_ptr<Platform::Sleeper> sleeper);
    void DropCatalogues();
    // Posts `task` to the main thread while the service lives and the application is not quitting.
    void PostToMain(std::function<void(DownloadService&)> task);

    std::string requiredRecordPath;
    std::recursive_mutex serviceLock; // the plan step
    std::mutex recordLock;            // record files, pendingRecordLines, ready marks
    std::mutex optionalStateLock;     // optional tag mark files
    bool recordLackingAssets = false;
    std::string lackingAssetListPath;
    TagStatusObserver tagStatusObserver;                           // main thread; read by the plan step under planLock
    std::shared_ptr<std::unordered_set<std::string>> reportedTags; // under planLock
    std::string subpackageLevel;                                   // main thread; read under catalogueLock
    std::shared_ptr<Vorex::Core::Service::Http::IDefaultHttpDownloadService> httpService;
    std::int32_t pathPrefixHandle = -1;

    mutable std::mutex catalogueLock; // the cached catalogues, their times and the level
    std::shared_ptr<SubPackageBundleInfoContainer> bundleCatalogue;
    WaitClock::time_point bundleCatalogueLastUse = WaitClock::time_point::min();
    SubPackageBundleInfoContainer::Clock::time_point bundleCatalogueFileTime =
        SubPackageBundleInfoContainer::Clock::time_point::min();
    std::shared_ptr<SubPackageOptionalTagInfoContainer> optionalCatalogue;
    WaitClock::time_point optionalCatalogueLastUse = WaitClock::time_point::min();
    SubPackageOptionalTagInfoContainer::Clock::time_point optionalCatalogueFileTime =
        SubPackageOptionalTagInfoContainer::Clock::time_point::min();
    std::atomic<std::int32_t> watchdogRunning{0};
    std::shared_ptr<Platform::Sleeper> watchdogSleeper;

    std::mutex urgentLock;                                      // urgentCallbacks
    std::unordered_map<std::string, Callbacks> urgentCallbacks; // under urgentLock
    // Made in the constructor; destroyed first, as its worker reaches back into the service.
    std::unique_ptr<PreDownloadExtracterBase> extracter;
    std::int32_t batchTicks = 3;
    float batchTimeLeft = -1;
    bool lateUpdateRegistered = false;
    std::mutex urgentQueueLock;
    std::deque<std::pair<std::string, Callbacks>> urgentQueue; // under urgentQueueLock
    float urgentIdleTime = kUrgentIdleSeconds;

    std::atomic<SubpackageState> state{SubpackageState::Idle};
    std::atomic<SubpackageError> error{SubpackageError::None};
    ProgressCallback progressCallback; // main thread
    std::mutex planLock;               // pendingParams, currentTags, reportedTags
    std::vector<ParamPtr> pendingParams;
    std::atomic<std::int32_t> taskCount{0};
    std::atomic<std::int32_t> finishedCount{0};
    Strings currentTags;
    ThreadSafeHashSet<std::string> processedRes;
    std::atomic<std::int64_t> totalSize{0};
    std::atomic<std::int64_t> speed{0};
    std::atomic<std::int64_t> alreadyDoneSize{0};
    float speedTimer = 0;
    std::deque<std::int64_t> speedSamples;
    bool backgroundMode = false;
    std::atomic<bool> autoRetry{false};
    bool paramsSubmitted = true;
    bool updateUnregistered = true;
    std::string readyTagDir;
    std::string readyOptionalTagDir;
    std::atomic<std::int64_t> planGeneration{0};
    std::list<std::string> pendingTags;
    Strings cancelledTags;
    bool autoCompleteRequiredTags = true;
    float backgroundTickTimer = 0;
    std::atomic<std::int64_t> lastCompleteSize{0};
    std::unordered_map<std::string, Strings> pendingRecordLines; // under recordLock, in first-added order below
    Strings pendingRecordOrder;                                  // under recordLock
    std::atomic<std::int64_t> lastRecordFlushMs{0};
    std::atomic<std::int32_t> startPermille{0};
    double completedTotal = 0; // main thread: the total of the batch that completed
    static std::atomic<bool> rangeSupportChecked;
    Vorex::Core::Action updateAction;
    Vorex::Core::Action lateUpdateAction;

    // Percent notifications by tag: by percent, and the same ones highest first. lastPercentCheck is also
    // under percentLock.
    std::mutex percentLock;
    std::unordered_map<std::string, std::map<std::int32_t, PercentPtr>> percentByValue;
    std::unordered_map<std::string, std::vector<PercentPtr>> percentSorted;
    std::optional<Platform::WaitClock::TimePoint> lastPercentCheck;
    // The background progress settings and what was shown last, written by the frame and the background loop.
    std::mutex notifyLock;
    bool showBackgroundProgress = false; // under notifyLock
    std::string downloadingNotificationStr;
    std::string carrierNotificationStr;
    bool appendSpeed = false;
    std::optional<Platform::WaitClock::TimePoint> speedTextTime;
    std::int64_t speedTextSize = 0;
    std::string speedText;
    std::int32_t lastProgress = 0;
    Vorex::Core::Service::Http::State lastHttpState = Vorex::Core::Service::Http::State::None;
    Vorex::Core::Service::Http::PauseStateReason lastPauseReason = Vorex::Core::Service::Http::PauseStateReason::None;
    std::shared_ptr<Platform::Sleeper> notifySleeper; // the newest loop's, under notifyLock
    bool focusRegistered = false;                     // main thread
    std::atomic<bool> inForeground{true};
    // The loop that owns the background notifications (each loop gets its own number when queued).
    std::atomic<std::int64_t> notifyThreadId{kNoNotifyLoop};
    std::atomic<std::int64_t> notifyLoopCounter{0};
    std::atomic<std::int32_t> backgroundLoops{0};
    Vorex::Core::ActionOf<bool> focusAction;
};

} // namespace Vorex::Framework::Asset::Subpackage
