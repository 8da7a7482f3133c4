/*
 * Serves the editor's asset requests with placeholder results and does real work for scenes and
 * for references it has been handed. Scene calls run the path through GetSceneName and then go to
 * the platform's scene manager, with coroutines wrapping whatever takes several frames. Asset
 * loads resolve their path, wait a frame and report null. References enter the cache through
 * TrackAsset and leave it in CollectAsset, which Update runs on every third tick. Update only
 * ticks if the application was playing at construction, and Dispose ends it.
 */
#include "framework/asset/editor/EditorAssetLoader.h"

#include "framework/asset/editor/EditorSubPackageLoader.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/level/AssetLevelManager.h"
#include "framework/asset/loader/AssetLoaderBuilders.h"
#include "framework/asset/loader/AssetTypes.h"
#include "framework/asset/manager/AssetDumpHelper.h"
#include "framework/asset/sceneobject/SceneObjectHelper.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/bundles/ResourcesFolder.h"
#include "platform/engine/EditorAssetDatabase.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/text/FormatText.h"

namespace Vorex::Framework::Asset {
namespace {

// Searching backwards from position 0 can only match at the very start, so a long text is not
// scanned for later occurrences.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The operation is taken by value so that the coroutine frame keeps it alive while waiting. A null
// operation ends the routine without yielding.
Platform::Routine WaitOn(std::shared_ptr<Platform::AsyncOperation> operation) {
    if (operation)
        co_yield operation;
}

} // namespace

EditorAssetLoader::EditorAssetLoader(std::shared_ptr<EditorAssetLoaderSetting> setting)
    : _setting(std::move(setting)), _update(Core::Action::From(this, &EditorAssetLoader::Update)) {
    // Other methods read _setting without a null check, so a missing record is replaced by a
    // default one here.
    if (!_setting)
        _setting = std::make_shared<EditorAssetLoaderSetting>();
    // Outside play mode there is no per-frame update, so neither the collection nor the F1
    // clean-up runs. _registered records the choice, and Dispose relies on it instead of asking
    // again whether the application is playing.
    if (Core::VorexCore::IsPlaying()) {
        Core::VorexCore::Instance().RegisterUpdate(_update);
        _registered = true;
    }
}

void EditorAssetLoader::RegistBuilder() {
    AssetLoaderBuilder builder;
    // Each loader gets its own copy of the editor setting, so changing the manager's record
    // afterwards does not affect a loader already built.
    builder.buildLoader = [](const std::shared_ptr<AssetManagerSetting>& setting) -> std::shared_ptr<IResourceLoader> {
        return std::make_shared<EditorAssetLoader>(std::make_shared<EditorAssetLoaderSetting>(
            setting ? setting->editorAssetSetting : EditorAssetLoaderSetting{}));
    };
    // A subpackage loader filled before (a test's) stays; else the editor's own.
    const AssetLoaderBuilder* existing = AssetLoaderBuilders::Find(AssetLoaderType::EditorAssets);
    if (existing && existing->buildSubpackageLoader)
        builder.buildSubpackageLoader = existing->buildSubpackageLoader;
    else
        builder.buildSubpackageLoader = [](const std::shared_ptr<IResourceLoader>&,
                                           const AssetLevel& level) -> std::shared_ptr<ISubPackageLoader> {
            // EditorSubPackageLoader takes a plain string, so an absent level is passed as an
            // empty one.
            return std::make_shared<EditorSubPackageLoader>(level.value_or(""));
        };
    AssetLoaderBuilders::Set(AssetLoaderType::EditorAssets, std::move(builder));
}

// Clearing the flag makes a second call harmless: the update is unregistered once at most. Tracked
// references stay in the dictionary, but are no longer collected.
void EditorAssetLoader::Dispose() {
    if (_registered)
        Core::VorexCore::Instance().UnRegisterUpdate(_update);
    _registered = false;
}

std::string EditorAssetLoader::GetFullPath(const std::string& singlePath) const {
    if (!_assetNameMapper)
        return singlePath;
    // The lookup uses the file name alone, so with a mapper two paths that differ only in their
    // folder resolve to the same full path. A name the mapper lacks gives back the path as it
    // came, with its case kept.
    const std::string name = ResourceLoader::LowerFileName(singlePath);
    const auto found = _assetNameMapper->find(name);
    return found == _assetNameMapper->end() ? singlePath : found->second;
}

// With the prefix on and set to "Assets/Res/", "Scenes/Main.unity" becomes
// "Assets/Res/Scenes/Main.unity", then "Res/Scenes/Main.unity", and finally "Res/Scenes/Main". The
// prefix is simply put in front, so any separator has to be part of the setting.
std::string EditorAssetLoader::GetSceneName(const std::string& path) const {
    std::string name = path;
    if (_setting->AddAssetPathPrefix && !StartsWith(name, "Packages") && !StartsWith(name, "Assets"))
        name = _setting->AssetPathPrefix + name;
    // The 7 characters are the length of "Assets/". This follows the prefix step because the
    // prefix may itself bring that folder in. Paths under "Packages" keep their first folder.
    if (StartsWith(name, "Assets/"))
        name.erase(0, 7);
    // The extension goes before the level mapping, so the mapping is asked with the same form of
    // name that is returned when no variant applies.
    name = AssetBundleUtils::RemoveSceneFileExtension(name);
    if (_setting->enableAssetLevel) {
        const std::string mapped = AssetLevelManager::Instance().GetMappedPath(name, AssetLoaderType::EditorAssets);
        // A variant scene outside the build list cannot be loaded: keep the unmapped one.
        if (mapped != name && Platform::BuildSettings::GetBuildIndexByScenePath(mapped) >= 1)
            return mapped;
    }
    return name;
}

// The key is stored as given, while GetAssetInCache resolves its path first, so `fullPath` has to
// be the resolved form to be found again. A replaced reference lives on for those who still hold
// it. The new one must have a count above zero by the next collection, or the cache drops it.
std::shared_ptr<IAssetRef> EditorAssetLoader::TrackAsset(const std::string& fullPath,
                                                         std::shared_ptr<Platform::Object> assetObject) {
    auto assetRef = std::make_shared<EditorAssetRef>(std::move(assetObject), fullPath);
    _assetDict[fullPath] = assetRef;
    return assetRef;
}

// The path is resolved at the time of the call, not a frame later when the callback runs. Callback
// and parameter are moved into the request, which the routine then owns.
void EditorAssetLoader::LoadAssetAsync(const std::string& path, Type type, AssetCallback callback, std::any param) {
    Platform::StartRoutine(
        Core::VorexCore::InstancePtr(),
        FakeLoadAssetAsync(AsyncLoadParam(GetFullPath(path), type, std::move(callback), std::move(param))));
}

// Urgent requests get no priority here: they wait the same single frame as ordinary ones.
void EditorAssetLoader::LoadAssetUrgent(const std::string& path, Type type, AssetCallback callback, std::any param) {
    LoadAssetAsync(path, type, std::move(callback), std::move(param));
}

// The yield comes first so that the callback never runs inside the call that asked for the load.
// The request is held by value because the caller's arguments are gone by the time the routine
// resumes. A request without a callback still waits its frame and then ends quietly.
Platform::Routine EditorAssetLoader::FakeLoadAssetAsync(AsyncLoadParam param) {
    co_yield nullptr;
    if (param.Callback())
        AssetLoadCallbackData(param.Callback(), param.Param()).Execute(nullptr);
}

void EditorAssetLoader::LoadScene(const std::string& path, Platform::LoadSceneMode loadMode) {
    Platform::SceneManager::LoadScene(GetSceneName(path), loadMode);
}

// This is not a coroutine itself: the name is resolved and the scene manager called at once, and
// only the waiting is put off. `path` therefore need not outlive the call.
Platform::Routine EditorAssetLoader::LoadSceneAsync(const std::string& path, Platform::LoadSceneMode loadMode) {
    return WaitOn(Platform::SceneManager::LoadSceneAsync(GetSceneName(path), loadMode));
}

// The load is requested before the routine starts; the routine receives the operation already
// under way, together with the callback and its parameter.
void EditorAssetLoader::LoadSceneAsync(const std::string& path, Platform::LoadSceneMode loadMode,
                                       SceneCallback callback, std::any param) {
    auto operation = Platform::SceneManager::LoadSceneAsync(GetSceneName(path), loadMode);
    Platform::StartRoutine(
        Core::VorexCore::InstancePtr(),
        ResourceLoader::SceneProcessRoutine(std::move(operation), std::move(callback), std::move(param)));
}

void EditorAssetLoader::UnloadSceneAsync(const std::string& path, SceneCallback callback, std::any param) {
    ResourceLoader::RunUnload(Platform::SceneManager::UnloadSceneAsync(GetSceneName(path)), std::move(callback),
                              std::move(param));
}

// The handle alone identifies the scene, so the path is ignored and no prefix or level mapping is
// applied.
void EditorAssetLoader::UnloadSceneAsync(std::int32_t scene, const std::string&, SceneCallback callback,
                                         std::any param) {
    ResourceLoader::RunUnload(ResourceLoader::UnloadSceneByHandle(scene), std::move(callback), std::move(param));
}

// The lookup uses the same name that loading uses, so the answer depends on the current asset
// level when level mapping is enabled. An unknown scene counts as not loaded.
bool EditorAssetLoader::IsSceneLoaded(const std::string& path) {
    const Platform::Scene* scene = Platform::SceneManager::GetSceneByName(GetSceneName(path));
    return scene && scene->IsLoaded();
}

Platform::Routine EditorAssetLoader::UnloadSceneAsync(const std::string& path) {
    return WaitOn(Platform::SceneManager::UnloadSceneAsync(GetSceneName(path)));
}

Platform::Routine EditorAssetLoader::UnloadSceneAsync(std::int32_t scene, const std::string&) {
    return WaitOn(ResourceLoader::UnloadSceneByHandle(scene));
}

void EditorAssetLoader::Dump() {
    ResourceLoader::LogCache(_assetDict);
    AssetDumpHelper::GenerateDumpSnapshotFile(ResourceLoader::DumpInfoOf(_assetDict, AssetLoaderType::EditorAssets),
                                              "");
}

// The answer is the same for every path, although IsAssetCached says true for every path. Neither
// tells whether TrackAsset holds a reference; GetAssetInCache does.
LocalAssetStatus EditorAssetLoader::GetAssetStatus(const std::string&, Type) {
    return LocalAssetStatus::NonExistent;
}

// The level is set on the shared AssetLevelManager, not in this loader. GetSceneName checks the
// same flag, so while it is off the level is left as it was and scene names stay unmapped.
void EditorAssetLoader::SetAssetLevel(const AssetLevel& level) {
    if (_setting->enableAssetLevel)
        AssetLevelManager::Instance().SetLevel(level);
    else
        Platform::Log::Error(kAssetLevelDisabled);
}

// Unlike the blacklist call, which is accepted and ignored, this one throws, so callers have to be
// ready for the exception with this loader.
void EditorAssetLoader::AddBundleToFreeWhitelist(const std::string&) {
    throw std::logic_error(kFreeWhitelistNotImplemented);
}

// Fetching does not raise RefCount, which is separate from the shared pointer's own count. Holding
// the result keeps the object alive but does not stop CollectAsset from dropping the entry.
std::shared_ptr<IAssetRef> EditorAssetLoader::GetAssetInCache(const std::string& path) {
    const auto found = _assetDict.find(GetFullPath(path));
    return found == _assetDict.end() ? nullptr : found->second;
}

void EditorAssetLoader::Update() {
    // The counter is raised before the test, so collections fall on updates 3, 6, 9 and so on, not
    // on the first one.
    if (++frameCount % kCollectInterval == 0)
        CollectAsset();
    if (Platform::Input::GetKeyUp(Platform::KeyCode::F1)) {
        Platform::Log::Info(kGcLine);
        // The scene object cache is cleared first, then unused assets are unloaded, then garbage
        // is collected, so that each step can pick up what the previous one let go. The loader's
        // own dictionary is left to CollectAsset.
        SceneObjectHelper::ClearAllInvalidCache();
        Platform::ResourcesFolder::UnloadUnusedAssets();
        Platform::GarbageCollector::Collect();
    }
}

// Works in two passes, because erasing from the map inside the range loop would invalidate the
// iterator in use. The list is a member, so its storage is reused between collections.
void EditorAssetLoader::CollectAsset() {
    _unloadList.clear();
    for (const auto& [path, assetRef] : _assetDict) {
        if (assetRef->RefCount() > 0)
            continue;
        // Both zero and negative counts are dropped. A count of -1 means more releases than
        // retains, so it is also logged, once, since the entry is gone afterwards.
        _unloadList.push_back(path);
        if (assetRef->RefCount() < 0)
            Platform::Log::Warning(
                Platform::FormatText(kNegativeRefCount, {assetRef->AssetName(), std::to_string(assetRef->RefCount())}));
    }
    for (const auto& path : _unloadList)
        _assetDict.erase(path);
}

} // namespace Vorex::Framework::Asset
