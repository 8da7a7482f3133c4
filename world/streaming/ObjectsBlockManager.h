// world/streaming/ObjectsBlockManager.h
//
// ObjectsBlockManager — the list of loaded object blocks, starting with the world's root block, and the scene
// objects loaded objects are parented under ("ObjectRoot" at the world offset, one "objects_{x}{z}" root per grid
// block, made on demand) and the persistent root. Each tick it updates every block in load order and drops those
// that went out of range without skipping the block after a removed one; blocks added during a tick are first
// updated at the next. The root block's id is never among the visible blocks. It is the object-block sub-manager
// the big-world manager drives, and it tells the actor proxies their block roots and performance level.
// Main thread only.
#pragma once
#include <memory>
#include <set>
#include <vector>

#include "world/config/IBigWorldStreamer.h"
#include "world/streaming/ObjectsBlock.h"

namespace Platform {
class SceneObject;
class Transform;
} // namespace Platform

namespace Elvora {

class ObjectsBlockManager : public IBigWorldStreamer {
public:
    static constexpr const char* kPersistentRootName = "PersistentRoot";
    static constexpr const char* kBadGrid = "ObjectsBlockManager: block grid out of range, no block roots: ";

    static ObjectsBlockManager& Instance() { return *Shared(); }
    static const std::shared_ptr<ObjectsBlockManager>& Shared();

    void Init(const TerrainBlockData& config, ArtCode::TATools::PerformanceLevel level) override;
    void OnLoadScene(const TerrainBlockData& config, ArtCode::TATools::PerformanceLevel level,
                     const std::function<void()>& onPersistentRootLoaded) override;
    void Update(const TerrainBlockData& config, Platform::Vector3 playerPos, Platform::Vector3 cameraPos,
                float clipDistance) override;
    void UpdatePerformanceLevel(ArtCode::TATools::PerformanceLevel level) override;
    void OnUnloadScene() override;

    void Update(Platform::Vector3 viewPosition);
    void AddBlock(const BigWorldObjectsSubBlockInfo& subBlock);
    bool IsBlockVisible(std::int32_t blockId) const { return visibleBlock.count(blockId) != 0; }
    void SwitchHLODProxyEnable(bool enable);
    std::int16_t GetActorBlockIndex(std::uint32_t guid) const;
    std::shared_ptr<Platform::Transform> GetBlockRoot(std::int16_t blockIndex);
    ArtCode::TATools::PerformanceLevel GetPerformanceLevel() const { return curPerformanceLevel; }

    const std::vector<std::unique_ptr<ObjectsBlock>>& Blocks() const { return objectsBlocks; }
    const std::shared_ptr<Platform::SceneObject>& PersistentRoot() const { return persistentRoot; }
    const std::shared_ptr<Platform::Transform>& ObjectsRoot() const { return objectsRoot; }

private:
    Platform::Vector3 worldOffset;
    Int2 blockSize;
    Int2 blockCount;
    std::shared_ptr<Platform::Transform> objectsRoot;
    std::vector<std::shared_ptr<Platform::Transform>> blockRoots;
    std::shared_ptr<Platform::SceneObject> persistentRoot;
    std::shared_ptr<ElvoraEngine::AssetProxy> persistentRef;
    std::vector<std::unique_ptr<ObjectsBlock>> objectsBlocks;
    std::vector<std::unique_ptr<ObjectsBlock>> newObjectsBlocks;
    std::set<std::int32_t> visibleBlock;
    ArtCode::TATools::PerformanceLevel curPerformanceLevel = ArtCode::TATools::PerformanceLevel::VeryHigh;
};

} // namespace Elvora
