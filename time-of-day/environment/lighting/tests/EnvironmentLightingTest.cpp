// The ambient lighting and fog controllers against the recorded globals and scene settings.
#include <gtest/gtest.h>

#include "platform/render/RenderSettings.h"
#include "platform/render/Texture2D.h"
#include "time-of-day/environment/ComponentControllerUtility.h"
#include "time-of-day/environment/lighting/EnvironmentLighting.h"
#include "time-of-day/environment/lighting/tests/LightingFixture.h"

namespace LightingTests {
namespace {

using namespace Elvora;
using Platform::Color;
using Platform::RenderSettings;
using Platform::ShaderGlobals;

constexpr const char* kSHNames[] = {"skylight_SHAr", "skylight_SHAg", "skylight_SHAb", "skylight_SHBr",
                                    "skylight_SHBg", "skylight_SHBb", "skylight_SHC"};

class EnvironmentLightingTest : public LightingFixture {
protected:
    // The scene colours are set before Init and Begin, so the controller meets them as the scene's
    // original state, which the End test expects back. All nine channel values differ, so a
    // swapped colour or channel would be noticed.
    void SetUp() override {
        LightingFixture::SetUp();
        scene.ambientSkyColor = {0.1f, 0.2f, 0.3f, 1};
        scene.ambientEquatorColor = {0.4f, 0.5f, 0.6f, 1};
        scene.ambientGroundColor = {0.7f, 0.8f, 0.9f, 1};
        RenderSettings::Set(scene);
        controller.Init();
        controller.Begin();
    }
    // Passes the one shared component, so a test changes a parameter of env and calls this again
    // to see what the controller writes for that change.
    void Apply() { controller.Apply({env}); }

    RenderSettings::Values scene;
    EnvironmentController controller;
    std::shared_ptr<EnvironmentComponent> env = std::make_shared<EnvironmentComponent>();
};

// The expected factor is 1 up to level 0.4, falls in a straight line to 0.3 at 0.5, and is 1 again
// just above. Level 0.45 is halfway down: 1 - 0.7 * 0.5 = 0.65. The row at 0.51 pins the jump, and
// the one at 0.4 the start of the slope.
TEST_F(EnvironmentLightingTest, IndirectSpecularFactorFollowsTheDayNightLevel) {
    struct Row {
        float level, factor;
    };
    for (const Row& row : {Row{0.45f, 0.65f}, Row{0.5f, 0.3f}, Row{0.51f, 1.0f}, Row{0.3f, 1.0f}, Row{0.4f, 1.0f}}) {
        env->dayNightLevel.SetValue(row.level);
        Apply();
        EXPECT_NEAR(GlobalFloat("_IndirectSpecularFactor"), row.factor, 1e-5) << "level " << row.level;
        EXPECT_FLOAT_EQ(GlobalFloat("_DayNightLevel"), row.level);
    }
}

TEST_F(EnvironmentLightingTest, FirstApplyWritesTheSceneAndTheSHAndAnUnchangedOneNothing) {
    // env still has its default values, which differ from the scene colours of SetUp, so this
    // first call has something to write to the render settings.
    Apply();
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("_ENVIRONMENT_ON"));
    const auto& now = RenderSettings::Current();
    EXPECT_EQ(now.ambientMode, Platform::AmbientMode::Trilight);
    EXPECT_EQ(now.ambientSkyColor, EnvironmentComponent::kAmbient);
    EXPECT_EQ(now.ambientGroundColor, EnvironmentComponent::kAmbient);
    EXPECT_EQ(now.defaultReflectionMode, Platform::DefaultReflectionMode::Skybox);
    EXPECT_EQ(Writes("skylight_SHAr"), 1);
    EXPECT_EQ(Writes("skylight_Role_SHC"), 1);
    // Equal trilight colours: the world and character sets are the one linear colour, SHC's w is 1.
    const float linear = Platform::Mathf::GammaToLinearSpace(0.28f);
    // With the same colour from above, the sides and below, no direction stands out, and w holds
    // the whole colour. 0.28 is the red channel in gamma space, converted because the shader
    // vectors are in linear space.
    EXPECT_NEAR(GlobalVector("skylight_SHAr").w, linear, 1e-5);
    EXPECT_NEAR(GlobalVector("skylight_Role_SHAr").w, linear, 1e-5);
    EXPECT_FLOAT_EQ(GlobalVector("skylight_SHC").w, 1);
    EXPECT_FLOAT_EQ(GlobalFloat("_BakeSpecularIntensity"), 0.1f);
    EXPECT_EQ(Writes("_FillLightStrength"), 0); // the fresh cache already holds 0: not written

    // The baselines are taken after the first Apply. Counts are compared instead of values,
    // because writing the same value again would leave the globals looking unchanged.
    const int settings = RenderSettings::ChangeCount();
    std::vector<const char*> all(std::begin(kSHNames), std::end(kSHNames));
    const int before =
        Writes({"_DayNightLevel", "_IndirectSpecularFactor", "_BakeSpecularIntensity", "_BakeMainIndirectIntensity",
                "_BakeSkyOcclusion", "_ElvoraShadowIntensity", "_FillLightStrength", "_FillLightMatrix",
                "_FillLightDarkSideColor", "_FillLightBrightSideColor", "_Role_SpecCube0", "_RoleReflectionIntensity",
                "_Indoor", "skylight_SHAr", "skylight_SHC", "skylight_Role_SHAr", "skylight_Role_SHC"});
    Apply();
    Apply();
    EXPECT_EQ(RenderSettings::ChangeCount(), settings);
    EXPECT_EQ(
        Writes({"_DayNightLevel", "_IndirectSpecularFactor", "_BakeSpecularIntensity", "_BakeMainIndirectIntensity",
                "_BakeSkyOcclusion", "_ElvoraShadowIntensity", "_FillLightStrength", "_FillLightMatrix",
                "_FillLightDarkSideColor", "_FillLightBrightSideColor", "_Role_SpecCube0", "_RoleReflectionIntensity",
                "_Indoor", "skylight_SHAr", "skylight_SHC", "skylight_Role_SHAr", "skylight_Role_SHC"}),
        before);
}

TEST_F(EnvironmentLightingTest, AnyOfTheSixAmbientColoursRecomputesBothSHSets) {
    Apply();
    ColorParameter* colours[] = {&env->ambientSkyColor,         &env->ambientEquatorColor,
                                 &env->ambientGroundColor,      &env->ambientRoleSkyColor,
                                 &env->ambientRoleEquatorColor, &env->ambientRoleGroundColor};
    // Starts at 1 for the Apply above and grows by one for each colour, reaching 7 after the
    // sixth.
    int expected = 1;
    for (ColorParameter* c : colours) {
        // Earlier colours stay changed, so each turn differs from the last in exactly one
        // parameter. A world colour must also recompute the character set and a character colour
        // the world set, which is why one vector of each is counted.
        c->SetValue({0.9f, 0.1f, 0.1f, 1});
        Apply();
        ++expected;
        EXPECT_EQ(Writes("skylight_SHAr"), expected);
        EXPECT_EQ(Writes("skylight_Role_SHBb"), expected);
    }
    // A red role sky over a blue role ground: the character set's red channel leans up (+y).
    env->ambientRoleGroundColor.SetValue(EnvironmentComponent::kAmbient);
    Apply();
    // The loop left the role sky at red 0.9 and blue 0.1. Against the restored ground, whose red
    // is 0.28, red is stronger from above and gives a positive y; blue is stronger from below and
    // gives a negative one.
    EXPECT_GT(GlobalVector("skylight_Role_SHAr").y, 0.1f);
    EXPECT_LT(GlobalVector("skylight_Role_SHAb").y, 0);
}

TEST_F(EnvironmentLightingTest, EndPutsTheFirstSceneColoursBackAndTheNextApplyWritesAgain) {
    // A level other than 0 is needed here, since End puts the global to 0 and the change has to be
    // visible.
    env->dayNightLevel.SetValue(0.8f);
    Apply();
    controller.End();
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("_ENVIRONMENT_ON"));
    const auto& now = RenderSettings::Current();
    EXPECT_EQ(now.ambientSkyColor, scene.ambientSkyColor);
    EXPECT_EQ(now.ambientEquatorColor, scene.ambientEquatorColor);
    EXPECT_EQ(now.ambientGroundColor, scene.ambientGroundColor);
    EXPECT_FLOAT_EQ(GlobalFloat("_DayNightLevel"), 0);
    controller.Begin();
    // Counted after End and Begin, so that whatever those two write is left out and the
    // differences below belong to Apply alone.
    const int level = Writes("_DayNightLevel"), sh = Writes("skylight_SHAr");
    Apply();
    // End left the level at 0 and the component still says 0.8, so exactly one write is due
    // although the component itself has not changed since the first Apply.
    EXPECT_EQ(Writes("_DayNightLevel"), level + 1);
    EXPECT_EQ(Writes("skylight_SHAr"), sh + 1); // the scene's colours differ from the profile's again
}

TEST_F(EnvironmentLightingTest, ReflectionCubemapSwitchesTheSceneToCustomAndBack) {
    auto cube = std::make_shared<Platform::Cubemap>();
    env->reflection.SetValue(cube);
    env->reflectionIntensity.SetValue(0.5f);
    Apply();
    EXPECT_EQ(RenderSettings::Current().defaultReflectionMode, Platform::DefaultReflectionMode::Custom);
    EXPECT_EQ(RenderSettings::CustomReflection(), cube);
    EXPECT_FLOAT_EQ(RenderSettings::Current().reflectionIntensity, 0.5f);
    // Clearing the cubemap changes the reflection mode only. Code that reads the custom reflection
    // must look at the mode as well, since the old cubemap is still set.
    env->reflection.SetValue(nullptr);
    Apply();
    EXPECT_EQ(RenderSettings::Current().defaultReflectionMode, Platform::DefaultReflectionMode::Skybox);
    EXPECT_EQ(RenderSettings::CustomReflection(), cube); // kept, as the cache is
}

TEST_F(EnvironmentLightingTest, FillLightCloseUpWeightIsClampedToZeroToOne) {
    env->fillLightStrength.SetValue(0.25f);
    env->fillLightStrengthCloseUp.SetValue(0.75f);
    struct Row {
        float weight, strength;
        Platform::Quaternion rotation;
    };
    const auto closeUp = EnvironmentComponent::DefaultCloseUpOffset();
    // Weights 2 and -1 must give the same results as 1 and 0: strength 0.75 with the close-up
    // rotation, and 0.25 with none. The out-of-range rows come first, so they cannot pass on a
    // value left by a valid row.
    for (const Row& row : {Row{2, 0.75f, closeUp}, Row{-1, 0.25f, Platform::Quaternion::Identity()},
                           Row{1, 0.75f, closeUp}, Row{0, 0.25f, Platform::Quaternion::Identity()}}) {
        // The weight is a static member, shared by all controllers and kept after this one is
        // gone. Both loops of this test finish with it at 0.
        EnvironmentController::FillLightCloseUpWeight = row.weight;
        Apply();
        EXPECT_FLOAT_EQ(GlobalFloat("_FillLightStrength"), row.strength) << row.weight;
        // The global holds the inverse of the light's rotation, with no translation or scale. The
        // general matrix inverse can round differently from a direct inverse of a rotation, hence
        // the tolerance for each element.
        const auto expected = Platform::Matrix4x4::TRS({0, 0, 0}, row.rotation, {1, 1, 1}).Inverse();
        const auto got = ShaderGlobals::GetMatrix(Id("_FillLightMatrix")).value();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got.m[static_cast<std::size_t>(i)], expected.m[static_cast<std::size_t>(i)], 1e-5)
                << row.weight;
    }
    // To the bit what the full slerp gives, at the ends (taken without its trigonometry) and between them, for a
    // pair on opposite hemispheres; the matrix kept for an unchanged rotation is the one written before.
    for (float weight : {0.0f, 1.0f, 0.3f, 0.3f, 0.0f}) {
        // 0.3 comes twice in a row to reach the case of an unchanged rotation, and the return to 0
        // checks that the matrix kept for it is not used for a different one.
        EnvironmentController::FillLightCloseUpWeight = weight;
        Apply();
        const auto slerp = Platform::Quaternion::Slerp(Platform::Quaternion::Identity(), closeUp, weight);
        EXPECT_EQ(ShaderGlobals::GetMatrix(Id("_FillLightMatrix")).value(),
                  ComponentControllerUtility::InverseRotation(slerp))
            << weight;
    }
}

TEST_F(EnvironmentLightingTest, AWrongComponentWritesNothing) {
    // Compared with a count taken here and not with 0, so the test does not depend on what Init
    // and Begin may have written.
    const int before = Writes("_DayNightLevel");
    controller.Apply({std::make_shared<FogComponent>()});
    EXPECT_EQ(Writes("_DayNightLevel"), before);
}

TEST_F(EnvironmentLightingTest, SpecialMaterialsTakeTheRoleSetEveryTime) {
    auto material = std::make_shared<Platform::Material>();
    env->fillLightStrength.SetValue(0.6f);
    EnvironmentController::FillLightCloseUpWeight = 1; // not used for materials
    // A static call that takes the component directly, so the fixture's controller and what it
    // remembers play no part. The null entry checks that a list with gaps is accepted and the
    // material before it still gets its values.
    EnvironmentController::ApplySpecialMaterials(*env, {material, nullptr});
    // The close-up weight is 1 at this point, so blending by it would give the close-up strength.
    // The material must get the plain 0.6.
    EXPECT_FLOAT_EQ(material->GetFloat("_FillLightStrength"), 0.6f);
    EXPECT_NEAR(material->GetVector("skylight_Role_SHAg").w, Platform::Mathf::GammaToLinearSpace(0.47f), 1e-5);
    EXPECT_FLOAT_EQ(material->GetVector("skylight_Role_SHC").w, 1);
    EXPECT_FLOAT_EQ(material->GetFloat("_RoleReflectionIntensity"), 1);
}

TEST_F(EnvironmentLightingTest, LightmapEntriesWithoutMapsGetTheBlackTexture) {
    auto colour = std::make_shared<Platform::Texture2D>(2, 2);
    // The first entry has a colour map only and the second has no maps at all, which covers
    // filling in one map and filling in both.
    std::vector<Platform::LightmapData> day = {{colour, nullptr, nullptr}, {}};
    // The entries are changed in place through the pointer, so the checks below read the same
    // vector. The second list may be null.
    EnvironmentController::SetLightmapDatas(&day, nullptr);
    const auto& black = Platform::Texture2D::blackTexture();
    EXPECT_EQ(day[0].lightmapColor, colour);
    EXPECT_EQ(day[0].lightmapDir, black);
    EXPECT_EQ(day[1].lightmapColor, black);
    // Only the colour and direction maps are filled in; a missing shadow mask stays null.
    EXPECT_EQ(day[1].shadowMask, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------

class FogTest : public LightingFixture {};

TEST_F(FogTest, LinearFogWritesItsInfoOnlyWhenStartEndOrDensityMove) {
    FogController fog;
    fog.Begin();
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("LINEAR_FOG"));
    auto a = std::make_shared<FogComponent>();
    auto b = std::make_shared<FogComponent>();
    b->color.SetValue({1, 0, 0, 1});
    // The defaults give start 0, end 100 and density 1, in that order in the vector. The two
    // components differ in colour alone.
    fog.Apply({a});
    EXPECT_EQ(GlobalVector("_LinearFogInfo"), (Platform::Vector4{0, 100, 1, 0}));
    const int info = Writes("_LinearFogInfo"), colour = Writes("_FogColor");
    // Two profiles that differ in colour only: the colour alone is written.
    fog.Apply({b});
    // Going to b and back to a makes two colour changes and no change of start, end or density.
    // What counts is the values, not which component object brings them.
    fog.Apply({a});
    EXPECT_EQ(Writes("_LinearFogInfo"), info);
    EXPECT_EQ(Writes("_FogColor"), colour + 2);
    fog.End();
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("LINEAR_FOG"));
    // End sets the density to 0 and keeps start and end, so the fog is gone without losing its
    // range.
    EXPECT_EQ(GlobalVector("_LinearFogInfo"), (Platform::Vector4{0, 100, 0, 0}));
    fog.Apply({a}); // the density cache is 0 now
    EXPECT_EQ(GlobalVector("_LinearFogInfo"), (Platform::Vector4{0, 100, 1, 0}));
}

TEST_F(FogTest, AWrongComponentLogsTheControllersLine) {
    // The capture has to exist before the Apply calls, as it is what the logged lines are looked
    // up in.
    Platform::LogCapture log;
    FogController fog;
    BilinearFogController bilinear;
    // Each controller gets the other's component. Both must log their own line and leave the
    // globals alone.
    fog.Apply({std::make_shared<BilinearFogComponent>()});
    bilinear.Apply({std::make_shared<FogComponent>()});
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "FogComponent is null"));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "BilinearFogComponent is null"));
    EXPECT_EQ(Writes({"_LinearFogInfo", "_FogInfo"}), 0);
}

TEST_F(FogTest, BilinearDensityDoublesWithoutVolumetricFog) {
    struct Row {
        bool volumetric;
        float z;
    };
    for (const Row& row : {Row{false, 0.4f}, Row{true, 0.2f}}) {
        // The switch is static, so it has to be set before Apply and keeps its last value, true,
        // after the loop. Each row uses a new controller, so nothing remembered from the row
        // before can hide a write.
        BilinearFogController::VolumetricFogEnable = row.volumetric;
        BilinearFogController fog;
        auto c = std::make_shared<BilinearFogComponent>();
        c->fogStartDistance.SetValue(5);
        c->heightStart.SetValue(2);
        fog.Apply({c});
        // The default density of 0.2 goes out as 0.2 * 2 = 0.4 when volumetric fog is off and as
        // 0.2 when it is on. The other three numbers do not depend on the switch.
        EXPECT_EQ(GlobalVector("_FogInfo"), (Platform::Vector4{5, 2, row.z, 0.7f})) << row.volumetric;
    }
}

TEST_F(FogTest, BilinearWritesItsTableOnceAndEndUndividesTheFalloff) {
    BilinearFogController fog;
    auto c = std::make_shared<BilinearFogComponent>();
    c->farHeightStart.SetValue(3);
    fog.Begin();
    fog.Apply({c});
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("_ENABLE_BILINEAR_FOG"));
    EXPECT_EQ(GlobalVector("_FogInfo2"), (Platform::Vector4{3, 7, 0, 0}));
    EXPECT_NEAR(GlobalFloat("_SkyboxHeightFogDistance"), 10, 1e-4);
    EXPECT_FLOAT_EQ(GlobalFloat("_ColorChangeDistance"), 100);
    EXPECT_EQ(ShaderGlobals::GetColor(Id("_SunFogColor")), BilinearFogComponent::defaultFogColor);
    const std::initializer_list<const char*> names = {
        "_FogInfo",       "_FogInfo2",       "_ColorChangeDistance", "_ColorChangeInterval",
        "_FirstFogColor", "_SecondFogColor", "_SunFogColor",         "_SkyboxHeightFogDistance"};
    // Taken after the first Apply, so an unchanged second one must leave the count for all eight
    // names where it is.
    const int before = Writes(names);
    fog.Apply({c});
    EXPECT_EQ(Writes(names), before);
    fog.End();
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("_ENABLE_BILINEAR_FOG"));
    // End writes the falloff as 7, while Apply writes a tenth of it, 0.7. The two forms differ, so
    // the next Apply finds a change and writes the vector again.
    EXPECT_EQ(GlobalVector("_FogInfo"), (Platform::Vector4{0, 0, 0, 7}));
    // Counted after End, so its own writes are not included and one more write of each name must
    // come from the Apply below.
    const int info = Writes("_FogInfo"), distance = Writes("_ColorChangeDistance");
    fog.Apply({c});
    EXPECT_EQ(Writes("_FogInfo"), info + 1);
    EXPECT_EQ(Writes("_ColorChangeDistance"), distance + 1);
    // A density of 0.2 is the value without doubling, so this line holds only while
    // VolumetricFogEnable is true.
    EXPECT_EQ(GlobalVector("_FogInfo"), (Platform::Vector4{0, 0, 0.2f, 0.7f}));
}

} // namespace
} // namespace LightingTests
