// The clipped nine-slice fill of CImage: the worked cut lines, the centre switch, the border fitting and the
// cases that fall back to the engine image's mesh.
#include "client/ui/panels/CImage.h"

#include <gtest/gtest.h>

#include "client/ui/tests/UITestSupport.h"
#include "platform/render/Sprite.h"
#include "platform/testing/NamedCase.h"

namespace Vorex::Client::UI {
namespace {

using Platform::Image;
using Platform::Vector2;
using Platform::Vector4;

class CImageTest : public Testing::UITest {
protected:
    // A bar sprite with 20-pixel caps left and right.
    static std::shared_ptr<Platform::Sprite> Bar(Vector4 border = {20, 0, 20, 0}) {
        auto sprite = std::make_shared<Platform::Sprite>("bar", Vector2{64, 16});
        // The inner UVs are the caps as fractions of the 64-pixel width: 20 / 64 = 0.3125 and 44 /
        // 64 = 0.6875. They stay the same for any `border`, so tests with other borders check
        // positions only.
        sprite->SetMeasures({0, 0, 1, 1}, {0.3125f, 0, 0.6875f, 1}, {}, border);
        return sprite;
    }

    // A filled image of `size` whose rectangle starts at (0, 0).
    template <class T = CImage>
    std::shared_ptr<T> Filled(Vector2 size, Image::FillMethod method, float amount, bool clip = true) {
        auto o = MakeRect("Bar", nullptr, {}, size);
        // With the pivot in the lower left corner, mesh positions run from 0 to the size and can
        // be compared with plain numbers.
        RectOf(o)->SetPivot({0, 0});
        auto image = o->AddComponent<T>();
        // The caps have to lie on the fill axis, so a vertical fill gets them at the bottom and
        // top.
        image->SetSprite(Bar(method == Image::FillMethod::Vertical ? Vector4{0, 20, 0, 20} : Vector4{20, 0, 20, 0}));
        image->SetType(Image::Type::Filled);
        image->SetFillMethod(method);
        image->SetFillAmount(amount);
        // The clip switch belongs to CImage, so for another T the call is not even compiled.
        if constexpr (std::is_same_v<T, CImage>)
            image->SetSlicedClipMode(clip);
        return image;
    }

    // The four cut lines on the fill axis, read back from the quads of the first row or column.
    static std::array<float, 4> Lines(const Platform::VertexHelper& mesh, bool vertical) {
        const auto& v = mesh.Verts();
        auto at = [&](int quad, int corner) {
            return vertical ? v[quad * 4 + corner].position.y : v[quad * 4 + corner].position.x;
        };
        // Quads go column by column (i), row by row (j) inside; corner 0 is the minimum, 2 the maximum.
        int step = vertical ? 1 : 3;
        // The starts of three neighbouring quads and the end of the last one. Horizontally these
        // are quads 0, 3 and 6, read at vertices 0, 12, 24 and 26; vertically they are quads 0, 1
        // and 2. This needs the full grid of nine quads, or a mesh in which the quads that are
        // read keep their places.
        return {at(0, 0), at(step, 0), at(2 * step, 0), at(2 * step, 2)};
    }
};

struct FillCase : Vorex::Testing::NamedCase {
    FillCase(const char* name, Image::FillMethod method, float amount, std::array<float, 4> lines)
        : NamedCase{name}, method(method), amount(amount), lines(lines) {}
    Image::FillMethod method;
    float amount;
    // Start of the first cap, end of the first cap, start of the second cap and end of the second
    // cap.
    std::array<float, 4> lines;
};

class SlicedFill : public CImageTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(SlicedFill, CutsTheMiddleAndKeepsTheCaps) {
    const auto& row = GetParam();
    bool vertical = row.method == Image::FillMethod::Vertical;
    // The fill axis is 200 long in either direction, so horizontal and vertical rows can share the
    // same expected lines.
    auto image = Filled(vertical ? Vector2{50, 200} : Vector2{200, 50}, row.method, row.amount);
    image->Rebuild();
    const auto& mesh = image->Mesh();
    // 9 * 4 vertices and 9 * 6 indices. These are assertions because Lines reads fixed vertex
    // positions and would run past the end of a shorter mesh.
    ASSERT_EQ(mesh.CurrentVertCount(), 36) << "nine quads, even when empty";
    ASSERT_EQ(mesh.CurrentIndexCount(), 54);
    auto lines = Lines(mesh, vertical);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(lines[i], row.lines[i], 1e-4) << "line " << i;
}

// The second cap starts at 180 * amount and is 20 long: half gives 90 and 110. At 0.05 that start
// would be 9, inside the first cap, so it is held at 20 and the cap ends at 40. At zero all lines
// fall together at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlicedFill,
    ::testing::Values(FillCase{{"Full"}, Image::FillMethod::Horizontal, 1, {0, 20, 180, 200}},
                      FillCase{{"Half"}, Image::FillMethod::Horizontal, 0.5f, {0, 20, 90, 110}},
                      FillCase{{"AtTheThreshold"}, Image::FillMethod::Horizontal, 0.1f, {0, 20, 18, 38}},
                      FillCase{{"BelowTheThreshold"}, Image::FillMethod::Horizontal, 0.05f, {0, 20, 20, 40}},
                      FillCase{{"Empty"}, Image::FillMethod::Horizontal, 0, {0, 0, 0, 0}},
                      FillCase{{"VerticalHalf"}, Image::FillMethod::Vertical, 0.5f, {0, 20, 90, 110}}),
    Vorex::Testing::CaseName{});

TEST_F(CImageTest, QuadsCarryTheSliceUVsTheColourAndTheWinding) {
    auto image = Filled({200, 50}, Image::FillMethod::Horizontal, 0.5f);
    // One channel lands on a rounding tie, one lies above the range and one below: 0.5 * 255 =
    // 127.5 becomes 128, 1.5 is clamped to 255 and -1 to 0.
    image->SetColor({0.5f, 1.5f, -1, 1});
    image->Rebuild();
    // The corners of a quad go lower left, upper left, upper right, lower right, so quad 4 owns
    // vertices 16 to 19.
    const auto& v = image->Mesh().Verts();
    // The centre (column 1, row 1): quad 4, from (20, 0) to (90, 50).
    EXPECT_EQ(v[16].uv0, (Vector4{0.3125f, 0, 0, 0}));
    EXPECT_EQ(v[17].uv0, (Vector4{0.3125f, 1, 0, 0}));
    EXPECT_EQ(v[18].uv0, (Vector4{0.6875f, 1, 0, 0}));
    EXPECT_EQ(v[19].uv0, (Vector4{0.6875f, 0, 0, 0}));
    EXPECT_EQ(v[17].position, (Platform::Vector3{20, 50, 0}));
    EXPECT_EQ(v[19].position, (Platform::Vector3{90, 0, 0}));
    EXPECT_EQ(v[16].color, (Platform::Color32{128, 255, 0, 255})) << "127.5 rounds to even";
    const auto& idx = image->Mesh().Indices();
    // Six indices per quad put quad 4 at 24 to 29: two triangles that share the diagonal from 16
    // to 18.
    EXPECT_EQ(std::vector<int>(idx.begin() + 24, idx.begin() + 30), (std::vector<int>{16, 17, 18, 18, 19, 16}));
}

TEST_F(CImageTest, FillCentreOffDropsTheMiddleQuad) {
    auto image = Filled({200, 50}, Image::FillMethod::Horizontal, 1);
    image->SetFillCenter(false);
    image->Rebuild();
    // Eight quads of four vertices remain; the centre is left out rather than collapsed to zero
    // size.
    EXPECT_EQ(image->Mesh().CurrentVertCount(), 32);
    // Column 1 now has rows 0 and 2 only; quad 4 is row 2 of the middle column.
    EXPECT_FLOAT_EQ(image->Mesh().Verts()[16].position.x, 20);
    EXPECT_FLOAT_EQ(image->Mesh().Verts()[16].position.y, 50);
}

TEST_F(CImageTest, BordersTooWideForTheRectangleJustMeet) {
    auto image = Filled({30, 50}, Image::FillMethod::Horizontal, 1);
    // The two borders need 40 but the width is 30, so both shrink by 30 / 40 to 15.
    auto fitted = image->GetAdjustedBorders({20, 0, 20, 0}, image->GetPixelAdjustedRect());
    EXPECT_EQ(fitted, (Vector4{15, 0, 15, 0}));
    EXPECT_EQ(image->GetAdjustedBorders({5, 0, 5, 0}, {0, 0, 60, 100}), (Vector4{10, 0, 10, 0}))
        << "scaled with a larger adjusted rectangle";
    // The rectangle is twice the image's own size, so 20 becomes 40; two of those need 80 in a
    // width of 60, and 60 / 80 brings each to 30.
    EXPECT_EQ(image->GetAdjustedBorders({20, 0, 20, 0}, {0, 0, 60, 100}), (Vector4{30, 0, 30, 0}))
        << "scaled, then shrunk to meet";
    image->Rebuild();
    // The fitted caps meet at 15 and leave a centre of zero width between them.
    EXPECT_EQ(Lines(image->Mesh(), false), (std::array<float, 4>{0, 15, 15, 30}));
}

struct EngineCase : Vorex::Testing::NamedCase {
    EngineCase(const char* name, Image::Type type, Image::FillMethod method, Vector4 border, bool clip)
        : NamedCase{name}, type(type), method(method), border(border), clip(clip) {}
    Image::Type type;
    Image::FillMethod method;
    Vector4 border;
    bool clip;
};

class EngineMesh : public CImageTest, public ::testing::WithParamInterface<EngineCase> {};

TEST_P(EngineMesh, IsTheEngineImagesOwn) {
    const auto& row = GetParam();
    // A generic lambda gives both image types the same settings, so a difference in the meshes can
    // only come from CImage itself.
    auto make = [&](auto image) {
        image->SetSprite(Bar(row.border));
        image->SetType(row.type);
        image->SetFillMethod(row.method);
        image->SetFillAmount(0.5f);
        image->Rebuild();
        return image;
    };
    auto plain = make(MakeRect("Plain", nullptr, {}, {200, 50})->AddComponent<Image>());
    auto mine = MakeRect("Mine", nullptr, {}, {200, 50})->AddComponent<CImage>();
    // Has to come before make, which already rebuilds the mesh.
    mine->SetSlicedClipMode(row.clip);
    make(mine);
    EXPECT_EQ(mine->Mesh().Verts(), plain->Mesh().Verts());
    EXPECT_EQ(mine->Mesh().Indices(), plain->Mesh().Indices());
}

// Each row takes away one condition of the clipped fill: the Filled type, a fill along an axis, a
// border, or the switch itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineMesh,
    ::testing::Values(
        EngineCase{{"Sliced"}, Image::Type::Sliced, Image::FillMethod::Horizontal, {20, 0, 20, 0}, true},
        EngineCase{{"RadialFill"}, Image::Type::Filled, Image::FillMethod::Radial360, {20, 0, 20, 0}, true},
        EngineCase{{"NoBorder"}, Image::Type::Filled, Image::FillMethod::Horizontal, {0, 0, 0, 0}, true},
        EngineCase{{"ClipModeOff"}, Image::Type::Filled, Image::FillMethod::Horizontal, {20, 0, 20, 0}, false}),
    Vorex::Testing::CaseName{});

TEST_F(CImageTest, TheOverrideSpriteIsTheOneDrawn) {
    auto image = Filled({200, 50}, Image::FillMethod::Horizontal, 1);
    image->SetOverrideSprite(Bar({40, 0, 40, 0}));
    image->Rebuild();
    // The cut lines follow the override's 40-pixel caps, 200 - 40 = 160; the sprite set first
    // would give 20 and 180.
    EXPECT_EQ(Lines(image->Mesh(), false), (std::array<float, 4>{0, 40, 160, 200}));
}

} // namespace
} // namespace Vorex::Client::UI
