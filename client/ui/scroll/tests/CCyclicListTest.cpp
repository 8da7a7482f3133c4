/*
 * Runs CCyclicList in a scene with an engine scroll view and checks which lines exist, where their
 * cells sit and which data they show. The fixture's handlers count the cells made and record the
 * last index handed to each one, so a test can tell a reused cell from a new one. A test builds
 * the scene, calls Init, moves the content and runs a frame before it reads the lines, because the
 * set of lines is brought up to date in the frame and not by the move.
 */
#include "client/ui/scroll/CCyclicList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>

#include "client/ui/scroll/tests/ScrollTestSupport.h"
#include "platform/log/Log.h"
#include "platform/testing/NamedCase.h"
#include "platform/ui/ScrollRect.h"

namespace Vorex::Client::UI::Testing {
namespace {

using Platform::LogLevel;
using Platform::RectTransform;
using Platform::Vector2;

class CCyclicListTest : public ScrollSceneTest {
protected:
    // A 400 by 600 vertical list of 100 by 100 cells (no spacing) under the engine's scroll view.
    void Build(bool templateActive = true) {
        // The content starts with no height; the list sizes it from the cell count in
        // InitListView.
        MakeScrollArea({400, 0});
        auto engineScroll = area->AddComponent<Platform::ScrollRect>();
        engineScroll->SetContent(content);
        engineScroll->SetViewport(viewport);
        engineScroll->SetHorizontal(false);
        scroll = engineScroll;
        cellTemplate = MakeRect("Cell", canvasObject, {0, 0}, {100, 100});
        cellTemplate->SetActive(templateActive);
        list = area->AddComponent<CCyclicList>();
        list->SetCellObject(RectOf(cellTemplate));
        list->SetViewRange(viewport);
        list->_contentRectTransform = content;
        list->CellSize = {100, 100};
        // Runs once for each new cell, so a created count that stays the same proves that cells
        // came from the pool.
        list->onInitHandler = [this](const std::shared_ptr<Platform::Transform>& t) {
            ++created;
            return std::dynamic_pointer_cast<RectTransform>(t);
        };
        list->onDataHandler = [this](int index, const std::shared_ptr<RectTransform>& cell) {
            shown[cell.get()] = index;
        };
    }
    // The frame after InitListView is needed: that call alone leaves the set of lines as it was.
    void Init(int total, int perLine) {
        list->InitListView(total, perLine);
        Frame(1.0f / 60);
    }
    // Line indices shown, head to tail.
    std::vector<int> Lines() const {
        std::vector<int> lines;
        for (auto& line : list->viewCellBundles())
            lines.push_back(line.index);
        return lines;
    }
    static std::vector<int> Range(int first, int last) {
        std::vector<int> r;
        for (int i = first; i <= last; ++i)
            r.push_back(i);
        return r;
    }
    bool Active(const std::shared_ptr<RectTransform>& cell) const { return cell->GetSceneObject()->ActiveSelf(); }

    std::shared_ptr<Platform::ScrollRect> scroll;
    std::shared_ptr<Platform::SceneObject> cellTemplate;
    std::shared_ptr<CCyclicList> list;
    int created = 0;
    std::map<const RectTransform*, int> shown; // last data index handed to each cell
};

TEST_F(CCyclicListTest, OnlyLinesInViewExistAndRecycleHeadAndTailThroughTheFirstInFirstOutPool) {
    Build();
    Init(100, 4);
    EXPECT_FLOAT_EQ(content->GetSize().y, 2500);
    EXPECT_EQ(Lines(), Range(0, 6));
    EXPECT_EQ(created, 28);
    const auto firstLine = list->viewCellBundles().First()->Cells();

    content->SetAnchoredPosition({0, 250});
    Frame(1.0f / 60);
    EXPECT_EQ(Lines(), Range(2, 8));
    EXPECT_EQ(created, 28); // lines 7 and 8 reuse lines 0 and 1
    auto it = list->viewCellBundles().begin();
    for (int i = 0; i < 5; ++i)
        ++it;
    auto* line7 = &*it;
    ASSERT_EQ(line7->index, 7);
    EXPECT_EQ(line7->Cells(), firstLine); // the oldest released line comes back first
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(shown[line7->Cells()[static_cast<std::size_t>(j)].get()], 28 + j);
        EXPECT_EQ(line7->Cells()[static_cast<std::size_t>(j)]->GetAnchoredPosition(),
                  (Vector2{100.0f * static_cast<float>(j), -700}));
    }
    EXPECT_EQ(list->cellBundlePool().Count(), 0);

    content->SetAnchoredPosition({0, 50}); // back up: the head grows again from the pool
    Frame(1.0f / 60);
    EXPECT_EQ(Lines(), Range(0, 6));
    EXPECT_EQ(created, 28);
}

// Lines whose top lies from one step above the view down to its bottom edge are shown.
TEST_F(CCyclicListTest, ARealFlingScrollsTheListThroughTheEngineScrollView) {
    Build();
    Init(100, 4);
    Drag(kCentre, {0, 400}, 4); // the finger pushes the content up, then it coasts
    Frames(30, 1.0f / 60);
    const float y = content->GetAnchoredPosition().y;
    EXPECT_GT(y, 400);
    // A y of 430 gives ceil(3.3) = 4 to floor(10.3) = 10, seven lines. An exact 400 gives 3 to 10,
    // eight lines, which is where the limit of 32 cells below comes from.
    const int first = static_cast<int>(std::ceil((y - 100) / 100)),
              last = static_cast<int>(std::floor((y + 600) / 100));
    EXPECT_EQ(Lines(), Range(first, last));
    EXPECT_LE(created, 32); // never more than eight lines at once
    for (auto& line : list->viewCellBundles())
        EXPECT_EQ(shown[line.Cells()[0].get()], line.index * 4);
}

TEST_F(CCyclicListTest, AJumpOfMoreThanAViewRebuildsFromNothing) {
    Build();
    Init(100, 4);
    content->SetAnchoredPosition({0, 1500});
    Frame(1.0f / 60);
    EXPECT_EQ(Lines(), Range(15, 21));
    EXPECT_EQ(created, 28);
    EXPECT_EQ(shown[list->GetCell(60).get()], 60);
}

TEST_F(CCyclicListTest, ShrinkingTheCountRefillsAtOnceAndTrimsTheTailNextFrame) {
    Build();
    Init(100, 4);
    list->InitListView(10, 4);
    EXPECT_EQ(Lines(), Range(0, 6)); // the set of lines changes next frame
    EXPECT_FLOAT_EQ(content->GetSize().y, 300);
    EXPECT_TRUE(Active(list->GetCell(9)));
    EXPECT_FALSE(Active(list->GetCell(10)));
    EXPECT_FALSE(Active(list->GetCell(27)));
    Frame(1.0f / 60);
    EXPECT_EQ(Lines(), Range(0, 2));
    EXPECT_EQ(list->cellBundlePool().Count(), 4);
    EXPECT_EQ(list->GetCell(12), nullptr);
}

// The third line is made whole with four cells, though the data ends at index 9, so cells 10 and
// 11 exist but are inactive. A count of zero is valid and gives no lines and a content of no
// height.
TEST_F(CCyclicListTest, ShortAndEmptyLists) {
    Build();
    Init(10, 4);
    EXPECT_EQ(Lines(), Range(0, 2));
    EXPECT_FALSE(Active(list->GetCell(10)));
    EXPECT_FALSE(Active(list->GetCell(11)));
    EXPECT_TRUE(Active(list->GetCell(9)));

    list->ClearAllUiItem();
    Init(0, 4);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(list->GetCell(0), nullptr);
    EXPECT_FLOAT_EQ(content->GetSize().y, 0);
}

struct FitCase : Vorex::Testing::NamedCase {
    float width;
    int cells;
    float spacing;
};
// A width of 520 holds five cells of 100, and the 20 left over is shared by four gaps of 5. A
// width of 50 holds no whole cell, so the count is kept at one.
const FitCase kFits[] = {
    {{"FiveCellsShareTheRest"}, 520, 5, 5},
    {{"OneCellHasNoGap"}, 150, 1, 0},
    {{"NarrowerThanACellStillShowsOne"}, 50, 1, 0},
};

class CCyclicListFitTest : public CCyclicListTest, public ::testing::WithParamInterface<FitCase> {};

// The list is asked for one cell per line, but the width decides. For 520 the fifth cell starts at
// 4 * 105 = 420 and ends exactly at the right edge.
TEST_P(CCyclicListFitTest, FitsCellsPerLineToTheWidth) {
    Build();
    RectOf(area)->SetSize({GetParam().width, 600});
    Init(12, 1);
    EXPECT_EQ(list->RowCellCount(), GetParam().cells);
    EXPECT_FLOAT_EQ(list->CellSpace.x, GetParam().spacing);
    ASSERT_NE(list->GetCell(GetParam().cells - 1), nullptr);
    EXPECT_FLOAT_EQ(list->GetCell(GetParam().cells - 1)->GetAnchoredPosition().x,
                    static_cast<float>(GetParam().cells - 1) * (100 + GetParam().spacing));
}

INSTANTIATE_TEST_SUITE_P(Widths, CCyclicListFitTest, ::testing::ValuesIn(kFits), Vorex::Testing::CaseName{});

TEST_F(CCyclicListTest, JumpToPosAndSnapToBringALineToTheTop) {
    Build();
    Init(100, 4);
    list->JumpToPos(10);
    EXPECT_EQ(content->GetAnchoredPosition(), (Vector2{0, 1000}));
    Frame(1.0f / 60);
    EXPECT_EQ(list->viewCellBundles().First()->index, 10);
    list->JumpToPos(100); // out of range
    EXPECT_EQ(content->GetAnchoredPosition(), (Vector2{0, 1000}));

    list->SnapTo(20); // line 5 of 25: (1900 - 500) / 1900 of the way
    EXPECT_NEAR(content->GetAnchoredPosition().y, 500, 0.01f);
    list->SnapTo(-1);
    EXPECT_NEAR(content->GetAnchoredPosition().y, 500, 0.01f);
}

// The scroll range would be 200 - 600, below zero, so there is no fraction of the way to snap to.
TEST_F(CCyclicListTest, SnapToWithEverythingInViewLeavesThePosition) {
    Build();
    Init(8, 4); // 200 high in a 600 view
    content->SetAnchoredPosition({0, 0});
    list->SnapTo(5);
    EXPECT_EQ(content->GetAnchoredPosition(), (Vector2{0, 0}));
}

// With two cells per column, 40 cells make 20 columns, 2000 wide. Cell 3 is the second cell of
// column 1, hence (100, -100). Scrolling forward moves the content to negative x: at -250 columns
// 2 to 6 are shown, again five, so the ten cells are enough.
TEST_F(CCyclicListTest, HorizontalListsPlaceColumnsAndScrollLeft) {
    Build();
    list->viewDirection = CScrollDirection::Horizontal;
    list->CellSpace = {0, 0};
    Init(40, 2);
    EXPECT_FLOAT_EQ(content->GetSize().x, 2000);
    EXPECT_EQ(Lines(), Range(0, 4));
    EXPECT_EQ(list->GetCell(3)->GetAnchoredPosition(), (Vector2{100, -100}));
    content->SetAnchoredPosition({-250, 0});
    Frame(1.0f / 60);
    EXPECT_EQ(Lines(), Range(2, 6));
    EXPECT_EQ(created, 10);
}

// The count must be checked before anything is changed: the old 20 cells, the height of 500 and
// the five lines all have to survive the exception.
TEST_F(CCyclicListTest, ANegativeCountThrowsAndKeepsTheList) {
    Build();
    Init(20, 4);
    // Caught by hand because the message is compared as well as the type.
    try {
        list->InitListView(-1, 4);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), CCyclicList::kTotalCountInvalid);
    }
    EXPECT_EQ(list->TotalCellCount(), 20);
    EXPECT_FLOAT_EQ(content->GetSize().y, 500);
    Frame(1.0f / 60);
    EXPECT_EQ(Lines(), Range(0, 4));
}

// The capture starts before Init so that it sees the first report. Six frames run in all, and the
// missing handler must not be reported again in each.
TEST_F(CCyclicListTest, WithoutInitHandlerNothingIsMadeAndOneErrorIsLogged) {
    Build();
    list->onInitHandler = nullptr;
    Platform::LogCapture log;
    Init(20, 4);
    Frames(5, 1.0f / 60);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(list->GetCell(0), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, CCyclicList::kMissingSetup));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

// Copies take over the template's inactive state, and Init does not switch them on; the refresh
// does.
TEST_F(CCyclicListTest, CellsOfAnInactiveTemplateWaitForARefresh) {
    Build(false);
    Init(8, 4);
    ASSERT_NE(list->GetCell(0), nullptr);
    EXPECT_FALSE(Active(list->GetCell(0)));
    list->RefrashViewRangeDataAndCellRect();
    EXPECT_TRUE(Active(list->GetCell(0)));
}

} // namespace
} // namespace Vorex::Client::UI::Testing
