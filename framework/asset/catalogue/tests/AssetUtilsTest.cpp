// The name hash against a reference computed by python3 over UTF-16LE code units, and the obfuscated copy
// checked byte for byte with cmp and dd.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/asset/catalogue/AssetUtils.h"
#include "framework/asset/catalogue/tests/CatalogueFixture.h"
#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/TempFolder.h"

namespace {

using Vorex::Framework::Asset::AssetUtils;
using Vorex::Testing::AssetTest::Shell;

std::string Hex(const std::string& text) {
    std::string hex;
    char two[3];
    for (unsigned char c : text) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

// The hash as python3 computes it from the text's UTF-16LE code units.
std::uint32_t PythonHash(const std::string& utf8) {
    const std::string script =
        "import sys\n"
        "u = bytes.fromhex(sys.argv[1]).decode('utf-8').encode('utf-16-le')\n"
        "h = 0\n"
        "for i in range(0, len(u), 2): h = (h * 131 + int.from_bytes(u[i:i+2], 'little')) & 0xFFFFFFFF\n"
        "print(h & 0x7FFFFFFF)\n";
    const std::string out = Shell("python3 -c \"" + script + "\" " + Hex(utf8));
    return static_cast<std::uint32_t>(std::stoul(out));
}

TEST(AssetUtilsTest, FixedValues) {
    EXPECT_EQ(AssetUtils::GetHashCode(""), 0u);
    EXPECT_EQ(AssetUtils::GetBundleObuscateOffset(""), 8);
    EXPECT_EQ(AssetUtils::GetHashCode("abc"), 1677554u);
    EXPECT_EQ(AssetUtils::GetBundleObuscateOffset("abc"), 26);
    EXPECT_NE(AssetUtils::GetHashCode("Sword.png"), AssetUtils::GetHashCode("sword.png"));
}

struct HashCase : Vorex::Testing::NamedCase {
    std::string text;
};

class AssetHashReference : public ::testing::TestWithParam<HashCase> {};

// Long texts overflow 32 bits many times before the mask; CJK names are one unit per character, characters
// outside the basic plane two (a surrogate pair).
TEST_P(AssetHashReference, EqualsPython) {
    const auto& text = GetParam().text;
    const auto hash = AssetUtils::GetHashCode(text);
    EXPECT_EQ(hash, PythonHash(text));
    EXPECT_EQ(hash & 0x80000000u, 0u);
    const auto offset = AssetUtils::GetBundleObuscateOffset(text);
    EXPECT_GE(offset, 8);
    EXPECT_LE(offset, 39);
}

const HashCase kHashCases[] = {
    {{"Ascii"}, "assets/ui/icons/sword.png"},
    {{"Long"}, std::string(500, 'z') + "/bundle_with_a_very_long_name.unity3d"},
    {{"Cjk"}, "\xe8\xb5\x84\xe6\xba\x90/\xe5\x9b\xbe\xe6\xa0\x87.png"},
    {{"SurrogatePair"}, "emoji_\xf0\x9f\x98\x80_\xf0\x9d\x84\x9e.txt"},
};
INSTANTIATE_TEST_SUITE_P(Texts, AssetHashReference, ::testing::ValuesIn(kHashCases), Vorex::Testing::CaseName{});

// C++ callers hold UTF-8: an invalid byte counts as one U+FFFD unit, the framework's decoding rule.
TEST(AssetUtilsTest, InvalidUtf8CountsAsReplacementCharacters) {
    EXPECT_EQ(AssetUtils::GetHashCode("a\xff"
                                      "b"),
              AssetUtils::GetHashCode("a\xef\xbf\xbd"
                                      "b"));
    EXPECT_EQ(AssetUtils::GetHashCode("x\xe8\xb5"), AssetUtils::GetHashCode("x\xef\xbf\xbd\xef\xbf\xbd"));
}

struct CopyCase : Vorex::Testing::NamedCase {
    std::size_t sourceSize;
    std::size_t staleDestinationSize; // 0: no file there before
};

class ObfuscateCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(ObfuscateCopy, PrefixThenTheWholeSource) {
    Vorex::Testing::TempFolder dir;
    std::vector<std::uint8_t> source(GetParam().sourceSize);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const std::string src = dir / "plain", dest = dir / "abc"; // offset 26
    Platform::FileSystem::WriteAllBytes(src, source);
    if (GetParam().staleDestinationSize)
        Platform::FileSystem::WriteAllBytes(dest, std::vector<std::uint8_t>(GetParam().staleDestinationSize, 0xEE));

    AssetUtils::ObfuscateCopyBundle(src, dest);

    const std::size_t offset = 26;
    EXPECT_EQ(Platform::FileSystem::ReadAllBytes(dest).size(), source.size() + offset);
    // After the prefix: the source, byte for byte.
    Shell("cmp -i " + std::to_string(offset) + ":0 '" + dest + "' '" + src + "'");
    // The prefix: the source's first bytes, zeros where the source is shorter.
    std::vector<std::uint8_t> prefix(offset, 0);
    std::copy_n(source.begin(), std::min(offset, source.size()), prefix.begin());
    Platform::FileSystem::WriteAllBytes(dir / "expected-prefix", prefix);
    Shell("dd if='" + dest + "' of='" + (dir / "prefix") + "' bs=" + std::to_string(offset) + " count=1 status=none");
    Shell("cmp '" + (dir / "prefix") + "' '" + (dir / "expected-prefix") + "'");
}

const CopyCase kCopyCases[] = {
    {{"EmptySource"}, 0, 0},
    {{"ShorterThanTheOffset"}, 5, 0},
    {{"SeveralBuffers"}, 3000, 0},
    {{"LongerDestinationLeavesNoTail"}, 40, 9000},
};
INSTANTIATE_TEST_SUITE_P(Sizes, ObfuscateCopy, ::testing::ValuesIn(kCopyCases), Vorex::Testing::CaseName{});

TEST(AssetUtilsTest, AMissingSourceRaisesThePlatformsFileError) {
    Vorex::Testing::TempFolder dir;
    EXPECT_THROW(AssetUtils::ObfuscateCopyBundle(dir / "none", dir / "out"), Platform::FileNotFoundException);
}

} // namespace
