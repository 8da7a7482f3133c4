// water/tests/WaterFixture.h
//
// A fresh process and an engine per test, play mode on, and the wave evaluator released after each test; waters
// made enabled with their settings.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/testing/FreshProcess.h"
#include "water/runtime/Water.h"
#include "water/shared/GerstnerWavesJobs.h"

namespace WaterSystem::Testing {

class WaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>();
        Platform::Application::SetPlaying(true);
    }
    void TearDown() override {
        GerstnerWavesJobs::Cleanup();
        Platform::Application::SetPlaying(false);
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    // A water with `data` (and a material of its own unless `material` is false), enabled once both are set.
    static std::shared_ptr<Water> MakeWater(const char* name, std::shared_ptr<Data::WaterSettingsData> data,
                                            bool material = true) {
        auto object = Platform::SceneObject::Create(name);
        object->SetActive(false);
        auto water = object->AddComponent<Water>();
        water->settingsData = std::move(data);
        if (material)
            water->waterMaterial = std::make_shared<Platform::Material>("Water", name);
        object->SetActive(true);
        return water;
    }

    std::unique_ptr<Platform::Engine> engine;
};

} // namespace WaterSystem::Testing
