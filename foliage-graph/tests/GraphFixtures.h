// foliage-graph/tests/GraphFixtures.h
//
// Small fixtures of the graph tests: a pass-through node that counts its generations and publishes a constant
// (or its input plus a constant), and the engine fixture for tests that need scene objects.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foliage-graph/Generator.h"
#include "foliage-graph/Matrix.h"
#include "foliage/grass/tests/EngineTest.h"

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

// Tests that need scene objects run with the grass tests' engine fixture.
using EngineFixture = Foliage::EngineTest;

} // namespace FoliageGraph::Testing
