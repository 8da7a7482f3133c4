/*
 * Tests the layout toolkit without a window: each test builds events by hand, passes them to
 * BeginEvent and calls the layout's controls directly. Results are read from the returned values,
 * from the layout's fields and from `placed`, the trace of what was drawn. ScriptedGui stands in
 * for the host where a test needs a button press or an edited value. The drag id and the toolbar
 * rectangle are static members of Layout, so a test that sets them has to leave them cleared for
 * the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foliage-graph-editor/Layout.h"

namespace FoliageGraph {
namespace {

using Platform::GUIEvent;
using Platform::GUIEventType;
using Platform::Rect;

GUIEvent Event(GUIEventType type, Platform::Vector2 mouse = {}, Platform::Vector2 delta = {}) {
    GUIEvent e;
    e.type = type;
    e.mousePosition = mouse;
    e.delta = delta;
    return e;
}

// A host whose value controls answer with scripted values.
struct ScriptedGui : LayoutGui {
    bool press = false;
    float floatValue = 0;
    // While this is false the host hands back the value it was given, which the layout takes as no
    // edit.
    bool answerFloat = false;
    bool Button(Rect, const std::string&) override { return press; }
    float FloatField(Rect, float value) override { return answerFloat ? floatValue : value; }
};

TEST(Layout, RowsAndCells) {
    Layout l;
    l.field = {0, 0, 160, 0};
    l.Par();
    // The margins of 10 leave 140 of the 160, and the cell gives up 2 more as padding, hence 138.
    // Of the row's 18, 2 lie above the cell and 16 are its height.
    EXPECT_EQ(l.Inset(), (Rect{10, 2, 138, 16}));
    EXPECT_EQ(l.field.height, 18);

    Layout halves;
    halves.field = {0, 0, 160, 0};
    halves.margin = halves.rightMargin = 1;
    halves.Par();
    // Margins of 1 leave 158, so each half is 79 wide, 77 after padding, and the second cell
    // starts at 1 + 79 = 80.
    const Rect a = halves.Inset(0.5f), b = halves.Inset(0.5f);
    EXPECT_EQ(a, (Rect{1, 2, 77, 16}));
    EXPECT_EQ(b, (Rect{80, 2, 77, 16})) << "the cells abut at 79";

    Layout widths;
    widths.field = {0, 0, 160, 0};
    widths.Par();
    EXPECT_EQ(widths.Inset(100).width, 98) << "pixels above 1.0001";
    widths.Par();
    // Just under the threshold the number is still a share of 140, about 138.007 after padding.
    // Read as pixels it would give a negative width.
    EXPECT_NEAR(widths.Inset(1.00005f).width, 140 * 1.00005f - 2, 1e-4f) << "a share up to 1.0001";
    EXPECT_EQ(widths.AutoRect({0, 0, 0.5f, 0.5f}).y, 2 + 16 + 2 + 16 + 2) << "a tiny rect is the next default row";
}

TEST(Layout, WheelZoomKeepsThePointUnderTheMouse) {
    Layout l;
    auto wheel = Event(GUIEventType::ScrollWheel, {300, 200}, {0, 3});
    // Taken before Zoom, which changes both zoom and scroll; the same internal point must come
    // back to (300, 200) afterwards.
    const Platform::Vector2 under = l.ToInternal(Platform::Vector2{300, 200});
    l.BeginEvent(&wheel);
    l.Zoom();
    EXPECT_FLOAT_EQ(l.zoom, 0.9375f);
    const Platform::Vector2 after = l.ToDisplay(under);
    EXPECT_NEAR(after.x, 300, 1e-3f);
    EXPECT_NEAR(after.y, 200, 1e-3f);

    // The wheel event is still current, so this is another step outwards, now from the lower
    // limit. The scroll must stay put too, or the view would drift with each further turn.
    l.zoom = 0.25f;
    const auto scroll = l.scroll;
    l.Zoom();
    EXPECT_EQ(l.zoom, 0.25f) << "never below minZoom";
    EXPECT_EQ(l.scroll, scroll);

    auto drag = Event(GUIEventType::MouseDrag, {0, 0}, {0, -15});
    drag.control = true;
    l.BeginEvent(&drag);
    l.Zoom();
    EXPECT_GT(l.zoom, 0.25f) << "a control-drag upwards zooms in";
}

TEST(Layout, DragChangeTicksEveryFivePixelsByMagnitude) {
    Layout l;
    const Rect box{0, 0, 50, 18};
    struct Case {
        const char* name;
        float start, dx, expected;
    };
    // 12 pixels hold two full ticks of 5, so 0.5 gains 2 x 0.2 and becomes 0.9. Five pixels to the
    // left are one tick, which at 450 is worth 5. Four pixels complete no tick, so 3 stays 3.
    for (const Case& c : {Case{"small values take the minimum step", 0.5f, 12, 0.9f},
                          Case{"large values", 450, -5, 445}, Case{"under one tick", 3, 4, 3}}) {
        auto press = Event(GUIEventType::MouseDown, {10, 5});
        l.BeginEvent(&press);
        // The press only starts the drag and fixes the value that the later movement is counted
        // from.
        float v = l.DragChangeField(c.start, box);
        auto move = Event(GUIEventType::MouseDrag, {10 + c.dx, 5});
        l.BeginEvent(&move);
        v = l.DragChangeField(v, box);
        EXPECT_NEAR(v, c.expected, 1e-5f) << c.name;
        auto release = Event(GUIEventType::MouseUp, {10 + c.dx, 5});
        release.Use(); // another control used it: the raw release still ends the drag
        l.BeginEvent(&release);
        l.DragChangeField(v, box);
        EXPECT_EQ(l.sliderDraggingId, Layout::kNoSliderDrag) << c.name;
        EXPECT_EQ(l.sliderOriginalValue, Layout::kNoSliderValue) << c.name;
    }
    EXPECT_FLOAT_EQ(Layout::StepRound(3.14159f), 3.14f);
    // The digits are cut off, not rounded: rounding to three places would give 0.988.
    EXPECT_FLOAT_EQ(Layout::StepRound(0.98765f), 0.987f);
    EXPECT_FLOAT_EQ(Layout::StepRound(123.9f), 123);
}

TEST(Layout, FieldLabelsVanishWhenZoomedFarOutAndEditsMarkChanges) {
    Layout l;
    l.field = {0, 0, 160, 0};
    auto repaint = Event(GUIEventType::Repaint);
    // Draws one labelled field at the given zoom and counts its label entries; the trace is
    // emptied first so that earlier calls do not add to the count.
    auto labels = [&](float zoom) {
        l.zoom = zoom;
        l.placed.clear();
        l.BeginEvent(&repaint);
        l.Field(1.0f, "Seed");
        int n = 0;
        for (const auto& p : l.placed)
            n += p.kind == "FieldLabel";
        return n;
    };
    EXPECT_EQ(labels(0.3f), 0);
    EXPECT_EQ(labels(0.31f), 1);

    l.placed.clear();
    l.Field(1.0f);
    EXPECT_EQ(l.placed.back().rect.width, l.lastRect.width) << "no label: the whole rect to the value";

    ScriptedGui host;
    host.answerFloat = true;
    host.floatValue = 2;
    l.undoObject = &l;
    l.undoName = "FoliageMagic Generators Change";
    // The result is dropped on purpose: this empties the history, so the Fetch further down sees
    // the edits of this test alone.
    UndoHistory::Fetch();
    l.BeginEvent(&repaint, &host);
    EXPECT_EQ(l.Field(1.0f, "Size", {}, 1.5f), 2);
    EXPECT_TRUE(l.change);
    EXPECT_TRUE(l.lastChange);
    // The host answers 0 and the limit lifts it to 1.5. That still differs from the 1.0 passed in,
    // so it counts as the second edit in the undo history.
    host.floatValue = 0;
    EXPECT_EQ(l.Field(1.0f, "Size", {}, 1.5f), 1.5f) << "held at the lower limit";
    host.answerFloat = false;
    l.Field(2.0f, "Same");
    EXPECT_FALSE(l.lastChange) << "an unchanged field clears lastChange, change stays";
    EXPECT_TRUE(l.change);
    const auto [undo, redo] = UndoHistory::Fetch();
    EXPECT_EQ(undo, (std::vector<std::string>{"FoliageMagic Generators Change", "FoliageMagic Generators Change"}))
        << "one record per discrete edit";

    int before = 0;
    const int sub = l.AddBeforeChange([&] { ++before; });
    // The first call runs the callback; the second comes after its removal, so the count stays at
    // 1.
    l.SetChange(true);
    l.RemoveBeforeChange(sub);
    l.SetChange(true);
    EXPECT_EQ(before, 1);

    Layout measuring;
    auto layoutPass = Event(GUIEventType::Layout);
    measuring.BeginEvent(&layoutPass, &host);
    EXPECT_EQ(measuring.Field(1.0f, "x"), 1.0f) << "a layout pass places but never edits";
}

TEST(Layout, ArrayButtons) {
    Layout l;
    ScriptedGui host;
    // Every button now answers as pressed, so each DrawArray call below carries out its action at
    // once.
    host.press = true;
    auto e = Event(GUIEventType::MouseUp);
    l.BeginEvent(&e, &host);
    std::vector<int> a{1, 2, 3};
    int selected = -1;
    l.DrawArrayRemove(a, selected, {0, 0, 10, 10});
    EXPECT_EQ(a, (std::vector<int>{1, 2}));
    EXPECT_EQ(selected, -1) << "no selection: the last one went, the selection stays none";
    EXPECT_EQ(l.placed.back().tooltip, "Remove element");

    selected = 1;
    l.DrawArrayDown(a, selected, {0, 0, 10, 10});
    EXPECT_EQ(a, (std::vector<int>{1, 2})) << "the last element cannot move down";
    selected = 0;
    l.DrawArrayUp(a, selected, {0, 0, 10, 10});
    EXPECT_EQ(a, (std::vector<int>{1, 2})) << "the first cannot move up";
    // With the last argument true the element still moves to the next index, but the tooltip says
    // "up", for lists that are drawn from the last element to the first.
    l.DrawArrayDown(a, selected, {0, 0, 10, 10}, true);
    EXPECT_EQ(a, (std::vector<int>{2, 1}));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(l.placed.back().tooltip, "Move selected up");

    int added = -5;
    // The factory supplies the 9, and the callback gets the index of the new element, 2, which
    // also becomes the selection.
    l.DrawArrayAdd<int>(
        a, selected, {0, 0, 10, 10}, true, [] { return 9; }, [&](int i) { added = i; });
    EXPECT_EQ(a, (std::vector<int>{2, 1, 9}));
    EXPECT_EQ(added, 2);
    EXPECT_EQ(selected, 2);
    // The array buttons edit the array without raising `change`.
    EXPECT_FALSE(l.change);
}

TEST(Layout, DragAndDropStates) {
    Layout l;
    const Rect node{100, 100, 50, 30};
    std::vector<std::string> seen;
    // `what` is captured by value and `seen` by reference, so each callback keeps its own word
    // while all of them write to the same list.
    auto on = [&](const char* what) { return [&seen, what](Platform::Vector2, Rect) { seen.push_back(what); }; };
    auto run = [&](GUIEvent e) {
        l.BeginEvent(&e);
        return l.DragDrop(node, 7, on("drag"), on("press"), on("release"));
    };
    EXPECT_TRUE(run(Event(GUIEventType::MouseDown, {110, 110})));
    EXPECT_TRUE(run(Event(GUIEventType::MouseDrag, {130, 115})));
    // The press was 10 right of and 10 below the node's corner. That offset is kept, so a mouse at
    // (130, 115) puts the corner at (120, 105).
    EXPECT_EQ(l.dragRect, (Rect{120, 105, 50, 30}));
    EXPECT_EQ(l.dragDelta, (Platform::Vector2{20, 5}));
    EXPECT_TRUE(run(Event(GUIEventType::MouseUp, {130, 115})));
    // The release has ended the drag, so a further movement is not taken and adds no entry to
    // `seen`.
    EXPECT_FALSE(run(Event(GUIEventType::MouseDrag, {140, 115})));
    EXPECT_EQ(seen, (std::vector<std::string>{"press", "drag", "release"}));
    EXPECT_EQ(Layout::dragId, Layout::kNoDrag);

    Layout::toolbarRect = {0, 0, 1000, 200};
    EXPECT_FALSE(run(Event(GUIEventType::MouseDown, {110, 110}))) << "a press in the toolbar never starts a drag";
    EXPECT_EQ(Layout::dragId, Layout::kNoDrag);
    // The rectangle is static and would block presses in the tests that follow.
    Layout::toolbarRect = {};
}

TEST(Layout, IconsByName) {
    EXPECT_EQ(Layout::AnimatedIconName("FMagic_Spin", 12, 2, 500), "FMagic_Spin01");
    EXPECT_EQ(Layout::AnimatedIconName("FMagic_Spin", 12, 3, 0), "FMagic_Spin04");
    Layout l;
    EXPECT_EQ(l.GetIcon("FMagic_Opacity"), nullptr);
    EXPECT_EQ(l.icons.count("FMagic_Opacity"), 1u) << "entered into the cache";
    l.zoom = 0.5f;
    l.Element("FMagic_Window", {10, 10, 100, 50}, {33, 33, 33, 33});
    // The rectangle is scaled by the zoom to (5, 5, 50, 25), but the border of 33 is not: it is
    // added at full size on each side, 66 in all.
    EXPECT_EQ(l.placed.back().display, (Rect{5 - 33, 5 - 33, 50 + 66, 25 + 66}));
}

TEST(Layout, LayerBlocksMeasureWithoutATraceAndSelectOnPress) {
    Layout l;
    l.field = {0, 0, 160, 0};
    const auto rows = [](Layout& layout, bool, int) {
        layout.Par(20);
        layout.Label("row", layout.Inset());
    };
    // Measuring runs the rows for their height alone; the trace and the cursor must be as they
    // were before.
    const Rect probe = l.GetBackgroundRect([&](Layout& layout) { rows(layout, false, 0); });
    EXPECT_EQ(probe.height, 20 + 0);
    EXPECT_TRUE(l.placed.empty());
    EXPECT_EQ(l.cursor, (Rect{}));
    int selected = -1;
    // The press at y 10 falls inside the single row of 20, so DrawLayer writes the number it was
    // given, 3, into `selected`.
    auto press = Event(GUIEventType::MouseDown, {50, 10});
    l.BeginEvent(&press);
    l.DrawLayer(rows, selected, 3);
    EXPECT_EQ(selected, 3);
}

} // namespace
} // namespace FoliageGraph
