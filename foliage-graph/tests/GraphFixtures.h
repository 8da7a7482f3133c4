// foliage-graph/tests/GraphFixtures.h
//
// Small fixtures of the graph tests: a pass-through node that counts its generations and publishes a constant
// (or its input plus a constant), and an engine in a fresh process for tests that need scene objects.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foliage-graph/Generator.h"
#include "foliage-graph/Matrix.h"
#include "platform/engine/Engine.h"
#include "platform/testing/FreshProcess.h"

namespace FoliageGraph::Testing {

class CountingNode : public Generator {
public:
    explicit CountingNode(float value = 0.5f) : value(value) {}
    std::string_view TypeName() const override { return "CountingNode"; }
    std::vector<InputNode*> Inputs() override { return {&input}; }
    std::vector<OutputNode*> Outputs() override { return {&output}; }
    void Generate(std::int32_t resolution, Results& results) override {
        ++generated;
        m_Resolution = resolution;
        auto grid = std::make_shared<Matrix>(resolution);
        if (const auto in = input.GetObject<Matrix>(results))
            grid = in->Copy();
        grid->Add(value);
        output.SetObject(results, grid);
    }
    InputNode input;
    OutputNode output;
    float value;
    int generated = 0;
};

class EngineFixture : public ::testing::Test {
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

} // namespace FoliageGraph::Testing
