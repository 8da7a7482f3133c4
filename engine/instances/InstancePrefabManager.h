// engine/instances/InstancePrefabManager.h
//
// InstancePrefabManager — the registries of the shared instance descriptions: one description per manifest
// object (a second request returns the first), the actors attached to each, and the asset proxies of the levels
// (one slot per level) and shadow renders in flight or loaded.
//  - AssetRequest / ShadowAssetRequest make a proxy on the worker and have the main thread load it; the arrival
//    (main thread) queues the completion to the worker, which fills the description and tells its actors. A
//    completion whose proxy no longer holds the slot (released, or requested anew) is dropped.
//  - AssetRelease / ShadowAssetRelease empty the slot and have the main thread release the proxy, which gives
//    the asset back at once, or on arrival when it is still loading (no completion then).
//  - Clear drops every registry and releases every proxy held, so the loader's counts balance.
// IAssetStandbyListener is the side of an actor that hears of arrivals.
// Threads: the registries are guarded by one lock (GetInstancePrefab runs on the main thread, the rest on the
// worker); proxies are loaded and released on the main thread only (through the scene command queue).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "engine/assets/AssetProxy.h"
#include "engine/core/Command.h"
#include "engine/instances/InstancePrefab.h"

namespace Platform {
class SceneObject;
}

namespace ElvoraEngine {

class IAssetStandbyListener {
public:
    virtual ~IAssetStandbyListener() = default;
    virtual void OnAssetStandby(std::uint8_t lodIndex) = 0;
    virtual void OnShadowAssetStandby() = 0;
};

// Main-thread loads and releases of proxies made on the worker, in the order they were asked for.
class ProxyCommands {
public:
    static void QueueLoad(std::shared_ptr<AssetProxy> proxy, AssetProxy::SuccessCallback onLoaded);
    static void QueueRelease(std::shared_ptr<AssetProxy> proxy);
};

class InstancePrefabManager {
public:
    static std::shared_ptr<InstancePrefab> GetInstancePrefab(const Manifest& manifest);
    static std::shared_ptr<InstanceRender> CreateInstanceRender(const RenderInfoGroup& group);

    static void Attach(IAssetStandbyListener* actor, const std::shared_ptr<InstancePrefab>& pShareAsset);
    static void Detach(IAssetStandbyListener* actor, const std::shared_ptr<InstancePrefab>& pShareAsset);
    static std::size_t AttachedCount(const std::shared_ptr<InstancePrefab>& pShareAsset);

    static void AssetRequest(InstancePrefab& pShareAsset, std::size_t nLodIndex);
    static void ShadowAssetRequest(InstancePrefab& pShareAsset);
    static void AssetRelease(InstancePrefab& pShareAsset, std::size_t nLodIndex);
    static void ShadowAssetRelease(InstancePrefab& pShareAsset);

    static void OnAssetLoadFinish(std::shared_ptr<IAssetRef> assetRef, std::any param);
    static void OnShadowAssetLoadFinish(std::shared_ptr<IAssetRef> assetRef, std::any param);
    static void Fun_AssetLoadFinish(const CommandObject& obj, CommandParameters parameters);
    static void Fun_ShadowAssetLoadFinish(const CommandObject& obj, CommandParameters parameters);
    static void InitCommandFuntions();

    static void Clear();
    // Proxies held (level slots and shadow entries).
    static std::size_t HeldProxyCount();
    // The registries' one lock.
    static std::mutex& Lock();
};

} // namespace ElvoraEngine
