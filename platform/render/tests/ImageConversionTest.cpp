// Image files made by ImageMagick read into textures, textures written as PNG and checked by pngcheck and
// compare, and hostile files refused before any pixel memory is taken.
#include "platform/render/ImageConversion.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/io/FileSystem.h"
#include "platform/render/Texture2D.h"
#include "platform/testing/Images.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/TempFolder.h"

namespace Platform {
namespace {

using Vorex::Testing::TempFolder;

// Both output streams are discarded, so a caller learns the outcome only from the returned status.
// Every test here compares it with 0, which also turns a tool that isn't installed into a test
// failure.
int Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// The min keeps a count past the end from growing the vector: resize alone would pad it with zero
// bytes. Taking the bytes by value leaves the caller's own vector whole.
std::vector<std::uint8_t> Prefix(std::vector<std::uint8_t> bytes, std::size_t count) {
    bytes.resize(std::min(count, bytes.size()));
    return bytes;
}

class ImageConversionTest : public ::testing::Test {
protected:
    // A 4 by 3 half-transparent red PNG with an opaque blue top-left pixel.
    std::vector<std::uint8_t> MadePng() {
        // An EXPECT rather than an ASSERT, because gtest's ASSERT macros return void and can't be
        // used in a function with a result. The PNG32: prefix makes ImageMagick write four 8-bit
        // channels, so the alpha is stored whatever the colours are.
        EXPECT_EQ(
            Shell("convert -size 4x3 'xc:rgba(255,0,0,0.5)' -fill blue -draw 'point 0,0' PNG32:" + dir / "made.png"),
            0);
        return FileSystem::ReadAllBytes(dir / "made.png");
    }
    // gtest builds a new fixture object for each test, so each one writes its made.png into a
    // folder object of its own.
    TempFolder dir;
};

TEST_F(ImageConversionTest, ReadsPngRowsIntoATextureBottomUp) {
    auto decoded = ImageConversion::LoadImage(MadePng());
    ASSERT_TRUE(decoded.texture) << decoded.error;
    EXPECT_TRUE(decoded.error.empty());
    const auto& t = *decoded.texture;
    ASSERT_EQ(t.Width(), 4);
    ASSERT_EQ(t.Height(), 3);
    // Rows are flipped on loading: with a height of 3, file row 0 becomes y = 2, so the blue pixel
    // drawn at 0,0 is read at (0, 2).
    EXPECT_EQ(Color32::From(t.GetPixel(0, 2)), (Color32{0, 0, 255, 255})) << "the file's first row is the top";
    // Half alpha is 127.5 on the byte scale and is expected as 127.
    EXPECT_EQ(Color32::From(t.GetPixel(0, 0)), (Color32{255, 0, 0, 127}));
    // The other end of the blue pixel's row is red, so the columns aren't mirrored and only the
    // rows change order.
    EXPECT_EQ(Color32::From(t.GetPixel(3, 2)), (Color32{255, 0, 0, 127}));
}

TEST_F(ImageConversionTest, ReadsJpeg) {
    // Quality 100 and unsampled chroma keep the loss small, but JPEG remains lossy, hence the
    // tolerance of 2 on the colours below. Alpha is compared exactly because a JPEG has none and
    // must load as opaque.
    ASSERT_EQ(Shell("convert -size 16x8 xc:'rgb(200,40,40)' -quality 100 -sampling-factor 1x1 " + dir / "made.jpg"), 0);
    auto decoded = ImageConversion::LoadImage(FileSystem::ReadAllBytes(dir / "made.jpg"));
    ASSERT_TRUE(decoded.texture) << decoded.error;
    EXPECT_EQ(decoded.texture->Width(), 16);
    EXPECT_EQ(decoded.texture->Height(), 8);
    auto c = Color32::From(decoded.texture->GetPixel(5, 5));
    EXPECT_NEAR(c.r, 200, 2);
    EXPECT_NEAR(c.g, 40, 2);
    EXPECT_EQ(c.a, 255);
}

TEST_F(ImageConversionTest, WrittenPngPassesPngcheckAndEqualsTheSource) {
    auto decoded = ImageConversion::LoadImage(MadePng());
    ASSERT_TRUE(decoded.texture);
    auto png = ImageConversion::EncodeToPNG(*decoded.texture);
    FileSystem::WriteAllBytes(dir / "written.png", png);
    // An outside tool judges the file first, so an encoder and decoder that share the same mistake
    // can't pass by agreeing with each other.
    EXPECT_EQ(Shell("pngcheck -q " + dir / "written.png"), 0);
    // AE counts the pixels that differ and compare exits with 0 only when the images match; null:
    // throws the difference picture away.
    EXPECT_EQ(Shell("compare -metric AE " + dir / "made.png " + dir / "written.png null:"), 0);
    auto again = ImageConversion::LoadImage(png);
    ASSERT_TRUE(again.texture);
    EXPECT_EQ(again.texture->GetPixels32(), decoded.texture->GetPixels32());
}

// Empty bytes are a marker, not an input: the test replaces them with a truncated real PNG, which
// can't be made while the case table is being built because it needs the fixture's folder.
struct HostileCase : Vorex::Testing::NamedCase {
    HostileCase(const char* name, std::vector<std::uint8_t> bytes, std::string error)
        : NamedCase{name}, bytes(std::move(bytes)), error(std::move(error)) {}
    std::vector<std::uint8_t> bytes;
    std::string error; // the start of the error text
};

// A JPEG start and frame header declaring 30000 by 30000, with nothing after it.
std::vector<std::uint8_t> HugeJpegHeader() {
    return {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x75, 0x30, 0x75, 0x30,
            0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01};
}

// Deriving from the plain fixture gives the parameterised test MadePng and the folder.
class HostileImage : public ImageConversionTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileImage, IsRefusedWithAReason) {
    auto bytes = GetParam().bytes;
    if (bytes.empty()) // the truncated real file, made here
        bytes = Prefix(MadePng(), 60);
    // The limit is 16,777,216 pixels, so 20000 by 20000 (400 million) is refused by size. The
    // error is compared by its start, which leaves the loader free to add detail after it.
    auto decoded = ImageConversion::LoadImage(bytes, ImageLimits{4096ull * 4096});
    EXPECT_FALSE(decoded.texture);
    EXPECT_TRUE(decoded.error.starts_with(GetParam().error)) << decoded.error;
}

// An input that stops before its size is known gives the truncated-header error, while one with an
// acceptable header and missing picture data gets as far as the decode error. A width of zero is
// reported as too large. The "Empty" case holds one zero byte because a vector with no bytes would
// select the truncated PNG instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileImage,
    ::testing::Values(
        HostileCase{{"PngBomb"}, Vorex::Testing::BombPng(20000, 20000), ImageConversion::kErrorTooLarge},
        HostileCase{{"JpegBomb"}, HugeJpegHeader(), ImageConversion::kErrorTooLarge},
        HostileCase{{"ZeroWidth"}, Vorex::Testing::BombPng(0, 10, 16), ImageConversion::kErrorTooLarge},
        HostileCase{{"TruncatedPngHeader"},
                    Prefix(Vorex::Testing::BombPng(8, 8, 16), 20),
                    ImageConversion::kErrorTruncatedHeader},
        HostileCase{{"TruncatedPngBody"}, {}, ImageConversion::kErrorDecode},
        HostileCase{{"TruncatedJpeg"}, Prefix(HugeJpegHeader(), 9), ImageConversion::kErrorTruncatedHeader},
        HostileCase{{"SmallJpegWithoutScan"},
                    {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x10,
                     0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01},
                    ImageConversion::kErrorDecode},
        HostileCase{{"HtmlErrorPage"}, {'<', 'h', 't', 'm', 'l', '>'}, ImageConversion::kErrorUnknownFormat},
        HostileCase{{"Empty"}, {0}, ImageConversion::kErrorUnknownFormat}),
    Vorex::Testing::CaseName{});

TEST(ImageLimits, TheLimitIsWidthTimesHeight) {
    // The third argument is the size of the unpacked rows: 64 rows of one filter byte and 64
    // four-byte pixels, 64 * 257 = 16448.
    auto small = Vorex::Testing::BombPng(64, 64, 64 * (64 * 4 + 1));
    // 4096 pixels against a limit of 4095. An rfind from position 0 can match only at the very
    // start, so a result of 0 means the error begins with this text.
    EXPECT_EQ(
        ImageConversion::LoadImage(small, ImageLimits{64 * 64 - 1}).error.rfind(ImageConversion::kErrorTooLarge, 0),
        0u);
    // The limit itself is still allowed: 4096 pixels pass a limit of 4096.
    auto decoded = ImageConversion::LoadImage(small, ImageLimits{64 * 64});
    ASSERT_TRUE(decoded.texture) << decoded.error;
    EXPECT_EQ(Color32::From(decoded.texture->GetPixel(10, 10)), (Color32{0, 0, 0, 0}));
}

} // namespace
} // namespace Platform
