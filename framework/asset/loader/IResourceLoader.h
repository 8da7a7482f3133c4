// framework/asset/loader/IResourceLoader.h
//
// IResourceLoader — what the asset manager asks of its asset loader: loads, cache queries, scenes, unloading
// and the loader's settings. The facade (AssetManager) forms the names first: asset calls receive the key, the
// lower-cased file name of the caller's path; scene calls receive the file name with its case; GetAssetStatus
// and the handle-based scene unload receive the path as the caller gave it.
//
// Callbacks: an asset callback runs once when the load ends, with the reference (null on failure, which the
// loader logs); a scene callback runs with isDone false for progress and once with isDone true. A loader hands
// out references without retaining them for the caller (IAssetRef). Loaders guard every callback they call: an
// exception is logged and their queues go on.
// Threads: main thread only.
#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/asset/AssetFwd.h"
#include "platform/async/Routine.h"

namespace Vorex::Framework::Asset {

class IResourceLoader {
public:
    virtual ~IResourceLoader() = default;

    virtual std::shared_ptr<IAssetRef> LoadAsset(const std::string& key, Type type) = 0;
    virtual bool IsAssetCached(const std::string& key) = 0;
    virtual void LoadAssetAsync(const std::string& key, Type type, AssetCallback callback, std::any param) = 0;
    // As LoadAssetAsync, with a raised priority where the loader keeps priorities.
    virtual void LoadAssetUrgent(const std::string& key, Type type, AssetCallback callback, std::any param) = 0;
    virtual void LoadScene(const std::string& sceneName, Platform::LoadSceneMode loadMode) = 0;
    // A routine that ends when the scene is loaded.
    virtual Platform::Routine LoadSceneAsync(const std::string& sceneName, Platform::LoadSceneMode loadMode) = 0;
    virtual void LoadSceneAsync(const std::string& sceneName, Platform::LoadSceneMode loadMode, SceneCallback callback,
                                std::any param) = 0;
    virtual void UnloadSceneAsync(const std::string& sceneName, SceneCallback callback, std::any param) = 0;
    // `scene` is the engine's scene handle.
    virtual void UnloadSceneAsync(std::int32_t scene, const std::string& scenePath, SceneCallback callback,
                                  std::any param) = 0;
    virtual bool IsSceneLoaded(const std::string& sceneName) = 0;
    virtual Platform::Routine UnloadSceneAsync(const std::string& sceneName) = 0;
    virtual Platform::Routine UnloadSceneAsync(std::int32_t scene, const std::string& scenePath) = 0;
    virtual void UnloadAsset() = 0;
    virtual void UnloadAll(bool unloadAllLoadedObjects) = 0;
    // Writes the loader's snapshot dump.
    virtual void Dump() = 0;
    virtual LocalAssetStatus GetAssetStatus(const std::string& path, Type type) = 0;
    virtual void SetCacheCapacity(std::int32_t capacity) = 0;
    virtual void SetCacheLifeCycle(float lifeCycleSeconds) = 0;
    virtual void SetAssetLevel(const AssetLevel& level) = 0;
    virtual void AddBundleToBlacklist(const std::string& bundleName) = 0;
    virtual void AddBundleToFreeWhitelist(const std::string& bundleName) = 0;
    virtual void SetBundleSubstitute(const std::string& bundleName, const std::string& substituteBundleName) = 0;
    // Called by the facade after it has read the settings again.
    virtual void ReInit() = 0;
    // The cached reference, or null.
    virtual std::shared_ptr<IAssetRef> GetAssetInCache(const std::string& key) = 0;
    // Whether the loader holds the bundle in its cache: only the bundle loader holds bundles.
    virtual bool IsBundleInCache(const std::string&) const { return false; }

    // Called by the facade when a new Init replaces this loader, after UnloadAll(true): the loader gives up what
    // it holds in the framework (its update and late-update registrations). Nothing calls the loader after it.
    virtual void Dispose() = 0;
};

} // namespace Vorex::Framework::Asset
