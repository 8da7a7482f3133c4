// framework/asset/bundle/AssetBundleLoaderAssetTasks.h
//
// AssetBundleLoaderAssetTasks — the bundle loader's asset load tasks: one BundleAssetLoadTask per asset path,
// every caller's callback on it. At most maxAssetLoadRequests tasks hold a loading slot; the rest wait in a high
// and a normal queue, and Immediately tasks bypass the cap. The asset pass (once per frame, after the bundle
// pass) starts the asset request of a task whose bundle has loaded, stores each finished asset's reference with
// the records, and runs the finished tasks' callbacks in priority order. A synchronous load of an asset whose
// task is in flight finishes its bundle's open at once and then the task; one that would wait on work that
// cannot progress gives up with null. The loader owns it.
// Threads: main thread only.
#pragma once
#include <any>
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/asset/bundle/BundleAssetLoadTask.h"
#include "framework/asset/bundle/IBundleCollector.h"

namespace Vorex::Framework::Asset {

class AssetBundleLoader;

class AssetBundleLoaderAssetTasks {
public:
    using LoadPriority = BundleAssetLoadTask::LoadPriority;

    // The pending asset tasks: a high and a normal list.
    class AssetLoadQueue {
    public:
        void Enqueue(const std::shared_ptr<BundleAssetLoadTask>& task);
        std::shared_ptr<BundleAssetLoadTask> Dequeue();
        std::shared_ptr<BundleAssetLoadTask> Peek() const;
        std::size_t Count() const { return _highQueue.size() + _normalQueue.size(); }
        std::size_t HighLevelCount() const { return _highQueue.size(); }

    private:
        std::list<std::shared_ptr<BundleAssetLoadTask>> _highQueue;
        std::list<std::shared_ptr<BundleAssetLoadTask>> _normalQueue;
    };

    explicit AssetBundleLoaderAssetTasks(AssetBundleLoader& loader) : _loader(loader) {}
    AssetBundleLoaderAssetTasks(const AssetBundleLoaderAssetTasks&) = delete;
    AssetBundleLoaderAssetTasks& operator=(const AssetBundleLoaderAssetTasks&) = delete;

    // `path` is mapped already (asset level, deletion check).
    std::shared_ptr<IAssetRef> LoadAsset(const std::string& path, Type type);
    void LoadAssetAsync(const std::string& path, Type type, AssetCallback callback, std::any param,
                        LoadPriority priority);
    // The asset pass of the frame.
    void CheckAssetLoadTask();

    std::size_t LoadingAssetCount() const { return _loadingAssetDict.size(); }
    std::size_t AssetTaskCount() const { return _assetLoadTaskDict.size(); }

private:
    std::shared_ptr<BundleAssetLoadTask> GetBundleAssetLoadTask(const std::string& path, const std::string& assetName,
                                                                Type type, const std::string& abName,
                                                                LoadPriority priority);
    // One step of a synchronous load's task: its asset taken out of a finished request or its bundle's loaded
    // file.
    void CheckUrgentAssetLoadTask(const std::shared_ptr<BundleAssetLoadTask>& task);

    AssetBundleLoader& _loader;
    AssetRefDict _loadingAssetDict;
    std::unordered_map<std::string, std::shared_ptr<BundleAssetLoadTask>> _assetLoadTaskDict;
    AssetLoadQueue _assetLoadTaskPendingQueue;
    std::list<std::shared_ptr<BundleAssetLoadTask>> _assetLoadTaskLoadingQueue;
    std::vector<std::shared_ptr<BundleAssetLoadTask>> completeAssetList;
    AssetLoadTaskPriorityComparer assetLoadPriorityComparer;
};

} // namespace Vorex::Framework::Asset
