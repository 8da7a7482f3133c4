// water/data/WaterSettingsData.h
//
// WaterSettingsData — the settings asset of a water surface: nine items, one per feature of the water shader
// (surface, reflection, shadow, foam, Gerstner waves, caustics, ripples, shoreline waves, waterfall), each pushing
// its values into the water material as properties and keywords. Refresh also rebuilds the derived state: the
// 128 x 4 absorption and scatter colour ramp, the generated wave set and its mean amplitude, and switches the
// planar or screen-space reflection.
// Promises:
// - SetMaterial pushes the items in the fixed order reflection, shadow, surface, foam, wave, caustics, ripple,
//   shoreline wave, waterfall.
// - A refType outside 0..4 (with reflection enabled) or a foamType outside 0..2 throws std::out_of_range from
//   Refresh or SetMaterial.
// - The generated waves depend only on randomSeed and the basic wave settings; the engine's random sequence that
//   other code sees is the same afterwards.
// - The mean of no waves is 0.
// - LoadWaterSettings reads the stored JSON form (the field names below); a truncated or mistyped file is
//   refused with one logged error naming the file and the field, and nothing is returned.
// Textures and shader references are not part of the stored JSON form; content code assigns them.
// Threads: main thread only.
#pragma once
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Gradient.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"
#include "water/data/RippleSetting.h"
#include "water/shared/WaterValues.h"
#include "water/shared/Wave.h"

namespace WaterSystem::Data {

using TexturePtr = std::shared_ptr<Platform::Texture>;
using Texture2DPtr = std::shared_ptr<Platform::Texture2D>;

enum class EBumpType : int { Bumpmap = 0, Flowmap = 1, TovekFlowmap = 2 };
enum class EScartterType : int { Simple = 0, Detail = 1 };
enum class ReflectionType : int { Cubemap = 0, ReflectionProbe = 1, PlanarReflection = 2, SSPR = 3, TD_SSPR = 4 };
enum class EFoamType : int { SeaFoam = 0, RiverFoam = 1, StylizedFoam = 2 };
enum class ResolutionMulltiplier : int { Full = 0, Half = 1, Quarter = 2, Eighth = 3 };

struct WaterSettingItem {
    bool fold = false;
};

class FoamSetting;

class SurfaceSetting : public WaterSettingItem {
public:
    static constexpr int kRampWidth = 128;
    static constexpr int kRampHeight = 4;

    EBumpType bumpType = EBumpType::Bumpmap;
    EScartterType scartterType = EScartterType::Detail;
    TexturePtr surfaceMap, flowMap, flowNormal;
    float flowMapScale = 0, flowNormalSize = 0, flowSpeed = 0;
    TexturePtr foamMap;
    float foamMetallic = 0, foamSpecular = 0, foamSmoothness = 0;
    Color4 foamColor;
    float foamIntensity = 0;
    float bumpScale = 0.2f, surfaceSize = 1;
    Vec2 speed{1, 1};
    float bumpScale2 = 0.2f, surfaceSize2 = 4;
    Vec2 speed2{-2, -2};
    float bumpScale3 = 0.2f, surfaceSize3 = 4;
    Vec2 speed3{-2, -2};
    float distort = 1, edge = 1, specularClamp = 1024, waterMaxVisibility = 20, specularIntensity = 1,
          specularRange = 1;
    std::shared_ptr<Platform::Gradient> absorptionRamp, scatterRamp;
    bool tripleNormalMap = false;
    Color4 shallowColor{1, 1, 1, 1};
    Color4 deepColor{0, 0, 0, 1};
    bool additionColor = false;
    float additionRange = 0;
    Color4 additionColor1{0, 0, 0, 1};
    Color4 additionColor2{0, 0, 0, 1};
    TexturePtr riverNormal, riverFlowMap, foamTexture;
    Color4 foamBaseColor{1, 1, 1, 1};
    float flowNormalTileSize = 512, normalFlowSpeed = 1, timeScale = 1, directionCounts = 8, flowNormalFlatness = 0.1f,
          foamIntensityScale = 1, foamFlowSpeed = 1, foamTileSize = 512, foamFourWaySpeed = 1, foamContrast = 0.25f,
          startFadeSpeed = 0, endFadeSpeed = 0;
    bool subSurfaceEnable = false;
    Color4 subSurfaceColor{0, 1, 1, 1};
    float subSurfaceSunFallOff = 5, subSurfaceBase = 0.3f, subSurfaceSun = 3, subSurfaceScale = 0.6f;

    void SetMaterial(Platform::Material& material) const;
    void GenerateColorRamp(const FoamSetting* foamSetting);
    void Setup();
    const Texture2DPtr& RampTexture() const { return m_ramp; }

    static constexpr auto Fields();

private:
    Texture2DPtr m_ramp;
};

struct PlanarReflectionSettings {
    static constexpr int kWaterLayer = 4;
    ResolutionMulltiplier m_ResolutionMultiplier = ResolutionMulltiplier::Quarter;
    float m_ClipPlaneOffset = 0.07f;
    int m_ReflectLayers = ~(1 << kWaterLayer);
    bool m_ReflectShadows = false;
    std::shared_ptr<Platform::Object> targetCamera;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(PlanarReflectionSettings, m_ResolutionMultiplier),
                               PLATFORM_JSON_FIELD(PlanarReflectionSettings, m_ClipPlaneOffset),
                               PLATFORM_JSON_FIELD(PlanarReflectionSettings, m_ReflectLayers),
                               PLATFORM_JSON_FIELD(PlanarReflectionSettings, m_ReflectShadows));
    }
};

class ReflectionSetting : public WaterSettingItem {
public:
    bool reflectionEnable = true;
    bool useCustomReflectionTexture = false;
    ReflectionType refType = ReflectionType::PlanarReflection;
    PlanarReflectionSettings planarSettings;
    TexturePtr cubemapTexture;
    int fresnelPower = 10;
    float reflectDistort = 1, reflectIntensity = 1;
    ResolutionMulltiplier ssprResolution = ResolutionMulltiplier::Half;
    Vec2 MarchParam;

    void SetReflection(Platform::SceneObject& object, const std::shared_ptr<Platform::Material>& material) const;
    void SetMaterial(Platform::Material& material) const;

    static constexpr auto Fields() {
        return std::make_tuple(
            PLATFORM_JSON_FIELD(ReflectionSetting, reflectionEnable),
            PLATFORM_JSON_FIELD(ReflectionSetting, useCustomReflectionTexture),
            PLATFORM_JSON_FIELD(ReflectionSetting, refType), PLATFORM_JSON_FIELD(ReflectionSetting, planarSettings),
            PLATFORM_JSON_FIELD(ReflectionSetting, fresnelPower),
            PLATFORM_JSON_FIELD(ReflectionSetting, reflectDistort),
            PLATFORM_JSON_FIELD(ReflectionSetting, reflectIntensity),
            PLATFORM_JSON_FIELD(ReflectionSetting, ssprResolution), PLATFORM_JSON_FIELD(ReflectionSetting, MarchParam));
    }
};

class ShadowSetting : public WaterSettingItem {
public:
    bool shadowEnable = true;
    TexturePtr ditherTexture;
    float shadowIntensity = 1, shadowJitter = 0;

    void SetMaterial(Platform::Material& material) const;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(ShadowSetting, shadowEnable),
                               PLATFORM_JSON_FIELD(ShadowSetting, shadowIntensity),
                               PLATFORM_JSON_FIELD(ShadowSetting, shadowJitter));
    }
};

class FoamSetting : public WaterSettingItem {
public:
    bool foamEnable = true;
    EFoamType foamType = EFoamType::RiverFoam;
    TexturePtr foamTexture, foamNoiseMap;
    Color4 foamColor{1, 1, 1, 1};
    float foamIntensity = 1, shallowsHeight = 1;
    float foamParam1 = 1, foamParam2 = 1, foamParam3 = 1, foamParam4 = 1, foamParam5 = 1, foamParam6 = 1,
          foamParam7 = 1, foamParam8 = 1, foamParam9 = 1, foamParam10 = 1, foamParam11 = 1, foamParam12 = 1,
          foamParam13 = 1, foamParam14 = 1, foamParam15 = 1, foamParam16 = 1;
    float _EdgeFoam_FadeDistance = 0, _EdgeFoam_Breath = 0, _EdgeFoam_SinFreq = 0, _EdgeFoam_Tilling = 0,
          _EdgeFoam_Back_Tilling = 0, _EdgeFoam_Step = 0, _EdgeFoam_DepthMax = 0, _EdgeFoam_Intensity = 0,
          _EdgeFoam_Brightness = 0, _EdgeFoam_StepMin = 0, _EdgeFoam_StepMax = 0, _EdgeFoam_Back_StepMin = 0,
          _EdgeFoam_Back_StepMax = 0, _EdgeFoam_Speed = 0, _EdgeFoam_Strength = 0, _EdgeFoam_Back_Speed = 0,
          _EdgeFoam_Back_Power = 0;
    int seaFoamType = 1;
    Platform::AnimationCurve basicFoam{{{0.25f, 0, 0, 0}, {1, 1, 0, 0}}};
    Texture2DPtr defaultFoamRamp;
    TexturePtr bakedDepthTex;

    void SetMaterial(Platform::Material& material) const;

    static constexpr auto Fields();
};

struct BasicWaves {
    int numWaves = 6;
    float amplitude = 1.5f, direction = 45, wavelength = 5;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(BasicWaves, numWaves), PLATFORM_JSON_FIELD(BasicWaves, amplitude),
                               PLATFORM_JSON_FIELD(BasicWaves, direction), PLATFORM_JSON_FIELD(BasicWaves, wavelength));
    }
};

class WaveSetting : public WaterSettingItem {
public:
    static constexpr int MaxWaveCount = 20;

    bool waveEnable = true;
    float waveSpeed = 1, speedRandom = 0, sharpness = 1.2f;
    std::vector<Wave> _waves;
    bool _customWaves = false;
    int randomSeed = 3234;
    BasicWaves _basicWaveSettings;
    std::vector<Wave> _waveArray;
    float _maxWaveHeight = 0;

    // waterLevel: the water object's world height, handed to the CPU evaluation when it starts.
    void SetWaves(float waterLevel);
    void SetupWaves(bool custom);
    void SetMaterial(Platform::Material& material) const;
    std::array<Platform::Vector4, MaxWaveCount> GetWaveData() const;
    void Cleanup();

    static constexpr auto Fields() {
        return std::make_tuple(
            PLATFORM_JSON_FIELD(WaveSetting, waveEnable), PLATFORM_JSON_FIELD(WaveSetting, waveSpeed),
            PLATFORM_JSON_FIELD(WaveSetting, speedRandom), PLATFORM_JSON_FIELD(WaveSetting, sharpness),
            PLATFORM_JSON_FIELD(WaveSetting, _waves), PLATFORM_JSON_FIELD(WaveSetting, _customWaves),
            PLATFORM_JSON_FIELD(WaveSetting, randomSeed), PLATFORM_JSON_FIELD(WaveSetting, _basicWaveSettings));
    }

private:
    // Whether the GPU wave buffer is used; always false, the waves go to the shader as a vector array.
    mutable bool m_useBuffer = false;
};

class CausticsSetting : public WaterSettingItem {
public:
    bool causticsEnable = true;
    TexturePtr causticsTexture;
    float causticsIntensity = 1, causticsSpeed = 1, causticsSize = 0.5f, causticsOffset = 0.5f,
          causticsBlendDistance = 1;

    void SetMaterial(Platform::Material& material) const;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(CausticsSetting, causticsEnable),
                               PLATFORM_JSON_FIELD(CausticsSetting, causticsIntensity),
                               PLATFORM_JSON_FIELD(CausticsSetting, causticsSpeed),
                               PLATFORM_JSON_FIELD(CausticsSetting, causticsSize),
                               PLATFORM_JSON_FIELD(CausticsSetting, causticsOffset),
                               PLATFORM_JSON_FIELD(CausticsSetting, causticsBlendDistance));
    }
};

class ShorelineWaveSetting : public WaterSettingItem {
public:
    bool shorelineWaveEnable = false;
    float shorelineWaveTotalIntensity = 1, farDisappear = 1, windIntensity = 1, shorelineWaveSpeed = 0.5f;
    Vec3 windDirection{1, 0, 0};
    float shorelineWaveWaterDepth = 0.27f, shorelineWaveNoiseIntensity = 0.4f, shorelineWaveParallax = 0.5f,
          shorelineWaveSpecularPower = 512, shorelineWaveSpecularIntensity = 0.23f, shorelineWaveLightHeight = 2,
          shorelineWaveFoamIntensity = 0.536f;
    Color4 shorelineWaveFoamColor{1.27f, 1.1f, 0.88f, 1};
    TexturePtr shorelineCubemapTexture;
    float shorelineWaveRefIntensity = 0.5f;
    TexturePtr shorelineWaveFoamTex, shorelineWaveNormalTex;
    float shorelineDebug = 1;

    void SetMaterial(Platform::Material& material) const;

    static constexpr auto Fields();
};

class WaterfallSetting : public WaterSettingItem {
public:
    bool waterfallEnable = false;
    TexturePtr waterfallFoamTex1;
    Vec4 waterfallFoamTexSt1{0.5f, 1, 0, 0};
    float waterfallFoamIntensity1 = 0.5f, waterfallFoamContrast1 = 0;
    Color4 waterfallFoamColorAdd1{0.15f, 0.15f, 0.15f, 1};
    Vec2 waterfallFoamSpeed1;
    TexturePtr waterfallFoamTex2;
    Vec4 waterfallFoamTexSt2{0.5f, 3, 0, 0};
    float waterfallFoamIntensity2 = 0.4f, waterfallFoamContrast2 = 0.1f;
    Color4 waterfallFoamColorAdd2{0.15f, 0.15f, 0.15f, 1};
    Vec2 waterfallFoamSpeed2;
    TexturePtr waterfallFoamTex3;
    Vec4 waterfallFoamTexSt3{1, 2.5f, 0, 0};
    float waterfallFoamIntensity3 = 0.7f, waterfallFoamContrast3 = 0;
    Color4 waterfallFoamColorAdd3{0.15f, 0.15f, 0.15f, 1};
    Vec2 waterfallFoamSpeed3;

    void SetMaterial(Platform::Material& material) const;

    static constexpr auto Fields();
};

class WaterSettingsData {
public:
    SurfaceSetting surfaceSetting;
    ReflectionSetting reflectionSetting;
    ShadowSetting shadowSetting;
    FoamSetting foamSetting;
    WaveSetting waveSetting;
    CausticsSetting causticsSetting;
    RippleSetting rippleSetting;
    ShorelineWaveSetting shorelineWaveSetting;
    WaterfallSetting waterfallSetting;
    std::shared_ptr<Platform::Shader> depthCopyShader;
    std::shared_ptr<Platform::Shader> waterShader;

    // Not const: the ripple item's push sets up its technique's own materials.
    void SetMaterial(Platform::Material& material);
    // The reflection, the ramp, the waves (starting the CPU evaluation during play) and the ripples, for the water
    // on `object` drawn with `material`; `water` is the water component and `liveRipples` the ripple settings of
    // every live water.
    void Refresh(Platform::SceneObject& object, const std::shared_ptr<Platform::Material>& material,
                 const std::shared_ptr<Platform::Object>& water = nullptr,
                 std::span<RippleSetting* const> liveRipples = {});
    void UpdateSetting(Platform::Material* material);
    void Cleanup();

    static constexpr auto Fields();
};

// The stored form of a settings asset, read from `path`; nullopt (with the error logged) when the file is
// missing, truncated or has a member of the wrong shape. Ripple values the techniques cannot run with are
// corrected with a warning (RippleSetting::MakeSafe).
std::optional<WaterSettingsData> LoadWaterSettings(const std::filesystem::path& path);
// The same for text already read (a built-in resource); `source` names it in the error.
std::optional<WaterSettingsData> ReadWaterSettings(std::string_view text, const std::string& source);
std::string ToJson(const WaterSettingsData& data);

} // namespace WaterSystem::Data

#include "water/data/WaterSettingsFields.h"
