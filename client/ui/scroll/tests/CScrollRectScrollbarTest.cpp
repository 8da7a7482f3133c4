/*
 * Checks both directions of the link between CScrollRect and its scrollbars: the content's place
 * and size set the handle, and a bar's value moves the content. It also covers when a bar is shown
 * and how the viewport gives up room for it. Tests build the area, attach and configure the bars,
 * and then call Settle, since visibility and layout are read after frames have run. Sizes are
 * worked out from a view of 400 by 600.
 */
#include <gtest/gtest.h>

#include "client/ui/scroll/CScrollRect.h"
#include "client/ui/scroll/tests/ScrollTestSupport.h"
#include "platform/testing/NamedCase.h"
#include "platform/ui/Scrollbar.h"

namespace Vorex::Client::UI::Testing {
namespace {

using Platform::Scrollbar;
using Platform::Vector2;
using Tarsel::UI::CScrollRect;
using Visibility = CScrollRect::ScrollbarVisibility;

class CScrollRectScrollbarTest : public ScrollSceneTest {
protected:
    // Unlike Settle this runs no frame, so bars and modes can be set before the first one.
    void Build(Vector2 contentSize) {
        MakeScrollArea(contentSize);
        scroll = area->AddComponent<CScrollRect>();
        scroll->SetContent(content);
        scroll->SetViewport(viewport);
    }
    // A scrollbar object directly under the scroll area.
    std::shared_ptr<Scrollbar> Bar(const std::string& name, Vector2 size) {
        return MakeRect(name, area, {}, size)->AddComponent<Scrollbar>();
    }
    void Settle() { Frames(3, 1.0f / 60); }

    std::shared_ptr<CScrollRect> scroll;
};

// The handle is the visible share, 600 / 2000 = 0.3. The value is 1 at the top and falls over a
// range of 2000 - 600 = 1400, so 700 reads 0.5.
TEST_F(CScrollRectScrollbarTest, HandleSizeAndValueFollowTheContent) {
    Build({400, 2000});
    auto bar = Bar("VBar", {20, 600});
    scroll->SetVerticalScrollbar(bar);
    Settle();
    EXPECT_FLOAT_EQ(bar->Size(), 0.3f);
    EXPECT_FLOAT_EQ(bar->Value(), 1);
    content->SetAnchoredPosition({0, 700});
    Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(bar->Value(), 0.5f);

    scroll->SetMovementType(CScrollRect::MovementType::Unrestricted);
    content->SetAnchoredPosition({0, 0});
    Frame(1.0f / 60);
    scroll->SetMovementType(CScrollRect::MovementType::Elastic);
    content->SetAnchoredPosition({0, -100}); // pulled 100 past the top: a smaller handle
    scroll->SetElasticity(1000);             // a slow spring, so the frame sees nearly the whole pull
    Frame(1.0f / 60);
    // With 100 of the view uncovered, 500 of 2000 is visible, a handle of 0.25. The tolerance of
    // 0.002 leaves the spring 0.002 * 2000 = 4 units of movement within the frame.
    EXPECT_NEAR(bar->Size(), 500.0f / 2000, 0.002f);

    // The override replaces the computed share, which would be 0.3 again at this position.
    scroll->SetVerticalScrollbarSizeOverride(true);
    scroll->SetVerticalScrollbarSize(0.1f);
    content->SetAnchoredPosition({0, 300});
    Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(bar->Size(), 0.1f);
}

// The handle size is a ratio to the content's height, so a height of zero needs its own answer.
// That answer is 1, and it wins over the override of 0.1.
TEST_F(CScrollRectScrollbarTest, AContentOfZeroSizeGivesAWholeHandle) {
    Build({0, 0});
    auto bar = Bar("VBar", {20, 600});
    scroll->SetVerticalScrollbar(bar);
    scroll->SetVerticalScrollbarSizeOverride(true); // ignored without a content size
    scroll->SetVerticalScrollbarSize(0.1f);
    viewport->SetSize({0, 0}); // nothing to widen the content to either
    Settle();
    EXPECT_FLOAT_EQ(bar->Size(), 1);
}

struct VisibilityCase : Vorex::Testing::NamedCase {
    Visibility mode;
    float contentHeight;
    bool verticalEnabled;
    bool shown;
};
// A height of 600.005 exceeds the view by 0.005 and must still count as fitting. Permanent goes by
// the axis switch whatever the overflow, and AutoHide by the overflow whatever the switch.
const VisibilityCase kVisibility[] = {
    {{"PermanentStaysWhenItFits"}, Visibility::Permanent, 600.005f, true, true},
    {{"PermanentHidesWithItsAxis"}, Visibility::Permanent, 2000, false, false},
    {{"AutoHideHidesWhenItFits"}, Visibility::AutoHide, 600.005f, true, false},
    {{"AutoHideShowsWhenItOverflows"}, Visibility::AutoHide, 2000, true, true},
    {{"AutoHideIgnoresTheAxisSwitch"}, Visibility::AutoHide, 2000, false, true},
};

class CScrollRectVisibilityTest : public CScrollRectScrollbarTest,
                                  public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(CScrollRectVisibilityTest, ShowsTheBarByMode) {
    Build({400, GetParam().contentHeight});
    auto bar = Bar("VBar", {20, 600});
    scroll->SetVerticalScrollbar(bar);
    scroll->SetVerticalScrollbarVisibility(GetParam().mode);
    scroll->SetVertical(GetParam().verticalEnabled);
    Settle();
    EXPECT_EQ(bar->GetSceneObject()->ActiveSelf(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Modes, CScrollRectVisibilityTest, ::testing::ValuesIn(kVisibility),
                         Vorex::Testing::CaseName{});

// The two bars depend on each other: room given to one can make the content overflow on the other
// axis.
struct ExpandCase : Vorex::Testing::NamedCase {
    float contentWidth;
    Vector2 view;       // the laid-out viewport
    bool horizontalBar; // shown
    float verticalBarHeight;
};
// The vertical bar takes 20 plus a spacing of 5, leaving 400 - 25 = 375. A content 360 wide still
// fits. One of 390 would fit 400 but not 375, so the horizontal bar appears too and cuts the
// height to 600 - 25 = 575.
const ExpandCase kExpand[] = {
    {{"OnlyVerticalOverflowNarrowsTheView"}, 360, {375, 600}, false, 600},
    {{"TheNarrowerViewOverflowsSidewaysToo"}, 390, {375, 575}, true, 575},
};

class CScrollRectExpandTest : public CScrollRectScrollbarTest, public ::testing::WithParamInterface<ExpandCase> {};

TEST_P(CScrollRectExpandTest, AutoHideAndExpandViewportMakesRoomForTheBarsInUse) {
    Build({GetParam().contentWidth, 2000});
    auto vertical = Bar("VBar", {20, 600});
    auto horizontal = Bar("HBar", {400, 20});
    scroll->SetVerticalScrollbar(vertical);
    scroll->SetHorizontalScrollbar(horizontal);
    scroll->SetVerticalScrollbarVisibility(Visibility::AutoHideAndExpandViewport);
    scroll->SetHorizontalScrollbarVisibility(Visibility::AutoHideAndExpandViewport);
    scroll->SetVerticalScrollbarSpacing(5);
    scroll->SetHorizontalScrollbarSpacing(5);
    Settle();
    EXPECT_EQ(viewport->GetSize(), GetParam().view);
    // While the mode is active the scroll view drives the viewport's rectangle, so sizes set on it
    // by other code do not last.
    EXPECT_EQ(viewport->DrivenByObject(), scroll.get());
    EXPECT_TRUE(vertical->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(horizontal->GetSceneObject()->ActiveSelf(), GetParam().horizontalBar);
    auto verticalRect = RectOf(vertical->GetSceneObject());
    EXPECT_FLOAT_EQ(verticalRect->GetSize().y, GetParam().verticalBarHeight);
    // Checked in both cases, so the width is laid out even while this bar is hidden.
    EXPECT_FLOAT_EQ(RectOf(horizontal->GetSceneObject())->GetSize().x, 375); // shortened by the vertical bar

    scroll->SetEnabled(false); // releases what it drove
    EXPECT_EQ(viewport->DrivenByObject(), nullptr);
    EXPECT_EQ(viewport->DrivenProperties(), Platform::DrivenTransformProperties::None);
}

INSTANTIATE_TEST_SUITE_P(Overflow, CScrollRectExpandTest, ::testing::ValuesIn(kExpand), Vorex::Testing::CaseName{});

// Had the old bar kept its listener, its value of 0 would send the content to the bottom at 1400.
// The new bar's 0.5 gives half of that range, 700.
TEST_F(CScrollRectScrollbarTest, AReplacedScrollbarNoLongerScrollsTheView) {
    Build({400, 2000});
    auto first = Bar("Old", {20, 600});
    auto second = Bar("New", {20, 600});
    scroll->SetVerticalScrollbar(first);
    Settle();
    scroll->SetVerticalScrollbar(second);
    first->SetValue(0);
    EXPECT_EQ(content->GetAnchoredPosition().y, 0);
    EXPECT_EQ(first->onValueChanged().ListenerCount(), 0u);
    second->SetValue(0.5f);
    EXPECT_FLOAT_EQ(content->GetAnchoredPosition().y, 700);
}

} // namespace
} // namespace Vorex::Client::UI::Testing
