// platform/render/LightmapSettings.h
//
// LightmapSettings — the scene's lightmap table: per entry a colour map, a directional map and a shadow mask, any
// of which may be missing. Renderers and instanced draws refer to entries by index.
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Object.h"

namespace Platform {

struct LightmapData {
    std::shared_ptr<Object> lightmapColor;
    std::shared_ptr<Object> lightmapDir;
    std::shared_ptr<Object> shadowMask;
};

class LightmapSettings {
public:
    static const std::vector<LightmapData>& Lightmaps();
    static void SetLightmaps(std::vector<LightmapData> lightmaps);
};

} // namespace Platform
