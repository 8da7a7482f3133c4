// The baked-lighting components of a baked scene: the environment settings set the engine's render settings when
// they start; a light's bake info restores its baking output, tells the host's delegates and sets the lightmaps
// mode, also without a light.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Light.h"
#include "platform/render/LightmapSettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/testing/FreshProcess.h"
#include "world/lightmap/EnvironmentBakeInfo.h"
#include "world/lightmap/LightBakeInfo.h"

namespace {

using namespace Elvora;

// gtest builds a new fixture, and with it a new engine, for each test, and calls TearDown before
// the engine member is destroyed. The reset therefore runs while the engine still exists.
class BakeInfoTest : public ::testing::Test {
protected:
    void TearDown() override { Vorex::Testing::FreshProcess(); }
    Platform::Engine engine{Platform::EngineOptions{}};
};

TEST_F(BakeInfoTest, EnvironmentSettingsAreSetWhenTheComponentStarts) {
    auto object = Platform::SceneObject::Create("Environment");
    auto info = object->AddComponent<EnvironmentBakeInfo>();
    info->realtimeShadowColor = {0.1f, 0.2f, 0.3f, 1};
    info->ambientMode = Platform::AmbientMode::Trilight;
    info->ambientEquatorColor = {0.5f, 0.5f, 0, 1};
    info->reflectionMode = Platform::DefaultReflectionMode::Custom;
    info->reflectionBounces = 3;
    info->fog = true;
    info->fogMode = Platform::FogMode::Linear;
    info->fogLinearStart = 10;
    info->fogLinearEnd = 500;
    info->flareFadeSpeed = 7;
    // The first Step is what starts the component, so the values set above must still be absent
    // from the render settings here. This check tells a copy made at start from one made earlier.
    EXPECT_FALSE(Platform::RenderSettings::Current().fog) << "nothing before the component starts";
    engine.Step(0.02f);
    const auto& s = Platform::RenderSettings::Current();
    // Several fields land under other names: realtimeShadowColor becomes subtractiveShadowColor,
    // reflectionMode becomes defaultReflectionMode, and fogLinearStart and fogLinearEnd become
    // fogStartDistance and fogEndDistance.
    EXPECT_EQ(s.subtractiveShadowColor, (Platform::Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(s.ambientMode, Platform::AmbientMode::Trilight);
    EXPECT_EQ(s.ambientEquatorColor, (Platform::Color{0.5f, 0.5f, 0, 1}));
    EXPECT_EQ(s.defaultReflectionMode, Platform::DefaultReflectionMode::Custom);
    EXPECT_EQ(s.reflectionBounces, 3);
    EXPECT_TRUE(s.fog);
    EXPECT_EQ(s.fogMode, Platform::FogMode::Linear);
    EXPECT_EQ(s.fogStartDistance, 10);
    EXPECT_EQ(s.fogEndDistance, 500);
    EXPECT_EQ(s.flareFadeSpeed, 7);
}

TEST_F(BakeInfoTest, ALightsBakeInfoRestoresItsBakingOutputAndTellsTheHost) {
    // Both delegates write to this local by reference and are reached through static functions, so
    // the objects are destroyed inside the test, while the vector still exists.
    std::vector<std::string> told;
    LightBakeInfo::OnStartDelegate() = [&](const std::shared_ptr<Platform::Light>& l) {
        told.push_back("start " + l->GetSceneObject()->GetName());
    };
    LightBakeInfo::OnDestoryDelegate() = [&](const std::shared_ptr<Platform::Light>& l) {
        told.push_back("destroy " + l->GetSceneObject()->GetName());
    };
    auto sun = Platform::SceneObject::Create("Sun");
    auto light = sun->AddComponent<Platform::Light>();
    auto info = sun->AddComponent<LightBakeInfo>();
    info->probeOcclusionLightIndex = 2;
    info->occlusionMaskChannel = 1;
    info->isBaked = true;
    info->lightmapBakeType = Platform::LightmapBakeType::Mixed;
    info->mixedLightingMode = Platform::MixedLightingMode::Shadowmask;
    info->lightmapsMode = Platform::LightmapsMode::NonDirectional;
    // This object has bake info but no Light. Neither delegate may run for it, because both
    // lambdas read the name through the light they are given.
    auto lamp = Platform::SceneObject::Create("NoLight");
    lamp->AddComponent<LightBakeInfo>()->lightmapsMode = Platform::LightmapsMode::NonDirectional;
    engine.Step(0.02f);

    const auto& out = light->GetBakingOutput();
    EXPECT_EQ(out.probeOcclusionLightIndex, 2);
    EXPECT_EQ(out.occlusionMaskChannel, 1);
    EXPECT_TRUE(out.isBaked);
    EXPECT_EQ(out.lightmapBakeType, Platform::LightmapBakeType::Mixed);
    EXPECT_EQ(out.mixedLightingMode, Platform::MixedLightingMode::Shadowmask);
    // The test never assigns info->light; the component has found the Light on its own object by
    // the time it has started.
    EXPECT_EQ(info->light, light);
    EXPECT_EQ(Platform::LightmapSettings::GetLightmapsMode(), Platform::LightmapsMode::NonDirectional);
    Platform::Object::DestroyImmediate(lamp);
    Platform::Object::DestroyImmediate(sun);
    // Comparing the whole vector checks count and order together: an entry for NoLight, a second
    // start or a missing destroy would each fail.
    EXPECT_EQ(told, (std::vector<std::string>{"start Sun", "destroy Sun"})) << "only the one with a light";
}

} // namespace
