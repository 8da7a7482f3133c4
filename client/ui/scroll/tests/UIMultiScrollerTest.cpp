/*
 * Checks a scroller that shows a long list through a small window of reused items, five to a line.
 * Build wires the scroller to an engine scroll rect and logs its create and recycle callbacks as
 * "C" or "R" plus the index. Init queues the first window, frames turn the queue into items, and a
 * scroll swaps lines at the window's ends. Tests therefore call Build, set viewCount if they need
 * it, call Init, and Fill before they check settled items.
 */
#include "client/ui/scroll/UIMultiScroller.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "client/ui/scroll/tests/ScrollTestSupport.h"
#include "platform/testing/NamedCase.h"
#include "platform/ui/ScrollRect.h"

namespace Vorex::Client::UI::Testing {
namespace {

using Platform::Vector2;
using Platform::Vector3;
using Vorex::Framework::UI::UIMultiScroller;
using Vorex::Framework::UI::UIMultiScrollIndex;

class UIMultiScrollerTest : public ScrollSceneTest {
protected:
    // Leaves the scroller ready but not started, so a test can still change its settings before
    // Init. The content starts 2600 wide and 0 high, which shows in the size test which side Init
    // has set. The template lives under the canvas, outside the content, so searches of the
    // content don't find it.
    void Build(UIMultiScroller::Arrangement arrangement = UIMultiScroller::Arrangement::Vertical) {
        MakeScrollArea({2600, 0});
        auto engineScroll = area->AddComponent<Platform::ScrollRect>();
        engineScroll->SetContent(content);
        engineScroll->SetViewport(viewport);
        itemTemplate = MakeRect("Item", canvasObject, {300, 300}, {500, 100});
        scroller = area->AddComponent<UIMultiScroller>();
        scroller->_movement = arrangement;
        scroller->itemTemplate = itemTemplate;
        scroller->_content = content;
        scroller->OnItemCreate = [this](int index, const std::shared_ptr<Platform::SceneObject>&) {
            calls.push_back("C" + std::to_string(index));
        };
        scroller->OnItemRecycle = [this](int index, const std::shared_ptr<Platform::SceneObject>&) {
            calls.push_back("R" + std::to_string(index));
        };
        engineScroll->onValueChanged().AddListener([this](Vector2 p) { scroller->OnValueChange(p); });
    }
    // One line is 105 high: an item of 100 and a gap of 5. The direct OnValueChange call updates
    // the window at once, without a frame. Its argument is the same for all lines, so the scroller
    // has to take the line from the content's position.
    void ScrollToLine(int line) {
        content->SetAnchoredPosition({0, 105.0f * static_cast<float>(line)});
        scroller->OnValueChange({});
    }
    // Frames until nothing waits for an item.
    void Fill() {
        // ASSERT_TRUE returns from this helper only; the calling test still goes on to its own
        // checks.
        ASSERT_TRUE(engine->RunUntil([&] { return scroller->PendingCount() == 0; }, 200, 1.0f / 60));
    }
    // Counts an item only if the scroller returns that same object for its index. A recycled item
    // that still carries an old index is left out.
    std::multiset<int> IndicesInUse() const {
        std::multiset<int> indices;
        for (auto& item : content->GetSceneObject()->GetComponentsInChildren<UIMultiScrollIndex>(true))
            if (scroller->GetItemByIndex(item->Index()) == item->GetSceneObject())
                indices.insert(item->Index());
        return indices;
    }
    static std::multiset<int> Window(int first, int count) {
        std::multiset<int> w;
        for (int i = first; i < first + count; ++i)
            w.insert(i);
        return w;
    }

    std::shared_ptr<Platform::SceneObject> itemTemplate;
    std::shared_ptr<UIMultiScroller> scroller;
    std::vector<std::string> calls;
};

struct SizeCase : Vorex::Testing::NamedCase {
    UIMultiScroller::Arrangement arrangement;
    int items;
    Vector2 contentSize;
    int probe;
    Vector3 probeAt;
};
const SizeCase kSizes[] = {
    {{"VerticalTwelve"}, UIMultiScroller::Arrangement::Vertical, 12, {2600, 310}, 7, {1010, -105, 0}},
    // Columns touch, and the content width uses the same pitch.
    {{"HorizontalTwelve"}, UIMultiScroller::Arrangement::Horizontal, 12, {1500, 0}, 7, {500, -210, 0}},
    {{"VerticalEmpty"}, UIMultiScroller::Arrangement::Vertical, 0, {2600, 0}, 0, {0, 0, 0}},
};

class UIMultiScrollerSizeTest : public UIMultiScrollerTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(UIMultiScrollerSizeTest, SizesTheContentAndPlacesItems) {
    Build(GetParam().arrangement);
    scroller->Init(GetParam().items);
    EXPECT_EQ(content->GetSize(), GetParam().contentSize);
    EXPECT_EQ(scroller->GetPosition(GetParam().probe), GetParam().probeAt);
    Fill();
    EXPECT_EQ(IndicesInUse().size(), static_cast<std::size_t>(GetParam().items));
}

INSTANTIATE_TEST_SUITE_P(Grids, UIMultiScrollerSizeTest, ::testing::ValuesIn(kSizes), Vorex::Testing::CaseName{});

TEST_F(UIMultiScrollerTest, InstantiatesOneQueuedItemPerFrameAndNamesAndPlacesIt) {
    Build();
    scroller->viewCount = 3;
    scroller->Init(100);
    EXPECT_TRUE(scroller->IsStart());
    // Three lines of five items are queued; none is instantiated before the first frame.
    EXPECT_EQ(scroller->PendingCount(), 15);
    Frame(1.0f / 60);
    EXPECT_EQ(scroller->ItemsInUse(), 1);
    Fill();
    EXPECT_EQ(IndicesInUse(), Window(0, 15));
    EXPECT_EQ(scroller->GetItemByIndex(7)->GetName(), "Scroll_07");
    EXPECT_EQ(scroller->GetItemByIndex(10)->GetName(), "Scroll_10");
    EXPECT_EQ(scroller->GetItemByIndex(7)->GetTransform()->GetLocalPosition(), (Vector3{1010, -105, 0}));
    EXPECT_EQ(scroller->GetItemByIndex(15), nullptr);
    scroller->Init(5); // a second Init does nothing
    EXPECT_EQ(scroller->DataCount(), 100);
}

TEST_F(UIMultiScrollerTest, CrossingALineRecyclesTheLeavingLineBeforeShowingTheEnteringOne) {
    Build();
    scroller->viewCount = 3;
    scroller->Init(100);
    Fill();
    calls.clear();
    ScrollToLine(1);
    // The leaving line goes from its highest index down, the entering one from its lowest up.
    // Recycling first frees five items for the five that enter, which is why no frame is needed
    // here.
    EXPECT_EQ(calls, (std::vector<std::string>{"R4", "R3", "R2", "R1", "R0", "C15", "C16", "C17", "C18", "C19"}));
    EXPECT_EQ(scroller->PendingCount(), 0); // reused, nothing to instantiate
    EXPECT_EQ(IndicesInUse(), Window(5, 15));
    EXPECT_EQ(scroller->GetItemByIndex(15)->GetTransform()->GetLocalPosition(), (Vector3{0, -315, 0}));
    calls.clear();
    ScrollToLine(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"R19", "R18", "R17", "R16", "R15", "C0", "C1", "C2", "C3", "C4"}));
    ScrollToLine(0); // the same first line: nothing more
    EXPECT_EQ(calls.size(), 10u);
}

TEST_F(UIMultiScrollerTest, AFastScrollNeverShowsAnIndexTwiceOrLeavesAStaleItem) {
    Build();
    scroller->viewCount = 3;
    scroller->Init(100); // 0..14 queued
    Frames(3, 1.0f / 60);
    ScrollToLine(10); // 50..64 queued behind what is still pending
    Frames(2, 1.0f / 60);
    ScrollToLine(0); // back: 0..14 partly still pending, never queued twice
    Fill();
    // Indices queued for a window that has since been left must not turn up among the items in
    // use.
    EXPECT_EQ(IndicesInUse(), Window(0, 15));
    ScrollToLine(10);
    Fill();
    EXPECT_EQ(IndicesInUse(), Window(50, 15));
}

TEST_F(UIMultiScrollerTest, ResetScrollerRecyclesEverythingAndRebuildsTheFirstWindow) {
    Build();
    scroller->viewCount = 3;
    scroller->Init(100);
    Fill();
    calls.clear();
    // A plain scroll to an unchanged line does nothing, so the reset has to rebuild regardless of
    // the line shown last. Both counts are checked without a frame between, so the new window must
    // come from the items just recycled.
    scroller->ResetScroller(); // first line unchanged, rebuilt all the same
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](auto& c) { return c[0] == 'R'; }), 15);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](auto& c) { return c[0] == 'C'; }), 15);
    ScrollToLine(4);
    Fill();
    scroller->ResetScroller();
    EXPECT_EQ(content->GetAnchoredPosition().y, 0);
    EXPECT_EQ(IndicesInUse(), Window(0, 15));
}

TEST_F(UIMultiScrollerTest, ScrollbarValueCentresAnItemInTheVisibleRegion) {
    Build();
    scroller->SetVisibleRegion(600, 6);
    scroller->Init(100); // 20 lines: 2095 high, 1495 hidden
    EXPECT_FLOAT_EQ(scroller->GetScrollbarValueByIndex(30), 1 - 380.0f / 1495);
    EXPECT_FLOAT_EQ(scroller->GetScrollbarValueByPosY(10), 1); // above the reference item: the top
    // Item 99 would need an offset of 1745, more than the 1495 hidden. The value would be
    // negative, so the lower limit of 0.001 applies.
    EXPECT_FLOAT_EQ(scroller->GetScrollbarValueByIndex(99), std::max(0.001f, 1 - (1995 + 50 - 300.0f) / 1495));
}

} // namespace
} // namespace Vorex::Client::UI::Testing
