/*
 * Checks the rain, snow, ash and fallen leaves controllers, and the reset of their components.
 * Apply reads a component and passes its values on to shader globals, materials and, for rain, the
 * shared splash data, while the visible objects are looked up as weather children. A test loader
 * decides whether records and templates arrive at once, later or not at all, which lets the tests
 * examine retries, shared loads and late answers. Keywords, the weather counter and the count of
 * begun leaves controllers are shared state, so a Begin needs its matching End.
 */
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "time-of-day/tests/WeatherFixture.h"
#include "time-of-day/weather/PrecipitationComponents.h"
#include "time-of-day/weather/PrecipitationControllers.h"
#include "time-of-day/weather/RainFeature.h"

using namespace Elvora;
using Platform::ShaderGlobals;
using TimeOfDayTests::Global;
using TimeOfDayTests::WeatherFixture;

namespace {

std::shared_ptr<RainComponent> Rain(float progress) {
    auto rain = std::make_shared<RainComponent>();
    rain->rainProgress.SetValue(progress);
    return rain;
}

class PrecipitationTest : public WeatherFixture {};

TEST_F(PrecipitationTest, SplashCountFollowsTheLastPushedProgress) {
    struct Case {
        float progress;
        int count;
    };
    // 0.2 is not above the threshold; 0.21 gives truncate(0.21 x 1024) - 1; full rain and beyond stop at 1023.
    const Case cases[] = {{0.2f, 0}, {0.21f, 214}, {0.5f, 511}, {1.0f, 1023}, {1.7f, 1023}, {0.1f, 0}};
    RainController rain;
    rain.Begin();
    // One controller takes the cases in turn, so the last one also shows the count falling from
    // 1023 back to 0. For 0.5 the sum is 0.5 x 1024 - 1 = 511; for 1.7 it would be 1739, which is
    // capped at 1023.
    for (const auto& c : cases) {
        rain.Apply({Rain(c.progress)});
        EXPECT_EQ(RainFeature::rainSplashData().count, c.count) << c.progress;
        EXPECT_EQ(rain.cachedSplashCount(), c.count) << c.progress;
    }
    rain.End();
}

TEST_F(PrecipitationTest, RainCreatesItsObjectsOnceAndPushesItsValues) {
    RainController rain;
    rain.Begin();
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("_RAINMODE_ON"));
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("RAIN"));
    // Begin raises the counter and End lowers it, so it must be back at 0 at the close of the
    // test.
    EXPECT_EQ(EnvironmentManager::WeatherCounter(), 1);
    EXPECT_TRUE(RainFeature::rainSplashData().enable);

    auto component = Rain(0.6f);
    // The component holds this value in hundredths: 50 reaches the vapour material as 0.5.
    component->vapourFadingWithNum.SetValue(50);
    component->rainMetallic.SetValue(0.25f);
    component->widthRange.SetValue(12);
    rain.Apply({component});
    auto particles = WeatherChild("RainParticles");
    auto vapour = WeatherChild("RainVapour");
    ASSERT_NE(particles, nullptr);
    ASSERT_NE(vapour, nullptr);
    EXPECT_TRUE(particles->ActiveSelf());
    EXPECT_TRUE(vapour->ActiveSelf());
    // A second apply with the same component must find the existing objects; the handle taken
    // after the first one is compared with the current child.
    rain.Apply({component});
    EXPECT_EQ(WeatherChild("RainParticles"), particles) << "the object is reused, not made again";

    auto record = EnvironmentManager::GetRainAssets();
    EXPECT_FLOAT_EQ(Global("_RainProgress"), 0.6f);
    EXPECT_FLOAT_EQ(Global("_RainMetallic"), 0.25f);
    // The test does not set the smoothness or the wave direction, so these two expectations follow
    // the defaults and must change with them.
    EXPECT_FLOAT_EQ(Global("_RainSmoothness"), 0.7f);
    EXPECT_FLOAT_EQ(record->vapourMaterial->GetFloat("_FadingWithNum"), 0.5f);
    EXPECT_FLOAT_EQ(record->vapourMaterial->GetFloat("_FloatingProcess"), 0.6f);
    EXPECT_EQ(record->rainMaterial->GetVector("_WaveDir"), (Platform::Vector4{0, 0.6f, 0.15f, 0}));
    EXPECT_FLOAT_EQ(RainFeature::rainSplashData().widthRange, 12);
    EXPECT_FLOAT_EQ(RainFeature::rainSplashData().lifeCycleTime, 0.6f);
    ASSERT_NE(rain.rippleNormalTexture(), nullptr);
    // Compares the texture object itself: the shaders must sample the very texture that the
    // controller owns.
    EXPECT_EQ(ShaderGlobals::GetTexture(Platform::Shader::PropertyToID("_RippleTexture")), rain.rippleNormalTexture());

    rain.End();
    // End switches the particles off. The local handle makes this readable even after the manager
    // has let go of its record.
    EXPECT_FALSE(particles->ActiveSelf());
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("_RAINMODE_ON"));
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("RAIN"));
    EXPECT_EQ(EnvironmentManager::WeatherCounter(), 0);
    EXPECT_FALSE(RainFeature::rainSplashData().enable);
}

// End clears the manager's rain record; a later rain must load it again and play, not stay off for good.
TEST_F(PrecipitationTest, RainPlaysAgainAfterAnEndedRain) {
    RainController rain;
    rain.Begin();
    rain.Apply({Rain(0.5f)});
    rain.End();
    const int loadsBefore = loader->assetLoads;
    rain.Begin();
    rain.Apply({Rain(0.5f)});
    // A higher load count proves that the record was fetched again and not kept from the first
    // rain.
    EXPECT_GT(loader->assetLoads, loadsBefore);
    ASSERT_NE(EnvironmentManager::GetRainAssets(), nullptr);
    auto particles = WeatherChild("RainParticles");
    ASSERT_NE(particles, nullptr);
    EXPECT_TRUE(particles->ActiveSelf());
    EXPECT_EQ(RainFeature::rainSplashData().count, 511);
    rain.End();
}

// A loader that answers later, or never, leaves the effect off and the apply retries; the answer brings it on.
TEST_F(PrecipitationTest, MissingRecordLeavesRainOffUntilItArrives) {
    // The fixture starts with a rain record in place, so it has to be removed before a load is
    // needed.
    EnvironmentManager::SetRainAssets(nullptr);
    loader->mode = TimeOfDayTests::TestLoader::Mode::Later;
    RainController rain;
    rain.Begin();
    rain.Apply({Rain(0.5f)});
    EXPECT_EQ(WeatherChild("RainParticles"), nullptr);
    // A progress of 0.5 would give 511 splashes if the rain were running, so 0 shows that the
    // splashes wait for the record too.
    EXPECT_EQ(RainFeature::rainSplashData().count, 0);
    // At least one and not exactly one, because a retry may add a further request.
    EXPECT_GE(loader->Pending(), 1u);
    loader->Deliver();
    // The record alone is not enough for this check: the apply after delivery pushes the progress
    // that yields 511.
    rain.Apply({Rain(0.5f)});
    ASSERT_NE(WeatherChild("RainParticles"), nullptr);
    EXPECT_EQ(RainFeature::rainSplashData().count, 511);
    rain.End();
}

TEST_F(PrecipitationTest, WrongComponentIsLoggedAndChangesNothing) {
    Platform::LogCapture log;
    RainController rain;
    SnowController snow;
    AshController ash;
    FallenLeavesController leaves;
    // Only the rain is begun; the snow and ash controllers must reject a wrong component without a
    // Begin.
    rain.Begin();
    rain.Apply({std::make_shared<SnowComponent>()});
    snow.Apply({std::make_shared<RainComponent>()});
    ash.Apply({std::make_shared<RainComponent>()});
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, RainController::kWrongComponent));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, SnowController::kWrongComponent));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, AshController::kWrongComponent));
    // No progress used in these tests is negative, so -1 shows that neither controller pushed a
    // value, not even 0.
    EXPECT_EQ(Global("_RainProgress"), -1);
    EXPECT_EQ(Global("_SnowProgress"), -1);
    rain.End();
}

TEST_F(PrecipitationTest, SnowSwitchesRainModeOffAndDrivesItsMaterials) {
    RainController rain;
    SnowController snow;
    // The order matters: snow begins while rain is running, so it has a rain mode to switch off.
    // The RAIN keyword stays on.
    rain.Begin();
    snow.Begin();
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("_RAINMODE_ON"));
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("RAIN"));
    auto component = std::make_shared<SnowComponent>();
    component->vapourFadingWithNum.SetValue(50);
    component->waveDir.SetValue({1, 2, 3});
    snow.Apply({component});
    auto record = EnvironmentManager::GetSnowAssets();
    ASSERT_NE(record, nullptr);
    // The tiling and progress come from an untouched component. Only the fading and the wave
    // direction are set by this test.
    EXPECT_FLOAT_EQ(Global("_SnowTiling"), 1.2f);
    EXPECT_FLOAT_EQ(Global("_SnowProgress"), 0.1f);
    EXPECT_FLOAT_EQ(record->snowMaterial->GetFloat("_FloatingProcess"), 0.1f);
    EXPECT_FLOAT_EQ(record->vapourMaterial->GetFloat("_FadingWithNum"), 0.5f);
    // The three-part direction becomes a four-part vector with 0 as its last part.
    EXPECT_EQ(record->vapourMaterial->GetVector("_WaveDir"), (Platform::Vector4{1, 2, 3, 0}));
    ASSERT_NE(WeatherChild("SnowParticles"), nullptr);
    EXPECT_TRUE(WeatherChild("SnowVapour")->ActiveSelf());
    // Taken before End, since the object can no longer be found by name once it is destroyed.
    auto particles = WeatherChild("SnowParticles");
    snow.End();
    rain.End();
    // Runs one engine frame before the check, so that a destruction put off to the end of the
    // frame has taken place.
    engine->Step(0.02f);
    EXPECT_FALSE(Platform::IsAlive(particles)) << "clearing the record destroys what it made";
}

TEST_F(PrecipitationTest, AshPushesItsColourAndTextureOnlyWhenSet) {
    AshController ash;
    auto component = std::make_shared<AshComponent>();
    // Works without a Begin: the apply itself brings in the ash record.
    ash.Apply({component});
    auto record = EnvironmentManager::GetAshAssets();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->ashMaterial->GetColor("_MainCol"), AshComponent::kAshColor);
    // The ash caches start at the largest float, so a first zero fading is written.
    EXPECT_EQ(record->ashMaterial->GetFloat("_FadingWithNum"), 0);
    // With no texture set, the material's slot stays empty; the same slot is filled by the second
    // apply below.
    EXPECT_EQ(record->ashMaterial->GetTexture("_MainTex"), nullptr);
    auto texture = std::make_shared<Platform::Texture2D>(4, 4);
    component->ashTextureParameter.SetValue(texture);
    ash.Apply({component});
    EXPECT_EQ(record->ashMaterial->GetTexture("_MainTex"), texture);
    ash.End();
    engine->Step(0.02f);
    EXPECT_EQ(WeatherChild("AshParticles"), nullptr);
}

// Two volumes with fallen leaves share one template: it loads once and is given back with the last of them.
TEST_F(PrecipitationTest, FallenLeavesLoadTheirTemplateOnceAndUnloadItWithTheLast) {
    auto leavesTemplate = Template("LeavesTemplate");
    auto renderer = leavesTemplate->AddComponent<Platform::MeshRenderer>();
    renderer->SetSharedMaterial(std::make_shared<Platform::Material>("Leaves", "LeavesMaterial"));
    // The loader finds objects by path, so the template must be entered under the path that the
    // controller asks for.
    loader->objects[FallenLeavesController::kTemplatePath] = leavesTemplate;
    loader->mode = TimeOfDayTests::TestLoader::Mode::Later;
    FallenLeavesController first, second;
    first.Begin();
    second.Begin();
    // The first request is still unanswered when the second controller begins, so a load in
    // progress must also count as loaded.
    EXPECT_EQ(loader->objectLoads, 1);
    loader->DeliverObjects();
    // The instance appears as soon as the template is delivered, before either controller applies
    // anything.
    auto instance = WeatherChild(FallenLeavesController::kObjectName);
    ASSERT_NE(instance, nullptr);
    auto component = std::make_shared<FallenLeavesComponent>();
    component->size.SetValue(2);
    first.Apply({component});
    second.Apply({component});
    ASSERT_NE(first.material(), nullptr);
    // Both controllers write to one material, so with different components the later apply would
    // decide the values.
    EXPECT_EQ(first.material(), second.material());
    EXPECT_FLOAT_EQ(first.material()->GetFloat("_Scale"), 2);
    EXPECT_FLOAT_EQ(first.material()->GetFloat("_FloatingProcess"), 0.2f);

    // Measured as a difference, so releases made earlier by the fixture do not disturb the count.
    const int releases = loader->releases;
    first.End();
    EXPECT_EQ(loader->releases, releases);
    EXPECT_TRUE(Platform::IsAlive(instance));
    second.End();
    EXPECT_EQ(loader->releases, releases + 1);
    // The template itself goes back to the loader, while the instance made from it is destroyed
    // separately.
    EXPECT_EQ(loader->released.back(), leavesTemplate);
    engine->Step(0.02f);
    EXPECT_FALSE(Platform::IsAlive(instance));
    // The count is static and outlives the controllers. Left above 0, it would keep the template
    // from being given back in later tests.
    EXPECT_EQ(FallenLeavesController::BegunCount(), 0);
}

// A template that does not load leaves the leaves off; the next apply asks again and the effect comes on.
TEST_F(PrecipitationTest, FallenLeavesTemplateThatFailsIsAskedForAgain) {
    auto leavesTemplate = Template("LeavesTemplate");
    // The leaves material comes from the template's renderer, so a template without one could not
    // satisfy the material check below.
    leavesTemplate->AddComponent<Platform::MeshRenderer>()->SetSharedMaterial(
        std::make_shared<Platform::Material>("Leaves", "LeavesMaterial"));
    loader->mode = TimeOfDayTests::TestLoader::Mode::Nothing;
    FallenLeavesController leaves;
    leaves.Begin();
    leaves.Apply({std::make_shared<FallenLeavesComponent>()});
    EXPECT_EQ(leaves.material(), nullptr);
    // Begin asks once and the apply asks again, which makes two.
    EXPECT_EQ(loader->objectLoads, 2);
    loader->mode = TimeOfDayTests::TestLoader::Mode::AtOnce;
    loader->objects[FallenLeavesController::kTemplatePath] = leavesTemplate;
    leaves.Apply({std::make_shared<FallenLeavesComponent>()});
    // Gives the effect one more apply after the template's arrival before the material is read.
    leaves.Apply({std::make_shared<FallenLeavesComponent>()});
    ASSERT_NE(leaves.material(), nullptr);
    EXPECT_FLOAT_EQ(leaves.material()->GetFloat("_FallingSpeed"), 3);
    leaves.End();
}

// A template that arrives after every leaves controller ended is given straight back.
TEST_F(PrecipitationTest, FallenLeavesTemplateArrivingAfterTheEndIsReleased) {
    loader->objects[FallenLeavesController::kTemplatePath] = Template("LeavesTemplate");
    loader->mode = TimeOfDayTests::TestLoader::Mode::Later;
    FallenLeavesController leaves;
    leaves.Begin();
    // End comes before the delivery, so the request is still open while no controller is begun.
    leaves.End();
    const int releases = loader->releases;
    loader->DeliverObjects();
    // Exactly one release and no instance: the late template is handed back without being used.
    EXPECT_EQ(loader->releases, releases + 1);
    EXPECT_EQ(WeatherChild(FallenLeavesController::kObjectName), nullptr);
}

} // namespace

namespace {

// Reset writes the reset values (the defaults, except where a component resets a value to another) and leaves
// the override flags alone.
TEST(WeatherComponentResetTest, ResetWritesTheResetValues) {
    RainComponent rain;
    rain.rainSpeed.SetValue(9);
    rain.rainProgress.SetValue(0.9f);
    rain.widthRange.SetValue(3);
    // This parameter holds an object with a value of its own, so reset has to write through it;
    // replacing only the outer value would not be the same.
    rain.noiseIntensity.value()->SetValue(0.7f);
    // Cleared after the value is set, so the later check shows that reset does not switch the flag
    // on again.
    rain.widthRange.SetOverrideState(false);
    rain.ResetToDefault();
    EXPECT_EQ(rain.rainSpeed.value(), 0);
    EXPECT_EQ(rain.rainProgress.value(), 0);
    // Not changed by this test, so the 0 is what reset itself writes or leaves there.
    EXPECT_EQ(rain.rainNormalIntensity.value(), 0);
    // The width goes back to 30 while the other rain values checked here go to 0.
    EXPECT_EQ(rain.widthRange.value(), 30);
    EXPECT_EQ(rain.noiseIntensity.value()->Value(), 0);
    EXPECT_FALSE(rain.widthRange.overrideState());

    SnowComponent snow;
    snow.ResetToDefault();
    // Here reset and default differ: an untouched snow component pushes a progress of 0.1, as the
    // snow test shows, but reset writes 0. The tiling returns to its default of 1.2.
    EXPECT_EQ(snow.snowProgress.value(), 0);
    EXPECT_FLOAT_EQ(snow.snowTiling.value(), 1.2f);

    FallenLeavesComponent leaves;
    leaves.progress.value()->SetValue(0.9f);
    leaves.ResetToDefault();
    EXPECT_FLOAT_EQ(leaves.progress.value()->Value(), 0.2f);
    EXPECT_FALSE(leaves.progress.overrideState());
}

} // namespace
