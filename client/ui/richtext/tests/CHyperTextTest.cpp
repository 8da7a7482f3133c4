/*
 * Drives a CHyperText widget through markup and checks what comes out at each stage: parsed
 * regions, laid-out characters, mesh vertices, click boxes and inline scene objects. SetText
 * parses at once, so regions and inline elements can be read right after it, while line data,
 * boxes and vertices are read after Rebuild. Callbacks go in through Init before the markup is
 * set, because the parse decides with them what to keep. The later fixtures build on
 * CHyperTextTest, adding mesh snapshots, recorded clicks or a test-controlled source of inline
 * objects. Effect attributes such as index select entries from parameter lists that the tests fill
 * on the widget.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ui/richtext/CHyperText.h"
#include "client/ui/richtext/tests/TextWidgetFixture.h"
#include "platform/async/AsyncOperation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/testing/FreshProcess.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI {
namespace {

class CHyperTextTest : public Testing::TextWidgetTest<CHyperText> {
protected:
    // Reduces runs to their start and end pairs so that a whole list can be compared in one
    // assertion. The end is exclusive: "link" at the start of a text gives {0, 4}.
    static std::vector<std::pair<std::int32_t, std::int32_t>> Ranges(const std::vector<CHyperText::HyperRegion>& runs) {
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        for (auto& r : runs)
            out.push_back(r.range);
        return out;
    }
};

TEST_F(CHyperTextTest, EverySetReparsesAndRaisesTheVersion) {
    EXPECT_FALSE(text->HyperTagResult().has_value()) << "never set: no parse results";
    text->SetText("a<image width=20>b");
    // The same string again on purpose: an unchanged text is not skipped, so two sets give version
    // 2, and UpdateText below parses once more for version 3.
    text->SetText("a<image width=20>b");
    EXPECT_EQ(text->Version(), 2);
    EXPECT_TRUE(text->CheckVersion(2));
    EXPECT_EQ(text->OriginalText(), "a<image width=20>b");
    EXPECT_EQ(text->GetText(), "a<quad size=20 width=1.00000>b") << "the text read back is the laid-out one";
    ASSERT_TRUE(text->HyperTagResult().has_value());
    // The results hold the one image tag of the latest parse; they do not pile up over the two
    // sets.
    EXPECT_EQ(text->HyperTagResult()->size(), 1u);
    EXPECT_TRUE(text->IsVerticesDirty());
    text->UpdateText();
    EXPECT_EQ(text->Version(), 3);
}

TEST_F(CHyperTextTest, HrefRunsNeedTheClickCallbackBeforeTheParse) {
    // No Init yet, so the click callback is missing. The href run is dropped at this parse while
    // the underline run, which needs no callback, is kept.
    text->SetText("<href id=1>link</href><underline>u</underline>");
    EXPECT_TRUE(text->HrefRegions().empty());
    EXPECT_EQ(text->UnderlineRegions().size(), 1u);
    text->Init(nullptr, nullptr, nullptr, [](const CHyperText::BoundsRegion&) {});
    EXPECT_TRUE(text->HrefRegions().empty()) << "only a parse keeps them";
    // Parses the stored text again now that the callback is there. Code that installs the callback
    // late has to do the same, or its links stay dead until the next set.
    text->UpdateText();
    ASSERT_EQ(text->HrefRegions().size(), 1u);
    EXPECT_EQ(text->HrefRegions()[0].range, (std::pair<std::int32_t, std::int32_t>{0, 4}));
    EXPECT_EQ(*text->HrefRegions()[0].paramDic.Find("id"), "1");
}

TEST_F(CHyperTextTest, NestedRangesFlattenIntoRunsOfTheInnermostRange) {
    CHyperTextRegion nested("shadow");
    nested.OpenNewRange(0, {"shadow", "index=0"});
    nested.OpenNewRange(2, {"shadow", "index=1"});
    nested.OpenNewRange(4, {"shadow", "index=2"});
    // Each close ends the innermost range still open: 6 closes the one opened at 4, 10 the one
    // opened at 2, and 20 the one opened at 0.
    nested.TryClosingRange(6);
    nested.TryClosingRange(10);
    nested.TryClosingRange(20);
    std::vector<CHyperText::HyperRegion> runs;
    CHyperText::ProcessHyperRegionCommon(nested, runs);
    // Three nested ranges become five runs that neither overlap nor leave gaps. An outer range is
    // cut where an inner one opens and resumes where it closes, so the range from 0 to 20 survives
    // as {0, 2} and {10, 20}.
    EXPECT_EQ(Ranges(runs),
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 2}, {2, 4}, {4, 6}, {6, 10}, {10, 20}}));
    // The attributes must follow the cut: a resumed piece carries those of the range it belongs
    // to, hence 0, 1, 2, 1, 0 rather than the last opened index throughout.
    std::vector<std::string> owners;
    for (auto& r : runs)
        owners.push_back(*r.paramDic.Find("index"));
    EXPECT_EQ(owners, (std::vector<std::string>{"0", "1", "2", "1", "0"}));

    // Flattening applies to nesting alone. These two ranges are each closed before the next opens,
    // so both come out whole even though characters 3 and 4 lie in both.
    CHyperTextRegion overlapping("shadow");
    overlapping.OpenNewRange(0);
    overlapping.TryClosingRange(5); // closes (0, ...) at 5 before the next opens
    overlapping.OpenNewRange(3);
    overlapping.TryClosingRange(8);
    runs.clear();
    CHyperText::ProcessHyperRegionCommon(overlapping, runs);
    EXPECT_EQ(Ranges(runs), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 5}, {3, 8}}));

    runs.clear();
    CHyperText::ProcessHyperRegionCommon(CHyperTextRegion("empty"), runs);
    EXPECT_TRUE(runs.empty());

    // The same flattening through real markup. Positions count the characters left after the tags
    // are taken out: "ab" is 0 to 2, "c" 2 to 3 and "d" 3 to 4.
    text->SetText("<shadow index=0>ab<shadow index=1>c</shadow>d</shadow>");
    EXPECT_EQ(Ranges(text->ShadowRegions()),
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 2}, {2, 3}, {3, 4}}));
}

// Character indexes and quad indexes drift apart at every blank, so anything that goes from a
// character to its vertices has to map the index first. Here "b" is character 2 but quad 1, with
// its vertices starting at 4.
TEST_F(CHyperTextTest, BlanksTakeAnIndexButNoQuadAndAQuadTagCountsOnce) {
    text->SetText("<shadow>a b</shadow><image width=20>x");
    text->Rebuild();
    EXPECT_EQ(text->CharacterCount(), 5) << "a, blank, b, the placeholder, x";
    EXPECT_EQ(text->VertBaseCount(), 4);
    EXPECT_EQ(text->GetVertBaseIndexByCharacterIndex(0), 0);
    // A blank has no quad and yields nullopt instead of a neighbour's index, so callers must test
    // the result before multiplying by four.
    EXPECT_EQ(text->GetVertBaseIndexByCharacterIndex(1), std::nullopt);
    EXPECT_EQ(text->GetVertBaseIndexByCharacterIndex(2), 1);
    EXPECT_EQ(text->GetVertBaseIndexByCharacterIndex(3), 2) << "the placeholder's quad";
    EXPECT_EQ(text->GetVertBaseIndexByCharacterIndex(4), 3);
    EXPECT_EQ(text->Mesh().CurrentVertCount(), 16) << "four vertices per quad";
    ASSERT_EQ(text->LineInfos().size(), 1u);
    // One entry per quad, not per character: five characters, four entries, and the last one, for
    // x, is at 3.
    ASSERT_EQ(text->VertInfos().size(), 4u);
    EXPECT_EQ(text->VertInfos()[3].lineIdx, 0);
    // Best fit is off here, which leaves the multiplier at 1.
    EXPECT_FLOAT_EQ(text->BestFitMultiplier(), 1);
}

TEST_F(CHyperTextTest, BestFitMultiplierIsTheChosenSizeOverTheMaximumLessOne) {
    // The height of one line at 23 pixels: best fit from 31 down then chooses 23.
    Platform::TextGenerator probe;
    auto settings = text->GetGenerationSettings({400, 1000});
    settings.fontSize = 23;
    ASSERT_TRUE(probe.Populate("x", settings));
    // Makes the rectangle exactly as high as one line at size 23, so that best fit has to step
    // down from 31 to it.
    std::dynamic_pointer_cast<Platform::RectTransform>(text->GetTransform())
        ->SetSize(400, static_cast<float>(probe.Lines()[0].height));
    text->SetResizeTextForBestFit(true);
    text->SetResizeTextMinSize(10);
    text->SetResizeTextMaxSize(31);
    text->SetText("x");
    text->Rebuild();
    // Checked first because the multiplier is derived from this size; with another size the
    // comparison below would say nothing about the formula. The divisor is 31 - 1 = 30, so 23
    // gives about 0.767.
    ASSERT_EQ(text->cachedTextGenerator().FontSizeUsedForBestFit(), 23);
    EXPECT_FLOAT_EQ(text->BestFitMultiplier(), 23.0f / 30.0f);
}

TEST_F(CHyperTextTest, LinesAndQuadsFollowTheLayout) {
    text->SetText("ab\ncd");
    text->Rebuild();
    ASSERT_EQ(text->LineInfos().size(), 2u);
    // The first line holds a, b and the break at indexes 0 to 2, so the second starts at 3.
    EXPECT_EQ(text->LineInfos()[1].info.startCharIdx, 3);
    ASSERT_EQ(text->VertInfos().size(), 4u);
    // Indexed by quad: the line break has none, so entry 1 is b on the first line and entry 2 is
    // already c on the second.
    EXPECT_EQ(text->VertInfos()[1].lineIdx, 0);
    EXPECT_EQ(text->VertInfos()[2].lineIdx, 1);
    EXPECT_EQ(text->CharacterCount(), 5) << "the line break takes an index";
    EXPECT_EQ(CHyperText::uiLayer(), 5);
}

} // namespace
} // namespace Vorex::Client::UI

namespace Vorex::Client::UI {
namespace {

// Measures glyph effects by what they add to the mesh. An effect inserts extra quads before the
// glyph's own, so vertex positions in the mesh depend on how many copies precede them.
class GlyphEffectsTest : public CHyperTextTest {
protected:
    // Triangle-stream vertices of the rebuilt mesh (six per quad).
    int Stream(const std::string& markup) {
        text->SetText(markup);
        // Setting the text parses it but leaves the mesh as it was; the count is right only after
        // this rebuild.
        text->Rebuild();
        return text->Mesh().CurrentIndexCount();
    }
    // Returns a copy, so a snapshot taken before another Stream call keeps the old vertices for
    // comparison.
    std::vector<Platform::UIVertex> Verts() const { return text->Mesh().Verts(); }
};

// Expected counts are quads times six. A high outline makes eight copies, so 9 * 6 = 54; a low one
// makes four, so 5 * 6 = 30. A shadow over an outlined glyph copies the outline quads as well: 5
// doubled is 10 quads, or 60. An index of -1, one past the list or none at all leaves the bare
// glyph at 6. In the last row x and y stay plain: 6 + 30 + 6 = 42.
TEST_F(GlyphEffectsTest, OutlineAndShadowInsertCopiesPerCharacter) {
    CHyperText::BestFitOutlineParam high;
    CHyperText::BestFitOutlineParam low;
    low.high = false;
    text->m_BestFitOutlineParam = {high, low};
    text->m_ShadowParam = {CHyperText::ShadowParam{}};
    struct Row {
        const char* name;
        const char* markup;
        int stream;
    };
    for (Row row : {
             Row{"HighOutline", "<bestfitoutline index=0>a</bestfitoutline>", 54},
             Row{"LowOutline", "<bestfitoutline index=1>a</bestfitoutline>", 30},
             Row{"TwoCharacters", "<bestfitoutline index=1>ab</bestfitoutline>", 60},
             Row{"OutlineThenShadow", "<bestfitoutline index=1><shadow index=0>a</shadow></bestfitoutline>", 60},
             Row{"IndexMinusOne", "<bestfitoutline index=-1>a</bestfitoutline>", 6},
             Row{"IndexPastTheList", "<bestfitoutline index=2>a</bestfitoutline>", 6},
             Row{"NoIndex", "<shadow>a</shadow>", 6},
             Row{"OnlyTheRunsCharacters", "x<bestfitoutline index=1>a</bestfitoutline>y", 42},
         })
        EXPECT_EQ(Stream(row.markup), row.stream) << row.name;
}

TEST_F(GlyphEffectsTest, ATruncatedLayoutEndsTheOutlineRunAtTheFirstCutCharacter) {
    CHyperText::BestFitOutlineParam low;
    low.high = false;
    text->m_BestFitOutlineParam = {low};
    const std::string markup = "<bestfitoutline index=0>a\nb\nc\nd\ne\nf</bestfitoutline>";
    // Six letters at five quads each. The line breaks lie inside the run but have no quad, so they
    // add nothing.
    EXPECT_EQ(Stream(markup), 6 * 30) << "every line shown: 30 vertices per character";
    text->SetVerticalOverflow(Platform::VerticalWrapMode::Truncate);
    const int stream = Stream(markup);
    const int shown = static_cast<int>(text->cachedTextGenerator().Lines().size());
    ASSERT_LT(shown, 6) << "the 100-pixel rectangle cuts the last lines";
    // With no line shown, the count below would compare zero with zero and pass without testing
    // anything.
    ASSERT_GT(shown, 0);
    EXPECT_EQ(text->cachedTextGenerator().Verts().size(), static_cast<std::size_t>(4 * shown));
    // The cut characters still have widths, so the run reaches them; it ends there instead of reading past the
    // generated vertices.
    EXPECT_EQ(stream, shown * 30);
}

TEST_F(GlyphEffectsTest, CopiesAreShiftedAndColouredAndTheGlyphDrawsLast) {
    CHyperText::ShadowParam shadow;
    shadow.effectDistance = {2, -3};
    shadow.effectColor = {1, 0, 0, 0.5f};
    text->m_ShadowParam = {shadow};
    text->SetText("a");
    text->Rebuild();
    // The baseline for the positions below. It can be compared directly because tags take up no
    // room in the layout, so "a" lands in the same place with and without them.
    auto plain = Verts();
    ASSERT_EQ(Stream("<shadow index=0>a</shadow>"), 12);
    // Two quads: vertices 0 to 3 are the shadow copy and 4 to 7 the glyph. Later quads draw over
    // earlier ones, so with the order reversed the shadow would cover the letter.
    auto verts = Verts();
    ASSERT_EQ(verts.size(), 8u);
    EXPECT_FLOAT_EQ(verts[0].position.x, plain[0].position.x + 2);
    EXPECT_FLOAT_EQ(verts[0].position.y, plain[0].position.y - 3);
    // The effect's alpha of 0.5 becomes 128 and is then scaled by the glyph's 255 out of 255,
    // which leaves 128. A half-transparent glyph would get a fainter shadow.
    EXPECT_EQ(verts[0].color, (Platform::Color32{255, 0, 0, 128 * 255 / 255})) << "alpha times the glyph's";
    EXPECT_EQ(verts[4].position, plain[0].position) << "the glyph follows its copies";
    EXPECT_EQ(verts[4].color, plain[0].color);
}

TEST_F(GlyphEffectsTest, GradientRecoloursTopAndBottomKeepingAlpha) {
    CHyperText::BestFitOutlineParam gradient;
    gradient.open = true;
    gradient.high = false;
    // Moves the gradient so that the top vertices land halfway between color_g2 and color_g1
    // instead of at color_g1.
    gradient.offset_g = -0.5f;
    // Zero distance does not suppress the copies: the four of the low outline are still made,
    // hence 5 * 4 = 20 vertices.
    gradient.effectDistance = {0, 0};
    text->m_BestFitOutlineParam = {gradient};
    text->SetColor({1, 1, 1, 0.5f});
    Stream("<bestfitoutline index=0>a</bestfitoutline>");
    auto verts = Verts();
    ASSERT_EQ(verts.size(), 20u);
    const auto& g1 = gradient.color_g1;
    const auto& g2 = gradient.color_g2;
    // Gradient channels are cut to an integer, not rounded: 0.5 gives 127.5 and so 127. The text
    // colour's alpha of 0.5 comes out as 128, so one conversion cannot stand in for the other.
    auto truncated = [](float v) { return static_cast<unsigned char>(static_cast<int>(v * 255.0f)); };
    const auto& glyph = verts[16]; // the glyph after its four copies
    EXPECT_EQ(glyph.color.r, truncated(g2.r + (g1.r - g2.r) * 0.5f)) << "top midway";
    EXPECT_EQ(glyph.color.a, 128) << "the glyph's alpha stays";
    // Within a quad the first two vertices are the top edge and the last two the bottom, so 16 is
    // a top corner of the glyph and 18 a bottom one.
    EXPECT_EQ(verts[18].color.r, truncated(g2.r)) << "bottom is color_g2";
    EXPECT_EQ(verts[18].color.b, truncated(g2.b));
}

TEST_F(GlyphEffectsTest, VertexOffsetShiftsAndATopTextLifts) {
    text->SetText("ab");
    text->Rebuild();
    auto plain = Verts();
    // Only b is inside the tag, so vertices 0 to 3 stay put and 4 to 7 move.
    Stream("a<vertexoffset offsetx=3 offsety=-2>b</vertexoffset>");
    auto moved = Verts();
    EXPECT_EQ(moved[0].position, plain[0].position) << "a stays";
    EXPECT_FLOAT_EQ(moved[4].position.x, plain[4].position.x + 3);
    EXPECT_FLOAT_EQ(moved[4].position.y, plain[4].position.y - 2);

    // A small dot lifted to the top of an "A" of the text's size: its top meets the top of "a".
    text->SetText("a<size=10>.</size>");
    text->Rebuild();
    auto low = Verts();
    ASSERT_EQ(low.size(), 8u);
    // Makes sure the dot starts below the top of "a"; otherwise the equality after the lift could
    // hold without any lift.
    EXPECT_LT(low[4].position.y, low[0].position.y);
    Stream("a<vertexoffset top=A><size=10>.</size></vertexoffset>");
    auto lifted = Verts();
    EXPECT_EQ(lifted[0].position, low[0].position);
    EXPECT_FLOAT_EQ(lifted[4].position.y, lifted[0].position.y) << "without offsetx or offsety the top still lifts";
    EXPECT_FLOAT_EQ(lifted[4].position.x, low[4].position.x);
}

} // namespace
} // namespace Vorex::Client::UI

namespace Vorex::Client::UI {
namespace {

// Installs the click callback before any markup is set, since a parse without it keeps no href
// runs. Each call appends the run's id, so clicks shows both how often and for which link the
// callback ran.
class HrefTest : public CHyperTextTest {
protected:
    void SetUp() override {
        CHyperTextTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this one has to stop
        // by itself before it touches the widget.
        if (IsSkipped())
            return;
        text->Init(nullptr, nullptr, nullptr,
                   [this](const CHyperText::BoundsRegion& run) { clicks.push_back(*run.paramDic.Find("id")); });
    }
    bool ClickAt(Platform::Vector3 p) {
        Platform::PointerEventData data;
        data.position = {p.x, p.y}; // the widget sits at the screen origin, unscaled
        return text->OnPointerClick_HrefRegion(data);
    }
    std::vector<std::string> clicks;
};

TEST_F(HrefTest, AWrappedLinkHasABoxPerLineAndEachClickCallsOnceWithItsAttributes) {
    // Three advances wide: "ab " then "cd" on the next line.
    std::dynamic_pointer_cast<Platform::RectTransform>(text->GetTransform())->SetSize(12.05f * 3.5f, 100);
    // The width is 12.05 * 3.5 = 42.175. "xab" needs 36.15 and a fourth advance would need 48.2,
    // so the line breaks at the blank and "cd" wraps. The link stays a single run that owns two
    // boxes, which is why both clicks report 7.
    text->SetText("x<href ID=7 Url=a>ab cd</href>");
    text->Rebuild();
    ASSERT_EQ(text->HrefRegions().size(), 1u);
    const auto& run = text->HrefRegions()[0];
    ASSERT_NE(run.boundsList, nullptr);
    ASSERT_EQ(run.boundsList->size(), 2u);
    // The fixture's callback looks up "id" although the markup says ID, so it relies on this
    // lower-casing too.
    EXPECT_EQ(*run.paramDic.Find("url"), "a") << "keys lower-cased, values as written";
    auto first = (*run.boundsList)[0];
    auto second = (*run.boundsList)[1];
    EXPECT_GT(first.center.y, second.center.y) << "text order, line by line";
    EXPECT_TRUE(ClickAt(first.center));
    EXPECT_TRUE(ClickAt(second.center));
    EXPECT_EQ(clicks, (std::vector<std::string>{"7", "7"}));
    EXPECT_FALSE(ClickAt({first.Min().x - 5, first.center.y, 0})) << "left of the link: on the x";
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(HrefTest, ABlankBetweenTheGlyphsOfALineHitsAndBoxListsArePooled) {
    text->SetText("<href id=1>a b</href>");
    text->Rebuild();
    const auto& run = text->HrefRegions()[0];
    ASSERT_NE(run.boundsList, nullptr);
    ASSERT_EQ(run.boundsList->size(), 1u);
    // A copy, because the parse further down drops the run and takes its list back, while the box
    // is still needed for the last click.
    auto box = (*run.boundsList)[0];
    EXPECT_TRUE(ClickAt(box.center)) << "the middle of \"a b\" is the blank";
    auto list = run.boundsList.get();
    // Rebuilding returns the list to the pool and takes one out again. The regions are fetched
    // anew afterwards instead of through the earlier reference.
    text->ForceMeshUpdate();
    EXPECT_EQ(text->HrefRegions()[0].boundsList.get(), list) << "the same list comes back from the pool";
    text->SetText("no links");
    EXPECT_EQ(text->BoundsListPoolSize(), 1u) << "a parse returns the runs' lists";
    // The place that hit before now misses: clicks are matched against the current runs, and this
    // text has none.
    EXPECT_FALSE(ClickAt(box.center));
}

TEST_F(CHyperTextTest, WithoutACallbackClicksDoNothing) {
    text->SetText("<href id=1>a</href>");
    text->Rebuild();
    Platform::PointerEventData data;
    // Without a callback the parse kept no href run, so there is nothing to hit and the click is
    // reported as unhandled.
    EXPECT_FALSE(text->OnPointerClick_HrefRegion(data));
    EXPECT_EQ(text->UnderlineRegions().size(), 0u);
    text->SetText("<underline>a b</underline>");
    text->Rebuild();
    ASSERT_EQ(text->UnderlineRegions().size(), 1u);
    ASSERT_NE(text->UnderlineRegions()[0].boundsList, nullptr);
    EXPECT_EQ(text->UnderlineRegions()[0].boundsList->size(), 1u) << "underline runs get their boxes too";
}

} // namespace
} // namespace Vorex::Client::UI

namespace Vorex::Client::UI {
namespace {

using UnderlineTest = CHyperTextTest;

// The bar is one quad after the glyphs, its corners running top left, top right, bottom right,
// bottom left. It straddles the bottom of the run's box: a thickness of 2 puts its edges 1 above
// and 1 below.
TEST_F(UnderlineTest, ABarPerLineCentredOnTheGlyphsBottomEdge) {
    text->SetColor({0, 0, 1, 1});
    text->SetText("<underline>ab</underline>");
    text->Rebuild();
    const auto& v = text->Mesh().Verts();
    ASSERT_EQ(v.size(), 12u) << "two glyphs, then the bar";
    const auto box = (*text->UnderlineRegions()[0].boundsList)[0];
    EXPECT_FLOAT_EQ(v[8].position.x, box.Min().x);
    EXPECT_FLOAT_EQ(v[9].position.x, box.Max().x);
    EXPECT_FLOAT_EQ(v[8].position.y, box.Min().y + 1) << "2 thick by default";
    EXPECT_FLOAT_EQ(v[10].position.y, box.Min().y - 1);
    EXPECT_EQ(v[8].color, (Platform::Color32{0, 0, 255, 255})) << "the text's colour";
    EXPECT_EQ(v[8].uv0, v[10].uv0) << "the whole bar maps onto one texel";
    EXPECT_GT(v[8].uv0.x, 0) << "the centre of the solid block in the atlas";

    std::dynamic_pointer_cast<Platform::RectTransform>(text->GetTransform())->SetSize(12.05f * 3.5f, 100);
    text->SetText("<underline>ab cd</underline>");
    text->Rebuild();
    // "ab cd" gives four glyph quads, the blank having none, and one bar for each of the two
    // lines: 16 + 8 = 24 vertices.
    EXPECT_EQ(text->Mesh().CurrentVertCount(), 4 * 4 + 2 * 4) << "a wrapped run draws two bars";
}

TEST_F(UnderlineTest, HeightLeftRightOffsetAndColourAttributes) {
    text->SetText("<underline height=4 left=2 right=3 offsety=-1 color=#ff0000>ab</underline>");
    text->Rebuild();
    const auto& v = text->Mesh().Verts();
    ASSERT_EQ(v.size(), 12u);
    const auto box = (*text->UnderlineRegions()[0].boundsList)[0];
    // left and right push the ends outwards, so the bar grows by 2 + 3 = 5 beyond the text's box.
    EXPECT_FLOAT_EQ(v[8].position.x, box.Min().x - 2);
    EXPECT_FLOAT_EQ(v[9].position.x, box.Max().x + 3);
    EXPECT_FLOAT_EQ(v[8].position.y - v[11].position.y, 4);
    // offsety moves the centre line and half the height is added on top: -1 + 2 puts the top edge
    // 1 above the box's bottom, and the lower edge 3 below it.
    EXPECT_FLOAT_EQ(v[8].position.y, box.Min().y - 1 + 2);
    EXPECT_EQ(v[8].color, (Platform::Color32{255, 0, 0, 255}));
}

TEST_F(UnderlineTest, OutlineGradientAndShadowCopiesComeBeforeTheBar) {
    CHyperText::BestFitOutlineParam outline;
    outline.open = true;
    text->m_BestFitOutlineParam = {outline};
    CHyperText::ShadowParam shadow;
    shadow.effectDistance = {4, -4};
    text->m_ShadowParam = {shadow};
    text->SetText("<underline outlineindex=0 shadowindex=0 color=#ff0000>a</underline>");
    text->Rebuild();
    const auto& v = text->Mesh().Verts();
    // Unlike a glyph, where the shadow also doubles the outline copies, the bar gets a single
    // shadow quad: 1 + 8 + 1 = 10 quads rather than 18.
    ASSERT_EQ(v.size(), 4u + 4 * (1 + 8 + 1)) << "the glyph, then shadow, eight outline copies and the bar";
    const auto& bar = std::vector<Platform::UIVertex>(v.end() - 4, v.end());
    // Writes the gradient's RGB into the bar's own colour and expects no change, which compares
    // the gradient without spelling out the alpha. The red from the color attribute must be gone.
    EXPECT_EQ(bar[0].color, CHyperText::SetRGB(bar[0].color, outline.color_g1)) << "gradient top, colour ignored";
    EXPECT_EQ(bar[3].color, CHyperText::SetRGB(bar[3].color, outline.color_g2));
    EXPECT_FLOAT_EQ(v[4].position.x, bar[0].position.x + 4) << "the shadow copy is first";
    EXPECT_FLOAT_EQ(v[4].position.y, bar[0].position.y - 4);

    text->SetText("<underline outlineindex=5 shadowindex=-1>a</underline>");
    text->Rebuild();
    EXPECT_EQ(text->Mesh().CurrentVertCount(), 8) << "indexes out of range: the bar alone";
}

} // namespace
} // namespace Vorex::Client::UI

namespace Vorex::Client::UI {
namespace {

// The game side of inline elements: each add waits for a test-controlled operation, then hands out an object.
class InlineElementsTest : public CHyperTextTest {
protected:
    // One add request seen by the test. It is shared between the list and the suspended coroutine,
    // so it stays valid when the list grows while adds are waiting.
    struct Pending {
        std::string id;
        std::shared_ptr<Platform::AsyncOperation> done = std::make_shared<Platform::AsyncOperation>();
        std::shared_ptr<Platform::SceneObject> object;
    };

    void SetUp() override {
        CHyperTextTest::SetUp();
        if (IsSkipped())
            return;
        // Records removals by id and refreshes as id@version. The null click callback means that
        // this fixture gets no href runs.
        text->Init([this](const std::string& id, const CHyperTextTagMarker&, std::int32_t) { return Add(id); },
                   [this](const std::string& id, const CHyperTextTagMarker&,
                          const std::shared_ptr<Platform::SceneObject>&) { removed.push_back(id); },
                   [this](const std::string& id, const CHyperTextTagMarker&, std::int32_t version,
                          const std::shared_ptr<Platform::SceneObject>&) {
                       refreshed.push_back(id + "@" + std::to_string(version));
                   },
                   nullptr);
    }

    // Takes the id by value because the coroutine outlives the call that starts it; a reference
    // could dangle after the wait. The object is created before the wait, so a test can inspect it
    // even if the widget later drops the result.
    Platform::Task<std::shared_ptr<Platform::SceneObject>> Add(std::string id) {
        auto pending = std::make_shared<Pending>();
        pending->id = id;
        pending->object = Platform::SceneObject::Create<Platform::RectTransform>("Icon" + id);
        pendings.push_back(pending);
        co_await pending->done;
        co_return pending->object;
    }
    // Completes every pending add and runs a frame, so the widget receives the objects.
    void Arrive() {
        for (auto& p : pendings)
            if (!p->done->IsDone())
                p->done->Complete();
        engine->Step(0.1f);
    }
    // Lists the children directly under the widget's root object, in sibling order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        auto root = text->Root()->GetTransform();
        for (int i = 0; i < root->ChildCount(); ++i)
            names.push_back(root->GetChild(i)->GetSceneObject()->GetName());
        return names;
    }

    std::vector<std::shared_ptr<Pending>> pendings;
    std::vector<std::string> removed, refreshed;
};

TEST_F(InlineElementsTest, ReparsingWithoutCustomIdsRecyclesTheRoots) {
    EXPECT_EQ(text->Root()->GetName(), CHyperText::kRootName);
    text->SetText("a<image width=20>b<image width=20>");
    Arrive();
    ASSERT_NE(text->GetHyperItem("0"), nullptr);
    ASSERT_NE(text->GetHyperItem("1")->userGo, nullptr);
    EXPECT_EQ(text->GetHyperItem("1")->userGo->GetTransform()->GetParent(),
              text->GetHyperItem("1")->rootGo->GetTransform());
    auto firstRoots = std::vector{text->GetHyperItem("0")->rootGo, text->GetHyperItem("1")->rootGo};
    // Elements without a custom id are named by their order in the text, so a re-parse cannot tell
    // whether "0" is still the same one. It removes them all and adds them again, even for
    // identical markup, and only the roots are reused.
    text->SetText("a<image width=20>b<image width=20>");
    EXPECT_EQ(removed, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(text->GetHyperItem("0")->rootGo, firstRoots[0]) << "the pooled roots come back";
    EXPECT_EQ(text->GetHyperItem("1")->rootGo, firstRoots[1]);
    EXPECT_EQ(text->GetHyperItem("0")->rootGo->GetName(), "Root_0");
    EXPECT_EQ(Names().size(), 2u);
}

TEST_F(InlineElementsTest, CustomIdsAreKeptOnceTheirObjectHasArrived) {
    text->SetText("<image width=20 customid=gem>");
    Arrive();
    auto item = text->GetHyperItem("customid_gem");
    ASSERT_NE(item, nullptr);
    auto user = item->userGo;
    ASSERT_NE(user, nullptr);
    // A custom id identifies the element across parses. Since its object has arrived it is
    // refreshed, with the new version 2, instead of being removed and added, and its marker moves
    // to character 1 behind the x.
    text->SetText("x<image width=20 customid=gem>");
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(refreshed, (std::vector<std::string>{"customid_gem@2"}));
    EXPECT_EQ(text->GetHyperItem("customid_gem")->userGo, user) << "kept with its root and object";
    EXPECT_EQ(text->GetHyperItem("customid_gem")->tagMarker.charIndex, 1);

    text->SetText("<image width=20 customid=late>");
    text->SetText("<image width=20 customid=late>");
    // Counts this id alone, so entries for other elements do not matter. Until its object arrives,
    // an element is not worth keeping and is treated like one without a custom id.
    EXPECT_EQ(std::count(removed.begin(), removed.end(), "customid_late"), 1) << "pending: removed, added again";

    text->SetText("<image width=20 customid=twin><image width=20 customid=twin>");
    // Both tags resolve to the same element, so a loop over this list meets it twice and must
    // tolerate that.
    EXPECT_EQ(text->HyperItemsList().size(), 2u) << "one element, listed twice";
    EXPECT_EQ(text->HyperItemsList()[0], text->HyperItemsList()[1]);
}

TEST_F(InlineElementsTest, SortOrdersTheRootsAndDescendingReSortsAtOnce) {
    text->SetText("<image width=5 sort=3><image width=5 sort=1><image width=5 sort=2>");
    auto sibling = [&](const char* id) { return text->GetHyperItem(id)->rootGo->GetTransform()->GetSiblingIndex(); };
    // Ascending order by the sort value: 3, 1, 2 take sibling places 2, 0, 1. Descending turns
    // this into 0, 2, 1 with neither a parse nor a rebuild in between.
    EXPECT_EQ((std::vector<int>{sibling("0"), sibling("1"), sibling("2")}), (std::vector<int>{2, 0, 1}));
    text->SetDescendingSort(true);
    EXPECT_EQ((std::vector<int>{sibling("0"), sibling("1"), sibling("2")}), (std::vector<int>{0, 2, 1}));
}

TEST_F(InlineElementsTest, ElementsSitOnTheirPlaceholdersWhichCollapse) {
    text->SetText("ab<image width=30 offsety=2>");
    // The object has to arrive before the rebuild, because its width enters the position worked
    // out there.
    Arrive();
    text->Rebuild();
    auto item = text->GetHyperItem("0");
    ASSERT_NE(item, nullptr);
    const auto& chars = text->cachedTextGenerator().Characters();
    const auto& line = text->cachedTextGenerator().Lines()[0];
    auto offset = text->GetRootOffset();
    // The user object is 100 wide (a new rectangle): its centre sits half its width right of the placeholder.
    EXPECT_FLOAT_EQ(item->rootGo->GetTransform()->GetLocalPosition().x, offset.x + chars[2].cursorPos.x + 50);
    // The element is centred on the line's height, then shifted by offsety. With topY 0 and height
    // 20 that is -20 + 2 + 10 = -8, plus the root offset.
    EXPECT_FLOAT_EQ(item->rootGo->GetTransform()->GetLocalPosition().y,
                    offset.y + (line.topY - static_cast<float>(line.height)) + 2 +
                        static_cast<float>(line.height) * 0.5f);
    const auto& v = text->Mesh().Verts();
    // a and b own vertices 0 to 7 and the placeholder 8 to 11. With all four corners at one point
    // its quad covers no area, so only the inline object shows.
    ASSERT_EQ(v.size(), 12u);
    for (int k = 8; k < 12; ++k)
        EXPECT_EQ(v[static_cast<std::size_t>(k)].position, (Platform::Vector3{0, 0, 0})) << "the placeholder collapses";
    EXPECT_EQ(item->rootGo->GetTransform()->GetLocalScale(), (Platform::Vector3{1, 1, 1}));
}

TEST_F(InlineElementsTest, APlaceholderCutByTruncationIsNotMoved) {
    text->SetVerticalOverflow(Platform::VerticalWrapMode::Truncate);
    text->SetText("a\nb\nc\nd\ne\n<image width=30>");
    Arrive();
    auto item = text->GetHyperItem("0");
    ASSERT_NE(item, nullptr);
    const auto before = item->rootGo->GetTransform()->GetLocalPosition();
    text->Rebuild();
    // The placeholder stands on the sixth line, so fewer than six lines means that it was cut.
    ASSERT_LT(text->cachedTextGenerator().Lines().size(), 6u);
    EXPECT_EQ(item->rootGo->GetTransform()->GetLocalPosition(), before) << "its placeholder has no quad";

    text->SetVerticalOverflow(Platform::VerticalWrapMode::Overflow);
    // Marks the vertices dirty explicitly, so the rebuild does not hinge on the overflow setter
    // doing so.
    text->SetVerticesDirty();
    text->Rebuild();
    EXPECT_NE(item->rootGo->GetTransform()->GetLocalPosition(), before) << "shown, it moves onto its placeholder";
}

TEST_F(InlineElementsTest, APendingAddAfterClearLeavesItsObjectToTheGame) {
    text->SetText("<image width=20>");
    ASSERT_EQ(pendings.size(), 1u);
    text->Clear();
    // The remove callback runs even though the add has not finished, so the game must cope with a
    // removal for an object it has not yet handed out.
    EXPECT_EQ(removed, (std::vector<std::string>{"0"}));
    EXPECT_EQ(text->RootGoPoolSize(), 1u);
    Arrive();
    EXPECT_EQ(pendings[0]->object->GetTransform()->GetParent(), nullptr)
        << "not parented under a root that is back in the pool";

    text->SetText("<image width=20>");
    // Drops the element while its second add is still waiting. The first one is already complete,
    // so the next Arrive finishes only this one.
    text->SetText("plain");
    Arrive();
    EXPECT_EQ(pendings[1]->object->GetTransform()->GetParent(), nullptr) << "a re-parse drops the late result too";
}

} // namespace
} // namespace Vorex::Client::UI
