// Texture blocks and the device copies under them, read back texel by texel on CPU textures with real mip
// levels: grid clamping, the atlas cell and mip placement, how many levels a copy takes, the refusals that leave
// the destination as it was, and the device check that comes before any copy.
#include "world/terrain/TextureBlock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/engine/SystemInfo.h"
#include "platform/log/Log.h"
#include "platform/render/Graphics.h"
#include "world/terrain/GraphicsEX.h"

using namespace Elvora;
using Platform::Color;
using Platform::Texture2D;
using Platform::Texture2DArray;
using Platform::TextureFormat;

namespace {

// Every texel of every level tells where it came from: (x, y, level, tag).
void Stamp(Texture2D& texture, float tag) {
    for (int m = 0; m < texture.MipCount(); ++m) {
        // Texels lie row by row, so (x, y) is at y * width + x with the width of that level, not
        // of level 0. The tag must not be zero: it is the only part that tells the stamp of texel
        // (0, 0) at level 0 from an all-zero texel.
        auto data = texture.GetMipData(m);
        for (int y = 0; y < texture.MipHeight(m); ++y)
            for (int x = 0; x < texture.MipWidth(m); ++x)
                data[static_cast<std::size_t>(y * texture.MipWidth(m) + x)] = {float(x), float(y), float(m), tag};
    }
}

// Uses the same row-by-row index as Stamp: on a level 4 texels wide, (1, 2) is element 2 * 4 + 1 =
// 9. The coordinates are those of the given level, so callers shift them first.
Color At(const Texture2D& texture, int x, int y, int mip) {
    return texture.GetMipData(mip)[static_cast<std::size_t>(y * texture.MipWidth(mip) + x)];
}

// Exact float equality is enough here, because stamps are small whole numbers and a copy moves
// them without arithmetic.
bool Same(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class TextureBlockTest : public ::testing::Test {
protected:
    // The device switches are static and outlive a test, so both go back to full support here;
    // otherwise the limits set by the device test would reach whichever test runs next.
    void TearDown() override {
        Platform::SystemInfo::SetCopyTextureSupport(kAll);
        Platform::SystemInfo::SetSupports2DArrayTextures(true);
    }
    static constexpr auto kAll = Platform::CopyTextureSupport::Basic | Platform::CopyTextureSupport::Copy3D |
                                 Platform::CopyTextureSupport::DifferentTypes |
                                 Platform::CopyTextureSupport::TextureToRT | Platform::CopyTextureSupport::RTToTexture;
    Platform::LogCapture log;
};

TEST_F(TextureBlockTest, GridSidesAreClampedToOneToFour) {
    struct Case {
        int row, col, rows, cols;
    };
    const Texture2D sample(8, 8);
    // The first number in a pair is what is asked for, the second what the block must keep: 0 and
    // -1 rise to 1, 7 and 9 drop to 4, and 2 by 3 passes unchanged.
    for (const Case c : {Case{0, 7, 1, 4}, Case{2, 3, 2, 3}, Case{9, -1, 4, 1}, Case{1, 1, 1, 1}}) {
        const Texture2DBlock atlas(sample, c.row, c.col);
        const Texture2DArrayBlock array(sample, c.row, c.col);
        EXPECT_EQ(atlas.Row(), c.rows) << c.row;
        EXPECT_EQ(atlas.Col(), c.cols) << c.col;
        EXPECT_EQ(array.Row(), c.rows) << c.row;
        EXPECT_EQ(array.Col(), c.cols) << c.col;
    }
    // A block made from a slice count: columns from the count, rows from a quarter of it.
    const Texture2DArrayBlock sixteen(4, 4, TextureFormat::RGBA32, true, 16);
    // A count of 16 gives 16 columns, held to 4, and 16 / 4 = 4 rows. With 4 columns to a row, the
    // slice of (2, 3) is 2 * 4 + 3 = 11.
    EXPECT_EQ(sixteen.Row(), 4);
    EXPECT_EQ(sixteen.Col(), 4);
    EXPECT_EQ(sixteen.texture2DArray->Depth(), 16);
    EXPECT_EQ(sixteen.GetSliceIndex(2, 3), 11);
}

TEST_F(TextureBlockTest, AnAtlasCellTakesTheSourceAndEachOfItsLevelsAtTheShiftedPlace) {
    auto atlasTexture = std::make_shared<Texture2D>(2048, 2048);
    Texture2DBlock atlas(atlasTexture);
    ASSERT_EQ(atlas.Width(), 512);
    ASSERT_EQ(atlas.Height(), 512);
    Texture2D source(512, 512);
    Stamp(source, 7);

    atlas.SetElement(source, 1, 2);

    // The atlas has 4 by 4 cells of 512, so row 1, column 2 starts at x = 1024, y = 512. Each
    // level halves that: level 3 starts at (128, 64). Level 9 is the source's last, a single texel
    // at (2, 1).
    for (const auto& [mip, x, y] : {std::tuple{0, 1024, 512}, {3, 128, 64}, {9, 2, 1}}) {
        const int side = 512 >> mip;
        EXPECT_TRUE(Same(At(*atlasTexture, x, y, mip), At(source, 0, 0, mip))) << "level " << mip;
        // Checking the far corner as well as the first texel shows that the whole square arrived
        // at its full size for this level.
        EXPECT_TRUE(Same(At(*atlasTexture, x + side - 1, y + side - 1, mip), At(source, side - 1, side - 1, mip)))
            << "level " << mip;
        EXPECT_TRUE(Same(At(*atlasTexture, x - 1, y, mip), Color::Clear())) << "the next cell is untouched";
        EXPECT_TRUE(Same(At(*atlasTexture, x, y + side, mip), Color::Clear())) << "the cell above is untouched";
    }
}

TEST_F(TextureBlockTest, AChainCopyTakesThePoorerCountAndWarnsOnlyWhenTheSourceIsPoorer) {
    struct Case {
        int srcMips, dstMips, copied;
        bool warns;
    };
    // A width of 2048 allows 12 levels (2048 down to 1), so both 10 and 12 are real chains. Each
    // case expects the smaller count, and a warning only for 10 into 12, where the destination
    // keeps two levels unfilled.
    for (const Case c : {Case{10, 12, 10, true}, Case{12, 10, 10, false}, Case{12, 12, 12, false}}) {
        // The capture lasts for the whole test, so without this the first case's warning would
        // still be found in the later ones.
        log.Clear();
        Texture2D source(2048, 4, TextureFormat::RGBA32, c.srcMips, false);
        Stamp(source, 1);
        Texture2DArray array(2048, 4, 2, TextureFormat::RGBA32, c.dstMips);
        // The counter keeps running across cases and tests, so only its growth is compared; each
        // copied level adds one.
        const auto before = Platform::Graphics::TextureCopyCount();
        GraphicsEX::CopyTexture(source, array, 1, true);
        EXPECT_EQ(Platform::Graphics::TextureCopyCount() - before, c.copied) << c.srcMips << " into " << c.dstMips;
        EXPECT_EQ(log.Has(Platform::LogLevel::Warning, GraphicsEX::kFewerMips), c.warns) << c.srcMips;
        const int last = c.copied - 1;
        // The stamp carries its level number, so a match on the last copied level also proves that
        // it came from the same level of the source.
        EXPECT_TRUE(Same(array.GetPixel(0, 0, 1, last), At(source, 0, 0, last)));
        EXPECT_TRUE(Same(array.GetPixel(0, 0, 0, 0), Color::Clear())) << "other slices untouched";
    }
}

TEST_F(TextureBlockTest, WithoutTheChainOnlyLevelZeroIsCopied) {
    Texture2D source(16, 16);
    Stamp(source, 3);
    Texture2D atlas(64, 64);
    const auto before = Platform::Graphics::TextureCopyCount();
    GraphicsEX::CopyTexture(source, atlas, 16, 32, false);
    EXPECT_EQ(Platform::Graphics::TextureCopyCount() - before, 1);
    EXPECT_TRUE(Same(At(atlas, 16 + 5, 32 + 6, 0), At(source, 5, 6, 0)));
    // Had level 1 been copied, its first texel would be at half the offset, (8, 16), so this is
    // the place that must stay empty.
    EXPECT_TRUE(Same(At(atlas, 8, 16, 1), Color::Clear()));
}

TEST_F(TextureBlockTest, ARectangleMovesBetweenSlicesWithEveryValueShiftedPerLevel) {
    Texture2D stamped(16, 16);
    Stamp(stamped, 5);
    Texture2DArray from(16, 16, 2, TextureFormat::RGBA32, true), to(16, 16, 3, TextureFormat::RGBA32, true);
    GraphicsEX::CopyTexture(stamped, from, 1, true);
    // Takes the 8 by 8 square at (4, 4) of slice 1 to (8, 0) of slice 2. Texel (11, 11) therefore
    // lands on (15, 7), and on level 1 the square starts at (2, 2) and goes to (4, 0).
    GraphicsEX::CopyTexture(from, 1, 4, 4, 8, 8, to, 2, 8, 0, true);
    EXPECT_TRUE(Same(to.GetPixel(8, 0, 2, 0), At(stamped, 4, 4, 0)));
    EXPECT_TRUE(Same(to.GetPixel(15, 7, 2, 0), At(stamped, 11, 11, 0)));
    EXPECT_TRUE(Same(to.GetPixel(4, 0, 2, 1), At(stamped, 2, 2, 1)));
    EXPECT_TRUE(Same(to.GetPixel(7, 0, 2, 0), Color::Clear()));
    // A rectangle reaching past the destination is refused by the device and writes nothing.
    Texture2DArray small(16, 16, 1, TextureFormat::RGBA32, true);
    // The source square is inside its slice, but 12 + 8 = 20 passes the destination's width of 16,
    // so the destination alone causes the throw.
    EXPECT_THROW(GraphicsEX::CopyTexture(from, 1, 0, 0, 8, 8, small, 0, 12, 0, false), std::out_of_range);
    EXPECT_TRUE(Same(small.GetPixel(12, 0, 0, 0), Color::Clear()));
}

TEST_F(TextureBlockTest, ASourceThatDoesNotFitIsRefusedWithItsLineAndChangesNothing) {
    struct Case {
        const char* name;
        TextureFormat format;
        int side, row, col;
        const char* atlasLine;
        const char* arrayLine;
    };
    // Each case breaks one condition and keeps the others valid, so the logged line can be tied to
    // it. Row 4 and column -1 lie just outside 0 to 3: a cell position is refused, not clamped as
    // the grid sides are.
    const Case cases[] = {
        {"format", TextureFormat::RGBAFloat, 8, 0, 0, TextureBlockBase::kFormatMismatch,
         TextureBlockBase::kFormatMismatch},
        {"size", TextureFormat::RGBA32, 4, 0, 0, TextureBlockBase::kResolutionMismatch,
         TextureBlockBase::kResolutionMismatch},
        {"row 4", TextureFormat::RGBA32, 8, 4, 0, Texture2DBlock::kOutside, Texture2DArrayBlock::kOutside},
        {"col -1", TextureFormat::RGBA32, 8, 0, -1, Texture2DBlock::kOutside, Texture2DArrayBlock::kOutside},
    };
    auto atlasTexture = std::make_shared<Texture2D>(32, 32);
    Texture2DBlock atlas(atlasTexture);
    Texture2DArrayBlock array(std::make_shared<Texture2DArray>(8, 8, 16, TextureFormat::RGBA32, true));
    for (const Case& c : cases) {
        log.Clear();
        Texture2D source(c.side, c.side, c.format, true);
        Stamp(source, 9);
        const auto before = Platform::Graphics::TextureCopyCount();
        atlas.SetElement(source, c.row, c.col);
        array.SetElement(source, c.row, c.col);
        EXPECT_TRUE(log.Has(Platform::LogLevel::Info, c.atlasLine)) << c.name;
        EXPECT_TRUE(log.Has(Platform::LogLevel::Info, c.arrayLine)) << c.name;
        EXPECT_EQ(Platform::Graphics::TextureCopyCount(), before) << c.name;
    }
    // Walks the raw data instead of a few chosen texels, so a stray write anywhere in it is
    // caught; the assert stops at the first one.
    for (const Color& texel : atlasTexture->GetRawTextureData())
        ASSERT_TRUE(Same(texel, Color::Clear()));
    // The two spellings are the blocks' own.
    EXPECT_STREQ(Texture2DBlock::kOutside, "Cooradinates do not in blocks");
    // The literal text pins the message. The checks above compare against the constant and would
    // follow it if it changed.
    EXPECT_STREQ(Texture2DArrayBlock::kOutside, "Coordinates do not in blocks");
}

TEST_F(TextureBlockTest, ADeviceWithoutCopiesOrArraysFailsBeforeAnyCopy) {
    using Platform::CopyTextureSupport;
    struct Case {
        CopyTextureSupport support;
        bool arrays;
        const char* error;
    };
    // Basic or DifferentTypes alone is not enough. With both copies and arrays missing, the copy
    // error wins, which fixes the order of the two checks. The last case fails for want of arrays
    // although the target is a plain atlas.
    const Case cases[] = {
        {CopyTextureSupport::DifferentTypes, true, GraphicsEX::kCopyNotSupported},
        {CopyTextureSupport::Basic, true, GraphicsEX::kCopyNotSupported},
        {CopyTextureSupport::None, false, GraphicsEX::kCopyNotSupported},
        {kAll, false, GraphicsEX::kArrayNotSupported},
    };
    // An 8 by 8 source matches the atlas cell (32 / 4 = 8), so no mismatch can end the call before
    // the device is asked.
    Texture2D source(8, 8);
    Stamp(source, 2);
    auto atlasTexture = std::make_shared<Texture2D>(32, 32);
    Texture2DBlock atlas(atlasTexture);
    for (const Case& c : cases) {
        Platform::SystemInfo::SetCopyTextureSupport(c.support);
        Platform::SystemInfo::SetSupports2DArrayTextures(c.arrays);
        const auto before = Platform::Graphics::TextureCopyCount();
        try {
            atlas.SetElement(source, 0, 0);
            // Reached only if SetElement returns normally; a plain throw check would not compare
            // the message.
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_EQ(Platform::Graphics::TextureCopyCount(), before);
    }
    EXPECT_TRUE(Same(At(*atlasTexture, 0, 0, 0), Color::Clear()));
}

} // namespace
