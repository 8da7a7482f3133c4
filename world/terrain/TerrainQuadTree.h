// world/terrain/TerrainQuadTree.h
//
// The terrain's level-of-detail quadtree. TerrainQuadBlock — one node: which of its own tile, its children or
// nothing it shows (double-buffered, so a coarse tile stays on screen until every replacing tile of its batch has
// arrived and then all switch in one step), its tile object and load, its lightmap request and its splat-layer
// material. SubTerrainProxies — the batch load of the tiles that replace a shown block; releasing it (a newer
// decision) gives back its loads as they arrive, shows none of its tiles and lets go of the lightmaps it asked
// for. TerrainQuadTreeManager — the process's one tree: built when the scene's terrain runtime asset arrives,
// re-evaluated only when the viewer leaves the buffered regions, tiles placed under "TerrainRoot" at their
// template's position relative to it (single tiles and batches alike), and emptied by OnUnloadScene. A runtime
// asset of the wrong type or shape is logged and nothing is built. TerrainLightmapInfo — the baked lightmap
// entry a tile carries.
// Threads: main thread only; loads complete on the main thread.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/Material.h"
#include "world/config/IBigWorldStreamer.h"
#include "world/config/TerrainBlockData.h"
#include "world/lightmap/LightmapManager.h"
#include "world/terrain/TerrainLODData.h"
#include "world/terrain/TerrainShapes.h"

namespace ElvoraEngine {
class AssetProxy;
class IAssetRef;
} // namespace ElvoraEngine

namespace Platform {
class MeshRenderer;
class SceneObject;
class Transform;
} // namespace Platform

namespace Elvora {

class TerrainQuadTreeManager;

enum class TerrainLoadType : std::int32_t { None = 0, Self = 1, Child = 2 };

class TerrainLightmapInfo : public Platform::Component {
public:
    void AddLightmapIndex(std::int32_t) {}
    void SetScaleOffset(std::int32_t, Platform::Vector4) {}

    std::int32_t lightmapIndex = -1;
    Platform::Vector4 lightmapScaleOffset{1, 1, 0, 0};
    bool isStarted = false;
    std::int32_t indexToAdd = -1;
};

class TerrainQuadBlock;
using BlockPtr = std::shared_ptr<TerrainQuadBlock>;

class SubTerrainProxies : public std::enable_shared_from_this<SubTerrainProxies> {
public:
    // Loads the listed tiles; when the last arrives, places them all and runs `callback`.
    void UnloadTerrainAsync(std::function<void()> callback);
    void Release();

    bool enable = false;
    std::int32_t count = 0;
    std::optional<std::vector<BlockPtr>> subblocks;

private:
    void OnArrived(const std::string& path, const std::shared_ptr<ElvoraEngine::IAssetRef>& asset);

    std::map<std::string, std::shared_ptr<ElvoraEngine::IAssetRef>> assets;
    std::map<std::string, std::shared_ptr<ElvoraEngine::AssetProxy>> proxies;
    std::function<void()> done;
};

class TerrainQuadBlock : public std::enable_shared_from_this<TerrainQuadBlock> {
public:
    static constexpr int QT_NODE_CAPACITY = 4;
    static constexpr const char* kNoRenderer = "TerrainQuadBlock: tile has no mesh renderer: ";
    static constexpr const char* kNotATile = "TerrainQuadBlock: tile asset is not an object template: ";

    TerrainQuadBlock(TerrainQuadTreeManager& manager, std::int32_t level, Int2 blockVector);

    std::int32_t Lod() const;
    std::int32_t LevelBlockCount() const { return 1 << (level - 1); }
    std::int32_t BlockIndex() const { return blockVector.x + (blockVector.z << (level - 1)); }
    bool CannotLoad() const;
    bool IsLeaf() const { return !children; }
    std::shared_ptr<Platform::Material> BaseMat();
    std::string AssetPath() const;

    TerrainLoadType LoadType() const { return loadTypeBuffer[static_cast<std::size_t>(bufferIndex)]; }
    void SetLoadType(TerrainLoadType t) { loadTypeBuffer[static_cast<std::size_t>(bufferIndex)] = t; }
    void SetLoadTypeAsync(TerrainLoadType t) { loadTypeBuffer[static_cast<std::size_t>((bufferIndex + 1) % 2)] = t; }
    void SwitchBuffer() { bufferIndex = (bufferIndex + 1) % 2; }
    static void SwitchBuffer(const BlockPtr& qt);
    void ClearLoadTypeBuffer() { loadTypeBuffer = {TerrainLoadType::None, TerrainLoadType::None}; }

    TerrainLoadType CalcLoadType(const Rectangle& nearField, const IIntersect& farField, Rectangle& rect) const;
    // The immediate decision, and the deferred one below a shown block.
    void LoadTerrain(const Rectangle& nearField, const IIntersect& farField);
    void LoadTerrain(const Rectangle& nearField, const IIntersect& farField, std::vector<BlockPtr>& blocksToLoad);
    void UnloadTerrain();
    void UnloadChildren();
    // Sets the pending slot of this block and every block below it to None.
    void ClearPending();
    void CollectSLBlock(const Rectangle& rect, const Rectangle& nearField);
    void SwitchSLMat();
    void AfterTerrainLoad();
    void OnLightmapLoad();
    void LightmapCb();
    void OnLightmapUnload();
    void OnTerrainLoad(std::function<void()> callback);
    void OnTerrainUnload();
    // Places the template under the terrain root at its own position relative to the root.
    void PlaceTile(const std::shared_ptr<Platform::SceneObject>& templ);

    std::int32_t level;
    Int2 blockVector;
    std::shared_ptr<Platform::SceneObject> terrainObject;
    std::shared_ptr<Platform::Material> defaultMat;
    std::int32_t bufferIndex = 0;
    std::array<TerrainLoadType, 2> loadTypeBuffer{TerrainLoadType::None, TerrainLoadType::None};
    std::shared_ptr<ElvoraEngine::AssetProxy> assetProxy;
    std::unique_ptr<std::array<BlockPtr, QT_NODE_CAPACITY>> children;
    std::shared_ptr<SubTerrainProxies> subTerrainProxies;
    LightmapManager::Handle lightmapHandler;
    std::int32_t lightmapIdx = -1;
    std::optional<std::vector<std::pair<std::shared_ptr<Platform::MeshRenderer>, int>>> lightmapIndexMap;

private:
    std::shared_ptr<Platform::MeshRenderer> TileRenderer() const;

    TerrainQuadTreeManager& manager;
};

class TerrainQuadTreeManager : public IBigWorldStreamer {
public:
    static constexpr const char* kRuntimeSuffix = "_terrainRuntime.asset";
    static constexpr const char* kTilePrefix = "SLTerrain3";
    static constexpr const char* kRootName = "TerrainRoot";
    static constexpr const char* kWrong = "wrong";
    static constexpr const char* kBadRuntime = "TerrainQuadTreeManager: terrain runtime asset refused: ";

    static TerrainQuadTreeManager& Instance();
    static std::shared_ptr<TerrainQuadTreeManager> Shared();

    void OnLoadScene(const TerrainBlockData& levelTemplate);
    void Update(Platform::Vector3 viewPostion, float farViewDistance);
    void OnUnloadScene() override;
    void SetLowQuality(bool low) { lowQulaity = low; }
    static std::shared_ptr<Platform::Transform> TerrainRoot() { return terrainRoot; }
    void DebugQuadTree(Platform::Vector2 position, float y);

    // The big-world manager's calls.
    void OnLoadScene(const TerrainBlockData& config, ArtCode::TATools::PerformanceLevel level,
                     const std::function<void()>& onPersistentRootLoaded) override;
    void Update(const TerrainBlockData& config, Platform::Vector3 playerPos, Platform::Vector3 cameraPos,
                float clipDistance) override;

    float GetLevelBlockSize(std::int32_t level) const;
    static Rectangle ConvertBlockVectorToRect(Int2 v, float size);
    Int2 CalcBlockVectorInLevel(Platform::Vector2 position, std::int32_t level) const;
    void UpdateTerrainQuadTree(const Rectangle& nearField, const IIntersect& farField);
    static std::string RuntimeAssetPath(const std::string& sceneName);

    // What streamed since the scene began: tiles instantiated, coarse tiles replaced by their batches, tiles
    // destroyed; and how many quadtree rebuilds ran.
    struct Counts {
        int tilesLoaded = 0;
        int tilesSwapped = 0;
        int tilesReleased = 0;
        int rebuilds = 0;
    };
    Counts counts;

    Platform::Vector3 terrainOffsetPosition;
    std::string sceneName;
    float leafBlockSize = 0;
    std::int32_t minLOD = 0;
    std::int32_t maxLOD = -1;
    std::int32_t depth = 0;
    Int2 blockCount;
    std::int32_t lightmapCount = 0;
    float nearCoe = 1;
    float farCoe = 1;
    bool initSceneDone = false;
    static inline std::shared_ptr<Platform::Transform> terrainRoot;
    std::optional<Rectangle> centralRegion;
    std::optional<Circle> viewRegion;
    BlockPtr terrainQuadTreeRoot;
    std::optional<std::map<std::int32_t, BlockPtr>> gatherBlocks;
    bool useDynamicSL = true;
    std::int32_t slMatCnt = 0;
    std::shared_ptr<ElvoraEngine::AssetProxy> configProxy;
    TerrainLODSetting terrainLODSetting;
    bool lowQulaity = false;

private:
    void OnRuntimeArrived(const std::shared_ptr<Platform::Object>& asset, const std::string& path);
    BlockPtr Build(std::int32_t level, Int2 v);
    void ResetFields();

    TerrainBlockData levelTemplate;
    std::uint64_t sceneToken = 0;
};

} // namespace Elvora
