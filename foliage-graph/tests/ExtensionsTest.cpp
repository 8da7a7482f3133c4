/*
 * Calls the helpers for rectangles, bits, number parsing, tier names, arrays and textures with
 * small fixed inputs and compares the exact edge results. The tests share no fixture and can run
 * in any order. The one change of locale is confined to an inner scope, so the error checks after
 * it run with the previous locale back in place.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foliage-graph/ArrayTools.h"
#include "foliage-graph/Extensions.h"
#include "platform/render/Texture2D.h"
#include "platform/testing/ScopedLocale.h"

namespace FoliageGraph {
namespace {

using Platform::Rect;

TEST(Extensions, RectangleEdgeRules) {
    // 0.25 acts as a share of the width and 30 as a width in units. The right edge stays at 100 in
    // both cases, so x becomes 100 - 25 = 75 and 100 - 30 = 70.
    EXPECT_EQ(Extensions::ClampFromLeft(Rect{0, 0, 100, 10}, 0.25f), (Rect{75, 0, 25, 10}));
    EXPECT_EQ(Extensions::ClampFromLeft(Rect{0, 0, 100, 10}, 30), (Rect{70, 0, 30, 10}));
    // Here the left edge is the fixed one: x stays 5 while the width shrinks to a quarter.
    EXPECT_EQ(Extensions::Clamp(Rect{5, 0, 100, 10}, 0.25f), (Rect{5, 0, 25, 10}));
    EXPECT_TRUE(Extensions::Intersects(Rect{0, 0, 10, 10}, Rect{10, 0, 5, 5})) << "a shared edge intersects";
    EXPECT_FALSE(Extensions::Intersects(Rect{0, 0, 10, 10}, Rect{10.01f, 0, 5, 5}));
    EXPECT_FALSE(Extensions::Contains(Rect{0, 0, 10, 10}, Rect{0, 0, 10, 10})) << "not strictly inside itself";
    EXPECT_TRUE(Extensions::Contains(Rect{0, 0, 10, 10}, Rect{1, 1, 8, 8}));
    // The point's third component is the one held against the rectangle's y range. Its middle
    // component is 0, which a strict test against 0..10 would refuse.
    EXPECT_TRUE(Extensions::InRange(Rect{0, 0, 10, 10}, {5, 0, 9.9f}));
    EXPECT_FALSE(Extensions::InRange(Rect{0, 0, 10, 10}, {5, 0, 10})) << "strict";
}

TEST(Extensions, BitsAndRounding) {
    EXPECT_EQ(Extensions::BitCount(0), 0);
    EXPECT_EQ(Extensions::BitCount(0xFFFFFFFFu), 32);
    EXPECT_EQ(Extensions::BitCount(16), 1);
    EXPECT_EQ(Extensions::BitCount(0x80000001u), 2);
    // Halves go upwards, not away from zero, as with floor(x + 0.5): -2.5 gives floor(-2.0) = -2
    // and -2.6 gives floor(-2.1) = -3.
    EXPECT_EQ(Extensions::RoundfToInt(2.5f), 3);
    EXPECT_EQ(Extensions::RoundfToInt(-2.5f), -2);
    EXPECT_EQ(Extensions::RoundfToInt(-2.6f), -3);
}

TEST(Extensions, ParseFloatInAnyLocale) {
    EXPECT_EQ(Extensions::ParseFloat("width=2.5"), 2.5f);
    {
        Vorex::Testing::ScopedLocale german(Vorex::Testing::ScopedLocale::kGerman);
        ASSERT_TRUE(german) << german.Error();
        EXPECT_EQ(Extensions::ParseFloat("width=2.5"), 2.5f) << "a decimal-comma locale still reads the point";
    }
    // Caught by hand because the message is checked too, not just the exception type.
    try {
        Extensions::ParseFloat("abc");
        ADD_FAILURE() << "abc parsed";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Could not parse float abc");
    }
    // Text in front of the number is accepted, as in "width=2.5", but the number has to end the
    // string.
    EXPECT_THROW(Extensions::ParseFloat("2.5x"), std::invalid_argument);
}

TEST(Extensions, TierNamesFindTheLastNumberFirst) {
    // The match includes the "_grasslayer" prefix and both digits of 12; the earlier
    // "_grasslayer1" is passed over.
    EXPECT_EQ(Extensions::LastTierMatch("grass_grasslayer1_grasslayer12"), "_grasslayer12");
    EXPECT_EQ(Extensions::LastTierMatch("grass"), "");
}

TEST(ArrayTools, GrowAndShrinkAtTheEnds) {
    const std::vector<int> a{1, 2, 3};
    // An index outside the array appends: 7 and -1 both put the new element last. Without a
    // factory the element is value-initialised, here 0.
    EXPECT_EQ(ArrayTools::Insert<int>(a, 7, [] { return 9; }), (std::vector<int>{1, 2, 3, 9}));
    EXPECT_EQ(ArrayTools::Insert<int>(a, -1), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(ArrayTools::Insert<int>(a, 0, [] { return 9; }), (std::vector<int>{9, 1, 2, 3}));
    EXPECT_EQ(ArrayTools::Insert<int>({}, 4), (std::vector<int>{0}));
    EXPECT_EQ(ArrayTools::RemoveAt(a, 3), (std::vector<int>{1, 2})) << "index = length drops the last";
    EXPECT_EQ(ArrayTools::RemoveAt(a, 0), (std::vector<int>{2, 3}));
    // Removing from an empty array gives an empty array back instead of an error.
    EXPECT_EQ(ArrayTools::RemoveAt(std::vector<int>{}, 0), std::vector<int>{});
    EXPECT_EQ(ArrayTools::Find(a, 3), 2);
    EXPECT_EQ(ArrayTools::Find(a, 5), -1);
    EXPECT_EQ(a, (std::vector<int>{1, 2, 3})) << "the argument stays as it was";
}

TEST(Extensions, TextureWriters) {
    Matrix m(2);
    *m.array = {0.1f, 0.2f, 0.3f, 0.4f};
    Platform::Texture2D alpha(2, 2, Platform::TextureFormat::Alpha8, false);
    Extensions::WriteToTexture01(alpha, m);
    // Alpha8 holds 256 levels, so the stored value may be off by up to one step of 1/255.
    EXPECT_NEAR(alpha.GetPixel(1, 1).a, 0.4f, 1.0f / 255);
    // One upload for the whole grid, not one for each pixel.
    EXPECT_EQ(alpha.ApplyCount(), 1);
    Platform::Texture2D raw(2, 2, Platform::TextureFormat::RFloat, false);
    Extensions::WriteRToTexture(raw, m);
    // Index 2 is x = 0 of the second row in a grid 2 wide; the float format keeps the value
    // exactly.
    EXPECT_EQ(raw.GetRawFloatData()[2], 0.3f);
    Platform::Texture2D big(4, 4, Platform::TextureFormat::RFloat, false);
    Extensions::CopyTexture(raw, big);
    // Each source texel covers a 2 by 2 block of the larger texture: (3, 1) reads source (1, 0) =
    // 0.2 and (1, 3) reads (0, 1) = 0.3, without blending.
    EXPECT_EQ(big.GetPixel(3, 1).r, 0.2f);
    EXPECT_EQ(big.GetPixel(1, 3).r, 0.3f);
}

} // namespace
} // namespace FoliageGraph
