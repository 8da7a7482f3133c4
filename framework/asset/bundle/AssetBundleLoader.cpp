#include "framework/asset/bundle/AssetBundleLoader.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/bundle/BundleRef.h"
#include "framework/asset/bundle/DefaultBundleCollector.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/asset/catalogue/VorexAssetException.h"
#include "framework/asset/level/AssetLevelManager.h"
#include "framework/asset/loader/AssetLoaderBuilders.h"
#include "framework/asset/loader/BundleTags.h"
#include "framework/asset/manager/AssetDumpHelper.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/asset/optional/VorexSubPackageHelper.h"
#include "framework/core/base/DevelopmentSetting.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/subpackage/container/SubPackageBundleInfoContainer.h"
#include "framework/subpackage/service/DownloadService.h"
#include "platform/async/AsyncOperation.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Asset {

namespace {

using Core::FileSystem::InnerPackage;
using Step = BundleAssetLoadTask::LoadStep;

// A callback answered at once, inside its own guard.
void CallNow(const AssetCallback& callback, const std::shared_ptr<IAssetRef>& ref, const std::any& param) {
    if (!callback)
        return;
    try {
        callback(ref, param);
    } catch (const std::exception& e) {
        AssetsLogger::LogError({e.what()});
    }
}

} // namespace

// ---- the pending queue ----

void AssetBundleLoader::AssetLoadQueue::Enqueue(const std::shared_ptr<BundleAssetLoadTask>& task) {
    switch (task->Priority()) {
    case LoadPriority::Normal:
        _normalQueue.push_back(task);
        break;
    case LoadPriority::High:
        _highQueue.push_back(task);
        break;
    default:
        _highQueue.push_front(task);
    }
}

std::shared_ptr<BundleAssetLoadTask> AssetBundleLoader::AssetLoadQueue::Dequeue() {
    auto& list = !_highQueue.empty() ? _highQueue : _normalQueue;
    if (list.empty())
        return nullptr;
    auto task = list.front();
    list.pop_front();
    return task;
}

std::shared_ptr<BundleAssetLoadTask> AssetBundleLoader::AssetLoadQueue::Peek() const {
    if (!_highQueue.empty())
        return _highQueue.front();
    return _normalQueue.empty() ? nullptr : _normalQueue.front();
}

// ---- construction ----

AssetBundleLoader::AssetBundleLoader(std::shared_ptr<AssetBundleLoaderSetting> setting)
    : _setting(setting ? std::move(setting) : std::make_shared<AssetBundleLoaderSetting>()),
      _update(Core::Action::From(this, &AssetBundleLoader::Update)),
      _lateUpdate(Core::Action::From(this, &AssetBundleLoader::LateUpdate)),
      _quit(Core::Action::From(this, &AssetBundleLoader::OnApplicationQuit)) {
    _setting->LoadPlayerPrefs();
    if (_setting->maxAssetLoadRequests < 1)
        _setting->maxAssetLoadRequests = kDefaultMaxAssetLoadRequests;
    _bundleGcStrategy = std::make_unique<DefaultBundleCollector>(_setting->defaultBundleCollectorSetting);
    if (_setting->useSubPackage) {
        _downloadService = Core::Service::ServiceFactory::GetSubpackageDownloadService();
        if (_downloadService) {
            _downloadService->SetCarrierDataNetworkDownloading(_setting->isCarrierDataNetworkDownloadAllowed);
            _downloadService->SetAllowDownloadInBackground(_setting->isBackgroundDownloadAllowed);
            _downloadService->SetIsAutoRetryDownloading(_setting->isAutoRetryDownloading);
        }
    }
    _subpackage = MakeSubpackage();
    _enableAccessTimeModified = _setting->useSubPackage && _setting->enableBundleAccessTimeCheck;
    Core::VorexCore::Instance().RegisterUpdate(_update);
    Core::VorexCore::Instance().RegisterLateUpdate(_lateUpdate);
    Core::VorexCore::Instance().RegisterOnApplicationQuit(_quit);
    _registered = true;
}

std::unique_ptr<AssetBundleLoaderSubpackage> AssetBundleLoader::MakeSubpackage() {
    return std::make_unique<AssetBundleLoaderSubpackage>(
        _downloadService,
        [this]() -> std::vector<std::string>& {
            // The asset manager's current settings: the service downloads from these, and a re-read of the
            // settings (after a hot update) replaces the object this loader was built on.
            if (const auto& managerSetting = AssetManager::AssetSetting())
                return managerSetting->bundleLoaderSetting.remoteURL;
            return _setting->remoteURL;
        },
        [service = _downloadService]() -> std::optional<std::string> {
            // The service's cached catalogue where it has one, else the catalogue of the default level.
            const auto real = std::dynamic_pointer_cast<Subpackage::DownloadService>(service);
            const auto catalogue =
                real ? real->BundleInfoContainer() : Subpackage::SubPackageBundleInfoContainer::LoadSubPackageInfo("");
            return catalogue ? catalogue->ChunkListName : std::nullopt;
        });
}

void AssetBundleLoader::OnApplicationQuit() {
    // The download service goes now, on the main thread while the hub and the HTTP side still live: left to the
    // end of the process it would be torn down after the statics its HTTP side hands work back to.
    _bundleLoadTaskDict.clear();
    _completedloadTaskList.clear();
    _loadTaskCache.clear();
    _downloadService.reset();
    _subpackage = MakeSubpackage();
}

AssetBundleLoader::~AssetBundleLoader() {
    Dispose();
}

void AssetBundleLoader::Dispose() {
    if (!_registered)
        return;
    _registered = false;
    // After the application quit, or once the engine (whose main thread this was) is gone, the hub is gone with
    // its lists: nothing to leave.
    if (Core::VorexCore::IsApplicationQuit() || !Platform::IsMainThread())
        return;
    Core::VorexCore::Instance().UnRegisterUpdate(_update);
    Core::VorexCore::Instance().UnRegisterLateUpdate(_lateUpdate);
    Core::VorexCore::Instance().UnRegisterOnApplicationQuit(_quit);
}

void AssetBundleLoader::RegistBuilder() {
    AssetLoaderBuilders::Set(
        AssetLoaderType::AssetBundle,
        {[](const std::shared_ptr<AssetManagerSetting>& setting) -> std::shared_ptr<IResourceLoader> {
             AssetBundleUtils::Init();
             // The manager's own settings object, shared: its address list is the live one.
             return std::make_shared<AssetBundleLoader>(
                 setting ? std::shared_ptr<AssetBundleLoaderSetting>(setting, &setting->bundleLoaderSetting)
                         : std::make_shared<AssetBundleLoaderSetting>());
         },
         [](const std::shared_ptr<IResourceLoader>& loader, const AssetLevel&) -> std::shared_ptr<ISubPackageLoader> {
             return std::dynamic_pointer_cast<AssetBundleLoader>(loader);
         }});
}

void AssetBundleLoader::ReInit() {
    if (_setting->useSubPackage && _downloadService)
        _downloadService->ClearBundleInfoContainer();
}

void AssetBundleLoader::SetAssetRemoteLoadObserver(RemoteLoadObserver observer) {
    _remoteLoadObserver = nullptr;
    if (observer)
        _remoteLoadObserver = [observer = std::move(observer)](bool start, const std::string& bundle,
                                                               const std::string& asset, std::int32_t size,
                                                               float elapsed, const std::optional<std::string>& error) {
            observer(start, bundle, asset, size, elapsed, error.value_or(""));
        };
}

void AssetBundleLoader::SetAssetLoadExceptionObserver(ErrorObserver observer) {
    _subpackage->SetAssetLoadExceptionObserver(observer);
    _errorObserver = std::move(observer);
}

// ---- per frame ----

void AssetBundleLoader::Update() {
    InternalUpdate();
}

void AssetBundleLoader::InternalUpdate() {
    try {
        CheckBundleLoadTask();
        CheckAssetLoadTask();
        CheckSceneLoadTask();
    } catch (const std::exception& e) {
        AssetsLogger::LogError({kCycleException, e.what()});
    }
}

void AssetBundleLoader::LateUpdate() {
    if (Platform::Time::FrameCount() % kCollectInterval == 0)
        _bundleGcStrategy->Collect(_cachedBundleDict, _cachedAssetDict);
}

void AssetBundleLoader::CheckBundleLoadTask() {
    const bool noneInFlight = _bundleLoadTaskDict.empty();
    if (!noneInFlight) {
        completeBundleList.clear();
        // A synchronous load may complete tasks from inside a task's walk: take the done ones first.
        std::vector<std::shared_ptr<AssetBundleLoadTask>> done;
        for (auto& [name, task] : _bundleLoadTaskDict)
            if (task->IsDone())
                done.push_back(task);
        for (auto& task : done) {
            auto ref = _cachedBundleDict.TryGet(*task->BundleName());
            if (!ref)
                continue;
            ref->SetAssetBundle(task->GetAssetBundle(), true);
            completeBundleList.push_back(ref);
        }
        for (auto& ref : completeBundleList) {
            auto it = _bundleLoadTaskDict.find(ref->BundleName());
            if (it == _bundleLoadTaskDict.end())
                continue;
            auto task = it->second;
            _bundleLoadTaskDict.erase(it);
            if (task->LoadErrorType() != AssetLoadErrorType::None && _errorObserver) {
                try {
                    _errorObserver(task->LoadErrorType(), task->ErrorMessage().value_or(""));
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
        std::lock_guard lock(_cancelDelayReleaseBundleQueue->mutex);
        names.swap(_cancelDelayReleaseBundleQueue->names);
    }
    for (const auto& name : names) {
        if (auto ref = _cachedBundleDict.TryGet(name))
            ref->EnableRemoteLoading(false);
        else
            AssetsLogger::LogWarning({kCancelDelayReleaseNotFound + name});
    }
}

void AssetBundleLoader::QueueCancelDelayRelease(const std::string& bundleName) {
    _cancelDelayReleaseBundleQueue->Push(bundleName);
}

void AssetBundleLoader::CheckAssetLoadTask() {
    if (_assetLoadTaskDict.empty())
        return;
    while (_assetLoadTaskPendingQueue.HighLevelCount() >= 1 &&
           _assetLoadTaskPendingQueue.Peek()->Priority() == LoadPriority::Immediately)
        _assetLoadTaskLoadingQueue.push_back(_assetLoadTaskPendingQueue.Dequeue());
    completeAssetList.clear();
    auto addComplete = [this](const std::shared_ptr<BundleAssetLoadTask>& task) {
        if (std::find(completeAssetList.begin(), completeAssetList.end(), task) == completeAssetList.end())
            completeAssetList.push_back(task);
    };
    for (auto it = _assetLoadTaskLoadingQueue.begin(); it != _assetLoadTaskLoadingQueue.end();) {
        auto task = *it;
        if (task->Step() == Step::LoadingAsset && task->IsDone()) {
            auto ref = _loadingAssetDict[task->AssetPath()];
            auto asset = task->AssetBundleRequest() ? task->AssetBundleRequest()->asset() : nullptr;
            if (!asset)
                AssetsLogger::LogError({kLoadAssetFalied + task->BundleName() + ":" + task->AssetPath()});
            if (ref) {
                ref->SetAssetObject(asset);
                if (task->GetBundleRef())
                    task->GetBundleRef()->AddBundleAssetRef(ref);
                _cachedAssetDict[task->AssetPath()] = ref;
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
    while (_assetLoadTaskPendingQueue.Count() > 0 &&
           _assetLoadTaskLoadingQueue.size() < static_cast<std::size_t>(_setting->maxAssetLoadRequests))
        _assetLoadTaskLoadingQueue.push_back(_assetLoadTaskPendingQueue.Dequeue());
    for (auto it = _assetLoadTaskLoadingQueue.begin(); it != _assetLoadTaskLoadingQueue.end();) {
        auto task = *it;
        if (task->Step() == Step::WaitingBundle) {
            auto bundle = _cachedBundleDict.TryGet(task->BundleName());
            if (!bundle || !bundle->IsLoaded()) {
                ++it;
                continue;
            }
            auto ref = _loadingAssetDict[task->AssetPath()];
            if (task->Priority() == LoadPriority::Immediately) {
                if (ref) {
                    bundle->LoadAssetRef(ref, task->AssetPath(), task->AssetName(), task->AssetType());
                    _cachedAssetDict[task->AssetPath()] = ref;
                }
                task->SetStep(Step::Finish);
                addComplete(task);
                it = _assetLoadTaskLoadingQueue.erase(it);
                continue;
            }
            auto request = bundle->LoadAssetAsync(task->AssetName(), task->AssetType());
            if (request) {
                task->SetStep(Step::LoadingAsset);
                task->SetAssetBundleRequest(request);
                task->SetBundleRef(bundle);
                ++it;
                continue;
            }
            task->SetStep(Step::Finish);
            if (ref) {
                ref->SetAssetObject(nullptr);
                bundle->AddBundleAssetRef(ref);
                _cachedAssetDict[task->AssetPath()] = ref;
            }
            addComplete(task);
            it = _assetLoadTaskLoadingQueue.erase(it);
            AssetsLogger::LogError({kLoadAssetFailed + task->AssetName()});
        } else {
            if (task->Step() == Step::Finish) {
                addComplete(task);
                if (!_cachedAssetDict.contains(task->AssetPath()))
                    if (auto ref = _loadingAssetDict[task->AssetPath()])
                        _cachedAssetDict[task->AssetPath()] = ref;
            }
            ++it;
        }
    }
    if (completeAssetList.empty())
        return;
    std::sort(completeAssetList.begin(), completeAssetList.end(),
              [this](const auto& a, const auto& b) { return assetLoadPriorityComparer(a.get(), b.get()); });
    auto complete = std::move(completeAssetList);
    completeAssetList.clear();
    for (const auto& task : complete) {
        _loadingAssetDict.erase(task->AssetPath());
        _assetLoadTaskDict.erase(task->AssetPath());
        // A finished task still in the loading list (the Finish branch above) leaves it too.
        _assetLoadTaskLoadingQueue.remove(task);
        const auto cached = _cachedAssetDict.find(task->AssetPath());
        try {
            task->ExecuteCallBack(cached == _cachedAssetDict.end() ? nullptr : cached->second);
        } catch (const std::exception& e) {
            AssetsLogger::LogError({kCompleteAssetList, e.what(), " \n ", typeid(e).name()});
        }
    }
}

// ---- asset loads ----

std::string AssetBundleLoader::MapPath(const std::string& path) const {
    return _setting->enableAssetLevel ? AssetLevelManager::Instance().GetMappedPath(path, AssetLoaderType::AssetBundle)
                                      : path;
}

std::string AssetBundleLoader::LoadPrologue(const std::string& rawPath) const {
    auto path = MapPath(rawPath);
    // A load of a file that an optional-package deletion is about to remove stops that deletion first. The
    // deletion names resource files, and an asset's files are its bundle and the bundles that bundle needs.
    if (_setting->useSubPackage) {
        auto& helper = VorexSubPackageHelper::Instance();
        helper.CheckAndStopDeleteing(path);
        std::optional<std::string> abName, assetName;
        if (helper.IsDeleting() && AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) && abName) {
            helper.CheckAndStopDeleteing(*abName);
            for (const auto& dependency : AssetBundleUtils::GetAllDependencies(*abName))
                helper.CheckAndStopDeleteing(dependency);
        }
    }
    return path;
}

void AssetBundleLoader::LogAbsence(const std::string& path) const {
    LogUnderAbsenceRule(kNotFoundAsset + path);
}

void AssetBundleLoader::LogUnderAbsenceRule(const std::string& text) const {
    const auto level = _setting->assetAbsenceLogLevel;
    if (level == AssetAbsenceLogLevel::EditorDevice ||
        (level == AssetAbsenceLogLevel::EditorDevelopmentDevice && Core::DevelopmentSetting::IsDevelopmentBuild()))
        AssetsLogger::LogError({text});
}

std::optional<std::vector<std::string>> AssetBundleLoader::GetAssetTag(const std::string& rawPath) {
    const std::string path = LoadPrologue(rawPath);
    std::optional<std::string> abName, assetName;
    if (const auto cached = _cachedAssetDict.find(path); cached != _cachedAssetDict.end()) {
        abName = cached->second->BundleName();
    } else if (!AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) || !abName) {
        _errorData = {AssetLoadErrorType::AssetNotExist, path};
        LogAbsence(path);
        return std::nullopt;
    }
    auto tags = _downloadService ? BundleTags(*_downloadService, *abName) : std::nullopt;
    if (!tags)
        LogUnderAbsenceRule(kNoBundleInfo + *abName);
    return tags;
}

std::shared_ptr<IAssetRef> AssetBundleLoader::LoadAsset(const std::string& rawPath, Type type) {
    const std::string path = LoadPrologue(rawPath);
    if (auto it = _cachedAssetDict.find(path); it != _cachedAssetDict.end())
        return it->second;
    std::optional<std::string> abName, assetName;
    if (!AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) || !abName) {
        _errorData = {AssetLoadErrorType::AssetNotExist, path};
        LogAbsence(path);
        return nullptr;
    }
    if (auto taskIt = _assetLoadTaskDict.find(path); taskIt != _assetLoadTaskDict.end()) {
        auto task = taskIt->second;
        task->SetPriority(LoadPriority::Immediately);
        if (auto bundleTask = _bundleLoadTaskDict.find(*abName); bundleTask != _bundleLoadTaskDict.end()) {
            if (bundleTask->second->IsRemoteLoading())
                return nullptr;
            auto t = bundleTask->second;
            t->SetCheckDoneByAssetBundle();
            while (!t->IsDone()) {
            }
            ProcesseDoneLoadTask(t);
        }
        auto bundle = _cachedBundleDict.TryGet(*abName);
        if (task->Step() == Step::WaitingBundle && (!bundle || !bundle->IsLoaded())) {
            // Nothing in flight can load the bundle: waiting would never end.
            _errorData = {AssetLoadErrorType::AssetSyncLoadBundleNotReady, path};
            AssetsLogger::LogError({CatalogueText::Fill(kSyncNotReady, {path, *abName})});
            return nullptr;
        }
        while (!_cachedAssetDict.contains(path) && _loadingAssetDict.contains(path)) {
            const auto before = task->Step();
            CheckUrgentAssetLoadTask(task);
            if (task->Step() == before && !_cachedAssetDict.contains(path))
                break; // no progress possible this call
        }
        const auto it = _cachedAssetDict.find(path);
        return it == _cachedAssetDict.end() ? nullptr : it->second;
    }
    try {
        auto bundle = LoadBundle(*abName, path);
        auto ref = std::make_shared<BundleAssetRef>(path, *abName, *assetName, nullptr, bundle);
        bundle->LoadAssetRef(ref, path, *assetName, type);
        if (!ref->AssetObject()) {
            _errorData = {AssetLoadErrorType::AssetLoadFailed, path};
            return nullptr;
        }
        _cachedAssetDict[path] = ref;
        ref->Retain();
        ref->Release();
        return ref;
    } catch (const std::exception& e) {
        AssetsLogger::LogError({e.what()});
        _errorData = {AssetLoadErrorType::BundleLoadFailed, path};
        AssetsLogger::LogError({kLoadAssetPrefix + ("\"" + *assetName + "\"") + kLoadAssetSuffix});
        return nullptr;
    }
}

void AssetBundleLoader::CheckUrgentAssetLoadTask(const std::shared_ptr<BundleAssetLoadTask>& task) {
    const std::string& path = task->AssetPath();
    auto ref = _loadingAssetDict[path];
    if (task->Step() == Step::LoadingAsset && task->IsDone()) {
        auto asset = task->AssetBundleRequest() ? task->AssetBundleRequest()->asset() : nullptr;
        if (!asset)
            AssetsLogger::LogError({kLoadAssetFalied + task->BundleName() + ":" + path});
        if (ref) {
            ref->SetAssetObject(asset);
            if (task->GetBundleRef())
                task->GetBundleRef()->AddBundleAssetRef(ref);
        }
        task->SetStep(Step::WaitingCallback);
    } else if (task->Step() == Step::WaitingBundle) {
        auto bundle = _cachedBundleDict.TryGet(task->BundleName());
        if (!bundle || !bundle->IsLoaded())
            return;
        if (ref)
            bundle->LoadAssetRef(ref, path, task->AssetName(), task->AssetType());
        task->SetStep(Step::WaitingCallback);
    } else {
        return;
    }
    if (ref)
        _cachedAssetDict[path] = ref;
    _loadingAssetDict.erase(path);
}

void AssetBundleLoader::LoadAssetAsync(const std::string& path, Type type, AssetCallback callback, std::any param) {
    LoadAssetAsync(path, type, std::move(callback), std::move(param), LoadPriority::Normal);
}

void AssetBundleLoader::LoadAssetUrgent(const std::string& path, Type type, AssetCallback callback, std::any param) {
    LoadAssetAsync(path, type, std::move(callback), std::move(param), LoadPriority::High);
}

void AssetBundleLoader::LoadAssetAsync(const std::string& rawPath, Type type, AssetCallback callback, std::any param,
                                       LoadPriority priority) {
    const std::string path = LoadPrologue(rawPath);
    if (auto it = _cachedAssetDict.find(path); it != _cachedAssetDict.end()) {
        if (!_setting->fullAsyncCallback) {
            CallNow(callback, it->second, param);
            return;
        }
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
        LogAbsence(path);
        if (!_setting->fullAsyncCallback) {
            _errorData = {AssetLoadErrorType::AssetNotExist, path};
            CallNow(callback, nullptr, param);
            return;
        }
        auto task = GetBundleAssetLoadTask(path, "", type, "", priority);
        task->SetStep(Step::WaitingCallback);
        task->SetErrorType(AssetLoadErrorType::AssetNotExist);
        if (callback)
            task->AddCallback(std::move(callback), std::move(param));
        return;
    }
    auto bundleRef = CreateBundleRef(*abName);
    auto& ref = _loadingAssetDict[path];
    if (!ref)
        ref = std::make_shared<BundleAssetRef>(path, *abName, *assetName, nullptr, bundleRef);
    auto task = GetBundleAssetLoadTask(path, *assetName, type, *abName, priority);
    if (bundleRef->ShouldLoadBundle() && bundleRef->State() != BundleState::BUNDLE_LOADED)
        CreateAssetBundleTask(bundleRef, path, priority);
    if (callback) {
        ref->Retain();
        task->AddCallback(std::move(callback), std::move(param));
    }
}

std::shared_ptr<BundleAssetLoadTask> AssetBundleLoader::GetBundleAssetLoadTask(const std::string& path,
                                                                               const std::string& assetName, Type type,
                                                                               const std::string& abName,
                                                                               LoadPriority priority) {
    if (auto it = _assetLoadTaskDict.find(path); it != _assetLoadTaskDict.end()) {
        it->second->SetPriority(priority);
        return it->second;
    }
    auto task = std::make_shared<BundleAssetLoadTask>(path, assetName, type, abName);
    task->SetPriority(priority);
    _assetLoadTaskDict.emplace(path, task);
    if (_assetLoadTaskLoadingQueue.size() < static_cast<std::size_t>(_setting->maxAssetLoadRequests))
        _assetLoadTaskLoadingQueue.push_back(task);
    else
        _assetLoadTaskPendingQueue.Enqueue(task);
    return task;
}

bool AssetBundleLoader::IsAssetCached(const std::string& path) {
    return _cachedAssetDict.contains(path);
}

std::shared_ptr<IAssetRef> AssetBundleLoader::GetAssetInCache(const std::string& path) {
    const auto it = _cachedAssetDict.find(path);
    return it == _cachedAssetDict.end() ? nullptr : it->second;
}

LocalAssetStatus AssetBundleLoader::GetAssetStatus(const std::string& path, Type) {
    std::optional<std::string> abName, assetName;
    if (!AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) || !abName)
        return LocalAssetStatus::NonExistent;
    std::string abPath;
    if (!AssetBundleUtils::TryGetAssetBundlePath(*abName, abPath))
        return LocalAssetStatus::LocalNonExistent;
    if (_bundleLoadTaskDict.contains(*abName))
        return LocalAssetStatus::AsyncLoading;
    for (const auto& dep : AssetBundleUtils::GetAllDependencies(*abName)) {
        if (_bundleLoadTaskDict.contains(dep))
            return LocalAssetStatus::AsyncLoading;
        if (!AssetBundleUtils::TryGetAssetBundlePath(dep, abPath))
            return LocalAssetStatus::LocalNonExistent;
    }
    return LocalAssetStatus::Ready;
}

// ---- bundles ----

std::optional<std::string> AssetBundleLoader::Substitute(const std::string& abName) const {
    const auto it = _customBundleVariantDict.find(abName);
    return it == _customBundleVariantDict.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::optional<std::string> AssetBundleLoader::CheckedBundlePath(const std::string& abName,
                                                                const std::string& fileName) {
    try {
        Core::FileSystem::VirtualPath::Check(fileName);
        const std::string relative = AssetBundleUtils::GetRelativeBundlePath(fileName);
        std::string root = Core::FileSystem::OuterPackage::GetRootPath();
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        if (!root.empty())
            Core::FileSystem::VirtualPath::Resolve(root, relative);
        return AssetBundleUtils::GetAssetBundlePath(fileName);
    } catch (const Core::FileSystem::VirtualPathRefused& e) {
        AssetsLogger::LogError({CatalogueText::Fill(kBundleNameRefused, {abName, e.what()})});
        return std::nullopt;
    }
}

std::shared_ptr<BundleRef> AssetBundleLoader::CreateBundleRef(const std::string& abName) {
    if (auto ref = _cachedBundleDict.TryGet(abName))
        return ref;
    const auto deps = AssetBundleUtils::GetDirectDependencies(abName);
    auto ref = std::make_shared<BundleRef>(abName, _bundleGcStrategy.get(),
                                           static_cast<std::int32_t>(deps ? deps->size() : 0));
    if (_bundleBlacklist.contains(abName) || !CheckedBundlePath(abName, Substitute(abName).value_or(abName)))
        ref->SetAssetBundle(nullptr, true);
    _cachedBundleDict.Set(abName, ref);
    if (deps)
        for (const auto& dep : *deps)
            ref->AddDepBundle(CreateBundleRef(dep));
    return ref;
}

std::shared_ptr<AssetBundleLoadTask>
AssetBundleLoader::CreateAssetBundleTask(const std::shared_ptr<BundleRef>& bundleRef, const std::string& assetPath,
                                         LoadPriority priority) {
    _setting->obfuscateBundle = false;
    const std::string& abName = bundleRef->BundleName();
    const auto substitute = Substitute(abName);
    std::shared_ptr<AssetBundleLoadTask> task;
    const bool refused = bundleRef->State() == BundleState::BUNDLE_LOADED && !bundleRef->AssetBundle();
    if (!_bundleBlacklist.contains(abName) && !refused) {
        if (auto it = _bundleLoadTaskDict.find(abName); it != _bundleLoadTaskDict.end())
            return it->second;
        if (!_loadTaskCache.empty()) {
            task = _loadTaskCache.front();
            _loadTaskCache.pop_front();
            task->Init(abName, substitute, _downloadService, static_cast<std::int32_t>(priority), assetPath,
                       _remoteLoadObserver, 0);
        } else {
            task = std::make_shared<AssetBundleLoadTask>(abName, substitute, 0, _downloadService,
                                                         static_cast<std::int32_t>(priority), assetPath,
                                                         _remoteLoadObserver, _enableAccessTimeModified);
        }
        bundleRef->StartLoadBundle();
        _bundleLoadTaskDict.emplace(abName, task);
    }
    if (const auto& deps = bundleRef->DirectDepBundleRefList())
        for (const auto& weak : *deps)
            if (auto dep = weak.lock(); dep && dep->ShouldLoadBundle() && dep->State() != BundleState::BUNDLE_LOADING &&
                                        !(dep->State() == BundleState::BUNDLE_LOADED && !dep->AssetBundle()))
                if (auto depTask = CreateAssetBundleTask(dep, assetPath, priority); depTask && task)
                    task->AddDepBundleTask(depTask);
    return task;
}

std::shared_ptr<Platform::AssetBundle>
AssetBundleLoader::OpenBundleNow(const std::string& abName, const std::string& assetPath, bool& remoteStarted) {
    const std::string fileName = Substitute(abName).value_or(abName);
    const auto checked = CheckedBundlePath(abName, fileName);
    if (!checked)
        return nullptr;
    const std::string& path = *checked;
    if (path.empty())
        throw std::runtime_error(kBundleNotExits + ("\"" + abName + "\""));
    std::string file;
    std::uint64_t offset = 0;
    std::shared_ptr<Platform::AssetBundle> bundle;
    if (InnerPackage::TryGetFileEntry(path, file, offset)) {
        bundle = Platform::AssetBundle::LoadFromFile(file, offset);
        if (!bundle)
            AssetsLogger::LogError(
                {CatalogueText::Fill(kSyncInnerFailedAt, {assetPath, file, std::to_string(offset)})});
    } else if (InnerPackage::IsInnerPath(path)) {
        bundle = Platform::AssetBundle::LoadFromFile(path, 0);
        if (!bundle)
            AssetsLogger::LogError({CatalogueText::Fill(kSyncInnerFailed, {assetPath, path})});
    } else if (Platform::FileSystem::Exists(path)) {
        if (_enableAccessTimeModified) {
            try {
                Platform::FileSystem::SetLastAccessTimeNow(path);
            } catch (const std::exception& e) {
                AssetsLogger::LogError({CatalogueText::Fill(AssetBundleLoadTask::kAccessTimeFailed, {path, e.what()})});
            }
        }
        bundle = Platform::AssetBundle::LoadFromFile(path, 0);
        if (!bundle)
            AssetsLogger::LogError({CatalogueText::Fill(kSyncOuterFailed, {assetPath, path})});
    } else {
        // Not on the device: fetched at once. The download's end only queues the name (any thread); the next
        // update clears the reference's remote-loading mark.
        _subpackage->RemoteLoadForSyncLoad(
            assetPath, abName, Substitute(abName),
            [queue = _cancelDelayReleaseBundleQueue](const std::string& name) { queue->Push(name); });
        remoteStarted = _downloadService != nullptr;
    }
    if (!bundle && remoteStarted)
        AssetsLogger::LogWarning({kBundleLoadFailed + path});
    else if (!bundle)
        AssetsLogger::LogError({kBundleLoadFailed + path});
    return bundle;
}

std::shared_ptr<BundleRef> AssetBundleLoader::LoadBundle(const std::string& abName, const std::string& assetPath) {
    _setting->obfuscateBundle = false;
    for (;;) {
        const auto it = _bundleLoadTaskDict.find(abName);
        if (it == _bundleLoadTaskDict.end())
            break;
        auto task = it->second;
        if (task->IsRemoteLoading())
            throw VorexAssetException(CatalogueText::Fill(kSyncRemoteLoading, {assetPath, abName}));
        task->SetCheckDoneByAssetBundle();
        while (!task->IsDone()) {
        }
        ProcesseDoneLoadTask(task);
    }
    auto ref = _cachedBundleDict.TryGet(abName);
    if (ref && !ref->IsBundleUnloaded())
        return ref;
    std::shared_ptr<Platform::AssetBundle> bundle;
    bool remoteStarted = false;
    if (!_bundleBlacklist.contains(abName))
        bundle = OpenBundleNow(abName, assetPath, remoteStarted);
    const auto deps = AssetBundleUtils::GetDirectDependencies(abName);
    if (ref) {
        ref->SetAssetBundle(bundle, true);
        if (remoteStarted)
            ref->EnableRemoteLoading(true);
    } else {
        ref = std::make_shared<BundleRef>(abName, bundle, _bundleGcStrategy.get(),
                                          static_cast<std::int32_t>(deps ? deps->size() : 0));
        if (remoteStarted)
            ref->EnableRemoteLoading(true);
        _cachedBundleDict.Set(abName, ref);
        if (deps)
            for (const auto& dep : *deps) {
                auto depRef = _cachedBundleDict.TryGet(dep);
                ref->AddDepBundle(depRef ? depRef : LoadBundle(dep, assetPath));
            }
    }
    return ref;
}

void AssetBundleLoader::ProcesseDoneLoadTask(const std::shared_ptr<AssetBundleLoadTask>& task) {
    std::lock_guard lock(_monitor);
    if (!task->IsDone()) {
        AssetsLogger::LogError({kTaskNotDone + task->BundleName().value_or("")});
        return;
    }
    std::unordered_map<std::string, std::shared_ptr<AssetBundleLoadTask>> deps;
    task->GetDepBundleTask(deps);
    for (auto& [name, dep] : deps)
        if (dep != task)
            ConvertUrgentLoadTaskToBundleRef(dep);
    ConvertUrgentLoadTaskToBundleRef(task);
}

void AssetBundleLoader::ConvertUrgentLoadTaskToBundleRef(const std::shared_ptr<AssetBundleLoadTask>& task) {
    if (!task->BundleName())
        return;
    const std::string name = *task->BundleName();
    const auto it = _bundleLoadTaskDict.find(name);
    if (it == _bundleLoadTaskDict.end() || it->second != task)
        return; // completed already
    if (auto ref = _cachedBundleDict.TryGet(name))
        ref->SetAssetBundle(task->GetAssetBundle(), true);
    _bundleLoadTaskDict.erase(it);
    task->ReSet();
    _loadTaskCache.push_back(task);
}

// ---- scenes ----

std::string AssetBundleLoader::HackSceneName(const std::string& smallCaseSceneName) {
    static const std::unordered_map<std::string, std::string> kScenePathDict = {
        {"loadingscene_begin", "LoadingScene_Begin"},
        {"work_01", "work_01"},
        {"loadingscene", "LoadingScene"},
        {"gamescene", "GameScene"},
        {"newmodescene", "newModeScene"},
        {"resetscene", "ResetScene"},
        {"xinshou", "xinshou"},
        {"fight_work", "Fight_work"},
        {"login", "Login"},
        {"fight_novice", "Fight_Novice"},
    };
    const auto it = kScenePathDict.find(smallCaseSceneName);
    return it == kScenePathDict.end() ? smallCaseSceneName : it->second;
}

std::string AssetBundleLoader::SceneNameOf(const std::string& assetName) const {
    const auto slash = assetName.rfind('/');
    return AssetBundleUtils::RemoveSceneFileExtension(slash == std::string::npos ? assetName
                                                                                 : assetName.substr(slash + 1));
}

void AssetBundleLoader::RegisterScenes(const std::shared_ptr<Platform::AssetBundle>& file) {
    if (!file)
        return;
    for (const auto& scenePath : file->GetAllScenePaths()) {
        const std::weak_ptr<Platform::AssetBundle> weak = file;
        // The engine builds the scene from the bundle while it is open; a closed bundle builds nothing (logged).
        Platform::SceneManager::RegisterScenePath(scenePath, [weak, scenePath](Platform::Scene&) {
            if (auto open = weak.lock())
                open->BuildScene(scenePath);
            else
                AssetsLogger::LogError({CatalogueText::Fill(kSceneBundleClosed, {scenePath})});
        });
    }
}

void AssetBundleLoader::DropSceneBundles(bool unloadAllLoadedObjects, const std::shared_ptr<BundleRef>& keep) {
    for (auto& [scenePath, ref] : _loadedSceneBundleDict) {
        if (ref == keep) {
            // The new scene's own bundle (the same scene loaded again) keeps the count of this load.
            while (ref->RefCount() > 1)
                ref->Release(nullptr);
            continue;
        }
        _cachedBundleDict.Remove(ref->BundleName());
        while (ref->RefCount() > 0)
            ref->Release(nullptr);
        ref->Unload(unloadAllLoadedObjects);
    }
    _loadedSceneBundleDict.clear();
}

void AssetBundleLoader::LoadScene(const std::string& rawPath, Platform::LoadSceneMode loadMode) {
    const std::string path = LoadPrologue(rawPath);
    std::optional<std::string> abName, assetName;
    if (!AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) || !abName) {
        _errorData = {AssetLoadErrorType::AssetNotExist, path};
        throw VorexAssetException(kSceneNotFound + path);
    }
    if (loadMode == Platform::LoadSceneMode::Single)
        DropSceneBundles(false, nullptr);
    auto bundle = LoadBundle(*abName, path);
    bundle->Retain();
    _loadedSceneBundleDict.try_emplace(path, bundle);
    RegisterScenes(bundle->AssetBundle());
    Platform::SceneManager::LoadScene(HackSceneName(SceneNameOf(*assetName)), loadMode);
}

bool AssetBundleLoader::IsSceneLoaded(const std::string& rawPath) {
    const std::string path = MapPath(rawPath);
    std::optional<std::string> abName, assetName;
    if (!AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) || !abName)
        return false;
    const Platform::Scene* scene = Platform::SceneManager::GetSceneByName(HackSceneName(SceneNameOf(*assetName)));
    return scene && scene->IsLoaded();
}

void AssetBundleLoader::CheckSceneLoadTask() {
    if (!_sceneLoadTaskList.empty()) {
        _doneTaskList.clear();
        for (auto& task : _sceneLoadTaskList) {
            task->UpdateLoadProgress();
            if (task->IsDone())
                _doneTaskList.push_back(task);
        }
        for (auto& task : _doneTaskList) {
            std::erase(_sceneLoadTaskList, task);
            try {
                task->ExecuteCallBack();
            } catch (...) {
                // a task's callback must not stop the others
            }
        }
        _doneTaskList.clear();
    }
    if (_sceneCommandQueue.empty())
        return;
    const auto head = _sceneCommandQueue.front();
    const int frame = Platform::Time::FrameCount();
    const auto dropStale = [&](const char* text) {
        AssetsLogger::LogWarning(
            {CatalogueText::Fill(text, {SceneCommandBase::TypeName(head->CmdType()), head->SceneName(),
                                        std::to_string(head->FrameId()), std::to_string(frame)})});
        _sceneCommandQueue.pop_front();
    };
    using State = SceneCommandBase::CommandState;
    switch (head->State()) {
    case State::Done:
        _sceneCommandQueue.pop_front();
        break;
    case State::Pending:
        if (!head->IsRoutineDriven())
            Platform::StartRoutine(Core::VorexCore::InstancePtr(), RunCommand(head));
        else if (head->FrameId() < frame - 1)
            dropStale(kSceneCommandCancel);
        break;
    case State::Doing:
        if (head->IsRoutineDriven() && head->FrameId() >= 1 && head->FrameId() < frame - 1)
            dropStale(kSceneCommandInterrupt);
        break;
    }
}

Platform::Routine AssetBundleLoader::RunCommand(const std::shared_ptr<SceneCommandBase>& command) {
    if (auto load = std::dynamic_pointer_cast<SceneLoadCommand>(command))
        return DoLoadSceneRoutine(std::move(load));
    return DoUnloadSceneRoutine(std::dynamic_pointer_cast<SceneUnloadCommand>(command));
}

Platform::Routine AssetBundleLoader::DriveRoutineCommand(std::shared_ptr<SceneCommandBase> command, bool onHub) {
    const auto keep = shared_from_this();
    _sceneCommandQueue.push_back(command);
    for (;;) {
        if (_sceneCommandQueue.front() == command) {
            if (onHub) {
                const auto handle = Platform::StartRoutine(Core::VorexCore::InstancePtr(), RunCommand(command));
                co_yield Platform::WaitWhile([handle] { return Platform::IsRoutineRunning(handle); });
            } else {
                co_yield RunCommand(command);
            }
            co_return;
        }
        // A command the queue dropped meanwhile never becomes the head.
        if (std::find(_sceneCommandQueue.begin(), _sceneCommandQueue.end(), command) == _sceneCommandQueue.end())
            co_return;
        command->SetFrameId(Platform::Time::FrameCount());
        co_yield nullptr;
    }
}

Platform::Routine AssetBundleLoader::DoLoadSceneRoutine(std::shared_ptr<SceneLoadCommand> loadCommand) {
    const auto keep = shared_from_this();
    loadCommand->BeginExecuteCommand();
    const std::string path = loadCommand->ScenePath();
    std::optional<std::string> abName, assetName;
    if (!AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) || !abName) {
        _errorData = {AssetLoadErrorType::AssetNotExist, path};
        Platform::Log::Exception(kNotFoundScene + path);
        loadCommand->FinishCommand();
        co_return;
    }
    auto ref = _cachedBundleDict.TryGet(*abName);
    std::shared_ptr<AssetBundleLoadTask> bundleTask;
    if (ref) {
        ref->Retain();
        // A bundle still loading for an asset: the scene waits for that load.
        if (const auto inFlight = _bundleLoadTaskDict.find(*abName); inFlight != _bundleLoadTaskDict.end())
            bundleTask = inFlight->second;
    } else {
        ref = CreateBundleRef(*abName);
        ref->Retain();
        bundleTask = CreateAssetBundleTask(ref, path, LoadPriority::Normal);
    }
    auto task = std::make_shared<SceneLoadRoutineTask>(
        SceneNameOf(*assetName), loadCommand->LoadMode(),
        [loadCommand](float percent) { loadCommand->UpdateCommandProgress(percent); }, bundleTask);
    _sceneLoadTaskList.push_back(task);
    while (!task->IsBundleReadly()) {
        loadCommand->SetFrameId(Platform::Time::FrameCount());
        co_yield nullptr;
    }
    loadCommand->SetFrameId(-1);
    if (task->ErrorMsg()) {
        task->FinishTask();
        ref->Release(nullptr);
        loadCommand->FinishCommand();
        co_return;
    }
    // The reference gets its bundle in the bundle pass; the task holds it already if that pass has not run.
    auto file = ref->AssetBundle();
    if (!file && bundleTask)
        file = bundleTask->GetAssetBundle();
    RegisterScenes(file);
    co_yield task->LoadSceneAsync();
    if (task->ErrorMsg()) {
        ref->Release(nullptr);
        task->FinishTask();
    } else {
        if (loadCommand->LoadMode() == Platform::LoadSceneMode::Single)
            DropSceneBundles(true, ref);
        _loadedSceneBundleDict.try_emplace(path, ref);
    }
    loadCommand->FinishCommand();
}

Platform::Routine AssetBundleLoader::DoUnloadSceneRoutine(std::shared_ptr<SceneUnloadCommand> command) {
    const auto keep = shared_from_this();
    command->BeginExecuteCommand();
    const std::string path = command->ScenePath();
    std::optional<std::string> abName, assetName;
    if (!_loadedSceneBundleDict.contains(path)) {
        AssetsLogger::LogWarning({kSceneNotLoaded + path});
    } else if (!AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) || !abName) {
        Platform::Log::Exception(kNotFoundScenePath + path);
    } else {
        std::shared_ptr<Platform::AsyncOperation> operation;
        try {
            if (command->Scene() != SceneUnloadCommand::kNoScene &&
                Platform::SceneManager::GetSceneByHandle(command->Scene()))
                operation = Platform::SceneManager::UnloadSceneAsync(command->Scene());
            else
                operation = Platform::SceneManager::UnloadSceneAsync(HackSceneName(SceneNameOf(*assetName)));
        } catch (const std::exception& e) {
            Platform::Log::Exception(e);
        }
        while (operation && !operation->IsDone()) {
            command->SetFrameId(Platform::Time::FrameCount());
            co_yield nullptr;
        }
        try {
            // Looked up again: other commands may not run meanwhile, but UnloadAll may have cleared the map.
            if (const auto recorded = _loadedSceneBundleDict.find(path); recorded != _loadedSceneBundleDict.end()) {
                const auto ref = recorded->second;
                ref->Release(nullptr);
                if (ref->RefCount() < 1) {
                    _loadedSceneBundleDict.erase(recorded);
                    _cachedBundleDict.Remove(ref->BundleName());
                    ref->Unload(true);
                }
            }
        } catch (const std::exception& e) {
            Platform::Log::Exception(e);
        }
    }
    command->FinishCommand();
}

Platform::Routine AssetBundleLoader::UnloadSceneRoutine(std::shared_ptr<Platform::AsyncOperation> unloadOperation,
                                                        SceneCallback callback, std::any param) {
    while (unloadOperation && !unloadOperation->IsDone()) {
        SceneCommandBase::Report(callback, false, unloadOperation->Progress(), param);
        co_yield nullptr;
    }
    SceneCommandBase::Report(callback, true, unloadOperation ? unloadOperation->Progress() : 1.0f, param);
}

void AssetBundleLoader::LoadSceneAsync(const std::string& rawPath, Platform::LoadSceneMode loadMode,
                                       SceneCallback callback, std::any param) {
    _sceneCommandQueue.push_back(
        std::make_shared<SceneLoadCommand>(LoadPrologue(rawPath), loadMode, std::move(callback), std::move(param)));
}

Platform::Routine AssetBundleLoader::LoadSceneAsync(const std::string& rawPath, Platform::LoadSceneMode loadMode) {
    return DriveRoutineCommand(std::make_shared<SceneLoadCommand>(LoadPrologue(rawPath), loadMode), true);
}

void AssetBundleLoader::UnloadSceneAsync(const std::string& rawPath, SceneCallback callback, std::any param) {
    _sceneCommandQueue.push_back(
        std::make_shared<SceneUnloadCommand>(MapPath(rawPath), std::move(callback), std::move(param)));
}

void AssetBundleLoader::UnloadSceneAsync(std::int32_t scene, const std::string& scenePath, SceneCallback callback,
                                         std::any param) {
    _sceneCommandQueue.push_back(
        std::make_shared<SceneUnloadCommand>(scene, scenePath, std::move(callback), std::move(param)));
}

Platform::Routine AssetBundleLoader::UnloadSceneAsync(const std::string& rawPath) {
    return DriveRoutineCommand(std::make_shared<SceneUnloadCommand>(MapPath(rawPath)), true);
}

Platform::Routine AssetBundleLoader::UnloadSceneAsync(std::int32_t scene, const std::string& scenePath) {
    return DriveRoutineCommand(std::make_shared<SceneUnloadCommand>(scene, scenePath), false);
}

// ---- maintenance ----

void AssetBundleLoader::UnloadAsset() {
    _bundleGcStrategy->CollectAll(_cachedBundleDict, _cachedAssetDict);
}

void AssetBundleLoader::UnloadAll(bool unloadAllLoadedObjects) {
    _bundleGcStrategy->CollectAll(_cachedBundleDict, _cachedAssetDict);
    std::vector<std::string> unloaded;
    _cachedBundleDict.ForEach([&](const std::string& name, const std::shared_ptr<BundleRef>& ref) {
        if (ref->IsLoaded()) {
            ref->Unload(unloadAllLoadedObjects);
            unloaded.push_back(name);
        }
    });
    for (const auto& name : unloaded)
        _cachedBundleDict.Remove(name);
    _cachedAssetDict.clear();
    _loadedSceneBundleDict.clear();
    if (!_loadingAssetDict.empty())
        AssetsLogger::LogError({kUnloadWhileLoading});
    UnloadAsset();
}

std::string AssetBundleLoader::DumpText() {
    std::string text = "_cachedAssetDict.count:" + std::to_string(_cachedAssetDict.size()) + "\n";
    for (const auto& [path, ref] : _cachedAssetDict)
        text += path + " : " + std::to_string(ref->RefCount()) + "\n";
    text += "\n_cachedBundleDict.count:" + std::to_string(_cachedBundleDict.Count()) + "\n";
    std::vector<std::shared_ptr<BundleRef>> unloaded;
    _cachedBundleDict.ForEach([&](const std::string& name, const std::shared_ptr<BundleRef>& ref) {
        if (ref->IsBundleUnloaded()) {
            unloaded.push_back(ref);
            return;
        }
        text += "    " + name + " : " + std::to_string(ref->RefCount()) + "\n";
        int index = 1;
        for (const auto& asset : ref->AssetRefList())
            text += CatalogueText::Fill("RefIndex: {0}/{1}, AssetPath: {2}, RefCount: {3}",
                                        {std::to_string(index++), std::to_string(ref->RefCount()), asset->AssetPath(),
                                         std::to_string(asset->RefCount())}) +
                    "\n";
    });
    text += "\n_loadedSceneBundleDict.count:" + std::to_string(_loadedSceneBundleDict.size()) + "\n";
    for (const auto& [path, ref] : _loadedSceneBundleDict)
        text += "    " + ref->BundleName() + " : " + std::to_string(ref->RefCount()) + "\n";
    text += "\nunloaded bundle count: " + std::to_string(unloaded.size()) + "\n";
    std::int64_t total = 0;
    for (const auto& ref : unloaded) {
        text += "    " + ref->BundleName() + " : ";
        std::string path;
        if (AssetBundleUtils::TryGetAssetBundlePath(ref->BundleName(), path) && Platform::FileSystem::Exists(path)) {
            const auto kb = static_cast<std::int64_t>(Platform::FileSystem::ReadAllBytes(path).size()) / 1024;
            total += kb;
            text += std::to_string(kb) + "KB";
        }
        text += "\n";
    }
    text += "unloaded bundle total size " + std::to_string(total / 1024) + "KB\n";
    text += "loaded bundle total size 0KB";
    return text;
}

void AssetBundleLoader::Dump() {
    AssetsLogger::Log({DumpText()});
    AssetDumpHelper::DumpInfo info{AssetLoaderType::AssetBundle, {}, {}};
    for (const auto& [path, ref] : _cachedAssetDict)
        info.cachedAssetList.push_back({ref->AssetPath(), ref->BundleName(), ref->RefCount()});
    _cachedBundleDict.ForEach([&](const std::string&, const std::shared_ptr<BundleRef>& ref) {
        AssetDumpHelper::CachedBundle bundle{
            ref->BundleName(), AssetBundleUtils::GetAllDependencies(ref->BundleName()), {}, ref->RefCount()};
        for (const auto& asset : ref->AssetRefList())
            bundle.assetList.push_back(asset->AssetPath());
        info.cachedBundleList.push_back(std::move(bundle));
    });
    AssetDumpHelper::GenerateDumpSnapshotFile(info, "");
}

void AssetBundleLoader::SetCacheCapacity(std::int32_t capacity) {
    _bundleGcStrategy->SetCachedBundleLimit(capacity);
}

void AssetBundleLoader::SetCacheLifeCycle(float lifeCycleSeconds) {
    _bundleGcStrategy->SetCachedBundleLifeCycle(lifeCycleSeconds);
}

void AssetBundleLoader::AddBundleToBlacklist(const std::string& bundleName) {
    _bundleBlacklist.insert(bundleName);
}

void AssetBundleLoader::SetBundleSubstitute(const std::string& bundleName, const std::string& substituteBundleName) {
    if (bundleName.empty()) {
        AssetsLogger::LogError({kBadVariantName});
        return;
    }
    if (substituteBundleName.empty())
        _customBundleVariantDict.erase(bundleName);
    else
        _customBundleVariantDict[bundleName] = substituteBundleName;
}

void AssetBundleLoader::SetAssetLevel(const AssetLevel& level) {
    if (!_setting->enableAssetLevel) {
        if (level && !level->empty())
            AssetsLogger::LogError({kLevelDisabled});
        return;
    }
    if (!level && !_setting->enableAssetLevel_GenerateAll)
        AssetsLogger::LogError({kLevelNull});
    if (level == _level)
        return;
    _level = level;
    AssetLevelManager::Instance().SetLevel(level);
}

} // namespace Vorex::Framework::Asset
