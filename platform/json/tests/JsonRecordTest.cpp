/*
 * Turns plain structs into JSON text and back and compares the results with exact strings or whole
 * objects. Each struct lists its members in a static Fields() tuple, and the member names given
 * there are the keys expected in the text. Everything gathers many member kinds for the round trip
 * and is also the target of the overwrite tests and of the inputs that must fail. A failed read
 * has to raise JsonException and leave the record as it was before the call.
 */
#include "platform/json/JsonRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using Platform::JsonException;
using Platform::JsonRecord;

namespace {

// Fast is 7 and not 1, so a writer that used the position of the enumerator instead of its value
// would be noticed.
enum class Mode : std::int32_t { Off = 0, Fast = 7 };

struct Item {
    std::string name;
    int count = 0;
    bool operator==(const Item&) const = default;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(Item, name), PLATFORM_JSON_FIELD(Item, count));
    }
};

// A new member also needs an entry in Fields(). Without one it never reaches the text, and the
// round trip notices that only if the test gives it a value other than its default.
struct Everything {
    bool flag = false;
    std::int8_t small = 0;
    std::uint16_t port = 0;
    std::int64_t big = 0;
    std::uint64_t huge = 0;
    float ratio = 0;
    double precise = 0;
    Mode mode = Mode::Off;
    std::string text;
    std::vector<int> numbers;
    std::vector<bool> switches;
    std::array<int, 3> triple{};
    Item item;
    std::vector<Item> items;
    bool operator==(const Everything&) const = default;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(Everything, flag), PLATFORM_JSON_FIELD(Everything, small),
                               PLATFORM_JSON_FIELD(Everything, port), PLATFORM_JSON_FIELD(Everything, big),
                               PLATFORM_JSON_FIELD(Everything, huge), PLATFORM_JSON_FIELD(Everything, ratio),
                               PLATFORM_JSON_FIELD(Everything, precise), PLATFORM_JSON_FIELD(Everything, mode),
                               PLATFORM_JSON_FIELD(Everything, text), PLATFORM_JSON_FIELD(Everything, numbers),
                               PLATFORM_JSON_FIELD(Everything, switches), PLATFORM_JSON_FIELD(Everything, triple),
                               PLATFORM_JSON_FIELD(Everything, item), PLATFORM_JSON_FIELD(Everything, items));
    }
};

struct Derived : Item {
    float weight = 0;
    static constexpr auto Fields() {
        // The base tuple comes first, so name and count stand before weight in the text. The exact
        // string in the first test depends on this order.
        return std::tuple_cat(Item::Fields(), std::make_tuple(PLATFORM_JSON_FIELD(Derived, weight)));
    }
};

} // namespace

TEST(JsonRecordTest, WritesCompactObjectInDeclaredOrder) {
    Derived d;
    d.name = "a \"b\"";
    d.count = -3;
    // Widened to double, 0.1f is about 0.10000000149, so the expected 0.1 needs the shortest
    // digits that identify the float.
    d.weight = 0.1f;
    EXPECT_EQ(JsonRecord::ToJson(d), R"({"name":"a \"b\"","count":-3,"weight":0.1})");
    // Only the presence of a line break is checked here, not the layout of the indented form.
    EXPECT_NE(JsonRecord::ToJson(d, true).find('\n'), std::string::npos);
}

TEST(JsonRecordTest, RoundTripsEveryMemberKind) {
    Everything e;
    e.flag = true;
    e.small = -128;
    e.port = 65535;
    e.big = std::numeric_limits<std::int64_t>::min();
    // 18446744073709551615 has no exact double, so a number path that went through double would
    // fail the comparison below.
    e.huge = std::numeric_limits<std::uint64_t>::max();
    e.ratio = 0.3f;
    // One third has no finite binary or decimal form. Equality holds only if enough digits are
    // written to find the same double again.
    e.precise = 1.0 / 3.0;
    e.mode = Mode::Fast;
    // Mixes characters JSON must escape (tab, quote), UTF-8 sequences of two and four bytes, and a
    // slash, which JSON allows both bare and escaped.
    e.text = "tab\tquote\" é 😀 /";
    e.numbers = {1, -2, 3};
    e.switches = {true, false};
    e.triple = {4, 5, 6};
    e.item = {"inner", 9};
    e.items = {{"x", 1}, {"y", 2}};
    const std::string text = JsonRecord::ToJson(e);
    EXPECT_EQ(JsonRecord::FromJson<Everything>(text), e) << text;
    EXPECT_NE(text.find("\"mode\":7"), std::string::npos);
}

TEST(JsonRecordTest, OverwriteKeepsAbsentMembersAndIgnoresUnknownOnes) {
    Everything e;
    e.text = "kept";
    e.numbers = {1};
    // Four rules in one text: port is replaced, the unknown key is skipped with everything nested
    // in it, item is merged member by member, and null empties the vector.
    JsonRecord::FromJsonOverwrite(R"({"port":80,"unknown":{"deep":[1,2]},"item":{"count":5},"numbers":null})", e);
    EXPECT_EQ(e.port, 80);
    EXPECT_EQ(e.text, "kept");
    EXPECT_EQ(e.item.count, 5);
    EXPECT_TRUE(e.numbers.empty());
    // Integral numbers written with a fraction or exponent still fit an integer member.
    JsonRecord::FromJsonOverwrite(R"({"port":1e3,"ratio":2})", e);
    EXPECT_EQ(e.port, 1000);
    EXPECT_EQ(e.ratio, 2.0f);
}

TEST(JsonRecordTest, NonFiniteFloatsTravelAsNull) {
    struct F {
        float v = 0;
        static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(F, v)); }
    };
    F f{std::numeric_limits<float>::infinity()};
    EXPECT_EQ(JsonRecord::ToJson(f), R"({"v":null})");
    // The trip loses information: infinity is written as null, and null is read as NaN.
    EXPECT_TRUE(std::isnan(JsonRecord::FromJson<F>(R"({"v":null})").v));
}

TEST(JsonRecordTest, ASharedMemberMayBeAbsentAndIsNeverWrittenThroughTheOldPointer) {
    struct Holder {
        std::shared_ptr<Item> item = std::make_shared<Item>(Item{"start", 1});
        static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(Holder, item)); }
    };
    Holder h;
    EXPECT_EQ(JsonRecord::ToJson(h), R"({"item":{"name":"start","count":1}})");
    // This second owner keeps the first Item alive, so the test can tell a replaced object from
    // one changed in place.
    const std::shared_ptr<Item> shared = h.item;
    JsonRecord::FromJsonOverwrite(R"({"item":{"count":5}})", h);
    ASSERT_TRUE(h.item);
    EXPECT_EQ(*h.item, (Item{"start", 5})) << "the text laid over a copy of the current object";
    EXPECT_EQ(*shared, (Item{"start", 1})) << "the object the old pointer is shared with is untouched";
    JsonRecord::FromJsonOverwrite(R"({})", h);
    EXPECT_TRUE(h.item) << "an absent member keeps its value";
    JsonRecord::FromJsonOverwrite(R"({"item":null})", h);
    EXPECT_FALSE(h.item);
    EXPECT_EQ(JsonRecord::ToJson(h), R"({"item":null})");
    // The null above left no object to copy, so count starts from Item's default 0 and not from
    // the earlier 5.
    JsonRecord::FromJsonOverwrite(R"({"item":{"name":"new"}})", h);
    ASSERT_TRUE(h.item);
    EXPECT_EQ(*h.item, (Item{"new", 0})) << "a default object under the text";
    // The wrong type is found inside the nested object, yet the pointer held by h must still lead
    // to the old values.
    EXPECT_THROW(JsonRecord::FromJsonOverwrite(R"({"item":{"count":"x"}})", h), JsonException);
    EXPECT_EQ(*h.item, (Item{"new", 0}));
}

TEST(JsonRecordTest, BadInputRaisesAndLeavesTheRecordUnchanged) {
    struct Case {
        std::string text;
        std::string messagePart;
    };
    // Each messagePart is a fragment of the error text. Paths in it join members with dots and
    // count elements from zero, so 'items[1].name' is the name of the second item.
    const std::vector<Case> cases = {
        {"", "malformed"},
        {R"({"port":80)", "malformed"},
        {R"({"text":"open)", "malformed"},
        {R"({"port":80} trailing)", "malformed"},
        {"[1,2]", "object at the top level"},
        {"\"text\"", "object at the top level"},
        {R"({"port":"80"})", "'port' must be an integer"},
        {R"({"port":70000})", "'port' must be an integer"},
        {R"({"port":-1})", "'port' must be an integer"},
        {R"({"port":1.5})", "'port' must be an integer"},
        {R"({"flag":1})", "'flag' must be a boolean"},
        {R"({"items":[{"name":"a"},{"name":3}]})", "'items[1].name' must be a string"},
        {R"({"item":[]})", "'item' must be an object"},
        {R"({"triple":[1,2]})", "'triple' must be an array of 3 elements"},
        {"{\"text\":\"\xff\"}", "malformed"},
        {std::string(600, '[') + std::string(600, ']'), "deeper than 512"},
        {R"({"unknown":)" + std::string(600, '[') + std::string(600, ']') + "}", "deeper than 512"},
    };
    for (const Case& c : cases) {
        // A fresh record for each case keeps one input from affecting the next, and the text
        // "before" differs from the default, so a reset would show as well.
        Everything e;
        e.text = "before";
        try {
            JsonRecord::FromJsonOverwrite(c.text, e);
            // This records a failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.text.substr(0, 60);
        } catch (const JsonException& ex) {
            EXPECT_NE(std::string(ex.what()).find(c.messagePart), std::string::npos)
                << c.text.substr(0, 60) << " -> " << ex.what();
        }
        EXPECT_EQ(e.text, "before");
        // Some inputs hold a valid "port":80 ahead of the syntax error. Port must still be 0, so
        // nothing may be applied before the whole text has been accepted.
        EXPECT_EQ(e.port, 0);
    }
}

TEST(JsonRecordTest, InvalidUtf8IsWrittenAsReplacementCharacter) {
    Item item{"a\xff", 1};
    // The bytes EF BF BD are U+FFFD in UTF-8. Writing replaces the bad byte, whereas reading the
    // same byte is refused as malformed in the test above.
    EXPECT_EQ(JsonRecord::ToJson(item), "{\"name\":\"a\xEF\xBF\xBD\",\"count\":1}");
}
