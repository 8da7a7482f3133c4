// world/lightmap/LightmapManager.h
//
// LightmapManager — loads a world's lightmap tiles on demand and places each tile's lightmaps in the scene's
// lightmap table. A tile loads once, when its first asker comes; every asker waiting for it is told, in asking
// order, the one start index of the tile's run in the table; the tile unloads when its last asker lets go, and its
// run is freed. A new tile takes the first freed run that fits, else goes at the end, and free slots at the end
// are cut off, so the table does not grow over a long run. Requests made before the tile table has arrived are
// queued and served when it arrives; only the latest Init's table counts, and none that answers after UnloadAll.
// A table whose grid is negative or past 65536 tiles is logged and has no tiles. A tile index outside the grid
// (other than -1, "no tile"), a tile that fails to load or is not a tile asset: logged and answered with start
// index -1; the rest streams.
// Main thread only; asset completions arrive on the main thread.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/json/JsonFields.h"

namespace ElvoraEngine {
class AdditiveSceneProxy;
class AssetProxy;
} // namespace ElvoraEngine

namespace Elvora {

struct BlockLightmap {
    std::shared_ptr<Platform::Object> lightmapColor;
    std::shared_ptr<Platform::Object> lightmapDir;
    std::shared_ptr<Platform::Object> shadowMask;
};

// One lightmap tile asset.
class BlockLightmapData : public Platform::Object {
public:
    using Object::Object;
    std::vector<BlockLightmap> lightmapList;
};

// The lightmap table asset of a world.
class LightmapBlockData : public Platform::Object {
public:
    using Object::Object;
    std::string sceneName;
    std::vector<std::int32_t> lightmapInfo;
    std::int32_t lightmapCountX = 1;
    std::int32_t lightmapCountZ = 1;
    std::vector<std::string> lightProbeScenePaths;
};

// The light-probe scenes of a bake, as the bake lists them; not read at run time (a RecordAsset in bundles).
struct LightProbeSceneData {
    std::vector<std::string> lightProbeScenePath;
    static constexpr auto Fields() {
        return std::make_tuple(
            Platform::MakeJsonField("lightProbeScenePath", &LightProbeSceneData::lightProbeScenePath));
    }
};

class LightmapManager {
public:
    static constexpr const char* kLoaded = "LoadLightmapAsset : {0}, lightmapStartIndex : {1}";
    static constexpr const char* kAddFailed = "LoadLightmapAsset : AddLightmap Failed, {0},{1},{2}";
    static constexpr const char* kOutsideGrid = "LightmapManager: tile index outside the lightmap grid: ";
    static constexpr const char* kTileFailed = "LightmapManager: lightmap tile did not load: ";
    static constexpr const char* kTableFailed = "LightmapManager: lightmap table did not load: ";
    static constexpr const char* kBadGrid = "LightmapManager: lightmap grid out of range, no tiles: ";
    static constexpr std::int64_t kMaxTiles = 1 << 16;

    struct LightmapHandler {
        std::int32_t startIndex = -1;
        std::function<void(std::any)> callback;
        std::any param;
        bool isLoaded = false;
    };
    using Handle = std::shared_ptr<LightmapHandler>;

    struct LightmapAssetData {
        std::shared_ptr<BlockLightmapData> lightmapAsset;
        std::int32_t startIndex = -1;
        std::string assetPath;
        std::shared_ptr<ElvoraEngine::AssetProxy> assetProxy;
        std::vector<Handle> handlers;
        std::string bakedScenePath;
        // The tile's light-probe scene, loaded additively with the tile and released with it; the probe data is
        // rebuilt when it has loaded and when it has gone.
        std::shared_ptr<ElvoraEngine::AdditiveSceneProxy> bakedSceneProxy;
        std::int32_t slotCount = 0;
    };

    static LightmapManager& Instance();

    void Init(const std::string& sceneName);
    void Init(const LightmapBlockData& levelTemplate);
    Handle LoadAsset(std::int32_t lightIdx, std::function<void(std::any)> callback = {}, std::any param = {});
    void UnloadAsset(std::int32_t lightIdx, const Handle& handler);
    void UnloadAll();

    bool HasTable() const { return tableArrived; }
    std::int32_t TileCount() const { return static_cast<std::int32_t>(lightmapAssetDatas.size()); }
    const LightmapAssetData* Tile(std::int32_t index) const;

private:
    struct Queued {
        std::int32_t lightIdx;
        Handle handle;
    };
    void Serve(std::int32_t lightIdx, const Handle& handle);
    void LoadTile(std::int32_t index);
    void OnTileArrived(std::int32_t index, const std::shared_ptr<ElvoraEngine::AssetProxy>& proxy,
                       std::shared_ptr<Platform::Object> asset);
    void OnTileFailed(std::int32_t index, const std::shared_ptr<ElvoraEngine::AssetProxy>& proxy);
    std::int32_t AddToTable(const BlockLightmapData& tile);
    void FreeRun(std::int32_t start, std::int32_t count);
    static void Answer(const std::vector<Handle>& handlers, std::int32_t start);
    void ReleaseTable();

    std::shared_ptr<ElvoraEngine::AssetProxy> lightmapBlockDataProxy;
    std::int32_t lightmapCountX = 0;
    std::int32_t lightmapCountZ = 0;
    std::vector<LightmapAssetData> lightmapAssetDatas;
    bool tableArrived = false;
    std::vector<Queued> queued;
    // Which slots of the scene's table a tile of this manager holds.
    std::vector<bool> used;
    static inline bool init = false;
};

} // namespace Elvora
