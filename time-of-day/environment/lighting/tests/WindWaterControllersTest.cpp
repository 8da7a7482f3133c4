// Wind, water, rim light and post-processing: the recorded globals, the temporary-profile pool and the global
// post-processing volume.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/render/Texture2D.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/environment/lighting/WindWaterControllers.h"
#include "time-of-day/environment/lighting/tests/LightingFixture.h"
#include "time-of-day/tests/TestLoader.h"

namespace LightingTests {
namespace {

using namespace Elvora;
using Platform::ShaderGlobals;
using Platform::Vector4;

class WindWaterTest : public LightingFixture {};

// Each row gets its own controller, so the cache of one row cannot hide a write in the next. {0,
// 3, 4} has length 5 and must come out as {0, 0.6, 0.8} with w = 0. The row with 0.000005 is not
// exactly zero, yet it has to count as no direction instead of being scaled up to a unit vector.
TEST_F(WindWaterTest, WindDirectionIsNormalisedOrZero) {
    struct Row {
        Platform::Vector3 direction;
        Vector4 written;
    };
    for (const Row& row : {Row{{2, 0, 0}, {1, 0, 0, 0}}, Row{{0, 0, 0}, {0, 0, 0, 0}},
                           Row{{0, 0.000005f, 0}, {0, 0, 0, 0}}, Row{{0, 3, 4}, {0, 0.6f, 0.8f, 0}}}) {
        WindController wind;
        auto c = std::make_shared<WindComponent>();
        c->windDirection.SetValue(row.direction);
        // A fresh cache holds the zero vector: a zero direction is not written at all.
        const int before = Writes("_Global_WindDir");
        wind.Apply({c});
        // Decided by the expected output and not by the input, so the 0.000005 row also takes the
        // branch that expects no write.
        const bool zero = row.written == Vector4{};
        EXPECT_EQ(Writes("_Global_WindDir"), before + (zero ? 0 : 1));
        if (!zero) {
            EXPECT_EQ(GlobalVector("_Global_WindDir"), row.written);
        }
    }
}

// Four different storm times make a swapped slot in the packed vector visible: front, middle, back
// and "slient" time must land in x, y, z and w.
TEST_F(WindWaterTest, StormVectorTreeSpeedAndAnUnchangedComponentWritesNothing) {
    WindController wind;
    auto c = std::make_shared<WindComponent>();
    c->stormStrength.SetValue(0.5f);
    c->stormFrontTime.SetValue(1);
    c->stormMiddleTime.SetValue(2);
    c->stormBackTime.SetValue(3);
    c->stormSlientTime.SetValue(4);
    c->global_TurbulenceMap.SetValue(std::make_shared<Platform::Texture2D>(1, 1));
    wind.Apply({c});
    EXPECT_EQ(GlobalVector("_StormParams"), (Vector4{1, 2, 3, 4}));
    EXPECT_EQ(wind.curStormParams, (Vector4{1, 2, 3, 4}));
    // The expected number is a rounded decimal, hence the tolerance: 1/30 differs from it by about
    // 3.3e-7, which is inside 1e-6.
    EXPECT_NEAR(GlobalFloat("_Global_TreeSpeed"), 0.033333, 1e-6);
    EXPECT_FLOAT_EQ(GlobalFloat("_Global_GrassSpeed"), 0.5f);
    EXPECT_FLOAT_EQ(GlobalFloat("_StormStrength"), 0.5f);
    EXPECT_EQ(ShaderGlobals::GetTexture(Id("_Global_AmbientMap")), c->global_TurbulenceMap.value());
    const std::initializer_list<const char*> names = {"_Global_WindDir",    "_Global_GrassSpeed", "_Global_TreeSpeed",
                                                      "_Global_AmbientMap", "_StormParams",       "_StormStrength"};
    // Counted after the first Apply and summed over all six names, so a repeated write to a single
    // one of them in the second Apply breaks the equality.
    const int before = Writes(names);
    wind.Apply({c});
    EXPECT_EQ(Writes(names), before);
}

// Each controller is handed a component of another controller's type and has to log an error. The
// water line names the controller while the other two name the component, so the texts cannot be
// derived from one pattern.
TEST_F(WindWaterTest, WrongComponentsLogTheirControllersLines) {
    Platform::LogCapture log;
    WindController wind;
    WaterController water;
    PSRimLightController rim;
    auto other = std::make_shared<WaterComponent>();
    wind.Apply({other});
    water.Apply({std::make_shared<WindComponent>()});
    rim.Apply({other});
    for (const char* line : {"WindComponent is null", "WaterController is null", "PSRimLightComponent is null"})
        EXPECT_TRUE(log.Has(Platform::LogLevel::Error, line)) << line;
}

// Only reflection2D and RimlightColor are set here. The other expected values, such as the cut
// position 0.7 and the sharpness 10, come from the component's own defaults.
TEST_F(WindWaterTest, WaterAndRimLightWriteTheirValuesAndRimEndGoesBackToBlack) {
    WaterController water;
    auto w = std::make_shared<WaterComponent>();
    auto spec = std::make_shared<Platform::Texture2D>(1, 1);
    w->reflection2D.SetValue(spec);
    water.Apply({w});
    EXPECT_EQ(ShaderGlobals::GetTexture(Id("_Spec2D")), spec);
    EXPECT_EQ(Writes("_SpecCube"), 0); // none over a fresh none

    PSRimLightController rim;
    auto r = std::make_shared<PSRimLightComponent>();
    r->RimlightColor.SetValue({1, 0.5f, 0, 1});
    rim.Apply({r});
    EXPECT_EQ(ShaderGlobals::GetInt(Id("_RimLightUseMask")), 1);
    // No write is expected because the default equals what a fresh controller has cached, whereas
    // the mask flag above differs from its cache and does go out.
    EXPECT_EQ(Writes("_RimlightUseScreenSpaceDirection"), 0);
    EXPECT_FLOAT_EQ(GlobalFloat("_RimlightCutPosition"), 0.7f);
    EXPECT_FLOAT_EQ(GlobalFloat("_RimlightSharpness"), 10);
    EXPECT_EQ(ShaderGlobals::GetColor(Id("_RimlightColor")), (Platform::Color{1, 0.5f, 0, 1}));
    // The component still holds {1, 0.5, 0, 1} at this point, so the black has to come from End
    // itself.
    rim.End();
    EXPECT_EQ(ShaderGlobals::GetColor(Id("_RimlightColor")), Platform::Color::Black());
}

// ---------------------------------------------------------------------------------------------------------------

// A pipeline post-processing effect.
class Effect : public Platform::VolumeComponentOf<Effect> {};

// make_shared runs only the constructor, so OnEnable is called by hand to give the tests a
// component that has been through it.
std::shared_ptr<PostProcessComponent> Enabled() {
    auto c = std::make_shared<PostProcessComponent>();
    c->OnEnable();
    return c;
}

// Follows the two paths of DeepCopy. A profile that is not recyclable is passed on as the same
// pointer, so both targets end up with the one asset. A spawned profile must not be shared, so the
// target receives a different object that is itself recyclable and has as many components.
TEST_F(WindWaterTest, DeepCopySharesAssetsAndGivesTemporaryProfilesTheirOwnCopy) {
    auto asset = std::make_shared<Platform::VolumeProfile>("asset");
    auto source = Enabled(), a = Enabled(), b = Enabled();
    source->postProcessProfile.SetValue(asset);
    source->DeepCopy(*a);
    source->DeepCopy(*b);
    EXPECT_EQ(a->postProcessProfile.value(), asset);
    EXPECT_EQ(b->postProcessProfile.value(), asset);
    EXPECT_FALSE(PostProcessComponent::IsRecyclableProfile(asset));

    auto temp = PostProcessComponent::SpawnPostProcessProfile();
    EXPECT_EQ(temp->GetName(), "temp");
    temp->components.push_back(std::make_shared<Effect>());
    source->postProcessProfile.SetValue(temp);
    source->DeepCopy(*a);
    const auto copy = a->postProcessProfile.value();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, temp);
    EXPECT_TRUE(PostProcessComponent::IsRecyclableProfile(copy));
    EXPECT_EQ(copy->components.size(), temp->components.size());
    // Copying again recycles the target's own temporary profile first, and the pool hands it out again.
    source->DeepCopy(*a);
    EXPECT_EQ(PostProcessProfilePool::FreeCount(), 0); // recycled, then spawned again for the new copy
    EXPECT_EQ(a->postProcessProfile.value(), copy);
}

// Recycling takes away a profile's recyclable status, which is why the second call with the same
// profile changes nothing and the count stays at 1. The component inside serves as a probe:
// recycling must also switch it off.
TEST_F(WindWaterTest, RecyclingQueuesATemporaryProfileOnceAndNeverAnAsset) {
    Platform::Engine engine;
    auto asset = std::make_shared<Platform::VolumeProfile>("asset");
    PostProcessComponent::RecyclePostProcessProfile(asset);
    EXPECT_EQ(PostProcessProfilePool::FreeCount(), 0);
    auto first = PostProcessComponent::SpawnPostProcessProfile();
    auto second = PostProcessComponent::SpawnPostProcessProfile();
    auto component = std::make_shared<Effect>();
    first->components.push_back(component);
    PostProcessComponent::RecyclePostProcessProfile(first);
    PostProcessComponent::RecyclePostProcessProfile(first);
    EXPECT_EQ(PostProcessProfilePool::FreeCount(), 1);
    EXPECT_FALSE(component->active);
    EXPECT_FALSE(PostProcessComponent::IsRecyclableProfile(first));
    PostProcessComponent::RecyclePostProcessProfile(second);
    Platform::Object::DestroyImmediate(first); // a destroyed free profile is skipped
    // The queue holds first and second, in that order, and first has been destroyed. One spawn
    // therefore has to pass over first and return second, taking the free count from 2 to 0.
    EXPECT_EQ(PostProcessComponent::SpawnPostProcessProfile(), second);
    EXPECT_EQ(PostProcessProfilePool::FreeCount(), 0);
}

// Resetting is weaker than recycling. Both switch the profile's components off, but after a reset
// the profile keeps its recyclable status, while a recycled one loses it.
TEST_F(WindWaterTest, ResetToDefaultSwitchesATemporaryProfileOffAndDropsIt) {
    auto c = Enabled();
    auto temp = PostProcessComponent::SpawnPostProcessProfile();
    auto inner = std::make_shared<Effect>();
    temp->components.push_back(inner);
    c->postProcessProfile.SetValue(temp);
    c->ResetToDefault();
    EXPECT_FALSE(inner->active);
    EXPECT_EQ(c->postProcessProfile.value(), nullptr);
    EXPECT_TRUE(PostProcessComponent::IsRecyclableProfile(temp)); // still registered, not queued
}

// Walks the controller through apply, repeat, end and apply again, watching the shared profile and
// the pipeline's rebuild counter together.
TEST_F(WindWaterTest, PostProcessSwitchesTheGlobalVolumeAndRebuildsOnAChange) {
    Platform::Engine engine;
    auto loader = std::make_shared<TimeOfDayTests::TestLoader>();
    loader->assets[EnvironmentManager::WEATHER_ASSET_PATH] = std::make_shared<WeatherAssets>();
    EnvironmentManager::CreateInstance(loader);
    auto controller = EnvironmentManager::Instance()->GetController<PostProcessController>();
    ASSERT_TRUE(controller);
    auto c = Enabled();
    auto profile = std::make_shared<Platform::VolumeProfile>("weather");
    c->postProcessProfile.SetValue(profile);
    auto& pipeline = Platform::VolumeManager::instance();
    // VolumeManager is a singleton whose counter may already have moved, so the checks below
    // compare against this starting value and not against fixed numbers.
    const int rebuilds = pipeline.ReplaceDataCount();
    controller->Apply({c});
    ASSERT_TRUE(controller->globalPostProcessVolume);
    EXPECT_EQ(controller->globalPostProcessVolume->GetSceneObject(),
              EnvironmentManager::Assets()->GetWeatherResourcesRoot());
    EXPECT_EQ(controller->globalPostProcessVolume->volume->sharedProfile, profile);
    EXPECT_EQ(pipeline.ReplaceDataCount(), rebuilds + 1);
    // Same component, same profile: the counter must stay at rebuilds + 1.
    controller->Apply({c});
    EXPECT_EQ(pipeline.ReplaceDataCount(), rebuilds + 1);
    controller->End();
    EXPECT_EQ(controller->globalPostProcessVolume->volume->sharedProfile, nullptr);
    controller->Apply({c});
    EXPECT_EQ(controller->globalPostProcessVolume->volume->sharedProfile, profile);
    // End followed by Apply adds exactly one rebuild between them, from rebuilds + 1 to rebuilds +
    // 2, although the profile is the same as before. End must therefore make the controller forget
    // what it last applied.
    EXPECT_EQ(pipeline.ReplaceDataCount(), rebuilds + 2);
    Platform::LogCapture log;
    controller->Apply({std::make_shared<WindComponent>()});
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "PostProcessComponent is null"));
    // Drops the manager instance made above, so that it does not carry over into the next test.
    EnvironmentManager::Dispose();
}

} // namespace
} // namespace LightingTests
