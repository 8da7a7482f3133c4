// Fixture for the awaiter tests: an engine per test under the manual clock, a behaviour to own routines, and a
// clean awaiter cache and framework hub before and after.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "framework/core/await/Awaiter.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"

namespace Vorex::Core::Testing {

class RoutineOwner : public Platform::Behaviour {};

class AwaitTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.02f;

    void SetUp() override {
        ::Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>(Platform::EngineOptions{});
        owner = Platform::SceneObject::Create("Owner")->AddComponent<RoutineOwner>();
    }
    void TearDown() override {
        owner.reset();
        engine.reset();
        ::Vorex::Testing::FreshProcess();
    }
    void Frame() { engine->Step(kFrame); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    Platform::LogCapture log;
    std::unique_ptr<Platform::Engine> engine;
    std::shared_ptr<RoutineOwner> owner;
};

} // namespace Vorex::Core::Testing
