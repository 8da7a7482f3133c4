// client/uikit/tests/EngineTest.h
//
// EngineTest — a fixture for tests of engine objects: a fresh process with an engine running, and the screen at a
// chosen size.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/testing/FreshProcess.h"

namespace Vorex::Shell::Testing {

// A fresh process with an engine running; a fixture that passes a size sets the screen to it.
class EngineTest : public ::testing::Test {
protected:
    explicit EngineTest(int screenWidth = 0, int screenHeight = 0) : width(screenWidth), height(screenHeight) {}
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>();
        if (width > 0 && height > 0)
            Platform::Screen::SetSize(width, height);
    }
    void TearDown() override {
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    std::unique_ptr<Platform::Engine> engine;

private:
    int width, height;
};

} // namespace Vorex::Shell::Testing
