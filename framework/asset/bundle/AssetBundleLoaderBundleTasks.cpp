/*
 * Creates, completes and recycles the tasks that load bundles. CreateAssetBundleTask registers a
 * task by bundle name and does the same for the dependencies that need loading; the task leaves
 * that map either in CheckBundleLoadTask, once it is done, or earlier through ProcesseDoneLoadTask
 * when a synchronous load cannot wait for the pass. Both ways give the bundle to its cached
 * reference before the task is reset and pooled. The map is the single record of what is in
 * flight, so a task missing from it counts as completed.
 */
#include "framework/asset/bundle/AssetBundleLoaderBundleTasks.h"

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/bundle/AssetBundleLoader.h"
#include "framework/asset/bundle/BundleRef.h"

namespace Vorex::Framework::Asset {

// Finished tasks are parked before reuse. If A is the only task and finishes in frame 1, it is
// parked there; frame 2 starts with an empty map, resets A and pools it. While another task is in
// flight, A stays parked.
void AssetBundleLoaderBundleTasks::CheckBundleLoadTask() {
    auto& bundles = _loader._bundles->CachedBundles();
    const bool noneInFlight = _bundleLoadTaskDict.empty();
    if (!noneInFlight) {
        completeBundleList.clear();
        // A synchronous load may complete tasks from inside a task's walk: take the done ones first.
        std::vector<std::shared_ptr<AssetBundleLoadTask>> done;
        for (auto& [name, task] : _bundleLoadTaskDict)
            if (task->IsDone())
                done.push_back(task);
        for (auto& task : done) {
            auto ref = bundles.TryGet(*task->BundleName());
            if (!ref)
                continue;
            ref->SetAssetBundle(task->GetAssetBundle(), true);
            completeBundleList.push_back(ref);
        }
        for (auto& ref : completeBundleList) {
            // Looked up again by name because a hand-over above may already have completed the
            // task through ProcesseDoneLoadTask.
            auto it = _bundleLoadTaskDict.find(ref->BundleName());
            if (it == _bundleLoadTaskDict.end())
                continue;
            auto task = it->second;
            _bundleLoadTaskDict.erase(it);
            // The task has left the map by now, so an observer that asks for this bundle does not
            // find the failed task in flight.
            if (task->LoadErrorType() != AssetLoadErrorType::None && _loader._errorObserver) {
                try {
                    _loader._errorObserver(task->LoadErrorType(), task->ErrorMessage().value_or(""));
                } catch (...) {
                    // the observer's failure is not the loader's
                }
            }
            _completedloadTaskList.push_back(std::move(task));
        }
        completeBundleList.clear();
    } else {
        for (auto& task : _completedloadTaskList) {
            task->ReSet();
            _loadTaskCache.push_back(std::move(task));
        }
        _completedloadTaskList.clear();
    }
    std::deque<std::string> names;
    {
        // Swapping under the lock keeps it short: download threads never wait for the walk below,
        // and names pushed meanwhile are handled on the next pass.
        std::lock_guard lock(_cancelDelayReleaseBundleQueue->mutex);
        names.swap(_cancelDelayReleaseBundleQueue->names);
    }
    for (const auto& name : names) {
        if (auto ref = bundles.TryGet(name))
            ref->EnableRemoteLoading(false);
        else
            AssetsLogger::LogWarning({AssetBundleLoader::kCancelDelayReleaseNotFound + name});
    }
}

std::shared_ptr<AssetBundleLoadTask>
AssetBundleLoaderBundleTasks::CreateAssetBundleTask(const std::shared_ptr<BundleRef>& bundleRef,
                                                    const std::string& assetPath,
                                                    BundleAssetLoadTask::LoadPriority priority) {
    _loader._setting->obfuscateBundle = false;
    const auto& bundles = *_loader._bundles;
    const std::string& abName = bundleRef->BundleName();
    const auto substitute = bundles.Substitute(abName);
    std::shared_ptr<AssetBundleLoadTask> task;
    // Loaded without a bundle means that an earlier attempt ended with nothing, and it is not
    // repeated.
    const bool refused = bundleRef->State() == BundleState::BUNDLE_LOADED && !bundleRef->AssetBundle();
    if (!bundles.IsBlacklisted(abName) && !refused) {
        // An in-flight task is returned without walking its dependencies again.
        if (auto it = _bundleLoadTaskDict.find(abName); it != _bundleLoadTaskDict.end())
            return it->second;
        if (!_loadTaskCache.empty()) {
            // Init sets the per-load values afresh, since the pooled task last served another
            // load.
            task = _loadTaskCache.front();
            _loadTaskCache.pop_front();
            task->Init(abName, substitute, _loader._downloadService, static_cast<std::int32_t>(priority), assetPath,
                       _loader._remoteLoadObserver, 0);
        } else {
            task = std::make_shared<AssetBundleLoadTask>(
                abName, substitute, 0, _loader._downloadService, static_cast<std::int32_t>(priority), assetPath,
                _loader._remoteLoadObserver, _loader._enableAccessTimeModified);
        }
        // Registration comes before the dependency walk. If A needs B and B needs A, the walk back
        // to A meets a bundle already in flight and stops instead of recursing without end.
        bundleRef->StartLoadBundle();
        _bundleLoadTaskDict.emplace(abName, task);
    }
    // Dependencies are walked even when this bundle gets no task. If A is blacklisted and depends
    // on B, B can still get a task, but it is linked to no parent and the call returns null.
    if (const auto& deps = bundleRef->DirectDepBundleRefList())
        for (const auto& weak : *deps)
            if (auto dep = weak.lock(); dep && dep->ShouldLoadBundle() && dep->State() != BundleState::BUNDLE_LOADING &&
                                        !(dep->State() == BundleState::BUNDLE_LOADED && !dep->AssetBundle()))
                if (auto depTask = CreateAssetBundleTask(dep, assetPath, priority); depTask && task)
                    task->AddDepBundleTask(depTask);
    return task;
}

void AssetBundleLoaderBundleTasks::ProcesseDoneLoadTask(const std::shared_ptr<AssetBundleLoadTask>& task) {
    // The mutex is recursive, so a hand-over that leads back here on the same thread does not
    // deadlock.
    std::lock_guard lock(_monitor);
    if (!task->IsDone()) {
        AssetsLogger::LogError({AssetBundleLoader::kTaskNotDone + task->BundleName().value_or("")});
        return;
    }
    std::unordered_map<std::string, std::shared_ptr<AssetBundleLoadTask>> deps;
    task->GetDepBundleTask(deps);
    // Dependencies are handed over first, so their references are filled before the bundle that
    // needs them. The collected map may contain the task itself, which must come last.
    for (auto& [name, dep] : deps)
        if (dep != task)
            ConvertUrgentLoadTaskToBundleRef(dep);
    ConvertUrgentLoadTaskToBundleRef(task);
}

void AssetBundleLoaderBundleTasks::ConvertUrgentLoadTaskToBundleRef(const std::shared_ptr<AssetBundleLoadTask>& task) {
    if (!task->BundleName())
        return;
    const std::string name = *task->BundleName();
    const auto it = _bundleLoadTaskDict.find(name);
    // The pointer is compared too, because the name may by now belong to a newer task. Going on
    // would drop that one and pool this one twice.
    if (it == _bundleLoadTaskDict.end() || it->second != task)
        return; // completed already
    if (auto ref = _loader._bundles->CachedBundles().TryGet(name))
        ref->SetAssetBundle(task->GetAssetBundle(), true);
    _bundleLoadTaskDict.erase(it);
    // Pooled at once, without the parking that the bundle pass uses.
    task->ReSet();
    _loadTaskCache.push_back(task);
}

// Bundles of tasks still in flight are not handed to their references, and names waiting in the
// locked queue are kept.
void AssetBundleLoaderBundleTasks::Clear() {
    _bundleLoadTaskDict.clear();
    _completedloadTaskList.clear();
    _loadTaskCache.clear();
}

} // namespace Vorex::Framework::Asset
