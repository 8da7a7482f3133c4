// world/lightmap/tests/LightmapTiles.h
//
// A lightmap tile asset of `lightmaps` complete lightmaps (colour, direction and shadow mask all present), for
// tests that load tiles through the asset seam.
#pragma once
#include <memory>

#include "world/lightmap/LightmapManager.h"

namespace WorldTesting {

inline std::shared_ptr<Elvora::BlockLightmapData> TileOf(int lightmaps) {
    auto tile = std::make_shared<Elvora::BlockLightmapData>("tile");
    for (int i = 0; i < lightmaps; ++i)
        tile->lightmapList.push_back({std::make_shared<Platform::Object>("c"), std::make_shared<Platform::Object>("d"),
                                      std::make_shared<Platform::Object>("s")});
    return tile;
}

} // namespace WorldTesting
