// framework/asset/resources/ResourceLoader.h
//
// ResourceLoader — the loader of AssetLoaderType::Resources: assets and scenes come from the engine's built-in
// resources folder (Platform::ResourcesFolder) instead of bundles. Loaded assets are kept as ResourceAssetRef in a
// cache keyed by the path as asked for (after the asset-level mapping when levels are on); an entry nobody
// retained leaves the cache at the next collection (every 30th frame). Asynchronous loads share one engine
// request per path, and at most MaxLoadingNum of them run at once (0 or less: no cap); waiting ones start only
// on a frame in which a running one finished. Bundle-only operations are accepted and ignored.
// NOTE through the facade the path is the lower-cased file name (AssetManager's key rule), so only a resource
// stored under exactly that name at the folder's root is found.
// Threads: main thread only.
#pragma once
#include <any>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/asset/loader/AssetLoadCallbackData.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/loader/IResourceLoader.h"
#include "framework/asset/manager/AssetDumpHelper.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/core/base/Delegate.h"

namespace Platform {
class ResourceRequest;
class AsyncOperation;
} // namespace Platform

namespace Vorex::Framework::Asset {

// A reference of the resources and editor loaders: a plain count, no bounds, nothing unloaded at zero.
class ResourceAssetRef : public IAssetRef {
public:
    ResourceAssetRef(std::shared_ptr<Platform::Object> assetObject, std::string path)
        : _assetObject(std::move(assetObject)), _name(path), _assetPath(std::move(path)) {}

    void Retain() override { _refCount.fetch_add(1); }
    void Release() override { _refCount.fetch_sub(1); }
    std::int32_t RefCount() const override { return _refCount.load(); }
    std::shared_ptr<Platform::Object> AssetObject() const override { return _assetObject; }
    std::string AssetName() const override { return _name; }
    std::string AssetPath() const override { return _assetPath; }

private:
    std::shared_ptr<Platform::Object> _assetObject;
    std::string _name;
    std::string _assetPath;
    std::atomic<std::int32_t> _refCount{0};
};

// One path's asynchronous load with every callback waiting for it.
class ResourceAssetLoadTask {
public:
    ResourceAssetLoadTask(std::string assetPath, Type type) : _assetPath(std::move(assetPath)), _type(type) {}

    void Start();
    // False while not started or not finished; once finished logs kAssetNotFound when nothing was found.
    bool IsDone();
    std::shared_ptr<Platform::Object> AssetObject() const;
    const std::string& AssetPath() const { return _assetPath; }
    void AddCallback(AssetCallback callback, std::any param) {
        _callbackList.emplace_back(std::move(callback), std::move(param));
    }
    // Runs the callbacks in the order added (each guarded), then empties the list.
    void ExecuteCallBack(const std::shared_ptr<IAssetRef>& assetRef);

private:
    std::string _assetPath;
    Type _type;
    std::vector<AssetLoadCallbackData> _callbackList;
    std::shared_ptr<Platform::ResourceRequest> _request;
};

class IResourceCollector {
public:
    using Cache = std::unordered_map<std::string, std::shared_ptr<ResourceAssetRef>>;
    virtual ~IResourceCollector() = default;
    // Called once per frame.
    virtual void Collect(Cache& cachedAssetDict) = 0;
    virtual void CollectAll(Cache& cachedAssetDict) = 0;
};

// Drops every cached reference whose count is 0 or less, every 30th call of Collect.
class DefaultResourceCollector : public IResourceCollector {
public:
    static constexpr std::int32_t kCollectInterval = 30;
    void Collect(Cache& cachedAssetDict) override;
    void CollectAll(Cache& cachedAssetDict) override;

private:
    std::int32_t count = 0;
    std::vector<std::shared_ptr<ResourceAssetRef>> unloadAssetList;
};

class ResourceLoader : public IResourceLoader {
public:
    // Followed by the path.
    static constexpr const char* kAssetNotFound = "Asset not found! Please check asset path: ";
    static constexpr const char* kAssetLevelDisabled = "try to set AssetLevel but AssetLevel is disabled";
    static constexpr const char* kCachedCount = "_cachedAssetDict.count:";
    static constexpr const char* kFreeWhitelistNotImplemented = "AddBundleToFreeWhitelist is not implemented";

    // Registers Update with the framework hub.
    explicit ResourceLoader(std::shared_ptr<ResourceLoaderSetting> setting);

    // Fills the Resources kind of AssetLoaderBuilders with this loader (no subpackage loader).
    static void RegistBuilder();

    // Calls callback(false, progress, param) each frame until `operation` is done, then callback(true, ...)
    // once; the first step runs when started. Shared by the resources and editor loaders.
    static Platform::Routine SceneProcessRoutine(std::shared_ptr<Platform::AsyncOperation> operation,
                                                 SceneCallback callback, std::any param);
    // The engine's asynchronous unload of the loaded scene with handle `scene`; null when none is loaded.
    static std::shared_ptr<Platform::AsyncOperation> UnloadSceneByHandle(std::int32_t scene);
    // Starts the unload's progress routine, or calls callback(true, 1, param) at once without an operation.
    static void RunUnload(std::shared_ptr<Platform::AsyncOperation> operation, SceneCallback callback, std::any param);
    // Logs kCachedCount with the number of references, then one line per reference: path, " : ", count.
    static void LogCache(const IResourceCollector::Cache& cache);
    // What a snapshot lists of a resources or editor cache (`type` Resources or EditorAssets): each reference's
    // path and count, with an empty bundle name.
    static AssetDumpHelper::DumpInfo DumpInfoOf(const IResourceCollector::Cache& cache, AssetLoaderType type);
    // The facade's key of a path: its file name, ASCII letters lower-cased.
    static std::string LowerFileName(const std::string& path);

    std::shared_ptr<IAssetRef> LoadAsset(const std::string& path, Type type) override;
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
    void UnloadAsset() override;
    void UnloadAll(bool) override {}
    void Dump() override;
    LocalAssetStatus GetAssetStatus(const std::string& path, Type type) override;
    void SetCacheCapacity(std::int32_t) override {}
    void SetCacheLifeCycle(float) override {}
    void SetAssetLevel(const AssetLevel& level) override;
    void AddBundleToBlacklist(const std::string&) override {}
    // Throws std::logic_error (kFreeWhitelistNotImplemented).
    void AddBundleToFreeWhitelist(const std::string& abName) override;
    void SetBundleSubstitute(const std::string&, const std::string&) override {}
    void ReInit() override {}
    // Looks up the lower-cased file name of `path`; never loads.
    std::shared_ptr<IAssetRef> GetAssetInCache(const std::string& path) override;
    void Dispose() override;

    // For tests and the dump: the number of requests whose engine load is running.
    std::int32_t ParallelLoadCount() const { return _parallelLoadCount; }
    std::size_t PendingCount() const { return _assetLoadTaskDict.size(); }
    std::size_t CachedCount() const { return _cachedAssetDict.size(); }

private:
    // A task with its place in request order.
    struct OrderedTask {
        std::uint64_t order;
        std::shared_ptr<ResourceAssetLoadTask> task;
    };

    void Update();
    void CheckAssetLoadTask();
    void StartTask(OrderedTask pending);
    std::string MappedPath(const std::string& path) const;
    std::string SceneName(const std::string& path) const;

    std::shared_ptr<ResourceLoaderSetting> _setting;
    IResourceCollector::Cache _cachedAssetDict;
    std::unordered_map<std::string, std::shared_ptr<ResourceAssetLoadTask>> _assetLoadTaskDict;
    // The started tasks, kept in request order, so that a pass finds finished tasks (and logs the missing ones)
    // in a stable order; a task not started cannot be done, so a pass looks at these alone, not at every
    // queued one.
    std::vector<OrderedTask> _runningOrder;
    std::uint64_t _nextOrder = 0;
    std::deque<OrderedTask> _assetToLoadTaskQueue;
    std::int32_t _parallelLoadCount = 0;
    std::unique_ptr<IResourceCollector> _resourceCollector;
    std::vector<std::shared_ptr<ResourceAssetLoadTask>> _tempTaskList;
    Core::Action _update;
};

} // namespace Vorex::Framework::Asset
