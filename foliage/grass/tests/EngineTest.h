// foliage/grass/tests/EngineTest.h
//
// EngineTest — a fixture whose tests run with an engine (scene objects, material copies) in a fresh process
// state, reset again after the engine is gone.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/testing/FreshProcess.h"

namespace Foliage {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>();
    }
    void TearDown() override {
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    std::unique_ptr<Platform::Engine> engine;
};

} // namespace Foliage
