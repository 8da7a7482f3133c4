/*
 * Wraps single assets, groups of assets and additive scenes in objects that can be released at any
 * time, even while loading. AssetProxy moves from idle to loading to loaded and hands its one
 * reference back to the installed loader on release. MultiAssetProxy starts a set of such proxies
 * and reports once all of them hold a reference. AdditiveSceneProxy follows the same idea with
 * flags: a release during the load is remembered and carried out when the load finishes. Loads
 * take a shared or weak pointer to their own object, so the proxies must be owned by a shared_ptr.
 */
#include "engine/assets/AssetProxy.h"

#include "engine/util/MainThreadInvoker.h"
#include "platform/log/Log.h"

namespace ElvoraEngine {

AssetProxy::AssetProxy(std::string assetPath, std::any param)
    : assetInfo{std::move(assetPath), kAnyAssetType, std::move(param)} {}
AssetProxy::AssetProxy(std::string assetPath, std::string type, std::any param)
    : assetInfo{std::move(assetPath), std::move(type), std::move(param)} {}
AssetProxy::AssetProxy(AssetInfo info) : assetInfo(std::move(info)) {}

std::shared_ptr<AssetProxy> AssetProxy::AssetLoadAsync(const std::string& path, SuccessCallback cb, std::any param) {
    return AssetLoadAsync(path, kAnyAssetType, std::move(cb), {}, std::move(param));
}

std::shared_ptr<AssetProxy> AssetProxy::AssetLoadAsync(const std::string& path, const std::string& type,
                                                       SuccessCallback cb, std::any param) {
    return AssetLoadAsync(path, type, std::move(cb), {}, std::move(param));
}

std::shared_ptr<AssetProxy> AssetProxy::AssetLoadAsync(const std::string& path, const std::string& type,
                                                       SuccessCallback cb, FailCallback failCB, std::any param) {
    auto proxy = std::make_shared<AssetProxy>(path, type, std::move(param));
    proxy->Load(std::move(cb), std::move(failCB));
    // The caller has to keep this pointer: the posted callbacks hold the proxy only weakly and do
    // nothing once it is gone.
    return proxy;
}

void AssetProxy::Load(SuccessCallback cb, FailCallback failCB) {
    // A proxy that is loading or loaded ignores another Load, and the callbacks passed with it are
    // dropped.
    if (status != kIdle)
        return;
    wantfree = false;
    status = kLoading;
    // Numbers the loads of this proxy. If load 1 is answered and the caller releases and loads
    // again before the posted callback runs, that callback finds generation 2 and stays silent.
    const std::uint64_t generation = ++m_generation;
    // The callbacks are stored in the proxy itself, so a strong pointer in them would keep it
    // alive through a cycle.
    std::weak_ptr<AssetProxy> weak = weak_from_this();
    // Handed to the invoker: the caller's callback runs on the main thread a frame after the answer, and only
    // while this proxy still holds the reference from this same load.
    callback = [weak, generation, cb = std::move(cb)](std::shared_ptr<IAssetRef> asset, std::any param) {
        if (!cb)
            return;
        MainThreadInvoker::Instance()->Invoke(std::function<void()>([weak, generation, cb, asset, param] {
            auto self = weak.lock();
            if (self && self->status == kLoaded && self->m_generation == generation && self->assetRef == asset)
                cb(asset, param);
        }));
    };
    // A failure is told under the same rule: not once the caller released the proxy or loaded it again.
    failCallback = [weak, generation, failCB = std::move(failCB)](std::any param) {
        if (!failCB)
            return;
        MainThreadInvoker::Instance()->Invoke(std::function<void()>([weak, generation, failCB, param] {
            auto self = weak.lock();
            // A failed proxy is idle again, so the status cannot be tested as it is for success;
            // wantfree tells whether the caller has released it.
            if (self && !self->wantfree && self->m_generation == generation)
                failCB(param);
        }));
    };
    AssetLoaderAdaptor::OnAssetLoadStart(assetInfo.path);
    // The answer holds the proxy strongly. Even if the caller drops it meanwhile, an arriving
    // reference still finds an owner that can give it back.
    auto self = shared_from_this();
    auto answer = [self, generation](std::shared_ptr<IAssetRef> asset, std::any) {
        self->AssetLoadDone(std::move(asset), generation);
    };
    // Status and callbacks are complete before this point because the answer can come inside the
    // call, as it does when no loader is installed.
    if (auto loader = AssetLoaderAdaptor::AssetLoader())
        loader->LoadAssetAsync(assetInfo.path, assetInfo.type, answer, {});
    else
        answer(nullptr, {}); // nothing installed: nothing can be found
}

void AssetProxy::AssetLoadDone(std::shared_ptr<IAssetRef> asset, std::uint64_t generation) {
    // Reported for every answer, including failed and outdated ones, to match the start notice in
    // Load.
    AssetLoaderAdaptor::OnAssetLoadFinish(assetInfo.path);
    if (generation != m_generation || status != kLoading) {
        // An answer for a load this proxy no longer waits for: give it back untouched.
        if (asset)
            if (auto loader = AssetLoaderAdaptor::AssetLoader())
                loader->Release(asset);
        return;
    }
    if (asset && wantfree) {
        // Released while loading: the arriving reference goes straight back, no caller callback runs.
        assetRef = std::move(asset);
        // OnRelease gives back whatever assetRef holds, so the reference had to be stored first.
        // It also returns the proxy to idle, ready for a new Load.
        OnRelease();
        return;
    }
    if (asset) {
        assetRef = asset;
        status = kLoaded;
        // Moved out before the call, so the proxy no longer holds the callback while it runs.
        auto cb = std::move(callback);
        callback = nullptr;
        if (cb)
            cb(asset, assetInfo.param);
    } else {
        // Back to idle, so the caller may try again with another Load.
        status = kIdle;
        Platform::Log::Warning(kLoadFailure + assetInfo.path);
        if (failCallback)
            failCallback(assetInfo.param);
    }
    failCallback = nullptr;
}

void AssetProxy::Release() {
    // During a load this is only a mark that AssetLoadDone acts on later. On an idle proxy it has
    // no lasting effect, as the next Load clears it.
    wantfree = true;
    if (status == kLoaded)
        OnRelease();
}

void AssetProxy::OnRelease() {
    AssetLoaderAdaptor::OnAssetUnload(assetInfo.path);
    // The loader gets the reference before the proxy drops its own pointer. The status then allows
    // a new Load, and callbacks not yet handed on are discarded.
    if (assetRef)
        if (auto loader = AssetLoaderAdaptor::AssetLoader())
            loader->Release(assetRef);
    status = kIdle;
    assetRef.reset();
    callback = nullptr;
    failCallback = nullptr;
}

void MultiAssetProxy::AddTask(std::shared_ptr<AssetProxy> assetProxy, Action action) {
    // The set of tasks is fixed once loading starts; later additions and null proxies are ignored.
    if (status != AssetProxy::kIdle || !assetProxy)
        return;
    tasks.push_back({std::move(assetProxy), std::move(action)});
}

void MultiAssetProxy::AddTask(const std::string& assetPath, Action action) {
    AddTask(assetPath, kAnyAssetType, {}, std::move(action));
}

void MultiAssetProxy::AddTask(const std::string& assetPath, const std::string& type, Action action) {
    AddTask(assetPath, type, {}, std::move(action));
}

void MultiAssetProxy::AddTask(const std::string& assetPath, const std::string& type, std::any taskParam,
                              Action action) {
    if (status != AssetProxy::kIdle)
        return;
    AddTask(std::make_shared<AssetProxy>(assetPath, type, std::move(taskParam)), std::move(action));
}

void MultiAssetProxy::Load(GroupCallback cb) {
    // An empty group stays idle and its callback does not run.
    if (tasks.empty() || status != AssetProxy::kIdle)
        return;
    callback = std::move(cb);
    status = AssetProxy::kLoading;
    // The group owns the proxies that store these callbacks, so a strong pointer here would form a
    // cycle. The caller must keep the group alive.
    std::weak_ptr<MultiAssetProxy> weak = weak_from_this();
    for (auto& task : tasks)
        task.assetProxy->Load([weak](std::shared_ptr<IAssetRef>, std::any) {
            if (auto self = weak.lock())
                self->AssetLoadDone();
        });
}

void MultiAssetProxy::AssetLoadDone() {
    // The members' callbacks run after a delay, so two assets may both be loaded when the first
    // one arrives here. That call completes the group and the second stops at this check.
    if (status != AssetProxy::kLoading)
        return;
    // Waits until each member has a reference. A member that failed has none, so the group remains
    // loading until it is released.
    for (const auto& task : tasks)
        if (!task.assetProxy->AssetRef())
            return;
    // Actions run in the order the tasks were added, not in the order the assets arrived, and
    // before the group callback.
    for (const auto& task : tasks)
        if (task.action)
            task.action(task.assetProxy->AssetRef(), task.assetProxy->LoadParam());
    // Must come before the callback: GetAssetRefs returns nothing unless the status is loaded, and
    // its result is dereferenced below.
    status = AssetProxy::kLoaded;
    if (callback)
        callback(*GetAssetRefs(), param);
}

void MultiAssetProxy::Release() {
    for (auto& task : tasks) {
        // A member still loading is only marked. Its pending answer keeps it alive after the list
        // is cleared and returns the asset when it arrives.
        task.assetProxy->wantfree = true;
        if (task.assetProxy->status == AssetProxy::kLoaded)
            task.assetProxy->OnRelease();
    }
    tasks.clear();
    callback = nullptr;
    status = AssetProxy::kIdle;
}

std::optional<std::vector<std::shared_ptr<IAssetRef>>> MultiAssetProxy::GetAssetRefs() const {
    // An empty optional means not loaded. Otherwise the entries follow the order of AddTask.
    if (status != AssetProxy::kLoaded)
        return std::nullopt;
    std::vector<std::shared_ptr<IAssetRef>> refs;
    for (const auto& task : tasks)
        refs.push_back(task.assetProxy->AssetRef());
    return refs;
}

std::optional<std::vector<std::shared_ptr<Platform::Object>>> MultiAssetProxy::GetAssetObjects() const {
    if (status != AssetProxy::kLoaded)
        return std::nullopt;
    std::vector<std::shared_ptr<Platform::Object>> objects;
    for (const auto& task : tasks)
        objects.push_back(task.assetProxy->AssetObject());
    return objects;
}

std::shared_ptr<IAssetRef> MultiAssetProxy::GetAssetRef(int index) const {
    // An index outside the list, or a group not fully loaded, gives null.
    if (status != AssetProxy::kLoaded || index < 0 || index >= static_cast<int>(tasks.size()))
        return nullptr;
    return tasks[static_cast<std::size_t>(index)].assetProxy->AssetRef();
}

std::shared_ptr<Platform::Object> MultiAssetProxy::GetAssetObject(int index) const {
    auto ref = GetAssetRef(index);
    return ref ? ref->AssetObject() : nullptr;
}

std::shared_ptr<AdditiveSceneProxy> AdditiveSceneProxy::AssetLoadAsync(const std::string& path, Callback cb,
                                                                       std::any param) {
    auto proxy = std::make_shared<AdditiveSceneProxy>(path, std::move(param));
    proxy->Load(std::move(cb));
    return proxy;
}

void AdditiveSceneProxy::Load(Callback cb) {
    enabled = true;
    AssetLoaderAdaptor::OnAssetLoadStart(scenePath);
    auto self = shared_from_this();
    auto progress = [self, cb = std::move(cb)](bool isFinish, float, std::any param) {
        if (!isFinish)
            return;
        AssetLoaderAdaptor::OnAssetLoadFinish(self->scenePath);
        // Set before the Release below, which would otherwise take the scene as still loading and
        // only store the callback again.
        self->isLoadFinish = true;
        // The caller released during the load: the scene is unloaded now with the callback kept
        // from that release, and the load callback is skipped.
        if (!self->enabled)
            self->Release(self->unloadCallback);
        else if (cb)
            cb(param);
    };
    if (auto loader = AssetLoaderAdaptor::AssetLoader())
        loader->LoadSceneAsync(scenePath, Platform::LoadSceneMode::Additive, progress, loadParam);
}

void AdditiveSceneProxy::Release(Callback cb) {
    if (isLoadFinish) {
        AssetLoaderAdaptor::OnAssetUnload(scenePath);
        auto done = [cb](bool isFinish, float, std::any param) {
            if (isFinish && cb)
                cb(param);
        };
        if (auto loader = AssetLoaderAdaptor::AssetLoader())
            loader->UnloadSceneAsync(scenePath, done, loadParam);
    } else {
        // The scene cannot be unloaded yet, so the callback waits here until the load's final
        // report calls Release again.
        unloadCallback = std::move(cb);
    }
    enabled = false;
    // With the flag cleared, another Release does not unload the scene a second time.
    isLoadFinish = false;
}

} // namespace ElvoraEngine
