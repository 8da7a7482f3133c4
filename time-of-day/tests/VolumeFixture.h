// time-of-day/tests/VolumeFixture.h
//
// The fixture of the volume manager and weather volume tests: an engine on the manual clock, the UTC clock set
// by hand, the environment manager made with a counting test loader, and a controller on kind 7 (sky) that
// records every profile it is applied with. Profiles 1 to 9 are served with kind 7's value equal to ten times
// the id. TearDown takes everything down again.
#pragma once
#include <gtest/gtest.h>

#include <chrono>

#include "platform/engine/DeviceClock.h"
#include "platform/engine/Engine.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/tests/TestComponents.h"
#include "time-of-day/tests/TestLoader.h"
#include "time-of-day/volume/manager/VolumeManager.h"

namespace TimeOfDayTests {

class RecordingSkyController : public Elvora::ComponentControllerBase {
public:
    int applies = 0;
    float lastValue = -1;
    void Init() override {}
    void Begin() override {}
    void End() override {}
    void Apply(const std::vector<std::shared_ptr<Elvora::VolumeComponent>>& components) override {
        ++applies;
        lastValue = static_cast<Elvora::FloatParameter*>(components[0]->parameters()[0])->value();
    }
};

class VolumeFixture : public testing::Test {
protected:
    void SetUp() override {
        RegisterTestComponents();
        Platform::DeviceClock::SetManualUtc(Platform::DeviceClock::TimePoint{std::chrono::seconds(1'700'000'000)});
        for (int id = 1; id <= 9; ++id)
            loader->profiles[id] = [id] { return MakeProfile(id, {{7, 10.0f * id}}); };
        Elvora::EnvironmentManager::CreateInstance(loader);
        Elvora::EnvironmentManager::Instance()->RegisterControllerKinds(sky, {7});
        manager = Elvora::VolumeManager::GetInstance();
    }
    void TearDown() override {
        if (auto object = manager->GetSceneObject())
            Platform::Object::DestroyImmediate(object);
        Elvora::EnvironmentManager::Dispose();
        engine.Step(0.01f);
        Platform::DeviceClock::UseRealUtc();
    }
    static void AdvanceUtc(int ms) { Platform::DeviceClock::AdvanceUtc(std::chrono::milliseconds(ms)); }
    // A global-less zone volume on its own object, with the profile `id` blended in at once.
    std::shared_ptr<Elvora::WeatherVolume> Volume(int priority, int id) {
        auto object = Platform::SceneObject::Create("Volume" + std::to_string(id));
        auto volume = object->AddComponent<Elvora::WeatherVolume>();
        volume->Priority = priority;
        volume->BlendToEnvID(id, 0, 1);
        return volume;
    }

    Platform::Engine engine;
    std::shared_ptr<TestLoader> loader = std::make_shared<TestLoader>();
    std::shared_ptr<RecordingSkyController> sky = std::make_shared<RecordingSkyController>();
    std::shared_ptr<Elvora::VolumeManager> manager;
};

} // namespace TimeOfDayTests
