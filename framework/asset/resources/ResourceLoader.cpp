/*
 * Loads assets and scenes from the engine's resources folder and keeps loaded assets in a
 * path-keyed cache of reference counts. A synchronous load fills the cache directly; an
 * asynchronous one becomes a task that starts at once or waits in a queue, and the per-frame
 * Update finds finished tasks, caches their assets, runs their callbacks and refills from the
 * queue. After that, Update lets the collector drop entries whose count is 0 or less. Paths go
 * through the same level mapping for loads and scenes, so a scene is loaded, queried and unloaded
 * under one name. Scene operations hand an engine operation to a routine that reports progress to
 * a callback, and the constructor's registration for updates lasts until Dispose.
 */
#include "framework/asset/resources/ResourceLoader.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/level/AssetLevelManager.h"
#include "framework/asset/loader/AssetLoaderBuilders.h"
#include "framework/asset/loader/AssetTypes.h"
#include "framework/asset/manager/AssetDumpHelper.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/async/AsyncOperation.h"
#include "platform/bundles/ResourcesFolder.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Asset {
namespace {

// A null operation ends the routine without yielding, so a caller waiting on an unload that had
// nothing to do simply continues.
Platform::Routine WaitOn(std::shared_ptr<Platform::AsyncOperation> operation) {
    if (operation)
        co_yield operation;
}

// The name is taken by value because the coroutine frame outlives the call that made it; a
// reference parameter could dangle after the first suspension.
Platform::Routine LoadSceneRoutine(std::string sceneName, Platform::LoadSceneMode loadMode) {
    co_yield Platform::SceneManager::LoadSceneAsync(sceneName, loadMode);
}

Platform::Routine UnloadSceneRoutine(std::string sceneName) {
    if (auto operation = Platform::SceneManager::UnloadSceneAsync(sceneName))
        co_yield operation;
}

} // namespace

void ResourceAssetLoadTask::Start() {
    _request = Platform::ResourcesFolder::LoadAsync(_assetPath, _type);
}

bool ResourceAssetLoadTask::IsDone() {
    if (!_request || !_request->IsFinished())
        return false;
    if (!_request->asset())
        Platform::Log::Error(std::string(ResourceLoader::kAssetNotFound) + _assetPath);
    return true;
}

std::shared_ptr<Platform::Object> ResourceAssetLoadTask::AssetObject() const {
    return _request ? _request->asset() : nullptr;
}

void ResourceAssetLoadTask::ExecuteCallBack(const std::shared_ptr<IAssetRef>& assetRef) {
    // The list is moved to a local first, so a callback that adds to this task cannot invalidate
    // the loop. The clear makes the moved-from vector surely empty.
    auto callbacks = std::move(_callbackList);
    _callbackList.clear();
    for (const auto& callback : callbacks)
        callback.Execute(assetRef);
}

void DefaultResourceCollector::Collect(Cache& cachedAssetDict) {
    // Calls 1 to 29 only count; the 30th collects and sets the count back to 0, so an unretained
    // entry stays between 1 and 30 calls.
    if (++count % kCollectInterval == 0) {
        count = 0;
        CollectAll(cachedAssetDict);
    }
}

// Works in two passes because erasing from the map inside the range-for would invalidate its
// iterator. The second pass erases by AssetPath, which relies on each entry being stored under its
// own path, as LoadAsset and CheckAssetLoadTask do.
void DefaultResourceCollector::CollectAll(Cache& cachedAssetDict) {
    unloadAssetList.clear();
    for (const auto& [path, assetRef] : cachedAssetDict) {
        // The count has no lower bound, so extra Release calls can take it below 0; such entries
        // go as well.
        if (assetRef->RefCount() <= 0)
            unloadAssetList.push_back(assetRef);
    }
    for (const auto& assetRef : unloadAssetList)
        cachedAssetDict.erase(assetRef->AssetPath());
    // The list holds shared references, so without this clear the dropped entries would stay alive
    // until the next collection.
    unloadAssetList.clear();
}

ResourceLoader::ResourceLoader(std::shared_ptr<ResourceLoaderSetting> setting)
    : _setting(std::move(setting)), _resourceCollector(std::make_unique<DefaultResourceCollector>()),
      _update(Core::Action::From(this, &ResourceLoader::Update)) {
    // A null setting is replaced by the defaults here, which lets the other methods read _setting
    // without checking it.
    if (!_setting)
        _setting = std::make_shared<ResourceLoaderSetting>();
    Core::VorexCore::Instance().RegisterUpdate(_update);
}

void ResourceLoader::RegistBuilder() {
    AssetLoaderBuilders::Set(
        AssetLoaderType::Resources,
        {[](const std::shared_ptr<AssetManagerSetting>& setting) -> std::shared_ptr<IResourceLoader> {
             return std::make_shared<ResourceLoader>(std::make_shared<ResourceLoaderSetting>(
                 setting ? setting->resourceLoaderSetting : ResourceLoaderSetting{}));
         },
         {}});
}

// Undoes the constructor's registration with the same _update action. ResourceLoader declares no
// destructor that would do it, so the owner calls this before letting the loader go.
void ResourceLoader::Dispose() {
    Core::VorexCore::Instance().UnRegisterUpdate(_update);
}

std::string ResourceLoader::MappedPath(const std::string& path) const {
    return _setting->enableAssetLevel ? AssetLevelManager::Instance().GetMappedPath(path, AssetLoaderType::Resources)
                                      : path;
}

// The order matters: the prefix is added first, the scene extension is removed next, and the level
// mapping sees the finished name.
std::string ResourceLoader::SceneName(const std::string& path) const {
    std::string name = _setting->AddScenePathPrefix ? _setting->ScenePathPrefix + path : path;
    return MappedPath(AssetBundleUtils::RemoveSceneFileExtension(name));
}

// The returned reference starts with a count of 0. A caller who wants the entry to stay cached has
// to Retain it before the next collection.
std::shared_ptr<IAssetRef> ResourceLoader::LoadAsset(const std::string& path, Type type) {
    const std::string mapped = MappedPath(path);
    if (const auto found = _cachedAssetDict.find(mapped); found != _cachedAssetDict.end())
        return found->second;
    auto asset = Platform::ResourcesFolder::Load(mapped, type);
    // A miss is not cached, so every further call for the same path asks the folder and logs
    // again.
    if (!asset) {
        Platform::Log::Error(std::string(kAssetNotFound) + mapped);
        return nullptr;
    }
    auto assetRef = std::make_shared<ResourceAssetRef>(std::move(asset), mapped);
    _cachedAssetDict[mapped] = assetRef;
    return assetRef;
}

// Takes one of three ways: a cached path runs the callback inside this call, a pending path adds
// the callback to the existing task, and otherwise a new task is made. Callers must therefore be
// ready for the callback to run before this returns.
void ResourceLoader::LoadAssetAsync(const std::string& path, Type type, AssetCallback callback, std::any param) {
    const std::string mapped = MappedPath(path);
    if (const auto found = _cachedAssetDict.find(mapped); found != _cachedAssetDict.end()) {
        if (callback)
            AssetLoadCallbackData(std::move(callback), std::move(param)).Execute(found->second);
        return;
    }
    if (const auto pending = _assetLoadTaskDict.find(mapped); pending != _assetLoadTaskDict.end()) {
        pending->second->AddCallback(std::move(callback), std::move(param));
        return;
    }
    auto task = std::make_shared<ResourceAssetLoadTask>(mapped, type);
    task->AddCallback(std::move(callback), std::move(param));
    _assetLoadTaskDict.emplace(mapped, task);
    // The number is taken at request time, not at start time, so a task that waited in the queue
    // keeps its earlier place.
    OrderedTask pending{_nextOrder++, std::move(task)};
    // A direct start is admitted while the count is at most the cap; refills (CheckAssetLoadTask) stop at it.
    if (_setting->MaxLoadingNum > 0 && _parallelLoadCount > _setting->MaxLoadingNum) {
        _assetToLoadTaskQueue.push_back(std::move(pending));
    } else {
        ++_parallelLoadCount;
        StartTask(std::move(pending));
    }
}

void ResourceLoader::StartTask(OrderedTask pending) {
    // A queued task starts after later direct starts: it goes in at its place in request order.
    const auto at = std::upper_bound(_runningOrder.begin(), _runningOrder.end(), pending.order,
                                     [](std::uint64_t order, const OrderedTask& t) { return order < t.order; });
    // Start is called on the inserted element, as pending has been moved from by then. With 2 and
    // 4 running, a task numbered 3 goes between them.
    _runningOrder.insert(at, std::move(pending))->task->Start();
}

// Follows the same cap and queue as LoadAssetAsync.
void ResourceLoader::LoadAssetUrgent(const std::string& path, Type type, AssetCallback callback, std::any param) {
    LoadAssetAsync(path, type, std::move(callback), std::move(param));
}

// Finished loads are handled before the collection, so a callback can Retain its new reference
// before the collector looks at the counts in the same frame.
void ResourceLoader::Update() {
    CheckAssetLoadTask();
    _resourceCollector->Collect(_cachedAssetDict);
}

void ResourceLoader::CheckAssetLoadTask() {
    if (_assetLoadTaskDict.empty())
        return;
    _tempTaskList.clear();
    // The predicate runs once per task and a finished task leaves the list, so IsDone logs a
    // missing asset a single time.
    std::erase_if(_runningOrder, [this](const OrderedTask& t) {
        if (!t.task->IsDone())
            return false;
        _tempTaskList.push_back(t.task);
        return true;
    });
    // Without a finished task there is no refill either, even when tasks are waiting.
    if (_tempTaskList.empty())
        return;
    const auto finished = std::move(_tempTaskList);
    _tempTaskList.clear();
    // The pending entries and the running count are settled before any callback runs, because a
    // callback may call LoadAssetAsync, which reads both.
    for (const auto& task : finished)
        _assetLoadTaskDict.erase(task->AssetPath());
    _parallelLoadCount -= static_cast<std::int32_t>(finished.size());
    for (const auto& task : finished) {
        std::shared_ptr<IAssetRef> assetRef;
        if (auto asset = task->AssetObject()) {
            auto& cached = _cachedAssetDict[task->AssetPath()];
            // A synchronous LoadAsset may have cached this path while the request was running.
            // That reference is kept, so all holders share one count.
            if (!cached)
                cached = std::make_shared<ResourceAssetRef>(std::move(asset), task->AssetPath());
            assetRef = cached;
        }
        // For a missing asset the reference is null and nothing is cached, but the callbacks still
        // run.
        task->ExecuteCallBack(assetRef);
    }
    // Runs after the callbacks, so loads they started count against the cap. With a cap of 1 and
    // two loads finishing together, the count goes from 2 to 0 and one waiting task starts. With a
    // cap of 0 or less LoadAssetAsync queues nothing.
    while (_parallelLoadCount < _setting->MaxLoadingNum && !_assetToLoadTaskQueue.empty()) {
        auto pending = std::move(_assetToLoadTaskQueue.front());
        _assetToLoadTaskQueue.pop_front();
        StartTask(std::move(pending));
        ++_parallelLoadCount;
    }
}

void ResourceLoader::LoadScene(const std::string& path, Platform::LoadSceneMode loadMode) {
    Platform::SceneManager::LoadScene(SceneName(path), loadMode);
}

Platform::Routine ResourceLoader::LoadSceneAsync(const std::string& path, Platform::LoadSceneMode loadMode) {
    return LoadSceneRoutine(SceneName(path), loadMode);
}

void ResourceLoader::LoadSceneAsync(const std::string& path, Platform::LoadSceneMode loadMode, SceneCallback callback,
                                    std::any param) {
    // The engine load begins in this call; the routine only watches it.
    auto operation = Platform::SceneManager::LoadSceneAsync(SceneName(path), loadMode);
    Platform::StartRoutine(Core::VorexCore::InstancePtr(),
                           SceneProcessRoutine(std::move(operation), std::move(callback), std::move(param)));
}

Platform::Routine ResourceLoader::SceneProcessRoutine(std::shared_ptr<Platform::AsyncOperation> operation,
                                                      SceneCallback callback, std::any param) {
    while (true) {
        // State and progress are read once before the callback, so the decision to end matches
        // what the callback was told. A null operation gives a single call with true and 1.0.
        const bool done = !operation || operation->IsDone();
        const float progress = operation ? operation->Progress() : 1.0f;
        if (callback) {
            try {
                callback(done, progress, param);
            } catch (const std::exception& e) {
                // The exception is logged and the loop goes on, so a callback that throws on one
                // frame is called again on the next.
                Platform::Log::Exception(e);
            }
        }
        if (done)
            co_return;
        co_yield nullptr;
    }
}

// The unload is requested by name, so the handle is first matched against the open scenes; one
// that is still loading is passed over.
std::shared_ptr<Platform::AsyncOperation> ResourceLoader::UnloadSceneByHandle(std::int32_t scene) {
    for (int i = 0; i < Platform::SceneManager::SceneCount(); ++i) {
        Platform::Scene& loaded = Platform::SceneManager::GetSceneAt(i);
        if (loaded.GetHandle() == scene && loaded.IsLoaded())
            return Platform::SceneManager::UnloadSceneAsync(loaded.GetName());
    }
    return nullptr;
}

void ResourceLoader::RunUnload(std::shared_ptr<Platform::AsyncOperation> operation, SceneCallback callback,
                               std::any param) {
    if (operation) {
        Platform::StartRoutine(Core::VorexCore::InstancePtr(),
                               SceneProcessRoutine(std::move(operation), std::move(callback), std::move(param)));
    } else if (callback) {
        try {
            callback(true, 1.0f, param);
        } catch (const std::exception& e) {
            Platform::Log::Exception(e);
        }
    }
}

void ResourceLoader::UnloadSceneAsync(const std::string& path, SceneCallback callback, std::any param) {
    RunUnload(Platform::SceneManager::UnloadSceneAsync(SceneName(path)), std::move(callback), std::move(param));
}

// The handle alone selects the scene; the path is not used.
void ResourceLoader::UnloadSceneAsync(std::int32_t scene, const std::string&, SceneCallback callback, std::any param) {
    RunUnload(UnloadSceneByHandle(scene), std::move(callback), std::move(param));
}

bool ResourceLoader::IsSceneLoaded(const std::string& path) {
    const Platform::Scene* scene = Platform::SceneManager::GetSceneByName(SceneName(path));
    return scene && scene->IsLoaded();
}

Platform::Routine ResourceLoader::UnloadSceneAsync(const std::string& path) {
    return UnloadSceneRoutine(SceneName(path));
}

// The unload is requested within this call, whereas the path overload requests it inside its
// routine.
Platform::Routine ResourceLoader::UnloadSceneAsync(std::int32_t scene, const std::string&) {
    return WaitOn(UnloadSceneByHandle(scene));
}

// Unretained entries leave the cache first, so the loader no longer holds their objects when the
// engine sweeps for unused assets.
void ResourceLoader::UnloadAsset() {
    _resourceCollector->CollectAll(_cachedAssetDict);
    Platform::ResourcesFolder::UnloadUnusedAssets();
}

AssetDumpHelper::DumpInfo ResourceLoader::DumpInfoOf(const IResourceCollector::Cache& cache, AssetLoaderType type) {
    AssetDumpHelper::DumpInfo info{type, {}, {}};
    // Lists the path stored in the reference, not the map key, while LogCache prints the key.
    for (const auto& [path, ref] : cache)
        info.cachedAssetList.push_back({ref->AssetPath(), std::string(), ref->RefCount()});
    return info;
}

// Both slash kinds separate folders, so UI\Bag.PNG gives bag.png; a path ending in a slash gives
// an empty name.
std::string ResourceLoader::LowerFileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only A to Z change, whatever the locale; taking the byte as unsigned char leaves the bytes
    // of multi-byte characters as they are.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return name;
}

void ResourceLoader::LogCache(const IResourceCollector::Cache& cache) {
    std::ostringstream text;
    text << kCachedCount << cache.size() << "\n";
    for (const auto& [path, assetRef] : cache)
        text << path << " : " << assetRef->RefCount() << "\n";
    Platform::Log::Info(text.str());
}

void ResourceLoader::Dump() {
    LogCache(_cachedAssetDict);
    AssetDumpHelper::GenerateDumpSnapshotFile(DumpInfoOf(_cachedAssetDict, AssetLoaderType::Resources), "");
}

// The answer comes from a real synchronous load: a found asset ends up in the cache, and a missing
// one logs an error.
LocalAssetStatus ResourceLoader::GetAssetStatus(const std::string& path, Type type) {
    return LoadAsset(path, type) ? LocalAssetStatus::Ready : LocalAssetStatus::NonExistent;
}

void ResourceLoader::SetAssetLevel(const AssetLevel& level) {
    if (_setting->enableAssetLevel)
        AssetLevelManager::Instance().SetLevel(level);
    else
        Platform::Log::Error(kAssetLevelDisabled);
}

void ResourceLoader::AddBundleToFreeWhitelist(const std::string&) {
    throw std::logic_error(kFreeWhitelistNotImplemented);
}

std::shared_ptr<IAssetRef> ResourceLoader::GetAssetInCache(const std::string& path) {
    // An entry is found only if its key already has this form: one cached under ui/sword.png does
    // not match, since the lookup asks for sword.png.
    const auto found = _cachedAssetDict.find(LowerFileName(path));
    return found == _cachedAssetDict.end() ? nullptr : found->second;
}

} // namespace Vorex::Framework::Asset
