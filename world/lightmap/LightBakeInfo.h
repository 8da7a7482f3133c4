// world/lightmap/LightBakeInfo.h
//
// LightBakeInfo — a light's baking state as the bake left it, kept beside the light in a baked scene. When it
// starts it finds the light on its object; with one, it restores the light's baking output (probe occlusion
// index, occlusion mask channel, bake type, mixed mode, baked or not) and tells OnStartDelegate (when installed);
// in any case it sets the scene's lightmaps mode. When it is destroyed with a light, it tells OnDestoryDelegate.
// The delegates are the host's (process-wide, reset with the process).
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/render/Light.h"
#include "platform/render/LightmapSettings.h"

namespace Elvora {

class LightBakeInfo : public Platform::Behaviour {
public:
    using LightDelegate = std::function<void(const std::shared_ptr<Platform::Light>& light)>;

    std::int32_t probeOcclusionLightIndex = -1;
    std::int32_t occlusionMaskChannel = -1;
    bool isBaked = false;
    Platform::LightmapBakeType lightmapBakeType = Platform::LightmapBakeType::Realtime;
    Platform::MixedLightingMode mixedLightingMode = Platform::MixedLightingMode::IndirectOnly;
    Platform::LightmapsMode lightmapsMode = Platform::LightmapsMode::CombinedDirectional;
    std::shared_ptr<Platform::Light> light;

    static LightDelegate& OnStartDelegate();
    static LightDelegate& OnDestoryDelegate();

    void Start() override;
    void OnDestroy() override;
};

} // namespace Elvora
