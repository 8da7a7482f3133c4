// framework/core/kernel/tests/KernelFixture.h
//
// A fresh engine and hub per test, the kernel singletons emptied, and a wait that steps the engine until a
// condition holds or a wall-clock deadline passes (for work that finishes on other threads).
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "framework/core/kernel/SystemMessageQueue.h"
#include "framework/core/kernel/Timers.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/engine/Engine.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/WaitUntil.h"

namespace Vorex::Core::Testing {

class KernelFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.5f; // exact in binary, so engine times compare exactly
    static constexpr auto kDeadline = std::chrono::seconds(20);

    void SetUp() override {
        ::Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>(Platform::EngineOptions{});
    }
    void TearDown() override {
        engine.reset();
        ::Vorex::Testing::FreshProcess();
    }

    void Frame(float dt = kFrame) { engine->Step(dt); }

    // Steps frames until `condition` holds; false when the deadline passes first.
    bool StepUntil(const std::function<bool()>& condition, float dt = kFrame) {
        return ::Vorex::Testing::WaitUntil(condition, kDeadline, [this, dt] { engine->Step(dt); });
    }

    // Waits, without stepping, until `condition` holds; false when the deadline passes first.
    static bool WaitUntil(const std::function<bool()>& condition) {
        return ::Vorex::Testing::WaitUntil(condition, kDeadline);
    }

    std::unique_ptr<Platform::Engine> engine;
};

} // namespace Vorex::Core::Testing
