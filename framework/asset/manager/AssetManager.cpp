/*
 * Forwards static asset and scene calls to one loader kept in a single shared state. Init reads
 * the settings, finds the builder for their loader type, builds the loader and then an adapter
 * over it, which serves the object-returning calls. Synchronous loads run the before and after
 * hooks around the loader call, while asynchronous ones hand the loader a listener's callback.
 * Loads, cache queries and unloads throw kNotInited until a loader exists; Dump and the cache and
 * bundle tuning calls do nothing instead.
 */
#include "framework/asset/manager/AssetManager.h"

#include <algorithm>
#include <utility>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/asset/listener/AssetLoadListener.h"
#include "framework/asset/listener/SceneLoadListener.h"
#include "framework/asset/loader/AssetLoaderBuilders.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/loader/IResourceLoader.h"
#include "framework/asset/loader/ISubPackageLoader.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/asset/manager/AtlasRequestHandler.h"
#include "framework/asset/manager/ObsoleteAssetAdpter.h"
#include "framework/asset/manager/SceneLoadOperation.h"
#include "framework/asset/manager/WatchedLoad.h"
#include "framework/asset/manager/detail/AssetManagerState.h"
#include "framework/core/base/TextFormat.h"
#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Asset {

namespace detail {

// The function-local static is built on first use, so code that runs during static initialisation
// can already call this. The reference stays valid across ResetForTests, which assigns new
// contents to the same object.
AssetManagerState& State() {
    static AssetManagerState state;
    return state;
}

} // namespace detail

namespace {

using detail::State;

// The registration is a side effect of initialising this constant. Nothing reads the variable,
// hence maybe_unused.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkAsset, "AssetManager", [] { AssetManager::ResetForTests(); });

// The type used by the overloads that take none.
const Type kObjectType = typeid(Platform::Object);

// The text after the last "/" or "\".
std::string FileName(const std::string& path) {
    // "Scenes/Login.unity" gives "Login.unity", with case and extension kept. A name without a
    // separator comes back whole, and a path ending in a separator gives an empty string.
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The lower-cased file name: the catalogue's own key, formed in one copy.
std::string AssetKey(const std::string& path) {
    return CatalogueText::AssetKey(path);
}

// Throws instead of returning null, so callers can use the result directly. The state owns the
// loader, and Init replaces it, so the reference must not be stored.
IResourceLoader& RequireLoader() {
    if (!State().loader)
        throw VorexException(AssetManager::kNotInited);
    return *State().loader;
}

// Checked apart from the loader, because the adapter is a separate object that InnerInit creates
// later.
ObsoleteAssetAdpter& RequireAdapter() {
    if (!State().adapter)
        throw VorexException(AssetManager::kNotInited);
    return *State().adapter;
}

// With no before-hook the id is kInvalidLoadId, and an after-hook set on its own receives that
// value.
std::int32_t RunBeforeHook(const std::string& key) {
    const auto& hook = State().onBeforeLoad;
    return hook ? hook(key) : LoadListener::kInvalidLoadId;
}

// The id ties the two hooks together: if the before-hook returned 7 for a key, the after-hook gets
// that key and 7.
void RunAfterHook(const std::string& key, std::int32_t loadId) {
    if (const auto& hook = State().onAfterLoad)
        hook(key, loadId);
}

// The callback the loader gets: a listener's when a before-hook is set, else the caller's own.
AssetCallback HookedAssetCallback(const std::string& key, AssetCallback callback) {
    // This test must come first: GetAsyncLoadAssetListener returns null without a before-hook, and
    // AsCallback would then be called through a null pointer. Creating the listener runs the
    // before-hook at once, before the loader sees the request.
    if (!State().onBeforeLoad)
        return callback;
    return AssetManager::GetAsyncLoadAssetListener(key, std::move(callback))->AsCallback();
}

SceneCallback HookedSceneCallback(const std::string& key, SceneCallback callback) {
    if (!State().onBeforeLoad)
        return callback;
    return AssetManager::GetAsyncLoadSceneListener(key, std::move(callback))->AsCallback();
}

// Each loader type has its own flag. Only the bundle settings sit behind a pointer, and when they
// are absent the flag counts as off. A value outside the enumeration falls through to false.
bool EnableAssetLevel(const AssetManagerSetting& setting) {
    switch (setting.assetLoaderType) {
    case AssetLoaderType::AssetBundle:
        return setting.bundleLoaderSetting && setting.bundleLoaderSetting->enableAssetLevel;
    case AssetLoaderType::Resources:
        return setting.resourceLoaderSetting.enableAssetLevel;
    case AssetLoaderType::EditorAssets:
        return setting.editorAssetSetting.enableAssetLevel;
    }
    return false;
}

// The two interfaces can be bases of one object and then sit at different addresses inside it.
// Casting to const void* yields the address of the complete object, which makes the comparison
// valid. A null on either side is never a match.
bool SameObject(const std::shared_ptr<ISubPackageLoader>& a, const std::shared_ptr<IResourceLoader>& b) {
    return a && b && dynamic_cast<const void*>(a.get()) == dynamic_cast<const void*>(b.get());
}

// The old loader's bundles are closed before a new loader may open the same files, and its frame callbacks stop.
void ReleaseLoader(detail::AssetManagerState& s) {
    // Clears the state's pointer before the teardown, so IsInited already reads false while the
    // old loader unloads and disposes.
    auto old = std::exchange(s.loader, nullptr);
    if (!old)
        return;
    old->UnloadAll(true);
    old->Dispose();
    // If one object plays both roles, the state's second pointer would keep the disposed loader
    // alive and reachable.
    if (SameObject(s.subpackageLoader, old))
        s.subpackageLoader = nullptr;
}

void DeleteRedundantFiles(detail::AssetManagerState& s) {
    using Core::FileSystem::OuterPackage;
    // Without the writable package there is no real path to look up, so a marker stays for a later
    // Init.
    if (!OuterPackage::IsInitialized())
        return;
    const std::string marker =
        OuterPackage::GetRealPath(Core::FileSystem::VFileSystem::AssetModuleDeleteRedundantFileMarkFilePath);
    // The marker file is a one-time request: its presence alone triggers the clean-up, and its
    // content is not read.
    if (!Platform::FileSystem::Exists(marker))
        return;
    if (s.subpackageLoader)
        s.subpackageLoader->OnDeleteRedundantFile();
    // Deleted last, so that an exception from the clean-up leaves the marker and the next Init
    // tries again. It is deleted as well when there is no subpackage loader to notify.
    Platform::FileSystem::Delete(marker);
}

void InnerInit(const AssetLevel& level) {
    auto& s = State();
    // Comes first because the loader type, the builder's input and the asset-level flag below are
    // all taken from the freshly read record.
    AssetManager::InitSetting();
    s.mainThreadId = Core::VorexCore::Instance().MainThreadID();
    const AssetLoaderType type = s.setting->assetLoaderType;
    const AssetLoaderBuilder* builder = AssetLoaderBuilders::Find(type);
    // Returns before the release, so a loader from an earlier Init stays in place when the type
    // has no builder.
    if (!builder) {
        AssetsLogger::LogError({AssetManager::kNoLoader, static_cast<std::int32_t>(type)});
        return;
    }
    ReleaseLoader(s);
    s.loader = builder->buildLoader(s.setting);
    // The previous loader is already gone here, so a builder that yields nothing leaves the
    // manager uninitialised.
    if (!s.loader) {
        AssetsLogger::LogError({AssetManager::kNoLoader, static_cast<std::int32_t>(type)});
        return;
    }
    // This step is optional. It comes after the loader is built because the subpackage builder
    // takes the loader as its input.
    if (builder->buildSubpackageLoader)
        s.subpackageLoader = builder->buildSubpackageLoader(s.loader, level);
    if (EnableAssetLevel(*s.setting))
        s.loader->SetAssetLevel(level);
    // Rebuilt for each new loader; an adapter kept from before would go on sending calls to the
    // old one.
    s.adapter = std::make_shared<ObsoleteAssetAdpter>(s.loader);
    AtlasRequestHandler::Install();
    DeleteRedundantFiles(s);
}

} // namespace

// Talks to the loader without HookedAssetCallback, so no before-hook runs from here. The path is
// still reduced to the same key the public loads use.
void detail::LoadAssetWatched(const std::string& path, Type type, bool isUrgent, AssetCallback callback) {
    const std::string key = AssetKey(path);
    if (isUrgent)
        RequireLoader().LoadAssetUrgent(key, type, std::move(callback), std::any());
    else
        RequireLoader().LoadAssetAsync(key, type, std::move(callback), std::any());
}

// The scene counterpart, also without hooks; the loader gets the file name only.
void detail::LoadSceneWatched(const std::string& path, Platform::LoadSceneMode loadMode, SceneCallback callback) {
    RequireLoader().LoadSceneAsync(FileName(path), loadMode, std::move(callback), std::any());
}

// ---- Start-up and settings ----

void AssetManager::Init(const AssetLevel& level) {
    InnerInit(level);
}

// Unlike Init, this leaves an existing loader alone. The level is taken by value because a
// coroutine keeps its parameters in its frame, where a reference could outlive the caller's
// object.
Platform::Routine AssetManager::InitAsync(AssetLevel level) {
    if (!IsInited())
        InnerInit(level);
    co_return;
}

bool AssetManager::IsInited() {
    return State().loader != nullptr;
}

void AssetManager::InitSetting() {
    auto setting = AssetManagerSetting::Read();
    // Prepared before it is published below, so readers of the state never see a record without
    // its version and stored choices applied.
    if (setting->bundleLoaderSetting)
        setting->bundleLoaderSetting->Init();
    State().setting = std::move(setting);
}

// Refers to the state's own pointer: null before the first InitSetting, and pointing at the new
// record after a later one. Copy it to hold on to one record.
const std::shared_ptr<AssetManagerSetting>& AssetManager::AssetSetting() {
    return State().setting;
}

void AssetManager::SwitchAssetLevel(const AssetLevel& level) {
    auto& s = State();
    if (!IsInited()) {
        AssetsLogger::LogError({kSwitchLevelNotInited});
        return;
    }
    // Runs while the state still holds the former subpackage loader, which the editor branch below
    // may replace.
    PauseDownloading();
    // The editor's subpackage loader receives its level when built, so a switch builds a new one.
    // The other types keep theirs and learn the level through SetAssetLevel alone.
    if (s.setting->assetLoaderType == AssetLoaderType::EditorAssets) {
        const AssetLoaderBuilder* builder = AssetLoaderBuilders::Find(AssetLoaderType::EditorAssets);
        if (builder && builder->buildSubpackageLoader)
            s.subpackageLoader = builder->buildSubpackageLoader(s.loader, level);
    }
    s.loader->SetAssetLevel(level);
}

// The unload comes first and throws when there is no loader, so the settings are not re-read in
// that case. The loader object itself is kept and told to start over; no builder runs here.
void AssetManager::UnloadBundleAndReInit() {
    UnloadAll(false);
    InitSetting();
    if (State().setting->assetLoaderType == AssetLoaderType::AssetBundle) {
        RequireLoader().ReInit();
        AssetBundleUtils::ReInit();
    }
}

bool AssetManager::IsUseSubpackage() {
    const auto& setting = State().setting;
    if (!setting) {
        AssetsLogger::LogError({kSettingNull});
        return false;
    }
    // Tested before the loader type, so the Resources and editor types also log an error and
    // answer false when the bundle settings are absent.
    if (!setting->bundleLoaderSetting) {
        AssetsLogger::LogError({kBundleSettingNull});
        return false;
    }
    switch (setting->assetLoaderType) {
    case AssetLoaderType::AssetBundle:
        return setting->bundleLoaderSetting->useSubPackage;
    case AssetLoaderType::Resources:
        return false;
    case AssetLoaderType::EditorAssets:
        // Holds whatever useSubPackage says; only the bundle loader consults that flag.
        return true;
    }
    return false;
}

void AssetManager::AssertThread(const std::string&) {}

void AssetManager::OnLoad(const std::string&) {}

// A null object is logged with an empty name instead of being dereferenced.
void AssetManager::UnloadLog(const std::shared_ptr<Platform::Object>& obj) {
    Platform::Log::Info(
        Core::FormatNumbered(kUnloadingObject, {obj ? std::string_view(obj->GetName()) : std::string_view()}));
}

const std::vector<std::string>& AssetManager::PreloadFilePathList() {
    static const std::vector<std::string> list = {
        "VorexSetting/AssetLevelConfig.json",  "VorexSetting/VorexAssetManagerSetting.json",
        "Bundles/WebGL/assetMapName.txt",      "Bundles/WebGL/bundle2Atlas.txt",
        "Bundles/WebGL/unloadableBundles.txt", "Bundles/WebGL/vorexBundleManifest.txt",
    };
    return list;
}

// ---- Synchronous loads and cache queries ----

std::shared_ptr<IAssetRef> AssetManager::LoadAsset(const std::string& path) {
    return LoadAsset(path, kObjectType);
}

std::shared_ptr<IAssetRef> AssetManager::LoadAsset(const std::string& path, Type type) {
    const std::string key = AssetKey(path);
    // Fetched before the hook runs, so a call without a loader throws without leaving a
    // before-hook unmatched.
    IResourceLoader& loader = RequireLoader();
    const std::int32_t loadId = RunBeforeHook(key);
    auto assetRef = loader.LoadAsset(key, type);
    // Runs whatever reference came back, null included, but is skipped when the load throws.
    RunAfterHook(key, loadId);
    return assetRef;
}

std::shared_ptr<IAssetRef> AssetManager::GetAssetInCache(const std::string& path) {
    return RequireLoader().GetAssetInCache(AssetKey(path));
}

bool AssetManager::IsAssetCached(const std::string& path) {
    return RequireLoader().IsAssetCached(AssetKey(path));
}

LocalAssetStatus AssetManager::GetAssetStatus(const std::string& path, Type type) {
    return RequireLoader().GetAssetStatus(path, type);
}

// ---- Asynchronous loads ----

void AssetManager::LoadAssetAsync(const std::string& path, AssetCallback callback, std::any param) {
    LoadAssetAsync(path, kObjectType, std::move(callback), std::move(param));
}

void AssetManager::LoadAssetAsync(const std::string& path, Type type, AssetCallback callback, std::any param) {
    const std::string key = AssetKey(path);
    // Fetched before the callback is wrapped, because wrapping runs the before-hook; without a
    // loader the call fails before any hook has fired.
    IResourceLoader& loader = RequireLoader();
    loader.LoadAssetAsync(key, type, HookedAssetCallback(key, std::move(callback)), std::move(param));
}

void AssetManager::LoadAssetUrgent(const std::string& path, AssetCallback callback, std::any param) {
    LoadAssetUrgent(path, kObjectType, std::move(callback), std::move(param));
}

void AssetManager::LoadAssetUrgent(const std::string& path, Type type, AssetCallback callback, std::any param) {
    const std::string key = AssetKey(path);
    // Same order as in LoadAssetAsync, for the same reason.
    IResourceLoader& loader = RequireLoader();
    loader.LoadAssetUrgent(key, type, HookedAssetCallback(key, std::move(callback)), std::move(param));
}

// ---- Object-returning calls ----

std::shared_ptr<Platform::Object> AssetManager::GetAsset(const std::string& path) {
    return GetAsset(path, kObjectType);
}

std::shared_ptr<Platform::Object> AssetManager::GetAsset(const std::string& path, Type type) {
    return RequireAdapter().GetAsset(path, type);
}

void AssetManager::GetAssetAsync(const std::string& path, ObjectCallback callback, std::any param) {
    GetAssetAsync(path, kObjectType, std::move(callback), std::move(param));
}

void AssetManager::GetAssetAsync(const std::string& path, Type type, ObjectCallback callback, std::any param) {
    RequireAdapter().GetAssetAsync(path, type, std::move(callback), std::move(param));
}

void AssetManager::GetAssetAsyncUrgent(const std::string& path, ObjectCallback callback, std::any param) {
    GetAssetAsyncUrgent(path, kObjectType, std::move(callback), std::move(param));
}

void AssetManager::GetAssetAsyncUrgent(const std::string& path, Type type, ObjectCallback callback, std::any param) {
    RequireAdapter().GetAssetAsyncUrgent(path, type, std::move(callback), std::move(param));
}

void AssetManager::UnuseAsset(const std::shared_ptr<Platform::Object>& asset) {
    RequireAdapter().UnuseAsset(asset);
}

// ---- Scenes ----

void AssetManager::LoadScene(const std::string& fullPath, Platform::LoadSceneMode loadMode) {
    // Only the folder is cut off. The hooks see this file name too, not the full path.
    const std::string fileName = FileName(fullPath);
    IResourceLoader& loader = RequireLoader();
    const std::int32_t loadId = RunBeforeHook(fileName);
    loader.LoadScene(fileName, loadMode);
    RunAfterHook(fileName, loadId);
}

void AssetManager::LoadSceneAsync(const std::string& path, Platform::LoadSceneMode loadMode, SceneCallback callback,
                                  std::any param) {
    const std::string fileName = FileName(path);
    IResourceLoader& loader = RequireLoader();
    loader.LoadSceneAsync(fileName, loadMode, HookedSceneCallback(fileName, std::move(callback)), std::move(param));
}

std::shared_ptr<SceneLoadOperation> AssetManager::LoadSceneAsync(const std::string& fullPath,
                                                                 Platform::LoadSceneMode loadMode, std::any param) {
    Platform::Log::Info(kLoadAsync + fullPath);
    IResourceLoader& loader = RequireLoader();
    // The caller's param is kept in the operation, which is why the loader is given an empty one
    // below.
    auto operation = std::make_shared<SceneLoadOperation>(std::move(param));
    // Capturing the shared pointer keeps the operation alive for as long as the callback exists,
    // even if the caller drops the returned value.
    SceneCallback own = [operation](bool isDone, float progress, const std::any& p) {
        operation->OnSceneLoadCallback(isDone, progress, p);
    };
    loader.LoadSceneAsync(fullPath, loadMode, HookedSceneCallback(fullPath, std::move(own)), std::any());
    return operation;
}

// The path is taken by value so that it is still there when the coroutine resumes.
Platform::Routine AssetManager::LoadSceneAsync(std::string fullPath, Platform::LoadSceneMode loadMode) {
    const std::string fileName = FileName(fullPath);
    const std::int32_t loadId = RunBeforeHook(fileName);
    co_yield RequireLoader().LoadSceneAsync(fileName, loadMode);
    // Reached only when the routine is resumed after the inner load, so a routine dropped midway
    // never runs the after-hook.
    RunAfterHook(fileName, loadId);
}

void AssetManager::UnloadSceneAsync(const std::string& fullPath, SceneCallback callback, std::any param) {
    RequireLoader().UnloadSceneAsync(FileName(fullPath), std::move(callback), std::move(param));
}

void AssetManager::UnloadSceneAsync(std::int32_t scene, const std::string& fullPath, SceneCallback callback,
                                    std::any param) {
    RequireLoader().UnloadSceneAsync(scene, fullPath, std::move(callback), std::move(param));
}

Platform::Routine AssetManager::UnloadSceneAsync(std::string fullPath) {
    co_yield RequireLoader().UnloadSceneAsync(FileName(fullPath));
}

Platform::Routine AssetManager::UnloadSceneAsync(std::int32_t scene, std::string fullPath) {
    co_yield RequireLoader().UnloadSceneAsync(scene, fullPath);
}

bool AssetManager::IsSceneLoaded(const std::string& sceneName) {
    return RequireLoader().IsSceneLoaded(sceneName);
}

// Filled on first use with two entries, scene name to path plus extension. The table lives in the
// state, so after ResetForTests it is empty and gets built again.
const AssetManager::ScenePathTable& AssetManager::s_ScenePathDict() {
    auto& table = State().scenePathDict;
    if (table.empty()) {
        const std::string extension = Platform::SceneManager::kSceneFileExtension;
        table = {{kLoginSceneName, kLoginScenePath + extension}, {kGameHallSceneName, kGameHallScenePath + extension}};
    }
    return table;
}

// ---- Unloading, cache and diagnostics ----

void AssetManager::UnloadAsset() {
    RequireLoader().UnloadAsset();
}

void AssetManager::UnloadAll(bool unloadAllLoadedObjects) {
    RequireLoader().UnloadAll(unloadAllLoadedObjects);
}

// Does nothing without a loader, so a diagnostic call cannot throw kNotInited.
void AssetManager::Dump() {
    if (auto& loader = State().loader)
        loader->Dump();
}

std::int64_t AssetManager::GetLoadedBundleFileSize() {
    return 0;
}

// A value given before Init is dropped, not remembered for the loader built later. The same holds
// for the three setters that follow.
void AssetManager::SetCacheCapacity(std::int32_t capactity) {
    if (auto& loader = State().loader)
        loader->SetCacheCapacity(capactity);
}

void AssetManager::SetCacheLifeCycle(float lifeCycle) {
    if (auto& loader = State().loader)
        loader->SetCacheLifeCycle(lifeCycle);
}

void AssetManager::AddBundleToBlacklist(const std::string& abName) {
    if (auto& loader = State().loader)
        loader->AddBundleToBlacklist(abName);
}

void AssetManager::SetBundleSubstitute(const std::string& abName, const std::string& substitute) {
    if (auto& loader = State().loader)
        loader->SetBundleSubstitute(abName, substitute);
}

// Changes the current record in memory only; the next InitSetting replaces that record with what
// it reads.
void AssetManager::SetMaxAssetLoadRequests(std::int32_t count) {
    if (auto& setting = State().setting; setting && setting->bundleLoaderSetting)
        setting->bundleLoaderSetting->maxAssetLoadRequests = count;
}

std::vector<std::string> AssetManager::GetCdnUrls() {
    // Reads the settings on demand, so the addresses are available before Init. This does not
    // create a loader.
    if (!State().setting)
        InitSetting();
    const auto& bundle = State().setting->bundleLoaderSetting;
    // Returns a copy, so a caller may change the list without touching the settings.
    return bundle ? bundle->remoteURL : std::vector<std::string>();
}

// Missing settings or missing bundle settings answer false.
bool AssetManager::IsSupportBackgroundDownload() {
    const auto& setting = State().setting;
    return setting && setting->bundleLoaderSetting && setting->bundleLoaderSetting->isSupportBackgroundDownload;
}

void AssetManager::ObserveOtherFile(const std::string& path,
                                    const std::function<std::string(const std::string&)>& getRecordName) {
    // Calling an empty std::function throws std::bad_function_call, hence the test. The returned
    // name is not used.
    if (getRecordName)
        (void)getRecordName(path);
}

bool AssetManager::IsObservingAsset() {
    return false;
}

// ---- Load hooks ----

void AssetManager::SetLoadListener(BeforeLoadHook onBeforeLoadAsset, AfterLoadHook onAfterLoadAsset) {
    auto& s = State();
    // An existing hook is reported but still replaced: the log does not stop the assignments
    // below.
    if (s.onBeforeLoad)
        AssetsLogger::LogError({kBeforeLoadExists});
    if (s.onAfterLoad)
        AssetsLogger::LogError({kAfterLoadExists});
    s.onBeforeLoad = std::move(onBeforeLoadAsset);
    s.onAfterLoad = std::move(onAfterLoadAsset);
}

void AssetManager::RemoveLoadListener() {
    State().onBeforeLoad = nullptr;
    State().onAfterLoad = nullptr;
}

std::shared_ptr<AssetLoadListener> AssetManager::GetAsyncLoadAssetListener(const std::string& path,
                                                                           AssetCallback callback) {
    const auto& s = State();
    if (!s.onBeforeLoad)
        return nullptr;
    // The before-hook runs here, when the listener is created, so each call counts as one started
    // load. The listener gets the id and the after-hook along with the caller's callback.
    const std::int32_t loadId = s.onBeforeLoad(path);
    return AssetLoadListener::Get(path, loadId, std::move(callback), s.onAfterLoad);
}

std::shared_ptr<SceneLoadListener> AssetManager::GetAsyncLoadSceneListener(const std::string& path,
                                                                           SceneCallback callback) {
    const auto& s = State();
    if (!s.onBeforeLoad)
        return nullptr;
    // As for assets: one before-hook call per listener, with its id passed along.
    const std::int32_t loadId = s.onBeforeLoad(path);
    return SceneLoadListener::Get(path, loadId, std::move(callback), s.onAfterLoad);
}

void AssetManager::ResetForTests() {
    State() = detail::AssetManagerState{};
    // The event is not part of the state, so the assignment above leaves its subscribers in place.
    OnLoadEvent.Clear();
}

} // namespace Vorex::Framework::Asset
