/*
 * Checks the grid type and the functions that fill it: element-wise arithmetic, sampling from a
 * texture, seeded noise and curves. Expected values are exact where the arithmetic allows it and
 * carry a tolerance where interpolation or noise is involved. Each test makes its own objects, so
 * none depends on another. Much of the attention goes to the edges: short arrays, whole-number
 * coordinates, zero octaves and curves with one key or none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "foliage-graph/Matrix.h"
#include "foliage-graph/Noise.h"
#include "platform/engine/Math.h"
#include "platform/log/Log.h"
#include "platform/render/Texture2D.h"

namespace FoliageGraph {
namespace {

TEST(Matrix, ShortSourceArrayIsLoggedOnceAndStartsFromZeros) {
    Platform::LogCapture log;
    // Side 2 needs 4 values and the array has 3, so the matrix must not take it over.
    auto values = std::make_shared<std::vector<float>>(3, 5.0f);
    Matrix m(2, values);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Array length: 3 is lower then matrix capacity: 4");
    EXPECT_NE(m.array, values);
    EXPECT_EQ(*m.array, std::vector<float>(4, 0.0f));

    auto enough = std::make_shared<std::vector<float>>(4, 1.0f);
    Matrix shared(2, enough);
    EXPECT_EQ(shared.array, enough) << "a long enough array is taken, not copied";
    // Still one entry: accepting the longer array logs nothing further.
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST(Matrix, IndexIsRowMajorAndOutsideIsAnError) {
    Matrix m(3);
    m(2, 1) = 7;
    // The index is z * size + x, here 1 * 3 + 2 = 5.
    EXPECT_EQ((*m.array)[1 * 3 + 2], 7);
    EXPECT_THROW(m(0, 3), std::out_of_range);
    Matrix small(2);
    // The left grid has 9 cells and the other one 4, so the walk runs past the shorter array.
    EXPECT_THROW(m.Add(small), std::out_of_range) << "a shorter other grid is an error, not a read past its end";
}

TEST(Matrix, CopyIntoAnotherSizeTakesThisSizeAndANewArray) {
    Matrix src(2);
    src.pos = 9;
    (*src.array) = {1, 2, 3, 4};
    auto other = std::make_shared<Matrix>(5);
    // Holding the old array keeps it alive, so the new one cannot be given the same address and
    // the comparison below means something.
    const auto oldArray = other->array;
    auto out = src.Copy(other);
    EXPECT_EQ(out, other);
    EXPECT_EQ(out->size, 2);
    EXPECT_EQ(out->count, 4);
    EXPECT_EQ(out->pos, 9);
    EXPECT_NE(out->array, oldArray);
    EXPECT_EQ(*out->array, *src.array);
    auto fresh = src.Copy();
    EXPECT_NE(fresh->array, src.array);
    (*fresh->array)[0] = 42;
    EXPECT_EQ((*src.array)[0], 1) << "a copy shares nothing";
}

TEST(Matrix, ElementWiseOperations) {
    Matrix a(2), b(2), mask(2);
    *a.array = {0.2f, 0.5f, 0.9f, -0.5f};
    *b.array = {0.1f, 0.7f, 0.5f, 0.5f};
    *mask.array = {1, 0, 0.5f, 2};
    // Each operation gets a fresh copy of `a`, so the cases do not build on one another.
    auto run = [&](auto op) {
        auto c = a.Copy();
        op(*c);
        return *c->array;
    };
    // The mask scales what is added: 0.9 + 0.5 * 0.5 = 1.15 and -0.5 + 0.5 * 2 = 0.5. Mask values
    // above 1 are not cut.
    EXPECT_EQ(run([&](Matrix& c) { c.Add(b, mask); }), (std::vector<float>{0.3f, 0.5f, 1.15f, 0.5f}));
    // Computes other minus own. The expected values are written as subtractions so that they carry
    // the same float rounding as the code.
    EXPECT_EQ(run([&](Matrix& c) { c.InvSubtract(b); }),
              (std::vector<float>{0.1f - 0.2f, 0.7f - 0.5f, 0.5f - 0.9f, 1.0f}));
    EXPECT_EQ(run([&](Matrix& c) { c.Max(b); }), (std::vector<float>{0.2f, 0.7f, 0.9f, 0.5f}));
    // Differences below 0 become 0, as with 0.5 - 0.7.
    EXPECT_EQ(run([&](Matrix& c) { c.ClampSubtract(b); }), (std::vector<float>{0.2f - 0.1f, 0, 0.9f - 0.5f, 0}));
    EXPECT_EQ(run([&](Matrix& c) { c.Clamp(0, 0.6f); }), (std::vector<float>{0.2f, 0.5f, 0.6f, 0}));
    // Takes each value from 1 without clamping, so -0.5 becomes 1.5.
    EXPECT_EQ(run([&](Matrix& c) { c.InvertOne(); }), (std::vector<float>{0.8f, 0.5f, 1 - 0.9f, 1.5f}));
    EXPECT_FALSE(a.CheckRange(0, 1));
    // Both bounds are inclusive: 0.1 and 0.7 are the lowest and highest values of `b`.
    EXPECT_TRUE(b.CheckRange(0.1f, 0.7f));
}

TEST(Matrix, FromTextureChannelSamplesEachChannelAndIgnoresOthers) {
    Platform::Texture2D tex(2, 2);
    tex.SetPixel(0, 0, {0.1f, 0.2f, 0.3f, 0.4f});
    tex.SetPixel(1, 0, {0.5f, 0.6f, 0.7f, 0.8f});
    // The second row repeats the first, so the result depends on x alone and one row of the grid
    // is enough to check.
    tex.SetPixel(0, 1, {0.1f, 0.2f, 0.3f, 0.4f});
    tex.SetPixel(1, 1, {0.5f, 0.6f, 0.7f, 0.8f});
    Matrix m(4);
    for (int channel = 0; channel < 4; ++channel) {
        m.FromTextureChannel(&tex, channel);
        // Bilinear at u = 0, 0.25, 0.5, 0.75 of a 2-texel row (centres at 0.25 and 0.75).
        const float lo = 0.1f + 0.1f * static_cast<float>(channel);
        const float hi = lo + 0.4f;
        // For channel 2 this is 0.3, 0.3, 0.5, 0.7. At u = 0 the sample lies outside the first
        // texel centre and is held at its value.
        const float expected[4] = {lo, lo, (lo + hi) / 2, hi};
        for (int x = 0; x < 4; ++x)
            EXPECT_NEAR(m(x, 2), expected[x], 1e-6f) << "channel " << channel << " x " << x;
    }
    const auto before = *m.array;
    m.FromTextureChannel(&tex, 4);
    m.FromTextureChannel(nullptr, 0);
    m.FromTextureChannel(&tex, 0, 0);
    EXPECT_EQ(*m.array, before) << "channel 4, no texture and side 0 leave the grid as it was";
}

TEST(Noise, PermutationFollowsTheSeededTable) {
    Noise noise(0, 16384);
    EXPECT_EQ(noise.permutation.size(), 2u * 16384u);
    EXPECT_EQ(noise.permutation[0], 19);
    EXPECT_EQ(noise.permutation[16384], 19) << "the second half repeats the first";
    // With a count that is a power of two, count minus one has all lower bits set and can serve as
    // a mask for wrapping an index.
    EXPECT_EQ(noise.permutationCountMinusOne, 16383);
    // The same seed must give the same table and another seed a different one, or saved graphs
    // would not reproduce their noise.
    Noise again(0, 16384), other(1, 16384);
    EXPECT_EQ(noise.permutation, again.permutation);
    EXPECT_NE(noise.permutation, other.permutation);
}

TEST(Noise, WholeNumbersFallIntoTheCellBelow) {
    Noise noise(7, 256);
    // At 0 the cell is -1 with fraction 1: the value is that of the next cell's corner, as at 1e-9 above.
    EXPECT_NEAR(noise.Linear(0, 0.5f), noise.Linear(1e-6f, 0.5f), 1e-3f);
    EXPECT_NEAR(noise.Perlin(0, 0.5f), noise.Perlin(1e-6f, 0.5f), 1e-3f);
    EXPECT_NEAR(noise.Simplex(0, 0.5f), noise.Simplex(1e-6f, 0.5f), 1e-3f);
    // The range takes in negative coordinates, and the uneven steps place samples at many
    // different positions within the cells.
    for (float x = -3; x < 3; x += 0.37f)
        for (float z = -3; z < 3; z += 0.41f) {
            EXPECT_GE(noise.Linear(x, z), 0);
            EXPECT_LT(noise.Linear(x, z), 1);
            // Perlin gets a margin of 0.01 on both sides, whereas Linear is held strictly to 0 up
            // to but not including 1.
            EXPECT_GE(noise.Perlin(x, z), -0.01f);
            EXPECT_LE(noise.Perlin(x, z), 1.01f);
        }
}

TEST(Noise, LegacyFractalEdges) {
    Noise noise(12345, 16384);
    EXPECT_EQ(noise.LegacyFractal(3, 4, 200, 5, 1, 0, 2), 0) << "detail 1 scales the sum by 0";
    // With no octaves there is nothing to sum.
    EXPECT_EQ(noise.LegacyFractal(3, 4, 200, 0, 0.5f, 0, 2), 0);
    EXPECT_EQ(noise.LegacyFractal(3, 4, 200, 4, 0.5f, 0, 9), 0) << "an unknown type gives 0";
    for (int type = 0; type <= 3; ++type) {
        const float v = noise.LegacyFractal(10, 20, 100, 6, 0.5f, 0.3f, type);
        EXPECT_TRUE(std::isfinite(v));
        // The four types may stray a little outside 0..1, so the bounds leave 0.1 on either side.
        EXPECT_GT(v, -0.1f) << type;
        EXPECT_LT(v, 1.1f) << type;
    }
    // A negative count derives its own: trunc(log2 200) + 1 = 8 octaves.
    EXPECT_EQ(noise.LegacyFractal(5, 6, 200, -1, 0.5f, 0, 1), noise.LegacyFractal(5, 6, 200, 8, 0.5f, 0, 1));
}

TEST(PerlinNoise, SmoothAndInRange) {
    // Starting `lo` high and `hi` low lets the first samples set both.
    float lo = 1, hi = 0;
    for (float x = -5; x < 5; x += 0.13f)
        for (float y = -5; y < 5; y += 0.17f) {
            const float v = Platform::Mathf::PerlinNoise(x, y);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            // A step of 0.001 may change the value by 0.01 at most, which would show a jump at a
            // cell border.
            EXPECT_NEAR(v, Platform::Mathf::PerlinNoise(x + 1e-3f, y), 0.01f);
        }
    EXPECT_GE(lo, 0);
    EXPECT_LE(hi, 1);
    // These two bounds rule out noise that is in range but nearly constant.
    EXPECT_LT(lo, 0.3f);
    EXPECT_GT(hi, 0.7f);
    // At whole coordinates gradient noise is 0, which lands on the middle of the 0..1 range.
    EXPECT_EQ(Platform::Mathf::PerlinNoise(3, 4), 0.5f);
}

TEST(Curve, HeldAtItsEndKeysAndHermiteBetween) {
    Platform::AnimationCurve ramp;
    // A key is time, value and two tangents. With slope 1 at both ends the Hermite piece from (0,
    // 0) to (1, 1) is a straight line, so Evaluate(t) equals t.
    ramp.keys = {{0, 0, 1, 1}, {1, 1, 1, 1}};
    const Curve c(ramp);
    EXPECT_EQ(c.Evaluate(-0.2f), 0);
    EXPECT_EQ(c.Evaluate(1.5f), 1);
    for (float t : {0.1f, 0.25f, 0.5f, 0.9f})
        EXPECT_NEAR(c.Evaluate(t), t, 1e-6f);
    Platform::AnimationCurve single;
    single.keys = {{0.3f, 0.7f, 0, 0}};
    EXPECT_EQ(Curve(single).Evaluate(0.1f), 0.7f);
    EXPECT_EQ(Curve(single).Evaluate(0.9f), 0.7f);
    Platform::AnimationCurve disordered;
    // The keys are taken in the order given: the last one has time 0.5, and 0.7 lies beyond it,
    // although the key before it has time 1.
    disordered.keys = {{0, 0, 0, 0}, {1, 1, 0, 0}, {0.5f, 3, 0, 0}};
    EXPECT_EQ(Curve(disordered).Evaluate(0.7f), 3) << "held at the last key";
    // A curve without keys gives 0 instead of reading a key that is not there.
    EXPECT_EQ(Curve().Evaluate(0.5f), 0);
}

} // namespace
} // namespace FoliageGraph
