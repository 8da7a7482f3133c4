#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "foliage-graph-editor/NodeDrawing.h"
#include "foliage-graph/BlendGenerator.h"
#include "foliage-graph/GrassGenerator.h"
#include "foliage-graph/NoiseGenerator.h"
#include "platform/log/Log.h"

namespace FoliageGraph {
namespace {

using Platform::GUIEvent;
using Platform::GUIEventType;
using Platform::Rect;

TEST(NodeDrawing, WindowsOutsideTheViewAreSkippedAndOthersTakeTheirContentHeight) {
    Layout graphView, nodeLayout;
    BlendGenerator blend;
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
    EXPECT_TRUE(DrawNode(noise, nodeLayout, graphView, {0, 0, 800, 600},
                         [](Layout&) { throw std::runtime_error("bad texture"); }));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Error drawing generator NoiseGenerator\nbad texture"));
}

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
    l.BeginEvent(&release);
    l.cursor = {};
    NoisePanel(noise, l);
    EXPECT_TRUE(l.change);
    EXPECT_FALSE(noise.m_bDirty);
}

} // namespace
} // namespace FoliageGraph
