/*
 * Drives the hypertext widget the way a frame does: SetText rewrites the links and collects the
 * image quads, Rebuild makes the mesh and the link boxes, and an engine step brings the image
 * objects up to date. The tests keep to that order, since boxes are empty before Rebuild and
 * images are looked at only after a step. The fixture adds two sprites and records logged errors,
 * so that a test can count them. Link rewriting runs as a table of cases; images, clicks, bad
 * markup and rectangle changes have tests of their own.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "client/ui/richtext/HyperText.h"
#include "client/ui/richtext/tests/HyperTextFixtures.h"
#include "client/ui/richtext/tests/TextWidgetFixture.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/render/Sprite.h"
#include "platform/testing/NamedCase.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI {
namespace {

using Platform::Vector2;
using Platform::Vector3;

class HyperTextTest : public Testing::TextWidgetTest<HyperText> {
protected:
    // GTEST_SKIP leaves only the base SetUp, so this one has to ask whether the test was skipped;
    // text is still null in that case.
    void SetUp() override {
        TextWidgetTest::SetUp();
        if (IsSkipped())
            return;
        // Two sprites make 0 and 1 the valid img values and 2 the first one out of range.
        text->sprites = {std::make_shared<Platform::Sprite>("coin"), std::make_shared<Platform::Sprite>("gem")};
        sink = Platform::Log::AddSink([this](const Platform::LogEntry& e) {
            if (e.level == Platform::LogLevel::Error)
                errors.push_back(e.message);
        });
    }
    // After a skip the engine is empty and no sink was added, so there is none to remove.
    // Otherwise the sink goes first, because it writes into this fixture.
    void TearDown() override {
        if (engine)
            Platform::Log::RemoveSink(sink);
        TextWidgetTest::TearDown();
    }
    // The canvas's pre-render step, then one frame of behaviour updates.
    void RenderAndStep() {
        text->Rebuild();
        engine->Step(0.1f);
    }
    // Gives null when the widget has no child of that name, so tests can assert on it.
    std::shared_ptr<Platform::SceneObject> Sub(int i) const {
        auto t = object->GetTransform()->Find("_sub_" + std::to_string(i));
        return t ? t->GetSceneObject() : nullptr;
    }
    // The height is a string so that a test can pass a fraction or a number no float can hold.
    static std::string Quad(const std::string& img, int size, const std::string& height = "1") {
        return "<quad img=" + img + " size=" + std::to_string(size) + " width=1 height=" + height + " material=1/>";
    }

    int sink = 0;
    // Messages logged at error level since SetUp; other levels are dropped.
    std::vector<std::string> errors;
};

// One row of the link table. The name sits in the base class, which is why each row begins with it
// in braces of its own.
struct LinkCase : Vorex::Testing::NamedCase {
    std::string markup;
    std::string output;
    std::vector<std::pair<std::string, std::int32_t>> links; // param, character index
};
// GoogleTest calls this to print a parameter; without it a failure would show the raw bytes of the
// row.
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class HyperTextLinks : public HyperTextTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(HyperTextLinks, RewriteIntoTheLinkColourAndRecordParamAndIndex) {
    const auto& c = GetParam();
    text->SetText(c.markup);
    EXPECT_EQ(text->OriginalText(), c.markup);
    EXPECT_EQ(text->GetText(), c.output);
    // An assertion rather than an expectation, because the loop below indexes both lists by this
    // size.
    ASSERT_EQ(text->HrefList().size(), c.links.size());
    for (std::size_t i = 0; i < c.links.size(); ++i) {
        EXPECT_EQ(text->HrefList()[i].param, c.links[i].first) << i;
        // startIndex counts six for each character, so a link at character 3 starts at 18.
        EXPECT_EQ(text->HrefList()[i].startIndex, 6 * c.links[i].second) << i;
        EXPECT_TRUE(text->HrefList()[i].boxes.empty()) << "boxes come with the mesh";
    }
}

// Quad is a protected member of the fixture and cannot be called from the table below, so the tag
// is spelled out.
const std::string kImage = "<quad img=0 size=20 width=1 height=1 material=1/>";

// The expected index is the number of characters in front of the link with tags left out.
// "<b>x</b>" is 8 characters less 7 for its tags, so 1; a quad and "ab" make 3; "ab" of an earlier
// link and "c" also make 3; two Chinese characters and an emoji make 3 although they take 10
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Markup, HyperTextLinks,
    ::testing::Values(LinkCase{{"ParamAndTextThenMoreWords"},
                               "<a href=42>Shop</a> opens now",
                               "<color=yellow>Shop</color> opens now",
                               {{"42", 0}}},
                      LinkCase{{"BoldTagsBeforeLowerTheIndexBySeven"},
                               "<b>x</b><a href=1>y</a>",
                               "<b>x</b><color=yellow>y</color>",
                               {{"1", 1}}},
                      LinkCase{{"QuotedParamKeptVerbatim"},
                               "<a href=\"shop 1\">s</a>",
                               "<color=yellow>s</color>",
                               {{"\"shop 1\"", 0}}},
                      LinkCase{{"AQuadBeforeCountsAsOneCharacter"},
                               kImage + "ab<a href=p>q</a>",
                               kImage + "ab<color=yellow>q</color>",
                               {{"p", 3}}},
                      LinkCase{{"ALaterLinkDoesNotCountEarlierLinkMarkup"},
                               "<a href=1>ab</a>c<a href=2>d</a>",
                               "<color=yellow>ab</color>c<color=yellow>d</color>",
                               {{"1", 0}, {"2", 3}}},
                      LinkCase{{"CharactersNotBytes"},
                               "\u4e2d\u6587\U0001F600<a href=1>x</a>",
                               "\u4e2d\u6587\U0001F600<color=yellow>x</color>",
                               {{"1", 3}}},
                      LinkCase{{"LinkTextSpansLines"}, "<a href=n>a\nb</a>", "<color=yellow>a\nb</color>", {{"n", 0}}},
                      LinkCase{{"UpperCaseLinkIsNoLink"}, "<A HREF=1>x</A>", "<A HREF=1>x</A>", {}},
                      LinkCase{{"EmptyText"}, "", "", {}}),
    Vorex::Testing::CaseName());

TEST_F(HyperTextTest, ImagesAreCreatedPerQuadKeptWhenFewerAndSizedFromSizeAndHeight) {
    text->SetText("a" + Quad("0", 20, "1.5") + "b" + Quad("1", 10));
    ASSERT_EQ(text->ImgList().size(), 2u);
    // The quad is character 1, after "a", so its index is 6; the second is character 3, after "b",
    // which gives 18.
    EXPECT_EQ(text->ImgList()[0].startIndex, 6);
    EXPECT_FLOAT_EQ(text->ImgList()[0].width, 20);
    EXPECT_FLOAT_EQ(text->ImgList()[0].height, 30) << "size times height; the width attribute does not enter";
    EXPECT_EQ(text->ImgList()[1].startIndex, 18);
    RenderAndStep();
    ASSERT_NE(Sub(0), nullptr);
    ASSERT_NE(Sub(1), nullptr);
    auto first = Sub(0)->GetComponent<Platform::Image>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSprite(), text->sprites[0]);
    EXPECT_EQ(std::dynamic_pointer_cast<Platform::RectTransform>(Sub(0)->GetTransform())->GetSize(), (Vector2{20, 30}));
    EXPECT_EQ(Sub(1)->GetComponent<Platform::Image>()->GetSprite(), text->sprites[1]);

    // One quad now where there were two. The first image object is used again, which the pointer
    // taken above shows by changing its sprite, and the second stays in the list at scale zero.
    text->SetText(Quad("1", 16));
    EXPECT_FALSE(Sub(0)->ActiveSelf()) << "the setter switches the images off";
    RenderAndStep();
    EXPECT_EQ(text->CreatedImgs().size(), 2u);
    EXPECT_TRUE(Sub(0)->ActiveSelf());
    EXPECT_EQ(Sub(0)->GetTransform()->GetLocalScale(), (Vector3{1, 1, 1}));
    EXPECT_EQ(first->GetSprite(), text->sprites[1]);
    EXPECT_TRUE(Sub(1)->ActiveSelf()) << "kept, on, but shrunk";
    EXPECT_EQ(Sub(1)->GetTransform()->GetLocalScale(), (Vector3{0, 0, 0}));

    auto ruby = std::make_shared<Platform::Sprite>("ruby");
    // Replaces the sprite at index 1, which the remaining quad shows. The image takes it in the
    // next engine step, with no Rebuild in between.
    text->ChangeSprite(1, ruby);
    EXPECT_TRUE(text->IsRebuild());
    engine->Step(0.1f);
    EXPECT_EQ(first->GetSprite(), ruby);
    EXPECT_THROW(text->ChangeSprite(2, ruby), std::out_of_range);
}

TEST_F(HyperTextTest, EachImageStandsOnItsOwnPlaceholderAndLaterTextKeepsItsGlyphs) {
    text->SetText("a" + Quad("0", 20) + "bc");
    RenderAndStep(); // creates _sub_0, which asks for a mesh again
    ASSERT_TRUE(text->IsVerticesDirty());
    text->Rebuild();
    const auto& generator = text->cachedTextGenerator();
    // Maps character 1, the image's placeholder, to its quad in the generated vertices.
    const int placeholder = generator.CharacterQuads()[1];
    ASSERT_EQ(placeholder, 1) << "a's quad, then the placeholder's";
    const auto& mesh = text->Mesh().Verts();
    // Four characters, "a", the placeholder, "b" and "c", with four vertices each.
    ASSERT_EQ(mesh.size(), 16u);
    // Vertex 3 of a quad is its lower left corner.
    const Vector3 corner = generator.Verts()[placeholder * 4 + 3].position;
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(mesh[placeholder * 4 + v].position, corner) << "collapsed onto its lower left, vertex " << v;
    EXPECT_EQ(mesh[12].position, generator.Verts()[12].position) << "c, the last glyph, is drawn as laid out";
    EXPECT_NE(mesh[12].position, mesh[13].position);
    // The image stands 10, half its width of 20, to the right of that corner and 5 above it.
    EXPECT_EQ(Sub(0)->GetTransform()->GetLocalPosition(), (Vector3{corner.x + 10, corner.y + 5, 0}));
}

TEST_F(HyperTextTest, BadImageQuadsAreSkippedWithOneErrorPerText) {
    // In order: not a number, past the two sprites, negative, good, a height beyond the range of a
    // float, and the largest int as size, which is accepted.
    const std::string markup = Quad("x", 20) + Quad("2", 20) + Quad("-1", 20) + Quad("1", 20) +
                               Quad("0", 20, "9" + std::string(60, '9')) + Quad("0", std::numeric_limits<int>::max());
    ASSERT_NO_THROW(text->SetText(markup));
    ASSERT_EQ(text->ImgList().size(), 2u) << "only img=1 and the giant size";
    EXPECT_EQ(text->ImgList()[0].imgIndex, 1);
    // Three skipped quads stand in front, and 3 times 6 is 18.
    EXPECT_EQ(text->ImgList()[0].startIndex, 18) << "the skipped quads still count as characters";
    // Four quads are bad but the text logs once, with the whole markup in the message.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], HyperText::kBadImageQuadError + markup);
    ASSERT_NO_THROW(RenderAndStep());
    ASSERT_NO_THROW(RenderAndStep());
    EXPECT_EQ(text->CreatedImgs().size(), 2u);
    EXPECT_EQ(errors.size(), 1u) << "frames do not log again";

    // The quad's index was valid when the text was set, so the frame has to check it again; the
    // image that showed sprite 1 ends up with none.
    text->sprites.clear(); // the game emptied the list after the text was set
    text->SetVerticesDirty();
    ASSERT_NO_THROW(RenderAndStep());
    EXPECT_EQ(text->CreatedImgs()[0]->GetSprite(), nullptr);
}

TEST_F(HyperTextTest, HostileMarkupNeverThrowsOutOfTheSetterOrTheFrame) {
    // The rows run on one widget, so each text also meets the images and links left by the row
    // before. The second frame covers the mesh that newly created images ask for.
    for (const auto& [name, markup] : Testing::HostileHyperText()) {
        SCOPED_TRACE(name);
        ASSERT_NO_THROW(text->SetText(markup));
        ASSERT_NO_THROW(RenderAndStep());
        ASSERT_NO_THROW(RenderAndStep());
    }
}

TEST_F(HyperTextTest, ClicksOnLinkBoxesReachHelfClickWithTheParamVerbatim) {
    // Three advances take 36.15 and four take 48.2, so a width of 42.175 breaks the line after
    // three characters.
    Rect()->SetSize(12.05f * 3.5f, 200); // three advances wide: "ab " then "cd" on the next line
    std::vector<std::string> clicks;
    text->HelfClick = [&clicks](const std::string& p) { clicks.push_back(p); };
    text->SetText("x<a href=\"7 &q\">ab cd</a>\n<a href=2>e</a>");
    text->Rebuild();
    ASSERT_EQ(text->HrefList().size(), 2u);
    const auto& boxes = text->HrefList()[0].boxes;
    ASSERT_EQ(boxes.size(), 2u) << "one box per line";
    // y grows upwards, so the first line has the larger value.
    EXPECT_GT(boxes[0].y, boxes[1].y);
    ASSERT_EQ(text->HrefList()[1].boxes.size(), 1u);
    auto click = [this](Vector2 local) {
        Platform::PointerEventData data;
        data.position = local; // the widget sits at the screen origin, unscaled
        text->OnPointerClick(data);
    };
    auto centre = [](const Platform::Rect& r) { return Vector2{r.x + r.width / 2, r.y + r.height / 2}; };
    click(centre(boxes[0]));
    click(centre(boxes[1]));
    click(centre(text->HrefList()[1].boxes[0]));
    // Three units left of the link is still inside the x, which belongs to no link, so four clicks
    // make only three calls.
    click({boxes[0].x - 3, centre(boxes[0]).y}); // on the x
    EXPECT_EQ(clicks, (std::vector<std::string>{"\"7 &q\"", "\"7 &q\"", "2"}));
    text->HelfClick = nullptr;
    click(centre(boxes[0])); // an unset callback drops the click
}

TEST_F(HyperTextTest, ARectangleChangeSetsTheTextAgain) {
    text->SetText(Quad("0", 20));
    RenderAndStep();
    ASSERT_TRUE(Sub(0)->ActiveSelf());
    text->OnRectTransformDimensionsChange();
    EXPECT_FALSE(Sub(0)->ActiveSelf());
    // The list is built anew and not added to, so it still holds one image.
    EXPECT_EQ(text->ImgList().size(), 1u);
}

} // namespace
} // namespace Vorex::Client::UI
