/*
 * Wires up the bundle loader and turns its public calls into work for the parts it owns. A load
 * request first has its path mapped to the current asset level and stops a conflicting
 * optional-package deletion, then goes to the asset or scene part. Queued work moves forward only
 * when the hub calls the per-frame update, and a separate late update drives collection. All parts
 * share this object's settings, download service and error record, so the constructor creates them
 * before it registers with the hub. At application quit the service is released while the loader
 * itself stays usable, and disposal only takes it off the hub's lists.
 */
#include "framework/asset/bundle/AssetBundleLoader.h"

#include <exception>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/bundle/BundleRef.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/level/AssetLevelManager.h"
#include "framework/asset/loader/AssetLoaderBuilders.h"
#include "framework/asset/loader/BundleTags.h"
#include "framework/asset/manager/AssetDumpHelper.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/asset/optional/VorexSubPackageHelper.h"
#include "framework/core/base/DevelopmentSetting.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/subpackage/container/SubPackageBundleInfoContainer.h"
#include "framework/subpackage/service/DownloadService.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Time.h"

namespace Vorex::Framework::Asset {

// ---- construction ----

AssetBundleLoader::AssetBundleLoader(std::shared_ptr<AssetBundleLoaderSetting> setting)
    : _setting(setting ? std::move(setting) : std::make_shared<AssetBundleLoaderSetting>()),
      _update(Core::Action::From(this, &AssetBundleLoader::Update)),
      _lateUpdate(Core::Action::From(this, &AssetBundleLoader::LateUpdate)),
      _quit(Core::Action::From(this, &AssetBundleLoader::OnApplicationQuit)) {
    // The cap is checked after this call so that the check also covers whatever the call leaves in
    // the field. A cap of 0 or -3 becomes 50, while 1 is kept: with no slot at all, capped asset
    // tasks could never start.
    _setting->LoadPlayerPrefs();
    if (_setting->maxAssetLoadRequests < 1)
        _setting->maxAssetLoadRequests = kDefaultMaxAssetLoadRequests;
    _bundles = std::make_unique<AssetBundleLoaderBundles>(*this);
    _bundleTasks = std::make_unique<AssetBundleLoaderBundleTasks>(*this);
    _assetTasks = std::make_unique<AssetBundleLoaderAssetTasks>(*this);
    _scenes = std::make_unique<AssetBundleLoaderScenes>(*this);
    // The service can still be null here, so other code tests the pointer as well as the setting.
    // The three switches are pushed now so that the service starts out with the configured
    // download policy.
    if (_setting->useSubPackage) {
        _downloadService = Core::Service::ServiceFactory::GetSubpackageDownloadService();
        if (_downloadService) {
            _downloadService->SetCarrierDataNetworkDownloading(_setting->isCarrierDataNetworkDownloadAllowed);
            _downloadService->SetAllowDownloadInBackground(_setting->isBackgroundDownloadAllowed);
            _downloadService->SetIsAutoRetryDownloading(_setting->isAutoRetryDownloading);
        }
    }
    // Must follow the service lookup, because the subpackage part receives the pointer as it is at
    // this moment and would not notice a later assignment.
    _subpackage = MakeSubpackage();
    _enableAccessTimeModified = _setting->useSubPackage && _setting->enableBundleAccessTimeCheck;
    // Registration comes last: a frame callback dereferences the parts without a null check, so
    // they all have to exist before the hub can call in.
    Core::VorexCore::Instance().RegisterUpdate(_update);
    Core::VorexCore::Instance().RegisterLateUpdate(_lateUpdate);
    Core::VorexCore::Instance().RegisterOnApplicationQuit(_quit);
    _registered = true;
}

// Builds the subpackage part from the service and two callbacks, which look up the address list
// and the chunk list name when called rather than now. The first callback returns a reference, so
// changes made through it land in the live settings. It captures this loader, so the part must not
// outlive it. The second holds its own shared pointer to the service, which keeps the service
// alive for as long as the part exists.
std::unique_ptr<AssetBundleLoaderSubpackage> AssetBundleLoader::MakeSubpackage() {
    return std::make_unique<AssetBundleLoaderSubpackage>(
        _downloadService,
        [this]() -> std::vector<std::string>& {
            // The asset manager's current settings: the service downloads from these, and a re-read of the
            // settings (after a hot update) replaces the object this loader was built on.
            if (const auto& managerSetting = AssetManager::AssetSetting();
                managerSetting && managerSetting->bundleLoaderSetting)
                return managerSetting->bundleLoaderSetting->remoteURL;
            return _setting->remoteURL;
        },
        [service = _downloadService]() -> std::optional<std::string> {
            // The service's cached catalogue where it has one, else the catalogue of the default level.
            const auto real = std::dynamic_pointer_cast<Subpackage::DownloadService>(service);
            // A null service, as after application quit, also fails the cast and takes the
            // catalogue loading branch.
            const auto catalogue =
                real ? real->BundleInfoContainer() : Subpackage::SubPackageBundleInfoContainer::LoadSubPackageInfo("");
            return catalogue ? catalogue->ChunkListName : std::nullopt;
        });
}

void AssetBundleLoader::OnApplicationQuit() {
    // The download service goes now, on the main thread while the hub and the HTTP side still live: left to the
    // end of the process it would be torn down after the statics its HTTP side hands work back to.
    _bundleTasks->Clear();
    // The reset has to come before the rebuild. The old subpackage part still shares ownership of
    // the service, so replacing that part drops its reference too, and the new one is built over
    // null. In the opposite order the new part would capture the service again and keep it alive.
    _downloadService.reset();
    _subpackage = MakeSubpackage();
}

AssetBundleLoader::~AssetBundleLoader() {
    // A virtual call in a destructor resolves to this class's own version. It does nothing if the
    // owner has already disposed the loader.
    Dispose();
}

// Can be called repeatedly. The flag is cleared before the early return below, so a call that
// skips the hub also counts as done and a later one will not touch it. The parts are not destroyed
// here; they go with the object.
void AssetBundleLoader::Dispose() {
    if (!_registered)
        return;
    _registered = false;
    // After the application quit, or once the engine (whose main thread this was) is gone, the hub is gone with
    // its lists: nothing to leave.
    if (Core::VorexCore::IsApplicationQuit() || !Platform::IsMainThread())
        return;
    // The hub's callbacks are bound to this object, so they have to leave its lists before the
    // object dies. The same action members that were registered are passed back.
    Core::VorexCore::Instance().UnRegisterUpdate(_update);
    Core::VorexCore::Instance().UnRegisterLateUpdate(_lateUpdate);
    Core::VorexCore::Instance().UnRegisterOnApplicationQuit(_quit);
}

// Installs two factories: one makes the loader, the other finds the subpackage interface for it.
// The catalogue utilities are initialised on every build, before the loader exists, because path
// and bundle lookups go through them.
void AssetBundleLoader::RegistBuilder() {
    AssetLoaderBuilders::Set(
        AssetLoaderType::AssetBundle,
        {[](const std::shared_ptr<AssetManagerSetting>& setting) -> std::shared_ptr<IResourceLoader> {
             AssetBundleUtils::Init();
             // The manager's own settings object, shared: its address list is the live one.
             return std::make_shared<AssetBundleLoader>(setting && setting->bundleLoaderSetting
                                                            ? setting->bundleLoaderSetting
                                                            : std::make_shared<AssetBundleLoaderSetting>());
         },
         [](const std::shared_ptr<IResourceLoader>& loader, const AssetLevel&) -> std::shared_ptr<ISubPackageLoader> {
             // Returns the same object under its second interface, sharing ownership with the
             // caller. A loader of another kind yields null.
             return std::dynamic_pointer_cast<AssetBundleLoader>(loader);
         }});
}

void AssetBundleLoader::ReInit() {
    if (_setting->useSubPackage && _downloadService)
        _downloadService->ClearBundleInfoContainer();
}

void AssetBundleLoader::SetAssetRemoteLoadObserver(RemoteLoadObserver observer) {
    // Clearing first means that an empty observer removes the current one. Wrapping an empty
    // observer would instead give a non-empty wrapper that fails when called.
    _remoteLoadObserver = nullptr;
    if (observer)
        _remoteLoadObserver = [observer = std::move(observer)](bool start, const std::string& bundle,
                                                               const std::string& asset, std::int32_t size,
                                                               float elapsed, const std::optional<std::string>& error) {
            observer(start, bundle, asset, size, elapsed, error.value_or(""));
        };
}

void AssetBundleLoader::SetAssetLoadExceptionObserver(ErrorObserver observer) {
    // The subpackage part gets its copy first, since the next line moves from the observer.
    _subpackage->SetAssetLoadExceptionObserver(observer);
    _errorObserver = std::move(observer);
}

// ---- per frame ----

void AssetBundleLoader::Update() {
    InternalUpdate();
}

// Bundles are checked first so that asset and scene work in the same frame sees their progress. A
// standard exception from one step skips the remaining steps for this frame only; it is logged and
// the next frame starts again from the bundles.
void AssetBundleLoader::InternalUpdate() {
    try {
        _bundleTasks->CheckBundleLoadTask();
        _assetTasks->CheckAssetLoadTask();
        _scenes->CheckSceneLoadTask();
    } catch (const std::exception& e) {
        AssetsLogger::LogError({kCycleException, e.what()});
    }
}

void AssetBundleLoader::LateUpdate() {
    // With an interval of 10, frame 120 collects and frames 121 to 129 do not. This runs outside
    // the guard used by the update cycle, so an exception from the collector reaches the hub.
    if (Platform::Time::FrameCount() % kCollectInterval == 0)
        _bundles->Collect();
}

// ---- asset loads ----

std::string AssetBundleLoader::MapPath(const std::string& path) const {
    return _setting->enableAssetLevel ? AssetLevelManager::Instance().GetMappedPath(path, AssetLoaderType::AssetBundle)
                                      : path;
}

// Returns the mapped path, which is the form the parts work with. The deletion check runs when the
// load is requested, not when a queued task starts.
std::string AssetBundleLoader::LoadPrologue(const std::string& rawPath) const {
    auto path = MapPath(rawPath);
    // A load of a file that an optional-package deletion is about to remove stops that deletion first. The
    // deletion names resource files, and an asset's files are its bundle and the bundles that bundle needs.
    if (_setting->useSubPackage) {
        auto& helper = VorexSubPackageHelper::Instance();
        helper.CheckAndStopDeleteing(path);
        std::optional<std::string> abName, assetName;
        // Asked again after the first check, so the catalogue lookup and the walk over
        // dependencies are skipped when no deletion is running or the first check has ended it.
        if (helper.IsDeleting() && AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) && abName) {
            helper.CheckAndStopDeleteing(*abName);
            for (const auto& dependency : AssetBundleUtils::GetAllDependencies(*abName))
                helper.CheckAndStopDeleteing(dependency);
        }
    }
    return path;
}

void AssetBundleLoader::LogAbsence(const std::string& path) const {
    LogUnderAbsenceRule(kNotFoundAsset + path);
}

// EditorDevice logs in every build, EditorDevelopmentDevice only in a development build, and any
// other level stays silent.
void AssetBundleLoader::LogUnderAbsenceRule(const std::string& text) const {
    const auto level = _setting->assetAbsenceLogLevel;
    if (level == AssetAbsenceLogLevel::EditorDevice ||
        (level == AssetAbsenceLogLevel::EditorDevelopmentDevice && Core::DevelopmentSetting::IsDevelopmentBuild()))
        AssetsLogger::LogError({text});
}

// A cached asset already knows its bundle, so the catalogue is consulted only when the mapped path
// is not in the cache. An unknown path is recorded as the last error, whereas missing tags are
// only logged.
std::optional<std::vector<std::string>> AssetBundleLoader::GetAssetTag(const std::string& rawPath) {
    const std::string path = LoadPrologue(rawPath);
    std::optional<std::string> abName, assetName;
    const auto& cachedAssets = _bundles->CachedAssets();
    if (const auto cached = cachedAssets.find(path); cached != cachedAssets.end()) {
        abName = cached->second->BundleName();
    } else if (!AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) || !abName) {
        _errorData = {AssetLoadErrorType::AssetNotExist, path};
        LogAbsence(path);
        return std::nullopt;
    }
    auto tags = _downloadService ? BundleTags(*_downloadService, *abName) : std::nullopt;
    if (!tags)
        LogUnderAbsenceRule(kNoBundleInfo + *abName);
    return tags;
}

std::shared_ptr<IAssetRef> AssetBundleLoader::LoadAsset(const std::string& rawPath, Type type) {
    return _assetTasks->LoadAsset(LoadPrologue(rawPath), type);
}

void AssetBundleLoader::LoadAssetAsync(const std::string& path, Type type, AssetCallback callback, std::any param) {
    LoadAssetAsync(path, type, std::move(callback), std::move(param), LoadPriority::Normal);
}

// Differs from the normal asynchronous load only in priority; both end in the same overload.
void AssetBundleLoader::LoadAssetUrgent(const std::string& path, Type type, AssetCallback callback, std::any param) {
    LoadAssetAsync(path, type, std::move(callback), std::move(param), LoadPriority::High);
}

void AssetBundleLoader::LoadAssetAsync(const std::string& rawPath, Type type, AssetCallback callback, std::any param,
                                       LoadPriority priority) {
    _assetTasks->LoadAssetAsync(LoadPrologue(rawPath), type, std::move(callback), std::move(param), priority);
}

// A pure lookup: the path is used as given, without level mapping, and nothing is loaded or
// stopped.
bool AssetBundleLoader::IsAssetCached(const std::string& path) {
    return _bundles->CachedAssets().contains(path);
}

std::shared_ptr<IAssetRef> AssetBundleLoader::GetAssetInCache(const std::string& path) {
    const auto& cached = _bundles->CachedAssets();
    const auto it = cached.find(path);
    return it == cached.end() ? nullptr : it->second;
}

// Ready means that the bundle and its dependencies have a resolvable path and none has a task in
// flight, not that they are in memory. Dependencies are tested in list order and the first one
// that is not ready decides. If A needs B and C, B has no path and C is loading, the answer is
// LocalNonExistent; with B loading and C without a path it is AsyncLoading.
LocalAssetStatus AssetBundleLoader::GetAssetStatus(const std::string& path, Type) {
    std::optional<std::string> abName, assetName;
    if (!AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) || !abName)
        return LocalAssetStatus::NonExistent;
    std::string abPath;
    if (!AssetBundleUtils::TryGetAssetBundlePath(*abName, abPath))
        return LocalAssetStatus::LocalNonExistent;
    if (_bundleTasks->IsLoading(*abName))
        return LocalAssetStatus::AsyncLoading;
    for (const auto& dep : AssetBundleUtils::GetAllDependencies(*abName)) {
        if (_bundleTasks->IsLoading(dep))
            return LocalAssetStatus::AsyncLoading;
        if (!AssetBundleUtils::TryGetAssetBundlePath(dep, abPath))
            return LocalAssetStatus::LocalNonExistent;
    }
    return LocalAssetStatus::Ready;
}

// ---- scenes ----

void AssetBundleLoader::LoadScene(const std::string& rawPath, Platform::LoadSceneMode loadMode) {
    _scenes->LoadScene(LoadPrologue(rawPath), loadMode);
}

bool AssetBundleLoader::IsSceneLoaded(const std::string& rawPath) {
    // Only maps the path: a query reads no files, so it has no reason to interrupt a deletion. The
    // unloads by path do the same.
    return _scenes->IsSceneLoaded(MapPath(rawPath));
}

void AssetBundleLoader::LoadSceneAsync(const std::string& rawPath, Platform::LoadSceneMode loadMode,
                                       SceneCallback callback, std::any param) {
    _scenes->Queue(
        std::make_shared<SceneLoadCommand>(LoadPrologue(rawPath), loadMode, std::move(callback), std::move(param)));
}

Platform::Routine AssetBundleLoader::LoadSceneAsync(const std::string& rawPath, Platform::LoadSceneMode loadMode) {
    return _scenes->DriveRoutineCommand(std::make_shared<SceneLoadCommand>(LoadPrologue(rawPath), loadMode), true);
}

void AssetBundleLoader::UnloadSceneAsync(const std::string& rawPath, SceneCallback callback, std::any param) {
    _scenes->Queue(std::make_shared<SceneUnloadCommand>(MapPath(rawPath), std::move(callback), std::move(param)));
}

// Identifies the scene by its number. The path is passed on unmapped, unlike in the overload that
// takes only a path.
void AssetBundleLoader::UnloadSceneAsync(std::int32_t scene, const std::string& scenePath, SceneCallback callback,
                                         std::any param) {
    _scenes->Queue(std::make_shared<SceneUnloadCommand>(scene, scenePath, std::move(callback), std::move(param)));
}

Platform::Routine AssetBundleLoader::UnloadSceneAsync(const std::string& rawPath) {
    return _scenes->DriveRoutineCommand(std::make_shared<SceneUnloadCommand>(MapPath(rawPath)), true);
}

Platform::Routine AssetBundleLoader::UnloadSceneAsync(std::int32_t scene, const std::string& scenePath) {
    return _scenes->DriveRoutineCommand(std::make_shared<SceneUnloadCommand>(scene, scenePath), false);
}

// ---- maintenance ----

void AssetBundleLoader::UnloadAsset() {
    _bundles->CollectAll();
}

// Loads in progress are reported but neither cancelled nor waited for, and the unloading has
// already happened by then. The closing collection runs after the scene records are forgotten, so
// it can pick up references that the earlier steps let go of.
void AssetBundleLoader::UnloadAll(bool unloadAllLoadedObjects) {
    _bundles->CollectAll();
    _bundles->UnloadLoaded(unloadAllLoadedObjects);
    _scenes->ForgetLoadedScenes();
    if (_assetTasks->LoadingAssetCount() > 0)
        AssetsLogger::LogError({kUnloadWhileLoading});
    UnloadAsset();
}

std::string AssetBundleLoader::DumpText() {
    return _bundles->DumpRecordsText() + _scenes->DumpText() + _bundles->DumpUnloadedText();
}

void AssetBundleLoader::Dump() {
    // The text is logged before the snapshot is written, so it is still available if the write
    // throws.
    AssetsLogger::Log({DumpText()});
    AssetDumpHelper::GenerateDumpSnapshotFile(_bundles->DumpInfo(), "");
}

void AssetBundleLoader::SetCacheCapacity(std::int32_t capacity) {
    _bundles->SetCacheCapacity(capacity);
}

void AssetBundleLoader::SetCacheLifeCycle(float lifeCycleSeconds) {
    _bundles->SetCacheLifeCycle(lifeCycleSeconds);
}

void AssetBundleLoader::AddBundleToBlacklist(const std::string& bundleName) {
    _bundles->AddBundleToBlacklist(bundleName);
}

void AssetBundleLoader::SetBundleSubstitute(const std::string& bundleName, const std::string& substituteBundleName) {
    _bundles->SetBundleSubstitute(bundleName, substituteBundleName);
}

// With levels disabled nothing is stored: a non-empty level is logged as an error and a null or
// empty one is ignored quietly. With levels enabled, a null level is logged unless the
// generate-all setting is on, but it is still applied.
void AssetBundleLoader::SetAssetLevel(const AssetLevel& level) {
    if (!_setting->enableAssetLevel) {
        if (level && !level->empty())
            AssetsLogger::LogError({kLevelDisabled});
        return;
    }
    if (!level && !_setting->enableAssetLevel_GenerateAll)
        AssetsLogger::LogError({kLevelNull});
    // Repeating the current level stops here, so the level manager is told only about changes.
    if (level == _level)
        return;
    _level = level;
    AssetLevelManager::Instance().SetLevel(level);
}

} // namespace Vorex::Framework::Asset
