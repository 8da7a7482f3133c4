/*
 * Checks which renderer draws a camera, using subclasses that count their calls, and then the edge
 * cases of property blocks and integer random ranges. OwnData creates an OwnRenderer, whose Setup
 * enqueues a CountingPass, so the counters show how often each stage ran.
 */
#include <gtest/gtest.h>

#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/tests/EngineTestSupport.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/ScriptableRenderer.h"

using namespace Platform;

namespace {

class CountingPass : public ScriptableRenderPass {
public:
    int runs = 0;
    void Execute(ScriptableRenderContext&, RenderingData&) override { ++runs; }
};

class OwnRenderer : public ScriptableRenderer {
public:
    std::shared_ptr<CountingPass> pass = std::make_shared<CountingPass>();
    int setups = 0;
    // Runs for each camera render and has to enqueue the pass again each time. If the queue kept
    // its passes between frames, two frames would give 1 + 2 = 3 runs instead of the 2 expected.
    void Setup(ScriptableRenderContext&, RenderingData&) override {
        ++setups;
        EnqueuePass(pass);
    }
};

class OwnData : public ScriptableRendererData {
public:
    using ScriptableRendererData::ScriptableRendererData;
    int creates = 0;

protected:
    // Counts its calls so that the test can tell one kept renderer from one made per frame.
    std::shared_ptr<ScriptableRenderer> Create() override {
        ++creates;
        return std::make_shared<OwnRenderer>();
    }
};

class RendererDataTest : public Testing::EngineTest {};

// A camera with renderer data of its own renders through that data's one renderer; the others through the
// pipeline's.
TEST_F(RendererDataTest, CameraWithRendererDataRendersThroughItsOwnRenderer) {
    auto data = std::make_shared<OwnData>("Own");
    auto own = SceneObject::Create("Own")->AddComponent<Camera>();
    own->SetRendererData(data);
    auto plain = SceneObject::Create("Plain")->AddComponent<Camera>();
    ScriptableRenderer pipeline;
    ScriptableRenderContext context;
    pipeline.Render(context, {own, plain});
    pipeline.Render(context, {own, plain});
    // The cast holds because OwnData::Create makes nothing but an OwnRenderer. Reading the
    // renderer here must not create another, since the count is checked afterwards.
    auto& renderer = static_cast<OwnRenderer&>(*data->Renderer());
    EXPECT_EQ(data->creates, 1);
    EXPECT_EQ(renderer.setups, 2);
    EXPECT_EQ(renderer.pass->runs, 2);
    // Two frames give two records: the plain camera adds none, because the pipeline's renderer has
    // no pass enqueued.
    ASSERT_EQ(context.PassesRun().size(), 2u);
    EXPECT_EQ(context.PassesRun()[0].camera, own);
}

TEST_F(RendererDataTest, PropertyBlockFloatArraysAndIntegerRanges) {
    MaterialPropertyBlock block;
    const float values[] = {1, 2, 3};
    block.SetFloatArray(7, values, 3);
    EXPECT_EQ(block.GetFloatArray(7), (std::vector<float>{1, 2, 3}));
    EXPECT_FALSE(block.IsEmpty());
    block.Clear();
    EXPECT_TRUE(block.GetFloatArray(7).empty());
    EXPECT_TRUE(block.IsEmpty());

    // A fixed seed makes the 200 draws the same on every run, so the check that all four values
    // turn up can't fail by chance.
    Random::InitState(3);
    bool seen[4] = {};
    for (int i = 0; i < 200; ++i) {
        // The upper bound is excluded: the results are 1 to 4 and map to seen[0] to seen[3]. The
        // two ASSERTs stop the test before a stray value could index outside the array.
        const int v = Random::RangeInt(1, 5);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 5);
        seen[v - 1] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
    // An empty or reversed range gives its first argument instead of failing: (4, 2) returns 4.
    EXPECT_EQ(Random::RangeInt(4, 4), 4);
    EXPECT_EQ(Random::RangeInt(4, 2), 4);
}

} // namespace
