// water/tests/WaterFixture.h
//
// A fresh process and an engine per test, play mode on, and the wave evaluator released after each test.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/testing/FreshProcess.h"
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
    std::unique_ptr<Platform::Engine> engine;
};

} // namespace WaterSystem::Testing
