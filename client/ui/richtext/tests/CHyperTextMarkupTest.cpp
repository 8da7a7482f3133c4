/*
 * Checks the markup parsers by running them in sequence over short texts and comparing the output,
 * markers, invisible indexes and region ranges. Parse builds fresh parsers for each call and
 * copies their results into a Parsed, so no state passes from one check to the next. A
 * parameterised table covers the inline tags; the other tests cover attributes, nested regions,
 * disabled rich text, locale, value readers and malformed input. The last test also draws on
 * shared fixtures, two of them by position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ui/richtext/CHyperTextMarkup.h"
#include "client/ui/richtext/tests/MarkupFixtures.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/ScopedLocale.h"

namespace Vorex::Client::UI {
namespace {

constexpr std::int32_t kOpen = CHyperTextRegionRange::kOpen;

// Holds copies, because the parsers that own the results are local to Parse and end with it.
struct Parsed {
    std::string output;
    std::vector<CHyperTextTagMarker> markers;
    std::vector<std::int32_t> invisible;
    std::map<std::string, CHyperTextRegion> regions;
};

// The widget's parse: inline, region, then the engine's own tags.
Parsed Parse(const std::string& markup, bool richText = true, std::int32_t fontSize = 20) {
    CHyperTextTagParser inline_(richText, fontSize);
    CHyperTextRegionTagParser region(richText);
    Platform::TextAnimation::NativeTagParser native(richText);
    // The order is part of what is tested: the inline parser sees a customregion opening before
    // the region parser does, so with a width it becomes a quad.
    Platform::TextAnimation::TagParserBase* parsers[] = {&inline_, &region, &native};
    Parsed parsed;
    parsed.output = Platform::TextAnimation::TextParser::Parse(markup, true, parsers);
    parsed.markers = inline_.results();
    parsed.invisible = inline_.invisibleCharacterIdxList();
    parsed.regions = region.results();
    return parsed;
}

// An id without a region gives an empty list, so a comparison fails cleanly instead of throwing.
std::vector<std::pair<std::int32_t, std::int32_t>> Ranges(const Parsed& p, const std::string& id) {
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
    if (auto it = p.regions.find(id); it != p.regions.end())
        for (auto& r : it->second.ranges)
            ranges.push_back(r.indexes);
    return ranges;
}

// One markup text with its expected result. For rows expecting no marker, charIndex and markerName
// are placeholders that the test does not read.
struct InlineCase : Vorex::Testing::NamedCase {
    InlineCase(const char* name, const char* markup, int fontSize, const char* output, int markers, int charIndex,
               const char* markerName)
        : NamedCase{name}, markup(markup), fontSize(fontSize), output(output), markers(markers), charIndex(charIndex),
          markerName(markerName) {}
    const char* markup;
    int fontSize;
    const char* output;
    int markers;
    int charIndex; // of the first marker
    const char* markerName;
};

class InlineTags : public ::testing::TestWithParam<InlineCase> {};

TEST_P(InlineTags, BecomeOneQuadAndOneMarkerOrVanish) {
    const auto& row = GetParam();
    auto p = Parse(row.markup, true, row.fontSize);
    EXPECT_EQ(p.output, row.output);
    // An assertion that stops the test, since the checks below index the first marker.
    ASSERT_EQ(static_cast<int>(p.markers.size()), row.markers);
    if (row.markers > 0) {
        EXPECT_EQ(p.markers[0].charIndex, row.charIndex);
        EXPECT_EQ(p.markers[0].name, row.markerName);
    }
}

// The quad's width is the summed widths divided by the size: 30 / 20 = 1.5, and (20 + 4 + 2) / 13
// = 2. Without a size attribute the font size divides. In the last row the native tags stay in the
// output but add nothing to the index, so the image comes at 2, after x and y.
INSTANTIATE_TEST_SUITE_P(
    Cases, InlineTags,
    ::testing::Values(
        InlineCase{"WidthOnly", "ab<image width=30>c", 20, "ab<quad size=20 width=1.50000>c", 1, 2, "image"},
        InlineCase{"WidthPaddingOffsetSummed", "<image width=20 paddingx=4 offsetx=2 size=13>", 20,
                   "<quad size=13 width=2.00000>", 1, 0, "image"},
        InlineCase{"NoWidthKeyVanishes", "a<image size=5>b", 20, "ab", 0, 0, ""},
        InlineCase{"CaseInsensitiveName", "<IMAGE Width=10>", 10, "<quad size=10 width=1.00000>", 1, 0, "image"},
        InlineCase{"PrefixMatch", "<imagex width=5>", 10, "<quad size=10 width=0.50000>", 1, 0, "imagex"},
        InlineCase{"ClosingInlineIsText", "</image>", 10, "</image>", 0, 0, ""},
        InlineCase{"CustomRegionOpeningIsInline", "<customregion width=8>x</customregion>", 8,
                   "<quad size=8 width=1.00000>x", 1, 0, "customregion"},
        InlineCase{"CustomRegionWithoutWidthVanishes", "<customregion>x</customregion>", 8, "x", 0, 0, ""},
        InlineCase{"NativeTagsTakeNoIndex", "<b>x</b><color=#fff>y</color><image width=4>", 4,
                   "<b>x</b><color=#fff>y</color><quad size=4 width=1.00000>", 1, 2, "image"}),
    Vorex::Testing::CaseName{});

TEST(CHyperTextMarkup, AMarkerKeepsItsWordsAttributesAndTheQuadsInvisibleBlanks) {
    auto p = Parse("ab<Image Width=30 sort=2 ID=Gem a=b=c plain>c", true, 20);
    ASSERT_EQ(p.markers.size(), 1u);
    const auto& m = p.markers[0];
    // Position of the tag's opening bracket in the markup, counted from 0 after the two letters.
    EXPECT_EQ(m.sourcePosition, 2);
    EXPECT_EQ(m.words, (std::vector<std::string>{"Image", "Width=30", "sort=2", "ID=Gem", "a=b=c", "plain"}));
    ASSERT_EQ(m.paramDic.Size(), 3u) << "keys lower-cased, values verbatim, a=b=c and plain ignored";
    EXPECT_EQ(*m.paramDic.Find("width"), "30");
    EXPECT_EQ(*m.paramDic.Find("id"), "Gem");
    // The two blanks inside the generated quad tag. The bracket is at 2, the name takes 3 to 6,
    // the first blank is 7, "size=20" takes 8 to 14 and the second blank is 15.
    EXPECT_EQ(p.invisible, (std::vector<std::int32_t>{7, 15}));
    EXPECT_EQ(p.output[7], ' ');
    EXPECT_EQ(p.output[15], ' ');
    auto wide = Parse("\xc3\xa9<image width=30>", true, 20); // one character of two bytes before the tag
    EXPECT_EQ(wide.invisible, (std::vector<std::int32_t>{6, 14})) << "indexes count characters";
    // A three-digit size moves the second blank by one: the bracket is at 0, the first blank at 5,
    // "size=120" takes 6 to 13, and the blank follows at 14.
    auto big = Parse("<image width=30 size=120>");
    EXPECT_EQ(big.invisible, (std::vector<std::int32_t>{5, 14}));
    EXPECT_EQ(big.output[14], ' ');
}

TEST(CHyperTextMarkup, RegionsRecordNestedRangesClosedMostRecentFirst) {
    auto p = Parse("<shadow index=1>a<SHADOW>b</shadow>c</shadow>d<underline color=#FF0000 Left=3>e");
    EXPECT_EQ(p.output, "abcde");
    // The letters a to e have indexes 0 to 4. The first closing tag ends the inner range after b,
    // giving (1, 2), and the second ends the outer one after c, giving (0, 3). Ranges are listed
    // in opening order, and the upper-case tag joins the same region.
    EXPECT_EQ(Ranges(p, "shadow"), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 3}, {1, 2}}));
    EXPECT_EQ(Ranges(p, "underline"), (std::vector<std::pair<std::int32_t, std::int32_t>>{{4, kOpen}}))
        << "an unclosed range stays open";
    const auto& underline = p.regions.at("underline").ranges[0];
    EXPECT_EQ(*underline.paramDic.Find("color"), "#FF0000");
    EXPECT_EQ(*underline.paramDic.Find("left"), "3");
    EXPECT_EQ(p.regions.at("shadow").ToString(),
              "tag: shadow\n--indexes: (0, 3)\n-index=1\n--indexes: (1, 2)\n no params");

    // The first word is both the id and a key with a value, so the parameter can be read from the
    // attributes as well.
    auto href = Parse("<href=abc>x</href>y");
    EXPECT_EQ(href.output, "xy");
    EXPECT_EQ(Ranges(href, "href=abc"), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, kOpen}}))
        << "the whole first word is the id; </href> closes nothing";
    EXPECT_EQ(*href.regions.at("href=abc").ranges[0].paramDic.Find("href"), "abc");
    EXPECT_EQ(href.regions.count("href"), 0u);

    auto stray = Parse("</shadow>a</customregion>");
    EXPECT_EQ(stray.output, "a") << "closings without an opening are consumed";
    EXPECT_TRUE(stray.regions.empty());

    CHyperTextRegion region("r");
    EXPECT_EQ(region.ToString(), "tag: r\nNo ranges");
    region.OpenNewRange(1);
    region.OpenNewRange(2);
    // Closes both ranges at 9, so the following TryClosingRange finds none open and must leave the
    // 9 in place.
    region.CloseAllOpenedRanges(9);
    region.TryClosingRange(10);
    EXPECT_EQ(region.ranges[0].indexes, (std::pair<std::int32_t, std::int32_t>{1, 9}));
    EXPECT_EQ(region.ranges[1].indexes, (std::pair<std::int32_t, std::int32_t>{2, 9}));
}

// The flag reaches all three parsers, so inline, region and native tags alike must come back
// unchanged as text.
TEST(CHyperTextMarkup, NothingIsParsedWithRichTextOff) {
    const std::string markup = "<image width=30><shadow>a</shadow><b>b</b>";
    auto p = Parse(markup, false);
    EXPECT_EQ(p.output, markup);
    EXPECT_TRUE(p.markers.empty());
    EXPECT_TRUE(p.regions.empty());
}

TEST(CHyperTextMarkup, NumbersReadAndWriteTheSameUnderADecimalCommaLocale) {
    Vorex::Testing::ScopedLocale german(Vorex::Testing::ScopedLocale::kGerman);
    // The locale may not be installed on the machine; the test is then skipped rather than passed
    // without having tested anything.
    if (!german)
        GTEST_SKIP() << german.Error();
    auto p = Parse("<image width=30.5>", true, 20);
    // 30.5 / 20 = 1.525, written with a point and five decimals although the active locale uses a
    // comma.
    EXPECT_EQ(p.output, "<quad size=20 width=1.52500>");
    ParamDic d;
    d.Set("f", "2.5");
    EXPECT_EQ(HyperTextAttributes::ParseFloat("f", d), 2.5f);
    // Setting the same key again replaces its value, so this reads the comma form and not the
    // earlier 2.5.
    d.Set("f", "2,5");
    EXPECT_EQ(HyperTextAttributes::ParseFloat("f", d), std::nullopt);
}

TEST(CHyperTextMarkup, AttributeReaders) {
    struct Row {
        const char* text;
        std::optional<std::int32_t> i;
        std::optional<std::int64_t> l;
        std::optional<float> f;
    };
    // Rows sit on the edges of the types: 2147483648 is one past the 32-bit maximum, so just the
    // int reader refuses it, and 1e39 exceeds the largest float. A fraction or an exponent is
    // refused by both integer readers, and trailing text such as "3px" by all three.
    const Row rows[] = {
        {"7", 7, 7, 7.0f},
        {" +7 ", 7, 7, 7.0f},
        {"-12", -12, -12, -12.0f},
        {"2147483647", 2147483647, 2147483647LL, 2147483647.0f},
        {"2147483648", std::nullopt, 2147483648LL, 2147483648.0f},
        {"1.5", std::nullopt, std::nullopt, 1.5f},
        {"1e3", std::nullopt, std::nullopt, 1000.0f},
        {"nan", std::nullopt, std::nullopt, std::nullopt},
        {"1e39", std::nullopt, std::nullopt, std::nullopt},
        {"++1", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"3px", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        ParamDic d;
        d.Set("k", row.text);
        EXPECT_EQ(HyperTextAttributes::ParseInt("k", d), row.i) << row.text;
        EXPECT_EQ(HyperTextAttributes::ParseLong("k", d), row.l) << row.text;
        EXPECT_EQ(HyperTextAttributes::ParseFloat("k", d), row.f) << row.text;
    }
    ParamDic colours;
    colours.Set("hex", "#ff8000");
    // In the short form each hex digit is doubled: 8 becomes 0x88 = 136 and C becomes 0xCC = 204,
    // the alpha.
    colours.Set("short", "#F80C");
    colours.Set("name", "Red");
    // Five digits fit no accepted length, so the reader gives an empty result, the same as for a
    // missing key.
    colours.Set("bad", "#12345");
    EXPECT_EQ(HyperTextAttributes::ParseColor("hex", colours), (Platform::Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(HyperTextAttributes::ParseColor("short", colours), (Platform::Color{1, 136 / 255.0f, 0, 204 / 255.0f}));
    EXPECT_EQ(HyperTextAttributes::ParseColor("name", colours), (Platform::Color{1, 0, 0, 1}));
    EXPECT_EQ(HyperTextAttributes::ParseColor("bad", colours), std::nullopt);
    EXPECT_EQ(HyperTextAttributes::ParseColor("missing", colours), std::nullopt);
}

TEST(CHyperTextMarkup, HostileMarkupIsConsumedOrKeptByTheRules) {
    for (const auto& [name, markup] : Testing::HostileMarkup()) {
        auto p = Parse(markup);
        for (auto index : p.invisible)
            EXPECT_LT(static_cast<std::size_t>(index), p.output.size()) << name;
        for (const auto& m : p.markers)
            EXPECT_GE(m.charIndex, 0) << name;
    }
    EXPECT_EQ(Parse("text <").output, "text <");
    // Without a closing bracket nothing is a tag, so the text stays as it was.
    EXPECT_EQ(Parse("<image width=3 <shadow <href").output, "<image width=3 <shadow <href");
    // Depends on the fixture's order: entry 3 must be the deeply nested shadow text. Its first
    // range is the outermost and must still span the one visible character.
    auto nested = Parse(Testing::HostileMarkup()[3].second);
    EXPECT_EQ(nested.output, "x");
    ASSERT_EQ(nested.regions.at("shadow").ranges.size(), 10000u);
    EXPECT_EQ(nested.regions.at("shadow").ranges.front().indexes, (std::pair<std::int32_t, std::int32_t>{0, 1}));
    // The largest 32-bit size is still accepted. 30 / 2147483647 is about 0.00000001, which five
    // decimals show as zero.
    EXPECT_EQ(Parse("<image width=30 size=2147483647>").output, "<quad size=2147483647 width=0.00000>");
    EXPECT_EQ(Parse("<image width=30 size=2147483648>", true, 20).output, "<quad size=20 width=1.50000>")
        << "an unparsable size falls back to the font size";
    EXPECT_EQ(Parse("<image width=nan>").output, "") << "a width that does not parse: the tag vanishes";
    EXPECT_EQ(Parse("<image width=1e39>").output, "");
    // Entry 10 of the fixture must stay the text with invalid bytes, for the same reason of order.
    auto invalid = Parse(Testing::HostileMarkup()[10].second);
    EXPECT_EQ(invalid.regions.at("shadow").ranges.at(0).indexes.first, 5) << "each invalid byte counts one";
}

} // namespace
} // namespace Vorex::Client::UI
