/*
 * Turns asset paths into loaded references, within one call or over several frames. An async
 * request creates or joins the path's task; CheckAssetLoadTask moves it from WaitingBundle through
 * LoadingAsset to Finish and runs its callbacks, while a request with nothing left to load enters
 * at WaitingCallback. Two maps keyed by path hold the reference being filled and its task, and
 * finished references move to the records' cached assets. LoadAsset shares this state: it can
 * complete an in-flight task itself, but leaves that task's callbacks to a later asset pass.
 */
#include "framework/asset/bundle/AssetBundleLoaderAssetTasks.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/bundle/AssetBundleLoader.h"
#include "framework/asset/bundle/BundleRef.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "platform/bundles/AssetBundle.h"

namespace Vorex::Framework::Asset {

namespace {

using Step = BundleAssetLoadTask::LoadStep;

// A callback answered at once, inside its own guard.
void CallNow(const AssetCallback& callback, const std::shared_ptr<IAssetRef>& ref, const std::any& param) {
    if (!callback)
        return;
    // The guard keeps a throwing callback from unwinding into the code that asked for the asset.
    try {
        callback(ref, param);
    } catch (const std::exception& e) {
        AssetsLogger::LogError({e.what()});
    }
}

} // namespace

// ---- the pending queue ----

void AssetBundleLoaderAssetTasks::AssetLoadQueue::Enqueue(const std::shared_ptr<BundleAssetLoadTask>& task) {
    switch (task->Priority()) {
    case LoadPriority::Normal:
        _normalQueue.push_back(task);
        break;
    case LoadPriority::High:
        _highQueue.push_back(task);
        break;
    // Immediately tasks go to the very front, so the asset pass finds them by peeking at the head
    // alone. Of two enqueued in turn, the later one comes out first.
    default:
        _highQueue.push_front(task);
    }
}

std::shared_ptr<BundleAssetLoadTask> AssetBundleLoaderAssetTasks::AssetLoadQueue::Dequeue() {
    // The normal list is served only while the high list is empty, so a steady flow of high tasks
    // holds normal ones back.
    auto& list = !_highQueue.empty() ? _highQueue : _normalQueue;
    if (list.empty())
        return nullptr;
    auto task = list.front();
    list.pop_front();
    return task;
}

std::shared_ptr<BundleAssetLoadTask> AssetBundleLoaderAssetTasks::AssetLoadQueue::Peek() const {
    // Must choose the list exactly as Dequeue does: the asset pass peeks at a task's priority and
    // then dequeues, expecting the same task.
    if (!_highQueue.empty())
        return _highQueue.front();
    return _normalQueue.empty() ? nullptr : _normalQueue.front();
}

// ---- the asset pass ----

void AssetBundleLoaderAssetTasks::CheckAssetLoadTask() {
    // A task stays in this map until its callbacks are due, so an empty map means that no step
    // below has work.
    if (_assetLoadTaskDict.empty())
        return;
    auto& cached = _loader._bundles->CachedAssets();
    auto& bundles = _loader._bundles->CachedBundles();
    const auto maxRequests = static_cast<std::size_t>(_loader._setting->maxAssetLoadRequests);
    // The cap is not checked here. With a cap of 3 and 3 tasks loading, one Immediately task makes
    // 4, and the refill below then admits nothing until the list is shorter than 3. HighLevelCount
    // guarantees that Peek is not null.
    while (_assetLoadTaskPendingQueue.HighLevelCount() >= 1 &&
           _assetLoadTaskPendingQueue.Peek()->Priority() == LoadPriority::Immediately)
        _assetLoadTaskLoadingQueue.push_back(_assetLoadTaskPendingQueue.Dequeue());
    completeAssetList.clear();
    auto addComplete = [this](const std::shared_ptr<BundleAssetLoadTask>& task) {
        // An entry here means one ExecuteCallBack, so a task listed twice would have it run twice.
        if (std::find(completeAssetList.begin(), completeAssetList.end(), task) == completeAssetList.end())
            completeAssetList.push_back(task);
    };
    // The first walk collects finished work before the refill, so a freed slot is used in the same
    // frame. With a cap of 4 and 4 tasks loading, 2 completions let 2 pending tasks in, and the
    // second walk can start their requests at once.
    for (auto it = _assetLoadTaskLoadingQueue.begin(); it != _assetLoadTaskLoadingQueue.end();) {
        auto task = *it;
        if (task->Step() == Step::LoadingAsset && task->IsDone()) {
            auto ref = _loadingAssetDict[task->AssetPath()];
            auto asset = task->AssetBundleRequest() ? task->AssetBundleRequest()->asset() : nullptr;
            // A request without an asset still completes the task. The reference is cached with a
            // null asset object, so callbacks receive a reference to check, and later requests
            // find that cached entry instead of loading again.
            if (!asset)
                AssetsLogger::LogError(
                    {AssetBundleLoader::kLoadAssetFalied + task->BundleName() + ":" + task->AssetPath()});
            if (ref) {
                ref->SetAssetObject(asset);
                if (task->GetBundleRef())
                    task->GetBundleRef()->AddBundleAssetRef(ref);
                cached[task->AssetPath()] = ref;
            }
            addComplete(task);
            task->SetStep(Step::Finish);
            it = _assetLoadTaskLoadingQueue.erase(it);
        } else if (task->Step() == Step::WaitingCallback) {
            addComplete(task);
            it = _assetLoadTaskLoadingQueue.erase(it);
        } else {
            ++it;
        }
    }
    while (_assetLoadTaskPendingQueue.Count() > 0 && _assetLoadTaskLoadingQueue.size() < maxRequests)
        _assetLoadTaskLoadingQueue.push_back(_assetLoadTaskPendingQueue.Dequeue());
    for (auto it = _assetLoadTaskLoadingQueue.begin(); it != _assetLoadTaskLoadingQueue.end();) {
        auto task = *it;
        if (task->Step() == Step::WaitingBundle) {
            auto bundle = bundles.TryGet(task->BundleName());
            // The bundle is polled, not signalled: the task keeps its slot and is looked at again
            // on the next pass.
            if (!bundle || !bundle->IsLoaded()) {
                ++it;
                continue;
            }
            auto ref = _loadingAssetDict[task->AssetPath()];
            // An Immediately task loads its asset inside this pass and completes in the same
            // frame, where the other priorities start a request and wait for it.
            if (task->Priority() == LoadPriority::Immediately) {
                if (ref) {
                    bundle->LoadAssetRef(ref, task->AssetPath(), task->AssetName(), task->AssetType());
                    cached[task->AssetPath()] = ref;
                }
                task->SetStep(Step::Finish);
                addComplete(task);
                it = _assetLoadTaskLoadingQueue.erase(it);
                continue;
            }
            // The bundle reference is stored on the task together with the request, because the
            // first walk of a later pass registers the finished asset with it.
            auto request = bundle->LoadAssetAsync(task->AssetName(), task->AssetType());
            if (request) {
                task->SetStep(Step::LoadingAsset);
                task->SetAssetBundleRequest(request);
                task->SetBundleRef(bundle);
                ++it;
                continue;
            }
            // No request could be started, so the task ends now with a null asset object. Left in
            // WaitingBundle, it would try again on each pass and its callers would get no answer.
            task->SetStep(Step::Finish);
            if (ref) {
                ref->SetAssetObject(nullptr);
                bundle->AddBundleAssetRef(ref);
                cached[task->AssetPath()] = ref;
            }
            addComplete(task);
            it = _assetLoadTaskLoadingQueue.erase(it);
            AssetsLogger::LogError({AssetBundleLoader::kLoadAssetFailed + task->AssetName()});
        } else {
            // A WaitingCallback task just admitted by the refill matches neither branch; it stays
            // in the list and the next pass's first walk completes it.
            if (task->Step() == Step::Finish) {
                addComplete(task);
                if (!cached.contains(task->AssetPath()))
                    if (auto ref = _loadingAssetDict[task->AssetPath()])
                        cached[task->AssetPath()] = ref;
            }
            ++it;
        }
    }
    if (completeAssetList.empty())
        return;
    // std::sort is not stable, so tasks that the comparer ranks equal may run their callbacks in a
    // different order from their requests.
    std::sort(completeAssetList.begin(), completeAssetList.end(),
              [this](const auto& a, const auto& b) { return assetLoadPriorityComparer(a.get(), b.get()); });
    // The callbacks run from a local list, so code they call can touch the member without
    // disturbing this walk.
    auto complete = std::move(completeAssetList);
    completeAssetList.clear();
    for (const auto& task : complete) {
        // Both entries go before the callbacks run. A callback that requests the same path again
        // then gets a new task instead of joining the one being executed.
        _loadingAssetDict.erase(task->AssetPath());
        _assetLoadTaskDict.erase(task->AssetPath());
        // A finished task still in the loading list (the Finish branch above) leaves it too.
        _assetLoadTaskLoadingQueue.remove(task);
        // Looked up for each task in turn, so the result reflects what earlier callbacks did to
        // the cache. A path that was never resolved has no entry and yields null.
        const auto found = cached.find(task->AssetPath());
        // One task's exception is logged here so that the remaining tasks still get their
        // callbacks.
        try {
            task->ExecuteCallBack(found == cached.end() ? nullptr : found->second);
        } catch (const std::exception& e) {
            AssetsLogger::LogError({AssetBundleLoader::kCompleteAssetList, e.what(), " \n ", typeid(e).name()});
        }
    }
}

// ---- loads ----

std::shared_ptr<IAssetRef> AssetBundleLoaderAssetTasks::LoadAsset(const std::string& path, Type type) {
    auto& records = *_loader._bundles;
    auto& cached = records.CachedAssets();
    // The cached reference is returned as it stands, even if an async load left its asset object
    // null.
    if (auto it = cached.find(path); it != cached.end())
        return it->second;
    std::optional<std::string> abName, assetName;
    if (!AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) || !abName) {
        _loader._errorData = {AssetLoadErrorType::AssetNotExist, path};
        _loader.LogAbsence(path);
        return nullptr;
    }
    if (auto taskIt = _assetLoadTaskDict.find(path); taskIt != _assetLoadTaskDict.end()) {
        auto task = taskIt->second;
        // The priority stays raised if this call gives up, so the asset pass will later load the
        // asset directly once the bundle is ready.
        task->SetPriority(LoadPriority::Immediately);
        if (auto bundleTask = _loader._bundleTasks->Find(*abName)) {
            // A bundle still downloading cannot be had now: the load gives up, as it does before trying.
            if (bundleTask->IsRemoteLoading() || !bundleTask->FinishOpenNow())
                return nullptr;
            // Hands the opened bundle to its reference now. Waiting for the next bundle pass would
            // leave IsLoaded false in the check below.
            _loader._bundleTasks->ProcesseDoneLoadTask(bundleTask);
        }
        auto bundle = records.CachedBundles().TryGet(*abName);
        if (task->Step() == Step::WaitingBundle && (!bundle || !bundle->IsLoaded())) {
            // Nothing in flight can load the bundle: waiting would never end.
            _loader._errorData = {AssetLoadErrorType::AssetSyncLoadBundleNotReady, path};
            AssetsLogger::LogError({Platform::FormatText(AssetBundleLoader::kSyncNotReady, {path, *abName})});
            return nullptr;
        }
        // A task in WaitingBundle with a loaded bundle needs one round: its asset is loaded, the
        // path is cached and the loop ends. A task whose request is still running keeps its step,
        // so the loop breaks and the result is null.
        while (!cached.contains(path) && _loadingAssetDict.contains(path)) {
            const auto before = task->Step();
            CheckUrgentAssetLoadTask(task);
            if (task->Step() == before && !cached.contains(path))
                break; // no progress possible this call
        }
        const auto it = cached.find(path);
        return it == cached.end() ? nullptr : it->second;
    }
    try {
        auto bundle = records.LoadBundle(*abName, path);
        auto ref = std::make_shared<BundleAssetRef>(path, *abName, *assetName, nullptr, bundle);
        bundle->LoadAssetRef(ref, path, *assetName, type);
        // Unlike a failed async load, this failure is not cached, so the next call for the path
        // tries again.
        if (!ref->AssetObject()) {
            _loader._errorData = {AssetLoadErrorType::AssetLoadFailed, path};
            return nullptr;
        }
        cached[path] = ref;
        ref->Retain();
        ref->Release();
        return ref;
    } catch (const std::exception& e) {
        AssetsLogger::LogError({e.what()});
        _loader._errorData = {AssetLoadErrorType::BundleLoadFailed, path};
        AssetsLogger::LogError(
            {AssetBundleLoader::kLoadAssetPrefix + ("\"" + *assetName + "\"") + AssetBundleLoader::kLoadAssetSuffix});
        return nullptr;
    }
}

// A return with the step unchanged tells LoadAsset that no progress was made. On success the task
// becomes WaitingCallback rather than Finish, so that the asset pass still answers the async
// callers who share it.
void AssetBundleLoaderAssetTasks::CheckUrgentAssetLoadTask(const std::shared_ptr<BundleAssetLoadTask>& task) {
    const std::string& path = task->AssetPath();
    auto ref = _loadingAssetDict[path];
    if (task->Step() == Step::LoadingAsset && task->IsDone()) {
        auto asset = task->AssetBundleRequest() ? task->AssetBundleRequest()->asset() : nullptr;
        if (!asset)
            AssetsLogger::LogError({AssetBundleLoader::kLoadAssetFalied + task->BundleName() + ":" + path});
        if (ref) {
            ref->SetAssetObject(asset);
            if (task->GetBundleRef())
                task->GetBundleRef()->AddBundleAssetRef(ref);
        }
        task->SetStep(Step::WaitingCallback);
    } else if (task->Step() == Step::WaitingBundle) {
        auto bundle = _loader._bundles->CachedBundles().TryGet(task->BundleName());
        if (!bundle || !bundle->IsLoaded())
            return;
        if (ref)
            bundle->LoadAssetRef(ref, path, task->AssetName(), task->AssetType());
        task->SetStep(Step::WaitingCallback);
    } else {
        return;
    }
    if (ref)
        _loader._bundles->CachedAssets()[path] = ref;
    // The reference now belongs to the cached assets; removing it here also ends LoadAsset's loop.
    _loadingAssetDict.erase(path);
}

void AssetBundleLoaderAssetTasks::LoadAssetAsync(const std::string& path, Type type, AssetCallback callback,
                                                 std::any param, LoadPriority priority) {
    auto& cached = _loader._bundles->CachedAssets();
    const bool fullAsyncCallback = _loader._setting->fullAsyncCallback;
    if (auto it = cached.find(path); it != cached.end()) {
        // Without fullAsyncCallback the callback runs before this method returns, so callers must
        // be ready for an answer inside their own call.
        if (!fullAsyncCallback) {
            CallNow(callback, it->second, param);
            return;
        }
        // The task only carries the callback to an asset pass, yet it takes a slot or queues like
        // a real load.
        auto task = GetBundleAssetLoadTask(path, it->second->AssetName(), type, it->second->BundleName(), priority);
        task->SetStep(Step::WaitingCallback);
        // Each callback releases once: retain only for one that is added.
        if (callback) {
            it->second->Retain();
            task->AddCallback(std::move(callback), std::move(param));
        }
        return;
    }
    std::optional<std::string> abName, assetName;
    if (!AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) || !abName) {
        _loader.LogAbsence(path);
        if (!fullAsyncCallback) {
            _loader._errorData = {AssetLoadErrorType::AssetNotExist, path};
            CallNow(callback, nullptr, param);
            return;
        }
        // The names can stay empty because a task in WaitingCallback skips the steps that use
        // them. The error type travels on the task instead of being set on the loader.
        auto task = GetBundleAssetLoadTask(path, "", type, "", priority);
        task->SetStep(Step::WaitingCallback);
        task->SetErrorType(AssetLoadErrorType::AssetNotExist);
        if (callback)
            task->AddCallback(std::move(callback), std::move(param));
        return;
    }
    auto bundleRef = _loader._bundles->CreateBundleRef(*abName);
    // Callers that ask for the same path while it loads share this one reference.
    auto& ref = _loadingAssetDict[path];
    if (!ref)
        ref = std::make_shared<BundleAssetRef>(path, *abName, *assetName, nullptr, bundleRef);
    auto task = GetBundleAssetLoadTask(path, *assetName, type, *abName, priority);
    // With the bundle already loaded no bundle task is needed; the asset pass finds it ready.
    if (bundleRef->ShouldLoadBundle() && bundleRef->State() != BundleState::BUNDLE_LOADED)
        _loader._bundleTasks->CreateAssetBundleTask(bundleRef, path, priority);
    // Three callers with callbacks mean three Retains, one for each release to come. Without a
    // callback the asset is still loaded and cached, which works as a preload.
    if (callback) {
        ref->Retain();
        task->AddCallback(std::move(callback), std::move(param));
    }
}

std::shared_ptr<BundleAssetLoadTask>
AssetBundleLoaderAssetTasks::GetBundleAssetLoadTask(const std::string& path, const std::string& assetName, Type type,
                                                    const std::string& abName, LoadPriority priority) {
    if (auto it = _assetLoadTaskDict.find(path); it != _assetLoadTaskDict.end()) {
        // The task keeps its place in whichever list holds it; only its priority is set.
        it->second->SetPriority(priority);
        return it->second;
    }
    auto task = std::make_shared<BundleAssetLoadTask>(path, assetName, type, abName);
    task->SetPriority(priority);
    _assetLoadTaskDict.emplace(path, task);
    // With the slots full even an Immediately task is enqueued, and the next asset pass lifts it
    // over the cap.
    if (_assetLoadTaskLoadingQueue.size() < static_cast<std::size_t>(_loader._setting->maxAssetLoadRequests))
        _assetLoadTaskLoadingQueue.push_back(task);
    else
        _assetLoadTaskPendingQueue.Enqueue(task);
    return task;
}

} // namespace Vorex::Framework::Asset
