// platform/render/LightmapSettings.h
//
// LightmapSettings — the scene's lightmap table: per entry a colour map, a directional map and a shadow mask, any
// of which may be missing. Renderers and instanced draws refer to entries by index. The lightmaps mode says whether
// the table's maps are directional (reset with the table).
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

enum class LightmapsMode : int { NonDirectional = 0, CombinedDirectional = 1 };

class LightmapSettings {
public:
    static LightmapsMode GetLightmapsMode();
    static void SetLightmapsMode(LightmapsMode mode);
    static const std::vector<LightmapData>& Lightmaps();
    static void SetLightmaps(std::vector<LightmapData> lightmaps);
};

} // namespace Platform
