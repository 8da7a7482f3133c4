// CPU textures with real mip levels and texture arrays, and the device copies between them: level sizes and
// counts, slices kept apart, and copies the device would refuse leaving the destination as it was.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2DArray.h"

using namespace Platform;

namespace {

TEST(TextureMips, LevelsHaveHalvedSizesAndTheChainIsClampedToTheTexture) {
    struct Case {
        int width, height, asked, count;
    };
    // Asking for 0 levels means the whole chain down to 1 by 1, counted on the longer side: 512
    // gives 10 and 2048 by 4 gives 12. A smaller request is kept, and one of 40 for a 16 by 16
    // texture is cut to 5 (16, 8, 4, 2, 1).
    for (const Case c :
         {Case{512, 512, 0, 10}, Case{2048, 4, 0, 12}, Case{16, 16, 3, 3}, Case{16, 16, 40, 5}, Case{1, 1, 0, 1}}) {
        const Texture2D texture(c.width, c.height, TextureFormat::RGBA32, c.asked, false);
        EXPECT_EQ(texture.MipCount(), c.count) << c.width << "x" << c.height;
        // Each side halves per level but stops at 1. For 2048 by 4 the last level is 11, where 4
        // >> 11 is 0 and the max brings it back to 1.
        const int last = c.count - 1;
        EXPECT_EQ(texture.GetMipData(last).size(),
                  std::size_t(std::max(1, c.width >> last)) * std::size_t(std::max(1, c.height >> last)));
        EXPECT_THROW((void)texture.GetMipData(c.count), std::out_of_range);
    }
    EXPECT_EQ(Texture2D(64, 64, TextureFormat::RGBA32, false).MipCount(), 1);
    EXPECT_EQ(Texture2DArray(8, 8, 3, TextureFormat::RGBA32, true).MipCount(), 4);
}

TEST(TextureMips, SlicesAreApartAndARefusedCopyChangesNothing) {
    Texture2DArray array(4, 4, 2, TextureFormat::RGBA32, true);
    // The arguments after x and y are the slice and then the level. Level 1 of a 4 by 4 slice is 2
    // by 2, so (1, 1) is its last texel.
    array.SetPixel(1, 1, 1, 1, {1, 2, 3, 4});
    EXPECT_EQ(array.GetPixel(1, 1, 0, 1).r, 0.0f);
    EXPECT_EQ(array.GetPixel(1, 1, 1, 1).g, 2.0f);

    Texture2D src(4, 4), floats(4, 4, TextureFormat::RGBAFloat, true), dst(8, 8);
    src.SetPixel(0, 0, {9, 9, 9, 9});
    // The count is taken before the refused copies, which must not add to it.
    const auto copies = Graphics::TextureCopyCount();
    EXPECT_THROW(Graphics::CopyTexture(floats, 0, 0, dst, 0, 0), std::invalid_argument) << "other format";
    // Four texels starting at x = 6 would end at 10 in a texture 8 wide.
    EXPECT_THROW(Graphics::CopyTexture(src, 0, 0, 0, 0, 4, 4, dst, 0, 0, 6, 0), std::out_of_range) << "past the edge";
    EXPECT_THROW(Graphics::CopyTexture(src, 1, 0, array, 0, 0), std::out_of_range) << "a 2D texture has element 0";
    EXPECT_THROW(Graphics::CopyTexture(src, 0, dst, 0), std::invalid_argument) << "elements of another size";
    EXPECT_EQ(Graphics::TextureCopyCount(), copies);
    // This is where the refused region would have begun; a copy that wrote before checking would
    // have left a 9 here.
    EXPECT_EQ(dst.GetPixel(6, 0).r, 0.0f);

    // The same region at (4, 4) ends exactly at 8 on both sides and is accepted.
    Graphics::CopyTexture(src, 0, 0, 0, 0, 4, 4, dst, 0, 0, 4, 4);
    EXPECT_EQ(dst.GetPixel(4, 4).r, 9.0f);
    Graphics::CopyTexture(src, 0, array, 1); // every level of element 0 onto slice 1
    EXPECT_EQ(array.GetPixel(0, 0, 1, 0).r, 9.0f);
    // The region copy counts once and the whole-element copy once per level.
    EXPECT_EQ(Graphics::TextureCopyCount(), copies + 1 + src.MipCount());
}

TEST(TextureMips, MaterialArraysAreKeptAndCopiedWithTheOtherProperties) {
    Material m;
    m.SetFloatArray("_A", {1, 2});
    m.SetVectorArray("_V", {{1, 2, 3, 4}});
    EXPECT_TRUE(m.HasProperty("_A"));
    // A missing array reads as empty and doesn't throw.
    EXPECT_TRUE(m.GetFloatArray("_missing").empty());
    Material copy;
    copy.CopyPropertiesFromMaterial(m);
    EXPECT_EQ(copy.GetFloatArray("_A"), (std::vector<float>{1, 2}));
    EXPECT_EQ(copy.GetVectorArray("_V")[0].w, 4.0f);
}

} // namespace

namespace Platform {
namespace {

TEST(Texture2DFormats, RFloatKeepsOneRawFloatPerTexel) {
    Texture2D tex(3, 2, TextureFormat::RFloat, false);
    auto raw = tex.GetRawFloatData();
    ASSERT_EQ(raw.size(), 6u);
    // Rows are packed without padding, so texel (2, 1) of a texture 3 wide is at 1 * 3 + 2 = 5.
    raw[1 * 3 + 2] = 1.75f; // above 1 and kept as written
    EXPECT_EQ(tex.GetPixel(2, 1).r, 1.75f);
    tex.SetPixel(0, 0, {-0.25f, 0.9f, 0.9f, 0.9f});
    // The span is a live view of the texture, not a copy: the SetPixel call shows through it, just
    // as the raw write above showed through GetPixel.
    EXPECT_EQ(raw[0], -0.25f);
    // Only red is stored. Green reads as 0 and alpha as 1, whatever SetPixel was given.
    EXPECT_EQ(tex.GetPixel(0, 0).g, 0);
    EXPECT_EQ(tex.GetPixel(0, 0).a, 1);
    Texture2D rgba(2, 2);
    // A texture of another format has no raw floats to view, so this throws instead of
    // reinterpreting its data.
    EXPECT_THROW(rgba.GetRawFloatData(), std::logic_error);
}

TEST(Texture2DFormats, Alpha8KeepsQuantisedAlphaOnly) {
    Texture2D tex(2, 2, TextureFormat::Alpha8, false);
    tex.SetPixel(1, 1, {0.5f, 0.5f, 0.5f, 0.4f});
    const Color c = tex.GetPixel(1, 1);
    EXPECT_EQ(c.r, 0);
    // 0.4 * 255 is 102, so this alpha lands on a whole byte step and can be compared exactly. The
    // colour channels are dropped and read as 0.
    EXPECT_EQ(c.a, 102.0f / 255.0f);
}

} // namespace
} // namespace Platform
