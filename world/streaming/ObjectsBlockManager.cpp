/*
 * Keeps the list of live object blocks for a scene, updates them each tick and removes those that
 * report themselves out of range. Init stores the grid, offset and performance level, and must
 * come before OnLoadScene, which builds the scene roots from them and queues the root block.
 * During Update, blocks call back into AddBlock, whose results wait in a second list until the
 * pass is over. OnUnloadScene tears all of this down so another scene can be loaded.
 */
#include "world/streaming/ObjectsBlockManager.h"

#include <string>

#include "engine/assets/AssetProxy.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "world/config/BigWorldPaths.h"
#include "world/config/PVSConvert.h"
#include "world/streaming/BigWorldManager.h"

namespace Elvora {

// The two hooks are installed with the instance, on first use. They call Instance() when invoked,
// not while the static is still being initialised, which would re-enter its initialiser.
const std::shared_ptr<ObjectsBlockManager>& ObjectsBlockManager::Shared() {
    static const std::shared_ptr<ObjectsBlockManager> instance = [] {
        auto m = std::make_shared<ObjectsBlockManager>();
        BigWorldActorProxy::GetBlockRoot = [](std::int16_t index) { return Instance().GetBlockRoot(index); };
        BigWorldActorProxy::GetPerformanceLevel = [] { return Instance().GetPerformanceLevel(); };
        return m;
    }();
    return instance;
}

void ObjectsBlockManager::Init(const TerrainBlockData& config, ArtCode::TATools::PerformanceLevel level) {
    worldOffset = config.offset;
    blockSize = config.blockSize;
    blockCount = {config.blockCountX, config.blockCountZ};
    curPerformanceLevel = level;
}

void ObjectsBlockManager::OnLoadScene(const TerrainBlockData& config, ArtCode::TATools::PerformanceLevel,
                                      const std::function<void()>& onPersistentRootLoaded) {
    // Only the scene name is taken from config here; the offset and block counts are those kept by
    // Init.
    const std::string path = BigWorldPaths::PersistentRoot(config.sceneName);
    persistentRef = ElvoraEngine::AssetProxy::AssetLoadAsync(
        path, "SceneObject",
        [this, path, onPersistentRootLoaded](std::shared_ptr<ElvoraEngine::IAssetRef> asset, std::any) {
            // A missing asset or one that isn't a scene object ends the callback early, without a
            // persistent root and without calling onPersistentRootLoaded.
            auto templ = asset ? std::dynamic_pointer_cast<Platform::SceneObject>(asset->AssetObject()) : nullptr;
            if (!templ)
                return;
            Platform::Log::Info("loaded " + path + ", " + templ->GetName());
            persistentRoot = Platform::Object::Instantiate(templ);
            persistentRoot->SetName(kPersistentRootName);
            if (onPersistentRootLoaded)
                onPersistentRootLoaded();
        },
        {});
    auto root = Platform::SceneObject::Create("ObjectRoot");
    root->GetTransform()->SetPosition(worldOffset);
    objectsRoot = root->GetTransform();
    blockRoots.clear();
    // The entries start null and GetBlockRoot fills them on demand. With a refused grid the list
    // stays empty, so any index falls back to objectsRoot.
    if (PVSConvert::GridFits(blockCount.x, blockCount.z))
        blockRoots.resize(static_cast<std::size_t>(blockCount.x) * static_cast<std::size_t>(blockCount.z));
    else // objects of such a grid are parented under "ObjectRoot" itself
        Platform::Log::Error(std::string(kBadGrid) + std::to_string(blockCount.x) + " x " +
                             std::to_string(blockCount.z));
    objectsBlocks.clear();
    newObjectsBlocks.clear();
    visibleBlock.clear();
    objectsBlocks.push_back(std::make_unique<ObjectsBlock>(0, BigWorldPaths::RootObjectBlock(config.sceneName)));
}

// Streaming follows the player position; the camera position and clip distance are not used.
void ObjectsBlockManager::Update(const TerrainBlockData&, Platform::Vector3 playerPos, Platform::Vector3, float) {
    Update(playerPos);
}

void ObjectsBlockManager::Update(Platform::Vector3 viewPosition) {
    for (std::size_t i = 0; i < objectsBlocks.size(); ++i) {
        ObjectsBlock& block = *objectsBlocks[i];
        block.Update(viewPosition);
        if (block.IsVisible())
            continue;
        // The id is read before the erase below, which destroys the block that the reference
        // points to.
        block.Release();
        visibleBlock.erase(block.BlockID());
        objectsBlocks.erase(objectsBlocks.begin() + static_cast<std::ptrdiff_t>(i));
        // At i = 0 this wraps to the largest size_t and the loop's ++i brings it back to 0, which
        // is well defined for unsigned types.
        --i; // the next block now sits at i
    }
    // Joined after the loop so that the list being walked doesn't grow. The moved-from pointers
    // are null and are then cleared.
    for (auto& b : newObjectsBlocks)
        objectsBlocks.push_back(std::move(b));
    newObjectsBlocks.clear();
}

// Constructing the block already requests its data, so loading starts before its first Update.
void ObjectsBlockManager::AddBlock(const BigWorldObjectsSubBlockInfo& subBlock) {
    newObjectsBlocks.push_back(std::make_unique<ObjectsBlock>(subBlock.blockId, subBlock.assetPath));
    visibleBlock.insert(subBlock.blockId);
}

void ObjectsBlockManager::SwitchHLODProxyEnable(bool enable) {
    // Set before the loop, because the blocks read this flag and not their argument.
    HLODClusterProxy::IsUseHLODProxy = enable;
    for (auto& b : objectsBlocks)
        if (b->IsVisible())
            b->SwitchHLODProxyEnable(enable);
}

std::int16_t ObjectsBlockManager::GetActorBlockIndex(std::uint32_t guid) const {
    return PVSConvert::BlockGridIndex(guid, blockCount.x);
}

std::shared_ptr<Platform::Transform> ObjectsBlockManager::GetBlockRoot(std::int16_t blockIndex) {
    // The column count is tested too, since it is the divisor below.
    if (blockIndex < 0 || static_cast<std::size_t>(blockIndex) >= blockRoots.size() || blockCount.x <= 0)
        return objectsRoot;
    auto& entry = blockRoots[static_cast<std::size_t>(blockIndex)];
    if (!entry) {
        // Row-major index: with 4 columns, index 6 gives x = 2, z = 1, and a block size of 100
        // puts the root 200 along x and 100 along z from the world offset.
        const std::int32_t x = blockIndex % blockCount.x, z = blockIndex / blockCount.x;
        auto object = Platform::SceneObject::Create("objects_" + std::to_string(x) + std::to_string(z));
        entry = object->GetTransform();
        entry->SetParent(objectsRoot, true);
        entry->SetPosition({worldOffset.x + static_cast<float>(blockSize.x * x), worldOffset.y,
                            worldOffset.z + static_cast<float>(blockSize.z * z)});
    }
    return entry;
}

void ObjectsBlockManager::UpdatePerformanceLevel(ArtCode::TATools::PerformanceLevel level) {
    curPerformanceLevel = level;
}

void ObjectsBlockManager::OnUnloadScene() {
    // The instance is destroyed before the reference to the asset it was made from is released.
    if (persistentRoot)
        Platform::Object::Destroy(persistentRoot);
    persistentRoot.reset();
    if (persistentRef)
        persistentRef->Release();
    persistentRef.reset();
    // Blocks release their actors while the roots those are parented under still exist.
    for (auto& b : objectsBlocks)
        b->Release();
    objectsBlocks.clear();
    newObjectsBlocks.clear();
    visibleBlock.clear();
    if (objectsRoot)
        Platform::Object::Destroy(objectsRoot->GetSceneObject());
    objectsRoot.reset();
    blockRoots.clear();
}

} // namespace Elvora
