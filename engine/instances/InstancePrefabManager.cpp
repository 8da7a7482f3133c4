/*
 * Shares one instance description per owner object and carries its asset loads between the worker
 * and the main thread. A request stores a proxy in the level's slot and queues the load for the
 * main thread; the load callback there switches instancing on and queues an arrival back to the
 * worker. The worker accepts the arrival only if the same request still holds the slot, fills the
 * description and then tells the attached listeners. The maps behind this are used under one lock,
 * which is dropped before commands are queued or listeners called.
 */
#include "engine/instances/InstancePrefabManager.h"

#include <atomic>
#include <tuple>

#include "engine/core/ElvoraThread.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneCommandQueue.h"
#include "platform/engine/SceneObject.h"

namespace ElvoraEngine {

namespace {

// The two proxy maps are keyed by plain addresses and own no description. For descriptions made by
// GetInstancePrefab, prefabMap keeps them alive, so a key cannot dangle before Clear empties all
// the maps together.
struct Registries {
    // A set, so an actor attached twice is told once. The shared key keeps the description alive
    // as well.
    std::map<std::shared_ptr<InstancePrefab>, std::set<IAssetStandbyListener*>> prefab2Actor;
    // The position in the vector is the level; a null slot means nothing is loading or held for
    // it.
    std::map<InstancePrefab*, std::vector<std::shared_ptr<AssetProxy>>> assetProxyMap;
    std::map<InstancePrefab*, std::shared_ptr<AssetProxy>> shadowProxyMap;
    std::map<const Platform::SceneObject*, std::shared_ptr<InstancePrefab>> prefabMap;
    // Both commands are filled by InitCommandFuntions before a first load is queued, so the load
    // callbacks find them ready.
    CommandFuntion cmdAssetLoadFinish;
    CommandFuntion cmdShadowAssetLoadFinish;
};

// Built on first use; C++ makes that first construction safe when several threads arrive together.
Registries& R() {
    static Registries registries;
    return registries;
}

// What a level proxy carries to its arrival: the description and the level.
struct LevelParam {
    // Weak, so a load under way does not keep a dropped description alive; its arrival is then
    // ignored.
    std::weak_ptr<InstancePrefab> prefab;
    std::size_t level = 0;
    std::uint64_t serial = 0; // tells one request of a slot from the next
};

// The first serial is 1, so the default 0 never matches a real request.
std::uint64_t NextSerial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

// The worker's completion: the reference, the proxy that delivered it, the description and the level.
struct Arrival {
    std::shared_ptr<IAssetRef> assetRef;
    std::weak_ptr<InstancePrefab> prefab;
    std::size_t level = 0;
    std::uint64_t serial = 0;
    bool shadow = false;
};

// A command carries a single object, so the proxy and its callback travel together in this one.
struct ProxyLoad {
    std::shared_ptr<AssetProxy> proxy;
    AssetProxy::SuccessCallback onLoaded;
};

void Fun_LoadProxy(const CommandObject& obj, CommandParameters) {
    MainThreadCheck::Assert("Fun_LoadProxy");
    // The cast is unchecked; it relies on QueueLoad, which pairs this function with a ProxyLoad.
    auto* load = static_cast<ProxyLoad*>(obj.get());
    load->proxy->Load(load->onLoaded);
}

// Here the command object is the proxy itself, so the queued command keeps it alive until Release
// has run.
void Fun_ReleaseProxy(const CommandObject& obj, CommandParameters) {
    MainThreadCheck::Assert("Fun_ReleaseProxy");
    static_cast<AssetProxy*>(obj.get())->Release();
}

} // namespace

// The mutex is not recursive: code holding it must not call a method here that takes it again,
// such as AttachedCount or AssetRelease.
std::mutex& InstancePrefabManager::Lock() {
    static std::mutex lock;
    return lock;
}

void ProxyCommands::QueueLoad(std::shared_ptr<AssetProxy> proxy, AssetProxy::SuccessCallback onLoaded) {
    SceneCommandQueue::Instance().Enqueue(CommandFuntion::Static<&Fun_LoadProxy>(),
                                          std::make_shared<ProxyLoad>(ProxyLoad{std::move(proxy), std::move(onLoaded)}),
                                          {});
}

void ProxyCommands::QueueRelease(std::shared_ptr<AssetProxy> proxy) {
    // Accepting null lets AssetRelease pass on an empty slot without checking it.
    if (proxy)
        SceneCommandQueue::Instance().Enqueue(CommandFuntion::Static<&Fun_ReleaseProxy>(), std::move(proxy), {});
}

std::shared_ptr<InstanceRender> InstancePrefabManager::CreateInstanceRender(const RenderInfoGroup& group) {
    auto render = std::make_shared<InstanceRender>(group.assetPath);
    // renderCounts sets how many infos are walked. Where an info is present its materials decide
    // the parts; where it is missing the count does. Counts {2, 1} with no infos give 3
    // placeholders, and the asset loaded later must bring exactly 3 materials in total.
    for (std::size_t k = 0; k < group.renderCounts.size(); ++k) {
        if (k < group.renderInfos.size()) {
            const RenderInfo& info = group.renderInfos[k];
            for (std::size_t s = 0; s < info.materials.size(); ++s)
                render->AddFromInfo(info, static_cast<std::uint8_t>(s));
        } else {
            for (std::uint8_t n = 0; n < group.renderCounts[k]; ++n)
                render->AddInstanceRenderObj();
        }
    }
    return render;
}

// Returns null for a manifest without a render asset. Otherwise the first call for an owner object
// builds the description and later calls for that owner get the same one.
std::shared_ptr<InstancePrefab> InstancePrefabManager::GetInstancePrefab(const Manifest& manifest) {
    MainThreadCheck::Assert("InstancePrefabManager::GetInstancePrefab");
    const auto& asset = manifest.renderEntityAsset;
    if (!asset)
        return nullptr;
    auto owner = manifest.GetSceneObject();
    std::lock_guard lock(Lock());
    auto& map = R().prefabMap;
    // The owner's address alone is the key, so the level group and asset of a later manifest with
    // the same owner are not looked at.
    if (auto it = map.find(owner.get()); it != map.end())
        return it->second;
    std::shared_ptr<InstancePrefab> prefab;
    // The level data lives in the derived type, so only manifests with a level group produce an
    // InstanceLODPrefab.
    if (manifest.HasLODGroup()) {
        auto lod = std::make_shared<InstanceLODPrefab>();
        lod->m_Size = manifest.lodGroupValue->size;
        lod->m_LocalReferencePoint = manifest.lodGroupValue->localReferencePoint;
        lod->m_ScreenRelativeTransitionHeight = manifest.lodGroupValue->screenRelativeTransitionHeights;
        prefab = lod;
    } else {
        prefab = std::make_shared<InstancePrefab>();
    }
    prefab->AABB = asset->AABB;
    for (const auto& group : asset->renderInfoGroups) {
        // Comes before the parts take the materials. For a group whose infos are still to be
        // loaded, QueueArrival does the same at arrival.
        EnableInstancing(group.renderInfos);
        prefab->AddInstanceRender(CreateInstanceRender(group));
    }
    if (asset->shadowRenderInfo) {
        EnableInstancing(asset->shadowRenderInfo->renderInfos);
        prefab->m_ShadowInstanceRender = CreateInstanceRender(*asset->shadowRenderInfo);
    }
    map.emplace(owner.get(), prefab);
    return prefab;
}

// The actor is kept as a plain pointer, so it has to detach before it is destroyed. A null
// description is ignored.
void InstancePrefabManager::Attach(IAssetStandbyListener* actor, const std::shared_ptr<InstancePrefab>& pShareAsset) {
    if (!pShareAsset)
        return;
    std::lock_guard lock(Lock());
    R().prefab2Actor[pShareAsset].insert(actor);
}

// The emptied set stays in the map, so its key goes on holding the description until Clear.
void InstancePrefabManager::Detach(IAssetStandbyListener* actor, const std::shared_ptr<InstancePrefab>& pShareAsset) {
    std::lock_guard lock(Lock());
    if (auto it = R().prefab2Actor.find(pShareAsset); it != R().prefab2Actor.end())
        it->second.erase(actor);
}

std::size_t InstancePrefabManager::AttachedCount(const std::shared_ptr<InstancePrefab>& pShareAsset) {
    std::lock_guard lock(Lock());
    auto it = R().prefab2Actor.find(pShareAsset);
    return it == R().prefab2Actor.end() ? 0 : it->second.size();
}

void InstancePrefabManager::InitCommandFuntions() {
    if (!R().cmdAssetLoadFinish)
        R().cmdAssetLoadFinish = CommandFuntion::Static<&InstancePrefabManager::Fun_AssetLoadFinish>();
    if (!R().cmdShadowAssetLoadFinish)
        R().cmdShadowAssetLoadFinish = CommandFuntion::Static<&InstancePrefabManager::Fun_ShadowAssetLoadFinish>();
}

// Does nothing when the slot is taken, so a level has at most one proxy, whether it is still
// loading or already loaded.
void InstancePrefabManager::AssetRequest(InstancePrefab& pShareAsset, std::size_t nLodIndex) {
    InitCommandFuntions();
    std::shared_ptr<AssetProxy> proxy;
    {
        std::lock_guard lock(Lock());
        auto& slots = R().assetProxyMap[&pShareAsset];
        // Slots are sized once, from the level count at the first request; an index beyond that
        // size is ignored.
        if (slots.empty())
            slots.resize(pShareAsset.GetRenderCount());
        if (nLodIndex >= slots.size() || slots[nLodIndex])
            return;
        // weak_from_this gives an empty pointer unless a shared_ptr owns the description, and then
        // the arrival would be dropped.
        proxy = std::make_shared<AssetProxy>(pShareAsset.GetRender(nLodIndex)->AssetPath(),
                                             LevelParam{pShareAsset.weak_from_this(), nLodIndex, NextSerial()});
        slots[nLodIndex] = proxy;
    }
    // Queued after the slot is filled, so a quick arrival already finds its request there, and
    // after the lock is released.
    ProxyCommands::QueueLoad(proxy, &InstancePrefabManager::OnAssetLoadFinish);
}

void InstancePrefabManager::ShadowAssetRequest(InstancePrefab& pShareAsset) {
    InitCommandFuntions();
    std::shared_ptr<AssetProxy> proxy;
    {
        std::lock_guard lock(Lock());
        auto& map = R().shadowProxyMap;
        // There is one shadow entry per description, whichever level asked for it; its presence
        // alone blocks a second request.
        if (map.contains(&pShareAsset) || !pShareAsset.ShadowInstanceRender())
            return;
        proxy = std::make_shared<AssetProxy>(pShareAsset.ShadowInstanceRender()->AssetPath(),
                                             LevelParam{pShareAsset.weak_from_this(), 0, NextSerial()});
        map.emplace(&pShareAsset, proxy);
    }
    ProxyCommands::QueueLoad(proxy, &InstancePrefabManager::OnShadowAssetLoadFinish);
}

void InstancePrefabManager::AssetRelease(InstancePrefab& pShareAsset, std::size_t nLodIndex) {
    std::shared_ptr<AssetProxy> proxy;
    {
        std::lock_guard lock(Lock());
        auto it = R().assetProxyMap.find(&pShareAsset);
        if (it == R().assetProxyMap.end() || nLodIndex >= it->second.size())
            return;
        // Moving leaves the slot null, which frees it for a new request and makes a late arrival
        // of the old one fail StillHeld.
        proxy = std::move(it->second[nLodIndex]);
    }
    ProxyCommands::QueueRelease(std::move(proxy));
}

void InstancePrefabManager::ShadowAssetRelease(InstancePrefab& pShareAsset) {
    std::shared_ptr<AssetProxy> proxy;
    {
        std::lock_guard lock(Lock());
        auto it = R().shadowProxyMap.find(&pShareAsset);
        if (it == R().shadowProxyMap.end())
            return;
        proxy = std::move(it->second);
        // The entry is erased, not just emptied, since ShadowAssetRequest and HeldProxyCount go by
        // its presence.
        R().shadowProxyMap.erase(it);
    }
    ProxyCommands::QueueRelease(std::move(proxy));
}

namespace {
void QueueArrival(std::shared_ptr<IAssetRef> assetRef, const std::any& param, bool shadow, CommandFuntion action) {
    MainThreadCheck::Assert("QueueArrival");
    // The pointer form of any_cast gives null for another type, so a foreign parameter drops the
    // arrival without an exception.
    const auto* level = std::any_cast<LevelParam>(&param);
    if (!level)
        return;
    // Must be done before the arrival is queued, because the worker then hands these materials to
    // parts. A failed load or wrong asset type passes through here and is rejected on the worker,
    // where GroupAssetOf throws.
    if (auto object = assetRef ? assetRef->AssetObject() : nullptr)
        if (auto* group = dynamic_cast<RenderInfoGroupAsset*>(object.get()))
            EnableInstancing(group->renderInfos);
    ElvoraThread::Instance().EnqueueCommand(
        action,
        std::make_shared<Arrival>(Arrival{std::move(assetRef), level->prefab, level->level, level->serial, shadow}),
        false);
}

// True when the slot (or shadow entry) is still held by the request that delivered; the proxy's parameter is
// fixed at its making, so the worker may read it.
bool StillHeld(const Arrival& arrival, InstancePrefab* prefab) {
    // Copies the holder under the lock, so a release at the same time cannot destroy the proxy
    // while its parameter is read.
    std::lock_guard lock(InstancePrefabManager::Lock());
    std::shared_ptr<AssetProxy> holder;
    if (arrival.shadow) {
        auto it = R().shadowProxyMap.find(prefab);
        if (it != R().shadowProxyMap.end())
            holder = it->second;
    } else if (auto it = R().assetProxyMap.find(prefab);
               it != R().assetProxyMap.end() && arrival.level < it->second.size()) {
        holder = it->second[arrival.level];
    }
    const auto* param = holder ? std::any_cast<LevelParam>(&holder->LoadParam()) : nullptr;
    // Level and description alone are not enough. If request 7 is released and the level requested
    // again as 8, the arrival of 7 finds serial 8 in the slot and is dropped, while that of 8 is
    // accepted.
    return param && param->serial == arrival.serial;
}

// Returns a copy so the callbacks run without the lock; an actor may then attach or detach from
// inside its callback without blocking itself or upsetting the loop.
std::vector<IAssetStandbyListener*> Listeners(const std::shared_ptr<InstancePrefab>& prefab) {
    std::lock_guard lock(InstancePrefabManager::Lock());
    auto it = R().prefab2Actor.find(prefab);
    if (it == R().prefab2Actor.end())
        return {};
    return {it->second.begin(), it->second.end()};
}
} // namespace

void InstancePrefabManager::OnAssetLoadFinish(std::shared_ptr<IAssetRef> assetRef, std::any param) {
    QueueArrival(std::move(assetRef), param, false, R().cmdAssetLoadFinish);
}

void InstancePrefabManager::OnShadowAssetLoadFinish(std::shared_ptr<IAssetRef> assetRef, std::any param) {
    QueueArrival(std::move(assetRef), param, true, R().cmdShadowAssetLoadFinish);
}

void InstancePrefabManager::Fun_AssetLoadFinish(const CommandObject& obj, CommandParameters) {
    const auto& arrival = *static_cast<const Arrival*>(obj.get());
    auto prefab = arrival.prefab.lock();
    if (!prefab || !StillHeld(arrival, prefab.get()))
        return;
    // The description is filled before the actors hear of it, so they can query the new state in
    // their callback. If filling throws, no actor is told.
    prefab->OnAssetStandby(arrival.assetRef, arrival.level);
    for (auto* actor : Listeners(prefab))
        actor->OnAssetStandby(static_cast<std::uint8_t>(arrival.level));
}

void InstancePrefabManager::Fun_ShadowAssetLoadFinish(const CommandObject& obj, CommandParameters) {
    const auto& arrival = *static_cast<const Arrival*>(obj.get());
    auto prefab = arrival.prefab.lock();
    if (!prefab || !StillHeld(arrival, prefab.get()))
        return;
    prefab->OnShadowAssetStandby(arrival.assetRef);
    for (auto* actor : Listeners(prefab))
        actor->OnShadowAssetStandby();
}

// Empties the maps under the lock and hands the proxies back afterwards. Arrivals still on their
// way find no slot and are dropped. Descriptions held elsewhere live on with their parts and
// counts unchanged.
void InstancePrefabManager::Clear() {
    std::vector<std::shared_ptr<AssetProxy>> held;
    {
        std::lock_guard lock(Lock());
        R().prefab2Actor.clear();
        for (auto& [prefab, slots] : R().assetProxyMap)
            for (auto& proxy : slots)
                if (proxy)
                    held.push_back(std::move(proxy));
        for (auto& [prefab, proxy] : R().shadowProxyMap)
            held.push_back(std::move(proxy));
        R().assetProxyMap.clear();
        R().shadowProxyMap.clear();
        R().prefabMap.clear();
    }
    for (auto& proxy : held)
        ProxyCommands::QueueRelease(std::move(proxy));
}

// Loads still under way count too. Slots {proxy, null, proxy} and one shadow entry give 3.
std::size_t InstancePrefabManager::HeldProxyCount() {
    std::lock_guard lock(Lock());
    std::size_t n = R().shadowProxyMap.size();
    for (const auto& [prefab, slots] : R().assetProxyMap)
        for (const auto& proxy : slots)
            n += proxy ? 1 : 0;
    return n;
}

} // namespace ElvoraEngine
