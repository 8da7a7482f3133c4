// The writer's and the reader's own operations: raw against tagged integers, enums by their underlying width,
// buffer reuse and growth, the end of data, bad tags, strings, a reader re-used on shorter data, decoding in
// place, and the order of a stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stack>
#include <string>
#include <vector>

#include "client/serialization/codec/Deserializer.h"
#include "client/serialization/codec/Reader.h"
#include "client/serialization/codec/Writer.h"
#include "client/serialization/shared/Exceptions.h"
#include "client/serialization/shared/Utf16.h"
#include "client/serialization/tests/KavoSampleTypes.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/NamedCase.h"

namespace ReaderWriterTestTypes {
// The underlying width decides an enum's form: Small's two bytes go out raw, so MinusTwo is FE FF
// with no tag, and Tiny's single byte is raw as well, while the 32-bit Color and the 64-bit Wide
// are tagged like integers.
enum class Small : std::int16_t { MinusTwo = -2, One = 1 };
KAVO_ENUM(Small, "ReaderWriterTest.Small")
enum class Tiny : std::int8_t { MinusOne = -1 };
KAVO_ENUM(Tiny, "ReaderWriterTest.Tiny")
enum class Wide : std::uint64_t { Top = 0xFFFFFFFFFFFFFFFFull };
// The top value has all 64 bits set, so a decode through a narrower or signed step that lost bits
// would show.
KAVO_ENUM(Wide, "ReaderWriterTest.Wide")
} // namespace ReaderWriterTestTypes

namespace {

using namespace Kavo::Serialization;
using namespace ReaderWriterTestTypes;
using Bytes = std::vector<std::uint8_t>;
using Kavo::Shared::InvalidOperationException;

// Without compression, ToBytes returns the encoded form itself, which is what lets these tests
// compare byte for byte.
constexpr auto kRaw = CompressOption::NoCompression;

// Runs one write on a fresh Writer, so each expectation starts at position zero. The parameter is
// a plain function pointer, so only lambdas without captures convert to it.
Bytes Written(void (*write)(Writer&)) {
    Writer writer(kRaw);
    write(writer);
    return writer.ToBytes();
}

TEST(Writer, RawTaggedAndEnumForms) {
    // 300 is 0x012C. Raw form keeps the type's full four bytes, low byte first, with no tag.
    EXPECT_EQ(Written([](Writer& w) { w.Write(std::int32_t{300}); }), (Bytes{0x2C, 0x01, 0x00, 0x00}));
    // The tagged form picks a smaller payload: 300 does not fit one byte, so it becomes tag 0D and
    // two bytes.
    EXPECT_EQ(Written([](Writer& w) { w.CompressAndWrite(std::int32_t{300}); }), (Bytes{0x0D, 0x2C, 0x01}));
    // 40000 is 0x9C40. From an unsigned source it fits tag 0D with two bytes; from a signed source
    // the next expectation wants tag 0F with four, as 40000 is above the signed 16-bit maximum of
    // 32767. The source type therefore changes the bytes of an equal number.
    EXPECT_EQ(Written([](Writer& w) { w.CompressAndWrite(std::uint32_t{40000}); }), (Bytes{0x0D, 0x40, 0x9C}));
    EXPECT_EQ(Written([](Writer& w) { w.CompressAndWrite(std::int32_t{40000}); }),
              (Bytes{0x0F, 0x40, 0x9C, 0x00, 0x00}));
    EXPECT_EQ(Written([](Writer& w) { w.CompressAndWriteEnum(Small::MinusTwo); }), (Bytes{0xFE, 0xFF}));
    EXPECT_EQ(Written([](Writer& w) { w.CompressAndWriteEnum(Object::Box(KavoTest::Color::Blue)); }),
              (Bytes{0x0D, 0x2C, 0x01}));
    // A byte span has no presence byte: it is a tagged count (0A 02) followed by the bytes. The
    // temporary vector lives until the whole Write call ends, so the span stays valid for it.
    EXPECT_EQ(Written([](Writer& w) {
                  w.Write(std::span<const std::uint8_t>(Bytes{7, 8}));
              }),
              (Bytes{0x0A, 0x02, 0x07, 0x08}));
    EXPECT_EQ(Written([](Writer& w) { w.Write(std::optional<std::string>()); }), Bytes{0x00});
    // The length counts UTF-16 bytes, not characters: U+1F600 becomes the surrogates D83D and
    // DE00, hence 0A 04 and four bytes, each unit low byte first.
    EXPECT_EQ(Written([](Writer& w) { w.Write(std::string("\xF0\x9F\x98\x80")); }),
              (Bytes{0x01, 0x0A, 0x04, 0x3D, 0xD8, 0x00, 0xDE}))
        << "a character outside the basic plane is two code units";
}

// ASCII text is widened whole words at a time, the last word overlapping: at every length around the word
// sizes, with a char that is not ASCII at every place, the bytes are the converter's, and a value written after
// the text lands right behind it.
TEST(Writer, StringsWidenedAtEveryLengthAndPlaceAsTheConverterWrites) {
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!?";
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::string ascii = letters.substr(0, length);
        // The last pass, with `at` equal to `length`, leaves the text pure ASCII; every earlier
        // pass replaces one letter.
        for (std::size_t at = 0; at <= length; ++at) {
            // The replacement is two bytes in UTF-8 but one UTF-16 unit, so the unit count stays
            // at `length` while the input grows by a byte. A writer that took its size from the
            // input's byte count would be wrong here.
            const std::string text = at == length ? ascii : ascii.substr(0, at) + "\xC3\xA9" + ascii.substr(at + 1);
            const std::u16string units = Kavo::Shared::Util::ToUtf16(text);
            Bytes expected(Format::StringSize(units));
            Format::WriteString(expected.data(), units);
            // The bytes of 0x12345678, low byte first. They catch a writer whose overlapping last
            // word moves the position too far or spills over what follows.
            expected.insert(expected.end(), {0x78, 0x56, 0x34, 0x12});
            Writer writer(kRaw);
            writer.Write(text);
            writer.Write(std::int32_t{0x12345678});
            EXPECT_EQ(writer.ToBytes(), expected) << "length " << length << ", other at " << at;
        }
    }
}

// Init must rewind the writer while keeping its buffer object, and room is added in steps of 65535
// bytes.
TEST(Writer, KeepsItsBufferAndGrowsByWholeBlocks) {
    Writer writer(kRaw);
    EXPECT_TRUE(writer.ToBytes().empty());
    // One byte more than a single block of 65535, so the buffer must end up at two blocks, 131070.
    const Bytes block(65536, 0x5A);
    writer.Write(block.data(), static_cast<std::int32_t>(block.size()));
    EXPECT_EQ(writer.Buffer()->TotalLength(), 131070);
    const auto* buffer = writer.Buffer();
    writer.Init(kRaw);
    writer.Write(std::uint8_t{1});
    EXPECT_EQ(writer.Buffer(), buffer);
    // Only the byte written after Init comes out; the old 5A bytes still lie outside the written
    // length.
    EXPECT_EQ(writer.ToBytes(), Bytes{0x01});
}

// A write asks for room up to its position plus its size (a tagged integer: all nine bytes) and the block grows
// once that index no longer fits; what was written is kept either way.
TEST(Writer, GrowsOnceAWritesLastIndexNoLongerFits) {
    // `before` is how many bytes are already written, `tagged` picks the kind of the next write,
    // and `total` is the buffer size expected after it.
    struct Case {
        const char* name;
        std::int32_t before;
        bool tagged;
        std::int32_t total;
    };
    // The sums around the limit: 65533 + 1 = 65534 is still an index of a 65535-byte block, while
    // 65534 + 1 = 65535 is not. For tagged writes, 65525 + 9 = 65534 fits and 65526 + 9 = 65535
    // grows.
    for (const Case& c :
         {Case{"byte below the last index", 65533, false, 65535}, Case{"byte at the last index", 65534, false, 131070},
          Case{"tagged below the last index", 65525, true, 65535},
          Case{"tagged reaching the last index", 65526, true, 131070}}) {
        SCOPED_TRACE(c.name);
        Writer writer(kRaw);
        const Bytes block(static_cast<std::size_t>(c.before), 0x5A);
        writer.Write(block.data(), c.before);
        Bytes expected = block;
        if (c.tagged) {
            // Tagged -2 takes only two bytes, which would fit at 65526 too; growth there shows
            // that the reserve of nine decides, not the size really written.
            writer.CompressAndWrite(std::int32_t{-2});
            expected.insert(expected.end(), {0x0B, 0xFE});
        } else {
            writer.Write(std::uint8_t{7});
            expected.push_back(7);
        }
        EXPECT_EQ(writer.Buffer()->TotalLength(), c.total);
        EXPECT_EQ(writer.ToBytes(), expected);
    }
}

// Running out of data is no error for these reads: numbers give zero, strings, byte arrays and
// lists give nullopt, and the position does not move.
TEST(Reader, EmptyDataReadsZeroValuesAndStaysAtZero) {
    Reader reader(Bytes{}, 0, kRaw);
    EXPECT_EQ(reader.ReadInt32(), 0);
    EXPECT_EQ(reader.ReadDouble(), 0.0);
    EXPECT_EQ(reader.DecompressAndReadNumber(), 0u);
    EXPECT_EQ(reader.ReadLength(), 0);
    EXPECT_EQ(reader.ReadString(), std::nullopt);
    EXPECT_EQ(reader.ReadBytes(3), std::nullopt);
    EXPECT_EQ(reader.ReadList<std::int32_t>(), std::nullopt);
    EXPECT_EQ(reader.DecompressAndReadEnum<KavoTest::Color>(), KavoTest::Color::Red);
    EXPECT_EQ(reader.ReadDateTime(), DateTime{});
    EXPECT_EQ(reader.Position(), 0);
}

// One encoded number with the results expected from two target types, to pin down sign extension
// and wrapping.
struct TaggedCase : Vorex::Testing::NamedCase {
    Bytes bytes;
    std::int64_t asInt32; // read into a signed 32-bit target
    std::uint64_t asUInt64;
};
// Signed payloads are sign-extended, so FED4 (-300) fills the upper bits of the unsigned 64-bit
// target. Unsigned payloads are zero-extended: FFFFFFFF stays 4294967295 in 64 bits but wraps to
// -1 in the signed 32-bit target. Rows with a missing or partial payload give zero and still use
// up the data.
const TaggedCase kTagged[] = {
    {{"MinusOne"}, {0x0B, 0xFF}, -1, 0xFFFFFFFFFFFFFFFFull},
    {{"Byte200"}, {0x0A, 0xC8}, 200, 200},
    {{"UInt32_40000"}, {0x0F, 0x40, 0x9C, 0x00, 0x00}, 40000, 40000},
    {{"Int16Negative"}, {0x0C, 0xD4, 0xFE}, -300, 0xFFFFFFFFFFFFFED4ull},
    {{"TagWithoutPayload"}, {0x0F, 0x40}, 0, 0},
    {{"UInt16Top"}, {0x0D, 0xFF, 0xFF}, 65535, 65535},
    {{"Int32Negative"}, {0x0E, 0x60, 0x79, 0xFE, 0xFF}, -100000, 0xFFFFFFFFFFFE7960ull},
    {{"UInt32Top"}, {0x0F, 0xFF, 0xFF, 0xFF, 0xFF}, -1, 0xFFFFFFFFull},
    {{"Int16WithoutPayload"}, {0x0C}, 0, 0},
};
class TaggedReads : public ::testing::TestWithParam<TaggedCase> {};
TEST_P(TaggedReads, IntoSigned32AndUnsigned64Targets) {
    const TaggedCase& row = GetParam();
    Reader reader(row.bytes, static_cast<std::int32_t>(row.bytes.size()), kRaw);
    EXPECT_EQ(reader.DecompressAndReadNumber<std::int32_t>(), row.asInt32);
    EXPECT_TRUE(reader.EndOfReader());
    // The first read consumed the data, so Init starts the same bytes again for the second target.
    reader.Init(row.bytes, static_cast<std::int32_t>(row.bytes.size()), kRaw);
    EXPECT_EQ(reader.DecompressAndReadNumber<std::uint64_t>(), row.asUInt64);
}
INSTANTIATE_TEST_SUITE_P(Tags, TaggedReads, ::testing::ValuesIn(kTagged), Vorex::Testing::CaseName{});

TEST(Reader, SixtyFourBitTagsKeepEveryBit) {
    // Payloads are low byte first, so the 80 in last place is the top byte and gives the minimum.
    // The final tag 10 asks for eight bytes where one is left.
    const Bytes bytes{0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, // Int64 minimum
                      0x11, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xF8, 0x10, 0x01};
    Reader reader(bytes, static_cast<std::int32_t>(bytes.size()), kRaw);
    EXPECT_EQ(reader.DecompressAndReadNumber<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(reader.DecompressAndReadNumber<std::uint64_t>(), 0xF807060504030201ull);
    EXPECT_EQ(reader.DecompressAndReadNumber<std::int64_t>(), 0) << "a payload past the data gives zero";
    EXPECT_TRUE(reader.EndOfReader());
}

// ASCII text is narrowed four code units at a time: every length around those steps, and a unit that is not
// ASCII at every place (one whose low byte alone looks ASCII among them) must still decode as UTF-16.
TEST(Reader, StringsNarrowedOrConvertedAtEveryLengthAndPlace) {
    // Lengths up to 11 cover no full step of four, one step and two steps, each with every
    // possible remainder.
    for (std::size_t length = 1; length <= 11; ++length) {
        const std::string ascii = std::string("abcdefghijk").substr(0, length);
        // U+0141 has the low byte 0x41, so a test of low bytes alone would read it as "A". U+0080
        // is the first unit past ASCII, and U+00FF the last that fits one byte.
        for (const char* other : {"\xC5\x81", "\xC2\x80", "\xC3\xBF"}) { // U+0141, U+0080, U+00FF
            for (std::size_t at = 0; at <= length; ++at) {
                const std::string text = at == length ? ascii : ascii.substr(0, at) + other + ascii.substr(at + 1);
                Writer writer(kRaw);
                writer.Write(text);
                const Bytes bytes = writer.ToBytes();
                Reader reader(bytes, static_cast<std::int32_t>(bytes.size()), kRaw);
                EXPECT_EQ(reader.ReadString(), text) << "length " << length << ", other at " << at;
                EXPECT_TRUE(reader.EndOfReader());
            }
        }
    }
}

// A string read in place replaces what its target held: shorter text, the empty string, null (empty, as a slot's
// null is) and text that is not ASCII; a length past the data leaves the target as it was.
TEST(Reader, StringsReadInPlaceReplaceTheOldText) {
    // Five strings in a row: "ab" (7 bytes), empty (3), null (1), one non-ASCII unit (5), and one
    // that claims 8 bytes but has 1.
    const Bytes bytes{0x01, 0x0A, 0x04, 0x61, 0x00, 0x62, 0x00, 0x01, 0x0A, 0x00,
                      0x00, 0x01, 0x0A, 0x02, 0xE9, 0x00, 0x01, 0x0A, 0x08, 0x61};
    // Longer than each result, so leftover characters would show after a read that did not shorten
    // the target.
    const std::string old = "an earlier and much longer text than any read here";
    Reader reader(bytes, static_cast<std::int32_t>(bytes.size()), kRaw);
    std::string text = old;
    reader.ReadInto(TypeOf<std::string>(), SlotOf(text));
    EXPECT_EQ(text, "ab");
    text = old;
    reader.ReadInto(TypeOf<std::string>(), SlotOf(text));
    EXPECT_EQ(text, "");
    text = old;
    reader.ReadInto(TypeOf<std::string>(), SlotOf(text));
    EXPECT_EQ(text, "") << "null";
    text = old;
    reader.ReadInto(TypeOf<std::string>(), SlotOf(text));
    EXPECT_EQ(text, "\xC3\xA9");
    text = old;
    // This overload reports failure through its result. The cursor still moves to the end, as the
    // last check shows.
    EXPECT_FALSE(reader.ReadString(text)) << "a length past the data";
    EXPECT_EQ(text, old);
    EXPECT_TRUE(reader.EndOfReader());
}

TEST(Reader, BadAndWiderTagsAreRefused) {
    // The valid tags run from 10 (0A) to 17 (11); these are the neighbours on either side.
    for (std::uint8_t tag : {std::uint8_t{9}, std::uint8_t{18}}) {
        // Declared outside the try block so that its position can still be checked after the
        // exception.
        Reader reader(Bytes{tag, 0x01}, 2, kRaw);
        try {
            (void)reader.DecompressAndReadNumber<std::int32_t>();
            FAIL() << int(tag);
        } catch (const InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), Format::kInvalidCompressType);
        }
        EXPECT_EQ(reader.Position(), 1) << "left just past the tag";
    }
    // The payload is 0x0000000100000001. Cutting it to 32 bits would give a plausible 1, so the
    // reader must throw instead of truncating.
    const Bytes wide{0x11, 1, 0, 0, 0, 1, 0, 0, 0};
    Reader reader(wide, static_cast<std::int32_t>(wide.size()), kRaw);
    try {
        (void)reader.DecompressAndReadNumber<std::int32_t>();
        FAIL();
    } catch (const InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), Reader::kTagWiderThanTarget);
    }
}

// Decoding in place must give exactly the stored number, whatever the target held before.
TEST(Reader, DecodingInPlaceClearsTheTarget) {
    Reader reader(Bytes{0x0A, 0x05, 0x0A, 0x06}, 4, kRaw);
    // 1000 is 0x03E8. Storing just the payload byte 05 over it would leave 0x0305, which is 773.
    std::int32_t field = 1000;
    reader.DecompressAndReadNumber(field);
    EXPECT_EQ(field, 5);
    std::uint64_t wide = 0xFFFF'FFFF'FFFF'FFFFull;
    reader.DecompressAndReadNumber(wide);
    EXPECT_EQ(wide, 6u);
}

TEST(Reader, StringsByPresenceAndLength) {
    // Null is the lone 00, and the empty string is 01 0A 00. Unlike a read into a string slot, the
    // optional result keeps the two apart.
    Reader reader(Bytes{0x00, 0x01, 0x0A, 0x00, 0x01, 0x0A, 0x04, 0x61, 0x00, 0x62, 0x00, 0x01, 0x0A, 0x08, 0x61}, 15,
                  kRaw);
    EXPECT_EQ(reader.ReadString(), std::nullopt);
    EXPECT_EQ(reader.Position(), 1);
    EXPECT_EQ(reader.ReadString(), std::string());
    EXPECT_EQ(reader.Position(), 4);
    EXPECT_EQ(reader.ReadString(), "ab");
    EXPECT_EQ(reader.ReadString(), std::nullopt) << "a length past the data gives nothing";
    EXPECT_TRUE(reader.EndOfReader());
}

TEST(Reader, ReusedOnShorterDataNeverReadsTheOldBytes) {
    Reader reader(Bytes{0x0A, 0x01, 0x0A, 0x02, 0x0A, 0x03}, 6, kRaw);
    (void)reader.ReadInt16();
    // The stated length is 2, so EE lies outside the data even though the vector holds it. After
    // the 9, further reads must give zero, neither EE nor the bytes of the first buffer.
    reader.Init(Bytes{0x0A, 0x09, 0xEE}, 2, kRaw);
    EXPECT_EQ(reader.Length(), 2);
    EXPECT_EQ(reader.DecompressAndReadNumber<std::int32_t>(), 9);
    EXPECT_EQ(reader.DecompressAndReadNumber<std::int32_t>(), 0);
    EXPECT_EQ(reader.ReadByte(), 0);
    // A length greater than the bytes given is refused up front.
    EXPECT_THROW(reader.Init(Bytes{1}, 2, kRaw), Kavo::Shared::ArgumentOutOfRangeException);
}

TEST(Reader, EnumsByUnderlyingWidth) {
    // One raw byte for Tiny, two raw bytes for Small, then tag 11 and eight bytes for Wide: 12 in
    // all.
    Reader reader(Bytes{0xFF, 0xFE, 0xFF, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 12, kRaw);
    EXPECT_EQ(reader.DecompressAndReadEnum<Tiny>(), Tiny::MinusOne);
    EXPECT_EQ(reader.DecompressAndReadEnum<Small>(), Small::MinusTwo);
    EXPECT_EQ(reader.DecompressAndReadEnum<Wide>(), Wide::Top);
}

TEST(ReaderWriter, StackComesBackInTheWritersOrder) {
    std::stack<std::string> stack;
    for (const char* text : {"bottom", "middle", "top"})
        stack.push(text);
    Writer writer(kRaw);
    // The elements go out from the top, so the reader has to reverse them; pushing them as they
    // arrive would leave "bottom" on top.
    writer.Write(stack);
    const Bytes bytes = writer.ToBytes();
    Reader reader(bytes, static_cast<std::int32_t>(bytes.size()), kRaw);
    std::optional<std::stack<std::string>> back = reader.ReadStack<std::string>();
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, stack);
}

TEST(ReaderWriter, CommonValuesRoundTripThroughTheDispatch) {
    Writer writer(kRaw);
    writer.WriteCommonVal(KavoTest::SampleRecord());
    // Declared as Object, but written in the form of the string it holds, which is why it can be
    // read back below as a plain string.
    writer.WriteCommonVal(TypeOf<Object>(), Object::Box(std::string("boxed")));
    // 1 << 40 does not fit 32 bits, so the array mixes a short payload with a 64-bit one.
    writer.Write(Array<std::int64_t>{-5, 1LL << 40});
    const Bytes bytes = writer.ToBytes();
    Reader reader(bytes, static_cast<std::int32_t>(bytes.size()), kRaw);
    // The caller names each type, so the reads must follow the order of the writes; the end check
    // then shows that no byte was left over.
    EXPECT_EQ(reader.ReadCommonVal<KavoTest::Record>(), KavoTest::SampleRecord());
    EXPECT_EQ(reader.ReadCommonVal<std::string>(), "boxed");
    EXPECT_EQ(reader.ReadArray<std::int64_t>(), (Array<std::int64_t>{-5, 1LL << 40}));
    EXPECT_TRUE(reader.EndOfReader());
}

} // namespace
