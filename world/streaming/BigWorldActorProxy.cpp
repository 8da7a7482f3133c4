/*
 * Turns one placed object of the world into an actor: a pooled proxy is filled by Init, Load
 * requests its lightmaps and its template, and the arriving template becomes the actor. The two
 * answers may come in either order; lightmap data that misses the actor's creation is handed over
 * by UpdateLightmap. Init and Unload raise the token, and each load callback compares the value it
 * captured, so answers to an earlier use are dropped. Release unloads and returns the proxy to the
 * pool.
 */
#include "world/streaming/BigWorldActorProxy.h"

#include <algorithm>
#include <cctype>

#include "engine/actors/ActorGenerator.h"
#include "engine/actors/ActorManager.h"
#include "engine/assets/AssetProxy.h"
#include "engine/render/DataStructPool.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/LightmapSettings.h"
#include "world/config/BigWorldPaths.h"
#include "world/config/PVSConvert.h"
#include "world/pvs/PVSVisibilityItemMgr.h"
#include "world/streaming/BigWorldManager.h"

namespace Elvora {

using ArtCode::TATools::PerformanceLevel;
using ElvoraEngine::ActorManager;

bool BlockObjectData::IsHlod() const {
    std::string lower(assetPath);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII path bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("hlod") != std::string::npos;
}

const std::string& BlockObjectData::GetAssetPath(PerformanceLevel performanceLevel) const {
    // A level outside 0 to 3 takes the nearest slot instead of reading past the array.
    return assetPaths[static_cast<std::size_t>(std::clamp(static_cast<std::int32_t>(performanceLevel), 0, 3))];
}

// An HLOD object has one path for all levels and leaves assetPaths untouched, which is why Load
// takes assetPath for it. Other objects get one path per performance level.
void BlockObjectData::UpdateOptimizePath() {
    if (IsHlod()) {
        assetPath = BigWorldPaths::LowerFileName(assetPath, true);
        return;
    }
    // The level paths are built from the original spelling, which the next assignment overwrites.
    const std::string source = assetPath;
    assetPath = BigWorldPaths::LowerFileName(source, false);
    for (std::int32_t level = 0; level < ArtCode::TATools::kPerformanceLevelCount; ++level)
        assetPaths[static_cast<std::size_t>(level)] =
            BigWorldPaths::ObjectAsset(source, static_cast<PerformanceLevel>(level));
}

BigWorldActorProxy* BigWorldActorProxy::CreateBigWorldActorProxy(const BlockObjectData& data) {
    // Ownership leaves the unique_ptr here and rests with the raw pointer until Release wraps it
    // again; a proxy that is never released does not return to the pool.
    auto* proxy = ElvoraEngine::DataStructPool<BigWorldActorProxy>::Instance().Allocation().release();
    proxy->Init(data);
    return proxy;
}

BigWorldActorProxy* BigWorldActorProxy::CreateAndLoadBigWorldActorProxy(const BlockObjectData& data,
                                                                        std::function<void()> callback) {
    auto* proxy = CreateBigWorldActorProxy(data);
    proxy->Load(std::move(callback));
    return proxy;
}

void BigWorldActorProxy::Init(const BlockObjectData& d) {
    data = d;
    hasData = true;
    guid = d.manifestId;
    visibilityID = d.visibilityID;
    blockIndex = PVSConvert::BlockGridIndex(
        guid, BigWorldManager::Instance().WorldConfig() ? BigWorldManager::Instance().WorldConfig()->blockCountX : 0);
    lightmapIdx = d.lightmapUnitIndex;
    isVisible = true;
    // A pooled proxy may carry values from its previous use, so everything a load fills in is
    // reset here.
    assetProxy.reset();
    actor.reset();
    lightmapHandler.reset();
    loadCallback = nullptr;
    lightmapUpdate = false;
    lightmapIndex.clear();
    lightmapScaleOffset.clear();
    ++token;
    // Registered once the ids are set, so that the visibility manager is given this use's values.
    VisibilityManager::Instance().AddActor(*this);
}

// Calling this again while the asset proxy is held replaces the callback but starts no second
// load. The callback runs after the template has been turned into an actor, not after a failed
// load.
void BigWorldActorProxy::Load(std::function<void()> callback) {
    loadCallback = std::move(callback);
    if (assetProxy)
        return;
    const std::uint64_t mine = token;
    lightmapHandler = LightmapManager::Instance().LoadAsset(lightmapIdx, [this, mine](std::any) {
        if (mine == token)
            OnLigthtmapLoaded();
    });
    // Covers lightmaps that are already there. Had the callback run inside LoadAsset,
    // lightmapHandler would still have been null and OnLigthtmapLoaded would have returned without
    // doing anything.
    if (lightmapHandler->isLoaded && lightmapHandler->startIndex >= 0)
        OnLigthtmapLoaded();
    const PerformanceLevel level = GetPerformanceLevel ? GetPerformanceLevel() : PerformanceLevel::VeryHigh;
    const std::string path = data.IsHlod() ? data.assetPath : data.GetAssetPath(level);
    auto proxy = std::make_shared<ElvoraEngine::AssetProxy>(path, std::string("SceneObject"), std::any{});
    // Stored before the load starts, because OnAssetArrived ignores an answer while assetProxy is
    // null.
    assetProxy = proxy;
    // A template that does not load is logged like one that is not a template: the object stays without actor.
    proxy->Load([this, mine](std::shared_ptr<ElvoraEngine::IAssetRef> asset,
                             std::any) { OnAssetArrived(mine, asset ? asset->AssetObject() : nullptr); },
                [this, mine](std::any) {
                    if (mine == token)
                        Platform::Log::Error(kLoadFailed + data.assetPath);
                });
}

void BigWorldActorProxy::OnLigthtmapLoaded() {
    if (lightmapIdx == -1 || !lightmapHandler)
        return;
    lightmapHandler->callback = nullptr;
    lightmapIndex.clear();
    lightmapScaleOffset.clear();
    const std::int32_t start = lightmapHandler->startIndex;
    // Leaves both arrays empty, which EngineIndices and EngineOffsets turn into null.
    if (start < 0 || data.lightmapIndex.empty())
        return;
    const std::size_t n = data.lightmapIndex.size();
    lightmapIndex.assign(n, -1);
    lightmapScaleOffset.assign(n, Platform::Vector4{});
    for (std::size_t i = 0; i < n; ++i) {
        if (data.lightmapIndex[i] < 0)
            continue; // no lightmap: -1, never entry 0 of the table
        // Moves the object's own index to its place in the global table: with start 10, {2, -1, 0}
        // becomes {12, -1, 10}.
        lightmapIndex[i] = data.lightmapIndex[i] + start;
        if (i < data.lightmapScaleOffset.size())
            lightmapScaleOffset[i] = data.lightmapScaleOffset[i];
    }
}

ElvoraEngine::LightmapIndexArray BigWorldActorProxy::EngineIndices() const {
    if (lightmapIndex.empty())
        return nullptr;
    // 32 bits all the way to the renderers: a table past 127 (or 255) lightmaps keeps every index.
    auto out = std::make_shared<std::vector<std::int32_t>>(lightmapIndex.size(), -1);
    const auto tableSize = static_cast<std::int64_t>(Platform::LightmapSettings::Lightmaps().size());
    for (std::size_t i = 0; i < lightmapIndex.size(); ++i) {
        // With 5 lightmaps in the table, index 4 passes while 5 is logged and stays -1; the
        // remaining entries are still filled in.
        if (lightmapIndex[i] >= tableSize) {
            Platform::Log::Error(kLightmapLimit + std::to_string(lightmapIndex[i]) + " " + data.assetPath);
            continue;
        }
        (*out)[i] = lightmapIndex[i];
    }
    return out;
}

ElvoraEngine::LightmapScaleOffsetArray BigWorldActorProxy::EngineOffsets() const {
    if (lightmapScaleOffset.empty())
        return nullptr;
    // A copy, so clearing the member in Unload does not change an array already handed out.
    return std::make_shared<const std::vector<Platform::Vector4>>(lightmapScaleOffset);
}

void BigWorldActorProxy::OnAssetArrived(std::uint64_t mine, const std::shared_ptr<Platform::Object>& asset) {
    if (mine != token || !assetProxy || !assetProxy->IsLoadDone())
        return;
    auto templ = std::dynamic_pointer_cast<Platform::SceneObject>(asset);
    // The cast of a null asset is null too, so an empty answer and an object of the wrong type
    // both end here.
    if (!templ) {
        Platform::Log::Error(kLoadFailed + data.assetPath);
        return;
    }
    // Stays false when the lightmaps have not arrived yet, which lets a later UpdateLightmap
    // supply them.
    lightmapUpdate = !lightmapIndex.empty();
    actor = ElvoraEngine::ActorGenerator::Generate(templ, guid, visibilityID, EngineIndices(), EngineOffsets(),
                                                   data.position, data.rotation, data.scale);
    if (actor && actor->sceneEntity && actor->sceneEntity->SceneObject() && GetBlockRoot)
        if (auto root = GetBlockRoot(blockIndex))
            actor->sceneEntity->SceneObject()->GetTransform()->SetParent(root, true);
    // Born hidden: the proxy's own switch says so too, or a later show would see no change and never reach it.
    if (actor && !VisibilityManager::Instance().ActorIsVisible(*this)) {
        isVisible = false;
        ActorManager::Instance().SetActorVisible(actor, false);
    }
    if (loadCallback) {
        // Moved out before the call, so a callback that sets a new one or releases this proxy does
        // not destroy the function that is running.
        auto cb = std::move(loadCallback);
        loadCallback = nullptr;
        cb();
    }
}

void BigWorldActorProxy::UpdateLightmap() {
    // Can be called repeatedly: it does nothing until both the actor and the lightmaps are there,
    // then hands the data over once.
    if (lightmapUpdate || !lightmapHandler || lightmapHandler->startIndex < 0 || !actor)
        return;
    if (!actor->sceneEntity)
        return;
    lightmapUpdate = true;
    actor->sceneEntity->SetLightmapData(EngineIndices(), EngineOffsets());
}

void BigWorldActorProxy::SetVisible(bool visible) {
    // Without an actor just the flag is kept; OnAssetArrived asks the visibility manager again
    // when the actor is made.
    const bool changed = isVisible != visible;
    isVisible = visible;
    if (actor && changed)
        ActorManager::Instance().SetActorVisible(actor, visible);
}

void BigWorldActorProxy::Unload() {
    // Raised first, so an answer that arrives during or after the unloading no longer matches.
    ++token;
    lightmapUpdate = false;
    lightmapIndex.clear();
    lightmapScaleOffset.clear();
    if (actor) {
        ActorManager::Instance().RemoveActor(actor->guid);
        actor.reset();
    }
    if (assetProxy) {
        assetProxy->Release();
        assetProxy.reset();
    }
    if (lightmapHandler) {
        // The callback captures this proxy, so it is removed before the handler goes back to the
        // lightmap manager.
        lightmapHandler->callback = nullptr;
        LightmapManager::Instance().UnloadAsset(lightmapIdx, lightmapHandler);
        lightmapHandler.reset();
    }
    // True for ids 0 to 65535; 65536 and above, and negative ids, have upper bits set and are not
    // unregistered here.
    if ((static_cast<std::uint32_t>(visibilityID) >> 16) == 0)
        if (auto* items = PVS::PVSVisibilityItemMgr::Instance())
            items->UnRegister(visibilityID);
}

void BigWorldActorProxy::Release() {
    Unload();
    VisibilityManager::Instance().RemoveActor(*this);
    hasData = false;
    // Takes the raw pointer back into a unique_ptr for the pool; nothing may use this proxy
    // through the old pointer afterwards.
    ElvoraEngine::DataStructPool<BigWorldActorProxy>::Instance().Recycle(std::unique_ptr<BigWorldActorProxy>(this));
}

} // namespace Elvora
