/*
 * Checks the UTF-8 and UTF-16 conversions against two tables of named inputs and a few boundary
 * values. Each UTF-8 row goes through both readers and then to UTF-16 and back, while each UTF-16
 * row is converted to UTF-8 only. The round trip builds its expected bytes with AppendUtf8, whose
 * own output a separate test compares with literal bytes.
 */
#include "platform/text/Utf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/NamedCase.h"

namespace {

using namespace Platform::Utf;

constexpr char32_t R = kReplacementCharacter;

// One UTF-8 input and what each reading makes of it, code point by code point.
struct Utf8Case : Vorex::Testing::NamedCase {
    // Only a view: the bytes must outlive the row, as string literals do.
    std::string_view bytes;
    std::u32string strict;
    std::u32string loose;
};

// Some literals are split because a hex escape takes every hex digit after it: "\xBF" followed
// directly by "a" would be one escape. In the strict column a rejected sequence costs one R per
// byte when its remaining bytes are continuations: ED A0 80 is refused as 0xD800, then A0 and 80
// are each refused alone.
const Utf8Case kUtf8Cases[] = {
    {{"Ascii"}, "Az\x7F", U"Az\x7F", U"Az\x7F"},
    {{"EveryLength"}, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600", U"\u00E9\u20AC\U0001F600"},
    {{"ByteOrderMarkIsACharacter"},
     "\xEF\xBB\xBF"
     "a",
     U"\uFEFFa",
     U"\uFEFFa"},
    {{"Overlong"}, std::string_view("\xC0\x80", 2), {R, R}, {U'\0'}},
    {{"Surrogate"}, "\xED\xA0\x80", {R, R, R}, {0xD800}},
    {{"AboveMaximum"}, "\xF4\x90\x80\x80", {R, R, R, R}, {0x110000}},
    {{"TruncatedAtEnd"}, "a\xE2\x82", {U'a', R, R}, {U'a', 0xE2, 0x82}},
    {{"BrokenContinuation"},
     "\xC3"
     "A",
     {R, U'A'},
     {0xC3, U'A'}},
    {{"LoneContinuation"},
     "\x80"
     "b",
     {R, U'b'},
     {0x80, U'b'}},
    {{"NoLeadByte"}, "\xF8\xFF", {R, R}, {0xF8, 0xFF}},
};

class Utf8Reading : public ::testing::TestWithParam<Utf8Case> {};

// Ends only if `next` advances `pos` on every call, so a reader that stood still would hang the
// test.
std::u32string Read(std::string_view bytes, char32_t (*next)(std::string_view, std::size_t&)) {
    std::u32string out;
    for (std::size_t pos = 0; pos < bytes.size();)
        out += next(bytes, pos);
    return out;
}

TEST_P(Utf8Reading, StrictAndLooseGiveTheirCodePoints) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(Read(c.bytes, NextUtf8), c.strict);
    EXPECT_EQ(Read(c.bytes, NextUtf8Loose), c.loose);
}

TEST_P(Utf8Reading, ToUtf16AndBackIsTheStrictReading) {
    const Utf8Case& c = GetParam();
    // U+FFFD is itself a scalar value and survives both conversions, so C3 41 must come back as EF
    // BF BD 41.
    std::string expected;
    for (char32_t cp : c.strict)
        AppendUtf8(expected, cp);
    EXPECT_EQ(ToUtf8(ToUtf16(c.bytes)), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Reading, ::testing::ValuesIn(kUtf8Cases), Vorex::Testing::CaseName{});

// One UTF-16 input and its UTF-8.
struct Utf16Case : Vorex::Testing::NamedCase {
    std::u16string units;
    std::string utf8;
};

// HighestPair joins to U+10FFFF. In HighBeforePair the first unit is replaced alone, and 0xD83D
// must still be free to join 0xDE00.
const Utf16Case kUtf16Cases[] = {
    {{"Plain"}, u"a\u00E9\u20AC", "a\xC3\xA9\xE2\x82\xAC"},
    {{"Pair"}, {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
    {{"HighestPair"}, {0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
    {{"HighAtEnd"}, {u'a', 0xD800}, "a\xEF\xBF\xBD"},
    {{"LoneLow"},
     {0xDC00, u'b'},
     "\xEF\xBF\xBD"
     "b"},
    {{"ReversedPair"}, {0xDC00, 0xD800}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {{"HighBeforePair"}, {0xD800, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
};

class Utf16Reading : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Reading, PairsJoinAndLoneSurrogatesAreReplaced) {
    EXPECT_EQ(ToUtf8(GetParam().units), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf16Reading, ::testing::ValuesIn(kUtf16Cases), Vorex::Testing::CaseName{});

TEST(Utf, EncodersReplaceWhatIsNoScalarValue) {
    // Both ends of the surrogate range and the first value above the maximum.
    for (char32_t bad : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        std::string utf8;
        AppendUtf8(utf8, bad);
        EXPECT_EQ(utf8, "\xEF\xBF\xBD") << std::hex << static_cast<std::uint32_t>(bad);
        char16_t units[2];
        ASSERT_EQ(EncodeUtf16(bad, units), 1u);
        EXPECT_EQ(units[0], u'\uFFFD');
    }
    char16_t units[2];
    // ASSERT, because the next line reads both units and the second is written only for a pair.
    ASSERT_EQ(EncodeUtf16(0x10000, units), 2u);
    EXPECT_EQ(std::u16string(units, 2), (std::u16string{0xD800, 0xDC00}));
    std::string edge;
    // The code points on both sides of each change of length: 0x7F takes one byte and 0x80 two,
    // 0x7FF two and 0x800 three, 0xFFFF three and 0x10000 four.
    for (char32_t cp : {char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800}, char32_t{0xFFFF},
                        char32_t{0x10000}, char32_t{0x10FFFF}})
        AppendUtf8(edge, cp);
    EXPECT_EQ(edge, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
}

TEST(Utf, Utf16UnitsReadEitherByteOrderAndLeaveAnOddByteOut) {
    // 3D D8 is 0xD83D with the low byte first and 0x3DD8 with the high byte first; 0x41 has no
    // partner.
    const std::vector<std::uint8_t> bytes = {0x3D, 0xD8, 0x00, 0xDE, 0x41};
    EXPECT_EQ(Utf16Units(bytes, false), (std::u16string{0xD83D, 0xDE00}));
    EXPECT_EQ(Utf16Units(bytes, true), (std::u16string{0x3DD8, 0x00DE}));
}

TEST(Utf, SequenceLengthFollowsTheLeadByteAlone) {
    EXPECT_EQ(Utf8SequenceLength('a'), 1u);
    EXPECT_EQ(Utf8SequenceLength(0xC3), 2u);
    EXPECT_EQ(Utf8SequenceLength(0xE2), 3u);
    // 0xF7 could only lead to values above U+10FFFF, yet it announces four; refusing the result is
    // left to NextUtf8.
    EXPECT_EQ(Utf8SequenceLength(0xF7), 4u);
    EXPECT_EQ(Utf8SequenceLength(0x80), 1u) << "a continuation byte starts nothing";
    EXPECT_EQ(Utf8SequenceLength(0xF8), 1u);
}

} // namespace
