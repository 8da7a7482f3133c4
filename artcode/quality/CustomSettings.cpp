/*
 * Applies quality settings to the running renderer: each ApplyCustomSetting copies one object's
 * values into the pipeline asset, the features of its first renderer, global shader keywords or
 * static engine settings. Settings that rest wholly on the pipeline asset return at once when none
 * is active; the others write their global values first. A feature the renderer lacks is skipped
 * and the rest still applies. The targets are shared state, so the last setting applied wins.
 */
#include "artcode/quality/CustomSettings.h"

#include <cmath>
#include <exception>
#include <initializer_list>

#include "engine/render-features/FXAAFeature.h"
#include "engine/render-features/OutlineFeatures.h"
#include "engine/render-features/PostProcessSwitches.h"
#include "engine/render-features/TerrainBlendingFeature.h"
#include "foliage/grass/FoliageMagic.h"
#include "platform/engine/FindObjects.h"
#include "platform/engine/QualitySettings.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/PipelineAsset.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/render/Volume.h"
#include "platform/text/FormatText.h"
#include "rendering/effects/DynamicWindFeature.h"
#include "rendering/effects/GTAORenderFeature.h"
#include "rendering/effects/HighDefinitionShadowFeature.h"
#include "rendering/effects/VolumetricFogFeature.h"
#include "shadow-cache/ShadowCacheFeature.h"
#include "shadow-cache/ShadowCacheShell.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/environment/lighting/EnvironmentLighting.h"
#include "water/data/RippleSetting.h"
#include "water/runtime/Water.h"

namespace ArtCode::TATools {
namespace {

using Platform::ScriptablePipelineAsset;
using Platform::ShaderGlobals;

// The first feature of kind T in the current pipeline's first renderer, or null.
template <class T> std::shared_ptr<T> FirstFeature(const ScriptablePipelineAsset& asset) {
    // Only the first renderer is searched and the first match wins, so a second feature of the
    // same type is never reached. Null entries fail the cast and are passed over.
    if (asset.renderers.empty() || !asset.renderers.front())
        return nullptr;
    for (const auto& feature : asset.renderers.front()->rendererFeatures())
        if (auto typed = std::dynamic_pointer_cast<T>(feature))
            return typed;
    return nullptr;
}

// Every keyword of the group off, then the one at `index` on (none for an index outside the group).
void SwitchKeywordGroup(std::initializer_list<const char*> group, int index) {
    // Clearing the group first leaves at most one of its keywords on, whichever was on before.
    // With three names, index 1 leaves only the second on; -1 or 3 leaves all off.
    for (const char* keyword : group)
        ShaderGlobals::DisableKeyword(keyword);
    if (index >= 0 && index < static_cast<int>(group.size()))
        ShaderGlobals::EnableKeyword(group.begin()[index]);
}

Platform::Vector3 ToVector(const std::array<float, 3>& v) {
    return {v[0], v[1], v[2]};
}

} // namespace

void NameAfterType(CustomSetting& setting, const std::string& fullTypeName) {
    // Keeps what follows the last dot: "ArtCode.TATools.ShadowSetting" becomes "ShadowSetting",
    // and a name without a dot stays whole.
    const auto dot = fullTypeName.rfind('.');
    setting.SetName(dot == std::string::npos ? fullTypeName : fullTypeName.substr(dot + 1));
}

void RegisterCustomSettingTypes() {
    CustomSettingTypes::RegisterType<AntiAliasingSetting>("AntiAliasingSetting");
    CustomSettingTypes::RegisterType<GrassSetting>("GrassSetting");
    CustomSettingTypes::RegisterType<GTAOSetting>("GTAOSetting");
    CustomSettingTypes::RegisterType<PostProcessSetting>("PostProcessSetting");
    CustomSettingTypes::RegisterType<SceneQualitySetting>("SceneQualitySetting");
    CustomSettingTypes::RegisterType<ShadowSetting>("ShadowSetting");
    CustomSettingTypes::RegisterType<TerrainBlendingSetting>("TerrainBlendingSetting");
    CustomSettingTypes::RegisterType<TextureQualitySetting>("TextureQualitySetting");
    CustomSettingTypes::RegisterType<VolumetricFogSetting>("VolumetricFogSetting");
    CustomSettingTypes::RegisterType<WaterQualitySetting>("WaterQualitySetting");
    CustomSettingTypes::RegisterType<WeatherSetting>("WeatherSetting");
}

// enableTAA is settled first because the asset's three flags and the motion blur loop all read it.
// The conflict is resolved in the field itself, so this setting object keeps TAA off afterwards.
void AntiAliasingSetting::ApplyCustomSetting() {
    const auto asset = ScriptablePipelineAsset::CurrentScriptablePipeline();
    if (!asset)
        return;
    // FXAA together with multisampling excludes temporal anti-aliasing.
    if (enableFXAA && msaaQuality != MsaaQuality::Disabled)
        enableTAA = false;
    asset->m_TAAInternalActive = enableTAA;
    asset->m_TAAEnable = enableTAA;
    asset->m_MotionVectorEnable = enableTAA;
    if (!enableTAA) {
        // Without motion vectors only the camera's own motion can blur.
        for (const auto& volume : Platform::VolumeManager::instance().volumes()) {
            if (!volume || !volume->sharedProfile)
                continue;
            if (const auto blur = volume->sharedProfile->GetComponent<Platform::MotionBlur>()) {
                // Written into the shared profile, so every volume that uses this profile changes
                // with it.
                blur->mode.value = Platform::MotionBlurMode::CameraOnly;
                Platform::Log::Info(std::string(kMotionBlurChanged) + Platform::MotionBlurModeName(blur->mode.value));
            }
        }
    }
    if (const auto fxaa = FirstFeature<Elvora::FXAAFeature>(*asset))
        fxaa->internalActive = enableFXAA;
    Platform::Log::Info(Platform::FormatText(kMsaaQuality, {std::to_string(static_cast<int>(msaaQuality))}));
    // The enumerator's number is used as the sample count itself, so the enum's values must stay
    // valid counts.
    asset->msaaSampleCount = static_cast<int>(msaaQuality);
}

// Needs both a pipeline and a foliage object. A missing wind feature is only logged, and the
// foliage values are still applied; of these, just the distances depend on a switch.
void GrassSetting::SetShaderLevel() {
    const auto asset = ScriptablePipelineAsset::CurrentScriptablePipeline();
    if (!asset)
        return;
    const auto foliage = Platform::FindObjectOfType<Foliage::FoliageMagic>();
    if (!foliage) {
        Platform::Log::Info(kNoFoliage);
        return;
    }
    const auto wind = FirstFeature<Elvora::DynamicWindFeature>(*asset);
    if (!wind)
        Platform::Log::Info(kNoWind);
    if (enableLODSetting)
        foliage->SetLODDistance(ToVector(LODDistance));
    foliage->SetLODPercentage(ToVector(LODPercentage));
    foliage->SetLODBlend(ToVector(LODBlend));
    if (wind)
        wind->SetActive(enableDynamicWind);
}

void GTAOSetting::ApplyCustomSetting() {
    const auto asset = ScriptablePipelineAsset::CurrentScriptablePipeline();
    if (!asset)
        return;
    if (const auto gtao = FirstFeature<Elvota::GTAO::GTAORenderFeature>(*asset)) {
        // Resources are released before the switch, on enabling as well as on disabling.
        gtao->DestroyRes();
        gtao->internalActive = enable;
    }
}

// The pass switch, the per-effect table and the keywords are global and are set before the
// pipeline check, so they change even with no pipeline active; only the outline blur needs one.
void PostProcessSetting::ApplyCustomSetting() {
    Elvora::PostProcessPass::IsActive = enable;
    // Merges into the shared table: effects missing from postProcessDict keep the value they had.
    for (const auto& entry : postProcessDict)
        Elvora::PostprocessPerformance::sPostProcessDic[entry.key] = entry.value;
    const int level = static_cast<int>(shaderLevel);
    // PC shares the high variant.
    SwitchKeywordGroup({"UBERPOST_QUALITY_LOW", "UBERPOST_QUALITY_MEDIUM", "UBERPOST_QUALITY_HIGH"},
                       level == static_cast<int>(ShaderLevel::PC) ? 2 : level);
    const auto asset = ScriptablePipelineAsset::CurrentScriptablePipeline();
    if (!asset)
        return;
    if (const auto outline = FirstFeature<Elvora::OutlineBlurFeature>(*asset)) {
        outline->SetActive(enableOutlineBlur);
        outline->internalActive = enableOutlineBlur;
    }
}

void SceneQualitySetting::ApplyCustomSetting() {
    Platform::QualitySettings::SetLodBias(lodBias);
    const auto camera = Platform::Camera::Main();
    if (!camera)
        return;
    // The throw is caught just below, so a missing pipeline is logged and the camera's distances
    // and masks are still set.
    try {
        const auto asset = ScriptablePipelineAsset::CurrentScriptablePipeline();
        if (!asset)
            throw std::runtime_error("no scriptable pipeline asset is active");
        asset->supportsCameraOpaqueTexture = !disableColorTexture;
        asset->supportsCameraDepthTexture = !disableDepthTexture;
    } catch (const std::exception& e) {
        Platform::Log::Error(e.what());
    }
    // Starts from the camera's present distances, so layers that no entry names keep theirs. Where
    // entries share a layer, the later one wins.
    distances = camera->LayerCullDistances();
    for (const auto& data : layerDatas) {
        // Every layer of the mask takes the distance; layer 0 never does (a culling distance of the default
        // layer would cull the whole scene's unlayered objects).
        const auto bits = static_cast<std::uint32_t>(data.layer);
        // A mask of 0x300 with distance 50 sets distances[8] and distances[9] to 50.
        for (int layer = 1; layer < 32; ++layer)
            if (bits & (1u << layer))
                distances[static_cast<std::size_t>(layer)] = static_cast<float>(data.distance);
        // Unlike the distance loop, this takes the whole mask, layer 0 included. Hiding 0b0100
        // turns a culling mask of 0b1111 into 0b1011; showing it sets that bit again.
        if (data.hide)
            camera->SetCullingMask(camera->CullingMask() & ~data.layer);
        else
            camera->SetCullingMask(camera->CullingMask() | data.layer);
    }
    camera->SetFarClipPlane(maxCullDistance);
    camera->SetLayerCullDistances(distances);
}

void ShadowSetting::SetToDefaultConfig() {
    NameAfterType(*this, "ArtCode.TATools.ShadowSetting");
    if (!ShadowCacheConfigData)
        Platform::Log::Info(kNoConfig);
}

void ShadowSetting::ApplyCustomSetting() {
    const auto asset = ScriptablePipelineAsset::CurrentScriptablePipeline();
    if (!asset)
        return;
    auto& shell = ShadowCache::ShadowCacheShell::Instance();
    if (const auto cache = FirstFeature<ShadowCache::ShadowCacheFeature>(*asset)) {
        cache->internalActive = EnableShadowCache;
        if (!EnableShadowCache)
            shell.FinishShadowCache(true);
    }
    if (const auto hd = FirstFeature<Elvora::HighDefinitionShadowFeature>(*asset)) {
        hd->internalActive = EnableHDShadow;
        // The keyword is global and would otherwise stay on after the feature stops. Enabling the
        // feature does not touch the keyword here.
        if (!EnableHDShadow)
            ShaderGlobals::DisableKeyword(Elvora::HighDefinitionShadowFeature::kReceiverKeyword);
    }
    auto& shadows = Platform::PipelineShadows::Settings();
    shadows.supportsMainLightShadows = EnableMainLightShadows;
    asset->supportsAdditionalLightShadows = EnableAdditionalLightShadows;
    asset->mainLightShadowmapResolution = MainLightShadowmapResolution;
    asset->additionalLightsShadowmapResolution = AdditionalLightsShadowmapResolution;
    asset->supportsSoftShadows = EnableSoftShadowsSupported;
    shadows.shadowDistance = ShadowDistance;
    asset->shadowCascadeCount = ShadowCascadeCount;
    // Comes last so that the cache restarts with the new resolutions, distance and cascade count
    // already in place. An initialised shell gets the config, is finished and then started again;
    // one not yet initialised is left alone, and the config is not handed over here.
    if (EnableShadowCache && shell.IsInited()) {
        shell.InitConfigData(ShadowCacheConfigData);
        shell.FinishShadowCache(true);
        shell.StartShadowCache();
    }
}

void TerrainBlendingSetting::ApplyCustomSetting() {
    const auto asset = ScriptablePipelineAsset::CurrentScriptablePipeline();
    if (!asset)
        return;
    if (const auto terrain = FirstFeature<Elvora::TerrainBlendingFeature>(*asset)) {
        // The grade is passed on even when the feature is switched off.
        terrain->SetActive(enable);
        terrain->SwitchQuality(static_cast<int>(qualityGrade));
    }
}

void TextureQualitySetting::ApplyCustomSetting() {
    auto& q = Platform::QualitySettings::values();
    // Enum numbers pass straight through here and in the filtering cast below, so renumbering
    // either enum changes what is set.
    q.masterTextureLimit = static_cast<std::int32_t>(textureRes);
    q.streamingMipmapsActive = textureSteaming;
    q.streamingMipmapsMemoryBudget = textureSteamingMemoryBudget;
    q.streamingMipmapsMaxLevelReduction = textureSteamingMaxLevelReduction;
    q.streamingMipmapsRenderersPerFrame = textureSteamingRenderersPerFrame;
    q.anisotropicFiltering = static_cast<Platform::AnisotropicFiltering>(anisotropicFiltering);
}

void VolumetricFogSetting::ApplyCustomSetting() {
    const auto asset = ScriptablePipelineAsset::CurrentScriptablePipeline();
    if (!asset)
        return;
    if (const auto fog = FirstFeature<Elvora::VolumetricFogFeature>(*asset)) {
        fog->DestroyRes();
        // The feature's flag and the controller's static flag take the same value, and only when
        // the renderer has the fog feature; the keywords below need just the pipeline.
        fog->internalActive = enable;
        Elvora::BilinearFogController::VolumetricFogEnable = enable;
        fog->settings.stepCount = stepCount;
    }
    SwitchKeywordGroup({"FOGQUALITY_LOW", "FOGQUALITY_MEDIUM", "FOGQUALITY_HIGH"}, static_cast<int>(shaderLevel));
}

void WaterQualitySetting::ApplyCustomSetting() {
    // Set before the loop so that each water object refreshes with the new value in place.
    WaterSystem::Data::RippleSetting::globalRippleToggle = enableRipple;
    for (const auto& water : WaterSystem::Water::waters())
        if (water)
            water->Refresh();
}

void WeatherSetting::ApplyCustomSetting() {
    SwitchKeywordGroup({"WEATHER_QUALITY_LOW", "WEATHER_QUALITY_MEDIUM", "WEATHER_QUALITY_HIGH"},
                       static_cast<int>(shaderLevel));
    // Without an environment model only the keywords change, and the component choice is not
    // applied.
    if (const auto model = Elvora::EnvironmentManager::Model())
        model->DisableComponents = disableComponents;
}

} // namespace ArtCode::TATools
