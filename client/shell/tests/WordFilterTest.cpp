// The word filter: masking per UTF-16 code unit, case-insensitive, in list order; the kept pattern; the line-break
// rules of ProcessStr; the display width.
#include <gtest/gtest.h>

#include "client/shell/tests/ShellTestSupport.h"
#include "client/shell/text/WordFilter.h"

namespace {

using namespace Vorex::Shell;

class WordFilterTest : public Vorex::Shell::Testing::ShellTest {};

TEST_F(WordFilterTest, MasksEveryListedWordCaseInsensitivelyInListOrder) {
    EXPECT_EQ(WordFilter::Filter("BAD and worse", false), "BAD and worse"); // before SetWords
    WordFilter::SetWords("bad|Worse");
    EXPECT_EQ(WordFilter::Filter("BAD and worse", false), "*** and *****");
    EXPECT_EQ(WordFilter::Filter("BAD and worse", true), "*** and *****");
    EXPECT_EQ(WordFilter::Filter("badbad bAdly", false), "****** ***ly"); // non-overlapping, inside words too

    // Outside ASCII: per UTF-16 code unit (an ideograph is one unit, an emoji two), case folded per unit.
    WordFilter::SetWords("\xe5\x9d\x8f|\xc3\x84rger|\xf0\x9f\x98\x80");
    EXPECT_EQ(WordFilter::Filter("\xe5\x9d\x8f\xe4\xba\xba \xc3\xa4RGER \xf0\x9f\x98\x80!", false),
              "*\xe4\xba\xba ***** **!");

    // A later word sees what earlier words left.
    WordFilter::SetWords("ab|**c");
    EXPECT_EQ(WordFilter::Filter("abc", false), "***");
}

TEST_F(WordFilterTest, EmptyWordsAreSkippedButKeptInThePattern) {
    WordFilter::SetWords("a||b");
    ASSERT_TRUE(WordFilter::filterWordArray);
    EXPECT_EQ(*WordFilter::filterWordArray, (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(WordFilter::pattern, R"(\ba\b|\b\b|\bb\b)");
    EXPECT_EQ(WordFilter::Filter("cab", false), "c**");
    WordFilter::SetWords("a.b|c*");
    EXPECT_EQ(WordFilter::pattern, R"(\ba\.b\b|\bc\*\b)");
}

TEST_F(WordFilterTest, ProcessStrRemovesLineBreakRunsAndTrims) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"<p>Hi</p>", "<p>Hi</p>"}, {"  a\r\n b", "a\r b"},
        {"a\n\rb", "ab"},           {"line1 \nline2", "line1 line2"},
        {"\n\n x \n", "x"},         {"", ""},
        {"<a->gone<scriptA->%-</SCRIPT>", "gone"}, // the literal forms the rules do match
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordFilter::ProcessStr(c.in), c.out) << c.in;
}

TEST_F(WordFilterTest, StrLenCountsAsciiUnitsOnceAndOthersTwice) {
    EXPECT_EQ(WordFilter::StrLen("ab\xe5\x9d\x8f"), 4);
    EXPECT_EQ(WordFilter::StrLen(""), 0);
    EXPECT_EQ(WordFilter::StrLen("\xf0\x9f\x98\x80"), 4); // two surrogate halves
    EXPECT_EQ(WordFilter::StrLen("\xc3\xa4"), 2);
}

} // namespace
