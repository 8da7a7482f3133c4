/*
 * Fixes the exact text VorexJSON::Serialize produces, from absent values and containers through
 * strings and numbers to nested records. Records describe themselves through Fields(), and the
 * writer goes through those members in order, applying the same value rules at each depth. The
 * expected texts contain no added white space, so any formatting change shows up here.
 */
#include "framework/core/json/VorexJSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace Vorex::Core;

namespace {

// Being an aggregate, it can be filled from braces in member order, as the record test does. The
// grade member shows that a char is written as quoted text and not as a number.
struct Entry {
    std::string name;
    std::vector<int> ids;
    bool on = false;
    char grade = 'a';
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(Entry, name), PLATFORM_JSON_FIELD(Entry, ids),
                               PLATFORM_JSON_FIELD(Entry, on), PLATFORM_JSON_FIELD(Entry, grade));
    }
};

struct Holder {
    std::optional<std::string> label;
    std::vector<Entry> entries;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(Holder, label), PLATFORM_JSON_FIELD(Holder, entries));
    }
};

} // namespace

TEST(VorexJSONWriterTest, NoValueListsAndMapsInOrder) {
    EXPECT_EQ(VorexJSON::Serialize(nullptr), "null");
    // A typed pointer that is null is written as null, like the bare nullptr.
    const int* none = nullptr;
    EXPECT_EQ(VorexJSON::Serialize(none), "null");
    EXPECT_EQ(VorexJSON::Serialize(std::optional<int>()), "null");

    OrderedDictionary<std::string, std::vector<std::string>> tags;
    tags.Add("t1", {"a", "b"});
    tags.Add("t2", {});
    EXPECT_EQ(VorexJSON::Serialize(tags), R"({"t1":["a","b"],"t2":[]})");
    EXPECT_EQ(VorexJSON::Serialize(OrderedDictionary<std::string, int>()), "{}");
    EXPECT_EQ(VorexJSON::Serialize(std::vector<bool>{true, false}), "[true,false]");
    // Integer keys become quoted text because JSON member names are strings. The order is that of
    // std::map, so -1 comes before 2.
    EXPECT_EQ(VorexJSON::Serialize(std::map<int, char>{{2, 'x'}, {-1, '"'}}), R"({"-1":"\"","2":"x"})");
}

TEST(VorexJSONWriterTest, EscapesSevenCharactersOnly) {
    // The vertical tab and the UTF-8 bytes go out raw; quote, backslash and tab are escaped.
    EXPECT_EQ(VorexJSON::Serialize(std::string("\"\\\t\v\xC3\xA9")), "\"\\\"\\\\\\t\v\xC3\xA9\"");
    // The slash and the control character 0x01 are also left as they are.
    EXPECT_EQ(VorexJSON::Serialize(std::string("\b\f\n\r/\x01")), "\"\\b\\f\\n\\r/\x01\"");
    EXPECT_EQ(VorexJSON::Serialize("literal"), "\"literal\"");
    // A single char32_t is encoded as UTF-8, here two bytes, and quoted.
    EXPECT_EQ(VorexJSON::Serialize(U'\u00e9'), "\"\xC3\xA9\"");
}

TEST(VorexJSONWriterTest, NumberFormats) {
    struct Case {
        std::string written;
        std::string expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // A float gets up to nine significant digits and a double up to seventeen, without trailing
    // zeros. Exponent form starts when the whole part needs more digits than that, so 1e16 is
    // written out and 1e17 is not, or when the exponent falls below -4, as with 0.0001f, whose
    // nearest float is slightly under 1E-04. std::int8_t is written as a number, not as a
    // character.
    const std::vector<Case> cases = {
        {VorexJSON::Serialize(0.1f), "0.100000001"},
        {VorexJSON::Serialize(0.1), "0.10000000000000001"},
        {VorexJSON::Serialize(1e10f), "1E+10"},
        {VorexJSON::Serialize(1.0f), "1"},
        {VorexJSON::Serialize(0.0001f), "9.99999975E-05"},
        {VorexJSON::Serialize(0.001f), "0.00100000005"},
        {VorexJSON::Serialize(123456789.0f), "123456792"},
        {VorexJSON::Serialize(1e9f), "1E+09"},
        {VorexJSON::Serialize(-2.5), "-2.5"},
        {VorexJSON::Serialize(1e16), "10000000000000000"},
        {VorexJSON::Serialize(1e17), "1E+17"},
        {VorexJSON::Serialize(1.5e-300), "1.5000000000000001E-300"},
        {VorexJSON::Serialize(0.0f), "0"},
        {VorexJSON::Serialize(std::nanf("")), "NaN"},
        {VorexJSON::Serialize(inf), "Infinity"},
        {VorexJSON::Serialize(-inf), "-Infinity"},
        {VorexJSON::Serialize(0.1L), "0.1"},
        {VorexJSON::Serialize(1e20L), "1E+20"},
        {VorexJSON::Serialize(-5), "-5"},
        {VorexJSON::Serialize(std::int8_t{-128}), "-128"},
        {VorexJSON::Serialize(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {VorexJSON::Serialize(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.written, c.expected);
}

TEST(VorexJSONWriterTest, RecordsInFieldOrderWithoutWhiteSpace) {
    Holder h;
    // The label stays unset and is written as null, not left out. The space in "a b" is content
    // and is kept.
    h.entries = {{"a b", {1, 2}, true, 'z'}, {"", {}, false, 'a'}};
    EXPECT_EQ(VorexJSON::Serialize(h), R"({"label":null,"entries":[{"name":"a b","ids":[1,2],"on":true,"grade":"z"},)"
                                       R"({"name":"","ids":[],"on":false,"grade":"a"}]})");
}
