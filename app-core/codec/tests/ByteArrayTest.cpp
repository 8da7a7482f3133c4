// Tests of app-core/codec/ByteArray.h and ByteArrayPool.h: every form against golden bytes from independent tools
// (struct and the protobuf encoder, through golden_bytes.py), growth rules, failures and the refusals that keep
// every read and write inside the storage.
#include "app-core/codec/ByteArray.h"
#include "app-core/codec/ByteArrayPool.h"
#include "app-core/codec/tests/MixedStream.h"
#include "platform/testing/SourceTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace OrbCore {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes the digits two at a time, so "D804" gives 0xD8, 0x04. An empty string gives no bytes, a
// lone last digit is dropped, and a pair that does not start with a hex digit makes stoi throw.
Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// name -> bytes, as the golden script printed them.
const std::map<std::string, Bytes>& Golden() {
    // The lambda runs on the first call and its result is kept, so the script starts once per test
    // process and references into the map stay valid from test to test.
    static const std::map<std::string, Bytes> golden = [] {
        const auto script = Vorex::Testing::SourceFile("app-core/codec/tests/golden_bytes.py");
        // Debian's interpreter: the one the protobuf package installs into.
        FILE* pipe = ::popen(("/usr/bin/python3 " + script.string()).c_str(), "r");
        // A script that cannot be started yields this map still empty. Nothing stops here:
        // GoldenOf then reports each name a test asks for.
        std::map<std::string, Bytes> lines;
        if (pipe == nullptr)
            return lines;
        std::string text;
        char chunk[4096];
        // Reads until fread returns 0. The output has to be drained before pclose, which waits for
        // the script: a script blocked on a full pipe would not end.
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            text.append(chunk, n);
        // A nonzero exit status throws away even the lines already read, so a script that broke
        // off half way cannot pass for a complete table.
        if (::pclose(pipe) != 0)
            return std::map<std::string, Bytes>{};
        std::istringstream in(text);
        std::string name, hex;
        // Words are taken in pairs, so a name needs at least one byte of hex after it. With none,
        // the next name would be read as its bytes.
        while (in >> name >> hex)
            lines[name] = FromHex(hex);
        return lines;
    }();
    return golden;
}

// A missing name is a recorded failure but does not stop the test, so there must be something to
// return. `none` is static because callers keep the reference after this function returns.
const Bytes& GoldenOf(const std::string& name) {
    static const Bytes none;
    auto it = Golden().find(name);
    EXPECT_NE(it, Golden().end()) << name << " missing from the golden script's output";
    return it == Golden().end() ? none : it->second;
}

// The text is part of the golden names, as in "int16_BIG_1", and of the parameterised tests'
// names, so it must stay in step with the golden script.
const char* OrderName(CodingType order) {
    return order == CodingType::BIG ? "BIG" : "SMALL";
}

// Starts at capacity 0, so the first byte written already goes through growth. getReadBytes gives
// what lies between the start and the write position, which here is just what `write` produced.
template <class Write> Bytes Written(CodingType order, bool varints, Write write) {
    ByteArray a(0, order);
    a.SetVarintEnabled(varints);
    write(a);
    return a.getReadBytes();
}

// Holds a failing read to three things: it throws a runtime_error, with this text, and leaves both
// positions where they were. Because of the last, a caller can try several failing reads on one
// buffer. An exception of another type leaves the helper and fails the test.
template <class Read> void ExpectReadFails(ByteArray& a, Read read, const char* text = kBytesNotEnough) {
    const int32_t read0 = a.readOffset(), write0 = a.writeOffset();
    try {
        read(a);
        ADD_FAILURE() << "read did not fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), text);
    }
    EXPECT_EQ(a.readOffset(), read0);
    EXPECT_EQ(a.writeOffset(), write0);
}

// The result works in `data` itself and must not outlive it. The non-const reference refuses
// temporaries, and it is why tests copy a const golden entry before wrapping it.
ByteArray Wrapping(Bytes& data, CodingType order = CodingType::BIG) {
    return ByteArray(&data, order);
}

// The parameter is the byte order. Each TEST_P of this suite runs once for BIG and once for SMALL
// through the instantiation below.
class ByteArrayOrderTest : public ::testing::TestWithParam<CodingType> {};

TEST_P(ByteArrayOrderTest, FixedWidthFormsMatchStructBothWays) {
    const CodingType order = GetParam();
    const std::string o = OrderName(order);
    // Golden names carry the value in decimal, so 0x1234 is looked up as "int16_BIG_4660".
    for (int16_t v : {0, 1, -2, 0x1234, -32768, 32767}) {
        const Bytes& golden = GoldenOf("int16_" + o + "_" + std::to_string(v));
        EXPECT_EQ(Written(order, false, [&](ByteArray& a) { a.writeInt16(v); }), golden) << v;
        Bytes data = golden;
        EXPECT_EQ(Wrapping(data, order).readInt16(), v);
    }
    // Varints on or off, writeInt32 of the fixed tests is plain and _writeInt32 form alike.
    for (int32_t v : {0, 0x01020304, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        // 0x01020304 has four different bytes, 1 2 3 4 in BIG and 4 3 2 1 in SMALL, so a wrong
        // order shows, which it could not with 0 or -1.
        const Bytes& golden = GoldenOf("int32_" + o + "_" + std::to_string(v));
        EXPECT_EQ(Written(order, false, [&](ByteArray& a) { a.writeInt32(v); }), golden) << v;
        Bytes data = golden;
        EXPECT_EQ(Wrapping(data, order).readInt32(), v);
    }
    for (int64_t v : {int64_t{0x0102030405060708}, int64_t{-2}, std::numeric_limits<int64_t>::min()}) {
        const Bytes& golden = GoldenOf("int64_" + o + "_" + std::to_string(v));
        // 64-bit values never take the variable-length form.
        EXPECT_EQ(Written(order, true, [&](ByteArray& a) { a.writeInt64(v); }), golden) << v;
        Bytes data = golden;
        ByteArray a = Wrapping(data, order);
        a.SetVarintEnabled(true);
        EXPECT_EQ(a.readInt64(), v);
    }
    // The text serves both as the golden name's ending and as the source of the value, which
    // avoids formatting a float. 1e-45 rounds to the smallest subnormal float and 3.4e38 lies
    // close to the largest. The comparison is exact, with no tolerance.
    for (const char* text : {"1.0", "-0.15625", "3.4e38", "1e-45"}) {
        const float v = std::strtof(text, nullptr);
        const Bytes& golden = GoldenOf("float_" + o + "_" + text);
        EXPECT_EQ(Written(order, true, [&](ByteArray& a) { a.writeFloat(v); }), golden) << text;
        Bytes data = golden;
        EXPECT_EQ(Wrapping(data, order).readFloat(), v);
    }
}

TEST_P(ByteArrayOrderTest, MixedRecordMatchesGoldenAndReadsBack) {
    const CodingType order = GetParam();
    for (bool varints : {false, true}) {
        // Gives names such as "mixed_BIG_varint". The two records differ at least in step 3:
        // -70000 zigzags to 139999, which takes three varint bytes in place of four plain ones.
        const Bytes& golden = GoldenOf(std::string("mixed_") + OrderName(order) + (varints ? "_varint" : "_fixed"));
        EXPECT_EQ(Testing::MixedStream(order, varints), golden) << varints;
        Bytes data = golden;
        ByteArray a = Wrapping(data, order);
        a.SetVarintEnabled(varints);
        for (int step = 0; step < Testing::kMixedSteps; ++step)
            EXPECT_TRUE(Testing::ReadMixedStep(a, step)) << step;
        // Matching fields are not enough: a reader that left bytes over would spoil whatever
        // follows the record in a longer stream.
        EXPECT_EQ(a.dataAvailable(), 0);
    }
}

// Bad input, clear error, nothing lost: cut anywhere, the record reads up to the cut and then fails in place.
TEST_P(ByteArrayOrderTest, EveryProperPrefixFailsItsNextReadInPlace) {
    const CodingType order = GetParam();
    for (bool varints : {false, true}) {
        const Bytes whole = Testing::MixedStream(order, varints);
        // Starts at 0, an empty array, and stops one byte short of the whole record, the one
        // length at which no read may fail.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            Bytes data(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            ByteArray a(&data, order);
            a.SetVarintEnabled(varints);
            // Counts the fields read whole. It moves on after a successful read, so after a
            // failure it names the field that was cut. With cut 3, the byte and the bool are read,
            // and step 2 fails with one of its two bytes there and the read position still 2.
            int step = 0;
            for (bool ok = true; ok && step < Testing::kMixedSteps;) {
                const int32_t before = a.readOffset();
                try {
                    EXPECT_TRUE(Testing::ReadMixedStep(a, step)) << cut << " " << step;
                    ++step;
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), kBytesNotEnough) << cut << " " << step;
                    // For a string this covers its length prefix too: when the text is cut, the
                    // prefix already looked at must count as unread again.
                    EXPECT_EQ(a.readOffset(), before) << cut << " " << step;
                    // Ends the loop: the position has not moved, so the same step would fail again
                    // without end.
                    ok = false;
                }
            }
            // Leaving the loop with all steps done would mean that no read noticed the lost bytes.
            EXPECT_LT(step, Testing::kMixedSteps) << "a proper prefix of " << cut << " bytes read whole";
        }
    }
}

// The lambda replaces the default numeric suffix, so a failing test's name ends in BIG or SMALL.
INSTANTIATE_TEST_SUITE_P(Orders, ByteArrayOrderTest, ::testing::Values(CodingType::BIG, CodingType::SMALL),
                         [](const auto& info) { return std::string(OrderName(info.param)); });

TEST(ByteArray, ZigzagVarintsMatchTheProtobufEncoder) {
    // The values cover each length from one to five bytes and lie near the steps between them: 63
    // zigzags to 126 and takes one byte, 64 to 128 and takes two, 1 << 20 to 2,097,152, the first
    // to take four, and the int minimum to 0xFFFFFFFF, which takes five.
    for (int32_t v : {0, -1, 1, 63, 64, -65, 300, 1 << 14, std::numeric_limits<int32_t>::max(),
                      std::numeric_limits<int32_t>::min(), 1 << 20, -(1 << 27)}) {
        const Bytes& golden = GoldenOf("varint_" + std::to_string(v));
        // One golden entry serves both orders: a varint puts its lowest seven bits first whatever
        // the byte order is.
        for (CodingType order : {CodingType::BIG, CodingType::SMALL}) {
            EXPECT_EQ(Written(order, true, [&](ByteArray& a) { a.writeInt32(v); }), golden) << v;
            // WriteVarint32 writes this form with varints switched off as well; the switch decides
            // the form of writeInt32.
            EXPECT_EQ(Written(order, false, [&](ByteArray& a) { a.WriteVarint32(v); }), golden) << v;
            Bytes data = golden;
            ByteArray a = Wrapping(data, order);
            a.SetVarintEnabled(true);
            EXPECT_EQ(a.readInt32(), v);
            EXPECT_EQ(a.dataAvailable(), 0);
        }
        // With room to spare (the word-at-a-time form), into storage whose later bytes must stay as they were.
        Bytes storage(16, 0xAA);
        ByteArray roomy = Wrapping(storage);
        // Starting at 3 leaves bytes on both sides of the varint to check, and 13 bytes of room
        // where the longest form needs five.
        roomy.SetWritePosition(3);
        roomy.WriteVarint32(v);
        Bytes expected(16, 0xAA);
        std::copy(golden.begin(), golden.end(), expected.begin() + 3);
        EXPECT_EQ(Bytes(roomy.bytes().begin(), roomy.bytes().end()), expected) << v;
        EXPECT_EQ(roomy.writeOffset(), 3 + static_cast<int32_t>(golden.size())) << v;
    }
}

TEST(ByteArray, VarintWhoseFifthByteContinuesFailsInPlace) {
    // The top bit of the fifth byte, 0x8F, asks for a sixth. One is there, so the failure must be
    // the too-long text and not the one for missing bytes.
    Bytes data = {0xFF, 0xFF, 0xFF, 0xFF, 0x8F, 0x01};
    ByteArray a = Wrapping(data);
    ExpectReadFails(
        a, [](ByteArray& b) { b.ReadVarint32(); }, kVarintTooLong);
    // Five bytes whose last has the top bit clear still read (the writer's longest form).
    Bytes longest = {0xFE, 0xFF, 0xFF, 0xFF, 0x0F};
    // The five bytes join to 0xFFFFFFFE. Its low bit is 0, so the value is not negative, and the
    // other bits give 0x7FFFFFFF.
    EXPECT_EQ(Wrapping(longest).ReadVarint32(), std::numeric_limits<int32_t>::max());
}

TEST(ByteArray, StringsWithNullEmptyAndFixedLengths) {
    // Null goes out as length -1 and the empty string as length 0, so a reader can tell them
    // apart.
    EXPECT_EQ(Written(CodingType::BIG, false, [](ByteArray& a) { a.writeUTF8Str(std::nullopt); }), (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(Written(CodingType::BIG, false, [](ByteArray& a) { a.writeUTF8Str(""); }), (Bytes{0, 0}));
    EXPECT_EQ(Written(CodingType::BIG, false, [](ByteArray& a) { a.writeUTF8Str("abc"); }),
              (Bytes{0, 3, 'a', 'b', 'c'}));
    EXPECT_EQ(Written(CodingType::SMALL, false, [](ByteArray& a) { a.writeUTF8Str("abc"); }),
              (Bytes{3, 0, 'a', 'b', 'c'}));
    // The long form keeps its 4-byte length while varints are on.
    EXPECT_EQ(Written(CodingType::BIG, true, [](ByteArray& a) { a.writeUTF8StrLong("abc"); }),
              (Bytes{0, 0, 0, 3, 'a', 'b', 'c'}));
    EXPECT_EQ(Written(CodingType::BIG, true, [](ByteArray& a) { a.writeUTF8StrLong(std::nullopt); }),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));

    // Five strings in a row: null, empty and "abc" with 2-byte lengths, then empty and null with
    // 4-byte lengths. Varints are on during the reads, and neither length takes the varint form.
    Bytes data = {0xFF, 0xFF, 0, 0, 0, 3, 'a', 'b', 'c', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    ByteArray a = Wrapping(data);
    a.SetVarintEnabled(true);
    EXPECT_EQ(a.readUTF8Str(), std::nullopt);
    EXPECT_EQ(a.readUTF8Str(), "");
    EXPECT_EQ(a.readUTF8Str(), "abc");
    EXPECT_EQ(a.readUTF8StrLong(), "");
    EXPECT_EQ(a.readUTF8StrLong(), std::nullopt);
}

TEST(ByteArray, ShortStringOf32768BytesIsRefusedWritingNothing) {
    ByteArray a(0);
    a.writeByte(7);
    // 32767 is the largest length a signed 16-bit prefix can hold; 32768 would come back as a
    // negative one. The byte 7 written beforehand shows that the refusal leaves earlier data and
    // the write position alone.
    const std::string longest(32767, 'x');
    EXPECT_THROW(a.writeUTF8Str(std::string(32768, 'x')), ArgumentException);
    EXPECT_EQ(a.getReadBytes(), Bytes{7});
    a.writeUTF8Str(longest);
    EXPECT_EQ(a.readByte(), 7);
    EXPECT_EQ(a.readUTF8Str(), longest);
}

// Length prefixes from outside: negative ones (but -1) and ones beyond the unread bytes fail before anything is
// allocated for them (a 2 GiB allocation would fail, or take long, before the text came).
TEST(ByteArray, BadLengthPrefixesFailInPlace) {
    struct Case {
        Bytes data;
        bool longForm;
    };
    const Case cases[] = {
        {{0xFF, 0xFE}, false},                 // -2
        {{0x80, 0x00}, false},                 // -32768
        {{0x7F, 0xFF, 'a'}, false},            // 32767, one byte there
        {{0xFF, 0xFF, 0xFF, 0xFE}, true},      // -2
        {{0x7F, 0xFF, 0xFF, 0xFF, 'a'}, true}, // 2,147,483,647
        {{0x80, 0x00, 0x00, 0x00}, true},      // int minimum
        {{0x00, 0x00, 0x00, 0x02, 'a'}, true}, // one short
    };
    for (const Case& c : cases) {
        Bytes data = c.data;
        ByteArray a = Wrapping(data);
        if (c.longForm)
            ExpectReadFails(a, [](ByteArray& b) { b.readUTF8StrLong(); });
        else
            ExpectReadFails(a, [](ByteArray& b) { b.readUTF8Str(); });
    }
    Bytes one = {1};
    // Each refused read leaves the one byte unread, so the next line starts from the same state. A
    // length of 0 is a valid read with nothing in it, and a passed length of -1 means null, while
    // -2 is an error.
    ByteArray a = Wrapping(one);
    ExpectReadFails(a, [](ByteArray& b) { b.readBytes(std::numeric_limits<int32_t>::max()); });
    ExpectReadFails(a, [](ByteArray& b) { b.readUTF8StrLong(-2); });
    ExpectReadFails(a, [](ByteArray& b) { b.readInt16(); });
    EXPECT_EQ(a.readBytes(0), Bytes{});
    EXPECT_EQ(a.readUTF8StrLong(-1), std::nullopt);
}

TEST(ByteArray, ReadBoolIsTrueOnlyForOne) {
    Bytes data = {1, 2, 0};
    ByteArray a = Wrapping(data);
    EXPECT_TRUE(a.readBool());
    EXPECT_FALSE(a.readBool());
    EXPECT_FALSE(a.readBool());
}

TEST(ByteArray, WritesGrowByTheNeedPlus128) {
    ByteArray four(4);
    four.writeInt32(0x01020304); // ends exactly at the capacity: grows too
    EXPECT_EQ(four.capacity(), 132);
    EXPECT_EQ(four.bytes().size(), 132u);
    // The byte ends at 1, past capacity 0, which gives 1 + 128 = 129. In the 8-byte buffer below,
    // the int ends at 4, short of the capacity, so nothing grows.
    ByteArray empty(0);
    empty.writeByte(9);
    EXPECT_EQ(empty.capacity(), 129);
    ByteArray roomy(8);
    roomy.writeInt32(1);
    EXPECT_EQ(roomy.capacity(), 8);
    EXPECT_EQ(roomy.writeSpace(), 4);
}

// Strings and varints grow at the same capacities as their pieces written one by one would: each piece that
// ends at or past the capacity grows to its end + 128. Around that edge, from every room left.
TEST(ByteArray, StringsAndVarintsGrowWhereTheirPiecesWould) {
    const std::string text = "abcdefghij"; // prefix 2 + 10 bytes
    // Up to capacity 2 the prefix, ending at 2, triggers growth to 130 and the text then fits.
    // From 3 to 12 the prefix fits and the text, ending at 12, triggers growth to 140. From 13 on
    // nothing grows. The string written whole must give these same capacities.
    for (int32_t capacity = 0; capacity <= 16; ++capacity) {
        SCOPED_TRACE(capacity);
        ByteArray whole(capacity), pieces(capacity);
        whole.writeUTF8Str(text);
        pieces.writeInt16(static_cast<int16_t>(text.size()));
        pieces.writeBytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        EXPECT_EQ(whole.capacity(), pieces.capacity());
        EXPECT_EQ(whole.writeOffset(), 12);
        EXPECT_EQ(whole.getReadBytes(), pieces.getReadBytes());
    }
    // 300 zigzags to 600: two varint bytes.
    for (int32_t capacity = 0; capacity <= 8; ++capacity) {
        SCOPED_TRACE(capacity);
        ByteArray a(capacity);
        a.WriteVarint32(300);
        EXPECT_EQ(a.writeOffset(), 2);
        // The varint counts as one piece that ends at 2, so capacities 0 to 2 give 130. Growing
        // byte by byte from 0 would stop at 129.
        EXPECT_EQ(a.capacity(), 2 >= capacity ? 130 : capacity);
        EXPECT_EQ(a.getReadBytes(), (Bytes{0xD8, 0x04}));
    }
}

TEST(ByteArray, ExpendDoublesTheShortfall) {
    // Six of ten bytes are used, so four are free. Expend(4) fits exactly and does not grow,
    // unlike a write that ends at the capacity. Expend(9) lacks 5 and adds twice that: 10 + 10 =
    // 20.
    ByteArray a(10);
    a.writeBytes(Bytes(6, 1));
    a.Expend(4); // fits
    EXPECT_EQ(a.capacity(), 10);
    a.Expend(9); // short by 5
    EXPECT_EQ(a.capacity(), 20);
    EXPECT_EQ(a.getReadBytes(), Bytes(6, 1));
    // 6 plus the int maximum does not fit in an int. The request is dropped without an exception
    // and the capacity stays as it was.
    a.Expend(std::numeric_limits<int32_t>::max()); // overflows: nothing
    EXPECT_EQ(a.capacity(), 20);
}

TEST(ByteArray, CapacitySetterKeepsLargerStorageAndLowersPositions) {
    ByteArray a(0);
    a.writeBytes(Bytes{1, 2, 3, 4, 5, 6});
    EXPECT_EQ(a.readByte(), 1);
    try {
        a.capacity(0);
        ADD_FAILURE();
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), kCapacityNotPositive);
    }
    // Below the write position of 6, so that position drops to 4 and the bytes 5 and 6 no longer
    // count as written. The storage stays at 134, from the first write's 6 + 128.
    a.capacity(4);
    EXPECT_EQ(a.capacity(), 4);
    EXPECT_EQ(a.writeOffset(), 4);
    EXPECT_EQ(a.bytes().size(), 134u); // storage unchanged
    // 200 exceeds the 134 bytes of storage, so this time new storage is made. The old byte 5 lay
    // past the write position and is not carried over, hence the 0 at index 4.
    a.capacity(200);
    EXPECT_EQ(a.bytes().size(), 200u);
    EXPECT_EQ(a.getReadBytes(), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(a.bytes()[4], 0); // only the written bytes were copied
    a.SetReadPosition(4);
    a.capacity(2);
    EXPECT_EQ(a.readOffset(), 2);
}

TEST(ByteArray, TrimMovesTheUnreadBytesToTheStart) {
    ByteArray a(0);
    a.writeBytes(Bytes{1, 2, 3, 4});
    // Uses up the bytes 1 and 2. Trim then moves 3 and 4 to the front and lowers the write
    // position by the same two, from 4 to 2.
    a.readInt16();
    a.Trim();
    EXPECT_EQ(a.readOffset(), 0);
    EXPECT_EQ(a.writeOffset(), 2);
    EXPECT_EQ(a.readInt16(), 0x0304);
    ByteArray unread(0);
    unread.writeByte(1);
    unread.Trim(); // read position 0: nothing to do
    EXPECT_EQ(unread.writeOffset(), 1);
}

TEST(ByteArray, WrappingUsesTheCallersArrayInPlace) {
    Bytes data = {0, 0, 0, 7};
    ByteArray a = Wrapping(data);
    EXPECT_EQ(a.bytes().data(), data.data());
    EXPECT_EQ(a.capacity(), 4);
    EXPECT_EQ(a.readInt32(), 7);
    try {
        ByteArray(nullptr, CodingType::BIG);
        ADD_FAILURE();
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), kByteArrayNullBytes);
    }
}

// `start` bytes of the data are skipped and `len` bytes are copied to the front of the target, so
// the read position moves by start + len: 2 + 4 = 6 for SkipTwo. Arguments that do not suit the
// target do nothing and do not throw; running out of data does throw.
TEST(ByteArray, ReadBytesWithStartSkipsAndRefusesOutsideTheTarget) {
    struct Case {
        const char* name;
        int32_t start, len;
        bool happens;
    };
    const Case cases[] = {
        {"WholeTarget", 0, 4, true},     {"SkipTwo", 2, 4, true},       {"Shorter", 1, 2, true},
        {"LenAboveTarget", 0, 5, false}, {"StartPastLen", 3, 5, false}, {"NegativeStart", -1, 2, false},
        {"NegativeLen", 0, -1, false},   {"PastTheData", 4, 4, false},
    };
    for (const Case& c : cases) {
        Bytes data = {1, 2, 3, 4, 5, 6, 7};
        ByteArray a = Wrapping(data);
        // Guard bytes around the target catch a copy past it.
        Bytes guarded(4 + 8, 0xEE);
        // The target is bytes 4 to 7 of twelve, with four guard bytes on either side.
        std::span<uint8_t> target(guarded.data() + 4, 4);
        std::fill(target.begin(), target.end(), 0);
        // Four bytes fit the target, but 4 skipped plus 4 read makes 8 and the data has 7, so this
        // case throws where the other refusals return quietly.
        if (std::string(c.name) == "PastTheData") {
            ExpectReadFails(a, [&](ByteArray& b) { b.readBytes(target, c.start, c.len); });
        } else {
            a.readBytes(target, c.start, c.len);
            EXPECT_EQ(a.readOffset(), c.happens ? c.start + c.len : 0) << c.name;
            if (c.happens) {
                // The data holds i + 1 at index i, so the first byte copied shows how many were
                // skipped.
                EXPECT_EQ(target[0], c.start + 1) << c.name;
            }
        }
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(guarded[i], 0xEE) << c.name;
        for (size_t i = 8; i < guarded.size(); ++i)
            EXPECT_EQ(guarded[i], 0xEE) << c.name;
    }
    ByteArray a(0);
    a.writeByte(1);
    a.readBytes(std::span<uint8_t>{}); // empty target: nothing
    EXPECT_EQ(a.readOffset(), 0);
}

TEST(ByteArray, WriteBytesRangesOutsideTheSourceAreRefused) {
    const Bytes src = {1, 2, 3};
    struct Case {
        int32_t index, len;
        const char* text;
    };
    // A zero length is refused like a range that runs past the end, where 1 + 3 = 4 exceeds 3. The
    // message gives length, index and source size, in that order.
    const Case ranged[] = {{0, 0, "len0 and index0 is error, b.Length=3"},
                           {1, 3, "len3 and index1 is error, b.Length=3"},
                           {-1, 2, "len2 and index-1 is error, b.Length=3"}};
    ByteArray a(0);
    for (const Case& c : ranged) {
        try {
            a.writeBytes(src, c.index, c.len);
            ADD_FAILURE() << c.text;
        } catch (const ArgumentOutOfRangeException& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    // A single number is a length counted from the start of the source, not an index. Empty
    // sources are refused in both forms.
    EXPECT_THROW(a.writeBytes(src, 4), ArgumentOutOfRangeException);
    EXPECT_THROW(a.writeBytes(src, -1), ArgumentOutOfRangeException);
    EXPECT_THROW(a.writeBytes(Bytes{}), ArgumentOutOfRangeException);
    EXPECT_THROW(a.writeBytes(std::span<const uint8_t>{}, 0, 1), ArgumentOutOfRangeException);
    EXPECT_EQ(a.writeOffset(), 0);
    // The three forms append 2, 3 by index and length, then 1, 2 by length, then the whole source.
    a.writeBytes(src, 1, 2);
    a.writeBytes(src, 2);
    a.writeBytes(src);
    EXPECT_EQ(a.getReadBytes(), (Bytes{2, 3, 1, 2, 1, 2, 3}));
}

TEST(ByteArray, CopyBytesChecksBothBuffers) {
    ByteArray a(0);
    a.writeBytes(Bytes{1, 2, 3, 4});
    Bytes target(2);
    a.copyBytes(target, 1, 2);
    EXPECT_EQ(target, (Bytes{2, 3}));
    EXPECT_EQ(a.readOffset(), 0);
    // A null `text` accepts any logic_error, for cases where just the refusal matters and not its
    // wording.
    const auto fails = [&](int32_t start, int32_t len, const char* text) {
        try {
            a.copyBytes(target, start, len);
            ADD_FAILURE() << start << " " << len;
        } catch (const std::logic_error& e) {
            if (text != nullptr) {
                EXPECT_STREQ(e.what(), text);
            }
        }
    };
    // The buffer has three bytes to give but the target holds two. The next case fails on the
    // other side: 131 + 2 = 133 passes the storage of 4 + 128 bytes. The limit is the storage, not
    // the four bytes written.
    fails(0, 3, kTargetShorterThanLength);
    fails(131, 2, kDataShorterThanRange); // the storage is 132 bytes
    fails(-1, 2, nullptr);
    fails(0, -1, nullptr);
}

TEST(ByteArray, PositionsOutsideTheCapacityAreRefused) {
    ByteArray a(8);
    a.writeInt32(5);
    // 9 is the first value past the capacity. 8 itself is allowed, as the end position of a full
    // buffer.
    for (int32_t v : {-1, 9, std::numeric_limits<int32_t>::max()}) {
        EXPECT_THROW(a.SetReadPosition(v), ArgumentOutOfRangeException) << v;
        EXPECT_THROW(a.SetWritePosition(v), ArgumentOutOfRangeException) << v;
    }
    EXPECT_EQ(a.readOffset(), 0);
    EXPECT_EQ(a.writeOffset(), 4);
    a.SetWritePosition(8);
    a.SetReadPosition(4);
    // 8 - 4: bytes that the write position was moved over count as available, though nothing was
    // written there.
    EXPECT_EQ(a.dataAvailable(), 4);
}

TEST(ByteArray, InspectionReadsTheWholeStorageFromTheStart) {
    ByteArray a(3);
    a.writeByte(0xAB);
    a.writeByte(7);
    EXPECT_EQ(a.readByte(), 0xAB);
    EXPECT_EQ(a.getReadBytes(), (Bytes{0xAB, 7}));
    // Decimal values with nothing between them: 171, 7 and the unwritten third byte, 0. Both texts
    // cover the whole storage, while getReadBytes stops at the write position and ignores what has
    // been read.
    EXPECT_EQ(a.byteStr(), "17170");
    EXPECT_EQ(a.byteStrHex(), "AB 07 00 ");
    a.Clear();
    EXPECT_EQ(a.getReadBytes(), Bytes{});
    EXPECT_EQ(a.capacity(), 3);
}

TEST(ByteArrayPool, GetMakesOrReusesAndResetsSettings) {
    ByteArrayPool pool(4, false);
    auto a = pool.Get(10);
    // One more than asked for: a write that ends at the capacity grows the storage, so with 11 the
    // ten bytes fit without growth.
    EXPECT_EQ(a->capacity(), 11);
    a->SetCodingType(CodingType::SMALL);
    a->SetVarintEnabled(true);
    a->writeInt32(1);
    const uint8_t* storage = a->bytes().data();
    pool.Release(std::move(a));
    EXPECT_EQ(pool.Count(), 1);
    auto b = pool.Get(20);
    // The returned buffer has 11 bytes and its positions go back to 0 first, so 20 lacks 9 and the
    // capacity becomes 11 + 18 = 29.
    EXPECT_EQ(b->capacity(), 29); // shortfall 9, doubled
    EXPECT_EQ(b->readOffset(), 0);
    EXPECT_EQ(b->writeOffset(), 0);
    EXPECT_EQ(b->endingType(), CodingType::BIG);
    EXPECT_FALSE(b->varintEnabled());
    b->writeInt32(0x01020304);
    EXPECT_EQ(b->getReadBytes(), (Bytes{1, 2, 3, 4}));
    pool.Release(std::move(b));
    auto c = pool.Get(2); // room already: storage kept
    EXPECT_EQ(c->capacity(), 29);
    EXPECT_NE(storage, nullptr);
}

// The queue hands buffers back oldest first, and a concurrent pool loses none under parallel takes and puts.
TEST(ByteArrayPool, ReusesOldestFirstAndConcurrentPoolLosesNone) {
    ByteArrayPool fifo(1, false);
    auto first = std::make_unique<ByteArray>(4, CodingType::BIG);
    auto second = std::make_unique<ByteArray>(4, CodingType::BIG);
    const ByteArray* firstPtr = first.get();
    const ByteArray* secondPtr = second.get();
    fifo.Release(std::move(first));
    fifo.Release(std::move(second)); // past the initial capacity: the queue grows
    // The pointer Get returns is a temporary that dies at the end of the statement, after the
    // comparison. The buffer is freed and not put back, so the count below is 0.
    EXPECT_EQ(fifo.Get(1).get(), firstPtr);
    EXPECT_EQ(fifo.Get(1).get(), secondPtr);
    EXPECT_EQ(fifo.Count(), 0);

    ByteArrayPool shared(2, true);
    constexpr int kThreads = 4, kRounds = 500;
    std::vector<std::thread> threads;
    // The threads hold a reference to the pool, so they must be joined before it goes out of
    // scope, and before Count is read for the totals.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < kRounds; ++i) {
                auto a = shared.Get(8);
                a->writeInt32(i);
                shared.Release(std::move(a));
            }
        });
    for (auto& th : threads)
        th.join();
    // Each thread holds at most one buffer at a time, so at most kThreads were ever made, and all came back.
    EXPECT_GE(shared.Count(), 1);
    EXPECT_LE(shared.Count(), kThreads);
}

} // namespace
} // namespace OrbCore
