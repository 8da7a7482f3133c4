// The lighting and sky controllers through the environment manager's dispatch, on profiles stored as real JSON
// files and read back by the release loader (ProfileRecord).
#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/testing/TempFolder.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/environment/lighting/EnvironmentLighting.h"
#include "time-of-day/environment/lighting/WindWaterControllers.h"
#include "time-of-day/environment/lighting/tests/LightingFixture.h"
#include "time-of-day/environment/sky/CelestialControllers.h"
#include "time-of-day/environment/sky/SkyController.h"
#include "time-of-day/tests/TestLoader.h"
#include "time-of-day/volume/ProfileRecord.h"

namespace LightingTests {
namespace {

using namespace Elvora;

// Sends a profile holding each of these component kinds through EnvironmentManager and reads the
// outcome from shader globals, the skybox material and the render settings. MakeProfile builds the
// profile, Stored passes it through a JSON file, and ApplyEnvironment or ClearEnvironment drives
// the controllers. Write counts matter as much as values: an equal profile must cause no new
// write, while applying after a clear must write again. SetUp installs the skybox before it
// creates the manager, because the manager takes note of the scene's settings at its creation.
constexpr int kKinds[] = {1, 3, 4, 7, 9, 10, 11, 13, 14, 17};

// Every lighting and sky kind, with a day/night level and a fog colour of the caller's.
std::shared_ptr<VolumeProfile> MakeProfile(float dayNightLevel, Platform::Color fog) {
    auto profile = std::make_shared<VolumeProfile>("lighting");
    for (int kind : kKinds)
        profile->Add(kind, true);
    // TryGet selects the component by the pointer's type, and the result is used unchecked, so
    // kKinds has to keep the kinds behind EnvironmentComponent and FogComponent.
    std::shared_ptr<EnvironmentComponent> env;
    profile->TryGet(env);
    env->dayNightLevel.SetValue(dayNightLevel);
    std::shared_ptr<FogComponent> linear;
    profile->TryGet(linear);
    linear->color.SetValue(fog);
    return profile;
}

class LightingDispatchTest : public LightingFixture {
protected:
    void SetUp() override {
        // Has to run first: it resets the process and registers the lighting components, and
        // everything below builds on that state.
        LightingFixture::SetUp();
        Platform::RenderSettings::SetSkybox(skybox);
        EnvironmentManager::CreateInstance(std::make_shared<TimeOfDayTests::TestLoader>());
        manager = EnvironmentManager::Instance();
        light = Platform::SceneObject::Create("sun")->AddComponent<Platform::Light>();
        EnvironmentManager::SetMainLight(light);
    }
    void TearDown() override {
        // The manager is disposed of while the skybox and the light still exist, and before the
        // base class resets the process.
        EnvironmentManager::Dispose();
        manager.reset();
        light.reset();
        LightingFixture::TearDown();
    }
    // The profile through its stored form.
    std::shared_ptr<VolumeProfile> Stored(const VolumeProfile& profile) {
        // The counter gives each call a file of its own, 1.json, then 2.json, so a later profile
        // never overwrites an earlier one.
        const std::string path = folder / (std::to_string(++files) + ".json");
        std::ofstream(path) << ProfileRecord::WriteProfile(profile);
        return ProfileRecord::LoadProfile(path);
    }

    // Declared ahead of the other members, so it is constructed before them and destroyed after
    // them.
    Platform::Engine engine;
    Vorex::Testing::TempFolder folder;
    int files = 0;
    std::shared_ptr<Platform::Material> skybox = std::make_shared<Platform::Material>();
    std::shared_ptr<EnvironmentManager> manager;
    std::shared_ptr<Platform::Light> light;
};

TEST_F(LightingDispatchTest, AStoredProfileDrivesEveryControllerAndAnUnchangedOneWritesNothing) {
    Platform::LogCapture log;
    auto day = Stored(*MakeProfile(0.2f, {1, 0, 0, 1}));
    ASSERT_TRUE(day);
    manager->ApplyEnvironment(day);
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 0u);
    EXPECT_TRUE(Platform::ShaderGlobals::IsKeywordEnabled("_ENVIRONMENT_ON"));
    EXPECT_TRUE(Platform::ShaderGlobals::IsKeywordEnabled("LINEAR_FOG"));
    EXPECT_TRUE(Platform::ShaderGlobals::IsKeywordEnabled("_ENABLE_BILINEAR_FOG"));
    EXPECT_TRUE(skybox->IsKeywordEnabled("_STAR_ON"));
    EXPECT_EQ(Platform::ShaderGlobals::GetColor(Id("_FogColor")), (Platform::Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(GlobalFloat("_DayNightLevel"), 0.2f);
    EXPECT_FLOAT_EQ(skybox->GetFloat("_SkyExposure"), 1);
    EXPECT_GT(Writes("_Global_WindDir"), 0);

    // The same profile again, and once more through its stored form: not one global is written.
    std::vector<int> counts;
    const char* names[] = {"_DayNightLevel",
                           "_IndirectSpecularFactor",
                           "skylight_SHAr",
                           "_LinearFogInfo",
                           "_FogColor",
                           "_FogInfo",
                           "_FogInfo2",
                           "_SunDir",
                           "_MoonDir",
                           "_SunMatrix",
                           "_RoleMainLightColor",
                           "_Global_WindDir",
                           "_StormParams",
                           "_RimlightColor",
                           "_RimLightUseMask",
                           "_SunLightColor"};
    // The baseline is taken after the first apply, in the order of the names, so the loop below
    // can match counts to names by index.
    for (const char* n : names)
        counts.push_back(Writes(n));
    const int settings = Platform::RenderSettings::ChangeCount();
    manager->ApplyEnvironment(day);
    // The reloaded profile is a different object with equal values, so skipping the writes has to
    // rest on comparing values, not pointers. It also needs the numbers to survive the JSON round
    // trip unchanged.
    manager->ApplyEnvironment(Stored(*day));
    for (std::size_t i = 0; i < counts.size(); ++i)
        EXPECT_EQ(Writes(names[i]), counts[i]) << names[i];
    EXPECT_EQ(Platform::RenderSettings::ChangeCount(), settings);

    // Night: the moon takes the light; a fog-colour change writes that colour alone of the fog values.
    auto night = Stored(*MakeProfile(0.9f, {0, 0, 1, 1}));
    // The two profiles differ in the day/night level and the fog colour alone, so the other fog
    // values have nothing new to write.
    const int linear = Writes("_LinearFogInfo");
    manager->ApplyEnvironment(night);
    EXPECT_EQ(Writes("_LinearFogInfo"), linear);
    EXPECT_EQ(Platform::ShaderGlobals::GetColor(Id("_FogColor")), (Platform::Color{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(GlobalFloat("_IndirectSpecularFactor"), 1);
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 0u);
}

TEST_F(LightingDispatchTest, ClearingTheEnvironmentEndsEveryControllerAndRestoresTheScene) {
    // This is a copy, so it keeps the scene's own values while the apply and the clear below
    // change the current settings.
    auto scene = Platform::RenderSettings::Current(); // as the manager's creation found it
    manager->ApplyEnvironment(MakeProfile(0.6f, {1, 1, 1, 1}));
    manager->ClearEnvironment();
    for (const char* keyword : {"_ENVIRONMENT_ON", "LINEAR_FOG", "_ENABLE_BILINEAR_FOG"})
        EXPECT_FALSE(Platform::ShaderGlobals::IsKeywordEnabled(keyword)) << keyword;
    EXPECT_FALSE(skybox->IsKeywordEnabled("_STAR_ON"));
    EXPECT_EQ(Platform::RenderSettings::Current().ambientSkyColor, scene.ambientSkyColor);
    // Clearing sets this to 0 instead of leaving the last applied value; the same profile gives 1
    // when it is applied again below.
    EXPECT_FLOAT_EQ(skybox->GetFloat("_SkyExposure"), 0);
    EXPECT_FLOAT_EQ(skybox->GetFloat("_MoonSize"), 0);
    // Applying again writes again: the caches were reset by the ends.
    const int level = Writes("_DayNightLevel");
    manager->ApplyEnvironment(MakeProfile(0.6f, {1, 1, 1, 1}));
    // The values equal those applied before the clear, so a cache that survived it would suppress
    // this write. Exactly one more write is expected, not one for each of several passes.
    EXPECT_EQ(Writes("_DayNightLevel"), level + 1);
    EXPECT_FLOAT_EQ(skybox->GetFloat("_SkyExposure"), 1);
}

} // namespace
} // namespace LightingTests
