/*
 * Drives the grass node together with a small FoliageMagic component: density, mask and scale data
 * go into base layers, and counts and prototypes come out for the component. Kinds are added
 * through the node, which keeps its layers and the component's prototypes in step over the tiers.
 * The last tests run the whole path, from Generate and Process to CalculateRoutine, which hands
 * the result to the component. They also change the resolution and check that what was handed out
 * stays valid.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "foliage-graph/GeneratorsAsset.h"
#include "foliage-graph/GrassGenerator.h"
#include "foliage-graph/tests/GraphFixtures.h"
#include "foliage/grass/FoliageMagic.h"
#include "platform/log/Log.h"
#include "platform/render/Texture2D.h"

namespace FoliageGraph {
namespace {

using Foliage::FoliageLayer;
using Foliage::FoliagePrototype;

// Makes a kind with just a name and a per-cell count; the name is what Kinds prints.
std::shared_ptr<FoliageLayer> Kind(const char* name, std::int32_t perUnit = 8) {
    auto kind = std::make_shared<FoliageLayer>();
    kind->m_Name = name;
    kind->m_PerUnitNum = perUnit;
    return kind;
}

// Gives each test an initialised component on top of the engine fixture.
class GrassGeneratorTest : public Testing::EngineFixture {
protected:
    void SetUp() override {
        // The engine comes up before the component is made and, in TearDown, goes down after it is
        // gone.
        Foliage::EngineTest::SetUp();
        grass = std::make_unique<Foliage::FoliageMagic>();
        // The sizes are set before InitFoliagePatch runs. Two patches of two samples make 4 a
        // side, equal to the resolution.
        grass->m_PatchSamples = 2;
        grass->m_PatchCount = 2;
        grass->m_Resolution = 4;
        grass->InitFoliagePatch();
    }
    void TearDown() override {
        // The prototypes are dropped while the component and the engine both still exist.
        grass->SetPrototypes({});
        grass.reset();
        Foliage::EngineTest::TearDown();
    }
    // Writes each layer as its name and tier, such as "b1", or "-" for a layer without a kind, so
    // one comparison checks both content and order.
    std::vector<std::string> Kinds(const GrassGenerator& node) {
        std::vector<std::string> names;
        for (const auto& l : node.m_BaseLayers)
            names.push_back(l.m_FoliageLayer ? l.m_FoliageLayer->m_Name + std::to_string(l.m_TierIndex) : "-");
        return names;
    }
    std::unique_ptr<Foliage::FoliageMagic> grass;
};

TEST_F(GrassGeneratorTest, CountBytesAreTheClampedViewTimesThePerCellCountHeldToAByte) {
    GrassGenerator node;
    node.m_BaseLayers.resize(1);
    auto& layer = node.m_BaseLayers[0];
    layer.m_FoliageLayer = Kind("a", 8);
    layer.Init(2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With 8 per cell, 1.2 is clamped to 1 and gives 8, -0.3 is clamped to 0, and 0.99 gives 7.92,
    // cut to 7. Converting a not-a-number to an integer is undefined in C++, so it needs a rule of
    // its own.
    layer.SetBaseData(0, 0, 2, 2, {1.2f, -0.3f, 0.99f, nan});
    EXPECT_EQ(layer.CountBytes(), (std::vector<std::uint8_t>{8, 0, 7, 0})) << "not-a-number counts 0";
    // A kind edited to more than a byte holds (outside the node's edit checks) is still held to 255.
    layer.m_FoliageLayer->m_PerUnitNum = 1000;
    EXPECT_EQ(layer.CountBytes()[0], 255);
}

TEST_F(GrassGeneratorTest, KindsAboveAByteAreRefusedAtEdit) {
    GrassGenerator node;
    grass->m_TierNum = 1;
    Platform::LogCapture log;
    // 256 is the first count refused and 255 the last accepted. The refusal returns -1 and adds no
    // layer.
    EXPECT_EQ(node.AddPrototype(*grass, FoliagePrototype(Kind("dense", 256))), -1);
    EXPECT_TRUE(node.m_BaseLayers.empty());
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Grass kind refused: more than 255 per cell: dense (256)"));
    EXPECT_EQ(node.AddPrototype(*grass, FoliagePrototype(Kind("ok", 255))), 0);
    // Replacing a layer's kind goes through the same limit, and the former kind stays in place on
    // refusal.
    EXPECT_FALSE(node.SetLayerKind(0, Kind("dense", 300)));
    EXPECT_EQ(node.m_BaseLayers[0].m_FoliageLayer->m_Name, "ok");
}

TEST_F(GrassGeneratorTest, AddPrototypeAndSetTierNumKeepTiersInStep) {
    GrassGenerator node;
    grass->m_TierNum = 2;
    auto a = Kind("a"), b = Kind("b"), c = Kind("c");
    EXPECT_EQ(node.AddPrototype(*grass, FoliagePrototype(a)), 0);
    EXPECT_EQ(node.AddPrototype(*grass, FoliagePrototype(b)), 1);
    // Layers are ordered by tier first and by kind within the tier.
    EXPECT_EQ(Kinds(node), (std::vector<std::string>{"a0", "b0", "a1", "b1"}));
    // The result is the kind's position within a tier. A new kind therefore goes in at the end of
    // each tier, here at list positions 2 and 5, and not just at the end of the list.
    EXPECT_EQ(node.AddPrototype(*grass, FoliagePrototype(c)), 2);
    EXPECT_EQ(Kinds(node), (std::vector<std::string>{"a0", "b0", "c0", "a1", "b1", "c1"}));
    // A kind that is already present is refused, which leaves 3 kinds times 2 tiers = 6 layers.
    EXPECT_EQ(node.AddPrototype(*grass, FoliagePrototype(b)), -1);
    EXPECT_EQ(node.m_BaseLayers.size(), 6u);
    EXPECT_EQ(grass->GetPrototypesCount(), 6);

    GrassGenerator two;
    grass->m_TierNum = 1;
    two.AddPrototype(*grass, FoliagePrototype(a));
    two.AddPrototype(*grass, FoliagePrototype(b));
    // The arguments are the old and the new tier count. Growing repeats the kinds for the added
    // tier, and shrinking from 3 to 1 keeps tier 0.
    two.SetTierNum(*grass, 1, 2);
    two.SetTierNum(*grass, 2, 3);
    EXPECT_EQ(Kinds(two), (std::vector<std::string>{"a0", "b0", "a1", "b1", "a2", "b2"}));
    two.SetTierNum(*grass, 3, 1);
    EXPECT_EQ(Kinds(two), (std::vector<std::string>{"a0", "b0"}));
}

TEST_F(GrassGeneratorTest, MasksSubtractAndKeepAdding) {
    GrassGenerator node;
    node.m_BaseLayers.resize(1);
    auto& layer = node.m_BaseLayers[0];
    layer.m_FoliageLayer = Kind("a");
    layer.Init(2);
    layer.SetBaseData(0, 0, 2, 2, {0.5f, 0.5f, 0.5f, 0.5f});
    // The call answers whether the layer is empty, so a density of 0.5 without a mask gives false.
    EXPECT_FALSE(layer.CheckLayerState());
    layer.SetMaskData(0, 0, 2, 2, {0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(layer.CheckLayerState()) << "mask equal to density everywhere: empty";
    EXPECT_EQ(layer.GetLayerViewDataUndo(), (std::vector<std::uint8_t>(4, 0)));
    EXPECT_EQ(layer.m_State, 1);

    // The mask is emptied first, so the sums below start from 0: 0.25 + 0.25 = 0.5.
    layer.ClearDataMask();
    Platform::Texture2D full(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            full.SetPixel(x, y, {0, 0, 0, 0.25f});
    layer.SetMaskData(&full, nullptr);
    layer.SetMaskData(&full, nullptr);
    EXPECT_EQ(layer.GetMaskData(0, 0, 1, 1)[0], 0.5f) << "a second call adds again";
    // The second argument is the texture to take away: 0.5 - 0.25 = 0.25.
    layer.SetMaskData(nullptr, &full);
    EXPECT_EQ(layer.GetMaskData(0, 0, 1, 1)[0], 0.25f);
}

TEST_F(GrassGeneratorTest, PrototypesOwnTheirScaleGridPastAResolutionChange) {
    GeneratorsAsset graph;
    GrassGenerator* node = graph.GetGrassNode();
    node->m_BaseLayers.resize(1);
    node->m_BaseLayers[0].m_FoliageLayer = Kind("a");
    // Generating first creates the layer's grids at side 2, the size in which the scale data is
    // then written.
    node->Generate(2, graph.m_Results);
    node->m_BaseLayers[0].SetScaleData(0, 0, 2, 2, {0.1f, 0.2f, 0.3f, 0.4f});
    node->Process(graph.m_Results, graph);
    ASSERT_TRUE(graph.m_Results.apply);
    // Kept by the test beyond the life of the node that made it.
    const auto prototype = graph.m_Results.apply->item2.at(0);
    // The layer's textures are replaced at the new resolution, then the node goes away altogether.
    node->Generate(8, graph.m_Results);
    graph.DeleteGenerator(node);
    // Had the prototype referred to the layer's own texture, the change to side 8 or the deletion
    // would have altered these values or left them dangling.
    EXPECT_EQ(prototype->m_Scale, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST_F(GrassGeneratorTest, CalculateRoutineAppliesTheResultAndRegeneratesAllOnAResolutionChange) {
    GeneratorsAsset graph;
    auto* source = new Testing::CountingNode(0.5f);
    // The list takes ownership of the raw pointer, so the test must not delete it.
    graph.list.emplace_back(source);
    GrassGenerator* node = graph.GetGrassNode();
    grass->m_TierNum = 1;
    // Adding the kind creates the layer whose input is linked next; before that the node has no
    // Inputs()[0].
    node->AddPrototype(*grass, FoliagePrototype(Kind("a", 4)));
    ASSERT_TRUE(graph.Link(node, node->Inputs()[0], source, 0));
    graph.CalculateRoutine(*grass, nullptr);
    EXPECT_EQ(source->generated, 1);
    EXPECT_FALSE(graph.m_Results.apply) << "handed to the component";
    // A density of 0.5 times 4 per cell gives 2 in each of the 16 cells.
    EXPECT_EQ(grass->GetLayer(0, 0, 4, 4, 0), std::vector<std::uint8_t>(16, 2));
    graph.CalculateRoutine(*grass, source);
    EXPECT_EQ(source->generated, 2) << "current: only the given node is pushed";
    // No node is named in the following call, so it is the changed resolution alone that makes the
    // source run a third time.
    grass->m_Resolution = 2;
    graph.CalculateRoutine(*grass, nullptr);
    EXPECT_EQ(source->generated, 3);
    EXPECT_EQ(node->m_Resolution, 2);
    EXPECT_EQ(node->m_BaseLayers[0].m_RealTexture->Width(), 2);
}

} // namespace
} // namespace FoliageGraph
