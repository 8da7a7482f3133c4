// framework/asset/manager/AssetManager.h
//
// AssetManager — the one entry point of asset management. Game code, the shell and the UI layer load assets and
// scenes, make waitable operations, unload, and drive subpackage downloads only through it. Init reads the
// settings file (AssetManagerSetting), builds the loader of the configured kind from AssetLoaderBuilders and,
// where the kind has one, its subpackage loader, and every call is forwarded to them. On top of the loaders the
// facade adds three things:
//
// - The key rule. Asset calls (LoadAsset, LoadAssetAsync, LoadAssetUrgent, GetAssetInCache, IsAssetCached and
//   the operations built on them) pass the loader the lower-cased file name of the path: "UI\Icons/Sword.PNG"
//   reaches it as "sword.png" (text after the last "/" or "\", ASCII letters lower-cased). Scene calls pass the
//   file name with its case. The object-returning calls (GetAsset...), GetAssetStatus, IsSceneLoaded and the
//   handle-based scene unload pass the path unchanged. NOTE every mode receives the lower-cased file name,
//   resources mode included, so a resource in a sub-folder or with capitals cannot be found through the
//   facade; that is the stated rule, kept on purpose.
// - The load hooks (SetLoadListener): a before-hook that gives a load id for a key and an after-hook that gets
//   the key and the id when the load has ended. Synchronous loads call both; asynchronous loads put a pooled
//   listener between loader and caller (asset: before, loader, after, caller; scene: before, progress, final
//   callback, after). Without a before-hook no listener is made.
// - The subpackage guard (IsUseSubpackage) in front of every subpackage call: when subpackages are off the call
//   logs "SubPackage is not open,check setting!" and answers its neutral value; with no subpackage loader it
//   answers the same value without a log.
//
// A second Init replaces the loader: the old one is unloaded (UnloadAll(true)) and disposed first, and when it
// was also the subpackage loader that slot is cleared with it. Calls that need the loader raise VorexException
// (kNotInited) before Init; the ones that test for it (Dump, the cache and bundle settings, SwitchAssetLevel,
// the subpackage calls) do nothing.
// Threads: main thread only, except OnLoadEvent's Add and Remove (any thread).
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/asset/AssetFwd.h"
#include "framework/core/collections/ObservableEvent.h"
#include "platform/async/Routine.h"
#include "platform/engine/Math.h"

namespace Vorex::Framework::Asset {

class AssetManager {
public:
    AssetManager() = delete;

    using LoadAssetHandler = Core::Delegate<void(const std::string& assetPath)>;
    using Tags = std::vector<std::string>;
    using ScenePathTable = std::unordered_map<std::string, std::string>;

    static constexpr const char* kSubPackageNotOpen = "SubPackage is not open,check setting!";
    static constexpr const char* kSettingNull = "AssetManagerSetting is null.";
    static constexpr const char* kBundleSettingNull = "AssetBundleLoaderSetting is null.";
    static constexpr const char* kSwitchLevelNotInited = "SwitchAssetLevel fail! AssetManager must be inited first!";
    static constexpr const char* kBeforeLoadExists =
        "AssetManager.SetLoadListener: onBeforeLoad already exists, please remove the last one!!";
    static constexpr const char* kAfterLoadExists =
        "AssetManager.SetLoadListener: onAfterLoad already exists, please remove the last one!!";
    // {0} the object's name.
    static constexpr const char* kUnloadingObject = "[VOREX]Unloading Object: {0}";
    // Followed by the full path.
    static constexpr const char* kLoadAsync = "[Vorex]Load Async ";
    // Followed by the kind's integer value.
    static constexpr const char* kNoLoader = "AssetManager.Init: no loader for AssetLoaderType";
    static constexpr const char* kNotInited = "AssetManager is not inited: call AssetManager.Init first";
    static constexpr const char* kLoginSceneName = "login";
    static constexpr const char* kLoginScenePath = "assets/resourcesbundlefirst/scene/login";
    static constexpr const char* kGameHallSceneName = "gamehall";
    static constexpr const char* kGameHallScenePath = "assets/resourcesbundlefirst/scene/gamehall";

    // Raised by the asset observer's side, never by the facade; Add and Remove from any thread.
    static inline Core::Collections::ObservableEvent<AssetManager, const std::string&> OnLoadEvent;

    // ---- Start-up and settings ----

    // Reads the settings and builds the loaders, also when already initialised.
    static void Init(const AssetLevel& level = std::nullopt);
    // A routine whose first step initialises unless IsInited().
    static Platform::Routine InitAsync(AssetLevel level = std::nullopt);
    static bool IsInited();
    // Reads the settings file (defaults, with the error logged, when it is missing or broken) and runs the bundle
    // settings' Init.
    static void InitSetting();
    // The current settings; null before InitSetting.
    static const std::shared_ptr<AssetManagerSetting>& AssetSetting();
    // Pauses downloading (guarded), in editor mode builds a new subpackage loader for `level`, then sets the
    // loader's level. Logs kSwitchLevelNotInited before Init.
    static void SwitchAssetLevel(const AssetLevel& level);
    // UnloadAll(false), reads the settings again and, in bundle mode, re-initialises the loader (kept).
    static void UnloadBundleAndReInit();
    // The subpackage guard: the bundle settings' useSubPackage in bundle mode, false in resources mode, true in
    // editor mode; false with kSettingNull logged before the settings are read, and with kBundleSettingNull
    // logged while the settings have no bundle settings (in every mode).
    static bool IsUseSubpackage();
    static void AssertThread(const std::string& functionName);
    static void OnLoad(const std::string& path);
    // Writes kUnloadingObject with the object's name to the engine's information log.
    static void UnloadLog(const std::shared_ptr<Platform::Object>& obj);
    // Files a web build fetches ahead of loading.
    static const std::vector<std::string>& PreloadFilePathList();

    // ---- Synchronous loads and cache queries ----

    static std::shared_ptr<IAssetRef> LoadAsset(const std::string& path);
    static std::shared_ptr<IAssetRef> LoadAsset(const std::string& path, Type type);
    static std::shared_ptr<IAssetRef> GetAssetInCache(const std::string& path);
    static bool IsAssetCached(const std::string& path);
    static LocalAssetStatus GetAssetStatus(const std::string& path, Type type);

    // ---- Asynchronous loads ----

    static void LoadAssetAsync(const std::string& path, AssetCallback callback, std::any param);
    static void LoadAssetAsync(const std::string& path, Type type, AssetCallback callback, std::any param);
    static void LoadAssetUrgent(const std::string& path, AssetCallback callback, std::any param);
    static void LoadAssetUrgent(const std::string& path, Type type, AssetCallback callback, std::any param);

    // ---- Operations ----

    static std::shared_ptr<AssetLoadOperation> CreateAssetLoadOperation(const std::string& path, Type type,
                                                                        const AssetLoadCompleted& complete);
    static std::shared_ptr<AssetLoadOperationUgent> CreateAssetLoadOperationUrgent(const std::string& path, Type type,
                                                                                   const AssetLoadCompleted& complete);
    static std::shared_ptr<AssetAsyncAwaitOperation> CreateAssetAsyncAwaitOperation(const std::string& path, Type type);
    static std::shared_ptr<AssetAsyncAwaitOperation> CreateAssetAsyncAwaitOperationUrgent(const std::string& path,
                                                                                          Type type);
    static std::shared_ptr<SceneAsyncAwaitOperation>
    CreateSceneAsyncAwaitOperation(const std::string& path, Platform::LoadSceneMode loadMode,
                                   std::function<void(float)> onLoadProgressCallback);
    static std::shared_ptr<UnloadSceneAsyncAwaitOperation>
    CreateUnloadSceneAsyncAwaitOperation(const std::string& path);
    static std::shared_ptr<InstantiateOperation>
    InstantiateTemplateAsync(const std::string& path, Platform::Vector3 position, Platform::Quaternion rotation,
                             Platform::Vector3 scale, std::shared_ptr<Platform::Transform> parent,
                             bool instantiateInWorldSpace, const InstantiateCompleted& completeAction);
    static std::shared_ptr<InstantiateOperation> InstantiateTemplateAsync(const std::string& path,
                                                                          std::shared_ptr<Platform::Transform> parent,
                                                                          bool tranform2Parent,
                                                                          const InstantiateCompleted& completeAction);

    // ---- Object-returning calls (path unchanged, no hooks) ----

    static std::shared_ptr<Platform::Object> GetAsset(const std::string& path);
    static std::shared_ptr<Platform::Object> GetAsset(const std::string& path, Type type);
    static void GetAssetAsync(const std::string& path, ObjectCallback callback, std::any param);
    static void GetAssetAsync(const std::string& path, Type type, ObjectCallback callback, std::any param);
    static void GetAssetAsyncUrgent(const std::string& path, ObjectCallback callback, std::any param);
    static void GetAssetAsyncUrgent(const std::string& path, Type type, ObjectCallback callback, std::any param);
    static void UnuseAsset(const std::shared_ptr<Platform::Object>& asset);

    // ---- Scenes ----

    static void LoadScene(const std::string& fullPath, Platform::LoadSceneMode loadMode);
    static void LoadSceneAsync(const std::string& path, Platform::LoadSceneMode loadMode, SceneCallback callback,
                               std::any param);
    // Logs kLoadAsync with the full path and hands the loader the full path (not the file name).
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& fullPath,
                                                              Platform::LoadSceneMode loadMode, std::any param);
    // Step one runs the before-hook and waits for the loader's routine; step two runs the after-hook.
    [[nodiscard]] static Platform::Routine LoadSceneAsync(std::string fullPath, Platform::LoadSceneMode loadMode);
    static void UnloadSceneAsync(const std::string& fullPath, SceneCallback callback, std::any param);
    // `scene` is the engine's scene handle; the path is passed unchanged.
    static void UnloadSceneAsync(std::int32_t scene, const std::string& fullPath, SceneCallback callback,
                                 std::any param);
    [[nodiscard]] static Platform::Routine UnloadSceneAsync(std::string fullPath);
    [[nodiscard]] static Platform::Routine UnloadSceneAsync(std::int32_t scene, std::string fullPath);
    static bool IsSceneLoaded(const std::string& sceneName);
    // Short scene names to their paths ("login", "gamehall"), built on first use.
    static const ScenePathTable& s_ScenePathDict();

    // ---- Unloading, cache and diagnostics ----

    static void UnloadAsset();
    static void UnloadAll(bool unloadAllLoadedObjects);
    static void Dump();
    static std::int64_t GetLoadedBundleFileSize();
    static void SetCacheCapacity(std::int32_t capactity);
    static void SetCacheLifeCycle(float lifeCycle);
    static void AddBundleToBlacklist(const std::string& abName);
    static void SetBundleSubstitute(const std::string& abName, const std::string& substitute);
    // Writes maxAssetLoadRequests of the current bundle settings (in memory), when there are some.
    static void SetMaxAssetLoadRequests(std::int32_t count);
    // The bundle settings' remoteURL, reading the settings first when there are none; empty without bundle
    // settings.
    static std::vector<std::string> GetCdnUrls();
    static bool IsSupportBackgroundDownload();
    static void ObserveOtherFile(const std::string& path,
                                 const std::function<std::string(const std::string&)>& getRecordName);
    static bool IsObservingAsset();
    // The chunk list's digest, the part of the default level's subpackage catalogue's ChunkListName before its
    // first "_" (the whole name when it holds none; empty without a catalogue or a name). Read when
    // `checkIsUseSubpakkage` is false or subpackages are on; else the guard's warning and empty.
    static std::string GetChunkListMD5(bool checkIsUseSubpakkage);

    // ---- Load hooks ----

    // Logs kBeforeLoadExists / kAfterLoadExists for a hook already set, then sets both.
    static void SetLoadListener(BeforeLoadHook onBeforeLoadAsset, AfterLoadHook onAfterLoadAsset);
    static void RemoveLoadListener();
    // Null without a before-hook; else runs it for `path` and returns a listener for the load.
    static std::shared_ptr<AssetLoadListener> GetAsyncLoadAssetListener(const std::string& path,
                                                                        AssetCallback callback);
    static std::shared_ptr<SceneLoadListener> GetAsyncLoadSceneListener(const std::string& path,
                                                                        SceneCallback callback);

    // ---- Subpackage calls (guarded; the value after "->" is the answer when they do not reach a loader) ----

    static void DownloadSubpackageBundles(SubpackageProgressCallback progressCb, const Tags& tags);
    static void DownloadSubpackageBundles(std::int32_t maxDownloadingCount, SubpackageProgressCallback progressCb,
                                          const Tags& tags);
    static void DownloadSubpackageInBackground(double limitSpeed, SubpackageProgressCallback progressCb,
                                               const Tags& tags);
    static void AppendDownloadTags(SubpackageProgressCallback progressCb, const Tags& tags);
    static void AppendDownloadTags(std::int32_t maxDownloadingCount, SubpackageProgressCallback progressCb,
                                   const Tags& tags);
    static void AppendDownloadTagsInBackground(double limitSpeed, SubpackageProgressCallback progressCb,
                                               const Tags& tags);
    // -> true, and no warning.
    static bool IsRequiredSubpackageReady();
    // -> true.
    static bool IsSubpackageReady(const std::optional<std::string>& tag);
    // False for no tags; else whether every tag is ready, stopping at the first that is not. -> true.
    static bool IsSubpackageReady(const Tags& tags);
    static void PauseDownloading();
    static void SetLimitSpeed(double limitSpeed);
    static void SetCarrierDataNetworkDownloading(bool isAllowed);
    static void SetAllowDownloadInBackground(bool isAllowed);
    // -> false (the three).
    static bool GetCarrierDataNetworkDownloadingAllowed();
    static bool IsBackgroundDownloadAllowed();
    static bool GetIsAutoRetryDownloading();
    static void SetCdnUrl(const std::string& urlsStr);
    static void SetCdnUrl(const std::vector<std::string>& urls);
    static void SetSucNotificationStr(const std::string& text);
    static void SetFailNotificationStr(const std::string& text);
    static void SetKeepAliveNotificationStr(const std::string& text);
    static void SetShowBackgroundDownloadProgress(bool show, const std::string& downloadingNotificationStr,
                                                  const std::string& carrierDataNetworkNotificationStr,
                                                  bool appendDownloadSpeed);
    static void SetKeepAliveMusicVolum(float volume);
    static void SetCustomKeepAliveMusicClips(const std::string& clips);
    static void SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r,
                                         std::int32_t g, std::int32_t b);
    static void SetNetworkStatusObseverUrls(const std::string& urls);
    // When the guard fails the callback gets false; with no subpackage loader it is not called.
    static void TryCheckNotificationPermission(std::function<void(bool)> callback);
    static void JumpNotificationPermissionSetting();
    // -> none.
    static std::optional<std::unordered_map<std::string, double>> GetTag2SizeDic(bool includeOptional);
    // -> both 0.
    static void GetSubPackageSize(double& totalSize, double& completeSize, bool includeOptional);
    // -> true.
    static bool IsHardDiskEnough(const Tags& tags);
    // -> 0 (the three).
    static double CalcUnCompleteChunkSizeForTag(const std::string& tag);
    static double GetSizeToDownloadOfTag(const std::string& tag);
    static double GetTagSize(const std::string& tag);
    static void CheckRemoteFileStatus(std::function<void(ChunkListStatus)> remote);
    static void SetAssetLoadExceptionObserver(std::function<void(AssetLoadErrorType, const std::string&)> observer);
    static void SetAssetRemoteLoadObserver(
        std::function<void(bool, const std::string&, const std::string&, std::int32_t, float, const std::string&)>
            observer);
    // Forwards to SetTagStatusObserver.
    static void SetSubPackageTagStatusObserver(std::function<void(const std::string&, bool)> observer);
    static void AddPercentNotification(const std::string& tag, std::int32_t percent,
                                       const std::string& notificationStr);
    static void ClearPercentNotification(const std::string& tag);
    static void ClearPercentNotification();
    static void SetIsAutoRetryDownloading(bool value);
    static void BeginBatchRemoteLoading(float timeout);
    static void EndBatchRemoteLoading();
    // Forward to CancelDownloadOptionalTag and ChangeOptionalTagState.
    static void CancelDownloadOptionalPackageTag(const std::string& tag);
    static void ChangeOptionalPackageTagState(const std::string& tag, std::int32_t type);
    // Forwards to GetOptionalTagState. -> 0.
    static std::int32_t GetOptionalPackageTagState(const std::string& tag);
    // Forwards to GetAllOptionalTags. -> none (both).
    static std::optional<std::vector<std::string>> GetAllOptionalPackageTags();
    static std::optional<std::unordered_map<std::string, std::vector<std::string>>> GetOptionalResFile2TagsDic();
    // -> null.
    static std::shared_ptr<Subpackage::OptionalTagInfo> GetOptionalTagInfoData(const std::string& tag);
    static void DisposeTagData(const std::string& tag);
    // Whether the bundle loader holds the bundle in its cache; false under another loader or none.
    static bool IsBundleInCache(const std::string& abName);
    static void SetAutoCompleteRequiredTags(bool value);
    static void SetUrgentResDownloadObserver(
        std::function<void(bool, const std::string&, bool, std::int32_t, float, const std::string&)> observer);
    static void
    AddUrgentResDownloadTask(const std::string& res,
                             std::function<void(const std::string&, Core::Service::Http::ErrorType)> callback);
    static void ResumePreDownload();
    static void CancelPreDownload();
    // -> none.
    static std::optional<std::vector<std::string>> GetAssetTag(const std::string& assetPath);

    // Back to the state of a new process: no settings, loaders, hooks or handlers.
    static void ResetForTests();
};

} // namespace Vorex::Framework::Asset
