// time-of-day/environment/lighting/WindWaterControllers.h
//
// Wind, water, rim-light and post-processing of the environment. WindController writes the global wind of grass
// and trees (direction normalised, the zero vector for a length at or below 0.00001; tree speed / 15; the storm
// vector scaled by grass speed plus storm strength), WaterController the two reflection textures, and
// PSRimLightController the character rim light (End puts "_RimlightColor" back to opaque black). All of them
// write change-only. PostProcessController switches the profile a component carries onto the one global
// post-processing volume of the weather resources root (made there on first Apply), asking the pipeline's
// volume manager to rebuild its data whenever that profile changes; End leaves the volume without a profile.
// PostProcessComponent shares profile assets by reference and gives every copy of a temporary (blended) profile
// a temporary profile of its own, through the pool of PostProcessProfilePool.
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/render/Volume.h"
#include "time-of-day/environment/ComponentControllerBase.h"

namespace Elvora {

class WindComponent : public VolumeComponent {
public:
    WindComponent() { SetDisplayName("WindComponent"); }
    int EnumIndex() const override { return static_cast<int>(ComponentEnum::WindComponent); }
    void ResetToDefault() override;

    Vector3Parameter windDirection{{1, 0.5f, 0}, true};
    TextureParameter global_TurbulenceMap{nullptr, true}, detailNoiseH{nullptr, true}, detailNoiseL{nullptr, true};
    FloatParameter global_TreeSpeed{0.5f, true}, global_GrassSpeed{0.5f, true};
    FloatParameter stormFrontTime{0, true}, stormMiddleTime{0, true}, stormBackTime{0, true}, stormSlientTime{0, true},
        stormStrength{0, true};
};

class WaterComponent : public VolumeComponent {
public:
    WaterComponent() { SetDisplayName("WaterComponent"); }
    int EnumIndex() const override { return static_cast<int>(ComponentEnum::WaterComponent); }
    void ResetToDefault() override;

    TextureParameter reflection2D{nullptr, true}, reflectionCube{nullptr, true};
};

class PSRimLightComponent : public VolumeComponent {
public:
    PSRimLightComponent() { SetDisplayName("PSRimLightComponent"); }
    int EnumIndex() const override { return static_cast<int>(ComponentEnum::PSRimLightComponent); }
    void ResetToDefault() override;

    IntParameter RimlightUseScreenSpaceDirection{0, true};
    IntParameter RimLightUseMask{1, true};
    FloatParameter RimlightCutPosition{0.7f, true};
    FloatParameter RimlightSharpness{10, true};
    FloatParameter RimlightBlendToAdditive{1, true};
    FloatParameter RimLightMultiplyLightColor{1, true};
    ColorParameter RimlightColor{Platform::Color::Black(), true};
};

class PostProcessComponent : public VolumeComponent {
public:
    PostProcessComponent() { SetDisplayName("PostProcessComponent"); }
    int EnumIndex() const override { return static_cast<int>(ComponentEnum::PostProcessComponent); }
    // Switches a temporary profile's components off (it stays registered), then holds none.
    void ResetToDefault() override;
    // Recycles the target's temporary profile, copies the parameter, and gives the target a temporary profile of
    // its own with this one's contents when this one holds a temporary profile.
    void DeepCopy(VolumeComponent& copyTo) const override;

    static bool IsRecyclableProfile(const std::shared_ptr<Platform::VolumeProfile>& profile);
    static std::shared_ptr<Platform::VolumeProfile> SpawnPostProcessProfile();
    static void RecyclePostProcessProfile(const std::shared_ptr<Platform::VolumeProfile>& profile);

    VolumeProfileParameter postProcessProfile{nullptr, true};
};

class WindController : public ComponentControllerBase {
public:
    static constexpr const char* kNoComponent = "WindComponent is null";
    void Init() override {}
    void Begin() override {}
    void End() override {}
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;
    Platform::Vector4 curStormParams{};

private:
    Platform::Vector3 _cachedWindDir{};
    float _cachedGrassSpeed = 0, _cachedTreeSpeed = 0, _cachedStormStrength = 0;
    std::shared_ptr<Platform::Texture> _cachedAmbientMap, _cachedDetailNoiseH, _cachedDetailNoiseL;
    Platform::Vector4 _cachedStormParams{};
};

class WaterController : public ComponentControllerBase {
public:
    static constexpr const char* kNoComponent = "WaterController is null";
    void Init() override {}
    void Begin() override {}
    void End() override {}
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;

private:
    std::shared_ptr<Platform::Texture> _cachedSpec2D, _cachedSpecCube;
};

class PSRimLightController : public ComponentControllerBase {
public:
    static constexpr const char* kNoComponent = "PSRimLightComponent is null";
    void Init() override {}
    void Begin() override {}
    void End() override;
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;

private:
    int _cachedUseScreenSpaceDirection = 0, _cachedUseMask = 0;
    float _cachedCutPosition = 0, _cachedSharpness = 0, _cachedBlendToAdditive = 0, _cachedMultiplyLightColor = 0;
    Platform::Color _cachedColor{0, 0, 0, 0};
};

// The scene component that carries the global post-processing volume: the volume takes part in the pipeline's
// blending while the component is enabled.
class PostProcessVolumeHost : public Platform::Behaviour {
public:
    std::shared_ptr<Platform::Volume> volume = std::make_shared<Platform::Volume>();
    void OnEnable() override;
    void OnDisable() override;
};

class PostProcessController : public ComponentControllerBase {
public:
    static constexpr const char* kNoComponent = "PostProcessComponent is null";
    void Init() override {}
    void Begin() override {}
    void End() override;
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;

    std::shared_ptr<PostProcessVolumeHost> globalPostProcessVolume;
    std::shared_ptr<Platform::VolumeProfile> defaultPostProcessProfile;
};

} // namespace Elvora
