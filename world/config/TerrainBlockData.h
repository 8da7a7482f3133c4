// world/config/TerrainBlockData.h
//
// TerrainBlockData — the world configuration the world build writes and the runtime only reads: the scene name
// (first component of every runtime path), the block grid, extents and offset, the terrain's lightmap tile grid,
// the asset roots, and the foliage and PVS switches. A fresh record has a 1 x 1 lightmap grid, a foliage view
// distance of 80, and foliage and PVS off. BigWorldRuntimeConfig — what a caller hands the big-world manager for
// one start: the configuration, the camera that drives streaming (may be empty) and the terrain's far distance.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "world/config/PVSConvert.h"

namespace Platform {
class Camera;
}

namespace Elvora {

struct TerrainBlockData {
    std::string sceneName;
    std::int32_t blockCountX = 0;
    std::int32_t blockCountZ = 0;
    Platform::Vector3 worldSize;
    Int2 blockSize;
    Platform::Vector3 offset;
    std::int32_t lightmapCountX = 1;
    std::int32_t lightmapCountZ = 1;
    std::string assetsPathRoot;
    std::string terrainMaterialPath;
    bool enableFoliage = false;
    std::int32_t foliageViewDistance = 80;
    bool enablePVS = false;
};

struct BigWorldRuntimeConfig {
    std::shared_ptr<TerrainBlockData> blockData;
    std::shared_ptr<Platform::Camera> viewCamera;
    float clipDistance = 0;
};

} // namespace Elvora
