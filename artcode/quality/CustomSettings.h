// artcode/quality/CustomSettings.h
//
// The eleven per-level settings of the performance data packs (CustomSetting, quality-levels). Applying one pushes
// its values into one area of the renderer; each class keeps its fixed display name and is active when made:
// - AntiAliasingSetting: FXAA with multisampling turns temporal anti-aliasing off (the setting keeps the change),
//   writes the three temporal switches, puts every volume's motion blur to camera-only when temporal
//   anti-aliasing is off, switches the FXAA feature and sets the multisample count.
// - GrassSetting: applying does nothing; SetShaderLevel (called by the driving code) tunes the scene's foliage
//   LOD values through FoliageMagic's setters and switches the dynamic wind feature.
// - GTAOSetting, VolumetricFogSetting: release the feature's resources, then switch it; the fog also sets its
//   ray-march steps and one of the FOGQUALITY_ keywords.
// - PostProcessSetting: the post-processing pass switch, the per-effect switches, one UBERPOST_QUALITY_ keyword
//   (PC gives HIGH) and the outline blur feature.
// - SceneQualitySetting: the LOD bias, the opaque and depth texture requirements, the main camera's per-layer
//   cull distances (every set bit 1 to 31 of a layer mask takes the distance, bit 0 never), culling mask and far
//   plane.
// - ShadowSetting: the shadow cache and high-definition shadow features, the pipeline's shadow switches, map
//   resolutions, distance and cascades, and restarts an initialised shadow cache with its config.
// - TerrainBlendingSetting, TextureQualitySetting, WaterQualitySetting (ripple switch, refreshes every live water),
//   WeatherSetting (one WEATHER_QUALITY_ keyword; its disable list is shared with the environment model).
// Features are the first of their kind in the current pipeline's first renderer; without a pipeline asset a
// setting that needs one returns at once, and a missing feature, camera or foliage skips its step. Each setting's
// stored fields are its JsonRecord Fields(); RegisterCustomSettingTypes makes packs able to name the eleven.
// Threads: main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quality-levels/CustomSetting.h"

namespace ShadowCache {
class ConfigData;
}

namespace ArtCode::TATools {

// Registers the eleven setting types under their class names (idempotent).
void RegisterCustomSettingTypes();

// Renames the setting to the last dot-separated part of `fullTypeName`.
void NameAfterType(CustomSetting& setting, const std::string& fullTypeName);

class AntiAliasingSetting : public CustomSetting {
public:
    enum class MsaaQuality : std::int32_t { Disabled = 1, _2x = 2, _4x = 4, _8x = 8 };
    static constexpr const char* kMotionBlurChanged = "motionBlur mode change to ";
    static constexpr const char* kMsaaQuality = "msaaQuality : {0}";

    AntiAliasingSetting() : CustomSetting("抗锯齿设定") {}
    bool enableFXAA = false;
    bool enableTAA = false;
    bool enableMSAA = false;
    MsaaQuality msaaQuality = MsaaQuality::Disabled;

    void SetToDefaultConfig() override { NameAfterType(*this, "ArtCode.TATools.AntiAliasingSetting"); }
    void ApplyCustomSetting() override;

    static constexpr auto Fields() {
        using S = AntiAliasingSetting;
        return std::tuple_cat(CustomSetting::Fields(),
                              std::make_tuple(Platform::MakeJsonField("enableFXAA", &S::enableFXAA),
                                              Platform::MakeJsonField("enableTAA", &S::enableTAA),
                                              Platform::MakeJsonField("enableMSAA", &S::enableMSAA),
                                              Platform::MakeJsonField("msaaQuality", &S::msaaQuality)));
    }
};

class GrassSetting : public CustomSetting {
public:
    static constexpr const char* kNoFoliage = " GrassSetting找不到该场景的foliageMagic";
    static constexpr const char* kNoWind = "找不到Dynamicwind feature ";

    GrassSetting() : CustomSetting("FoliageMagic草设定") {}
    bool enableDynamicWind = false;
    bool enableLODSetting = false;
    std::array<float, 3> LODDistance{};
    std::array<float, 3> LODPercentage{};
    std::array<float, 3> LODBlend{};

    void SetToDefaultConfig() override { NameAfterType(*this, "ArtCode.TATools.GrassSetting"); }
    void ApplyCustomSetting() override {}
    void SetShaderLevel();

    static constexpr auto Fields() {
        using S = GrassSetting;
        return std::tuple_cat(CustomSetting::Fields(),
                              std::make_tuple(Platform::MakeJsonField("enableDynamicWind", &S::enableDynamicWind),
                                              Platform::MakeJsonField("enableLODSetting", &S::enableLODSetting),
                                              Platform::MakeJsonField("LODDistance", &S::LODDistance),
                                              Platform::MakeJsonField("LODPercentage", &S::LODPercentage),
                                              Platform::MakeJsonField("LODBlend", &S::LODBlend)));
    }
};

class GTAOSetting : public CustomSetting {
public:
    GTAOSetting() : CustomSetting("GTAO设定") {}
    bool enable = false;
    void SetToDefaultConfig() override { NameAfterType(*this, "ArtCode.TATools.GTAOSetting"); }
    void ApplyCustomSetting() override;
    static constexpr auto Fields() {
        return std::tuple_cat(CustomSetting::Fields(),
                              std::make_tuple(Platform::MakeJsonField("enable", &GTAOSetting::enable)));
    }
};

class PostProcessSetting : public CustomSetting {
public:
    enum class ShaderLevel : std::int32_t { Low = 0, Medium = 1, High = 2, PC = 3 };
    // One effect's switch, in authored order.
    struct Entry {
        std::string key;
        bool value = false;
        static constexpr auto Fields() {
            return std::make_tuple(PLATFORM_JSON_FIELD(Entry, key), PLATFORM_JSON_FIELD(Entry, value));
        }
    };

    PostProcessSetting() : CustomSetting("后效设定") {}
    bool enable = false;
    ShaderLevel shaderLevel = ShaderLevel::Low;
    bool enableOutlineBlur = false;
    std::vector<Entry> postProcessDict;

    void SetToDefaultConfig() override { NameAfterType(*this, "ArtCode.TATools.PostProcessSetting"); }
    void ApplyCustomSetting() override;
    static constexpr auto Fields() {
        using S = PostProcessSetting;
        return std::tuple_cat(CustomSetting::Fields(),
                              std::make_tuple(Platform::MakeJsonField("enable", &S::enable),
                                              Platform::MakeJsonField("shaderLevel", &S::shaderLevel),
                                              Platform::MakeJsonField("enableOutlineBlur", &S::enableOutlineBlur),
                                              Platform::MakeJsonField("postProcessDict", &S::postProcessDict)));
    }
};

class SceneQualitySetting : public CustomSetting {
public:
    struct LayerData {
        std::int32_t layer = 0; // a layer mask
        std::int32_t distance = 0;
        bool hide = false;
        static constexpr auto Fields() {
            return std::make_tuple(PLATFORM_JSON_FIELD(LayerData, layer), PLATFORM_JSON_FIELD(LayerData, distance),
                                   PLATFORM_JSON_FIELD(LayerData, hide));
        }
    };

    SceneQualitySetting() : CustomSetting("场景质量设定") {}
    float lodBias = 0;
    float maxCullDistance = 0;
    bool disableColorTexture = false;
    bool disableDepthTexture = false;
    std::vector<LayerData> layerDatas;
    // Rebuilt on every apply.
    std::array<float, 32> distances{};

    void SetToDefaultConfig() override { NameAfterType(*this, "ArtCode.TATools.SceneQualitySetting"); }
    void ApplyCustomSetting() override;
    static constexpr auto Fields() {
        using S = SceneQualitySetting;
        return std::tuple_cat(CustomSetting::Fields(),
                              std::make_tuple(Platform::MakeJsonField("lodBias", &S::lodBias),
                                              Platform::MakeJsonField("maxCullDistance", &S::maxCullDistance),
                                              Platform::MakeJsonField("disableColorTexture", &S::disableColorTexture),
                                              Platform::MakeJsonField("disableDepthTexture", &S::disableDepthTexture),
                                              Platform::MakeJsonField("layerDatas", &S::layerDatas)));
    }
};

class ShadowSetting : public CustomSetting {
public:
    static constexpr const char* kNoConfig = "ShadowCache配置为空！";

    ShadowSetting() : CustomSetting("阴影设定") {}
    bool EnableShadowCache = true;
    std::shared_ptr<ShadowCache::ConfigData> ShadowCacheConfigData;
    bool EnableHDShadow = true;
    bool EnableMainLightShadows = true;
    bool EnableAdditionalLightShadows = true;
    std::int32_t MainLightShadowmapResolution = 2048;
    std::int32_t AdditionalLightsShadowmapResolution = 2048;
    float ShadowDistance = 100;
    std::int32_t ShadowCascadeCount = 4;
    bool EnableSoftShadowsSupported = true;

    void SetToDefaultConfig() override;
    void ApplyCustomSetting() override;
    static constexpr auto Fields() {
        using S = ShadowSetting;
        return std::tuple_cat(
            CustomSetting::Fields(),
            std::make_tuple(
                Platform::MakeJsonField("EnableShadowCache", &S::EnableShadowCache),
                Platform::MakeJsonField("EnableHDShadow", &S::EnableHDShadow),
                Platform::MakeJsonField("EnableMainLightShadows", &S::EnableMainLightShadows),
                Platform::MakeJsonField("EnableAdditionalLightShadows", &S::EnableAdditionalLightShadows),
                Platform::MakeJsonField("MainLightShadowmapResolution", &S::MainLightShadowmapResolution),
                Platform::MakeJsonField("AdditionalLightsShadowmapResolution", &S::AdditionalLightsShadowmapResolution),
                Platform::MakeJsonField("ShadowDistance", &S::ShadowDistance),
                Platform::MakeJsonField("ShadowCascadeCount", &S::ShadowCascadeCount),
                Platform::MakeJsonField("EnableSoftShadowsSupported", &S::EnableSoftShadowsSupported)));
    }
};

class TerrainBlendingSetting : public CustomSetting {
public:
    enum class TerrainBlendingGrade : std::int32_t { Low = 0, Medium = 1, High = 2 };
    TerrainBlendingSetting() : CustomSetting("地形混合设定") {}
    bool enable = false;
    TerrainBlendingGrade qualityGrade = TerrainBlendingGrade::Low;
    void SetToDefaultConfig() override { NameAfterType(*this, "ArtCode.TATools.TerrainBlendingSetting"); }
    void ApplyCustomSetting() override;
    static constexpr auto Fields() {
        using S = TerrainBlendingSetting;
        return std::tuple_cat(CustomSetting::Fields(),
                              std::make_tuple(Platform::MakeJsonField("enable", &S::enable),
                                              Platform::MakeJsonField("qualityGrade", &S::qualityGrade)));
    }
};

class TextureQualitySetting : public CustomSetting {
public:
    enum class TextureRes : std::int32_t { Full = 0, Half = 1, Quarter = 2, Eighth = 3 };
    enum class AnisotropicFiltering : std::int32_t { Disable = 0, Enable = 1, ForceEnable = 2 };
    TextureQualitySetting() : CustomSetting("贴图质量设定") {}
    TextureRes textureRes = TextureRes::Full;
    bool textureSteaming = false;
    float textureSteamingMemoryBudget = 0;
    std::int32_t textureSteamingMaxLevelReduction = 0;
    std::int32_t textureSteamingRenderersPerFrame = 0;
    AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Disable;
    void SetToDefaultConfig() override { NameAfterType(*this, "ArtCode.TATools.TextureQualitySetting"); }
    void ApplyCustomSetting() override;
    static constexpr auto Fields() {
        using S = TextureQualitySetting;
        return std::tuple_cat(
            CustomSetting::Fields(),
            std::make_tuple(
                Platform::MakeJsonField("textureRes", &S::textureRes),
                Platform::MakeJsonField("textureSteaming", &S::textureSteaming),
                Platform::MakeJsonField("textureSteamingMemoryBudget", &S::textureSteamingMemoryBudget),
                Platform::MakeJsonField("textureSteamingMaxLevelReduction", &S::textureSteamingMaxLevelReduction),
                Platform::MakeJsonField("textureSteamingRenderersPerFrame", &S::textureSteamingRenderersPerFrame),
                Platform::MakeJsonField("anisotropicFiltering", &S::anisotropicFiltering)));
    }
};

class VolumetricFogSetting : public CustomSetting {
public:
    enum class ShaderLevel : std::int32_t { Low = 0, Medium = 1, High = 2 };
    VolumetricFogSetting() : CustomSetting("体积雾设定") {}
    bool enable = false;
    std::int32_t stepCount = 0;
    ShaderLevel shaderLevel = ShaderLevel::Low;
    void SetToDefaultConfig() override { NameAfterType(*this, "ArtCode.TATools.VolumetricFogSetting"); }
    void ApplyCustomSetting() override;
    static constexpr auto Fields() {
        using S = VolumetricFogSetting;
        return std::tuple_cat(CustomSetting::Fields(),
                              std::make_tuple(Platform::MakeJsonField("enable", &S::enable),
                                              Platform::MakeJsonField("stepCount", &S::stepCount),
                                              Platform::MakeJsonField("shaderLevel", &S::shaderLevel)));
    }
};

class WaterQualitySetting : public CustomSetting {
public:
    WaterQualitySetting() : CustomSetting("水体质量设定") {}
    bool enableRipple = false;
    void SetToDefaultConfig() override { enableRipple = true; }
    void ApplyCustomSetting() override;
    static constexpr auto Fields() {
        return std::tuple_cat(CustomSetting::Fields(), std::make_tuple(Platform::MakeJsonField(
                                                           "enableRipple", &WaterQualitySetting::enableRipple)));
    }
};

class WeatherSetting : public CustomSetting {
public:
    enum class ShaderLevel : std::int32_t { Low = 0, Medium = 1, High = 2 };
    WeatherSetting() : CustomSetting("天气设定") {}
    ShaderLevel shaderLevel = ShaderLevel::Low;
    // Environment component kinds (ComponentEnum); shared with the environment model once applied.
    std::shared_ptr<std::vector<std::int32_t>> disableComponents = std::make_shared<std::vector<std::int32_t>>();
    void SetToDefaultConfig() override { NameAfterType(*this, "ArtCode.TATools.WeatherSetting"); }
    void ApplyCustomSetting() override;
    static constexpr auto Fields() {
        using S = WeatherSetting;
        return std::tuple_cat(CustomSetting::Fields(),
                              std::make_tuple(Platform::MakeJsonField("shaderLevel", &S::shaderLevel),
                                              Platform::MakeJsonField("disableComponents", &S::disableComponents)));
    }
};

} // namespace ArtCode::TATools
