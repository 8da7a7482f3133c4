/*
 * Loads lightmap tiles on demand and places their textures in the engine's lightmap table, giving
 * each asker the first slot of its tile. Init requests the world's block table; until it arrives,
 * LoadAsset queues its askers, and afterwards Serve starts a tile's load for the first asker and
 * shares it with later ones. OnTileArrived stores the textures through AddToTable, then Answer
 * notifies the handlers. A tile stays until UnloadAsset removes its last handler. The used flags
 * run parallel to the engine table and must change size with it.
 */
#include "world/lightmap/LightmapManager.h"

#include "engine/assets/AssetProxy.h"
#include "platform/log/Log.h"
#include "platform/render/LightProbes.h"
#include "platform/render/LightmapSettings.h"
#include "platform/text/FormatText.h"
#include "world/config/BigWorldPaths.h"

namespace Elvora {

using ElvoraEngine::AdditiveSceneProxy;
using ElvoraEngine::AssetProxy;

namespace {

const char* Bool(bool b) {
    return b ? "True" : "False";
}

// The probes of a scene that came or went take part once the probe data is rebuilt.
void RebuildProbes(std::any) {
    Platform::LightProbes::Tetrahedralize();
}

// The caller's pointer is emptied as well, so a second release does nothing.
void ReleaseProbeScene(std::shared_ptr<AdditiveSceneProxy>& scene) {
    if (scene)
        scene->Release(RebuildProbes);
    scene.reset();
}

} // namespace

LightmapManager& LightmapManager::Instance() {
    static LightmapManager instance;
    return instance;
}

// The pointer returned is valid only until Init or UnloadAll rebuilds or clears the tile vector.
const LightmapManager::LightmapAssetData* LightmapManager::Tile(std::int32_t index) const {
    return index >= 0 && index < TileCount() ? &lightmapAssetDatas[static_cast<std::size_t>(index)] : nullptr;
}

void LightmapManager::Init(const std::string& sceneName) {
    const std::string path = BigWorldPaths::LightmapTable(sceneName);
    // Only the latest request's answer counts: the proxy it replaces, like one UnloadAll lets go, tells nothing.
    ReleaseTable();
    lightmapBlockDataProxy = AssetProxy::AssetLoadAsync(
        path, "LightmapBlockData",
        [this, path](std::shared_ptr<ElvoraEngine::IAssetRef> asset, std::any) {
            auto table = asset ? std::dynamic_pointer_cast<LightmapBlockData>(asset->AssetObject()) : nullptr;
            if (!table) {
                Platform::Log::Error(kTableFailed + path);
                Init(LightmapBlockData{}); // no tiles: queued askers are answered with -1
                return;
            }
            Init(*table);
        },
        [this, path](std::any) {
            Platform::Log::Error(kTableFailed + path);
            Init(LightmapBlockData{});
        },
        {});
}

void LightmapManager::ReleaseTable() {
    if (lightmapBlockDataProxy)
        lightmapBlockDataProxy->Release();
    lightmapBlockDataProxy.reset();
}

void LightmapManager::Init(const LightmapBlockData& levelTemplate) {
    lightmapCountX = levelTemplate.lightmapCountX;
    lightmapCountZ = levelTemplate.lightmapCountZ;
    // The product is taken in 64 bits because two large counts could overflow 32: 65536 x 65536 is
    // 4294967296.
    if (lightmapCountX < 0 || lightmapCountZ < 0 ||
        static_cast<std::int64_t>(lightmapCountX) * lightmapCountZ > kMaxTiles) {
        // A grid that cannot be right would index nothing or allocate without bound: no tiles, askers get -1.
        Platform::Log::Error(std::string(kBadGrid) + std::to_string(lightmapCountX) + " x " +
                             std::to_string(lightmapCountZ) + ", " + levelTemplate.sceneName);
        lightmapCountX = lightmapCountZ = 0;
    }
    lightmapAssetDatas.assign(static_cast<std::size_t>(lightmapCountX) * static_cast<std::size_t>(lightmapCountZ), {});
    for (std::int32_t x = 0; x < lightmapCountX; ++x)
        for (std::int32_t z = 0; z < lightmapCountZ; ++z) {
            // Tiles are numbered row by row: with 4 columns, tile (2, 3) is 2 + 4 * 3 = 14. The
            // probe scene paths use the same order, and the list may be shorter; a tile past its
            // end gets no probe scene.
            const auto index = static_cast<std::size_t>(x + lightmapCountX * z);
            auto& tile = lightmapAssetDatas[index];
            tile.assetPath = BigWorldPaths::LightmapTile(levelTemplate.sceneName, x, z);
            if (index < levelTemplate.lightProbeScenePaths.size())
                tile.bakedScenePath = levelTemplate.lightProbeScenePaths[index];
        }
    // Set before the queue is served, so a callback that calls LoadAsset again is served directly
    // instead of being queued.
    tableArrived = true;
    // The queue is moved to a local first, because a callback may change queued while this loop
    // runs.
    auto waiting = std::move(queued);
    queued.clear();
    for (const auto& q : waiting) {
        Serve(q.lightIdx, q.handle);
        // A queued asker was told "not loaded"; one that is answered at once here still needs its callback.
        if (q.handle->isLoaded && q.handle->callback)
            q.handle->callback(q.handle->param);
    }
}

LightmapManager::Handle LightmapManager::LoadAsset(std::int32_t lightIdx, std::function<void(std::any)> callback,
                                                   std::any param) {
    auto handle = std::make_shared<LightmapHandler>();
    handle->callback = std::move(callback);
    handle->param = std::move(param);
    // A negative index needs no table, so it is answered at once even before the table arrives.
    if (!tableArrived && lightIdx >= 0) {
        queued.push_back({lightIdx, handle});
        return handle;
    }
    Serve(lightIdx, handle);
    return handle;
}

void LightmapManager::Serve(std::int32_t lightIdx, const Handle& handle) {
    if (lightIdx >= 0 && lightIdx < TileCount()) {
        auto& tile = lightmapAssetDatas[static_cast<std::size_t>(lightIdx)];
        // The handler is registered before the load starts, so a loader that answers at once
        // reaches this asker too.
        tile.handlers.push_back(handle);
        if (!tile.assetProxy) {
            LoadTile(lightIdx);
            return;
        }
        // A proxy without a start index means the request is still out; OnTileArrived or
        // OnTileFailed will answer this handler.
        if (tile.startIndex < 0)
            return;
        handle->startIndex = tile.startIndex;
    } else if (lightIdx != -1) {
        Platform::Log::Error(kOutsideGrid + std::to_string(lightIdx));
    }
    handle->isLoaded = true;
}

void LightmapManager::LoadTile(std::int32_t index) {
    auto& tile = lightmapAssetDatas[static_cast<std::size_t>(index)];
    // The proxy is kept before the request goes out: a loader that answers at once finds it.
    auto proxy = std::make_shared<AssetProxy>(tile.assetPath, std::string("BlockLightmapData"), std::any{});
    tile.assetProxy = proxy;
    // The weak pointer identifies the request: an answer whose proxy is gone, or is no longer the
    // tile's, is dropped on arrival.
    std::weak_ptr<AssetProxy> weak = proxy;
    // A failed tile keeps its probe scene, so a retry must not load that scene a second time.
    if (!tile.bakedScenePath.empty() && !tile.bakedSceneProxy)
        tile.bakedSceneProxy = AdditiveSceneProxy::AssetLoadAsync(tile.bakedScenePath, RebuildProbes, {});
    // Called through the local pointer, which keeps the proxy alive even if a failure reported at
    // once empties tile.assetProxy.
    proxy->Load(
        [this, index, weak](std::shared_ptr<ElvoraEngine::IAssetRef> asset, std::any) {
            OnTileArrived(index, weak.lock(), asset ? asset->AssetObject() : nullptr);
        },
        [this, index, weak](std::any) { OnTileFailed(index, weak.lock()); });
}

void LightmapManager::OnTileArrived(std::int32_t index, const std::shared_ptr<AssetProxy>& proxy,
                                    std::shared_ptr<Platform::Object> asset) {
    // The tiles may have been cleared or replaced by a smaller grid while the request was out.
    if (index >= TileCount())
        return;
    auto& tile = lightmapAssetDatas[static_cast<std::size_t>(index)];
    if (!proxy || tile.assetProxy != proxy)
        return; // unloaded or asked again since: not this request's answer
    auto data = std::dynamic_pointer_cast<BlockLightmapData>(asset);
    if (!data) {
        OnTileFailed(index, proxy);
        return;
    }
    const std::int32_t start = AddToTable(*data);
    Platform::Log::Info(Platform::FormatText(kLoaded, {tile.assetPath, std::to_string(start)}));
    // The run is recorded before anyone is told, since a callback may unload this tile and
    // UnloadAsset needs both start and count to free its slots.
    tile.lightmapAsset = data;
    tile.startIndex = start;
    tile.slotCount = static_cast<std::int32_t>(data->lightmapList.size());
    Answer(tile.handlers, start);
}

void LightmapManager::OnTileFailed(std::int32_t index, const std::shared_ptr<AssetProxy>& proxy) {
    if (index >= TileCount())
        return;
    auto& tile = lightmapAssetDatas[static_cast<std::size_t>(index)];
    if (!proxy || tile.assetProxy != proxy)
        return;
    Platform::Log::Error(kTileFailed + tile.assetPath);
    // Released and emptied, so the askers may ask again; they are answered now with no lightmap.
    tile.assetProxy->Release();
    tile.assetProxy.reset();
    Answer(tile.handlers, -1);
}

void LightmapManager::Answer(const std::vector<Handle>& handlers, std::int32_t start) {
    const auto copy = handlers; // a callback may let go of its handle
    for (const auto& h : copy) {
        // Both fields are set before the callback, so it can read the result from its handle.
        h->isLoaded = true;
        h->startIndex = start;
        if (h->callback)
            h->callback(h->param);
    }
}

std::int32_t LightmapManager::AddToTable(const BlockLightmapData& tile) {
    std::vector<Platform::LightmapData> table;
    // Before the first tile the engine's table is not read, so that tile starts at slot 0 and
    // replaces whatever was there.
    if (init)
        table = Platform::LightmapSettings::Lightmaps();
    else
        used.clear();
    // Slots the engine table has gained are counted as free, and flags beyond its end are dropped.
    used.resize(table.size(), false);
    const auto n = tile.lightmapList.size();
    // First freed run that fits, else the end.
    std::size_t start = table.size();
    // With used = {1, 0, 0, 1} and n = 2, the run reaches 2 at i = 2 and start is 2 + 1 - 2 = 1.
    // With n = 3 nothing fits, so start stays 4 and the table grows to 7.
    for (std::size_t i = 0, run = 0; i < used.size() && n > 0; ++i) {
        run = used[i] ? 0 : run + 1;
        if (run == n) {
            start = i + 1 - n;
            break;
        }
    }
    if (start + n > table.size()) {
        table.resize(start + n);
        used.resize(start + n, false);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto& l = tile.lightmapList[i];
        if (!l.lightmapColor || !l.lightmapDir || !l.shadowMask)
            Platform::Log::Error(
                Platform::FormatText(kAddFailed, {Bool(!l.lightmapColor), Bool(!l.lightmapDir), Bool(!l.shadowMask)}));
        // A slot with a missing texture is still filled in, so the tile's other textures keep
        // their offsets from start.
        table[start + i] = {l.lightmapColor, l.lightmapDir, l.shadowMask};
        used[start + i] = true;
    }
    init = true;
    Platform::LightmapSettings::SetLightmaps(std::move(table));
    return static_cast<std::int32_t>(start);
}

void LightmapManager::FreeRun(std::int32_t start, std::int32_t count) {
    auto table = Platform::LightmapSettings::Lightmaps();
    used.resize(table.size(), false);
    for (std::int32_t i = start; i < start + count && static_cast<std::size_t>(i) < table.size(); ++i) {
        // Slots are emptied in place, not erased, because other tiles have already told their
        // askers a start index that must not shift.
        table[static_cast<std::size_t>(i)] = {};
        used[static_cast<std::size_t>(i)] = false;
    }
    // Free slots at the end are cut off: the table shrinks back as tiles leave.
    while (!used.empty() && !used.back()) {
        used.pop_back();
        table.pop_back();
    }
    Platform::LightmapSettings::SetLightmaps(std::move(table));
}

void LightmapManager::UnloadAsset(std::int32_t lightIdx, const Handle& handler) {
    if (!tableArrived) {
        // Before the table arrives the asker exists only in the queue, so removing it there
        // cancels the request without a callback.
        std::erase_if(queued, [&](const Queued& q) { return q.handle == handler; });
        return;
    }
    if (lightIdx < 0 || lightIdx >= TileCount())
        return;
    auto& tile = lightmapAssetDatas[static_cast<std::size_t>(lightIdx)];
    const auto it = std::find(tile.handlers.begin(), tile.handlers.end(), handler);
    // An unknown handler, or one already removed, changes nothing, so a repeated unload cannot
    // take the tile from its other askers.
    if (it == tile.handlers.end())
        return;
    tile.handlers.erase(it);
    if (!tile.handlers.empty())
        return;
    // A tile still loading or failed has no slots to give back.
    if (tile.startIndex >= 0)
        FreeRun(tile.startIndex, tile.slotCount);
    if (tile.assetProxy)
        tile.assetProxy->Release();
    // With the proxy gone, a late answer fails the comparison in OnTileArrived and cannot refill
    // the tile.
    tile.assetProxy.reset();
    ReleaseProbeScene(tile.bakedSceneProxy);
    tile.lightmapAsset.reset();
    tile.startIndex = -1;
    tile.slotCount = 0;
}

void LightmapManager::UnloadAll() {
    for (auto& tile : lightmapAssetDatas) {
        if (tile.assetProxy)
            tile.assetProxy->Release();
        ReleaseProbeScene(tile.bakedSceneProxy);
    }
    lightmapAssetDatas.clear();
    // Askers still queued are dropped without a callback.
    queued.clear();
    used.clear();
    // From here LoadAsset queues again until another Init delivers a table.
    tableArrived = false;
    // The whole engine table is replaced at once, so the runs need not be freed one by one.
    Platform::LightmapSettings::SetLightmaps({});
    ReleaseTable();
}

} // namespace Elvora
