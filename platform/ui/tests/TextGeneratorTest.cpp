/*
 * Checks text layout by filling a TextGenerator and comparing its characters, lines and vertices
 * with values worked out from a known advance, from faces opened directly, or from the hb-shape
 * tool. Character indices count the source text, tags included, while vertices come in fours for
 * what is drawn, so the two run apart as soon as a blank or a tag appears. Results belong to the
 * generator's latest Populate call, so values needed later are kept before the next one. Further
 * tests take VertexHelper through its triangle stream and follow a Text component from dirty to
 * rebuilt mesh.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Texture2D.h"
#include "platform/testing/NamedCase.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontFace.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextGenerator.h"
#include "platform/ui/VertexHelper.h"

using namespace Platform;

namespace {

constexpr int kSize = 20;
// DejaVu Sans Mono's advance at 20 pixels, as FreeType's hinted metrics give it: 771/64.
constexpr float kMonoAdvance = 771.0f / 64.0f;

// The font is looked up by name without a check here, so a name that has no file shows up later,
// when Populate returns false. The default width of 1000 pixels holds 83 monospaced advances of
// 12.046875.
TextGenerationSettings Settings(const char* fontName, Vector2 extents = {1000, 200}) {
    TextGenerationSettings s;
    s.font = Font::CreateDynamicFontFromOSFont(fontName, kSize);
    s.fontSize = kSize;
    s.generationExtents = extents;
    s.pivot = {0, 1}; // the text starts at the origin
    return s;
}

class TextGeneratorTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so the bodies may rely
    // on these two files. The bold and oblique files are not part of this check; the test that
    // needs them asserts their paths itself.
    void SetUp() override {
        if (!Font::FindOSFontFile("DejaVuSansMono") || !Font::FindOSFontFile("DejaVuSans"))
            GTEST_SKIP() << "the DejaVu fonts are not installed (scripts/setup installs fonts-dejavu-core)";
    }
    // Members are built in this order and destroyed in reverse, so the engine exists before the
    // generator and outlives it. GoogleTest makes a new fixture for each test, so no layout
    // carries over.
    Engine engine;
    TextGenerator generator;
};

TEST_F(TextGeneratorTest, MonospacedCharactersBlanksAndQuadsInTextOrder) {
    ASSERT_TRUE(generator.Populate("ab c", Settings("DejaVuSansMono")));
    ASSERT_EQ(generator.CharacterCount(), 4);
    // The pen moves one advance per character, the blank included: 0, 12.046875, 24.09375,
    // 36.140625.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(generator.Characters()[i].cursorPos.x, kMonoAdvance * static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(generator.Characters()[i].charWidth, kMonoAdvance) << i;
    }
    ASSERT_EQ(generator.Verts().size(), 12u) << "the blank has no quad";
    // c is character 3 but quad 2, because the blank was skipped, so its corners are vertices 8 to
    // 11. The quad spans the whole advance, from 36.140625 at vertex 8 to 48.1875 at vertex 9.
    EXPECT_FLOAT_EQ(generator.Verts()[8].position.x, kMonoAdvance * 3) << "the third quad is c's";
    EXPECT_FLOAT_EQ(generator.Verts()[9].position.x, kMonoAdvance * 4);
    ASSERT_EQ(generator.Lines().size(), 1u);
    EXPECT_EQ(generator.Lines()[0].startCharIdx, 0);
    EXPECT_FLOAT_EQ(generator.Lines()[0].topY, 0);
    EXPECT_GT(generator.Lines()[0].height, kSize);
}

TEST_F(TextGeneratorTest, EngineTagsTakeNoWidthAndAQuadTagIsOneGlyph) {
    auto s = Settings("DejaVuSansMono");
    // Indices in this string: <b> is 0 to 2, x is 3, </b> is 4 to 7, the colour tag is 8 to 22, y
    // is 23, </color> is 24 to 31, the quad tag is 32 to 59 and z is 60. That makes 61 characters,
    // and any edit to the text shifts the numbers below.
    ASSERT_TRUE(generator.Populate("<b>x</b><color=#ff0000>y</color><quad size=20 width=1.50000>z", s));
    const auto& chars = generator.Characters();
    ASSERT_EQ(chars.size(), 61u);
    EXPECT_FLOAT_EQ(chars[0].charWidth, 0);
    EXPECT_FLOAT_EQ(chars[3].charWidth, kMonoAdvance) << "x";
    EXPECT_FLOAT_EQ(chars[4].charWidth, 0);
    EXPECT_FLOAT_EQ(chars[23].charWidth, kMonoAdvance) << "y";
    EXPECT_FLOAT_EQ(chars[32].charWidth, 30) << "the quad's '<' carries 20 x 1.5";
    EXPECT_FLOAT_EQ(chars[33].charWidth, 0);
    EXPECT_FLOAT_EQ(chars[60].cursorPos.x, kMonoAdvance * 2 + 30) << "z after x, y and the quad";
    ASSERT_EQ(generator.Verts().size(), 16u) << "x, y, the quad and z";
    // CharacterQuads gives a character's quad index, or -1 for none, and four times that index is
    // the quad's first vertex. So y (quad 1) starts at vertex 4 and the quad tag (quad 2) at
    // vertex 8, which the colour and height checks use.
    const auto& quads = generator.CharacterQuads();
    ASSERT_EQ(quads.size(), chars.size());
    EXPECT_EQ(quads[0], -1) << "a tag has no quad";
    EXPECT_EQ(quads[3], 0);
    EXPECT_EQ(quads[32], 2) << "the quad's '<'";
    EXPECT_EQ(quads[33], -1);
    EXPECT_EQ(quads[60], 3);
    EXPECT_EQ(generator.Verts()[4].color, (Color32{255, 0, 0, 255})) << "y is red";
    EXPECT_FLOAT_EQ(generator.Verts()[8].position.y - generator.Verts()[11].position.y, 20) << "quad height = size";

    s.richText = false;
    ASSERT_TRUE(generator.Populate("<b>x</b>", s));
    EXPECT_FLOAT_EQ(generator.Characters()[0].charWidth, kMonoAdvance) << "without rich text a tag is text";
}

// A '<' with no '>' after it is text: long runs of them lay out exactly as the same text without rich text, and
// the tags after such a run still apply.
TEST_F(TextGeneratorTest, UnclosedTagsAreTextHoweverManyThereAre) {
    auto s = Settings("DejaVuSansMono", {1000, 100000});
    std::string sizes;
    // Neither text holds a '>'. One piece in seven, starting with the first, ends in a newline, so
    // the size text also compares line breaks and not just pen positions.
    for (int i = 0; i < 20'000; ++i)
        sizes += i % 7 ? "<size=" : "<size=3\n";
    struct Row {
        const char* name;
        std::string text;
    };
    const Row rows[] = {{"brackets", std::string(100'000, '<')}, {"size tags", sizes}};
    for (const auto& row : rows) {
        s.richText = false;
        ASSERT_TRUE(generator.Populate(row.text, s)) << row.name;
        // Held by value, not by reference, because the second Populate refills this same generator
        // and the plain layout has to survive it.
        const auto characters = generator.Characters();
        const auto verts = generator.Verts();
        const auto lines = generator.Lines().size();
        s.richText = true;
        ASSERT_TRUE(generator.Populate(row.text, s)) << row.name;
        // Asserted before the loop, which walks both lists with one counter.
        ASSERT_EQ(generator.Characters().size(), characters.size()) << row.name;
        for (std::size_t c = 0; c < characters.size(); ++c) {
            ASSERT_EQ(generator.Characters()[c].cursorPos, characters[c].cursorPos) << row.name << " at " << c;
            ASSERT_EQ(generator.Characters()[c].charWidth, characters[c].charWidth) << row.name << " at " << c;
        }
        EXPECT_TRUE(generator.Verts() == verts) << row.name;
        EXPECT_EQ(generator.Lines().size(), lines) << row.name;
    }

    // Behind 1,000 '<', a '<' whose tag fails is text up to the next '<' that opens one.
    const std::string tail = "<a<b>x</b><size=40>y</size><";
    // Rich text is still on from the loop's last pass. The tail starts at index 1000: '<' and 'a'
    // are text, <b> takes 1002 to 1004, x is 1005, <size=40> takes 1010 to 1018, y is 1019 and the
    // last '<' is 1027.
    ASSERT_TRUE(generator.Populate(std::string(1'000, '<') + tail, s));
    const auto& chars = generator.Characters();
    ASSERT_EQ(chars.size(), 1'000 + tail.size());
    // The 1,000 brackets plus '<' and 'a' stand before x, about 12,071 pixels in all. That is far
    // past the extent of 1000, so the check also relies on a run without blanks staying on one
    // line.
    const float pen = kMonoAdvance * 1'002;
    EXPECT_FLOAT_EQ(chars[1'001].charWidth, kMonoAdvance) << "the 'a'";
    EXPECT_FLOAT_EQ(chars[1'002].charWidth, 0) << "<b> is a tag";
    EXPECT_FLOAT_EQ(chars[1'005].cursorPos.x, pen) << "x";
    EXPECT_GT(chars[1'019].charWidth, 1.5f * kMonoAdvance) << "y at size 40";
    EXPECT_FLOAT_EQ(chars.back().charWidth, kMonoAdvance) << "the last '<' is text";
}

TEST_F(TextGeneratorTest, LinesBreakAtNewlinesAndWrapAtBlanks) {
    // Room for five whole characters. "aaa b" would fit but "aaa bbb" needs seven advances, so the
    // break falls at the blank: the lines start at 0, at 4 (the first b) and, after the newline at
    // 7, at 8.
    auto s = Settings("DejaVuSansMono", {kMonoAdvance * 5.5f, 200});
    ASSERT_TRUE(generator.Populate("aaa bbb\ncc", s));
    ASSERT_EQ(generator.Lines().size(), 3u);
    EXPECT_EQ(generator.Lines()[1].startCharIdx, 4);
    EXPECT_EQ(generator.Lines()[2].startCharIdx, 8);
    EXPECT_FLOAT_EQ(generator.Characters()[4].cursorPos.x, 0);
    // The y axis points up, so a lower line has a smaller y, and the second line starts exactly
    // one line height below the first.
    EXPECT_FLOAT_EQ(generator.Lines()[1].topY, -static_cast<float>(generator.Lines()[0].height));
    EXPECT_LT(generator.Characters()[8].cursorPos.y, generator.Characters()[4].cursorPos.y);

    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    ASSERT_TRUE(generator.Populate("aaa bbb", s));
    EXPECT_EQ(generator.Lines().size(), 1u);
}

TEST_F(TextGeneratorTest, TheAnchorPlacesEachLineAndTheBlockOfLines) {
    auto s = Settings("DejaVuSansMono", {kMonoAdvance * 10, 300});
    // This first layout only measures the two line heights, which the expected tops below are
    // computed from.
    ASSERT_TRUE(generator.Populate("ab\nabcd", s));
    const float lines = static_cast<float>(generator.Lines()[0].height + generator.Lines()[1].height);
    struct Row {
        TextAnchor anchor;
        float firstX, secondX; // each line's first character
        float top;             // the first line's top
    };
    const float w = kMonoAdvance * 10;
    // The width is 120.46875 and the lines are 24.09375 and 48.1875 wide. Centred, they start at
    // 48.1875 and 36.140625; at the right they start at 96.375 and 72.28125. The height left over
    // goes above the block, half of it when centred and all of it when the block sits at the
    // bottom.
    const Row rows[] = {
        {TextAnchor::UpperLeft, 0, 0, 0},
        {TextAnchor::MiddleCenter, (w - kMonoAdvance * 2) / 2, (w - kMonoAdvance * 4) / 2, -(300 - lines) / 2},
        {TextAnchor::LowerRight, w - kMonoAdvance * 2, w - kMonoAdvance * 4, -(300 - lines)},
    };
    for (const Row& row : rows) {
        s.textAnchor = row.anchor;
        ASSERT_TRUE(generator.Populate("ab\nabcd", s));
        SCOPED_TRACE(static_cast<int>(row.anchor));
        // The first line is "ab" and its line break, which takes no width.
        EXPECT_NEAR(generator.Characters()[0].cursorPos.x, row.firstX, 1e-3f);
        // Index 3 is the second line's a, since the newline holds index 2.
        EXPECT_NEAR(generator.Characters()[3].cursorPos.x, row.secondX, 1e-3f);
        EXPECT_NEAR(generator.Lines()[0].topY, row.top, 1e-3f);
        EXPECT_NEAR(generator.Verts()[0].position.x, generator.Characters()[0].cursorPos.x, 1e-3f) << "quads follow";
    }
}

TEST_F(TextGeneratorTest, TruncationKeepsTheLinesThatFitWhole) {
    auto s = Settings("DejaVuSansMono", {1000, 200});
    ASSERT_TRUE(generator.Populate("a\nb\nc", s));
    const int lineHeight = generator.Lines()[0].height;
    // Two and a half lines of room: two lines fit whole and the third fits by half, which
    // separates keeping whole lines from keeping whatever begins inside the extents.
    s.generationExtents = {1000, static_cast<float>(lineHeight) * 2.5f};
    ASSERT_TRUE(generator.Populate("a\nb\nc", s));
    EXPECT_EQ(generator.Lines().size(), 3u) << "overflow keeps every line";
    EXPECT_EQ(generator.Verts().size(), 12u);

    s.verticalOverflow = VerticalWrapMode::Truncate;
    ASSERT_TRUE(generator.Populate("a\nb\nc", s));
    ASSERT_EQ(generator.Lines().size(), 2u);
    EXPECT_EQ(generator.Verts().size(), 8u) << "c's line is cut";
    EXPECT_EQ(generator.CharacterCount(), 5) << "its characters keep their places";
    // Character 4 is the cut c. It still has its width and a position below b, so character data
    // must not be taken as proof that something is drawn.
    EXPECT_FLOAT_EQ(generator.Characters()[4].charWidth, kMonoAdvance);
    EXPECT_LT(generator.Characters()[4].cursorPos.y, generator.Characters()[2].cursorPos.y);

    s.generationExtents = {1000, static_cast<float>(lineHeight) / 2};
    // With room for half a line the layout is empty, yet Populate still returns true; false is
    // what the test with a missing font expects.
    ASSERT_TRUE(generator.Populate("a\nb", s));
    EXPECT_TRUE(generator.Lines().empty()) << "not even the first line fits";
    EXPECT_TRUE(generator.Verts().empty());
}

TEST_F(TextGeneratorTest, BoldAndItalicRunsTakeTheFamilysStyledFaces) {
    ASSERT_TRUE(generator.Populate("a<b>a</b><i>a</i><b><i>a</i></b>", Settings("DejaVuSans")));
    const auto& chars = generator.Characters();
    // These are the indices of the four a's once the tags are counted: 0, then 4 after <b>, 12
    // after <i>, and 23 after <b><i>.
    const std::pair<std::size_t, const char*> styled[] = {
        {0, "DejaVuSans"}, {4, "DejaVuSans-Bold"}, {12, "DejaVuSans-Oblique"}, {23, "DejaVuSans-BoldOblique"}};
    for (auto [index, file] : styled) {
        auto path = Font::FindOSFontFile(file);
        ASSERT_TRUE(path) << file;
        // The expected width comes from shaping the same letter with the styled file opened
        // directly, so the check fails if the generator widens the regular face instead of taking
        // the family's own file.
        auto run = FontFace::Open(*path)->Shape("a", kSize);
        ASSERT_EQ(run.glyphs.size(), 1u);
        EXPECT_FLOAT_EQ(chars[index].charWidth, run.glyphs[0].xAdvance) << file;
    }
    EXPECT_GT(chars[4].charWidth, chars[0].charWidth) << "the bold face is wider";
    auto font = Font::CreateDynamicFontFromOSFont("DejaVuSans", kSize);
    EXPECT_EQ(font->OpenFace(FontStyle::Normal), font->OpenFace());
    // This font is optional: where it is not installed OpenFace gives null and the fallback check
    // is passed over without failing.
    auto plain = Font::CreateDynamicFontFromOSFont("DejaVuMathTeXGyre", kSize);
    if (plain->OpenFace()) {
        EXPECT_EQ(plain->OpenFace(FontStyle::Bold), plain->OpenFace()) << "no bold file: the regular face";
    }
}

TEST_F(TextGeneratorTest, BestFitChoosesTheLargestSizeThatFits) {
    // Two lines must fit in 60 pixels. The cap of 40 is meant to be out of reach, so the result is
    // decided by the height and not by the cap.
    auto s = Settings("DejaVuSansMono", {1000, 60});
    s.resizeTextForBestFit = true;
    s.resizeTextMaxSize = 40;
    ASSERT_TRUE(generator.Populate("a\nb", s));
    int chosen = generator.FontSizeUsedForBestFit();
    EXPECT_LT(chosen, 40);
    float height = 0;
    for (auto& line : generator.Lines())
        height += static_cast<float>(line.height);
    EXPECT_LE(height, 60);
    TextGenerator bigger;
    // Equal minimum and maximum leave one size to choose, the chosen one plus one. That its lines
    // exceed 60 pixels shows the first answer was not merely a size that fits but the last one
    // that does.
    s.resizeTextMaxSize = chosen + 1;
    s.resizeTextMinSize = chosen + 1;
    ASSERT_TRUE(bigger.Populate("a\nb", s));
    float biggerHeight = 0;
    for (auto& line : bigger.Lines())
        biggerHeight += static_cast<float>(line.height);
    EXPECT_GT(biggerHeight, 60) << "one size more does not fit";
}

TEST_F(TextGeneratorTest, AProportionalFaceGivesDifferentAdvances) {
    ASSERT_TRUE(generator.Populate("il", Settings("DejaVuSans")));
    ASSERT_EQ(generator.CharacterCount(), 2);
    // The second character starts where the first one's own width ends, so positions add up real
    // advances and not a fixed cell.
    EXPECT_FLOAT_EQ(generator.Characters()[1].cursorPos.x, generator.Characters()[0].charWidth);
    TextGenerator wide;
    ASSERT_TRUE(wide.Populate("WW", Settings("DejaVuSans")));
    EXPECT_GT(wide.Characters()[0].charWidth, generator.Characters()[0].charWidth);
}

TEST_F(TextGeneratorTest, GlyphQuadsMapOntoTheirRectangleInTheAtlas) {
    auto s = Settings("DejaVuSansMono");
    ASSERT_TRUE(generator.Populate("\xe2\x96\xac", s)); // the solid block
    ASSERT_EQ(generator.Verts().size(), 4u);
    const auto& v = generator.Verts();
    auto atlas = s.font->OpenFace()->AtlasTexture();
    ASSERT_NE(atlas, nullptr);
    EXPECT_LT(v[0].uv0.x, v[1].uv0.x);
    EXPECT_GT(v[0].uv0.y, v[3].uv0.y);
    // Vertices 0 and 2 are opposite corners, so their mean is the middle of the glyph's rectangle.
    // Texture coordinates run from 0 to 1, and multiplying by the atlas size turns them into a
    // texel position.
    float u = (v[0].uv0.x + v[2].uv0.x) / 2, w = (v[0].uv0.y + v[2].uv0.y) / 2;
    auto centre =
        atlas->GetPixel(static_cast<int>(u * FontFace::kAtlasSize), static_cast<int>(w * FontFace::kAtlasSize));
    EXPECT_EQ(centre.a, 1) << "the block's centre is a solid texel";
    ASSERT_TRUE(generator.Populate("<quad size=10 width=1>", s));
    EXPECT_EQ(generator.Verts()[0].uv0, (Vector4{})) << "a quad tag has no glyph";
}

TEST_F(TextGeneratorTest, AFontWithoutAFileLaysOutNothing) {
    // The fixture still requires the DejaVu fonts, although this test uses none of them.
    auto s = Settings("NoSuchFontAnywhere");
    EXPECT_FALSE(generator.Populate("abc", s));
    EXPECT_EQ(generator.CharacterCount(), 0);
}

struct ShapeCase : Vorex::Testing::NamedCase {
    // Keeps the bare pointers without copying the characters, so the strings must outlive the
    // case; the string literals passed below last for the whole program.
    ShapeCase(const char* name, const char* font, const char* text) : NamedCase{name}, font(font), text(text) {}
    const char* font;
    const char* text;
};

class ShapingAgreesWithHbShape : public ::testing::TestWithParam<ShapeCase> {};

// hb-shape's JSON for `text` with FreeType's font functions at 20 pixels (scale 20 x 64, as the face shapes).
nlohmann::json HbShape(const std::string& fontFile, const std::string& text) {
    // The path and the text are put between single quotes for the shell, so neither may contain a
    // single quote. With --no-glyph-names the "g" field is a numeric glyph id, which the test
    // reads as an integer.
    std::string command = "hb-shape --font-funcs=ft --font-size=1280 --font-ppem=20 --no-glyph-names "
                          "--output-format=json '" +
                          fontFile + "' '" + text + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, got);
        pclose(pipe);
    }
    // The last argument turns parse exceptions off. If the pipe cannot be opened or the output is
    // no JSON, the result is a discarded value, for which is_array() is false, and the caller's
    // assertion reports it.
    return nlohmann::json::parse(out, nullptr, false);
}

TEST_P(ShapingAgreesWithHbShape, GlyphsClustersAdvancesAndOffsets) {
    const auto& row = GetParam();
    auto file = Font::FindOSFontFile(row.font);
    if (!file)
        GTEST_SKIP() << row.font << " is not installed";
    // The shell's "command -v" exits with a status other than 0 when the tool is not found.
    if (std::system("command -v hb-shape >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "hb-shape is not installed (scripts/setup installs libharfbuzz-bin)";
    auto face = FontFace::Open(*file);
    ASSERT_NE(face, nullptr);
    // Receives the byte offset at which each character starts, in ascending order, as the binary
    // search below requires.
    std::vector<std::size_t> starts;
    DecodeUtf8(row.text, &starts);
    auto run = face->Shape(row.text, 20);
    auto expected = HbShape(*file, row.text);
    ASSERT_TRUE(expected.is_array()) << "hb-shape gave no JSON";
    ASSERT_EQ(run.glyphs.size(), expected.size());
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
        const auto& g = run.glyphs[i];
        const auto& e = expected[i];
        // The face reports clusters as byte offsets while hb-shape counts characters, so the
        // offset is turned into an index. In the Hebrew row the characters start at bytes 0, 2, 4
        // and 6, so cluster 4 becomes character 2.
        auto charIndex = std::lower_bound(starts.begin(), starts.end(), g.cluster) - starts.begin();
        EXPECT_EQ(g.glyphId, e["g"].get<std::uint32_t>()) << i;
        EXPECT_EQ(charIndex, e["cl"].get<long>()) << i;
        // hb-shape answers in 64ths of a pixel. Dividing by 64 is exact in binary floating point,
        // so multiplying back gives whole numbers and exact comparison works: 771/64 becomes 771
        // again.
        EXPECT_EQ(g.xAdvance * 64, e["ax"].get<float>()) << i;
        EXPECT_EQ(g.xOffset * 64, e["dx"].get<float>()) << i;
        EXPECT_EQ(g.yOffset * 64, e["dy"].get<float>()) << i;
    }
}

// GoogleTest needs case names that are unique and made of letters, digits or underscores, so a new
// row's name must hold no blanks or hyphens.
INSTANTIATE_TEST_SUITE_P(Strings, ShapingAgreesWithHbShape,
                         ::testing::Values(ShapeCase{"PlainLatin", "DejaVuSansMono", "Hello, world"},
                                           ShapeCase{"CombiningMark", "DejaVuSans", "e\xcc\x81"},
                                           ShapeCase{"TwoStackedMarks", "DejaVuSans", "a\xcc\x81\xcc\xa3"},
                                           ShapeCase{"Hebrew", "DejaVuSans", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},
                                           ShapeCase{"MixedLine", "DejaVuSans", "abc 12 xyz"}),
                         Vorex::Testing::CaseName{});

TEST_F(TextGeneratorTest, ARightToLeftRunIsPlacedAsHarfBuzzShapesIt) {
    // "ab" then Hebrew shin-lamed: the Hebrew run is shaped right to left after the Latin one.
    ASSERT_TRUE(generator.Populate("ab \xd7\xa9\xd7\x9c", Settings("DejaVuSans")));
    // Seven bytes but five characters, as the two Hebrew letters take two bytes each: shin is
    // index 3 and lamed index 4.
    ASSERT_EQ(generator.CharacterCount(), 5);
    const auto& c = generator.Characters();
    EXPECT_GT(c[3].cursorPos.x, c[4].cursorPos.x) << "shin (first in logical order) stands right of lamed";
    EXPECT_GE(c[4].cursorPos.x, c[2].cursorPos.x + c[2].charWidth - 0.001f) << "the run follows the blank";
}

TEST_F(TextGeneratorTest, ALineThatStartsRightToLeftShowsItsRunsInBidiOrder) {
    // Shin-lamed, a blank, then "ab": the line's direction is right to left (its first strong letter), so the
    // Latin run stands at the left and the Hebrew run, with its blank, to its right.
    ASSERT_TRUE(generator.Populate("\xd7\xa9\xd7\x9c ab", Settings("DejaVuSans")));
    ASSERT_EQ(generator.CharacterCount(), 5);
    const auto& c = generator.Characters();
    EXPECT_NEAR(c[3].cursorPos.x, 0, 1e-3f) << "a starts the line";
    EXPECT_GT(c[4].cursorPos.x, c[3].cursorPos.x);
    EXPECT_GE(c[1].cursorPos.x, c[4].cursorPos.x + c[4].charWidth - 0.001f) << "the Hebrew run follows";
    EXPECT_GT(c[0].cursorPos.x, c[1].cursorPos.x) << "shin stays right of lamed";
    const auto& v = generator.Verts();
    // Quads keep the text order even when the runs are shown in another order: shin, lamed, a, b,
    // with none for the blank. So a's quad starts at vertex 8 although it stands leftmost.
    ASSERT_EQ(v.size(), 16u);
    EXPECT_NEAR(v[8].position.x, c[3].cursorPos.x, 1e-3f) << "a's quad (the third) moved with it";
}

} // namespace

namespace {

TEST(VertexHelperTest, QuadsRoundTripThroughATriangleStream) {
    Platform::VertexHelper helper;
    std::array<Platform::UIVertex, 4> quad;
    // The x of a corner is its own index, so a position read back later tells which corner it came
    // from.
    for (int i = 0; i < 4; ++i)
        quad[static_cast<std::size_t>(i)].position = {static_cast<float>(i), 0, 0};
    helper.AddUIVertexQuad(quad);
    quad[0].position.y = 9;
    helper.AddUIVertexQuad(quad);
    EXPECT_EQ(helper.CurrentVertCount(), 8);
    std::vector<Platform::UIVertex> stream;
    helper.GetUIVertexStream(stream);
    // Two quads of four vertices become two triangles each, six stream entries per quad.
    ASSERT_EQ(stream.size(), 12u);
    EXPECT_EQ(stream[3].position.x, 2) << "0, 1, 2, 2, 3, 0";
    EXPECT_EQ(stream[5].position.x, 0);
    stream.pop_back(); // a broken last quad is dropped on import
    helper.Clear();
    EXPECT_EQ(helper.CurrentVertCount(), 0);
    // Eleven entries remain: six form the first quad and the five left over form none, so four
    // vertices come back instead of eight.
    helper.AddUIVertexTriangleStream(stream);
    ASSERT_EQ(helper.CurrentVertCount(), 4);
    Platform::UIVertex v;
    // PopulateUIVertex copies the vertex out, so changing v touches the helper only once
    // SetUIVertex writes it back. With four vertices index 3 is the last valid one, and 4 throws.
    helper.PopulateUIVertex(v, 3);
    EXPECT_EQ(v.position.x, 3);
    v.position.x = 7;
    helper.SetUIVertex(v, 3);
    helper.PopulateUIVertex(v, 3);
    EXPECT_EQ(v.position.x, 7);
    EXPECT_THROW(helper.PopulateUIVertex(v, 4), std::out_of_range);
}

} // namespace

namespace {

TEST(UITextTest, RebuildLaysTheTextOutIntoItsMeshWhenDirty) {
    if (!Platform::Font::FindOSFontFile("DejaVuSansMono"))
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    Platform::Engine engine;
    auto o = Platform::SceneObject::Create<Platform::RectTransform>("Label");
    std::dynamic_pointer_cast<Platform::RectTransform>(o->GetTransform())->SetSize(400, 100);
    auto text = o->AddComponent<Platform::Text>();
    text->SetFont(Platform::Font::CreateDynamicFontFromOSFont("DejaVuSansMono", 20));
    text->SetFontSize(20);
    text->SetPixelsPerUnit(2);
    text->SetText("ab c");
    EXPECT_TRUE(text->IsVerticesDirty());
    // The count is 1 after the setters for font, size, pixels per unit and text have all run.
    EXPECT_EQ(text->LayoutDirtyCount(), 1);
    text->Rebuild();
    EXPECT_FALSE(text->IsVerticesDirty());
    // Three visible characters give 3 x 4 vertices and 3 x 6 indices; the blank adds none.
    EXPECT_EQ(text->Mesh().CurrentVertCount(), 12);
    EXPECT_EQ(text->Mesh().CurrentIndexCount(), 18);
    const auto& chars = text->cachedTextGenerator().Characters();
    ASSERT_EQ(chars.size(), 4u);
    // The generator lays out in pixels and the mesh holds units, so at 2 pixels per unit mesh
    // positions are half the generator's.
    EXPECT_FLOAT_EQ(text->Mesh().Verts()[0].position.x, chars[0].cursorPos.x / 2) << "divided by pixels per unit";
    text->SetText("ab c");
    EXPECT_FALSE(text->IsVerticesDirty()) << "the same text changes nothing";
    EXPECT_EQ(Platform::LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(Platform::LayerMask::NameToLayer("NoSuchLayer"), -1);
}

} // namespace
