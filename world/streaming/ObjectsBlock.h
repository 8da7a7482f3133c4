// world/streaming/ObjectsBlock.h
//
// ObjectsBlock — one loaded object block of a big world. When its data arrives it lays out its object slots
// (padded to a multiple of the manager's frame interval, so the slots divide evenly into slices) and checks every
// slice at once; then each tick in which the player moved more than 0.1 units it checks its sub-blocks and one
// slice of its objects against the camera's perspective-corrected squared distance. An object loads inside its
// load distance when the viewer came closer, and unloads past its unload distance when the viewer went away;
// between the two nothing changes. A negative cull distance is never streamed. The block reports itself out of
// range (IsVisible false) when its own centre is past its unload distance. A block whose data fails to load or is
// not block data is logged with its path and streams nothing.
// Main thread only.
#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "world/config/TerrainBlockData.h"
#include "world/streaming/BigWorldActorProxy.h"
#include "world/streaming/HLODClusterProxy.h"

namespace ElvoraEngine {
class AssetProxy;
}

namespace Elvora {

struct BigWorldObjectsSubBlockInfo {
    std::int32_t blockId = 0;
    Platform::Vector2 centerPos;
    Int2 coord;
    float cullDistance = 0;
    std::string assetPath;
};

class BigWorldObjectsBlockData : public Platform::Object {
public:
    using Object::Object;
    std::int32_t level = 0;
    std::int32_t blockId = 0;
    Platform::Vector2 centerPos;
    Int2 coord;
    float cullDistance = -1;
    std::vector<BigWorldObjectsSubBlockInfo> subBlockInfos;
    std::vector<BlockObjectData> objects;
    std::vector<BigWorldHLODClusterData> clusterDatas;
    Platform::Vector3 worldOffset;
    std::string assetPath;
    std::int32_t objectCount = 0;
};

class ObjectsBlock {
public:
    static constexpr const char* kDataFailed = "ObjectsBlock: block data did not load: ";

    struct DistanceData {
        bool isActive = false;
        std::int32_t dataIndex = 0;
        Platform::Vector3 centerPos;
        float sqrDistance = 0;
        float loadDistance = 0;
        float unloadDistance = 0;
        float lastSqrDistance = 0;
    };
    struct SubBlockInfo {
        BigWorldObjectsSubBlockInfo blockData;
        DistanceData distanceData;
    };

    ObjectsBlock(std::int32_t id, const std::string& dataPath);
    ~ObjectsBlock();
    ObjectsBlock(const ObjectsBlock&) = delete;
    ObjectsBlock& operator=(const ObjectsBlock&) = delete;

    void Update(Platform::Vector3 viewPosition);
    void Release();
    // Releases every proxy, drops the slot arrays and the data; the sub-block list stays.
    void UnloadData();
    bool IsVisible() const { return isVisible; }
    std::int32_t BlockID() const { return blockId; }

    static DistanceData Make(Platform::Vector3 center, float cull, std::int32_t index);

    bool HasData() const { return blockData != nullptr; }
    std::int32_t UpdateFrameInterval() const { return updateFrameInterval; }
    std::int32_t UpdateFrameIndex() const { return updateFrameIndex; }
    const std::vector<DistanceData>& ActorDatas() const { return actorDatas; }
    const std::vector<DistanceData>& HlodActorDatas() const { return hlodActorDatas; }
    const std::vector<BigWorldActorProxy*>& Actors() const { return bigworldActors; }
    const std::vector<std::unique_ptr<BigWorldHLODActor>>& HlodActors() const { return bigworldHLODActors; }
    void SwitchHLODProxyEnable(bool enable);
    const std::vector<SubBlockInfo>& SubBlocks() const { return subBlockInfos; }

private:
    void OnDataArrived(std::shared_ptr<Platform::Object> asset);
    void UpdateSubBlocks();
    void UpdateObjects(std::int32_t slice);
    void UpdateClusters(std::int32_t slice);
    // Loads or releases the slot's proxy for its metric `d` (against its last one); returns `d`.
    float Check(DistanceData& data, std::size_t slot, float d);

    std::shared_ptr<ElvoraEngine::AssetProxy> dataAssetRef;
    std::shared_ptr<BigWorldObjectsBlockData> blockData;
    std::string dataPath;
    std::int32_t updateFrameIndex = 0;
    std::int32_t updateFrameInterval = 3;
    std::vector<DistanceData> actorDatas;
    std::vector<DistanceData> hlodActorDatas;
    std::vector<BigWorldActorProxy*> bigworldActors;
    std::vector<std::unique_ptr<BigWorldHLODActor>> bigworldHLODActors;
    std::vector<SubBlockInfo> subBlockInfos;
    Platform::Vector3 lastViewPosition{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::max()};
    DistanceData blockDistanceData;
    bool isVisible = true;
    std::int32_t blockId = 0;
};

} // namespace Elvora
