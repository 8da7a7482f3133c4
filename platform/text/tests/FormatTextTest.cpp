#include "platform/text/FormatText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(FormatText, FillsEachNumberedHoleOnceAndLeavesEverythingElse) {
    struct Case {
        std::string_view pattern;
        std::string expected;
    };
    // Values: "a", "{1}", "c".
    const Case cases[] = {
        {"{0}-{2}", "a-c"},
        {"{2}{1}{0}", "c{1}a"},         // a value holding a hole is not filled again
        {"{0} and {0}", "a and a"},     // a repeated hole is filled every time
        {"{3} stays", "{3} stays"},     // no value for it
        {"{} {x} { {0", "{} {x} { {0"}, // not holes
        {"{{0}}", "{a}"},
        {"", ""},
        {"no holes", "no holes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Platform::FormatText(c.pattern, {"a", "{1}", "c"}), c.expected) << c.pattern;
    // A filler that fills hole by hole would put "b" into the first value.
    EXPECT_EQ(Platform::FormatText("{0}-{1}", {"{1}", "b"}), "{1}-b");
}

TEST(FormatText, TakesHolesPastNineAndValuesOfAnyLength) {
    EXPECT_EQ(Platform::FormatText("{10}|{1}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}), "ten|1");
    const std::string big(1000, 'x');
    EXPECT_EQ(Platform::FormatText("<{0}>", {big}), "<" + big + ">");
    EXPECT_EQ(Platform::FormatText("{99999999999999999999}", {"a"}), "{99999999999999999999}");
}

} // namespace
