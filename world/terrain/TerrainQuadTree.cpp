/*
 * Streams terrain tiles as a quadtree around the viewer. OnLoadScene asks for the runtime asset,
 * OnRuntimeArrived builds the tree from it, and Update then walks the tree each time the viewer
 * leaves the remembered regions. In that walk a block shows its own tile, leaves the area to its
 * children or shows nothing; a shown tile gives way to finer ones only through a batch that waits
 * for them all. Leaf blocks gathered on the way are handed to SLMaterialManager for their
 * materials. Loads finish later, so tile callbacks hold weak pointers and the runtime load is
 * matched by a token.
 */
#include "world/terrain/TerrainQuadTree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/assets/AssetProxy.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/DebugLines.h"
#include "platform/render/Renderer.h"
#include "world/config/BigWorldPaths.h"
#include "world/terrain/SLMaterialManager.h"

namespace Elvora {

namespace {

using ElvoraEngine::AssetProxy;

constexpr const char* kTemplateType = "SceneObject";

// Null means either that nothing arrived or that the asset is not a scene object; callers treat
// both as a failed tile.
std::shared_ptr<Platform::SceneObject> TemplateOf(const std::shared_ptr<ElvoraEngine::IAssetRef>& asset) {
    return asset ? std::dynamic_pointer_cast<Platform::SceneObject>(asset->AssetObject()) : nullptr;
}

} // namespace

// ---- batches

void SubTerrainProxies::UnloadTerrainAsync(std::function<void()> callback) {
    // The loop walks a copy, so a Release that resets subblocks in the middle of it cannot pull
    // the list away.
    const std::vector<BlockPtr> blocks = subblocks.value_or(std::vector<BlockPtr>{});
    // The full total is set before the first request, so no arrival can bring the count to zero
    // while other tiles have yet to be asked for.
    count = static_cast<std::int32_t>(blocks.size());
    enable = true;
    done = std::move(callback);
    // A weak pointer lets a batch that its block has dropped go away instead of being kept alive
    // by its own loads.
    std::weak_ptr<SubTerrainProxies> self = weak_from_this();
    for (const BlockPtr& block : blocks) {
        block->OnLightmapLoad();
        const std::string path = block->AssetPath();
        proxies[path] =
            AssetProxy::AssetLoadAsync(path, kTemplateType,
                                       [self, path](std::shared_ptr<ElvoraEngine::IAssetRef> asset, std::any) {
                                           if (auto me = self.lock())
                                               me->OnArrived(path, asset);
                                       },
                                       {});
    }
    // Nothing to wait for: the replacing set is empty, so the swap happens now.
    if (count == 0 && done)
        std::exchange(done, nullptr)();
}

void SubTerrainProxies::OnArrived(const std::string& path, const std::shared_ptr<ElvoraEngine::IAssetRef>& asset) {
    // Release clears this flag, so a tile that arrives for a cancelled batch changes nothing.
    if (!enable)
        return;
    --count;
    assets[path] = asset;
    // Nothing is placed before the last arrival: with three tiles the count goes 3, 2, 1, 0, and
    // the third call places all of them together.
    if (count > 0)
        return;
    const std::vector<BlockPtr> blocks = subblocks.value_or(std::vector<BlockPtr>{});
    for (const BlockPtr& block : blocks) {
        const std::string blockPath = block->AssetPath();
        auto proxy = proxies[blockPath];
        // A block may still hold the proxy of an earlier load of its own; that one is given back
        // before the batch's proxy takes its place.
        if (block->assetProxy && block->assetProxy != proxy)
            block->assetProxy->Release();
        block->assetProxy = proxy;
        const auto templ = TemplateOf(assets[blockPath]);
        // One bad tile does not stop the batch. The others are placed and the callback still runs,
        // so the coarse tile goes and this block's area stays without one.
        if (!templ) {
            Platform::Log::Error(TerrainQuadBlock::kNotATile + blockPath);
            continue;
        }
        if (!block->terrainObject)
            block->PlaceTile(templ);
        block->AfterTerrainLoad();
    }
    assets.clear();
    // The blocks own the proxies now. The map must be empty before the callback runs, because the
    // callback ends in Release on this batch, which would otherwise give back the proxies of tiles
    // just placed.
    proxies.clear();
    // The callback is moved out before it is called, since Release sets done to null while it runs
    // and would destroy the function in the middle of its own call.
    if (done)
        std::exchange(done, nullptr)();
}

void SubTerrainProxies::Release() {
    // Loads still on their way are given back as they arrive; arrived ones now. None of the tiles is shown.
    for (auto& [path, proxy] : proxies)
        if (proxy)
            proxy->Release();
    proxies.clear();
    assets.clear();
    // The lightmaps asked for blocks that never got their tile go back too, or those lightmap tiles would stay.
    if (subblocks)
        for (const BlockPtr& block : *subblocks)
            if (!block->terrainObject)
                block->OnLightmapUnload();
    subblocks.reset();
    enable = false;
    count = -1;
    done = nullptr;
}

// ---- blocks

TerrainQuadBlock::TerrainQuadBlock(TerrainQuadTreeManager& m, std::int32_t lvl, Int2 v)
    : level(lvl), blockVector(v), manager(m) {
    const TerrainLODSetting& s = manager.terrainLODSetting;
    const std::int32_t lod = Lod();
    // Blocks coarser than MaxSLMatLOD carry no lightmap, and the -1 turns OnLightmapLoad and
    // OnLightmapUnload into no-ops for them.
    if (lod > s.MaxSLMatLOD) {
        lightmapIdx = -1;
        return;
    }
    // Maps the block onto a grid of lightmapCount by lightmapCount lightmap tiles, row by row
    // along z. With RootLOD 5, lod 2 and lightmapCount 2, there are 8 blocks a side and 4 per
    // lightmap tile, so block (5, 6) gets 1 + 1 * 2 = 3.
    const std::int32_t n = 1 << (s.RootLOD - lod);
    const std::int32_t per = manager.lightmapCount == 0 ? 0 : n / manager.lightmapCount;
    // The divisor is 0 when there are no lightmap tiles or more of them than blocks on a side;
    // each block of the level then gets index 0.
    const auto div = [](std::int32_t a, std::int32_t b) { return b == 0 ? 0 : a / b; };
    lightmapIdx = div(v.x, per) + div(v.z, per) * manager.lightmapCount;
}

// Levels count up from the root at 1 while LODs count down. With RootLOD 5 and MinLOD 2 the depth
// is 4, so level 1 is LOD 5 and level 4 is LOD 2.
std::int32_t TerrainQuadBlock::Lod() const {
    return manager.depth + manager.minLOD - level;
}

// The same as Lod() > maxLOD: such blocks are too coarse to have a tile. With depth 4, minLOD 2
// and maxLOD 4, only level 1 is affected.
bool TerrainQuadBlock::CannotLoad() const {
    return level < manager.depth + manager.minLOD - manager.maxLOD;
}

std::shared_ptr<Platform::MeshRenderer> TerrainQuadBlock::TileRenderer() const {
    return terrainObject ? terrainObject->GetComponentInChildren<Platform::MeshRenderer>(true) : nullptr;
}

// Remembers the material the tile came with. Other methods compare the renderer's material with it
// to tell whether a splat material is on, so it has to be taken before the first switch.
std::shared_ptr<Platform::Material> TerrainQuadBlock::BaseMat() {
    if (!defaultMat && terrainObject)
        if (const auto renderer = TileRenderer())
            defaultMat = renderer->GetSharedMaterial();
    return defaultMat;
}

std::string TerrainQuadBlock::AssetPath() const {
    char index[16];
    // File numbers start at 1 and have at least two digits: index 0 becomes 01 and index 99
    // becomes 100.
    std::snprintf(index, sizeof index, "%02d", BlockIndex() + 1);
    return std::string(TerrainQuadTreeManager::kTilePrefix) + manager.sceneName + "_" + index + "_LOD" +
           std::to_string(Lod()) + ".prefab";
}

void TerrainQuadBlock::SwitchBuffer(const BlockPtr& qt) {
    if (!qt)
        return;
    qt->SwitchBuffer();
    if (qt->children)
        for (const BlockPtr& child : *qt->children)
            SwitchBuffer(child);
}

TerrainLoadType TerrainQuadBlock::CalcLoadType(const Rectangle& nearField, const IIntersect& farField,
                                               Rectangle& rect) const {
    rect = TerrainQuadTreeManager::ConvertBlockVectorToRect(blockVector, manager.GetLevelBlockSize(level));
    // Coarser blocks test a larger area and so split earlier. The factor is 1 on the two finest
    // levels, 2 at depth - 2, 2.5 at depth - 3, and it stays below 3 however far up the block is.
    const float f = std::max(2.0f - std::ldexp(1.0f, level - manager.depth + 2), 0.0f) + 1.0f;
    if (!farField.IntersectWith(rect))
        return TerrainLoadType::None;
    Rectangle enlarged = rect;
    enlarged.Resize(f);
    // A near block without children falls back to its own tile. A block too coarse for a tile has
    // to pass its area down whatever the distance.
    if ((enlarged.IntersectWith(nearField) && children) || CannotLoad())
        return TerrainLoadType::Child;
    return TerrainLoadType::Self;
}

// Applies the choice at once, for a block whose area is not being held by the tile of a block
// above it. The overload with a list only plans.
void TerrainQuadBlock::LoadTerrain(const Rectangle& nearField, const IIntersect& farField) {
    Rectangle rect({}, 0, 0);
    const TerrainLoadType t = CalcLoadType(nearField, farField, rect);
    if (t == TerrainLoadType::None) {
        // Only the Child state means that tiles may be showing further down, so only then is the
        // subtree walked.
        if (LoadType() == TerrainLoadType::Child) {
            UnloadTerrain();
        } else {
            OnTerrainUnload();
            ClearLoadTypeBuffer();
        }
        return;
    }
    // Each new decision cancels a batch still on its way. The own tile is still on screen then,
    // because the batch removes it only at its very end.
    if (subTerrainProxies) {
        subTerrainProxies->Release();
        subTerrainProxies = nullptr;
    }
    if (t == TerrainLoadType::Self) {
        CollectSLBlock(rect, nearField);
        if (LoadType() != TerrainLoadType::Self) {
            std::weak_ptr<TerrainQuadBlock> self = weak_from_this();
            // The type becomes Self only when the tile is there. Until then each walk comes
            // through here again, and OnTerrainLoad ignores the repeats while its proxy is held.
            OnTerrainLoad([self] {
                if (auto me = self.lock())
                    me->SetLoadType(TerrainLoadType::Self);
            });
        } else if (level == manager.depth && terrainObject) {
            // A finest-level tile that is already showing only has its material changed as the
            // near field moves over it or away.
            const auto renderer = TileRenderer();
            if (!renderer)
                return;
            if (rect.IntersectWith(nearField)) {
                if (renderer->GetSharedMaterial() == BaseMat()) {
                    // No material yet means the block stays out of slMatCnt. The count then falls
                    // short of the gathered blocks, and UpdateTerrainQuadTree sends a request.
                    if (auto mat = SLMaterialManager::Instance()->ReqMaterial(BlockIndex())) {
                        renderer->SetSharedMaterial(mat);
                        ++manager.slMatCnt;
                        LightmapCb();
                    }
                } else {
                    ++manager.slMatCnt;
                }
            } else if (renderer->GetSharedMaterial() != BaseMat()) {
                renderer->SetSharedMaterial(BaseMat());
                OnLightmapUnload();
            }
        }
        return;
    }
    if (LoadType() == TerrainLoadType::Self) {
        // The own tile stays on screen until every replacing tile has arrived; then all switch at once.
        std::vector<BlockPtr> blocks;
        // This overload loads nothing; it fills in the pending types and collects the blocks that
        // need tiles.
        for (const BlockPtr& child : *children)
            child->LoadTerrain(nearField, farField, blocks);
        // The batch is stored before it starts, because the callback reaches it through this
        // member when it cleans up.
        subTerrainProxies = std::make_shared<SubTerrainProxies>();
        subTerrainProxies->subblocks = std::move(blocks);
        SetLoadTypeAsync(TerrainLoadType::Child);
        std::weak_ptr<TerrainQuadBlock> self = weak_from_this();
        // An empty batch runs its callback inside the call, and OnTerrainUnload then clears the
        // member. The local pointer keeps the batch alive until the call returns.
        auto batch = subTerrainProxies;
        batch->UnloadTerrainAsync([self] {
            auto me = self.lock();
            if (!me)
                return;
            // By now the finer tiles have been placed, so removing the coarse one uncovers them.
            // The pending types of the whole subtree become current right after, which keeps the
            // recorded state in step with what is shown.
            me->OnTerrainUnload();
            ++me->manager.counts.tilesSwapped;
            SwitchBuffer(me);
        });
        return;
    }
    if (assetProxy && !terrainObject) {
        // The tile never showed: its load and the lightmap asked for it both go back.
        assetProxy->Release();
        assetProxy = nullptr;
        OnLightmapUnload();
    }
    SetLoadType(TerrainLoadType::Child);
    if (children)
        for (const BlockPtr& child : *children)
            child->LoadTerrain(nearField, farField);
}

void TerrainQuadBlock::LoadTerrain(const Rectangle& nearField, const IIntersect& farField,
                                   std::vector<BlockPtr>& blocksToLoad) {
    Rectangle rect({}, 0, 0);
    const TerrainLoadType t = CalcLoadType(nearField, farField, rect);
    // Every pending slot of the subtree is written (None too), so a flip never brings back a value left by an
    // earlier batch that was cancelled.
    SetLoadTypeAsync(t);
    if (t == TerrainLoadType::Child) {
        for (const BlockPtr& child : *children)
            child->LoadTerrain(nearField, farField, blocksToLoad);
        return;
    }
    if (children)
        for (const BlockPtr& child : *children)
            child->ClearPending();
    if (t == TerrainLoadType::Self) {
        CollectSLBlock(rect, nearField);
        blocksToLoad.push_back(shared_from_this());
    }
}

void TerrainQuadBlock::ClearPending() {
    SetLoadTypeAsync(TerrainLoadType::None);
    if (children)
        for (const BlockPtr& child : *children)
            child->ClearPending();
}

// The type must be read before the buffer is cleared, or the children would be skipped and their
// tiles would stay.
void TerrainQuadBlock::UnloadTerrain() {
    OnTerrainUnload();
    if (children && LoadType() == TerrainLoadType::Child)
        for (const BlockPtr& child : *children)
            child->UnloadTerrain();
    ClearLoadTypeBuffer();
}

void TerrainQuadBlock::UnloadChildren() {
    if (children)
        for (const BlockPtr& child : *children)
            child->UnloadTerrain();
}

// With dynamic materials only leaves touching the near field are gathered; otherwise each leaf
// that is to show its own tile is. The map is keyed by block index, so gathering a block twice
// leaves one entry.
void TerrainQuadBlock::CollectSLBlock(const Rectangle& rect, const Rectangle& nearField) {
    if (!IsLeaf())
        return;
    if (manager.useDynamicSL && !rect.IntersectWith(nearField))
        return;
    if (manager.gatherBlocks)
        (*manager.gatherBlocks)[BlockIndex()] = shared_from_this();
}

void TerrainQuadBlock::SwitchSLMat() {
    const auto renderer = TileRenderer();
    // Time has passed since the request, so the tile may be gone or already switched; both cases
    // end here.
    if (!renderer || renderer->GetSharedMaterial() != BaseMat())
        return;
    if (auto mat = SLMaterialManager::Instance()->ReqMaterial(BlockIndex())) {
        renderer->SetSharedMaterial(mat);
        LightmapCb();
    }
}

void TerrainQuadBlock::AfterTerrainLoad() {
    if (terrainObject && Lod() <= manager.terrainLODSetting.MaxSLMatLOD) {
        if (const auto renderer = TileRenderer()) {
            // This has to come before the switch below. Taken afterwards, the splat material would
            // count as the base one and the tile could never be switched back.
            defaultMat = renderer->GetSharedMaterial();
            auto mat = SLMaterialManager::Instance()->ReqMaterial(BlockIndex());
            if (mat && mat != defaultMat)
                renderer->SetSharedMaterial(mat);
            // Tile and lightmap arrive in either order. Each arrival calls LightmapCb, and the one
            // that comes second finds both and applies them.
            LightmapCb();
        } else {
            Platform::Log::Error(kNoRenderer + AssetPath());
        }
    }
    // When a coarse tile replaces finer ones, the children go only now that it is in place. The
    // type is still Child here because the callback that sets Self runs after this method;
    // swapping the two would leave the children's tiles behind.
    if (children && LoadType() == TerrainLoadType::Child)
        UnloadChildren();
}

void TerrainQuadBlock::OnLightmapLoad() {
    // A held handler stands for one request, so calling this on each walk asks only once and
    // matches the single UnloadAsset later.
    if (lightmapIdx < 0 || lightmapHandler)
        return;
    std::weak_ptr<TerrainQuadBlock> self = weak_from_this();
    lightmapHandler = LightmapManager::Instance().LoadAsset(lightmapIdx, [self](std::any) {
        if (auto me = self.lock())
            me->LightmapCb();
    });
    // A callback that ran inside LoadAsset would have found the handler still unset and done
    // nothing, so a lightmap that is already loaded is applied here.
    if (lightmapHandler && lightmapHandler->isLoaded)
        LightmapCb();
}

void TerrainQuadBlock::LightmapCb() {
    // The map doubles as the mark that the lightmap is applied. A second pass would save the
    // shifted indices as if they were the original ones.
    if (!terrainObject || !lightmapHandler || lightmapHandler->startIndex < 0 || lightmapIndexMap)
        return;
    const auto info = terrainObject->GetComponent<TerrainLightmapInfo>();
    if (!info || info->lightmapIndex < 0)
        return;
    lightmapIndexMap.emplace();
    for (const auto& renderer : terrainObject->GetComponentsInChildren<Platform::MeshRenderer>(true)) {
        lightmapIndexMap->emplace_back(renderer, renderer->GetLightmapIndex());
        if (renderer->GetMaterialCount() > 0 && renderer->GetSharedMaterial()) {
            // The tile's index is relative to its own lightmap set: 3 in a set starting at 12
            // becomes 15. Renderers without a material keep their index, though it is saved as
            // well.
            renderer->SetLightmapIndex(lightmapHandler->startIndex + info->lightmapIndex);
            renderer->SetLightmapScaleOffset(info->lightmapScaleOffset);
        }
    }
}

void TerrainQuadBlock::OnLightmapUnload() {
    if (lightmapIdx < 0)
        return;
    if (terrainObject && lightmapIndexMap)
        for (const auto& [renderer, index] : *lightmapIndexMap)
            renderer->SetLightmapIndex(index);
    lightmapIndexMap.reset();
    if (lightmapHandler) {
        LightmapManager::Instance().UnloadAsset(lightmapIdx, lightmapHandler);
        lightmapHandler = nullptr;
    }
}

void TerrainQuadBlock::OnTerrainLoad(std::function<void()> callback) {
    OnLightmapLoad();
    // With the tile already there only the follow-up work runs, and the callback is called before
    // this method returns.
    if (terrainObject || CannotLoad()) {
        AfterTerrainLoad();
        if (callback)
            callback();
        return;
    }
    // A load is under way and its own callback will finish the job; the one passed now is dropped.
    if (assetProxy)
        return;
    std::weak_ptr<TerrainQuadBlock> self = weak_from_this();
    const std::string path = AssetPath();
    assetProxy = AssetProxy::AssetLoadAsync(
        path, kTemplateType,
        [self, path, callback = std::move(callback)](std::shared_ptr<ElvoraEngine::IAssetRef> asset, std::any) {
            auto me = self.lock();
            if (!me)
                return;
            const auto templ = TemplateOf(asset);
            // On failure the callback is not called, so the load type stays what it was and any
            // finer tiles remain.
            if (!templ) {
                Platform::Log::Error(kNotATile + path);
                return;
            }
            me->PlaceTile(templ);
            me->AfterTerrainLoad();
            if (callback)
                callback();
        },
        {});
}

void TerrainQuadBlock::PlaceTile(const std::shared_ptr<Platform::SceneObject>& templ) {
    terrainObject = Platform::Object::Instantiate(templ, TerrainQuadTreeManager::TerrainRoot());
    ++manager.counts.tilesLoaded;
}

// Can be called in any state and more than once: each part is tested before it is freed and set to
// null afterwards. The instance is destroyed before the proxy of the asset it was made from is
// given back.
void TerrainQuadBlock::OnTerrainUnload() {
    // The lightmap indices go back while the tile is still there to take them.
    OnLightmapUnload();
    if (terrainObject) {
        defaultMat = nullptr;
        Platform::Object::DestroyImmediate(terrainObject);
        terrainObject = nullptr;
        ++manager.counts.tilesReleased;
    }
    if (subTerrainProxies) {
        subTerrainProxies->Release();
        subTerrainProxies = nullptr;
    }
    if (assetProxy) {
        assetProxy->Release();
        assetProxy = nullptr;
    }
}

// ---- manager

namespace {
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::World, "TerrainQuadTreeManager", [] {
        TerrainQuadTreeManager::Instance().OnUnloadScene();
        TerrainQuadTreeManager::terrainRoot = nullptr;
    });
} // namespace

// The shared instance lasts until the process ends, which is why its blocks can hold it by plain
// reference.
std::shared_ptr<TerrainQuadTreeManager> TerrainQuadTreeManager::Shared() {
    static const std::shared_ptr<TerrainQuadTreeManager> instance = std::make_shared<TerrainQuadTreeManager>();
    return instance;
}

TerrainQuadTreeManager& TerrainQuadTreeManager::Instance() {
    return *Shared();
}

std::string TerrainQuadTreeManager::RuntimeAssetPath(const std::string& scene) {
    return scene + "/" + std::string(BigWorldPaths::TerrainRuntimePath) + "/" + scene + kRuntimeSuffix;
}

void TerrainQuadTreeManager::OnLoadScene(const TerrainBlockData& config) {
    const auto rootObject = terrainRoot ? terrainRoot->GetSceneObject() : nullptr;
    // A live root is used again; one whose scene object has been destroyed is replaced by a new
    // one.
    if (!Platform::IsAlive(rootObject))
        terrainRoot = Platform::SceneObject::Create(kRootName)->GetTransform();
    terrainRoot->SetLocalPosition(config.offset);
    terrainOffsetPosition = config.offset;
    sceneName = config.sceneName;
    lightmapCount = config.lightmapCountX;
    nearCoe = 1;
    farCoe = 0.8f;
    // Kept because SLMaterialManager needs it only after the runtime asset has arrived, when
    // config may be gone.
    levelTemplate = config;
    counts = {};
    const std::string path = RuntimeAssetPath(sceneName);
    // Each load and unload raises the token. If scene 1 is left before its asset arrives, that
    // arrival carries an old number and is ignored instead of building a tree for the wrong scene.
    const std::uint64_t token = ++sceneToken;
    configProxy =
        AssetProxy::AssetLoadAsync(path, "TerrainLODData",
                                   [this, token, path](std::shared_ptr<ElvoraEngine::IAssetRef> asset, std::any) {
                                       if (token == sceneToken)
                                           OnRuntimeArrived(asset ? asset->AssetObject() : nullptr, path);
                                   },
                                   {});
}

void TerrainQuadTreeManager::OnRuntimeArrived(const std::shared_ptr<Platform::Object>& asset, const std::string& path) {
    const TerrainLODDataRead read = ReadTerrainLODData(asset, path);
    // Returning here leaves the tree unbuilt and initSceneDone untouched.
    if (!read.data) {
        Platform::Log::Error(kBadRuntime + read.error);
        return;
    }
    const TerrainLODData& data = *read.data;
    terrainLODSetting = data.setting;
    minLOD = terrainLODSetting.MinLOD;
    maxLOD = terrainLODSetting.MaxLOD;
    // With WorldSize 1024, RootLOD 5 and MinLOD 2 there are 8 leaf blocks a side; the tile size is
    // 32, a leaf is 32 << 2 = 128 wide, 8 * 128 gives 1024 again, and the depth is 4.
    const std::int32_t n = terrainLODSetting.CalcBlockCount(minLOD);
    blockCount = {n, n};
    leafBlockSize = static_cast<float>(terrainLODSetting.TileSize() << minLOD);
    depth = terrainLODSetting.RootLOD - minLOD + 1;
    useDynamicSL = data.isDynamicSL;
    // The settings above must be in place first, as the block constructor reads the depth, the
    // LODs and the lightmap count.
    terrainQuadTreeRoot = Build(1, {0, 0});
    gatherBlocks.emplace();
    std::shared_ptr<SLMaterialManager> sl;
    if (data.isDynamicSL)
        sl = std::make_shared<VariableSLMaterialManager>();
    else
        sl = std::make_shared<UnvariableSLMaterialManager>();
    SLMaterialManager::Instance() = sl;
    sl->Init(levelTemplate, data);
    // Set last, so Update does nothing until both the tree and the material manager exist.
    initSceneDone = true;
}

BlockPtr TerrainQuadTreeManager::Build(std::int32_t level, Int2 v) {
    auto block = std::make_shared<TerrainQuadBlock>(*this, level, v);
    // Low quality leaves out the finest level. Depth itself is unchanged, so the LOD numbers of
    // the remaining levels stay right.
    if (level < depth - (lowQulaity ? 1 : 0)) {
        block->children = std::make_unique<std::array<BlockPtr, TerrainQuadBlock::QT_NODE_CAPACITY>>();
        // Bit 0 of i steps along x and bit 1 along z, so block (1, 0) gets the children (2, 0),
        // (3, 0), (2, 1) and (3, 1).
        for (int i = 0; i < TerrainQuadBlock::QT_NODE_CAPACITY; ++i)
            (*block->children)[static_cast<std::size_t>(i)] = Build(level + 1, {2 * v.x + (i & 1), 2 * v.z + (i >> 1)});
    }
    return block;
}

// Doubles with each level towards the root: a leaf of 128 at depth 4 gives 1024 at level 1.
float TerrainQuadTreeManager::GetLevelBlockSize(std::int32_t level) const {
    return leafBlockSize * std::ldexp(1.0f, depth - level);
}

Rectangle TerrainQuadTreeManager::ConvertBlockVectorToRect(Int2 v, float size) {
    // The rectangle is given by its centre: block (1, 0) of size 128 is centred on (192, 64).
    return Rectangle({(static_cast<float>(v.x) + 0.5f) * size, (static_cast<float>(v.z) + 0.5f) * size}, size, size);
}

Int2 TerrainQuadTreeManager::CalcBlockVectorInLevel(Platform::Vector2 position, std::int32_t level) const {
    const float size = GetLevelBlockSize(level);
    // Rounding down rather than towards zero puts positions before the origin into negative
    // blocks: -5 with size 128 gives -1, not 0. The y of the position is the world's z.
    return {static_cast<std::int32_t>(std::floor(position.x / size)),
            static_cast<std::int32_t>(std::floor(position.y / size))};
}

void TerrainQuadTreeManager::Update(Platform::Vector3 viewPostion, float farViewDistance) {
    if (!initSceneDone)
        return;
    const Platform::Vector2 p{viewPostion.x - terrainOffsetPosition.x, viewPostion.z - terrainOffsetPosition.z};
    // The tree is left alone while the viewer stays inside both regions of the last walk, which
    // keeps small moves back and forth from reloading tiles. A changed farViewDistance alone does
    // not start a walk.
    if (centralRegion && viewRegion) {
        Rectangle central = *centralRegion;
        central.Resize(1 + nearCoe);
        Circle view = *viewRegion;
        view.Resize(farCoe);
        if (central.Contain(p) && view.Contain(p))
            return;
    }
    const float l = leafBlockSize;
    // Snaps to the nearest corner of the leaf grid: with leaves of 128, a position of 200 goes to
    // 256 and one of 180 to 128. The near field thus moves in whole blocks.
    const Platform::Vector2 centre{std::floor(p.x / l + 0.5f) * l, std::floor(p.y / l + 0.5f) * l};
    centralRegion = Rectangle(centre, l, l);
    Rectangle nearField = *centralRegion;
    nearField.Resize(4);
    viewRegion = Circle(p, farViewDistance);
    UpdateTerrainQuadTree(nearField, *viewRegion);
}

void TerrainQuadTreeManager::UpdateTerrainQuadTree(const Rectangle& nearField, const IIntersect& farField) {
    ++counts.rebuilds;
    if (!gatherBlocks)
        gatherBlocks.emplace();
    gatherBlocks->clear();
    slMatCnt = 0;
    if (terrainQuadTreeRoot)
        terrainQuadTreeRoot->LoadTerrain(nearField, farField);
    // Nothing is asked for when each gathered block already shows its splat material. With 6
    // gathered and 5 counted, the request names all 6.
    if (gatherBlocks->empty() || slMatCnt == static_cast<std::int32_t>(gatherBlocks->size()))
        return;
    std::vector<std::int32_t> indices;
    std::vector<BlockPtr> blocks;
    for (const auto& [index, block] : *gatherBlocks) {
        // A leaf that left the near field gave its lightmap back, so it is asked for again here;
        // blocks still holding one are not affected.
        block->OnLightmapLoad();
        indices.push_back(index);
        blocks.push_back(block);
    }
    // Indices and blocks are in the same order. The request holds the blocks by shared pointer, so
    // they outlive the wait, and SwitchSLMat checks again whether each one still needs the change.
    SLMaterialManager::Instance()->UpdateMatREQ(
        std::make_shared<MatRequest>(std::move(indices), std::move(blocks), [](const std::vector<BlockPtr>& list) {
            for (const BlockPtr& block : list)
                block->SwitchSLMat();
        }));
}

void TerrainQuadTreeManager::OnUnloadScene() {
    SLMaterialManager::Instance()->Unload();
    if (terrainQuadTreeRoot) {
        // The tree goes before the root object, because unloading restores lightmap indices on
        // renderers that must still exist.
        terrainQuadTreeRoot->UnloadTerrain();
        terrainQuadTreeRoot = nullptr;
    }
    if (configProxy) {
        configProxy->Release();
        configProxy = nullptr;
    }
    gatherBlocks.reset();
    if (terrainRoot) {
        if (auto object = terrainRoot->GetSceneObject())
            Platform::Object::DestroyImmediate(object);
        terrainRoot = nullptr;
    }
    // An asset still on its way for this scene now carries an old token and is ignored when it
    // arrives.
    ++sceneToken;
    ResetFields();
}

// The counts are not cleared here but at the next OnLoadScene, so they can still be read after an
// unload.
void TerrainQuadTreeManager::ResetFields() {
    terrainOffsetPosition = {};
    sceneName.clear();
    leafBlockSize = 0;
    minLOD = 0;
    maxLOD = -1;
    depth = 0;
    blockCount = {0, 0};
    lightmapCount = 0;
    nearCoe = 1;
    farCoe = 1;
    initSceneDone = false;
    centralRegion.reset();
    viewRegion.reset();
    useDynamicSL = true;
    slMatCnt = 0;
    terrainLODSetting = {};
}

void TerrainQuadTreeManager::OnLoadScene(const TerrainBlockData& config, ArtCode::TATools::PerformanceLevel level,
                                         const std::function<void()>&) {
    OnLoadScene(config);
    SetLowQuality(static_cast<std::int32_t>(level) < 3);
}

// Only the player position and the clip distance are used; the clip distance becomes the far view
// distance.
void TerrainQuadTreeManager::Update(const TerrainBlockData&, Platform::Vector3 playerPos, Platform::Vector3,
                                    float clipDistance) {
    Update(playerPos, clipDistance);
}

void TerrainQuadTreeManager::DebugQuadTree(Platform::Vector2 position, float y) {
    const Platform::Color yellow{1, 0.92156863f, 0.015686275f, 1}, white{1, 1, 1, 1}, red{1, 0, 0, 1};
    const Platform::Vector3 at{position.x, y, position.y};
    for (const Platform::Vector3 d : {Platform::Vector3{2, 0, 0}, {-2, 0, 0}, {0, 0, 2}, {0, 0, -2}})
        Platform::Debug::DrawLine(at, {at.x + d.x, at.y, at.z + d.z}, yellow);
    if (centralRegion) {
        Rectangle central = *centralRegion;
        central.Resize(1 + nearCoe);
        central.Draw(y, white);
    }
    if (viewRegion)
        viewRegion->Draw(20, y, white);
    int drawn = 0;
    std::vector<BlockPtr> stack;
    if (terrainQuadTreeRoot)
        stack.push_back(terrainQuadTreeRoot);
    while (!stack.empty()) {
        const BlockPtr block = stack.back();
        stack.pop_back();
        if (block->terrainObject) {
            ConvertBlockVectorToRect(block->blockVector, GetLevelBlockSize(block->level)).Draw(10, red);
            ++drawn;
        }
        if (block->children)
            for (const BlockPtr& child : *block->children)
                stack.push_back(child);
    }
    // Tiles are placed directly under the root, so the number found in the tree should equal its
    // child count. A difference means a tile is alive that no block knows of, or the other way
    // round.
    if (!terrainRoot || drawn != terrainRoot->ChildCount())
        Platform::Log::Error(kWrong);
}

} // namespace Elvora
