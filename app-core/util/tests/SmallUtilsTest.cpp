// Colour packing, the parts of a 128-bit hash and the text helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app-core/util/ColorUtils.h"
#include "app-core/util/Hash128Ex.h"
#include "app-core/util/StringEx.h"

namespace {

using OrbCore::ColorUtils;
using OrbCore::Hash128Ex;
using OrbCore::StringEx;

TEST(ColorUtils, PacksRedLowRoundingTiesToEven) {
    // Red sits in the lowest byte and alpha in the highest: the value is 0xFF0080FF, so red is
    // 0xFF, green 0x80, blue 0 and alpha 0xFF.
    EXPECT_EQ(ColorUtils::ConvertTo({1, 0.5f, 0, 1}), -16744193); // green 127.5 rounds to 128
    const Platform::Color back = ColorUtils::ConvertFrom(-16744193);
    EXPECT_EQ(back, (Platform::Color{1, 128 / 255.0f, 0, 1}));
    // Red 2 clamps to 1 and green -1 to 0, so only the lowest byte is set.
    EXPECT_EQ(ColorUtils::ConvertTo({2, -1, 0, 0}), 0xFF); // channels clamped to 0..1
    // Every packed value comes back from its colour.
    for (std::int32_t value : {0, -1, 0x12345678, -2147483647 - 1, 0x7F80FF01})
        EXPECT_EQ(ColorUtils::ConvertTo(ColorUtils::ConvertFrom(value)), value) << value;
}

TEST(Hash128Ex, HalvesAndQuartersInMemoryOrder) {
    Platform::Hash128 hash;
    // Byte i holds i + 1, so a misplaced byte shows in the numbers below, where the first byte of
    // a part is its lowest: bytes 1 to 8 read as 0x0807060504030201.
    for (int i = 0; i < 16; ++i)
        hash.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
    EXPECT_EQ(Hash128Ex::GetU64_0(hash), 0x0807060504030201ull);
    EXPECT_EQ(Hash128Ex::GetU64_1(hash), 0x100F0E0D0C0B0A09ull);
    EXPECT_EQ(Hash128Ex::GetU32_0(hash), 0x04030201u);
    EXPECT_EQ(Hash128Ex::GetU32_1(hash), 0x08070605u);
    EXPECT_EQ(Hash128Ex::GetU32_2(hash), 0x0C0B0A09u);
    EXPECT_EQ(Hash128Ex::GetU32_3(hash), 0x100F0E0Du);
}

TEST(StringEx, IntToStringInAndOutsideTheTable) {
    // The least int is written as -2147483647 - 1 because 2147483648 does not fit an int.
    for (int i : {0, 7, 199, 200, -1, 2147483647, -2147483647 - 1})
        EXPECT_EQ(StringEx::IntToString(i), std::to_string(i));
}

TEST(StringEx, ContainsIsOrdinal) {
    const std::vector<std::string> list{"Alpha", "beta"};
    EXPECT_TRUE(StringEx::Contains(list, "beta"));
    EXPECT_FALSE(StringEx::Contains(list, "Beta"));
    EXPECT_FALSE(StringEx::Contains(std::vector<std::string>{}, ""));
}

TEST(StringEx, ToLiteralEscapesInPlace) {
    EXPECT_EQ(StringEx::ToLiteral("a\tb\"c"), "a\\tb\\\"c");
    // The length must be given: the text starts with a zero byte, where a plain C string would end
    // and leave nothing to test.
    const std::string all("\0\a\b\t\n\v\f\r\"'\\x", 12);
    EXPECT_EQ(StringEx::ToLiteral(all), "\\0\\a\\b\\t\\n\\v\\f\\r\\\"\\'\\\\x");
    EXPECT_EQ(StringEx::ToLiteral(""), "");
    EXPECT_EQ(StringEx::ToLiteral("h\xC3\xA9"), "h\xC3\xA9"); // other bytes copied as they are
}

} // namespace
