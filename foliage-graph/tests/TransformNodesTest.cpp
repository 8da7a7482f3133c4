/*
 * Checks the nodes that compute grids from other grids: blending, remapping through a curve, and
 * noise. Input is supplied by storing a grid under a free-standing OutputNode in a Results store
 * and linking a node's input to it. Generate then has to run with that same store, because grids
 * are looked up in it by connector. Most checks use grids of one or four cells, so that each
 * expected number can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "foliage-graph/BlendGenerator.h"
#include "foliage-graph/CurveGenerator.h"
#include "foliage-graph/GeneratorsAsset.h"
#include "foliage-graph/NoiseGenerator.h"
#include "platform/render/Texture2D.h"

namespace FoliageGraph {
namespace {

using Algorithm = BlendGenerator::Algorithm;

// The vector replaces the whole array, so the caller must pass size x size values: one for size 1,
// four for size 2.
std::shared_ptr<Matrix> Filled(std::int32_t size, std::vector<float> values) {
    auto m = std::make_shared<Matrix>(size);
    *m->array = std::move(values);
    return m;
}

// A blend whose inputs read fixed grids put on connectors of their own.
struct BlendRig {
    BlendGenerator node;
    // Holds both the fed grids and the node's result, so feeding and running must share it.
    Results results;
    // Keeps the fed connectors alive for as long as the rig.
    std::vector<std::shared_ptr<OutputNode>> sources;
    // Input number layer must already exist, so tests that change the number of layers do so
    // before feeding.
    void Feed(std::size_t layer, std::shared_ptr<Matrix> grid) {
        auto out = std::make_shared<OutputNode>();
        out->SetObject(results, std::move(grid));
        node.Inputs()[layer]->link = out;
        sources.push_back(out);
    }
    std::shared_ptr<Matrix> Run(std::int32_t resolution = 1) {
        node.Generate(resolution, results);
        return node.Outputs()[0]->GetObject<Matrix>(results);
    }
};

TEST(BlendGenerator, BlendTable) {
    struct Case {
        const char* name;
        Algorithm algorithm;
        // a is the cell of the base grid, layer 0; b is the cell of layer 1, which carries the
        // algorithm and opacity.
        float opacity, a, b, expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Opacity moves a towards the blended value, and clamping to 0..1 comes last: "add half" is
    // 0.6 + (1.3 - 0.6) x 0.5 = 0.95, where clamping the sum first would give 0.8. "mix quarter"
    // is 0.8 + (0 - 0.8) x 0.25 = 0.6. The screen form is 1 - 2(1 - a)(1 - b), so overlay of 0.6
    // and 0.5 gives 1 - 2 x 0.4 x 0.5 = 0.6. A NaN ends as 0, even at opacity 0, where infinity
    // times 0 is NaN and a is not kept.
    const Case cases[] = {
        {"mix quarter", Algorithm::mix, 0.25f, 0.8f, 0.0f, 0.6f},
        {"add clamped", Algorithm::add, 1, 0.6f, 0.7f, 1},
        {"add half", Algorithm::add, 0.5f, 0.6f, 0.7f, 0.95f},
        {"subtract", Algorithm::subtract, 1, 0.6f, 0.2f, 0.4f},
        {"multiply", Algorithm::multiply, 1, 0.5f, 0.5f, 0.25f},
        {"divide", Algorithm::divide, 1, 0.2f, 0.4f, 0.5f},
        {"divide by zero is 0, not NaN", Algorithm::divide, 1, 0, 0, 0},
        {"divide to infinity clamps to 1", Algorithm::divide, 1, 0.5f, 0, 1},
        {"opacity 0 times infinity", Algorithm::divide, 0, 0.5f, 0, 0},
        {"difference", Algorithm::difference, 1, 0.2f, 0.5f, 0.3f},
        {"min", Algorithm::min, 1, 0.2f, 0.5f, 0.2f},
        {"max", Algorithm::max, 1, 0.2f, 0.5f, 0.5f},
        {"overlay at exactly 0.5: 2ab", Algorithm::overlay, 1, 0.5f, 1, 1},
        {"overlay at 0.5 and 0.4: 2ab", Algorithm::overlay, 1, 0.5f, 0.4f, 0.4f},
        {"overlay above 0.5: screen", Algorithm::overlay, 1, 0.6f, 0.5f, 0.6f},
        {"hardLight at exactly 0.5: 2ab", Algorithm::hardLight, 1, 0.4f, 0.5f, 0.4f},
        {"hardLight above 0.5: screen", Algorithm::hardLight, 1, 0.5f, 0.6f, 0.6f},
        {"softLight at 0.5 keeps a", Algorithm::softLight, 1, 0.3f, 0.5f, 0.3f},
        {"unknown algorithm mixes", static_cast<Algorithm>(42), 1, 0.3f, 0.7f, 0.7f},
        {"NaN layer cell", Algorithm::add, 1, 0.3f, nan, 0},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so no layer setting or stored grid carries over.
        BlendRig rig;
        rig.node.m_Layers[1].m_Algorithm = c.algorithm;
        rig.node.m_Layers[1].m_Opacity = c.opacity;
        rig.Feed(0, Filled(1, {c.a}));
        rig.Feed(1, Filled(1, {c.b}));
        const auto out = rig.Run();
        ASSERT_TRUE(out) << c.name;
        EXPECT_NEAR((*out->array)[0], c.expected, 1e-6f) << c.name;
        EXPECT_FALSE(std::isnan((*out->array)[0])) << c.name;
    }
}

TEST(BlendGenerator, LayerShapes) {
    BlendRig only;
    only.node.m_Layers.resize(1);
    // 1.7 lies outside 0..1 on purpose: any merging or clamping step would change it.
    const auto base = Filled(1, {1.7f});
    only.Feed(0, base);
    EXPECT_EQ(only.Run(), base) << "a single layer publishes its input itself, unclamped";
    // With nothing to merge, the node makes no grid of its own.
    EXPECT_EQ(only.node.m_Data, nullptr);

    // Layers without linked inputs still give a grid of zeros at the requested resolution, unlike
    // a node with no layers at all, which publishes nothing.
    BlendRig none;
    const auto zeros = none.Run(3);
    ASSERT_TRUE(zeros);
    EXPECT_EQ(zeros->size, 3);
    EXPECT_TRUE(zeros->CheckRange(0, 0));

    BlendRig ordered; // later layers see the earlier ones merged: (0.2 + 0.3) x 2 = 1, not 0.2 + 0.6
    ordered.node.m_Layers.resize(3);
    // Layer 1 keeps its default algorithm, which adds here.
    ordered.node.m_Layers[2].m_Algorithm = Algorithm::multiply;
    ordered.Feed(0, Filled(1, {0.2f}));
    ordered.Feed(1, Filled(1, {0.3f}));
    ordered.Feed(2, Filled(1, {2.0f}));
    EXPECT_NEAR((*ordered.Run()->array)[0], 1.0f, 1e-6f);

    BlendRig empty;
    empty.node.m_Layers.clear();
    EXPECT_EQ(empty.Run(), nullptr) << "no layers: nothing published";
    BlendRig small; // a layer smaller than the base merges over the cells it has
    small.Feed(0, Filled(2, {0.1f, 0.1f, 0.1f, 0.1f}));
    small.Feed(1, Filled(1, {0.5f}));
    // Only the first cell is covered by the small layer: 0.1 + 0.5 = 0.6. The other three keep the
    // base value.
    EXPECT_EQ(*small.Run(2)->array, (std::vector<float>{0.6f, 0.1f, 0.1f, 0.1f}));
}

TEST(CurveGenerator, RemapsThroughTheCurveAndReversal) {
    CurveGenerator node;
    Results r;
    auto out = std::make_shared<OutputNode>();
    // The last two values lie outside the curve's keys on either side: 1.5 takes the last key's
    // value and -0.2 the first key's.
    out->SetObject(r, Filled(2, {0.25f, 0.5f, 1.5f, -0.2f}));
    node.Inputs()[0]->link = out;
    node.Generate(2, r);
    auto v = node.Outputs()[0]->GetObject<Matrix>(r);
    ASSERT_TRUE(v);
    EXPECT_NEAR((*v->array)[0], 0.25f, 1e-6f);
    EXPECT_NEAR((*v->array)[1], 0.5f, 1e-6f);
    EXPECT_EQ((*v->array)[2], 1) << "held at the last key";
    EXPECT_EQ((*v->array)[3], 0);

    node.min = {0, 0};
    node.max = {1, 1};
    // Flips the key values within the 0..1 frame and negates the slopes, so the rising default
    // curve becomes 1 - v and 0.25 maps to 0.75.
    node.Reversal();
    EXPECT_EQ(node.curve.keys[0].value, 1);
    EXPECT_EQ(node.curve.keys[1].value, 0);
    EXPECT_EQ(node.curve.keys[0].outTangent, -1);
    node.max = {5, 5}; // framing only: generation ignores it
    node.Generate(2, r);
    v = node.Outputs()[0]->GetObject<Matrix>(r);
    EXPECT_NEAR((*v->array)[0], 0.75f, 1e-6f) << "1 - v";
    EXPECT_NEAR((*v->array)[1], 0.5f, 1e-6f);

    // The store still holds the grid of the previous run; generating without an input must remove
    // it rather than leave it published. The node's texture follows the new resolution all the
    // same.
    node.Inputs()[0]->link.reset();
    node.Generate(4, r);
    EXPECT_EQ(node.Outputs()[0]->GetObject<Matrix>(r), nullptr) << "no input: nothing";
    EXPECT_EQ(node.m_Texture->Width(), 4);
}

TEST(NoiseGenerator, OctavesSeedsAndOffsets) {
    // The result is the number of binary digits: 200 lies in 128..255 and gives 8, while 256
    // starts the next step and gives 9. Zero and negative sizes give 0.
    EXPECT_EQ(NoiseGenerator::Octaves(200), 8);
    EXPECT_EQ(NoiseGenerator::Octaves(256), 9);
    EXPECT_EQ(NoiseGenerator::Octaves(1), 1);
    EXPECT_EQ(NoiseGenerator::Octaves(0), 0);
    EXPECT_EQ(NoiseGenerator::Octaves(-3), 0);

    // Returns a copy of the values, because the store that holds the grid ends with the call.
    auto run = [](NoiseGenerator& n, std::int32_t resolution = 16) {
        Results r;
        n.Generate(resolution, r);
        return *n.Outputs()[0]->GetObject<Matrix>(r)->array;
    };
    for (auto type : {NoiseGenerator::Type::Builtin, NoiseGenerator::Type::Linear, NoiseGenerator::Type::Perlin,
                      NoiseGenerator::Type::Simplex}) {
        // a and b share every setting and must match exactly; c differs only in its seed.
        NoiseGenerator a, b, c;
        a.m_Type = b.m_Type = c.m_Type = type;
        a.m_Size = b.m_Size = c.m_Size = 8;
        c.m_Seed = 99;
        const auto ga = run(a);
        EXPECT_EQ(ga, run(b)) << static_cast<int>(type);
        EXPECT_NE(ga, run(c)) << static_cast<int>(type);
        for (float v : ga) {
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 1);
        }
    }
    NoiseGenerator flat;
    // With both ends of the output range equal, each cell is that value whatever the noise gives.
    flat.m_High = flat.m_Low = 0.3f;
    for (float v : run(flat))
        EXPECT_NEAR(v, 0.3f, 1e-6f);

    NoiseGenerator moved, base;
    moved.m_Type = base.m_Type = NoiseGenerator::Type::Perlin;
    moved.m_Size = base.m_Size = 64;
    // The offset is cut towards zero to whole cells: 2.9 becomes 2 and -1.2 becomes -1, where
    // rounding down would give -2.
    moved.m_Offset = {2.9f, -1.2f};
    const auto gm = run(moved, 8), gb = run(base, 8);
    // Cell (x, z) of the moved grid is cell (x + 2, z - 1) of the plain one.
    EXPECT_EQ(gm[2 * 8 + 1], gb[1 * 8 + 3]);

    NoiseGenerator added;
    // A flat range makes the noise exactly 0.5, so the sum with the input is known: 0.5 + 0.9 =
    // 1.4.
    added.m_High = added.m_Low = 0.5f;
    Results r;
    auto out = std::make_shared<OutputNode>();
    out->SetObject(r, Filled(1, {0.9f}));
    added.Inputs()[0]->link = out;
    added.Generate(1, r);
    EXPECT_NEAR((*added.Outputs()[0]->GetObject<Matrix>(r)->array)[0], 1.4f, 1e-6f) << "not clamped again";
}

} // namespace
} // namespace FoliageGraph
