// The bytes of the Kavo format: every worked value produced byte for byte, reads that reverse them and stop at bad
// or short data, OLE dates, decimals, and the whole-buffer compression rule.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "client/serialization/format/KavoFormat.h"
#include "client/serialization/format/WholeBuffer.h"
#include "client/serialization/shared/Exceptions.h"
#include "client/serialization/shared/Hash.h"
#include "client/serialization/shared/Utf16.h"
#include "client/serialization/tests/PythonZlib.h"
#include "platform/io/IOException.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/NamedCase.h"

namespace {

using namespace Kavo::Serialization;
namespace Format = Kavo::Serialization::Format;
using Kavo::Shared::Util::Hash;
using KavoTest::Bytes;

// What a writer puts into a roomy buffer.
Bytes Encode(const std::function<std::size_t(std::uint8_t*)>& write, std::size_t room = 40000) {
    // The writer gets only a pointer, never the room, so room must cover all it writes. The
    // longest worked value, 16384 units of text, takes 1 presence byte, 5 length bytes and 32768
    // text bytes, 32774 in all, which fits the default 40000. Cutting the buffer to the returned
    // count puts that count under test along with the bytes.
    Bytes out(room);
    out.resize(write(out.data()));
    return out;
}

Bytes Concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Low byte first whatever the host's byte order: 0x4E2D gives 2D 4E. The first cast keeps just the
// low eight bits.
Bytes Utf16Bytes(std::u16string_view text) {
    Bytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// The value is captured by copy because the closure runs long after this call returns. T matters
// as much as the number, since it selects the signed or unsigned rule: 40000 as an int takes four
// bytes after its tag, 40000u takes two.
template <class T> std::function<std::size_t(std::uint8_t*)> Tagged(T value) {
    return [value](std::uint8_t* out) { return Format::WriteTagged(out, value); };
}
template <class T> std::function<std::size_t(std::uint8_t*)> Raw(T value) {
    return [value](std::uint8_t* out) { return Format::WriteRaw(out, value); };
}
// The closure owns its copy of the text, so it may outlive the string it was made from; nullopt
// stands for a null string.
std::function<std::size_t(std::uint8_t*)> String(std::optional<std::u16string> value) {
    return [value](std::uint8_t* out) { return Format::WriteString(out, value); };
}
// The hash goes out as a raw four-byte integer with no tag, low byte first, so the bytes A1 17 9B
// CA for "abc" are the hash 0xCA9B17A1.
std::function<std::size_t(std::uint8_t*)> HashOf(std::string text) {
    return [text](std::uint8_t* out) { return Format::WriteRaw(out, Hash::GetStringHashCode(text)); };
}

// Adds the time of day to midnight of the date, then converts the sum to Ticks. The date must be a
// real calendar date, as nothing here checks it.
DateTime At(int year, unsigned month, unsigned day, int hours = 0, int minutes = 0, int seconds = 0, int millis = 0) {
    using namespace std::chrono;
    const sys_days date = year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    return time_point_cast<Ticks>(date + std::chrono::hours(hours) + std::chrono::minutes(minutes) +
                                  std::chrono::seconds(seconds) + std::chrono::milliseconds(millis));
}

// The three underlying types take different paths through WriteEnum: the 16-bit and 8-bit enums
// are written raw at their own width (-2 as FE FF, 5 as 05), while the 32-bit one is tagged like
// an int (300 as 0D 2C 01).
enum class Small : std::int16_t { MinusTwo = -2 };
enum class Wide : std::int32_t { ThreeHundred = 300 };
enum class Tiny : std::uint8_t { Five = 5 };

// Holding the writer as a function lets one table mix values of every type; nothing is encoded
// until the test calls it.
struct WorkedValue : Vorex::Testing::NamedCase {
    std::function<std::size_t(std::uint8_t*)> write;
    Bytes expected;
};

std::vector<WorkedValue> WorkedValues() {
    // 128 units are 256 bytes, and the length counts bytes, so this is the shortest text whose
    // length no longer fits the one-byte form: 0D 00 01.
    const std::u16string units128(128, u'x');
    // 32768 bytes, one past the largest two-byte length. Lengths follow the signed rule, so this
    // one moves to the four-byte form: 0F 00 80 00 00.
    const std::u16string units16384(16384, u'y');
    // A tagged integer takes the narrowest form that holds it. Values from zero up use tags 0A,
    // 0D, 0F and 11 for one, two, four and eight bytes; negative ones use 0B, 0C, 0E and 10. A
    // signed source leaves the two-byte form after 32767 and the four-byte form after 2147483647,
    // while an unsigned one fills them to 65535 and 4294967295. For example, -129 does not fit a
    // signed byte, so it becomes 0C followed by 0xFF7F, low byte first: 7F FF.
    return {
        {{"Int0"}, Tagged(0), {0x0A, 0x00}},
        {{"Int255"}, Tagged(255), {0x0A, 0xFF}},
        {{"Int256"}, Tagged(256), {0x0D, 0x00, 0x01}},
        {{"Int300"}, Tagged(300), {0x0D, 0x2C, 0x01}},
        {{"Int32767"}, Tagged(32767), {0x0D, 0xFF, 0x7F}},
        {{"Int32768"}, Tagged(32768), {0x0F, 0x00, 0x80, 0x00, 0x00}},
        {{"Int40000"}, Tagged(40000), {0x0F, 0x40, 0x9C, 0x00, 0x00}},
        {{"Int65535"}, Tagged(65535), {0x0F, 0xFF, 0xFF, 0x00, 0x00}},
        {{"Int65536"}, Tagged(65536), {0x0F, 0x00, 0x00, 0x01, 0x00}},
        {{"Int2147483647"}, Tagged(2147483647), {0x0F, 0xFF, 0xFF, 0xFF, 0x7F}},
        {{"Long2147483647"}, Tagged(std::int64_t{2147483647}), {0x0F, 0xFF, 0xFF, 0xFF, 0x7F}},
        {{"Long2147483648"}, Tagged(std::int64_t{2147483648}), {0x11, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00}},
        {{"IntMinus1"}, Tagged(-1), {0x0B, 0xFF}},
        {{"IntMinus128"}, Tagged(-128), {0x0B, 0x80}},
        {{"IntMinus129"}, Tagged(-129), {0x0C, 0x7F, 0xFF}},
        {{"IntMinus300"}, Tagged(-300), {0x0C, 0xD4, 0xFE}},
        {{"IntMinus32768"}, Tagged(-32768), {0x0C, 0x00, 0x80}},
        {{"IntMinus32769"}, Tagged(-32769), {0x0E, 0xFF, 0x7F, 0xFF, 0xFF}},
        {{"IntMinus2147483648"}, Tagged(std::numeric_limits<std::int32_t>::min()), {0x0E, 0x00, 0x00, 0x00, 0x80}},
        {{"LongMinus2147483648"}, Tagged(std::int64_t{-2147483648LL}), {0x0E, 0x00, 0x00, 0x00, 0x80}},
        {{"LongMinus2147483649"},
         Tagged(std::int64_t{-2147483649LL}),
         {0x10, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}},
        {{"UInt255"}, Tagged(255u), {0x0A, 0xFF}},
        {{"UInt256"}, Tagged(256u), {0x0D, 0x00, 0x01}},
        {{"UInt32768"}, Tagged(32768u), {0x0D, 0x00, 0x80}},
        {{"UInt40000"}, Tagged(40000u), {0x0D, 0x40, 0x9C}},
        {{"UInt65535"}, Tagged(65535u), {0x0D, 0xFF, 0xFF}},
        {{"UInt65536"}, Tagged(65536u), {0x0F, 0x00, 0x00, 0x01, 0x00}},
        {{"UInt4294967295"}, Tagged(4294967295u), {0x0F, 0xFF, 0xFF, 0xFF, 0xFF}},
        {{"ULong4294967296"},
         Tagged(std::uint64_t{4294967296ULL}),
         {0x11, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {{"Float1_5"}, Raw(1.5f), {0x00, 0x00, 0xC0, 0x3F}},
        {{"Double1_5"}, Raw(1.5), {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F}},
        {{"BoolTrue"}, Raw(true), {0x01}},
        {{"Char"}, Raw(u'A'), {0x41, 0x00}},
        {{"Short300"}, Raw(std::int16_t{300}), {0x2C, 0x01}},
        {{"Date2000"},
         [](std::uint8_t* out) { return Format::WriteDateTime(out, At(2000, 1, 1)); },
         {0x00, 0x00, 0x00, 0x00, 0xC0, 0xD5, 0xE1, 0x40}},
        {{"StringNull"}, String(std::nullopt), {0x00}},
        {{"StringEmpty"}, String(u""), {0x01, 0x0A, 0x00}},
        {{"StringAbc"}, String(u"abc"), {0x01, 0x0A, 0x06, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00}},
        {{"String128Units"}, String(units128), Concat({0x01, 0x0D, 0x00, 0x01}, Utf16Bytes(units128))},
        {{"String16384Units"},
         String(units16384),
         Concat({0x01, 0x0F, 0x00, 0x80, 0x00, 0x00}, Utf16Bytes(units16384))},
        {{"StringOutsideBasicPlane"},
         [](std::uint8_t* out) { return Format::WriteString(out, Kavo::Shared::Util::ToUtf16("\xF0\x9F\x98\x80")); },
         {0x01, 0x0A, 0x04, 0x3D, 0xD8, 0x00, 0xDE}},
        {{"HashEmpty"}, HashOf(""), {0xA7, 0xC6, 0x67, 0x4E}},
        {{"HashAbc"}, HashOf("abc"), {0xA1, 0x17, 0x9B, 0xCA}},
        {{"HashSystemInt32"}, HashOf("System.Int32"), {0xC2, 0xEF, 0x84, 0x42}},
        {{"HashSystemString"}, HashOf("System.String"), {0x7F, 0x54, 0xC0, 0x09}},
        {{"Enum16BitMinus2"}, [](std::uint8_t* out) { return Format::WriteEnum(out, Small::MinusTwo); }, {0xFE, 0xFF}},
        {{"Enum32Bit300"},
         [](std::uint8_t* out) { return Format::WriteEnum(out, Wide::ThreeHundred); },
         {0x0D, 0x2C, 0x01}},
        {{"Enum8Bit5"}, [](std::uint8_t* out) { return Format::WriteEnum(out, Tiny::Five); }, {0x05}},
        {{"DecimalMinus1_5"},
         [](std::uint8_t* out) { return Format::WriteDecimal(out, Decimal::FromParts(15, 0, 0, true, 1)); },
         {0x00, 0x00, 0x01, 0x80, 0, 0, 0, 0, 0x0F, 0, 0, 0, 0, 0, 0, 0}},
    };
}

class WorkedValueTest : public ::testing::TestWithParam<WorkedValue> {};

TEST_P(WorkedValueTest, ProducesTheStatedBytes) {
    // Comparing whole vectors checks the returned count as well as the content, so a writer that
    // reports one byte too many or too few fails too.
    EXPECT_EQ(Encode(GetParam().write), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Kavo, WorkedValueTest, ::testing::ValuesIn(WorkedValues()), Vorex::Testing::CaseName{});

TEST(KavoFormat, StringSizeMatchesWhatIsWritten) {
    for (const std::u16string& text :
         {std::u16string(), std::u16string(127, u'a'), std::u16string(128, u'a'), std::u16string(16384, u'a')}) {
        // StringSize has to follow the same width steps as WriteString. The four texts need 3,
        // 257, 260 and 32774 bytes, the length field growing from two bytes to three and then
        // five.
        EXPECT_EQ(Format::StringSize(text),
                  Encode([&](std::uint8_t* out) { return Format::WriteString(out, text); }, 40000).size());
    }
    // A null string is its presence byte alone, with no length after it.
    EXPECT_EQ(Format::StringSize(std::nullopt), 1u);
}

TEST(KavoFormat, TaggedIntegersReadBackAtTheirOwnWidth) {
    // The values sit on both sides of each change of width, plus the two ends of the 64-bit range.
    const std::int64_t signedValues[] = {0,      1,           255,         256,       32767,    32768, 65535,
                                         65536,  2147483647,  2147483648,  -1,        -128,     -129,  -32768,
                                         -32769, -2147483648, -2147483649, INT64_MIN, INT64_MAX};
    for (std::int64_t value : signedValues) {
        const Bytes bytes = Encode(Tagged(value));
        std::size_t position = 0;
        auto read = Format::ReadTagged(bytes, position);
        // Must be an ASSERT, because the lines below dereference the result.
        ASSERT_TRUE(read) << value;
        EXPECT_EQ(read->AsSigned(), value);
        EXPECT_EQ(position, bytes.size());
        // The tag alone carries the sign: a value from zero up is written with an unsigned tag
        // even when its source type is signed.
        EXPECT_EQ(Format::IsSignedTag(read->tag), value < 0) << value;
    }
    // Unsigned values are read through AsUnsigned, since UINT64_MAX has no signed 64-bit
    // counterpart.
    for (std::uint64_t value : {std::uint64_t{0}, std::uint64_t{65535}, std::uint64_t{4294967295u},
                                std::uint64_t{4294967296ULL}, UINT64_MAX}) {
        const Bytes bytes = Encode(Tagged(value));
        std::size_t position = 0;
        EXPECT_EQ(Format::ReadTagged(bytes, position)->AsUnsigned(), value);
    }
}

TEST(KavoFormat, BadTagsAndShortDataStopTheRead) {
    // 9 and 18 are the neighbours of the valid range 10 to 17 (0A to 11), and 0 and 255 are the
    // ends of a byte. An unknown tag throws, whereas the short data further down gives an empty
    // result.
    for (std::uint8_t tag : {std::uint8_t{9}, std::uint8_t{18}, std::uint8_t{0}, std::uint8_t{255}}) {
        const Bytes bytes{tag, 0x01};
        std::size_t position = 0;
        try {
            Format::ReadTagged(bytes, position);
            ADD_FAILURE() << "tag " << int(tag) << " was read";
        } catch (const Kavo::Shared::InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), Format::kInvalidCompressType);
        }
        EXPECT_EQ(position, 1u) << "the position is left just after the tag";
    }
    const Bytes cut{0x0F, 0x00, 0x80}; // UInt32 with two of its four bytes
    std::size_t position = 0;
    EXPECT_FALSE(Format::ReadTagged(cut, position));
    // A value cut short uses up what is left: the position goes to the end, 3, not back to the tag
    // or to just after it.
    EXPECT_EQ(position, cut.size());
    EXPECT_FALSE(Format::ReadTagged(cut, position)) << "at the end nothing more is read";
    // The assignment yields position itself, so this resets it to 0 and passes it by reference in
    // one step.
    EXPECT_FALSE(Format::ReadRaw<double>(Bytes{1, 2, 3}, position = 0));
    EXPECT_EQ(position, 3u);
    // One byte short of the 16 that a decimal takes.
    EXPECT_FALSE(Format::ReadDecimal(Bytes(15, 0), position = 0));
}

TEST(KavoFormat, DecimalKeepsFlagsHighLowMiddleOrder) {
    // The arguments are low, middle and high words, then sign and scale. Every byte of the three
    // words differs, so a swapped word or byte order shows up. In the output the flags come first,
    // with scale 28 as 1C in the third byte and the sign as the top bit of the fourth; then follow
    // high, low and middle, each low byte first.
    const Decimal value = Decimal::FromParts(0x01020304, 0x05060708, 0x090A0B0C, true, 28);
    const Bytes bytes = Encode([&](std::uint8_t* out) { return Format::WriteDecimal(out, value); });
    EXPECT_EQ(bytes,
              (Bytes{0x00, 0x00, 0x1C, 0x80, 0x0C, 0x0B, 0x0A, 0x09, 0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05}));
    std::size_t position = 0;
    const std::optional<Decimal> read = Format::ReadDecimal(bytes, position);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, value);
    EXPECT_TRUE(read->IsNegative());
    EXPECT_EQ(read->Scale(), 28);
    EXPECT_FALSE(Decimal::FromParts(1, 0, 0, false, 3).IsNegative());
}

struct OleCase : Vorex::Testing::NamedCase {
    DateTime value;
    double oaDate;
};

class OleDateTest : public ::testing::TestWithParam<OleCase> {};

// The double is compared with a small tolerance, but the date read back must match to the tick.
// Most fractions of a day have no exact double, so reading has to land on the original millisecond
// again.
TEST_P(OleDateTest, RoundTripsThroughTheOleDate) {
    EXPECT_DOUBLE_EQ(Format::ToOADate(GetParam().value), GetParam().oaDate);
    const Bytes bytes = Encode([&](std::uint8_t* out) { return Format::WriteDateTime(out, GetParam().value); });
    std::size_t position = 0;
    EXPECT_EQ(Format::ReadDateTime(bytes, position), GetParam().value);
}

// The whole part is the day and the fraction is the time within it, even below zero. 1899-12-29
// 06:00 is day -1 and a quarter, written -1.25, although it lies only 0.75 days before the epoch.
const OleCase kOleCases[] = {
    {{"Year2000"}, At(2000, 1, 1), 36526.0},
    {{"Epoch"}, At(1899, 12, 30), 0.0},
    {{"NoonAfterEpoch"}, At(1899, 12, 31, 12), 1.5},
    // Before the epoch the fraction still counts the time of day forward.
    {{"MorningBeforeEpoch"}, At(1899, 12, 29, 6), -1.25},
    {{"EveningBeforeEpoch"}, At(1800, 6, 1, 18), -36371.75},
    {{"FirstOleDay"}, At(100, 1, 1), -657434.0},
    {{"LastMillisecond"}, At(9999, 12, 31, 23, 59, 59, 999), 2958465.99999998843},
    {{"Milliseconds"}, At(2024, 2, 29, 13, 14, 15, 16), 45351.551562685185},
};
INSTANTIATE_TEST_SUITE_P(Kavo, OleDateTest, ::testing::ValuesIn(kOleCases), Vorex::Testing::CaseName{});

TEST(KavoFormat, OleDatesOutsideTheirRangeAreRefused) {
    // The last hour before the first valid day, 0100-01-01; the next line takes the first moment
    // after the last valid year, 9999.
    EXPECT_THROW(Format::ToOADate(At(99, 12, 31, 23)), Kavo::Shared::ArgumentOutOfRangeException);
    EXPECT_THROW(Format::ToOADate(At(10000, 1, 1)), Kavo::Shared::ArgumentOutOfRangeException);
    // 2958466 and -657435 are the first whole days outside the range at either end. NaN needs its
    // own entry because it compares false with any bound, so a plain test for too small or too
    // large would let it through.
    for (double bad : {std::nan(""), 2958466.0, -657435.0, 1e300, -std::numeric_limits<double>::infinity()})
        EXPECT_THROW(Format::FromOADate(bad), Kavo::Shared::ArgumentException) << bad;
    // Time below a millisecond is cut, as the OLE date holds milliseconds.
    EXPECT_DOUBLE_EQ(Format::ToOADate(At(2000, 1, 1) + Ticks(9999)), 36526.0);
}

TEST(KavoFormat, StringsReadBackAndStopAtBadLengths) {
    const Bytes abc{0x01, 0x0A, 0x06, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00};
    std::size_t position = 0;
    EXPECT_EQ(Format::ReadString(abc, position), u"abc");
    EXPECT_EQ(position, abc.size());

    // A null string and a failed read both give nullopt, so the expected value alone does not tell
    // them apart.
    struct Short {
        const char* name;
        Bytes bytes;
        std::optional<std::u16string> read;
    };
    // Any presence byte other than 1 reads as null. An odd length is still read: three bytes give
    // one whole unit, 'a', and the single byte left over becomes U+FFFD. The length 0B FE is -2,
    // and the length 8 with two bytes left asks for more than there is; both are refused.
    const Short cases[] = {
        {"Null", {0x00, 0x0A, 0x02}, std::nullopt},
        {"PresenceNotOne", {0x02, 0x0A, 0x00}, std::nullopt},
        {"Empty", {0x01, 0x0A, 0x00}, u""},
        {"OddLength", {0x01, 0x0A, 0x03, 0x61, 0x00, 0x62}, u"a\xFFFD"},
        {"NegativeLength", {0x01, 0x0B, 0xFE, 0x61, 0x00}, std::nullopt},
        {"LongerThanTheData", {0x01, 0x0A, 0x08, 0x61, 0x00}, std::nullopt},
        {"NoLength", {0x01}, std::nullopt},
    };
    for (const Short& c : cases) {
        position = 0;
        EXPECT_EQ(Format::ReadString(c.bytes, position), c.read) << c.name;
        // Where a failed read stops is left open here, but it must not pass the end of the data.
        EXPECT_LE(position, c.bytes.size()) << c.name;
    }
}

TEST(KavoFormat, TextCrossesBetweenUtf8AndUtf16) {
    using Kavo::Shared::Util::ToUtf16;
    using Kavo::Shared::Util::ToUtf8;
    // One character for each UTF-8 length from one to four bytes: ten bytes become five units, as
    // the emoji needs a surrogate pair.
    const std::string mixed = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"; // a, e-acute, a CJK ideograph, an emoji
    EXPECT_EQ(ToUtf16(mixed), (std::u16string{u'a', 0x00E9, 0x4E2D, 0xD83D, 0xDE00}));
    EXPECT_EQ(ToUtf8(ToUtf16(mixed)), mixed);
    // Malformed input is replaced, unit for unit, never dropped.
    EXPECT_EQ(ToUtf16("a\xFF"
                      "b\xC3"),
              (std::u16string{u'a', 0xFFFD, u'b', 0xFFFD}));
    // ED A0 80 would decode to U+D800, which UTF-8 does not allow, so each of the three bytes is
    // replaced separately.
    EXPECT_EQ(ToUtf16("\xED\xA0\x80"), (std::u16string{0xFFFD, 0xFFFD, 0xFFFD})) << "an encoded surrogate";
    // A high surrogate with no low one after it becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(ToUtf8(std::u16string{u'x', 0xD800, u'y'}), "x\xEF\xBF\xBDy");
}

TEST(KavoFormat, NonCompressibleRootsAreStoredAsTheyAre) {
    using Format::RootCompressOption;
    // Numbers, bool, char, decimals, dates and enums turn the requested Zlib into NoCompression,
    // so a reader must apply the same rule to the root type to know how the bytes were stored.
    constexpr auto zlib = CompressOption::Zlib;
    EXPECT_EQ(RootCompressOption<std::int32_t>(zlib), CompressOption::NoCompression);
    EXPECT_EQ(RootCompressOption<std::uint64_t>(zlib), CompressOption::NoCompression);
    EXPECT_EQ(RootCompressOption<bool>(zlib), CompressOption::NoCompression);
    EXPECT_EQ(RootCompressOption<char16_t>(zlib), CompressOption::NoCompression);
    EXPECT_EQ(RootCompressOption<double>(zlib), CompressOption::NoCompression);
    EXPECT_EQ(RootCompressOption<Decimal>(zlib), CompressOption::NoCompression);
    EXPECT_EQ(RootCompressOption<DateTime>(zlib), CompressOption::NoCompression);
    EXPECT_EQ(RootCompressOption<Small>(zlib), CompressOption::NoCompression);
    EXPECT_EQ(RootCompressOption<std::u16string>(zlib), CompressOption::Zlib);
    // The choice looks only at the type: Lz4 passes through unchanged here, and it is StoreBuffer
    // and LoadBuffer that refuse it.
    EXPECT_EQ(RootCompressOption<std::vector<std::int32_t>>(CompressOption::Lz4), CompressOption::Lz4);
}

class WholeBuffer : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

TEST_F(WholeBuffer, ZlibIsRawDeflateOfTheSameBytesNoCompressionStores) {
    const Bytes abc{0x01, 0x0A, 0x06, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00};
    const Bytes stored = Format::StoreBuffer(abc, CompressOption::Zlib);
    // Shows that the buffer was really transformed; without this, a StoreBuffer that ignored the
    // option would be noticed only by the inflating below.
    EXPECT_NE(stored, abc);
    // Python's zlib is an independent decoder, so an error shared by the compressing and inflating
    // sides here cannot hide.
    EXPECT_EQ(KavoTest::PythonRawInflate(stored), abc);
    EXPECT_EQ(Format::StoreBuffer(abc, CompressOption::NoCompression), abc);
    EXPECT_EQ(Format::LoadBuffer(stored, CompressOption::Zlib),
              Format::StoreBuffer(abc, CompressOption::NoCompression));
    EXPECT_EQ(Format::LoadBuffer(abc, CompressOption::NoCompression), abc);
    // An option value outside the known ones gives an empty buffer instead of an exception, unlike
    // Lz4.
    EXPECT_TRUE(Format::StoreBuffer(abc, static_cast<CompressOption>(7)).empty());
}

TEST_F(WholeBuffer, Lz4IsRefusedBothWays) {
    const Bytes data{1, 2, 3};
    // Wrapping both calls as void functions drops their results and lets one loop hold them to the
    // same exception and message. Any other exception type leaves the loop and fails the test.
    for (auto run : {std::function<void()>([&] { Format::StoreBuffer(data, CompressOption::Lz4); }),
                     std::function<void()>([&] { Format::LoadBuffer(data, CompressOption::Lz4); })}) {
        try {
            run();
            ADD_FAILURE() << "Lz4 was accepted";
        } catch (const Platform::NotSupportedException& e) {
            EXPECT_STREQ(e.what(), Format::kNotSupportLz4);
        }
    }
}

} // namespace
