// world/lightmap/LightmapResolutionFlag.h
//
// LightmapResolutionFlag — a marker with the lightmap resolution the bake used for its object. No behaviour;
// stored in bundle templates with the field "Resolution" (WorldRecords).
#pragma once
#include "platform/engine/Component.h"

namespace Elvora {

class LightmapResolutionFlag : public Platform::Component {
public:
    float Resolution = 0;
};

} // namespace Elvora
