// The water component: the missing-material error, the pushed water parameters, the registry against the active
// scene, and what disabling a water releases while others still need it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "water/runtime/Water.h"
#include "water/tests/WaterFixture.h"

namespace WaterSystem::Testing {
namespace {

using namespace WaterSystem::Data;

class Component : public WaterTest {
protected:
    // Each call builds a new settings object, so two waters share settings only when a test hands
    // the same pointer to both.
    static std::shared_ptr<WaterSettingsData> Asset(ReflectionType type = ReflectionType::PlanarReflection) {
        auto data = std::make_shared<WaterSettingsData>();
        data->reflectionSetting.refType = type;
        return data;
    }
};

TEST_F(Component, EnablingPushesTheWaterParametersOrLogsTheMissingMaterial) {
    Platform::LogCapture log;
    auto bare = MakeWater("pond", Asset(), false);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Water pond need a material."));

    auto data = Asset();
    // Adding the component to an inactive object puts off enabling until settings and material are
    // set; SetActive(true) is then the moment at which the parameters are pushed.
    auto object = Platform::SceneObject::Create("sea");
    object->GetTransform()->SetPosition({1, 2, 3});
    object->SetActive(false);
    auto water = object->AddComponent<Water>();
    water->settingsData = data;
    water->waterMaterial = std::make_shared<Platform::Material>();
    object->SetActive(true);
    const auto& wave = data->waveSetting;
    EXPECT_EQ(water->waterMaterial->GetVector("_WaterParam1"), (Platform::Vector4{1, 2, 3, 0}));
    EXPECT_EQ(water->waterMaterial->GetVector("_WaterParam2"), (Platform::Vector4{20, wave._maxWaveHeight, 4, 250}));
    EXPECT_GT(wave._maxWaveHeight, 0);
    EXPECT_TRUE(GerstnerWavesJobs::IsInitialized());
    // Both waters count, so the pond is registered even though enabling it logged the missing
    // material.
    EXPECT_EQ(Water::waters().size(), 2u);
}

TEST_F(Component, WatersOfAnInactiveSceneAreDropped) {
    auto first = MakeWater("a", Asset());
    auto& other = Platform::SceneManager::CreateScene("island");
    auto object = Platform::SceneObject::Create("b");
    // The move comes before the component is added and enabled, so the water already belongs to
    // the other scene when it registers.
    Platform::SceneManager::MoveSceneObjectToScene(object, other);
    object->SetActive(false);
    auto second = object->AddComponent<Water>();
    second->settingsData = Asset();
    object->SetActive(true);
    EXPECT_EQ(Water::waters().size(), 1u);
    EXPECT_EQ(Water::waters().front(), first);
}

TEST_F(Component, DisablingReleasesOnlyWhatNoOtherWaterNeeds) {
    auto shared = Asset(ReflectionType::SSPR);
    auto a = MakeWater("a", shared);
    auto b = MakeWater("b", shared);
    ASSERT_TRUE(SSPlanarReflectionStatics::Enable);
    Platform::LogCapture log;
    // Both waters use the same SSPR settings, so the first disable must leave the reflection and
    // the wave evaluator running and must not log the cleanup message. Only the second disable
    // releases them.
    a->SetEnabled(false);
    EXPECT_TRUE(SSPlanarReflectionStatics::Enable);
    EXPECT_TRUE(GerstnerWavesJobs::IsInitialized());
    EXPECT_FALSE(log.Has(Platform::LogLevel::Info, GerstnerWavesJobs::kCleanupMessage));
    b->SetEnabled(false);
    EXPECT_FALSE(SSPlanarReflectionStatics::Enable);
    EXPECT_FALSE(GerstnerWavesJobs::IsInitialized());
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, GerstnerWavesJobs::kCleanupMessage));
    EXPECT_TRUE(Water::waters().empty());

    // A water whose waves are off does not keep the evaluation alive for a water that is disabled.
    auto still = Asset();
    // The flag has to be cleared before MakeWater, because that call enables the water and so
    // reads its settings.
    still->waveSetting.waveEnable = false;
    auto c = MakeWater("c", still);
    auto d = MakeWater("d", Asset());
    ASSERT_TRUE(GerstnerWavesJobs::IsInitialized());
    // Water c stays enabled here, but with its waves off it does not count as a user of the
    // evaluator.
    d->SetEnabled(false);
    EXPECT_FALSE(GerstnerWavesJobs::IsInitialized());
}

TEST_F(Component, LateUpdateSchedulesWavesThatTheNextReadCompletes) {
    auto water = MakeWater("sea", Asset());
    // One engine step runs the late update and leaves the wave evaluation in flight.
    // UpdateSamplePoints then finishes it before taking the new point, which is why the flag drops
    // and exactly one completed frame is counted.
    engine->Step(0.02f);
    EXPECT_TRUE(GerstnerWavesJobs::IsProcessing());
    const Platform::Vector3 p{0, 0, 0};
    GerstnerWavesJobs::UpdateSamplePoints(std::span(&p, 1), 1, false);
    EXPECT_FALSE(GerstnerWavesJobs::IsProcessing());
    EXPECT_EQ(GerstnerWavesJobs::CompletedFrames(), 1);
}

} // namespace
} // namespace WaterSystem::Testing
