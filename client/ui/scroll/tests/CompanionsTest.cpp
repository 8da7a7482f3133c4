/*
 * Checks the small components that work beside a scroll view: a cell fade, two position followers
 * and a spreader of separator lines. The tests build a scene, add a component to an object in it,
 * step the engine by hand and read the result off the scene objects. The components do their work
 * while the engine steps, so a Frame call has to stand between a change and the check of its
 * effect.
 */
#include <gtest/gtest.h>

#include <vector>

#include "client/ui/scroll/ScrollPositionSync.h"
#include "client/ui/scroll/UIScrollCellAlphaChange.h"
#include "client/ui/scroll/UISeparateLineSort.h"
#include "client/ui/scroll/tests/ScrollTestSupport.h"
#include "platform/testing/NamedCase.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ScrollRect.h"

namespace Vorex::Client::UI::Testing {
namespace {

using Platform::Vector2;
using Platform::Vector3;

class CompanionsTest : public ScrollSceneTest {
protected:
    // MakeScrollArea has to run first: it fills area, content and viewport, which are null until
    // then.
    std::shared_ptr<Platform::ScrollRect> EngineScroll(Vector2 contentSize) {
        MakeScrollArea(contentSize);
        auto scroll = area->AddComponent<Platform::ScrollRect>();
        scroll->SetContent(content);
        scroll->SetViewport(viewport);
        return scroll;
    }
};

TEST_F(CompanionsTest, CellAlphaFollowsThePlaceInTheViewAndKeepsItOutside) {
    EngineScroll({400, 2000});
    // The area's pivot moves to its top edge (screen y 540, its old centre), so the 600-high view runs down to
    // screen y -60; the item sits at screen y 240, half-way down.
    auto item = MakeRect("Item", contentObject, {200, -600}, {100, 100});
    auto fade = item->AddComponent<UIScrollCellAlphaChange>();
    Frame(1.0f / 60);
    ASSERT_NE(fade->canvasGroup, nullptr);                   // added to the item
    EXPECT_EQ(RectOf(area)->GetPivot(), (Vector2{0.5f, 1})); // local y now runs down from the top edge
    Frame(1.0f / 60);
    // The item is 300 below the top of a 600-high view: 1 - 300/600 = 0.5. Moving the content up
    // by 150 leaves it 150 below: 1 - 150/600 = 0.75.
    EXPECT_NEAR(fade->canvasGroup->Alpha(), 0.5f, 1e-4);
    content->SetAnchoredPosition({0, 150}); // 150 below the top
    Frame(1.0f / 60);
    EXPECT_NEAR(fade->canvasGroup->Alpha(), 0.75f, 1e-4);
    content->SetAnchoredPosition({0, 500}); // above the view: keeps what it had
    Frame(1.0f / 60);
    EXPECT_NEAR(fade->canvasGroup->Alpha(), 0.75f, 1e-4);
}

TEST_F(CompanionsTest, CellAlphaWithoutAScrollViewNeverChanges) {
    MakeCanvasRoot();
    auto item = MakeRect("Item", canvasObject, {0, 0}, {100, 100});
    auto fade = item->AddComponent<UIScrollCellAlphaChange>();
    Frames(3, 1.0f / 60);
    ASSERT_NE(fade->canvasGroup, nullptr);
    EXPECT_EQ(fade->canvasGroup->Alpha(), 1);
}

TEST_F(CompanionsTest, PositionSyncFollowsTheNormalizedPositionAndTransformSyncTheTarget) {
    auto scroll = EngineScroll({400, 2000});
    auto follower = MakeRect("Follower", canvasObject, {7, 0}, {10, 10});
    auto sync = follower->AddComponent<Tarsel::UI::ScrollPositionSync>();
    sync->target = scroll;
    Frame(1.0f / 60);
    // The two checks fit y = -1920 * normalized position. It is not the scrolled distance, which
    // spans 2000 - 600 = 1400 here. The x of 7 must survive.
    EXPECT_FLOAT_EQ(follower->GetTransform()->GetLocalPosition().y, -1920); // normalized 1 at the top
    scroll->SetVerticalNormalizedPosition(0);
    Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(follower->GetTransform()->GetLocalPosition().y, 0);
    EXPECT_FLOAT_EQ(follower->GetTransform()->GetLocalPosition().x, 7);

    auto marker = MakeRect("Marker", canvasObject, {0, 0}, {10, 10});
    marker->AddComponent<Tarsel::UI::TransformPositionSync>()->target = contentObject->GetTransform();
    Frame(1.0f / 60);
    // Marker and target have different parents, so world positions are compared, not local ones.
    EXPECT_EQ(marker->GetTransform()->GetPosition(), contentObject->GetTransform()->GetPosition());
}

struct LineCase : Vorex::Testing::NamedCase {
    float width;
    int count;
    std::vector<float> xs;
};
const LineCase kLines[] = {
    {{"ThreeLines"}, 400, 3, {100, 200, 300}},
    {{"OneLine"}, 400, 1, {200}},
    {{"NoLineGoesToTheEdge"}, 400, 0, {400}},
    {{"TruncatedStep"}, 410, 3, {102, 204, 306}},
};

class UISeparateLineSortTest : public CompanionsTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(UISeparateLineSortTest, SpreadsTheLinesEvenly) {
    MakeCanvasRoot();
    auto bar = MakeRect("Bar", canvasObject, {0, 0}, {GetParam().width, 20});
    auto line = MakeRect("Line", bar, {0, 0}, {2, 20});
    auto sort = bar->AddComponent<Vorex::Framework::UI::UISeparateLineSort>();
    sort->SetCount(GetParam().count);
    // The template is itself a child of the bar, so the loop below reads its position too.
    sort->SetLineTransform(line->GetTransform());
    Frame(1.0f / 60);
    std::vector<float> xs;
    for (int i = 0; i < bar->GetTransform()->ChildCount(); ++i)
        xs.push_back(bar->GetTransform()->GetChild(i)->GetLocalPosition().x);
    EXPECT_EQ(xs, GetParam().xs);
}

INSTANTIATE_TEST_SUITE_P(Widths, UISeparateLineSortTest, ::testing::ValuesIn(kLines), Vorex::Testing::CaseName{});

} // namespace
} // namespace Vorex::Client::UI::Testing
