#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "time-of-day/tests/VolumeFixture.h"

using namespace Elvora;
using TimeOfDayTests::MakeProfile;
using TimeOfDayTests::TestLoader;
using TimeOfDayTests::VolumeFixture;

namespace {

class VolumeManagerTest : public VolumeFixture {};

TEST_F(VolumeManagerTest, VolumesStackByPriorityThenEntryOrder) {
    auto zone = Volume(100, 1);
    auto global = Volume(0, 2);
    auto movie = Volume(200, 3);
    auto zone2 = Volume(100, 4);
    for (auto* v : {zone.get(), global.get(), movie.get(), zone2.get()})
        manager->EnterVolume(v);
    EXPECT_EQ(manager->CurVolumes(), (std::vector<WeatherVolume*>{global.get(), zone.get(), zone2.get(), movie.get()}));
    manager->UpdateEnvironment();
    EXPECT_FLOAT_EQ(sky->lastValue, 30); // the highest fully blended volume wins
    manager->ExitVolume(movie.get());
    manager->UpdateEnvironment();
    EXPECT_FLOAT_EQ(sky->lastValue, 40);
}

TEST_F(VolumeManagerTest, SettledVolumesApplyOnlyWhenSomethingChanges) {
    manager->EnterVolume(Volume(0, 1).get());
    auto top = Volume(100, 2);
    manager->EnterVolume(top.get());
    manager->UpdateEnvironment();
    manager->UpdateEnvironment();
    const int applies = sky->applies;
    manager->UpdateEnvironment();
    manager->UpdateEnvironment();
    EXPECT_EQ(sky->applies, applies);
    top->BlendToEnv(MakeProfile(5, {{7, 100}}), 2, 0); // a blend keeps the stack rebuilding
    AdvanceUtc(1000);
    manager->UpdateEnvironment();
    EXPECT_FLOAT_EQ(sky->lastValue, 60); // half way from 20 to 100
    AdvanceUtc(1000);
    manager->UpdateEnvironment();
    manager->UpdateEnvironment();
    EXPECT_FLOAT_EQ(sky->lastValue, 100);
    const int settled = sky->applies;
    manager->UpdateEnvironment();
    EXPECT_EQ(sky->applies, settled);
    manager->Dispose();
}

TEST_F(VolumeManagerTest, EnteringByIdAppliesAtOnceOnlyWithoutLerpTime) {
    manager->EnterVolume(7, 0, VolumeProfileType::Single, 100, true);
    EXPECT_EQ(sky->applies, 1);
    EXPECT_FLOAT_EQ(sky->lastValue, 70);
    EXPECT_EQ(VolumeManager::CurWeatherId, 7);
    manager->EnterVolume(8, 0.5f, VolumeProfileType::Single, 100, true);
    EXPECT_EQ(sky->applies, 1); // waits for the next period
    auto again = manager->EnterVolume(8, 0.5f, VolumeProfileType::Single, 100, false);
    EXPECT_EQ(again, manager->EnterVolume(8, 0.5f, VolumeProfileType::Single, 100, false));
}

TEST_F(VolumeManagerTest, UpdatesRunEveryPeriodOfFrameTime) {
    manager->EnterVolume(1, 0, VolumeProfileType::Single, 100, false);
    auto frames = [&](float dt, int count) {
        std::vector<int> applied;
        for (int i = 0; i < count; ++i) {
            manager->SetDirty(true);
            const int before = manager->ApplyCount();
            engine.Step(dt);
            applied.push_back(manager->ApplyCount() - before);
        }
        return applied;
    };
    EXPECT_EQ(frames(0.05f, 3), (std::vector<int>{1, 1, 1})); // the first frame updates at once
    EXPECT_EQ(frames(0.01f, 6), (std::vector<int>{1, 0, 0, 1, 0, 0}));
}

TEST_F(VolumeManagerTest, ExitingAnUnknownIdLogsItsWarning) {
    Platform::LogCapture log;
    manager->ExitVolume(99);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, "Don't find the controller of id: 99"));
}

TEST_F(VolumeManagerTest, ExitingByIdRemovesTheWeatherAfterItsFade) {
    manager->EnterVolume(1, 0, VolumeProfileType::Single, 0, false);
    manager->EnterVolume(2, 0, VolumeProfileType::Single, 100, false);
    manager->EnterVolume(3, 1, VolumeProfileType::Single, 200, false);
    ASSERT_EQ(manager->CurVolumes().size(), 3u);
    manager->ExitVolume(2); // no lerp time: leaves at once
    EXPECT_EQ(manager->CurVolumes().size(), 2u);

    AdvanceUtc(1000); // weather 3 fully in
    manager->UpdateEnvironment();
    EXPECT_FLOAT_EQ(sky->lastValue, 30);
    manager->ExitVolume(3);
    AdvanceUtc(500);
    manager->UpdateEnvironment();
    EXPECT_FLOAT_EQ(sky->lastValue, 20); // half way back from 30 to 10
    engine.Step(0.01f);
    EXPECT_EQ(manager->CurVolumes().size(), 2u);
    AdvanceUtc(500);
    engine.Step(0.01f);
    EXPECT_EQ(manager->CurVolumes().size(), 1u);
    manager->UpdateEnvironment();
    manager->SetDirty(true);
    manager->UpdateEnvironment();
    EXPECT_FLOAT_EQ(sky->lastValue, 10);

    // Entered again half way through its fade-out, the weather rises from where it was.
    manager->EnterVolume(3, 1, VolumeProfileType::Single, 200, false);
    AdvanceUtc(1000);
    manager->ExitVolume(3);
    AdvanceUtc(250);
    manager->EnterVolume(3, 1, VolumeProfileType::Single, 200, false);
    manager->UpdateEnvironment();
    EXPECT_NEAR(sky->lastValue, 25, 1e-4);
    AdvanceUtc(250);
    manager->UpdateEnvironment();
    EXPECT_NEAR(sky->lastValue, 30, 1e-4);
}

TEST_F(VolumeManagerTest, CycleIdsShareOneControllerAndItsDurationsAreChecked) {
    auto cycle = [](int id) {
        return [id] {
            auto c = std::make_shared<VolumeCycleProfile>();
            c->ProfileId = id;
            for (auto [time, value] : {std::pair{0.2f, 0.0f}, std::pair{0.8f, 60.0f}}) {
                auto frame = c->InsertKeyFrame(static_cast<int>(c->KeyFrameList.size()));
                frame->Time = time;
                static_cast<FloatParameter*>(frame->AddComponent(7, false)->parameters()[0])->Override(value + id);
            }
            return c;
        };
    };
    loader->cycles[11] = cycle(11);
    loader->cycles[12] = cycle(12);
    auto controller = manager->EnterVolume(11, 0, VolumeProfileType::Cycle, 0, false);
    double now = 300; // 600 s of day, 600 of night: 300 s is noon, position 0.5
    manager->InitCycleWeather(600, 600, [&] { return now; });
    engine.Step(0.01f); // the cycle profile was asked for by the first evaluation; this frame plays it
    EXPECT_FLOAT_EQ(manager->CycleController()->CycleProgress(), 0.5f);
    manager->UpdateEnvironment();
    EXPECT_FLOAT_EQ(sky->lastValue, 41); // 30 + 11
    Platform::LogCapture log;
    manager->InitCycleWeather(0, 0, nullptr);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "Cycle durations must add up to more than 0"));
    now = 900;
    engine.Step(0.01f);
    EXPECT_FLOAT_EQ(manager->CycleController()->CycleProgress(), 1.0f); // the old durations and clock go on

    EXPECT_EQ(manager->EnterVolume(12, 0, VolumeProfileType::Cycle, 0, false), controller);
    EXPECT_EQ(loader->releases, 1); // the old cycle profile went back to the loader
    now = 300;
    engine.Step(0.01f);
    manager->UpdateEnvironment();
    EXPECT_FLOAT_EQ(sky->lastValue, 42);
}

TEST_F(VolumeManagerTest, SpecialWeatherWithTheHeldIdOnlyReplacesMaterials) {
    auto m1 = std::make_shared<Platform::Material>(Platform::Shader::Register("EnvSpecial"));
    manager->SetSpecialWeatherAndMaterials(4, {m1});
    ASSERT_NE(manager->SpecialProfile(), nullptr);
    const int loads = loader->profileLoads;
    manager->SetSpecialWeatherAndMaterials(4, {m1, m1});
    EXPECT_EQ(loader->profileLoads, loads);
    manager->SetSpecialWeatherAndMaterials(5, {m1});
    EXPECT_EQ(loader->releases, 1);
    EXPECT_EQ(manager->SpecialProfile()->ProfileId, 5);
}

TEST_F(VolumeManagerTest, ALoaderThatNeverAnswersLeavesThePreviousLook) {
    manager->EnterVolume(1, 0, VolumeProfileType::Single, 100, true);
    EXPECT_FLOAT_EQ(sky->lastValue, 10);
    manager->ExitVolume(1);
    loader->mode = TestLoader::Mode::Never;
    manager->EnterVolume(2, 0, VolumeProfileType::Single, 100, true);
    for (int i = 0; i < 5; ++i)
        engine.Step(0.05f);
    EXPECT_FLOAT_EQ(sky->lastValue, 10);
}

} // namespace
