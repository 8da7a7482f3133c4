// The eleven per-level settings against the real features, cameras, foliage, shadow cache and waters they drive:
// what each switches and tunes, the steps a missing pipeline, camera or object skips, and the layer masks.
#include "artcode/quality/CustomSettings.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/render-features/FXAAFeature.h"
#include "engine/render-features/OutlineFeatures.h"
#include "engine/render-features/PostProcessSwitches.h"
#include "engine/render-features/TerrainBlendingFeature.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/runtime/GlobalDefine.h"
#include "platform/engine/Application.h"
#include "platform/engine/QualitySettings.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/PipelineAsset.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/render/Volume.h"
#include "rendering/effects/DynamicWindFeature.h"
#include "rendering/effects/GTAORenderFeature.h"
#include "rendering/effects/HighDefinitionShadowFeature.h"
#include "rendering/effects/VolumetricFogFeature.h"
#include "shadow-cache/ShadowCacheFeature.h"
#include "shadow-cache/tests/ShadowCacheFixture.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/environment/lighting/EnvironmentLighting.h"
#include "water/data/RippleSetting.h"
#include "water/data/WaterSettingsData.h"
#include "water/runtime/Water.h"

namespace ArtCode::TATools {
namespace {

using Platform::LogLevel;
using Platform::ShaderGlobals;

// Applies each setting to a pipeline of real features and reads the result from those features,
// the pipeline asset, the main camera, shader keywords and engine-wide values. SetUp puts one
// feature of each kind into a single renderer and makes its asset the default pipeline, which is
// where the settings look them up. The fixture holds its own pointers to all of them, so a test
// can still inspect them after the default pipeline is taken away. Keywords and several switches
// are global, so tests often set them to the opposite value first to prove that applying really
// changes them.
class SettingsTest : public ShadowCache::Testing::ShadowCacheTest {
protected:
    void SetUp() override {
        ShadowCacheTest::SetUp();
        RegisterCustomSettingTypes();
        // The renderer must exist before the Add calls, since each of them registers its feature
        // in it.
        renderer = std::make_shared<Platform::ScriptableRenderer>();
        fxaa = Add<Elvora::FXAAFeature>();
        outline = Add<Elvora::OutlineBlurFeature>();
        terrain = Add<Elvora::TerrainBlendingFeature>();
        gtao = Add<Elvota::GTAO::GTAORenderFeature>();
        fog = Add<Elvora::VolumetricFogFeature>();
        wind = Add<Elvora::DynamicWindFeature>();
        hd = Add<Elvora::HighDefinitionShadowFeature>();
        cache = Add<ShadowCache::ShadowCacheFeature>();
        asset = std::make_shared<Platform::ScriptablePipelineAsset>("Pipeline");
        asset->renderers.push_back(renderer);
        // From here on the settings can reach the features, through the default pipeline and its
        // first renderer.
        Platform::RenderPipelineSettings::SetDefaultPipeline(asset);
        auto cameraObject = Platform::SceneObject::Create("main camera");
        // The scene quality setting finds its camera by this tag.
        cameraObject->SetTag(Platform::Camera::kMainCameraTag);
        camera = cameraObject->AddComponent<Platform::Camera>();
    }
    // The renderer and the fixture share the feature, so what a setting changes through the
    // pipeline is visible through the returned pointer.
    template <class T> std::shared_ptr<T> Add() {
        auto feature = std::make_shared<T>();
        renderer->AddRendererFeature(feature);
        return feature;
    }
    // Clears only the default; the asset and its features live on in the fixture, so a test can
    // check that they were left untouched.
    static void NoPipeline() { Platform::RenderPipelineSettings::SetDefaultPipeline(nullptr); }

    std::shared_ptr<Platform::ScriptableRenderer> renderer;
    std::shared_ptr<Platform::ScriptablePipelineAsset> asset;
    std::shared_ptr<Elvora::FXAAFeature> fxaa;
    std::shared_ptr<Elvora::OutlineBlurFeature> outline;
    std::shared_ptr<Elvora::TerrainBlendingFeature> terrain;
    std::shared_ptr<Elvota::GTAO::GTAORenderFeature> gtao;
    std::shared_ptr<Elvora::VolumetricFogFeature> fog;
    std::shared_ptr<Elvora::DynamicWindFeature> wind;
    std::shared_ptr<Elvora::HighDefinitionShadowFeature> hd;
    std::shared_ptr<ShadowCache::ShadowCacheFeature> cache;
    std::shared_ptr<Platform::Camera> camera;
};

TEST_F(SettingsTest, DisplayNamesAndDefaultNames) {
    const struct {
        std::shared_ptr<CustomSetting> setting;
        const char* display;
        // Empty for the water setting, whose SetToDefaultConfig only switches the ripple on and
        // does not rename. The others keep the part after the last dot, so
        // "ArtCode.TATools.GTAOSetting" gives "GTAOSetting".
        const char* name; // after SetToDefaultConfig
    } rows[] = {
        {std::make_shared<AntiAliasingSetting>(), "抗锯齿设定", "AntiAliasingSetting"},
        {std::make_shared<GrassSetting>(), "FoliageMagic草设定", "GrassSetting"},
        {std::make_shared<GTAOSetting>(), "GTAO设定", "GTAOSetting"},
        {std::make_shared<PostProcessSetting>(), "后效设定", "PostProcessSetting"},
        {std::make_shared<SceneQualitySetting>(), "场景质量设定", "SceneQualitySetting"},
        {std::make_shared<ShadowSetting>(), "阴影设定", "ShadowSetting"},
        {std::make_shared<TerrainBlendingSetting>(), "地形混合设定", "TerrainBlendingSetting"},
        {std::make_shared<TextureQualitySetting>(), "贴图质量设定", "TextureQualitySetting"},
        {std::make_shared<VolumetricFogSetting>(), "体积雾设定", "VolumetricFogSetting"},
        {std::make_shared<WaterQualitySetting>(), "水体质量设定", ""},
        {std::make_shared<WeatherSetting>(), "天气设定", "WeatherSetting"},
    };
    Platform::LogCapture log;
    for (const auto& r : rows) {
        EXPECT_EQ(r.setting->GetDisplayName(), r.display);
        EXPECT_TRUE(r.setting->IsActive());
        // Initialize leads to SetToDefaultConfig, so the name is checked only after it.
        r.setting->Initialize();
        EXPECT_EQ(r.setting->GetName(), r.name) << r.display;
    }
    // A new ShadowSetting has no cache config, and this is reported as information, not as an
    // error.
    EXPECT_TRUE(log.Has(LogLevel::Info, ShadowSetting::kNoConfig));
    // A separate object is needed because the rows hold base pointers, through which enableRipple
    // cannot be read.
    WaterQualitySetting water;
    water.Initialize();
    EXPECT_TRUE(water.enableRipple);
}

TEST_F(SettingsTest, FxaaWithMultisamplingTurnsTemporalOffAndMotionBlurToCameraOnly) {
    auto profile = std::make_shared<Platform::VolumeProfile>("profile");
    const auto blur = profile->Add<Platform::MotionBlur>();
    auto volume = std::make_shared<Platform::Volume>();
    volume->sharedProfile = profile;
    // The blur is changed through the registered volumes, so a profile that was not added here
    // would not be reached.
    Platform::VolumeManager::instance().AddVolume(volume);

    AntiAliasingSetting aa;
    aa.enableFXAA = true;
    aa.enableTAA = true;
    // Disabled has the value 1, not 0, so the enum value can serve directly as the sample count
    // expected below.
    aa.msaaQuality = AntiAliasingSetting::MsaaQuality::Disabled;
    // Switched off first, so that finding it on afterwards proves the apply did it.
    fxaa->internalActive = false;
    aa.ApplyCustomSetting(); // multisampling off: temporal stays as authored
    EXPECT_TRUE(aa.enableTAA);
    EXPECT_TRUE(asset->m_TAAInternalActive && asset->m_TAAEnable && asset->m_MotionVectorEnable);
    EXPECT_EQ(blur->mode.value, Platform::MotionBlurMode::CameraAndObjects);
    EXPECT_TRUE(fxaa->internalActive);
    EXPECT_EQ(asset->msaaSampleCount, 1);

    Platform::LogCapture log;
    // enableMSAA stays false throughout this test: the quality value alone decides that
    // multisampling is on.
    aa.msaaQuality = AntiAliasingSetting::MsaaQuality::_4x;
    aa.ApplyCustomSetting();
    // The setting's own field is cleared, not just the pipeline's switches. Returning to Disabled
    // later would therefore not bring temporal anti-aliasing back until the field is set again.
    EXPECT_FALSE(aa.enableTAA);
    EXPECT_FALSE(asset->m_TAAInternalActive || asset->m_TAAEnable || asset->m_MotionVectorEnable);
    EXPECT_EQ(blur->mode.value, Platform::MotionBlurMode::CameraOnly);
    EXPECT_TRUE(log.Has(LogLevel::Info, "motionBlur mode change to CameraOnly"));
    // The message carries the number of samples, not the name of the enum value.
    EXPECT_TRUE(log.Has(LogLevel::Info, "msaaQuality : 4"));
    EXPECT_EQ(asset->msaaSampleCount, 4);

    NoPipeline();
    // If the apply went on without a pipeline, this value would switch the feature off; it must
    // stay on from the applies before.
    aa.enableFXAA = false;
    aa.ApplyCustomSetting(); // nothing to write into: returns at once
    EXPECT_TRUE(fxaa->internalActive);
}

TEST_F(SettingsTest, PostProcessPicksOneUberKeywordAndSwitchesEffects) {
    // Level 3 (PC) shares the HIGH keyword with level 2. Level 9 lies outside the enum and must
    // leave all three keywords off.
    const struct {
        int level;
        const char* on; // null: none
    } rows[] = {{0, "UBERPOST_QUALITY_LOW"},
                {1, "UBERPOST_QUALITY_MEDIUM"},
                {2, "UBERPOST_QUALITY_HIGH"},
                {3, "UBERPOST_QUALITY_HIGH"},
                {9, nullptr}};
    for (const auto& r : rows) {
        // Leaves a keyword behind as an earlier level would, so each row also checks that the old
        // choice is cleared. In the row for level 9 the count can only reach 0 if clearing happens
        // even when no level matches.
        ShaderGlobals::EnableKeyword("UBERPOST_QUALITY_LOW");
        PostProcessSetting post;
        post.shaderLevel = static_cast<PostProcessSetting::ShaderLevel>(r.level);
        post.ApplyCustomSetting();
        int on = 0;
        for (const char* k : {"UBERPOST_QUALITY_LOW", "UBERPOST_QUALITY_MEDIUM", "UBERPOST_QUALITY_HIGH"})
            on += ShaderGlobals::IsKeywordEnabled(k);
        EXPECT_EQ(on, r.on ? 1 : 0) << r.level;
        if (r.on) {
            EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled(r.on)) << r.level;
        }
    }
    // Seeded with the opposite value, so the entry from the setting has to overwrite it.
    Elvora::PostprocessPerformance::sPostProcessDic["Bloom"] = true;
    PostProcessSetting post;
    post.enable = false;
    post.enableOutlineBlur = false;
    post.postProcessDict = {{"Bloom", false}, {"Vignette", true}};
    post.ApplyCustomSetting();
    EXPECT_FALSE(Elvora::PostProcessPass::IsActive);
    // at() throws on a missing key, so both effects must be present in the table as well as have
    // the right value.
    EXPECT_FALSE(Elvora::PostprocessPerformance::sPostProcessDic.at("Bloom"));
    EXPECT_TRUE(Elvora::PostprocessPerformance::sPostProcessDic.at("Vignette"));
    EXPECT_FALSE(outline->m_Active);
    EXPECT_FALSE(outline->internalActive);
}

TEST_F(SettingsTest, SceneQualityGivesDistancesToEverySetLayerBitButTheFirst) {
    const struct {
        const char* name;
        std::int32_t mask;
        // The masks are read bit by bit: 48 is 16 + 32, so layers 4 and 5; 9 is 8 + 1, but layer 0
        // is skipped and only 3 remains. INT_MIN has just bit 31 set and is negative, which
        // catches a loop that stops at the sign bit or tests for values above zero.
        std::vector<int> layers; // elements given the distance
    } rows[] = {
        {"layer 5", 32, {5}},       {"layer 0", 1, {}},  {"layers 4 and 5", 48, {4, 5}},
        {"layers 0 and 3", 9, {3}}, {"no layer", 0, {}}, {"layer 31", INT_MIN, {31}},
    };
    for (const auto& r : rows) {
        // The rows share one camera, so distances and mask are cleared to keep one row's result
        // out of the next.
        camera->SetLayerCullDistances({});
        camera->SetCullingMask(0);
        SceneQualitySetting scene;
        scene.layerDatas = {{r.mask, 70, false}};
        scene.maxCullDistance = 300;
        scene.ApplyCustomSetting();
        const auto& d = camera->LayerCullDistances();
        for (int i = 0; i < 32; ++i) {
            const bool given = std::find(r.layers.begin(), r.layers.end(), i) != r.layers.end();
            EXPECT_EQ(d[static_cast<std::size_t>(i)], given ? 70.0f : 0.0f) << r.name << " element " << i;
        }
        // The mask started at 0, so it ends equal to the row's mask, bit 0 included: layer 0 gets
        // no distance but is still shown.
        EXPECT_EQ(camera->CullingMask(), r.mask) << r.name; // shown layers are added to the mask
        EXPECT_EQ(camera->FarClipPlane(), 300.0f);
    }
}

TEST_F(SettingsTest, SceneQualityKeepsOtherDistancesHidesLayersAndSetsTheTextures) {
    std::array<float, 32> before{};
    // No entry names layer 7, so its 12 must survive, while the 1 on layer 5 must be replaced.
    // This shows that applying starts from the camera's present distances.
    before[7] = 12;
    before[5] = 1;
    camera->SetLayerCullDistances(before);
    // All 32 layers are visible at first, so hiding one shows up as a single cleared bit.
    camera->SetCullingMask(-1);
    SceneQualitySetting scene;
    scene.lodBias = 0.75f;
    scene.disableColorTexture = true;
    // Layer 5 (32) is hidden and still gets its distance of 40. Layer 6 (64) is shown, and its bit
    // is already set, so the mask only loses 32.
    scene.layerDatas = {{32, 40, true}, {64, 0, false}};
    scene.ApplyCustomSetting();
    EXPECT_EQ(Platform::QualitySettings::lodBias(), 0.75f);
    // The stored fields say "disable" and the asset says "supports", so the values are inverted:
    // true here gives false, and the untouched depth field gives true.
    EXPECT_FALSE(asset->supportsCameraOpaqueTexture);
    EXPECT_TRUE(asset->supportsCameraDepthTexture);
    EXPECT_EQ(camera->LayerCullDistances()[7], 12.0f);
    EXPECT_EQ(camera->LayerCullDistances()[5], 40.0f);
    EXPECT_EQ(camera->CullingMask(), ~32);

    // Without a pipeline the texture step fails, is logged, and the camera is still set.
    NoPipeline();
    // Started after the first apply, so the single error counted below belongs to the apply
    // without a pipeline.
    Platform::LogCapture log;
    scene.maxCullDistance = 55;
    scene.ApplyCustomSetting();
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(camera->FarClipPlane(), 55.0f);

    // Without a main camera only the LOD bias is set.
    camera->GetSceneObject()->SetActive(false);
    scene.lodBias = 2;
    // A value the camera must not receive: the far plane has to stay at the 55 from the previous
    // apply.
    scene.maxCullDistance = 999;
    scene.ApplyCustomSetting();
    EXPECT_EQ(Platform::QualitySettings::lodBias(), 2.0f);
    EXPECT_EQ(camera->FarClipPlane(), 55.0f);
}

TEST_F(SettingsTest, ShadowSettingFinishesTheCacheWithoutDestroyingIt) {
    // The config below lists this shader, so it is registered before the cache is started.
    Platform::Shader::Register(ShadowCache::ConfigData::kBlitToCornerShaderName);
    auto sun = Platform::SceneObject::Create("sun")->AddComponent<Platform::Light>();
    auto config = std::make_shared<ShadowCache::ConfigData>();
    config->shaders = std::make_shared<std::vector<std::string>>(
        std::vector<std::string>{ShadowCache::ConfigData::kBlitToCornerShaderName});
    auto& shell = ShadowCache::ShadowCacheShell::Instance();
    // Config and light are handed over before the start, and the assertion makes sure the cache
    // really runs; otherwise the later check that it was finished would prove nothing.
    shell.InitConfigData(config);
    shell.InitDirectionalLight(sun);
    shell.StartShadowCache();
    ASSERT_TRUE(shell.IsInited());
    // Kept to compare identity later: finishing the cache must leave the same root and generator
    // in place, not build new ones.
    const auto root = shell.Root();
    const auto generator = shell.Generator();

    ShaderGlobals::EnableKeyword("_HD_SHADOW_RECEIVER");
    ShadowSetting shadow;
    // This value and the ones below all differ from the defaults of ShadowSetting (switches on,
    // 2048, 100, 4), so a field that is not passed on makes a check fail.
    shadow.EnableShadowCache = false;
    shadow.EnableHDShadow = false;
    shadow.EnableMainLightShadows = false;
    shadow.EnableAdditionalLightShadows = false;
    shadow.MainLightShadowmapResolution = 1024;
    shadow.AdditionalLightsShadowmapResolution = 512;
    shadow.ShadowDistance = 60;
    shadow.ShadowCascadeCount = 2;
    shadow.EnableSoftShadowsSupported = false;
    // A copy with equal contents but its own address, so the pointer comparisons below can tell
    // which config the shell holds.
    auto preset = std::make_shared<ShadowCache::ConfigData>(*config);
    shadow.ShadowCacheConfigData = preset;
    shadow.ApplyCustomSetting();
    EXPECT_FALSE(cache->internalActive);
    EXPECT_FALSE(hd->internalActive);
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("_HD_SHADOW_RECEIVER"));
    EXPECT_FALSE(shell.IsInited()); // finished ...
    EXPECT_EQ(shell.Root(), root);  // ... and kept
    EXPECT_EQ(shell.Generator(), generator);
    EXPECT_EQ(shell.Config(), config); // never handed the preset nor restarted
    // The main light switch and the shadow distance are read from the shared shadow settings; the
    // additional lights, resolutions, soft shadows and cascades are read from the asset.
    const auto& pipe = Platform::PipelineShadows::Settings();
    EXPECT_FALSE(pipe.supportsMainLightShadows);
    EXPECT_EQ(pipe.shadowDistance, 60.0f);
    EXPECT_FALSE(asset->supportsAdditionalLightShadows);
    EXPECT_EQ(asset->mainLightShadowmapResolution, 1024);
    EXPECT_EQ(asset->additionalLightsShadowmapResolution, 512);
    EXPECT_FALSE(asset->supportsSoftShadows);
    EXPECT_EQ(asset->shadowCascadeCount, 2);

    // Switched on again with the cache running: handed the config and restarted.
    shell.StartShadowCache();
    // The cache must be running before the next apply, since only an initialised cache is given
    // the config and restarted.
    ASSERT_TRUE(shell.IsInited());
    shadow.EnableShadowCache = true;
    shadow.ApplyCustomSetting();
    EXPECT_TRUE(cache->internalActive);
    // The shell now holds the very object stored in the setting, not a copy of it.
    EXPECT_EQ(shell.Config(), preset);
    EXPECT_TRUE(shell.IsInited());
    EXPECT_EQ(shell.Root(), root);
}

TEST_F(SettingsTest, FeatureSwitchesOfTerrainAoAndFog) {
    TerrainBlendingSetting blend;
    blend.enable = false;
    blend.qualityGrade = TerrainBlendingSetting::TerrainBlendingGrade::Medium;
    // Switched on beforehand, so the check below shows that disabling the blending also clears its
    // keyword.
    ShaderGlobals::EnableKeyword("_TERRAIN_BLENDING");
    blend.ApplyCustomSetting();
    EXPECT_FALSE(terrain->m_Active);
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("_TERRAIN_BLENDING"));
    // Medium has the value 1 and is written as the downsample level even though the feature is
    // being switched off.
    EXPECT_EQ(terrain->settings()->downsampleLevel, 1);

    GTAOSetting ao;
    ao.enable = false;
    ao.ApplyCustomSetting();
    EXPECT_FALSE(gtao->internalActive);

    // Levels 3 and -1 lie on either side of the enum's range and must select no keyword.
    const struct {
        int level;
        const char* on;
    } rows[] = {{0, "FOGQUALITY_LOW"}, {1, "FOGQUALITY_MEDIUM"}, {2, "FOGQUALITY_HIGH"}, {3, nullptr}, {-1, nullptr}};
    for (const auto& r : rows) {
        // A leftover from a higher level; without clearing it, the rows other than level 2 would
        // count one keyword too many.
        ShaderGlobals::EnableKeyword("FOGQUALITY_HIGH");
        VolumetricFogSetting fogSetting;
        // Only the row for level 1 enables the fog, so across the rows the switch goes off, on and
        // off again.
        fogSetting.enable = r.level == 1;
        // Gives each row its own count, from 15 for level -1 to 19 for level 3, so a value left
        // from the row before is noticed. The count is written whether or not the fog is enabled.
        fogSetting.stepCount = 16 + r.level;
        fogSetting.shaderLevel = static_cast<VolumetricFogSetting::ShaderLevel>(r.level);
        fogSetting.ApplyCustomSetting();
        int on = 0;
        for (const char* k : {"FOGQUALITY_LOW", "FOGQUALITY_MEDIUM", "FOGQUALITY_HIGH"})
            on += ShaderGlobals::IsKeywordEnabled(k);
        EXPECT_EQ(on, r.on ? 1 : 0) << r.level;
        if (r.on) {
            EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled(r.on));
        }
        EXPECT_EQ(fog->internalActive, r.level == 1);
        // The switch is kept in two places, the feature and a static flag of the controller, and
        // they have to agree.
        EXPECT_EQ(Elvora::BilinearFogController::VolumetricFogEnable, r.level == 1);
        EXPECT_EQ(fog->settings.stepCount, 16 + r.level);
    }
    // Without a pipeline the fog setting returns before the keywords too.
    NoPipeline();
    // The last row left all three keywords off, so LOW could only be on below if the apply had
    // gone past the pipeline check.
    VolumetricFogSetting none;
    none.shaderLevel = VolumetricFogSetting::ShaderLevel::Low;
    none.ApplyCustomSetting();
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("FOGQUALITY_LOW"));
}

TEST_F(SettingsTest, TextureQualityWritesTheEngineValues) {
    TextureQualitySetting texture;
    texture.textureRes = TextureQualitySetting::TextureRes::Quarter;
    texture.textureSteaming = true;
    texture.textureSteamingMemoryBudget = 256;
    texture.textureSteamingMaxLevelReduction = 3;
    texture.textureSteamingRenderersPerFrame = 64;
    texture.anisotropicFiltering = TextureQualitySetting::AnisotropicFiltering::ForceEnable;
    NoPipeline(); // not needed
    texture.ApplyCustomSetting();
    const auto& q = Platform::QualitySettings::values();
    // The enum value is passed on as a number: Quarter is 2, the number of top mip levels left
    // out, which halves the size twice.
    EXPECT_EQ(q.masterTextureLimit, 2);
    EXPECT_TRUE(q.streamingMipmapsActive);
    EXPECT_EQ(q.streamingMipmapsMemoryBudget, 256.0f);
    EXPECT_EQ(q.streamingMipmapsMaxLevelReduction, 3);
    EXPECT_EQ(q.streamingMipmapsRenderersPerFrame, 64);
    EXPECT_EQ(q.anisotropicFiltering, Platform::AnisotropicFiltering::ForceEnable);
}

TEST_F(SettingsTest, WeatherSharesItsListWithTheEnvironmentModel) {
    // The model that receives the list belongs to this manager, so the instance must exist before
    // the setting is applied.
    Elvora::EnvironmentManager::CreateInstance(nullptr);
    WeatherSetting weather;
    weather.shaderLevel = WeatherSetting::ShaderLevel::Medium;
    weather.disableComponents->push_back(1);
    weather.ApplyCustomSetting();
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("WEATHER_QUALITY_MEDIUM"));
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("WEATHER_QUALITY_LOW"));
    const auto model = Elvora::EnvironmentManager::Model();
    ASSERT_NE(model, nullptr);
    // Compares the pointers, not the contents: both sides must hold the same list object.
    EXPECT_EQ(model->DisableComponents, weather.disableComponents);
    weather.disableComponents->push_back(4); // later edits reach the model
    EXPECT_EQ(*model->DisableComponents, (std::vector<int>{1, 4}));
    // A level outside the enum must also clear the MEDIUM keyword that the first apply switched
    // on.
    weather.shaderLevel = static_cast<WeatherSetting::ShaderLevel>(5);
    weather.ApplyCustomSetting();
    for (const char* k : {"WEATHER_QUALITY_LOW", "WEATHER_QUALITY_MEDIUM", "WEATHER_QUALITY_HIGH"})
        EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled(k));
}

TEST_F(SettingsTest, GrassTunesTheSceneFoliageThroughItsSetters) {
    GrassSetting grass;
    grass.enableDynamicWind = false;
    grass.LODDistance = {20, 40, 90};
    grass.LODPercentage = {1, 0.5f, 0.25f};
    grass.LODBlend = {4, 4, 8};
    Platform::LogCapture log;
    // Without foliage the method logs and stops before the wind step, so the feature stays active
    // although enableDynamicWind is false.
    grass.SetShaderLevel(); // no foliage in the scene
    EXPECT_TRUE(log.Has(LogLevel::Info, GrassSetting::kNoFoliage));
    EXPECT_TRUE(wind->m_Active);

    const auto foliage = Platform::SceneObject::Create("grass")->AddComponent<Foliage::FoliageMagic>();
    const auto before = foliage->LODDistance();
    // The write counter shows whether the percentages were published again, even when the value
    // would be the same.
    const int published = ShaderGlobals::WriteCount(Foliage::GlobalDefine::_LODPercent);
    grass.ApplyCustomSetting(); // applying the level changes nothing of the grass
    EXPECT_EQ(ShaderGlobals::WriteCount(Foliage::GlobalDefine::_LODPercent), published);

    grass.SetShaderLevel(); // LOD distances stay without enableLODSetting; percentages and blend are set
    EXPECT_EQ(foliage->LODDistance(), before);
    const auto percent = ShaderGlobals::GetVector(Foliage::GlobalDefine::_LODPercent);
    ASSERT_TRUE(percent.has_value());
    // The second percentage, 0.5, lands in the second component of the published vector.
    EXPECT_FLOAT_EQ(percent->y, 0.5f);
    EXPECT_FALSE(wind->m_Active);
    const int writes = ShaderGlobals::WriteCount(Foliage::GlobalDefine::_LODPercent);
    grass.SetShaderLevel(); // the same values again: below the setters' change test, nothing published
    EXPECT_EQ(ShaderGlobals::WriteCount(Foliage::GlobalDefine::_LODPercent), writes);

    grass.enableLODSetting = true;
    grass.SetShaderLevel();
    EXPECT_EQ(foliage->LODDistance(), (Platform::Vector3{20, 40, 90}));

    // The old renderer and its wind feature are still held by the fixture, but the asset no longer
    // leads to them, so the lookup finds nothing.
    renderer = std::make_shared<Platform::ScriptableRenderer>(); // a pipeline without the wind feature
    asset->renderers = {renderer};
    log.Clear();
    grass.SetShaderLevel();
    EXPECT_TRUE(log.Has(LogLevel::Info, GrassSetting::kNoWind));
}

TEST_F(SettingsTest, WaterSettingSwitchesRipplesAndRefreshesEveryLiveWater) {
    std::vector<std::shared_ptr<WaterSystem::Water>> waters;
    for (const char* name : {"lake", "river"}) {
        auto object = Platform::SceneObject::Create(name);
        // Kept inactive while the settings data and the material are assigned, so the component
        // has both when the object is activated.
        object->SetActive(false);
        auto live = object->AddComponent<WaterSystem::Water>();
        live->settingsData = std::make_shared<WaterSystem::Data::WaterSettingsData>();
        live->waterMaterial = std::make_shared<Platform::Material>("Water", name);
        object->SetActive(true);
        // Moving after activation leaves the height in the material out of date, so the 7 expected
        // below must come from the refresh that the setting triggers.
        object->GetTransform()->SetPosition({3, 7, 1}); // moved since its last refresh
        waters.push_back(live);
    }
    WaterQualitySetting water;
    water.enableRipple = false;
    water.ApplyCustomSetting();
    // The toggle is static and shared by all waters, so it is checked once and not per object.
    EXPECT_FALSE(WaterSystem::Data::RippleSetting::globalRippleToggle);
    for (const auto& live : waters)
        EXPECT_EQ(live->waterMaterial->GetVector("_WaterParam1").y, 7.0f) << live->GetSceneObject()->GetName();
    water.enableRipple = true;
    water.ApplyCustomSetting();
    EXPECT_TRUE(WaterSystem::Data::RippleSetting::globalRippleToggle);
}

} // namespace
} // namespace ArtCode::TATools
