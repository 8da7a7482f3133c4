/*
 * Exercises the VorexJSON readers, which take the result type as a template argument, a run-time
 * type value or a parser dedicated to one shape. The early tests fix what the lenient grammar
 * accepts, the middle ones which error and message each kind of bad input or unsupported type
 * gives. The last test feeds Serialize output back in, tying reader and writer together. MessageOf
 * and InvalidChar serve the error tests: one captures the raised message, the other builds the
 * expected one.
 */
#include "framework/core/json/VorexJSON.h"

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/base/TextFormat.h"

using namespace Vorex::Core;

namespace {

using StrDic = OrderedDictionary<std::string, std::string>;
using IntDic = OrderedDictionary<std::string, std::int32_t>;
using IntList = std::vector<std::int32_t>;
using StrList = std::vector<std::string>;

// Runs f and returns the message of the error of type E that it raises; fails the test when none is raised.
template <class E> std::string MessageOf(const std::function<void()>& f) {
    // The handler for E has to stand before the one for std::exception, because handlers are tried
    // in order and the general one would also take errors derived from it.
    try {
        f();
    } catch (const E& e) {
        // The text is copied into the returned string before the exception object goes away.
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other error: " << e.what();
        return {};
    }
    // Reached when f returns normally. ADD_FAILURE records the failure without leaving the
    // function, so a value must still be returned.
    ADD_FAILURE() << "no error";
    return {};
}

// The misplaced-character error for `c` at `position`.
std::string InvalidChar(char c, int position) {
    // Starting from a std::string makes + append c as a character. Positions count from zero: in
    // {a:b:c} the second colon is at 4.
    return std::string(VorexJSON::kInvalidCharPrefix) + c + std::string(VorexJSON::kInvalidCharAt) +
           std::to_string(position);
}

} // namespace

TEST(VorexJSONReaderTest, LenientMapGrammar) {
    // Unquoted spaces vanish while text is collected, so "1 2" becomes 12 and "a " becomes a. The
    // extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // between the template arguments.
    EXPECT_EQ((VorexJSON::DeserializeDic<std::string, std::int32_t>("{a : 1 2}")), (IntDic{{"a", 12}}));
    // Plain text before the first brace is skipped, and a second top-level object adds its entries
    // to the same map.
    EXPECT_EQ((VorexJSON::DeserializeDic<std::string, std::int32_t>("junk here {a:1} {\"b\":2}")),
              (IntDic{{"a", 1}, {"b", 2}}));
    // A comma right before the closing brace adds no entry.
    EXPECT_EQ((VorexJSON::DeserializeDic<std::string, std::int32_t>("{a:1,}")), (IntDic{{"a", 1}}));
    // A quoted number is accepted for an int, and the spaces kept by the quotes do not disturb the
    // conversion.
    EXPECT_EQ((VorexJSON::DeserializeDic<std::string, std::int32_t>("{a:\" -5 \"}")), (IntDic{{"a", -5}}));
    // Quoted text keeps its brackets and commas; the next entry is its own.
    EXPECT_EQ((VorexJSON::DeserializeDic<std::string, std::string>(R"({"a":"x[y,z","b":c})")),
              (StrDic{{"a", "x[y,z"}, {"b", "c"}}));
    // An empty quoted value is stored as no text.
    EXPECT_EQ((VorexJSON::DeserializeDic<std::string, std::string>(R"({"a":""})")), (StrDic{{"a", ""}}));
    // Values of nested shapes are read again from their collected text, so quoted spaces go at that level.
    const auto nested = VorexJSON::DeserializeDic<std::string, StrDic>(R"({"o":{"k":"x y"},"p":{}})");
    // A fatal check, so the look-ups below do not run on a map of the wrong size.
    ASSERT_EQ(nested.Count(), 2u);
    // The outer read takes the quotes away, leaving {k:x y}; the inner read then meets an unquoted
    // space and drops it, which gives xy.
    EXPECT_EQ(nested.At("o"), (StrDic{{"k", "xy"}}));
    EXPECT_TRUE(nested.At("p").Empty());
}

TEST(VorexJSONReaderTest, LenientListGrammar) {
    // Position decides what an empty element means: before a comma it counts, and as an int reads
    // as 0, but right before the closing bracket it is dropped. Thus [1,] has one element and [,1]
    // has two.
    EXPECT_EQ(VorexJSON::DeserializeList<std::int32_t>("[1,]"), (IntList{1}));
    EXPECT_EQ(VorexJSON::DeserializeList<std::int32_t>("[,1]"), (IntList{0, 1}));
    EXPECT_EQ(VorexJSON::DeserializeList<std::int32_t>("[]"), IntList{});
    // The same rule holds for quoted empty text: it is dropped in last place and kept in first.
    EXPECT_EQ(VorexJSON::DeserializeList<std::string>(R"(["a",""])"), (StrList{"a"}));
    EXPECT_EQ(VorexJSON::DeserializeList<std::string>(R"(["","b"])"), (StrList{"", "b"}));
    // Commas inside inner brackets belong to the inner value, so this splits into [1,2] and [3]
    // and not into three parts.
    EXPECT_EQ(VorexJSON::DeserializeList<IntList>("[[1,2],[3]]"), (std::vector<IntList>{{1, 2}, {3}}));
    EXPECT_EQ(VorexJSON::DeserializeList<IntDic>("[{a:1},{b:2,c:3}]"),
              (std::vector<IntDic>{{{"a", 1}}, {{"b", 2}, {"c", 3}}}));
    // Letter case and surrounding spaces, even quoted ones, do not matter for bool.
    EXPECT_EQ(VorexJSON::DeserializeList<bool>(R"([TRUE, false, " True "])"), (std::vector<bool>{true, false, true}));
    // Out-of-range floats raise nothing: 1e50 turns into infinity and -1e-50 into zero. A leading
    // point, a plus sign and an exponent are accepted.
    const auto floats = VorexJSON::DeserializeList<float>("[1.5, -2e3, .5, +1, 1e50, -1e-50]");
    ASSERT_EQ(floats.size(), 6u);
    EXPECT_EQ(floats[0], 1.5f);
    EXPECT_EQ(floats[1], -2000.0f);
    EXPECT_EQ(floats[2], 0.5f);
    EXPECT_EQ(floats[3], 1.0f);
    EXPECT_TRUE(std::isinf(floats[4]));
    EXPECT_EQ(floats[5], 0.0f);
    EXPECT_EQ(VorexJSON::DeserializeArray<std::int32_t>("[3,4]"), (IntList{3, 4}));
}

TEST(VorexJSONReaderTest, EscapesInsideStrings) {
    EXPECT_EQ(VorexJSON::DeserializeList<std::string>(R"(["\u0041\q\n\"\\\/", "a/b"])"), (StrList{"Aq\n\"\\/", "a/b"}));
    // A surrogate pair is one character; a lone surrogate cannot be encoded and becomes U+FFFD.
    EXPECT_EQ(VorexJSON::DeserializeList<std::string>(R"(["\ud83d\ude00","\ud83dx"])"),
              (StrList{"\xF0\x9F\x98\x80", "\xEF\xBF\xBDx"}));
    // The byte-order mark is dropped anywhere; a backslash outside a string drops itself and the next one.
    EXPECT_EQ(VorexJSON::DeserializeList<std::string>("\xEF\xBB\xBF[\"a\xEF\xBB\xBF"
                                                      "b\",c\\xd]"),
              (StrList{"ab", "cd"}));
    // Bytes of a multi-byte UTF-8 character pass through unchanged.
    EXPECT_EQ(VorexJSON::DeserializeList<std::string>("[\"e\xC3\xA9\"]"), (StrList{"e\xC3\xA9"}));
}

TEST(VorexJSONReaderTest, MalformedTextRaisesTheInvalidError) {
    // std::function gives the lambdas one common type, so they can share a list with their
    // expected messages.
    struct Case {
        std::function<void()> read;
        std::string message;
    };
    // In [a,{b]:c} the bracket at 5 raises nothing, and the colon at 6 is the first character
    // refused. The depth limit allows 512 open brackets: with 600 in a row, indexes 0 to 511 pass
    // and 512 fails. In the map case one brace stands at 0 and the rest start at 3, so the 513th
    // is at 514.
    const std::vector<Case> cases = {
        {[] { VorexJSON::DeserializeDic<std::string, std::string>("{a:b:c}"); }, InvalidChar(':', 4)},
        {[] { VorexJSON::DeserializeDic<std::string, std::string>("a,{b:1}"); }, InvalidChar(',', 1)},
        {[] { VorexJSON::DeserializeDic<std::string, std::string>("{a:1}}"); }, InvalidChar('}', 5)},
        {[] { VorexJSON::DeserializeDic<std::string, std::string>("[a]"); }, InvalidChar('[', 0)},
        {[] { VorexJSON::DeserializeDic<std::string, std::string>("{a:\"x}"); },
         std::string(VorexJSON::kMapOpenString)},
        {[] { VorexJSON::DeserializeDic<std::string, std::string>("{a:1"); }, std::string(VorexJSON::kMapOpenObject)},
        {[] { VorexJSON::DeserializeList<std::int32_t>("[1,2"); }, std::string(VorexJSON::kListOpenList)},
        {[] { VorexJSON::DeserializeList<std::string>("[\"x]"); }, std::string(VorexJSON::kListOpenString)},
        {[] { VorexJSON::DeserializeList<std::int32_t>("1,[2]"); }, InvalidChar(',', 1)},
        {[] { VorexJSON::DeserializeList<std::string>("[a,{b]:c}"); }, InvalidChar(':', 6)},
        {[] { VorexJSON::DeserializeList<std::string>("{}"); }, InvalidChar('{', 0)},
        // Nested too deep: refused at the bracket past the limit instead of recursing.
        {[] { VorexJSON::DeserializeList<IntList>(std::string(600, '[') + std::string(600, ']')); },
         InvalidChar('[', 512)},
        {[] { VorexJSON::DeserializeDic<std::string, StrDic>("{a:" + std::string(600, '{')); }, InvalidChar('{', 514)},
    };
    // An error of another type makes MessageOf record a failure and return empty text, so this
    // checks type and message together.
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf<VorexJSONInvalidException>(c.read), c.message);
}

TEST(VorexJSONReaderTest, BadValuesAndRepeatedKeys) {
    // The second a is refused, not overwritten, and the message names the key.
    EXPECT_EQ(MessageOf<std::runtime_error>([] { VorexJSON::DeserializeDic<std::string, std::int32_t>("{a:1,a:2}"); }),
              FormatNumbered(VorexJSON::kKeyAdded, {"a"}));
    // The message carries the offending text and a closing quote.
    EXPECT_EQ(MessageOf<std::runtime_error>([] { VorexJSON::DeserializeList<std::int32_t>("[1,x]"); }),
              std::string(VorexJSON::kInvalidInt) + "x\"");
    // One above the largest 32-bit value is an error; integers do not wrap or saturate, unlike the
    // floats that overflow to infinity.
    EXPECT_EQ(MessageOf<std::runtime_error>([] { VorexJSON::DeserializeList<std::int32_t>("[2147483648]"); }),
              std::string(VorexJSON::kInvalidInt) + "2147483648\"");
    // The smallest value is spelled as a subtraction because C++ has no negative literals and
    // 2147483648 does not fit a 32-bit int.
    EXPECT_EQ(VorexJSON::DeserializeList<std::int32_t>("[-2147483648]"), (IntList{-2147483647 - 1}));
    // A repeat with no text goes through the map's own duplicate-key error.
    EXPECT_THROW((VorexJSON::DeserializeDic<std::string, std::int32_t>("{a:,a:}")), std::invalid_argument);
    // A number must be valid to its end: 1.2.3 is not cut to 1.2.
    EXPECT_THROW(VorexJSON::DeserializeList<float>("[1.2.3]"), std::invalid_argument);
    EXPECT_THROW(VorexJSON::DeserializeList<float>("[nan]"), std::invalid_argument);
    EXPECT_THROW(VorexJSON::DeserializeList<bool>("[yes]"), std::invalid_argument);
    EXPECT_THROW(VorexJSON::DeserializeList<std::string>(R"(["\u00G1"])"), std::invalid_argument);
    EXPECT_THROW(VorexJSON::DeserializeList<std::string>(R"(["\u00)"), std::invalid_argument);
}

TEST(VorexJSONReaderTest, UnsupportedShapes) {
    using Shape14 = VorexJSON::StringStringStringIntListDicDicDic;
    using IntListDic = OrderedDictionary<std::string, IntList>;
    // The list is empty, so the refusal comes from the element type and not from the contents.
    EXPECT_EQ(MessageOf<VorexJSONNotSupportedException>([] { VorexJSON::DeserializeList<Shape14>("[]"); }),
              FormatNumbered(VorexJSON::kListNotSupported, {"STRING_STRING_STRING_INT_LIST_DIC_DIC"}));
    // DeserializeList accepts this same element type; DeserializeArray does not.
    EXPECT_EQ(MessageOf<VorexJSONNotSupportedException>([] { VorexJSON::DeserializeArray<IntList>("[]"); }),
              FormatNumbered(VorexJSON::kArrayNotSupported, {"INT_LIST"}));
    EXPECT_EQ(
        MessageOf<VorexJSONNotSupportedException>([] { VorexJSON::DeserializeDic<std::int32_t, std::int32_t>("{}"); }),
        FormatNumbered(VorexJSON::kDictionaryNotSupported, {"int", "int"}));
    // A value type without a row: the text is still checked, then the shape is refused.
    EXPECT_EQ(MessageOf<VorexJSONNotSupportedException>(
                  [] { VorexJSON::DeserializeDic<std::string, IntListDic>("{a:{b:[1]}}"); }),
              FormatNumbered(VorexJSON::kDictionaryNotSupported, {"string", "Dictionary<string,List<int>>"}));
    // The same shape with unclosed text gives the syntax error, which shows that the text is
    // checked before the shape is refused.
    EXPECT_THROW((VorexJSON::DeserializeDic<std::string, IntListDic>("{a:")), VorexJSONInvalidException);
    // Types the table lacks fail the strict look-up.
    EXPECT_THROW(VorexJSON::DeserializeList<double>("[1]"), std::out_of_range);
    // Even an empty list fails here, since the look-up depends on the type alone.
    EXPECT_THROW(VorexJSON::DeserializeList<IntListDic>("[]"), std::out_of_range);
}

TEST(VorexJSONReaderTest, ThreeLevelMapParserReadsEveryLevel) {
    const auto map = VorexJSON::StringStringStringIntListDicDicDicParser(R"({"a":{"b":{"c":[1,2],"d":[]}},"e":{}})");
    ASSERT_EQ(map.Count(), 2u);
    // Reaching the list takes three look-ups, one per map level.
    EXPECT_EQ(map.At("a").At("b").At("c"), (IntList{1, 2}));
    // Empty lists and maps keep their keys, so At finds them and returns an empty value.
    EXPECT_TRUE(map.At("a").At("b").At("d").empty());
    EXPECT_TRUE(map.At("e").Empty());
}

TEST(VorexJSONReaderTest, RunTimeTypedReading) {
    // The type is passed as a value here, so the result is a std::any whose nested values are
    // wrapped the same way: maps hold std::any and lists are std::vector<std::any>, whatever
    // static type was given to Of.
    const std::any value =
        VorexJSON::DeserializeJson(JsonRuntimeType::Of<OrderedDictionary<std::string, IntList>>(), "{a:[1,2],b:}");
    // Casting to a const reference avoids copying the map; std::any_cast throws if the stored type
    // differs.
    const auto& map = std::any_cast<const OrderedDictionary<std::string, std::any>&>(value);
    ASSERT_EQ(map.Count(), 2u);
    const auto& list = std::any_cast<const std::vector<std::any>&>(map.At("a"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::any_cast<std::int32_t>(list[1]), 2);
    // A key without text is kept, but its value is an empty std::any and not an empty list.
    EXPECT_FALSE(map.At("b").has_value());
    // Top-level text is returned as it stands, quotes included.
    EXPECT_EQ(std::any_cast<std::string>(VorexJSON::DeserializeJson(JsonRuntimeType::Text(), "\"q\"")), "\"q\"");
    EXPECT_EQ(std::any_cast<float>(VorexJSON::DeserializeJson(JsonRuntimeType::Float(), "0.5")), 0.5f);
    EXPECT_FALSE(VorexJSON::DeserializeJson(JsonRuntimeType::Other(), "{}").has_value());
    // Trailing characters after a number are refused, so 1x is not read as 1.
    EXPECT_THROW(VorexJSON::DeserializeJson(JsonRuntimeType::Int(), "1x"), std::invalid_argument);
}

TEST(VorexJSONReaderTest, WrittenShapesReadBack) {
    // The samples mix escapes, UTF-8 and structural characters, which must stay text inside
    // quotes. None is empty, because the reader drops an empty last element.
    const StrList texts = {"plain", "q\"uote", "back\\slash", "tab\tand space", "e\xC3\xA9", "a/b", "[,{:}]"};
    EXPECT_EQ(VorexJSON::DeserializeList<std::string>(VorexJSON::Serialize(texts)), texts);
    // Exact equality holds because nine significant digits are enough to restore a float,
    // including the largest finite one and the subnormal 1e-40f.
    const std::vector<float> floats = {0.1f, -1e10f, 3.40282347e38f, 1e-40f, 0.0f};
    EXPECT_EQ(VorexJSON::DeserializeList<float>(VorexJSON::Serialize(floats)), floats);
    const std::vector<bool> bools = {true, false};
    EXPECT_EQ(VorexJSON::DeserializeArray<bool>(VorexJSON::Serialize(bools)), bools);
    // An empty inner list between two others is kept, since its brackets are text to the outer
    // read.
    const std::vector<IntList> lists = {{1, -2}, {}, {2147483647}};
    EXPECT_EQ(VorexJSON::DeserializeList<IntList>(VorexJSON::Serialize(lists)), lists);
    const OrderedDictionary<std::string, std::vector<std::string>> tags = {{"t1", {"a", "b"}}, {"t2", {}}};
    EXPECT_EQ((VorexJSON::DeserializeDic<std::string, std::vector<std::string>>(VorexJSON::Serialize(tags))), tags);
    const OrderedDictionary<std::string, OrderedDictionary<std::string, float>> nested = {{"x", {{"y", 0.25f}}},
                                                                                          {"z", {}}};
    EXPECT_EQ(
        (VorexJSON::DeserializeDic<std::string, OrderedDictionary<std::string, float>>(VorexJSON::Serialize(nested))),
        nested);
    VorexJSON::StringStringStringIntListDicDicDic deep;
    // Indexing creates the missing map at each level, so this one statement builds the whole path.
    deep["a"]["b"]["c"] = {7, 8};
    EXPECT_EQ(VorexJSON::StringStringStringIntListDicDicDicParser(VorexJSON::Serialize(deep)), deep);
}
