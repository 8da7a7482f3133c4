// world/lightmap/EnvironmentBakeInfo.h
//
// EnvironmentBakeInfo — the environment settings a bake used, kept on an object of the baked scene: when it starts
// it sets the engine's render settings (Platform::RenderSettings) from its fields, every one of them (the shadow
// colour of subtractive lighting from realtimeShadowColor). Values come from the scene as stored.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/render/RenderSettings.h"

namespace Platform {
class Light;
class Material;
} // namespace Platform

namespace Elvora {

class EnvironmentBakeInfo : public Platform::Behaviour {
public:
    std::shared_ptr<Platform::Material> skybox;
    std::shared_ptr<Platform::Light> sun;
    Platform::Color realtimeShadowColor{0.42f, 0.478f, 0.627f, 1};
    Platform::AmbientMode ambientMode = Platform::AmbientMode::Skybox;
    float ambientIntensity = 1;
    Platform::Color ambientSkyColor;
    Platform::Color ambientEquatorColor;
    Platform::Color ambientGroundColor;
    Platform::DefaultReflectionMode reflectionMode = Platform::DefaultReflectionMode::Skybox;
    std::int32_t defaultReflectionResolution = 128;
    std::shared_ptr<Platform::Object> customReflection;
    float reflectionIntensity = 1;
    std::int32_t reflectionBounces = 1;
    bool fog = false;
    Platform::Color fogColor;
    Platform::FogMode fogMode = Platform::FogMode::ExponentialSquared;
    float fogDensity = 0;
    float fogLinearStart = 0;
    float fogLinearEnd = 0;
    float haloStrength = 0;
    float flareFadeSpeed = 0;
    float flareStrength = 0;

    void Start() override;
    // A copy's sun is the copy's light.
    void RemapReferences(const Platform::ObjectRemap& remap) override;
};

} // namespace Elvora
