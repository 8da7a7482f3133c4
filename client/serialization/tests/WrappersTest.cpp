// The 45 built-in wrappers: every basic type, its array and its list round-trip a table of values with null,
// empty and extreme ones, through the serializer's dispatch (which must find the wrapper first), and the
// wrappers' own byte forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "client/serialization/codec/BuiltInWrappers.h"
#include "client/serialization/codec/Deserializer.h"
#include "client/serialization/codec/Serializer.h"
#include "client/serialization/codec/WrapperManifest.h"
#include "platform/testing/FreshProcess.h"

namespace {

using namespace Kavo::Serialization;
using Bytes = std::vector<std::uint8_t>;

// The byte tests compare with literal bytes, so they need the output uncompressed.
constexpr auto kRaw = CompressOption::NoCompression;

class WrappersTest : public ::testing::Test {
protected:
    // The wrapper registry is reached through static calls and shared by the tests, so the reset
    // runs on both sides of each one.
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

template <class T> void ExpectRoundTrip(const T& value, const char* what) {
    SCOPED_TRACE(what);
    IKavoWrapper<>* wrapper = nullptr;
    // Checked first, because a round trip alone would not tell that the type has no wrapper. A
    // failure leaves this helper only; the caller goes on to its next value.
    ASSERT_TRUE(WrapperManifest::TryGetWrapper(TypeOf<T>(), wrapper)) << TypeOf<T>()->FullName();
    for (CompressOption option : {kRaw, CompressOption::Zlib}) {
        const Bytes bytes = Serializer::Serialize(value, option);
        // Compares with ==, so a table can't hold NaN, which is unequal to itself.
        EXPECT_EQ(Deserializer::Deserialize<T>(bytes, option), value) << TypeOf<T>()->FullName();
    }
}

// The scalar, the array and the list of E over `values`, plus the empty and null containers.
template <class E> void ExpectTriple(const std::vector<E>& values) {
    // For bool the vector yields a temporary, whose life the const reference extends.
    for (const E& value : values)
        ExpectRoundTrip(value, "scalar");
    ExpectRoundTrip(Array<E>(values), "array");
    ExpectRoundTrip(values, "list");
    // The optional keeps empty and null apart: this one must come back engaged with no elements,
    // the disengaged ones below as nullopt.
    ExpectRoundTrip(std::optional<Array<E>>(Array<E>{}), "empty array");
    ExpectRoundTrip(std::optional<std::vector<E>>(std::vector<E>{}), "empty list");
    ExpectRoundTrip(std::optional<Array<E>>(), "null array");
    ExpectRoundTrip(std::optional<std::vector<E>>(), "null list");
}

// For integer types. For floating-point types min() is the smallest positive normal value and not
// the lowest, so their tables are written out by the caller.
template <class E> std::vector<E> Extremes() {
    return {E{}, std::numeric_limits<E>::min(), std::numeric_limits<E>::max(), static_cast<E>(1)};
}

TEST_F(WrappersTest, EveryBuiltInWrapperRoundTrips) {
    ExpectTriple(Extremes<std::uint8_t>());
    ExpectTriple(Extremes<std::int8_t>());
    ExpectTriple(Extremes<std::int16_t>());
    ExpectTriple(Extremes<std::uint16_t>());
    ExpectTriple(Extremes<std::int32_t>());
    ExpectTriple(Extremes<std::uint32_t>());
    ExpectTriple(Extremes<std::int64_t>());
    ExpectTriple(Extremes<std::uint64_t>());
    ExpectTriple(std::vector<float>{0.0f, -0.0f, std::numeric_limits<float>::lowest(),
                                    std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()});
    ExpectTriple(
        std::vector<double>{0.0, std::numeric_limits<double>::max(), -std::numeric_limits<double>::infinity(), 1e-300});
    ExpectTriple(std::vector<Decimal>{Decimal{}, Decimal::FromParts(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, true, 0),
                                      Decimal::FromParts(15, 0, 0, false, 1)});
    // The 300-character string has a length that does not fit in one byte.
    ExpectTriple(std::vector<std::string>{"", "abc", std::string(300, 'z'), "\xE2\x82\xAC \xF0\x9F\x98\x80"});
    ExpectTriple(std::vector<char16_t>{u'\0', u'A', u'\xFFFF'});
    ExpectTriple(std::vector<bool>{false, true});
    // An OLE Automation date counts days, with the time of day as the fraction, so the last value
    // falls at noon.
    ExpectTriple(std::vector<DateTime>{DateTime{}, Format::FromOADate(-657434.0), Format::FromOADate(2958465.99999999),
                                       Format::FromOADate(36526.5)});
    // Tested apart, since ExpectTriple takes plain values and has no null scalar.
    ExpectRoundTrip(std::optional<std::string>(), "null string");
}

TEST_F(WrappersTest, ByteForms) {
    // After the presence byte and the count, each int has a leading byte of its own and then as
    // many bytes as it needs: 1 and -1 take one, 300 (0x012C) takes two, low byte first.
    EXPECT_EQ(Serializer::Serialize(Array<std::int32_t>{1, -1, 300}, kRaw),
              (Bytes{0x01, 0x0A, 0x03, 0x0A, 0x01, 0x0B, 0xFF, 0x0D, 0x2C, 0x01}));
    // Null is the single byte 0, with no count after it.
    EXPECT_EQ(Serializer::Serialize(std::optional<Array<std::int32_t>>(), kRaw), Bytes{0x00});
    EXPECT_EQ(Deserializer::Deserialize<std::optional<Array<std::int32_t>>>(Bytes{0x00}, kRaw), std::nullopt);
    // Fixed-width elements are one block, in the element's own bytes.
    EXPECT_EQ(Serializer::Serialize(Array<std::int16_t>{1, -2}, kRaw),
              (Bytes{0x01, 0x0A, 0x02, 0x01, 0x00, 0xFE, 0xFF}));
    // Each bool takes a whole byte, although std::vector<bool> may pack its elements as bits in
    // memory.
    EXPECT_EQ(Serializer::Serialize(std::vector<bool>{true, false}, kRaw), (Bytes{0x01, 0x0A, 0x02, 0x01, 0x00}));
    // Presence then the end of data: an empty array.
    EXPECT_EQ(Deserializer::Deserialize<std::optional<Array<float>>>(Bytes{0x01}, kRaw), Array<float>{});
}

TEST_F(WrappersTest, StringListsKeepNullElements) {
    const std::vector<std::optional<std::string>> list{"a", std::nullopt, ""};
    const Bytes bytes = Serializer::Serialize(list, kRaw);
    // After the count of 3, "a" is a presence byte, a length of 2 in bytes and 61 00. The null
    // element is a lone 00, while the empty string is present with length 0.
    EXPECT_EQ(bytes, (Bytes{0x01, 0x0A, 0x03, 0x01, 0x0A, 0x02, 0x61, 0x00, 0x00, 0x01, 0x0A, 0x00}));
    EXPECT_EQ(Deserializer::Deserialize<std::vector<std::optional<std::string>>>(bytes, kRaw), list);
    // The same bytes read as plain strings: the null one becomes empty.
    EXPECT_EQ(Deserializer::Deserialize<std::vector<std::string>>(bytes, kRaw),
              (std::vector<std::string>{"a", "", ""}));
}

TEST_F(WrappersTest, RegistryHoldsTheBuiltInsOnly) {
    // 45 built-ins and the two containers of strings that may be null.
    EXPECT_EQ(WrapperManifest::Count(), WrapperManifest::BuiltInCount + 2);
    EXPECT_THROW(WrapperManifest::AddWrapper(TypeOf<std::int32_t>(), std::make_shared<LongWrapper>()),
                 Kavo::Shared::ArgumentException);
    IKavoWrapper<>* wrapper = nullptr;
    // The refused call must not have replaced the entry: int32 still leads to its first wrapper,
    // told by its runtime type.
    ASSERT_TRUE(WrapperManifest::TryGetWrapper(TypeOf<std::int32_t>(), wrapper));
    EXPECT_NE(dynamic_cast<IntWrapper*>(wrapper), nullptr);
}

} // namespace
