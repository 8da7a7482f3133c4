/*
 * Runs the seven hypertext patterns over generated markup and compares each match with what
 * Python's re finds in the same texts. The patterns and the texts go to files in a temporary
 * folder, a Python script reads them and prints a line per match, and Describe writes the widget's
 * own matches in the same form. The two outputs are compared as whole strings, so texts, patterns
 * and matches must come in the same order on both sides. A second test takes invalid UTF-8, which
 * the script could not decode, and a pattern that does not compile.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "client/ui/richtext/HyperText.h"
#include "client/ui/richtext/tests/HyperTextFixtures.h"
#include "platform/testing/TempFolder.h"

namespace Vorex::Client::UI {
namespace {

// Keeps a text on one line of the script's input even when it holds a newline: "a\n" becomes
// "610a". The bytes are read as unsigned char because a negative char would give a negative index
// into the digits.
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// One line per match: "<text> <pattern> <group spans>", a span being "start:end" in bytes or "-" when the group
// did not take part.
std::string Describe(std::size_t t, std::size_t p, const HyperTextRegex::Match& m) {
    std::ostringstream line;
    line << t << ' ' << p;
    for (const auto& g : m.groups) {
        if (g.success)
            line << ' ' << g.index << ':' << g.index + g.length;
        else
            line << " -";
    }
    return line.str();
}

// Python's re, run once over every text, is the independent reading of the patterns: the same options (dot-all
// for the link, ignore case for the tags), with \d spelled [0-9] since Python's \d also takes other scripts'
// digits where the widget's patterns take ASCII ones.
constexpr const char* kOracle = R"(
import re, sys
patterns = []
for line in open(sys.argv[1], encoding="utf-8"):
    flags, pattern = line.rstrip("\n").split(" ", 1)
    f = (re.S if "s" in flags else 0) | (re.I if "i" in flags else 0)
    patterns.append(re.compile(pattern.replace("\\d", "[0-9]"), f))
for t, line in enumerate(open(sys.argv[2])):
    text = bytes.fromhex(line.strip()).decode("utf-8")
    for p, regex in enumerate(patterns):
        for m in regex.finditer(text):
            spans = []
            for g in range(regex.groups + 1):
                if m.start(g) < 0:
                    spans.append("-")
                else:
                    spans.append("%d:%d" % (len(text[:m.start(g)].encode()), len(text[:m.end(g)].encode())))
            print(t, p, " ".join(spans))
)";

TEST(HyperTextRegexTest, MatchesAgreeWithPythonsReOnGeneratedMarkup) {
    // Each row is a compiled pattern with its option letters and its source. The script splits a
    // line at the first space only, so the spaces inside a pattern survive.
    const std::vector<std::pair<const HyperTextRegex*, std::pair<const char*, const char*>>> patterns = {
        {&HyperText::mHrefRegex, {"s", HyperText::kHrefPattern}},
        {&HyperText::mColorRichReg, {"i", HyperText::kColorRichPattern}},
        {&HyperText::mBRichReg, {"i", HyperText::kBRichPattern}},
        {&HyperText::mIRichReg, {"i", HyperText::kIRichPattern}},
        {&HyperText::mSizeRichReg, {"i", HyperText::kSizeRichPattern}},
        {&HyperText::mQuadRichReg, {"i", HyperText::kQuadRichPattern}},
        {&HyperText::mQuadImageRichReg, {"i", HyperText::kQuadImageRichPattern}},
    };
    std::mt19937 random(8117);
    std::vector<std::string> texts = {"<quad img=1 size=20 width=1.5 height=2 material=1/>x",
                                      "<QUAD IMG=0 SIZE=3 WIDTH=1 HEIGHT=1.25 MATERIAL=1/>", "<a href=1>a\nb</a>"};
    // Lengths run from 1 to 40 pieces and start over, so 400 texts give ten of each length.
    for (int i = 0; i < 400; ++i)
        texts.push_back(Testing::RandomHyperText(random, 1 + i % 40));

    Vorex::Testing::TempFolder folder;
    const std::string patternFile = folder.Path() + "/patterns", textFile = folder.Path() + "/texts",
                      script = folder.Path() + "/oracle.py";
    {
        // The streams must be closed before Python starts, or it could read files that are not
        // fully written. The first closes at the end of its statement, the other two at the end of
        // this block.
        std::ofstream(script) << kOracle;
        std::ofstream p(patternFile);
        for (const auto& [regex, spec] : patterns)
            p << spec.first << ' ' << spec.second << '\n';
        std::ofstream t(textFile);
        for (const auto& text : texts)
            t << Hex(text) << '\n';
    }
    std::string expected;
    {
        const std::string command = "python3 " + script + ' ' + patternFile + ' ' + textFile;
        // The deleter closes the pipe if an assertion leaves the test early; release() below takes
        // it back so that pclose runs just once.
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        ASSERT_NE(pipe, nullptr);
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
            expected.append(buffer, n);
        // The output has been read to its end by now; pclose waits for the script and gives its
        // exit status, which is not 0 after a Python exception.
        ASSERT_EQ(pclose(pipe.release()), 0) << "python3 failed";
    }
    std::string actual;
    std::size_t matches = 0;
    // Texts outside and patterns inside, the same nesting as the script's loops.
    for (std::size_t t = 0; t < texts.size(); ++t)
        for (std::size_t p = 0; p < patterns.size(); ++p)
            for (const auto& m : patterns[p].first->Matches(texts[t])) {
                actual += Describe(t, p, m) + '\n';
                ++matches;
            }
    // Without this, two empty outputs would compare equal and prove nothing.
    EXPECT_GT(matches, 500u) << "the generated texts must exercise the patterns";
    EXPECT_EQ(actual, expected);
}

TEST(HyperTextRegexTest, InvalidUtf8IsMatchedAroundAndABadPatternIsRefused) {
    // The first pair of tags holds a lone lead byte and so cannot match; the pair around x is the
    // only one that does.
    const std::string text = "\xff<b>\xc3</b>\xe2\x82<b>x</b>";
    auto matches = HyperText::mBRichReg.Matches(text);
    ASSERT_EQ(matches.size(), 1u) << "no dot takes an invalid byte";
    EXPECT_EQ(matches[0].Value(text, 2), "x");
    EXPECT_THROW(HyperTextRegex("(", HyperTextRegex::None), std::invalid_argument);
}

} // namespace
} // namespace Vorex::Client::UI
