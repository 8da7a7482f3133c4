// framework/asset/bundle/AssetBundleLoaderBundleTasks.h
//
// AssetBundleLoaderBundleTasks — the bundle loader's bundle load tasks: one AssetBundleLoadTask in flight per
// bundle name (its dependencies' tasks made with it), pooled when done. The bundle pass (once per frame) hands
// each finished task's bundle to its reference and tells the error observer of a failed one; on a frame with
// none in flight the finished tasks go back to the pool. A synchronous load finishes a task at once
// (ProcesseDoneLoadTask). Names of bundles whose urgent download ended arrive from download threads through a
// locked queue that the bundle pass empties. The loader owns it.
// Threads: main thread only, except QueueCancelDelayRelease and the queue (any thread).
#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/asset/bundle/AssetBundleLoadTask.h"
#include "framework/asset/bundle/BundleAssetLoadTask.h"

namespace Vorex::Framework::Asset {

class AssetBundleLoader;
class BundleRef;

class AssetBundleLoaderBundleTasks {
public:
    // Names of bundles whose urgent download ended, written from any thread. Shared with the download callbacks,
    // which may outlive the loader.
    struct NameQueue {
        std::mutex mutex;
        std::deque<std::string> names; // under mutex
        void Push(const std::string& name) {
            std::lock_guard lock(mutex);
            names.push_back(name);
        }
    };

    explicit AssetBundleLoaderBundleTasks(AssetBundleLoader& loader) : _loader(loader) {}
    AssetBundleLoaderBundleTasks(const AssetBundleLoaderBundleTasks&) = delete;
    AssetBundleLoaderBundleTasks& operator=(const AssetBundleLoaderBundleTasks&) = delete;

    // The task of `bundleRef`'s bundle (an in-flight one is reused, a pooled one taken), with tasks for the
    // dependencies that need loading; null when the bundle is blacklisted or refused.
    std::shared_ptr<AssetBundleLoadTask> CreateAssetBundleTask(const std::shared_ptr<BundleRef>& bundleRef,
                                                               const std::string& assetPath,
                                                               BundleAssetLoadTask::LoadPriority priority);
    // Hands a finished task's bundle (and its dependencies') to the references and pools the tasks at once.
    void ProcesseDoneLoadTask(const std::shared_ptr<AssetBundleLoadTask>& task);
    // The bundle pass of the frame.
    void CheckBundleLoadTask();
    void QueueCancelDelayRelease(const std::string& bundleName) { _cancelDelayReleaseBundleQueue->Push(bundleName); }
    const std::shared_ptr<NameQueue>& CancelDelayReleaseQueue() const { return _cancelDelayReleaseBundleQueue; }

    // The bundle's task in flight, or null.
    std::shared_ptr<AssetBundleLoadTask> Find(const std::string& abName) const {
        const auto it = _bundleLoadTaskDict.find(abName);
        return it == _bundleLoadTaskDict.end() ? nullptr : it->second;
    }
    bool IsLoading(const std::string& abName) const { return _bundleLoadTaskDict.contains(abName); }
    std::size_t Count() const { return _bundleLoadTaskDict.size(); }
    std::size_t PooledCount() const { return _loadTaskCache.size(); }
    // Drops every task, pooled or not (the download service they hold goes with them).
    void Clear();

private:
    void ConvertUrgentLoadTaskToBundleRef(const std::shared_ptr<AssetBundleLoadTask>& task);

    AssetBundleLoader& _loader;
    std::unordered_map<std::string, std::shared_ptr<AssetBundleLoadTask>> _bundleLoadTaskDict;
    std::deque<std::shared_ptr<AssetBundleLoadTask>> _loadTaskCache;
    std::vector<std::shared_ptr<AssetBundleLoadTask>> _completedloadTaskList;
    std::vector<std::shared_ptr<BundleRef>> completeBundleList;
    std::shared_ptr<NameQueue> _cancelDelayReleaseBundleQueue = std::make_shared<NameQueue>();
    std::recursive_mutex _monitor; // the loader's monitor (ProcesseDoneLoadTask)
};

} // namespace Vorex::Framework::Asset
