// The sky, sun, moon and star controllers against a recorded skybox material and the recorded globals, and the
// scene-level SkyConfig.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/environment/lighting/EnvironmentLighting.h"
#include "time-of-day/environment/lighting/tests/LightingFixture.h"
#include "time-of-day/environment/sky/CelestialControllers.h"
#include "time-of-day/environment/sky/SkyController.h"

namespace LightingTests {
namespace {

using namespace Elvora;
using Platform::Color;
using Platform::ShaderGlobals;
using Platform::Vector4;

// Installs a recorded skybox before each test body, so a controller's Init has a material to
// capture.
class SkyTest : public LightingFixture {
protected:
    void SetUp() override {
        LightingFixture::SetUp();
        Platform::RenderSettings::SetSkybox(skybox);
    }
    // GoogleTest builds a new fixture object for each test, so every test starts with its own
    // material.
    std::shared_ptr<Platform::Material> skybox = std::make_shared<Platform::Material>("Skybox/Elvora", "sky");
};

// Builds a component that passes the three-key check. Blue, green and red at 0, 0.4 and 0.9 are
// all different, so a value sent to the wrong slot would show.
std::shared_ptr<SkyComponent> ThreeKeySky() {
    auto sky = std::make_shared<SkyComponent>();
    auto gradient = std::make_shared<CachedGradient>();
    gradient->SetKeys(std::make_shared<std::vector<Platform::GradientColorKey>>(std::vector<Platform::GradientColorKey>{
                          {{0, 0, 1, 1}, 0}, {{0, 1, 0, 1}, 0.4f}, {{1, 0, 0, 1}, 0.9f}}),
                      std::make_shared<std::vector<Platform::GradientAlphaKey>>(
                          std::vector<Platform::GradientAlphaKey>{{1, 0}, {1, 1}}));
    sky->skyGradient.SetValue(gradient);
    return sky;
}

// Runs each combination of switch, quality keyword and fade progress, and checks both keywords and
// every property that belongs to the cubemap path.
TEST_F(SkyTest, CubemapPathsFollowTheSwitchTheQualityKeywordAndTheFade) {
    auto from = std::make_shared<Platform::Cubemap>(), to = std::make_shared<Platform::Cubemap>();
    struct Row {
        const char* name;
        bool enabled, lowQuality;
        float interp;
        bool on, fading;
    };
    // "low quality" leaves the switch off, so only the global keyword can turn the cubemap on.
    // "fading" and "faded" differ only in progress, 0.3 against 1, which pins the point where the
    // keywords swap.
    for (const Row& row : {Row{"off", false, false, 1, false, false}, Row{"low quality", false, true, 1, true, false},
                           Row{"fading", true, false, 0.3f, false, true}, Row{"faded", true, false, 1, true, false}}) {
        // A new material and a new controller per row keep textures, keywords and cached values
        // from leaking between rows. SetSkybox must come before Init, which captures the material.
        skybox = std::make_shared<Platform::Material>();
        Platform::RenderSettings::SetSkybox(skybox);
        SkyController controller;
        controller.Init();
        auto sky = ThreeKeySky();
        sky->enableArtificialSkyboxMap.SetValue(row.enabled);
        // Sets the fade state directly, so no actual transition has to be run.
        sky->artificialSkyboxMap.from = from;
        sky->artificialSkyboxMap.to = to;
        sky->artificialSkyboxMap.interpValue = row.interp;
        // The finished path reads value() while the fading path reads "to", so both must name the
        // same cubemap for the texture check below to hold in either case.
        sky->artificialSkyboxMap.SetValue(to);
        // The keyword is global and outlives the row's material, so it has to be set or cleared
        // explicitly each time.
        if (row.lowQuality)
            ShaderGlobals::EnableKeyword("_QUALITY_GRADE_LOW");
        else
            ShaderGlobals::DisableKeyword("_QUALITY_GRADE_LOW");
        controller.Apply({sky});
        EXPECT_EQ(skybox->IsKeywordEnabled("SKYBOX_CUBEMAP_ON"), row.on) << row.name;
        EXPECT_EQ(skybox->IsKeywordEnabled("SKYBOX_CUBEMAP_INTERP"), row.fading) << row.name;
        // The condition groups as (on or fading), so the target map is expected in both active
        // states and null in the "off" row.
        EXPECT_EQ(skybox->GetTexture("_ArtificialSkyboxMap"), row.on || row.fading ? to : nullptr) << row.name;
        EXPECT_EQ(skybox->GetTexture("_ArtificialSkyboxMapFrom"), row.fading ? from : nullptr) << row.name;
        // "_Interp" is written only during a fade, so the "faded" row still expects the untouched
        // 0 and not 1.
        EXPECT_FLOAT_EQ(skybox->GetFloat("_Interp"), row.fading ? 0.3f : 0) << row.name;
    }
}

// Follows one controller through blending on, off and forced on, then through End and a new Apply.
TEST_F(SkyTest, BlendedCubemapGradientExposureAndEnd) {
    SkyController controller;
    controller.Init();
    auto sky = ThreeKeySky();
    auto blend = std::make_shared<Platform::Texture2D>(1, 1);
    sky->enableBlendSkyboxMap.SetValue(true);
    sky->blendSkyboxMap.SetValue(blend);
    sky->skyExposure.SetValue(1.5f);
    controller.Apply({sky});
    EXPECT_TRUE(skybox->IsKeywordEnabled("BLEND_SKYBOX_ON"));
    EXPECT_EQ(skybox->GetTexture("_BlendSkyboxMap"), blend);
    EXPECT_FLOAT_EQ(skybox->GetFloat("_SkyExposure"), 1.5f);
    // The test never sets the mask, so this checks that the component's default of 0.5 reaches the
    // material.
    EXPECT_FLOAT_EQ(skybox->GetFloat("_SkyMaskIntensity"), 0.5f);
    EXPECT_EQ(skybox->GetColor("_BottomColor"), (Color{0, 0, 1, 1}));
    EXPECT_EQ(skybox->GetColor("_TopColor"), (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(skybox->GetFloat("_MiddleTime"), 0.4f);
    EXPECT_FLOAT_EQ(skybox->GetFloat("_TopTime"), 0.9f);
    sky->enableBlendSkyboxMap.SetValue(false);
    controller.Apply({sky});
    EXPECT_FALSE(skybox->IsKeywordEnabled("BLEND_SKYBOX_ON"));
    // The component's switch is still off here, so the blend can come back only through the
    // quality keyword.
    ShaderGlobals::EnableKeyword("_QUALITY_GRADE_MEDIUM");
    controller.Apply({sky});
    EXPECT_TRUE(skybox->IsKeywordEnabled("BLEND_SKYBOX_ON"));

    // Checks that End goes through the cache. Had it written 0 directly, the cache would still
    // hold 1.5, the next Apply would see no change and the 7 set below would remain.
    controller.End();
    EXPECT_FLOAT_EQ(skybox->GetFloat("_SkyExposure"), 0);
    skybox->SetFloat("_SkyExposure", 7); // only a write from the controller could put 1.5 back
    controller.Apply({sky});
    EXPECT_FLOAT_EQ(skybox->GetFloat("_SkyExposure"), 1.5f);
}

// Covers the three early exits of Apply: bad gradient, wrong component and no skybox. Each logs a
// different line, so one capture can serve them all.
TEST_F(SkyTest, ATwoKeyGradientStopsAfterTheMaskAndKeepsTheColours) {
    Platform::LogCapture log;
    SkyController controller;
    controller.Init();
    // A good gradient goes first, so there is a blue bottom colour for the failed application to
    // leave in place.
    controller.Apply({ThreeKeySky()});
    auto two = std::make_shared<SkyComponent>(); // the default gradient has two keys
    // Differs from the default 0.5 already written, so finding 0.8 proves that the second Apply
    // got as far as the mask.
    two->skyMaskIntenstiy.SetValue(0.8f);
    controller.Apply({two});
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Sky Gradient Doesn't Have Three Control Points!"));
    EXPECT_FLOAT_EQ(skybox->GetFloat("_SkyMaskIntensity"), 0.8f);
    EXPECT_EQ(skybox->GetColor("_BottomColor"), (Color{0, 0, 1, 1}));
    // The list is not empty but holds no SkyComponent, so the lookup by type finds nothing.
    controller.Apply({std::make_shared<StarComponent>()});
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "SkyComponent is null"));
    // Init accepts the null skybox without logging; the error comes from Apply.
    Platform::RenderSettings::SetSkybox(nullptr);
    SkyController without;
    without.Init();
    without.Apply({ThreeKeySky()});
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "SkyboxMat is null"));
}

// Starts from a coloured gradient, so the clear middle key can only come from the reset.
TEST_F(SkyTest, ResetToDefaultClearsTheSharedKeysIntoTheGradient) {
    auto sky = ThreeKeySky();
    sky->ResetToDefault();
    const auto& keys = sky->skyGradient.value()->colorKeys();
    // Must be an ASSERT: with fewer keys, reading keys[1] on the next line would run past the end.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[1].color, Color::Clear());
    EXPECT_EQ(sky->skyGradient.value()->alphaKeys().size(), 2u);
    EXPECT_FLOAT_EQ(sky->skyMaskIntenstiy.value(), 0.5f);
    // Pins the numeric value of the enum entry, so reordering the enum fails here.
    EXPECT_EQ(sky->EnumIndex(), 7);
}

// ---------------------------------------------------------------------------------------------------------------

class CelestialTest : public SkyTest {
protected:
    // The base set-up comes first because both controllers capture the skybox in Init. Sun and
    // moon get different intensities (2 against 0.2, and 3 against 0.4 for the role light), so the
    // checks can tell which body wrote last.
    void SetUp() override {
        SkyTest::SetUp();
        auto object = Platform::SceneObject::Create("sun");
        light = object->AddComponent<Platform::Light>();
        EnvironmentManager::SetMainLight(light);
        sunController.Init();
        moonController.Init();
        env->dayNightLevel.SetValue(0.5f);
        sun->mainLightIntensity.SetValue(2);
        sun->mainLightColor.SetValue({1, 0.9f, 0.8f, 1});
        sun->roleMainLightIntensity.SetValue(3);
        moon->mainLightIntensity.SetValue(0.2f);
        moon->mainLightColor.SetValue({0.5f, 0.5f, 1, 1});
        // Turned 90 degrees about X so that the moon's light direction can be told apart from the
        // sun's.
        moon->mainLightDirection.SetValue(Platform::Quaternion::AngleAxis(90, {1, 0, 0}));
        moon->roleMainLightIntensity.SetValue(0.4f);
    }
    // The main light is held by EnvironmentManager outside the fixture, so it is cleared here to
    // keep it from reaching the next test.
    void TearDown() override {
        EnvironmentManager::SetMainLight(nullptr);
        light.reset();
        SkyTest::TearDown();
    }
    // Sun first, then moon, both given the same environment component, so they decide ownership
    // from one dayNightLevel.
    void Both() {
        sunController.Apply({sun, env});
        moonController.Apply({moon, env});
    }

    // Declared before the light and the controllers, so it is constructed before them and
    // destroyed after them.
    Platform::Engine engine;
    std::shared_ptr<Platform::Light> light;
    SunController sunController;
    MoonController moonController;
    std::shared_ptr<SunComponent> sun = std::make_shared<SunComponent>();
    std::shared_ptr<MoonComponent> moon = std::make_shared<MoonComponent>();
    std::shared_ptr<EnvironmentComponent> env = std::make_shared<EnvironmentComponent>();
};

// Applies both bodies at each level and expects intensity, colour, rotation and role intensity to
// come from the same owner.
TEST_F(CelestialTest, TheSunOwnsTheMainLightUpToHalfAndTheMoonAbove) {
    struct Row {
        float level;
        bool sunOwns;
    };
    // 0.5 still belongs to the sun and 0.51 already to the moon. The last row returns to 0.5 after
    // the moon has written, so the sun must take the light back with values it has sent before.
    for (const Row& row : {Row{0.5f, true}, Row{0.2f, true}, Row{0.51f, false}, Row{1, false}, Row{0.5f, true}}) {
        env->dayNightLevel.SetValue(row.level);
        Both();
        // The two pointers have unrelated types, so one is cast to the shared base and the other
        // converts to match.
        const auto* owner = row.sunOwns ? static_cast<CelestialBodyComponent*>(sun.get()) : moon.get();
        EXPECT_FLOAT_EQ(light->Intensity(), owner->mainLightIntensity.value()) << row.level;
        EXPECT_EQ(light->GetColor(), owner->mainLightColor.value()) << row.level;
        EXPECT_EQ(light->GetTransform()->GetRotation(), owner->mainLightDirection.value()) << row.level;
        EXPECT_FLOAT_EQ(GlobalFloat("_RoleMainLightIntensity"), owner->roleMainLightIntensity.value()) << row.level;
    }
}

// First checks the values for an unrotated disk, then that switching the disk on changes the
// keyword without rewriting unchanged globals.
TEST_F(CelestialTest, IdentityDiskGivesStraightDirectionsAndMatrices) {
    Both();
    EXPECT_EQ(GlobalVector("_SunDir"), (Vector4{0, 0, -1, 0}));
    EXPECT_EQ(GlobalVector("_MoonDir"), (Vector4{0, 0, -1, 0}));
    EXPECT_EQ(ShaderGlobals::GetMatrix(Id("_SunMatrix")), Platform::Matrix4x4::Identity());
    EXPECT_FLOAT_EQ(skybox->GetFloat("_SunSize"), 0.04f);
    EXPECT_FLOAT_EQ(skybox->GetFloat("_MoonLightIntensity"), 0.3f);
    EXPECT_EQ(ShaderGlobals::GetColor(Id("_SunLightColor")), Color::White());
    EXPECT_TRUE(skybox->IsKeywordEnabled("_SUNDISK_NONE"));
    EXPECT_TRUE(skybox->IsKeywordEnabled("_MOONDISK_NONE"));
    EXPECT_FALSE(skybox->IsKeywordEnabled("SUNDISK"));
    sun->enableSunDisk.SetValue(true);
    // Counts are taken just before the second application, so equal counts afterwards mean no
    // further write. The local "light" hides the fixture's member in the rest of this test.
    const int dir = Writes("_SunDir"), matrix = Writes("_SunMatrix"), light = Writes("_SunLightColor");
    Both();
    EXPECT_TRUE(skybox->IsKeywordEnabled("SUNDISK"));
    EXPECT_EQ(Writes("_SunDir"), dir);
    EXPECT_EQ(Writes("_SunMatrix"), matrix);
    EXPECT_EQ(Writes("_SunLightColor"), light);
}

// After End, a plain repeat must restore the size. That works only if the zeroes are known to the
// caches, since the component itself has not changed.
TEST_F(CelestialTest, EndZeroesTheDiskAndMissingPartsLogTheirLines) {
    sun->enableSunDisk.SetValue(true);
    Both();
    sunController.End();
    EXPECT_FALSE(skybox->IsKeywordEnabled("SUNDISK"));
    for (const char* name : {"_SunSize", "_SunDiskIntensity", "_SunLightIntensity", "_SunLightAttenuationFactor"})
        EXPECT_FLOAT_EQ(skybox->GetFloat(name), 0) << name;
    Both();
    EXPECT_FLOAT_EQ(skybox->GetFloat("_SunSize"), 0.04f);

    Platform::LogCapture log;
    // The sun owns the light at level 0.5, so this is its intensity of 2.
    const float before = light->Intensity();
    // Each call lacks one required component: the sun gets no environment, the moon gets no
    // MoonComponent.
    sunController.Apply({sun});
    moonController.Apply({env});
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "EnvironmentComponent is null"));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "MoonComponent is null"));
    Platform::RenderSettings::SetSkybox(nullptr);
    SunController without;
    without.Init();
    // Level 0 would give the sun the light and 9 would become its intensity, so an unchanged light
    // proves that the missing skybox stopped the call before it touched the light.
    env->dayNightLevel.SetValue(0);
    sun->mainLightIntensity.SetValue(9);
    without.Apply({sun, env});
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "SkyboxMat is null"));
    EXPECT_FLOAT_EQ(light->Intensity(), before); // nothing applied
}

// Both() has already sent the role intensity of 3 to the globals. A new material must still
// receive it, so the call may not skip the write because the value is unchanged.
TEST_F(CelestialTest, SpecialMaterialsTakeTheRoleValuesEvenWhenCachedGloballyAndStarsFollowTheirKeyword) {
    Both();
    auto material = std::make_shared<Platform::Material>();
    SunController::ApplySpecialMaterials(*sun, {material});
    EXPECT_FLOAT_EQ(material->GetFloat("_RoleMainLightIntensity"), 3);
    EXPECT_EQ(material->GetColor("_RoleMainLightColor"), Color::White());

    StarController stars;
    stars.Init();
    EXPECT_FALSE(skybox->IsKeywordEnabled("_STAR_ON"));
    stars.Begin();
    auto star = std::make_shared<StarComponent>();
    star->starIntensity.SetValue(0.7f);
    star->starDensity.SetValue(20);
    stars.Apply({star});
    EXPECT_TRUE(skybox->IsKeywordEnabled("_STAR_ON"));
    EXPECT_FLOAT_EQ(skybox->GetFloat("_StarDensity"), 20);
    stars.End();
    EXPECT_FALSE(skybox->IsKeywordEnabled("_STAR_ON"));
    EXPECT_FLOAT_EQ(skybox->GetFloat("_StarIntensity"), 0);
    // The component still holds 0.7, so its return after End's 0 shows that End did not leave a
    // stale cached value behind.
    stars.Begin();
    stars.Apply({star});
    EXPECT_FLOAT_EQ(skybox->GetFloat("_StarIntensity"), 0.7f);
}

// ---------------------------------------------------------------------------------------------------------------

TEST_F(SkyTest, SkyConfigScatteringWritesItsGlobalsAndTheLightLagsOneApplication) {
    // Declared first so that it outlives the log capture and the scene objects below.
    Platform::Engine engine;
    Platform::LogCapture log;
    auto object = Platform::SceneObject::Create("sky");
    auto config = object->AddComponent<SkyConfig>();
    // Set before SetSkyMode, because assigning a field applies nothing by itself. Twice 0.00519673
    // gives the 0.01039346 expected in x.
    config->rayleigh = 2;
    config->SetSkyMode(SkyConfig::Mode::ScatteringFog);
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("ATMOSPHERIC_FOG_DAY"));
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("HEIGHT_FOG"));
    const auto br = GlobalVector("_Br");
    EXPECT_NEAR(br.x, 0.01039346, 1e-7);
    EXPECT_NEAR(br.y, 0.0242854, 1e-7);
    EXPECT_NEAR(br.z, 0.0592906, 1e-7);
    EXPECT_EQ(br.w, 0);
    // The default scattering of 1 is multiplied by 60 on the way to the global.
    EXPECT_FLOAT_EQ(GlobalFloat("_Scattering"), 60);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "ApplySkyConfig encounter error: mainLight is null."));

    // Created after the config woke up, so the automatic search did not find it and it has to be
    // passed to SetMainLight.
    auto lightObject = Platform::SceneObject::Create("light");
    auto light = lightObject->AddComponent<Platform::Light>();
    light->SetIntensity(4);
    config->SetMainLight(light);
    EXPECT_EQ(GlobalVector("_GlobalMainLightColor"), (Vector4{1, 1, 1, 1})); // the authored values first
    config->ApplySkyConfig();
    EXPECT_EQ(GlobalVector("_GlobalMainLightColor"), (Vector4{4, 4, 4, 4}));
    EXPECT_EQ(GlobalVector("_SunDirection"), (Vector4{0, 0, -1, 0}));

    // The scattering path does not write "_FogInfo", so an unchanged count shows that the offset
    // call returned early.
    const int fog = Writes("_FogInfo");
    SkyConfig::SetHeightFogOffsetDistance(30); // not in height-fog mode: nothing
    EXPECT_EQ(Writes("_FogInfo"), fog);
}

TEST_F(SkyTest, SkyConfigHeightFogTakesTheOffsetOnceAndTheBrightestLight) {
    Platform::Engine engine;
    Platform::LogCapture log;
    // The lights must exist before the config is added, because Awake does the search. The pair of
    // 3s sets up a tie.
    for (float intensity : {1.0f, 3.0f, 3.0f, 2.0f}) {
        auto l = Platform::SceneObject::Create("light")->AddComponent<Platform::Light>();
        l->SetIntensity(intensity);
    }
    auto config = Platform::SceneObject::Create("sky")->AddComponent<SkyConfig>();
    ASSERT_EQ(SkyConfig::Instance(), config);
    ASSERT_TRUE(config->MainLight());
    EXPECT_FLOAT_EQ(config->MainLight()->Intensity(), 3);
    // Intensity alone cannot tell the two 3s apart, so the identity check shows that the earlier
    // one wins.
    EXPECT_EQ(config->MainLight(), Platform::Light::AllLights()[1]);
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("HEIGHT_FOG"));
    // No explicit apply was made, so these defaults come from the component being enabled: start 0
    // plus offset 0, density 0.1 and fall-off 7.
    EXPECT_EQ(GlobalVector("_FogInfo"), (Vector4{0, 0.1f, 7, 0}));
    SkyConfig::SetHeightFogOffsetDistance(25);
    EXPECT_EQ(GlobalVector("_FogInfo"), (Vector4{25, 0.1f, 7, 0}));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info,
                        "SetHeightFogOffsetDistance. startDistance: 0, offsetDistance: 25, finalDistance: 25"));
    const int writes = Writes("_FogInfo");
    // The literal rounds to exactly 25 as a float, so the call must be treated as a repeat and
    // write nothing.
    SkyConfig::SetHeightFogOffsetDistance(25.0000001f);
    EXPECT_EQ(Writes("_FogInfo"), writes);
}

} // namespace
} // namespace LightingTests
