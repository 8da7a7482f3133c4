// time-of-day/weather/PrecipitationComponents.h
//
// The volume components of rain, snow, falling ash and fallen leaves: the parameters weather volumes and day and
// night profiles blend, in blend order, with their defaults. Each names itself after its class; every parameter
// overrides except the leaves' progress. ResetToDefault writes the reset values (the defaults where a parameter
// has none of its own) and leaves the override flags alone. RegisterPrecipitationComponents describes the four
// classes once in the type registry under their kind names, so profiles can hold them.
// Threads: main thread only.
#pragma once
#include "time-of-day/weather/ComponentDefaults.h"

namespace Elvora {

class RainComponent : public WeatherComponent<RainComponent, ComponentEnum::RainComponent> {
public:
    TextureParameter rippleTexture{nullptr, true};
    FloatParameter rippleInverseSize{1, true};
    FloatParameter rainSpeed{0.5f, true};
    FloatParameter rainNormalIntensity{1, true};
    FloatParameter rainMetallic{0, true};
    FloatParameter rainSmoothness{0.7f, true};
    FloatParameter rainAlbedoFactor{0.4f, true};
    FloatParameter rainPostProcess{0.8f, true};
    FloatParameter rainProgress{0.15f, true};
    FloatParameter heightThreshold{0.5f, true};
    FloatParameter fadingWithNum{0, true};
    FloatParameter vapourFadingWithNum{0, true};
    Vector3Parameter waveDir{{0, 0.6f, 0.15f}, true};
    FloatParameter widthRange{30, true};
    FloatParameter distanceRange{40, true};
    FloatParameter rainSplashLifeCycleTime{0.6f, true};
    FloatParameter initialVelocity{1.6f, true};
    TextureParameter noiseTex{nullptr, true};
    RangeParameter noiseIntensity{std::make_shared<RangeValue>(0.0f, 0.0f, 1.0f), true};
    static const std::vector<ComponentParameterField>& Fields();
    void ResetToDefault() override;
};

class SnowComponent : public WeatherComponent<SnowComponent, ComponentEnum::SnowComponent> {
public:
    FloatParameter snowTiling{1.2f, true};
    FloatParameter snowTopAmount{0.5f, true};
    FloatParameter snowBottomAmount{0.55f, true};
    FloatParameter snowRange{0, true};
    FloatParameter heightThreshold{0.5f, true};
    FloatParameter fadingWithNum{0, true};
    FloatParameter vapourFadingWithNum{0, true};
    Vector3Parameter waveDir{{0, 0, 0}, true};
    FloatParameter snowProgress{0.1f, true};
    static const std::vector<ComponentParameterField>& Fields();
    void ResetToDefault() override;
};

class AshComponent : public WeatherComponent<AshComponent, ComponentEnum::AshComponent> {
public:
    // The stored colour is in components of 78, not 78/255.
    static constexpr Platform::Color kAshColor{78, 78, 78, 1};
    FloatParameter fadingWithNum{0, true};
    TextureParameter ashTextureParameter{nullptr, true};
    ColorParameter ashColorParameter{kAshColor, true};
    FloatParameter vapourFadingWithNum{0, true};
    Vector3Parameter waveDir{{0, 0, 0}, true};
    static const std::vector<ComponentParameterField>& Fields();
};

class FallenLeavesComponent : public WeatherComponent<FallenLeavesComponent, ComponentEnum::FallenLeavesComponent> {
public:
    RangeParameter progress{std::make_shared<RangeValue>(0.2f, 0.0f, 1.0f), false};
    ColorParameter color{{1, 1, 1, 1}, true};
    FloatParameter size{1, true};
    FloatParameter landSpeed{3, true};
    Vector3Parameter landDir{{0, 1, 0.4f}, true};
    static const std::vector<ComponentParameterField>& Fields();
};

// Describes the four classes in the type registry (once); the kind table takes them when it is next built.
void RegisterPrecipitationComponents();

} // namespace Elvora
