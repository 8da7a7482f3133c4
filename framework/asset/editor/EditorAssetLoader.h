// framework/asset/editor/EditorAssetLoader.h
//
// EditorAssetLoader — the loader of AssetLoaderType::EditorAssets: assets straight from the editor's asset
// database, without bundles. Headless there is no editor, so the database answers nothing: LoadAsset gives null
// and every asynchronous load calls back with null exactly one frame after it was asked for (in request order,
// also when asked from inside such a callback). What works here is the scene path handling, the collection of
// handed-out references every 3rd frame, the F1 clean-up and the dump.
// Threads: main thread only.
#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/asset/loader/IResourceLoader.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/asset/resources/ResourceLoader.h"
#include "framework/core/base/Delegate.h"

namespace Vorex::Framework::Asset {

// The editor loader's reference: as the resources loader's (a plain count, no bounds).
using EditorAssetRef = ResourceAssetRef;

// One asynchronous request, its path already resolved by GetFullPath.
class AsyncLoadParam {
public:
    AsyncLoadParam(std::string path, Type type, AssetCallback callback, std::any param)
        : _path(std::move(path)), _type(type), _callback(std::move(callback)), _param(std::move(param)) {}
    const std::string& Path() const { return _path; }
    Type GetType() const { return _type; }
    const AssetCallback& Callback() const { return _callback; }
    const std::any& Param() const { return _param; }

private:
    std::string _path;
    Type _type;
    AssetCallback _callback;
    std::any _param;
};

class EditorAssetLoader : public IResourceLoader {
public:
    static constexpr const char* kLoaderName = "EditorAssetLoader";
    // Logged on F1 after kLoaderName.
    static constexpr const char* kGcLine = "EditorAssetLoader GC";
    // "{0}" the reference's name, "{1}" its count.
    static constexpr const char* kNegativeRefCount = "EditorAssetLoader CollectAsset {0} refCount = {1}";
    static constexpr const char* kAssetLevelDisabled =
        "EditorAssetLoader: enable the asset level function of this loader (enableAssetLevel) first";
    static constexpr const char* kFreeWhitelistNotImplemented = "AddBundleToFreeWhitelist is not implemented";
    static constexpr std::int32_t kCollectInterval = 3;

    // Registers Update with the framework hub when the application is playing.
    explicit EditorAssetLoader(std::shared_ptr<EditorAssetLoaderSetting> setting);

    // Fills the EditorAssets kind of AssetLoaderBuilders with this loader (its subpackage loader is not built
    // here).
    static void RegistBuilder();

    // The scene name a scene path is loaded under (prefix, leading "Assets/" cut, scene extension removed, level
    // mapping for scenes in the build list).
    std::string GetSceneName(const std::string& path) const;
    // The name mapper's full path for the path's lower-cased file name; without a mapper the path unchanged.
    std::string GetFullPath(const std::string& singlePath) const;
    // Keeps `assetObject` as a reference under `fullPath` (what a database lookup hands out), replacing one there.
    std::shared_ptr<IAssetRef> TrackAsset(const std::string& fullPath, std::shared_ptr<Platform::Object> assetObject);

    std::shared_ptr<IAssetRef> LoadAsset(const std::string&, Type) override { return nullptr; }
    bool IsAssetCached(const std::string&) override { return true; }
    void LoadAssetAsync(const std::string& path, Type type, AssetCallback callback, std::any param) override;
    void LoadAssetUrgent(const std::string& path, Type type, AssetCallback callback, std::any param) override;
    void LoadScene(const std::string& path, Platform::LoadSceneMode loadMode) override;
    Platform::Routine LoadSceneAsync(const std::string& path, Platform::LoadSceneMode loadMode) override;
    void LoadSceneAsync(const std::string& path, Platform::LoadSceneMode loadMode, SceneCallback callback,
                        std::any param) override;
    void UnloadSceneAsync(const std::string& path, SceneCallback callback, std::any param) override;
    void UnloadSceneAsync(std::int32_t scene, const std::string& path, SceneCallback callback, std::any param) override;
    bool IsSceneLoaded(const std::string& path) override;
    Platform::Routine UnloadSceneAsync(const std::string& path) override;
    Platform::Routine UnloadSceneAsync(std::int32_t scene, const std::string& path) override;
    void UnloadAsset() override {}
    void UnloadAll(bool) override {}
    void Dump() override;
    LocalAssetStatus GetAssetStatus(const std::string&, Type) override;
    void SetCacheCapacity(std::int32_t) override {}
    void SetCacheLifeCycle(float) override {}
    void SetAssetLevel(const AssetLevel& level) override;
    void AddBundleToBlacklist(const std::string&) override {}
    // Throws std::logic_error (kFreeWhitelistNotImplemented).
    void AddBundleToFreeWhitelist(const std::string& abName) override;
    void SetBundleSubstitute(const std::string&, const std::string&) override {}
    void ReInit() override {}
    // The reference kept under the full path of `path`, or null.
    std::shared_ptr<IAssetRef> GetAssetInCache(const std::string& path) override;
    void Dispose() override;

    std::size_t AssetCount() const { return _assetDict.size(); }

private:
    void Update();
    void CollectAsset();
    static Platform::Routine FakeLoadAssetAsync(AsyncLoadParam param);

    std::shared_ptr<EditorAssetLoaderSetting> _setting;
    std::unordered_map<std::string, std::shared_ptr<EditorAssetRef>> _assetDict;
    // Lower-cased file name to full path; none (nothing fills it headless).
    std::unique_ptr<std::unordered_map<std::string, std::string>> _assetNameMapper;
    std::int32_t frameCount = 0;
    std::vector<std::string> _unloadList;
    Core::Action _update;
    bool _registered = false;
};

} // namespace Vorex::Framework::Asset
