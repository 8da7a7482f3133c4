// world/config/IBigWorldStreamer.h
//
// IBigWorldStreamer — what the big-world manager drives in each of the world's streaming sub-managers (terrain,
// object blocks, foliage). The manager holds one per slot and calls them in its own fixed order
// for each phase; a slot left empty is skipped. Every call has an empty default, since no sub-manager takes part
// in every phase. Main thread only.
#pragma once
#include <functional>

#include "platform/engine/Math.h"
#include "quality-levels/PerformanceLevel.h"
#include "world/config/TerrainBlockData.h"

namespace Elvora {

class IBigWorldStreamer {
public:
    virtual ~IBigWorldStreamer() = default;
    // At the manager's Init, after the engine layer and the actor manager.
    virtual void Init(const TerrainBlockData& /*config*/, ArtCode::TATools::PerformanceLevel /*level*/) {}
    // At Start, with the running world's configuration and performance level.
    virtual void OnLoadScene(const TerrainBlockData& /*config*/, ArtCode::TATools::PerformanceLevel /*level*/,
                             const std::function<void()>& /*onPersistentRootLoaded*/) {}
    // Once per streaming tick with a configuration set.
    virtual void Update(const TerrainBlockData& /*config*/, Platform::Vector3 /*playerPos*/,
                        Platform::Vector3 /*cameraPos*/, float /*clipDistance*/) {}
    virtual void UpdatePerformanceLevel(ArtCode::TATools::PerformanceLevel /*level*/) {}
    // At Destroy.
    virtual void OnUnloadScene() {}
};

// The sub-manager slots. The order of the calls is the manager's, not this enumeration's.
enum class BigWorldSlot { Terrain, ObjectBlocks, Foliage, Count };

} // namespace Elvora
