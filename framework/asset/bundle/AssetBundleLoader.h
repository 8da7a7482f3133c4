// framework/asset/bundle/AssetBundleLoader.h
//
// AssetBundleLoader — the asset loader of bundle mode: assets come out of asset bundles in writable storage or the
// built-in package, with their dependencies, as counted references (BundleRef, BundleAssetRef). Its work is done
// by parts it owns, each in its own file pair: the records (AssetBundleLoaderBundles: every bundle and asset
// reference of the process and their collector), the bundle load tasks (AssetBundleLoaderBundleTasks, pooled),
// the asset load tasks (AssetBundleLoaderAssetTasks: at most maxAssetLoadRequests hold a loading slot;
// Immediately tasks bypass the cap), the scene commands (AssetBundleLoaderScenes: run one at a time in request
// order) and the subpackage side (AssetBundleLoaderSubpackage). The loader's calls forward to them, and it drives
// them once per frame from the hub's update list: bundle tasks, then asset tasks, then scene work, inside one
// guard; the collector runs from the late-update list every 10th frame.
// Synchronous loads never throw to their caller; a synchronous load that would wait on work that cannot progress
// (the bundle is not loaded and no bundle task is in flight) gives up at once with null and
// AssetSyncLoadBundleNotReady.
// Bundle names come from catalogues a hot update can replace: each is checked as a virtual path before it becomes
// a file path (a name with "..", an absolute path or NUL is refused, logged, and its reference has no bundle).
// With subpackages on, a bundle with no local file is fetched as an urgent download through the subpackage
// download service (a synchronous load gives null meanwhile and marks the reference remote-loading), and the
// loader's subpackage calls forward to its AssetBundleLoaderSubpackage, which holds that service.
// Threads: main thread only, except that download callbacks may queue bundle names (the bundle tasks' name queue,
// locked) and the bundle map is the collector's locked BundleRefDict.
#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/asset/bundle/AssetBundleLoadTask.h"
#include "framework/asset/bundle/AssetBundleLoaderAssetTasks.h"
#include "framework/asset/bundle/AssetBundleLoaderBundleTasks.h"
#include "framework/asset/bundle/AssetBundleLoaderBundles.h"
#include "framework/asset/bundle/AssetBundleLoaderScenes.h"
#include "framework/asset/bundle/AssetBundleLoaderSubpackage.h"
#include "framework/asset/bundle/BundleAssetLoadTask.h"
#include "framework/asset/bundle/IBundleCollector.h"
#include "framework/asset/loader/AssetTypes.h"
#include "framework/asset/loader/IResourceLoader.h"
#include "framework/asset/loader/ISubPackageLoader.h"
#include "framework/asset/manager/AssetBundleLoaderSetting.h"
#include "framework/core/base/Delegate.h"

namespace Vorex::Framework::Asset {

class BundleRef;
class BundleAssetRef;

class AssetBundleLoader : public IResourceLoader,
                          public ISubPackageLoader,
                          public std::enable_shared_from_this<AssetBundleLoader> {
public:
    using ErrorObserver = ISubPackageLoader::AssetLoadExceptionObserver;
    using LoadPriority = BundleAssetLoadTask::LoadPriority;

    static constexpr std::int32_t kDefaultMaxAssetLoadRequests = 50;
    static constexpr std::int32_t kCollectInterval = 10;
    static constexpr const char* kCancelDelayReleaseNotFound =
        "[vorex asset] check and cancel delayRelease not found: ";
    static constexpr const char* kBundleTaskDictChanged =
        "[vorex asset] InvalidOperationException in foreach in _bundleLoadTaskDict.";
    static constexpr const char* kLoadAssetFalied = "[vorex asset] Load asset falied ";
    static constexpr const char* kLoadAssetFailed = "[vorex asset] AssetBundleLoader load asset failed : ";
    static constexpr const char* kCompleteAssetList = "[vorex asset] CompleteAssetList => ";
    static constexpr const char* kNotFoundAsset = "AssetFromBundleLoader:Not Found asset: ";
    static constexpr const char* kLoadAssetPrefix = "[vorex asset] Load asset ";
    static constexpr const char* kLoadAssetSuffix = " failed.";
    static constexpr const char* kBundleNotExits = "AssetBundleLoader:bundle not exits ";
    static constexpr const char* kSyncRemoteLoading =
        "[vorex asset] Sync load asset {0}, but bundle {1} remote loading";
    static constexpr const char* kSyncInnerFailedAt =
        "[vorex asset] sync Load {0} from inner failed, path: {1} offset: {2}";
    static constexpr const char* kSyncInnerFailed = "[vorex asset] sync Load {0} from inner failed, path: {1} ";
    static constexpr const char* kSyncOuterFailed = "[vorex asset] sync Load {0} from outer failed, path: {1} ";
    static constexpr const char* kBundleLoadFailed = "Bundle load failed: ";
    static constexpr const char* kTaskNotDone = "ProcesseDoneLoadTask error task not done ";
    static constexpr const char* kUnloadWhileLoading =
        "Some assets or scenes are currently loading and they will not be unloaded.Please avoid this situation.";
    static constexpr const char* kBadVariantName = "AddBundleVariant param abName invalid";
    static constexpr const char* kLevelNull = "SetAssetLevel level not be null";
    static constexpr const char* kLevelDisabled = "Please Enable AssetBundleLoader AssetLevel function first";
    // A catalogue's bundle name refused as a file path: "{0}" the name, "{1}" the reason.
    static constexpr const char* kBundleNameRefused = "[vorex asset] bundle name refused as a file path: {0} ({1})";
    static constexpr const char* kSyncNotReady = "[vorex asset] Sync load asset {0} gives up: bundle {1} is not loaded "
                                                 "and no load of it is in flight";
    static constexpr const char* kCycleException = "[vorex asset] update cycle: ";

    explicit AssetBundleLoader(std::shared_ptr<AssetBundleLoaderSetting> setting);
    ~AssetBundleLoader() override;
    // Fills the AssetBundle kind of AssetLoaderBuilders with this loader, which is its own subpackage loader. The
    // loader works on the asset manager's own bundle-loader settings (not a copy): the download addresses the
    // service reads are the ones SetCdnUrl changes.
    static void RegistBuilder();

    // IResourceLoader: assets.
    std::shared_ptr<IAssetRef> LoadAsset(const std::string& path, Type type) override;
    bool IsAssetCached(const std::string& path) override;
    void LoadAssetAsync(const std::string& path, Type type, AssetCallback callback, std::any param) override;
    void LoadAssetUrgent(const std::string& path, Type type, AssetCallback callback, std::any param) override;
    void LoadAssetAsync(const std::string& path, Type type, AssetCallback callback, std::any param,
                        LoadPriority priority);
    std::shared_ptr<IAssetRef> GetAssetInCache(const std::string& path) override;
    LocalAssetStatus GetAssetStatus(const std::string& path, Type type) override;
    // The subpackage tags of the asset's bundle, or none (logged under the absence rule) when the path or the
    // bundle's subpackage entry is unknown, or there is no download service.
    std::optional<std::vector<std::string>> GetAssetTag(const std::string& path) override;
    static constexpr const char* kNoBundleInfo = "No Bundle Info ";

    // IResourceLoader: scenes. LoadScene is synchronous and throws VorexAssetException for an unknown path; the
    // other loads and unloads queue a scene command.
    static constexpr const char* kSceneNotFound = "AssetFromBundleLoader:Not Found path in ab:";
    static constexpr const char* kSceneNotLoaded = "UnloadSceneAsync scene has not been loaded: ";
    static constexpr const char* kNotFoundScene = "Not found scene ";
    static constexpr const char* kNotFoundScenePath = "AssetFromBundleLoader:Not Found scene path :";
    static constexpr const char* kSceneCommandCancel =
        "[vorex asset] {0} {1} scene command cancel because coroutine interrupt {2} / {3}";
    static constexpr const char* kSceneCommandInterrupt =
        "[vorex asset] {0} {1} scene command interrupt because coroutine interrupt {2} / {3}";
    // A scene's bundle was closed before the engine built the scene ("{0}" the scene path).
    static constexpr const char* kSceneBundleClosed =
        "[vorex asset] scene bundle closed before its scene was built: {0}";
    // The lower-case scene name's engine name, or the name itself.
    static std::string HackSceneName(const std::string& smallCaseSceneName);
    void LoadScene(const std::string& sceneName, Platform::LoadSceneMode loadMode) override;
    Platform::Routine LoadSceneAsync(const std::string& sceneName, Platform::LoadSceneMode loadMode) override;
    void LoadSceneAsync(const std::string& sceneName, Platform::LoadSceneMode loadMode, SceneCallback callback,
                        std::any param) override;
    void UnloadSceneAsync(const std::string& sceneName, SceneCallback callback, std::any param) override;
    void UnloadSceneAsync(std::int32_t scene, const std::string& scenePath, SceneCallback callback,
                          std::any param) override;
    bool IsSceneLoaded(const std::string& sceneName) override;
    Platform::Routine UnloadSceneAsync(const std::string& sceneName) override;
    Platform::Routine UnloadSceneAsync(std::int32_t scene, const std::string& scenePath) override;
    // Each frame callback(false, progress, param) until `unloadOperation` is done, then callback(true, ...) once.
    static Platform::Routine UnloadSceneRoutine(std::shared_ptr<Platform::AsyncOperation> unloadOperation,
                                                SceneCallback callback, std::any param);

    // IResourceLoader: maintenance.
    void UnloadAsset() override;
    void UnloadAll(bool unloadAllLoadedObjects) override;
    // Logs the text dump of what is loaded, then writes the snapshot file and screenshot (AssetDumpHelper); a
    // failed write surfaces as the platform's IOException.
    void Dump() override;
    std::string DumpText();
    void SetCacheCapacity(std::int32_t capacity) override;
    void SetCacheLifeCycle(float lifeCycleSeconds) override;
    void SetAssetLevel(const AssetLevel& level) override;
    void AddBundleToBlacklist(const std::string& bundleName) override;
    void AddBundleToFreeWhitelist(const std::string&) override {}
    void SetBundleSubstitute(const std::string& bundleName, const std::string& substituteBundleName) override;
    void ReInit() override;
    void Dispose() override;

    // Told of failed bundle tasks and of synchronous loads whose bundle is not on the device.
    void SetAssetLoadExceptionObserver(ErrorObserver observer) override;
    // Handed to every bundle task; a task's missing message reaches the observer as "".
    void SetAssetRemoteLoadObserver(RemoteLoadObserver observer) override;

    // ISubPackageLoader: the subpackage side (AssetBundleLoaderSubpackage) answers.
    void DownloadSubpackage(std::int32_t maxDownloadingTask, SubpackageProgressCallback progressCallback,
                            double limitSpeed, bool isBWBXMode, const Tags& tags) override {
        _subpackage->DownloadSubpackage(maxDownloadingTask, std::move(progressCallback), limitSpeed, isBWBXMode, tags);
    }
    void AppendDownloadTags(std::int32_t maxDownloadingTask, SubpackageProgressCallback progressCallback,
                            double limitSpeed, bool isBWBXMode, const Tags& tags) override {
        _subpackage->AppendDownloadTags(maxDownloadingTask, std::move(progressCallback), limitSpeed, isBWBXMode, tags);
    }
    void PauseDownloading() override { _subpackage->PauseDownloading(); }
    void SetLimitSpeed(double limitSpeed) override { _subpackage->SetLimitSpeed(limitSpeed); }
    void SetAllowDownloadInBackground(bool isAllowed) override { _subpackage->SetAllowDownloadInBackground(isAllowed); }
    void SetCarrierDataNetworkDownloading(bool isAllowed) override {
        _subpackage->SetCarrierDataNetworkDownloading(isAllowed);
    }
    bool GetCarrierDataNetworkDownloadingAllowed() override {
        return _subpackage->GetCarrierDataNetworkDownloadingAllowed();
    }
    bool IsBackgroundDownloadAllowed() override { return _subpackage->IsBackgroundDownloadAllowed(); }
    void SetCdnUrl(const std::string& urlsStr) override { _subpackage->SetCdnUrl(urlsStr); }
    void SetCdnUrl(const std::vector<std::string>& urls) override { _subpackage->SetCdnUrl(urls); }
    void ReplaceCdnUrlHost(const std::string& hosts) { _subpackage->ReplaceCdnUrlHost(hosts); }
    void SetSucNotificationStr(const std::string& text) override { _subpackage->SetSucNotificationStr(text); }
    void SetFailNotificationStr(const std::string& text) override { _subpackage->SetFailNotificationStr(text); }
    void SetKeepAliveNotificationStr(const std::string& text) override {
        _subpackage->SetKeepAliveNotificationStr(text);
    }
    void SetShowBackgroundDownloadProgress(bool show, const std::string& downloadingNotificationStr,
                                           const std::string& carrierDataNetworkNotificationStr,
                                           bool appendDownloadSpeed) override {
        _subpackage->SetShowBackgroundDownloadProgress(show, downloadingNotificationStr,
                                                       carrierDataNetworkNotificationStr, appendDownloadSpeed);
    }
    std::optional<TagSizes> GetTag2SizeDic(bool includeOptional) override {
        return _subpackage->GetTag2SizeDic(includeOptional);
    }
    bool IsSubpackageReady(const std::optional<std::string>& tag) override {
        return _subpackage->IsSubpackageReady(tag);
    }
    bool IsHardDiskEnough(const Tags& tags) override { return _subpackage->IsHardDiskEnough(tags); }
    double CalcUnCompleteChunkSizeForTag(const std::string& tag) override {
        return _subpackage->CalcUnCompleteChunkSizeForTag(tag);
    }
    double GetSizeToDownloadOfTag(const std::string& tag) override { return _subpackage->GetSizeToDownloadOfTag(tag); }
    double GetTagSize(const std::string& tag) override { return _subpackage->GetTagSize(tag); }
    void GetSubPackageSize(double& totalSize, double& completeSize, bool includeOptional) override {
        _subpackage->GetSubPackageSize(totalSize, completeSize, includeOptional);
    }
    void SetTagStatusObserver(TagStatusObserver observer) override {
        _subpackage->SetTagStatusObserver(std::move(observer));
    }
    void CheckRemoteFileStatus(RemoteFileStatusCallback remote) override {
        _subpackage->CheckRemoteFileStatus(std::move(remote));
    }
    void AddPercentNotification(const std::string& tag, std::int32_t percent,
                                const std::string& notificationStr) override {
        _subpackage->AddPercentNotification(tag, percent, notificationStr);
    }
    void ClearPercentNotification(const std::string& tag) override { _subpackage->ClearPercentNotification(tag); }
    void ClearPercentNotification() override { _subpackage->ClearPercentNotification(); }
    void SetIsAutoRetryDownloading(bool value) override { _subpackage->SetIsAutoRetryDownloading(value); }
    bool GetIsAutoRetryDownloading() override { return _subpackage->GetIsAutoRetryDownloading(); }
    void BeginBatchRemoteLoading(float timeout) override { _subpackage->BeginBatchRemoteLoading(timeout); }
    void EndBatchRemoteLoading() override { _subpackage->EndBatchRemoteLoading(); }
    void SetKeepAliveMusicVolum(float volume) override { _subpackage->SetKeepAliveMusicVolum(volume); }
    void SetCustomKeepAliveMusicClips(const std::string& clips) override {
        _subpackage->SetCustomKeepAliveMusicClips(clips);
    }
    void SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r, std::int32_t g,
                                  std::int32_t b) override {
        _subpackage->SetNotificationSmallIcon(name, type, r, g, b);
    }
    void SetNetworkStatusObseverUrls(const std::string& urls) override {
        _subpackage->SetNetworkStatusObseverUrls(urls);
    }
    void TryCheckNotificationPermission(PermissionCallback callback) override {
        _subpackage->TryCheckNotificationPermission(std::move(callback));
    }
    void JumpNotificationPermissionSetting() override { _subpackage->JumpNotificationPermissionSetting(); }
    void CancelDownloadOptionalTag(const std::string& tag) override { _subpackage->CancelDownloadOptionalTag(tag); }
    void ChangeOptionalTagState(const std::string& tag, std::int32_t type) override {
        _subpackage->ChangeOptionalTagState(tag, type);
    }
    std::int32_t GetOptionalTagState(const std::string& tag) override { return _subpackage->GetOptionalTagState(tag); }
    std::optional<std::vector<std::string>> GetAllOptionalTags() override { return _subpackage->GetAllOptionalTags(); }
    std::optional<ResFileTags> GetOptionalResFile2TagsDic() override {
        return _subpackage->GetOptionalResFile2TagsDic();
    }
    std::shared_ptr<Subpackage::OptionalTagInfo> GetOptionalTagInfoData(const std::string& tag) override {
        return _subpackage->GetOptionalTagInfoData(tag);
    }
    void DisposeTagData(const std::string& tag) override { _subpackage->DisposeTagData(tag); }
    void OnDeleteRedundantFile() override { _subpackage->OnDeleteRedundantFile(); }
    void SetAutoCompleteRequiredTags(bool value) override { _subpackage->SetAutoCompleteRequiredTags(value); }
    void SetUrgentResDownloadObserver(UrgentResDownloadObserver observer) override {
        _subpackage->SetUrgentResDownloadObserver(std::move(observer));
    }
    void AddUrgentResDownloadTask(const std::string& resName, UrgentResDownloadCallback callback) override {
        _subpackage->AddUrgentResDownloadTask(resName, std::move(callback));
    }
    void ResumePreDownload() override { _subpackage->ResumePreDownload(); }
    void CancelPreDownload() override { _subpackage->CancelPreDownload(); }
    // Any thread: the urgent download of `bundleName` ended, its delayed release may be cancelled.
    void QueueCancelDelayRelease(const std::string& bundleName) { _bundleTasks->QueueCancelDelayRelease(bundleName); }

    // Bundles.
    std::shared_ptr<BundleRef> CreateBundleRef(const std::string& abName) { return _bundles->CreateBundleRef(abName); }
    std::shared_ptr<AssetBundleLoadTask> CreateAssetBundleTask(const std::shared_ptr<BundleRef>& bundleRef,
                                                               const std::string& assetPath, LoadPriority priority) {
        return _bundleTasks->CreateAssetBundleTask(bundleRef, assetPath, priority);
    }
    // Synchronous; throws VorexAssetException (or std::runtime_error for an unknown bundle file).
    std::shared_ptr<BundleRef> LoadBundle(const std::string& abName, const std::string& assetPath) {
        return _bundles->LoadBundle(abName, assetPath);
    }
    void ProcesseDoneLoadTask(const std::shared_ptr<AssetBundleLoadTask>& task) {
        _bundleTasks->ProcesseDoneLoadTask(task);
    }
    bool IsBundleInCache(const std::string& abName) const override {
        return _bundles->CachedBundles().Contains(abName);
    }
    std::int64_t GetLoadedBundleFileSize() const { return 0; }

    // Per frame (registered with the hub; public for the tests that drive frames).
    void Update();
    void LateUpdate();

    // State for tests and the dump.
    const ErrorData& LastError() const { return _errorData; }
    const AssetBundleLoaderSetting& Setting() const { return *_setting; }
    std::size_t BundleTaskCount() const { return _bundleTasks->Count(); }
    std::size_t PooledBundleTaskCount() const { return _bundleTasks->PooledCount(); }
    std::size_t LoadingAssetCount() const { return _assetTasks->LoadingAssetCount(); }
    std::size_t AssetTaskCount() const { return _assetTasks->AssetTaskCount(); }
    std::size_t SceneCommandCount() const { return _scenes->SceneCommandCount(); }
    std::size_t SceneTaskCount() const { return _scenes->SceneTaskCount(); }
    std::shared_ptr<BundleRef> FindBundleRef(const std::string& abName) const {
        return _bundles->CachedBundles().TryGet(abName);
    }

    // The pending asset tasks: a high and a normal list.
    using AssetLoadQueue = AssetBundleLoaderAssetTasks::AssetLoadQueue;

private:
    // The parts work on the loader's settings, download service, observers and error record.
    friend class AssetBundleLoaderBundles;
    friend class AssetBundleLoaderBundleTasks;
    friend class AssetBundleLoaderAssetTasks;
    friend class AssetBundleLoaderScenes;

    void InternalUpdate();
    // The subpackage side over `_downloadService` (null: every call warns or answers neutrally).
    std::unique_ptr<AssetBundleLoaderSubpackage> MakeSubpackage();
    // Releases the download service and the bundle tasks that hold it.
    void OnApplicationQuit();
    std::string MapPath(const std::string& path) const;
    // MapPath, then tells a running optional-package deletion about the load (loads, tag queries, scene loads).
    std::string LoadPrologue(const std::string& rawPath) const;
    void LogAbsence(const std::string& path) const;
    void LogUnderAbsenceRule(const std::string& text) const;

    std::shared_ptr<AssetBundleLoaderSetting> _setting;
    std::shared_ptr<AssetBundleLoadTask::DownloadService> _downloadService;
    ErrorData _errorData;
    ErrorObserver _errorObserver;
    AssetBundleLoadTask::RemoteLoadObserver _remoteLoadObserver;
    AssetLevel _level;
    bool _enableAccessTimeModified = false;
    // The parts, made in the constructor; the records outlive the tasks and scenes that point into them.
    std::unique_ptr<AssetBundleLoaderBundles> _bundles;
    std::unique_ptr<AssetBundleLoaderBundleTasks> _bundleTasks;
    std::unique_ptr<AssetBundleLoaderAssetTasks> _assetTasks;
    std::unique_ptr<AssetBundleLoaderScenes> _scenes;
    std::unique_ptr<AssetBundleLoaderSubpackage> _subpackage; // holds the same service (null: subpackages off)
    Core::Action _update;
    Core::Action _lateUpdate;
    Core::Action _quit;
    bool _registered = false;
};

} // namespace Vorex::Framework::Asset
