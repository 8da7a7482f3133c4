// PNG files from other writers decoded into textures: colour types, the row order, and damaged or oversized files.
#include <gtest/gtest.h>

#include <zlib.h>

#include "platform/render/ImageConversion.h"
#include "platform/render/Texture2D.h"
#include "platform/testing/Files.h"

namespace Platform {
namespace {

std::vector<std::uint8_t> Fixture(const std::string& name) {
    return Vorex::Testing::ReadFileBytes(std::string(VOREX_PNG_FIXTURES) + "/" + name);
}

void ExpectColor(Color c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r, r, 1e-6f);
    EXPECT_NEAR(c.g, g, 1e-6f);
    EXPECT_NEAR(c.b, b, 1e-6f);
    EXPECT_NEAR(c.a, a, 1e-6f);
}

TEST(PngFixturesTest, DecodesRgbaAndPaletteWithTheTopRowLast) {
    auto rgba = ImageConversion::LoadImage(Fixture("rgba2x2.png"));
    ASSERT_TRUE(rgba.texture) << rgba.error;
    EXPECT_TRUE(rgba.error.empty());
    ASSERT_EQ(rgba.texture->Width(), 2);
    ASSERT_EQ(rgba.texture->Height(), 2);
    ExpectColor(rgba.texture->GetPixel(0, 1), 1, 0, 0, 1); // the file's first row is the texture's top
    ExpectColor(rgba.texture->GetPixel(1, 1), 0, 1, 0, 1);
    ExpectColor(rgba.texture->GetPixel(0, 0), 0, 0, 1, 1);
    ExpectColor(rgba.texture->GetPixel(1, 0), 1, 1, 1, 128 / 255.0f);

    auto palette = ImageConversion::LoadImage(Fixture("palette2x1.png"));
    ASSERT_TRUE(palette.texture) << palette.error;
    ExpectColor(palette.texture->GetPixel(1, 0), 200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1);
}

TEST(PngFixturesTest, DamagedTruncatedAndOversizedFilesGiveAnError) {
    auto bytes = Fixture("rgba2x2.png");
    std::vector<std::vector<std::uint8_t>> bad = {{}, {'n', 'o', 't', ' ', 'p', 'n', 'g'}};
    bad.emplace_back(bytes.begin(), bytes.begin() + 40); // cut inside the picture data
    auto corrupt = bytes;
    corrupt[45] ^= 0xFF; // the compressed rows
    bad.push_back(corrupt);
    // A well-formed header claiming 100000 x 100000 pixels: refused before anything that large is made.
    auto huge = bytes;
    const std::uint8_t dims[8] = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0};
    std::copy(std::begin(dims), std::end(dims), huge.begin() + 16);
    const auto crc = static_cast<std::uint32_t>(crc32(0, huge.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    for (const auto& b : bad) {
        auto result = ImageConversion::LoadImage(b);
        EXPECT_EQ(result.texture, nullptr);
        EXPECT_FALSE(result.error.empty());
    }
    auto result = ImageConversion::LoadImage(huge);
    EXPECT_EQ(result.texture, nullptr);
    EXPECT_EQ(result.error.rfind(ImageConversion::kErrorTooLarge, 0), 0u) << result.error;
}

} // namespace
} // namespace Platform
