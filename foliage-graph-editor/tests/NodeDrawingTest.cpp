/*
 * Tests the node windows by running DrawNode or a single panel against a layout with a hand-made
 * event. Small hosts replace the value controls so that a pass behaves as if the user had edited a
 * number or chosen a picture. The checks then look at the generator, which the panels write to
 * directly, and at the layout's trace of placed elements. Panels called without DrawNode get no
 * prepared layout, so those tests set the field and cursor themselves where they matter.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "foliage-graph-editor/NodeDrawing.h"
#include "foliage-graph/BlendGenerator.h"
#include "foliage-graph/GrassGenerator.h"
#include "foliage-graph/NoiseGenerator.h"
#include "foliage-graph/TextureNodes.h"
#include "foliage/grass/FoliageMagic.h"
#include "platform/log/Log.h"
#include "platform/render/Texture2D.h"

namespace FoliageGraph {
namespace {

using Platform::GUIEvent;
using Platform::GUIEventType;
using Platform::Rect;

TEST(NodeDrawing, WindowsOutsideTheViewAreSkippedAndOthersTakeTheirContentHeight) {
    Layout graphView, nodeLayout;
    BlendGenerator blend;
    // The left edge, 1000, is beyond the area's right edge, 800, and the width is not zero, so the
    // window is skipped and the null panel is not reached.
    blend.m_GuiRect = {1000, 1000, 160, 40};
    EXPECT_FALSE(DrawNode(blend, nodeLayout, graphView, {0, 0, 800, 600}, nullptr));
    blend.m_GuiRect = {100, 100, 160, 40};
    GUIEvent repaint;
    nodeLayout.BeginEvent(&repaint);
    ASSERT_TRUE(DrawNode(blend, nodeLayout, graphView, {0, 0, 800, 600}, [&](Layout& l) { BlendPanel(blend, l); }));
    EXPECT_EQ(blend.m_GuiRect.width, 160);
    EXPECT_GT(blend.m_GuiRect.height, 100) << "the window follows its content (preview, rows, two layers)";
    EXPECT_EQ(nodeLayout.undoName, "FoliageMagic Generators Change");
    EXPECT_EQ(nodeLayout.placed.front().icon, "FMagic_Window");
    // The background is placed before the panel runs, so it still has the old height of 40
    // although `m_GuiRect` has grown by now.
    EXPECT_EQ(nodeLayout.placed.front().display, (Rect{100 - 33, 100 - 33, 160 + 66, 40 + 66}));
    // The output connector sits at the right edge, the layers' inputs at the left.
    EXPECT_EQ(blend.m_Output->m_GuiRect.x, 100 + 160 - 18 + 5);
    EXPECT_EQ(blend.m_Layers[0].m_Input->m_GuiRect.x, 100 - 5);

    GrassGenerator grass;
    grass.m_GuiRect = {0, 0, 0, 0};
    DrawNode(grass, nodeLayout, graphView, {0, 0, 800, 600}, nullptr);
    EXPECT_EQ(grass.m_GuiRect.width, 210) << "output nodes are wider";
}

TEST(NodeDrawing, APanelErrorIsLoggedAndDrawingGoesOn) {
    Layout graphView, nodeLayout;
    NoiseGenerator noise;
    Platform::LogCapture log;
    // DrawNode catches the exception itself, so the window still counts as drawn.
    EXPECT_TRUE(DrawNode(noise, nodeLayout, graphView, {0, 0, 800, 600},
                         [](Layout&) { throw std::runtime_error("bad texture"); }));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Error drawing generator NoiseGenerator\nbad texture"));
}

// Adds 1 to every float on each pass, so every float field looks edited.
struct EditingGui : LayoutGui {
    float FloatField(Rect, float value) override { return value + 1; }
};

TEST(NodeDrawing, NoisePanelReportsItsEditOnTheRelease) {
    NoiseGenerator noise;
    Layout l;
    EditingGui host;
    GUIEvent drag;
    drag.type = GUIEventType::MouseDrag;
    l.BeginEvent(&drag, &host);
    l.field = {0, 0, 160, 0};
    NoisePanel(noise, l);
    EXPECT_FALSE(l.change) << "a drag step does not report";
    EXPECT_TRUE(noise.m_bDirty);
    EXPECT_EQ(noise.m_Detail, 0.8f) << "held within the panel's limits";
    GUIEvent release;
    release.type = GUIEventType::MouseUp;
    // This pass has no host that edits, so the report can only come from the edit left pending in
    // `m_bDirty`.
    l.BeginEvent(&release);
    // DrawNode would reset the cursor between passes; here the panel is called directly.
    l.cursor = {};
    NoisePanel(noise, l);
    EXPECT_TRUE(l.change);
    EXPECT_FALSE(noise.m_bDirty);
}

} // namespace
} // namespace FoliageGraph

namespace FoliageGraph {
namespace {

struct PictureGui : LayoutGui {
    std::shared_ptr<Platform::Texture2D> picture;
    bool press = false;
    // Ignores the picture passed in, so a panel holding another one, or none, sees a change.
    std::shared_ptr<Platform::Texture2D> TextureField(Rect, std::shared_ptr<Platform::Texture2D>) override {
        return picture;
    }
    bool Button(Rect, const std::string&) override { return press; }
};

// Only the green channel is set, alpha included among the zeros, so a 1 in a matrix shows that
// green was the channel read.
std::shared_ptr<Platform::Texture2D> Green() {
    auto t = std::make_shared<Platform::Texture2D>(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            t->SetPixel(x, y, {0, 1, 0, 0});
    return t;
}

TEST(NodeDrawing, SourcePanelsReadTheirPicturesWhenTheyChange) {
    PictureGui host;
    host.picture = Green();
    GUIEvent repaint;

    TextureMask mask;
    Results r;
    mask.Generate(2, r);
    // Set before the panel runs, so the load is caused by the new picture and not by a switch of
    // mode.
    mask.m_CType = TextureMask::TexCreateType::_LocalFile;
    mask.m_UseChannel = TextureMask::TexChannel::_G;
    Layout l;
    l.BeginEvent(&repaint, &host);
    // The component is read only in the capture branch, so null will do in this mode.
    TextureMaskPanel(mask, nullptr, l);
    EXPECT_EQ((*mask.m_Matrix)(0, 0), 1) << "a new picture loads its green channel";

    TextureInput input;
    input.Generate(2, r);
    Layout li;
    li.BeginEvent(&repaint, &host);
    TextureInputPanel(input, li);
    EXPECT_EQ(input.m_Texture, host.picture);
    EXPECT_EQ((*input.m_Channels[1].m_Matrix)(1, 1), 1);

    TierMask tier;
    tier.m_TierIndex = 1;
    Layout lt;
    lt.BeginEvent(&repaint);
    TierMaskPanel(tier, lt);
    bool titled = false;
    // The literal is split because a hex escape takes in every hex digit that follows, and the "2"
    // would become part of it.
    for (const auto& p : lt.placed)
        titled = titled || p.text == "TierMask  \xE7\xAC\xAC"
                                     "2"
                                     "\xE5\xB1\x82";
    EXPECT_TRUE(titled);
}

TEST(NodeDrawing, GrassTierPanelSelectsALayerOnPress) {
    GrassGenerator grass;
    // GrassTierPanel computes 4 / 2 = 2 kinds per tier, so tier 1 lists layers 2 and 3.
    grass.m_BaseLayers.resize(4); // two tiers of two kinds
    for (auto& layer : grass.m_BaseLayers)
        layer.Init(0);
    Layout l;
    l.field = {0, 0, 210, 0};
    GUIEvent press;
    press.type = GUIEventType::MouseDown;
    press.mousePosition = {50, 70}; // the second row of the panel (rows at y 34-58 and 60-84)
    l.BeginEvent(&press);
    GrassTierPanel(grass, 1, 2, l);
    EXPECT_EQ(grass.m_LayerSelected, 3) << "tier 1, kind 1: layer 1 x 2 + 1";
    EXPECT_EQ(l.placed[1].text, "Grass Tier2");
}

} // namespace
} // namespace FoliageGraph
