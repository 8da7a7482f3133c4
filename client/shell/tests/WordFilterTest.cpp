// The word filter: masking per UTF-16 code unit, case-insensitive, in list order; the kept pattern; the line-break
// rules of ProcessStr; the display width.
#include <gtest/gtest.h>

#include "client/shell/tests/ShellTestSupport.h"
#include "client/shell/tests/TextRuleOracles.h"
#include "client/shell/text/WordFilter.h"

#include <unicode/uchar.h>

#include <random>

#include "client/serialization/shared/Utf16.h"
#include "platform/testing/SmallStack.h"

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

TEST_F(WordFilterTest, MatchesTheListOrderLoop) {
    struct Case {
        const char* words;
        const char* text;
    };
    const Case cases[] = {
        {"he|she|his|hers", "ushers his shE hershe"}, // shared suffixes and prefixes
        {"abcd|bc|c", "abcd abc bc c"},               // a shorter word inside a longer one, either order
        {"c|bc|abcd", "abcd abc bc c"},               // an earlier mask hides a later word
        {"ab|**c|b*", "abc ab*c a*b"},                // words holding "*" match masks and stars as given
        {"aa|a", "aaaaa"},                            // non-overlapping, left to right
        {"x|x|X", "xXx"},                             // a word listed twice
        {"|", "anything"},                            // only empty words
        {"\xc3\xa4rger|\xe5\x9d\x8f", "\xc3\x84RGER \xe5\x9d\x8f\xe4\xba\xba"}, // case folded outside ASCII
        {"ok", "\xff\xfeok\xc3"}, // bytes that are no UTF-8 read as the conversion reads them
        {"zz", "no listed word \xe4\xba\xba"},
    };
    for (const Case& c : cases) {
        WordFilter::SetWords(c.words);
        EXPECT_EQ(WordFilter::Filter(c.text, false), Testing::ListOrderLoop(*WordFilter::filterWordArray, c.text))
            << c.words << " over " << c.text;
    }

    // Random lists and texts over a small alphabet, where words overlap, nest and meet masks often.
    std::mt19937 random(7);
    const std::string alphabet = "abAB*\xc3\xa4";
    const auto piece = [&](int most) {
        std::string out;
        for (int n = 1 + static_cast<int>(random() % most); n > 0; --n) {
            const std::size_t k = random() % 6;
            out += k == 5 ? alphabet.substr(5) : alphabet.substr(k, 1);
        }
        return out;
    };
    for (int round = 0; round < 300; ++round) {
        std::string list;
        for (int n = 1 + static_cast<int>(random() % 6); n > 0; --n)
            list += (list.empty() ? "" : "|") + piece(3);
        WordFilter::SetWords(list);
        const std::string text = piece(24);
        ASSERT_EQ(WordFilter::Filter(text, false), Testing::ListOrderLoop(*WordFilter::filterWordArray, text))
            << list << " over " << text;
    }
}

// A list of thousands of distinct ideographs is too wide for one row per state: the automaton keeps its sparse
// edges and follows failures, with the same results.
TEST_F(WordFilterTest, AWideListMatchesTheListOrderLoopToo) {
    const auto ideograph = [](int i) {
        return Kavo::Shared::Util::ToUtf8(std::u16string(1, static_cast<char16_t>(0x4E00 + i)));
    };
    std::string list;
    for (int i = 0; i < 3000; ++i)
        list += (list.empty() ? "" : "|") + ideograph(i) + ideograph(i + 1) + (i % 7 == 0 ? "a" : "");
    list += "|" + ideograph(5) + "*"; // a word with a mask, after the words that leave one
    WordFilter::SetWords(list);
    std::mt19937 random(11);
    int masked = 0;
    for (int round = 0; round < 50; ++round) {
        // Runs of consecutive ideographs, so listed pairs overlap and chain.
        std::string text;
        for (int n = 0, k = 0; n < 30; ++n) {
            k = random() % 3 == 0 ? static_cast<int>(random() % 3002) : k + 1;
            text += random() % 6 == 0 ? std::string(random() % 2 ? "a" : "*") : ideograph(k % 3002);
        }
        const std::string filtered = WordFilter::Filter(text, false);
        ASSERT_EQ(filtered, Testing::ListOrderLoop(*WordFilter::filterWordArray, text)) << text;
        masked += filtered != text;
    }
    EXPECT_GT(masked, 25); // the texts did hold listed words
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
        {"<p>Hi</p>", "<p>Hi</p>"},
        {"  a\r\n b", "a\r b"},
        {"a\n\rb", "ab"},
        {"line1 \nline2", "line1 line2"},
        {"\n\n x \n", "x"},
        {"", ""},
        {"<a->gone<scriptA->%-</SCRIPT>", "gone"}, // the literal forms the rules do match
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordFilter::ProcessStr(c.in), c.out) << c.in;
}

TEST_F(WordFilterTest, ProcessStrKeepsTheRulesMeaning) {
    const char* cases[] = {
        "%s%s\nx",  "%S\n%sS",      "x\n%SSS y", "<SCRIPTa->A-</script>z", "<style%->a-</STYLE>", "<b->",
        "<A-><a->", "\n\r\n\r\r\n", "%s \n",     "\xc3\xa5<a->",           "<\xc5\xbf->",         "%\xc5\xbf\n"};
    for (const char* c : cases)
        EXPECT_EQ(WordFilter::ProcessStr(c), Testing::ProcessStrAsWritten(c)) << c;
    // Random texts over the rules' characters and their neighbours.
    const std::string alphabet = "<>%-aAsSbB\n\r \t/";
    const std::string words[] = {"<script", "</script>", "<style", "</STYLE>", "->", "%s", "\n%"};
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int n = static_cast<int>(random() % 12); n > 0; --n)
            text += random() % 3 ? std::string(1, alphabet[random() % alphabet.size()]) : words[random() % 7];
        ASSERT_EQ(WordFilter::ProcessStr(text), Testing::ProcessStrAsWritten(text)) << text;
    }
}

TEST_F(WordFilterTest, ProcessStrTakesLongTextsOnASmallStack) {
    struct Case {
        std::string in, out;
    };
    const std::size_t mega = std::size_t{1} << 20;
    const Case cases[] = {
        {std::string(mega, '\n'), ""},
        {"a" + std::string(mega, '\n') + "b", "ab"},
        {"a%" + std::string(mega, 's') + "\nb", "ab"},
        {"a\n%" + std::string(mega, 'S') + "b", "a%" + std::string(mega, 'S') + "b"}, // the line feed goes first
        {"%" + std::string(mega, 's') + "b", "b"},
        {"a" + std::string(mega, ' ') + "b", "a" + std::string(mega, ' ') + "b"},
        {std::string(mega, '<') + "a->", std::string(mega - 1, '<')},
    };
    Vorex::Testing::RunOnSmallStack([&] {
        for (const Case& c : cases) {
            const std::string out = WordFilter::ProcessStr(c.in);
            EXPECT_TRUE(out == c.out) << "from " << c.in.substr(0, 4) << "..., " << out.size() << " bytes";
        }
    });
}

TEST_F(WordFilterTest, StrLenCountsAsciiUnitsOnceAndOthersTwice) {
    EXPECT_EQ(WordFilter::StrLen("ab\xe5\x9d\x8f"), 4);
    EXPECT_EQ(WordFilter::StrLen(""), 0);
    EXPECT_EQ(WordFilter::StrLen("\xf0\x9f\x98\x80"), 4); // two surrogate halves
    EXPECT_EQ(WordFilter::StrLen("\xc3\xa4"), 2);
}

} // namespace
