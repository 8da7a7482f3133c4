// The size followers against real rectangles, layout groups and fitters.
#include <gtest/gtest.h>

#include "client/ui/panels/CopySize.h"
#include "client/ui/panels/Custom_ContentSizeFilter.h"
#include "client/ui/panels/UIEffectAutoModifyScale.h"
#include "client/ui/panels/UIResetSizeHeightByOther.h"
#include "client/ui/panels/UI_CalculateBoundingBox.h"
#include "client/ui/tests/UITestSupport.h"
#include "platform/engine/Screen.h"
#include "platform/testing/NamedCase.h"
#include "platform/ui/LayoutGroup.h"

namespace Vorex::Client::UI {
namespace {

using Fit = Platform::ContentSizeFitter::FitMode;
using Platform::Vector2;

// Shared base for the suites below. Pending matters wherever a component reads its fields while
// being created: the test fills the fields in first, and its own SetActive(true) then decides when
// creation happens.
class FollowersTest : public Testing::UITest {
protected:
    // An inactive object, so authored fields are set before creation runs.
    std::shared_ptr<Platform::SceneObject> Pending(const std::string& name, Vector2 size,
                                                   const std::shared_ptr<Platform::SceneObject>& parent = nullptr) {
        auto o = MakeRect(name, parent, {}, size);
        o->SetActive(false);
        return o;
    }
};

// The explicit constructor lets a case be written as {"Name"} followed by its numbers. The
// NamedCase base carries the name, and CaseName is passed at instantiation to name the cases.
struct WidthCase : Vorex::Testing::NamedCase {
    WidthCase(const char* name, float fitted, float width) : NamedCase{name}, fitted(fitted), width(width) {}
    float fitted;
    float width;
};

class ChatBoxWidth : public FollowersTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(ChatBoxWidth, ClampsTheFittedWidth) {
    // The box starts 10 wide, a width no case expects, so a passing width must come from the
    // rebuild. The height of 40 is outside the horizontal fit and has to survive.
    auto box = MakeRect("Box", nullptr, {}, {10, 40});
    auto row = box->AddComponent<Platform::HorizontalLayoutGroup>();
    // The single child sets the group's preferred width, since no padding or spacing is
    // configured: a 420 wide line makes the box prefer 420, which the filter then cuts to 350.
    MakeRect("Line", box, {}, {GetParam().fitted, 30});
    auto filter = box->AddComponent<Custom_ContentSizeFilter>();
    filter->useType = Custom_ContentSizeFilter::UseType::ChatBoxWidth;
    filter->SetHorizontalFit(Fit::PreferredSize);
    int changes = 0;
    filter->OnRectTransformDimensionsChangeAction = [&] { ++changes; };

    Platform::LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(box));

    EXPECT_FLOAT_EQ(RectOf(box)->GetSizeDelta().x, GetParam().width);
    EXPECT_FLOAT_EQ(RectOf(box)->GetSizeDelta().y, 40);
    // Checked after the rebuild because clamping must not leave the filter with another fit mode;
    // a lost PreferredSize would stop later content changes from resizing the box.
    EXPECT_EQ(filter->HorizontalFit(), Fit::PreferredSize) << "the fit is restored";
    // A lower bound on purpose: the test requires that the action is raised, not how many size
    // changes one rebuild makes.
    EXPECT_GE(changes, 1);
    // The row is laid out once in the forced rebuild, so correcting the width must not start a
    // second layout of the same group.
    EXPECT_EQ(row->LayoutCount(), 1);
}

// The three widths cover both sides of the limit and the limit itself: 420 comes down to 350, 350
// stays, and 200 is not stretched up to it.
INSTANTIATE_TEST_SUITE_P(Cases, ChatBoxWidth,
                         ::testing::Values(WidthCase{{"Wider"}, 420, 350}, WidthCase{{"AtTheLimit"}, 350, 350},
                                           WidthCase{{"Narrower"}, 200, 200}),
                         Vorex::Testing::CaseName{});

// Here active is the number of icons left switched on, columns the constraint count expected on
// the grid, and height the final list height including the offset.
struct GridCase : Vorex::Testing::NamedCase {
    GridCase(const char* name, int active, int columns, float height)
        : NamedCase{name}, active(active), columns(columns), height(height) {}
    int active;
    int columns;
    float height;
};

class CityIconList : public FollowersTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(CityIconList, ColumnsFollowTheActiveChildren) {
    auto list = MakeRect("List", nullptr, {}, {500, 10});
    auto grid = list->AddComponent<Platform::GridLayoutGroup>();
    grid->SetConstraint(Platform::GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(3);
    // Seven icons exist in both cases and those from index active onwards are switched off. If
    // inactive children were counted, the two-icon case would get three columns instead of two.
    for (int i = 0; i < 7; ++i)
        MakeRect("Icon" + std::to_string(i), list)->SetActive(i < GetParam().active);
    auto filter = list->AddComponent<Custom_ContentSizeFilter>();
    filter->useType = Custom_ContentSizeFilter::UseType::CityIconList;
    filter->SetVerticalFit(Fit::PreferredSize);
    int changes = 0;
    filter->OnRectTransformDimensionsChangeAction = [&] { ++changes; };

    // The column count has to be settled before the height is measured, because the number of rows
    // depends on it.
    Platform::LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(list));

    EXPECT_EQ(grid->ConstraintCount(), GetParam().columns);
    // Five icons in 3 columns need two rows of 100, so 200 + 20 = 220. Two icons in 2 columns need
    // one row, so 100 + 20 = 120.
    EXPECT_FLOAT_EQ(RectOf(list)->GetSizeDelta().y, GetParam().height) << "fitted rows plus the offset of 20";
    EXPECT_EQ(filter->VerticalFit(), Fit::PreferredSize);
    EXPECT_EQ(changes, 1) << "the inner size change ends early, without the action";
}

// The first case has more icons than columns and wraps, the second has fewer than three and
// narrows the grid.
INSTANTIATE_TEST_SUITE_P(Cases, CityIconList,
                         ::testing::Values(GridCase{{"FiveOfSeven"}, 5, 3, 220}, GridCase{{"TwoOfSeven"}, 2, 2, 120}),
                         Vorex::Testing::CaseName{});

// Covers the icon list branch with the vertical fit left at its default: the grid still gets its
// columns, but the height is not fitted and the action stays silent.
TEST_F(FollowersTest, CityIconListWithoutAPreferredHeightSetsColumnsOnly) {
    auto list = MakeRect("List", nullptr, {}, {500, 10});
    auto grid = list->AddComponent<Platform::GridLayoutGroup>();
    MakeRect("Icon", list);
    auto filter = list->AddComponent<Custom_ContentSizeFilter>();
    filter->useType = Custom_ContentSizeFilter::UseType::CityIconList;
    int changes = 0;
    filter->OnRectTransformDimensionsChangeAction = [&] { ++changes; };
    // The resize itself drives the filter here, with no forced rebuild. A height of 64 must come
    // out as 64, not as a fitted row plus 20.
    RectOf(list)->SetSize(480, 64);
    EXPECT_EQ(grid->ConstraintCount(), 1);
    EXPECT_FLOAT_EQ(RectOf(list)->GetSizeDelta().y, 64);
    EXPECT_EQ(changes, 0);
}

TEST_F(FollowersTest, CopySizeGivesTheFittedSizePlusMargins) {
    auto target = MakeRect("Target", nullptr, {}, {1, 1});
    // Created inactive because needCopyRectTransform is assigned after the component is added.
    auto source = Pending("Source", {40, 30});
    auto column = source->AddComponent<Platform::VerticalLayoutGroup>();
    column->spacing = 4;
    MakeRect("A", source, {}, {60, 20});
    MakeRect("B", source, {}, {50, 25});
    auto fitter = source->AddComponent<Platform::ContentSizeFitter>();
    // The horizontal fit is left alone, so the copied width comes from the rectangle itself (45)
    // and not from the widest row (60).
    fitter->SetVerticalFit(Fit::PreferredSize);
    auto copy = source->AddComponent<CopySize>();
    copy->needCopyRectTransform = RectOf(target);

    // A resize while the source is inactive must not reach the target, which keeps its 1 by 1.
    RectOf(source)->SetSize(45, 30);
    EXPECT_EQ(RectOf(target)->GetSize(), (Vector2{1, 1})) << "not enabled yet: nothing taken";

    source->SetActive(true);
    // The height differs from the previous 30, so this is a real change after enabling. The 31
    // itself never shows in the result: the preferred height of the column replaces it.
    RectOf(source)->SetSize(45, 31);
    // The column prefers 20 + 4 + 25 = 49, plus a margin of 11 gives 60; the width is 45 + 10 =
    // 55.
    EXPECT_EQ(RectOf(target)->GetSizeDelta(), (Vector2{45 + 10, 49 + 11})) << "width as is, height preferred";
}

struct HeightCase : Vorex::Testing::NamedCase {
    HeightCase(const char* name, float followed, float height) : NamedCase{name}, followed(followed), height(height) {}
    float followed;
    float height;
};

class ResetSizeHeight : public FollowersTest, public ::testing::WithParamInterface<HeightCase> {};

// Border is added twice, above and below, and the sum is then compared with MinHeight. For 90 this
// gives 90 + 16 = 106, raised to 120. For 110 it gives 126, which stands; comparing before adding
// the border would wrongly yield 120.
TEST_P(ResetSizeHeight, KeepsTheOtherHeightPlusBorders) {
    auto other = MakeRect("Other", nullptr, {}, {100, GetParam().followed});
    auto own = Pending("Own", {70, 5});
    auto follower = own->AddComponent<UIResetSizeHeightByOther>();
    follower->OtherObj = RectOf(other);
    follower->MinHeight = 120;
    follower->Border = 8;
    // Activation alone must size the object: the followed rectangle does not change after this.
    own->SetActive(true);
    EXPECT_EQ(RectOf(own)->GetSizeDelta(), (Vector2{70, GetParam().height}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ResetSizeHeight,
                         ::testing::Values(HeightCase{{"BelowTheMinimum"}, 90, 120},
                                           HeightCase{{"AboveTheMinimum"}, 110, 126}),
                         Vorex::Testing::CaseName{});

TEST_F(FollowersTest, ResetSizeHeightFollowsLaterChangesAndRebuildsItsLayout) {
    auto other = MakeRect("Other", nullptr, {}, {100, 90});
    auto filter = other->AddComponent<Custom_ContentSizeFilter>();
    // Installed before the follower is created, so the test fails if this action is still in the
    // slot when Other is resized. The slot holds one action, not a list.
    filter->OnRectTransformDimensionsChangeAction = [] { FAIL() << "the follower takes the slot over"; };
    auto layoutObject = MakeRect("Layout", nullptr);
    auto layout = layoutObject->AddComponent<Platform::VerticalLayoutGroup>();
    auto own = Pending("Own", {70, 5});
    auto follower = own->AddComponent<UIResetSizeHeightByOther>();
    follower->OtherObj = RectOf(other);
    follower->HvLayout = layout;
    // MinHeight keeps its default here, so the plain sum decides: 90 + 2 * 8 = 106, later 200 + 16
    // = 216.
    follower->Border = 8;
    own->SetActive(true);
    EXPECT_FLOAT_EQ(RectOf(own)->GetSizeDelta().y, 106);
    // The first sizing already rebuilds the layout once; the resize below adds exactly one more.
    EXPECT_EQ(layout->LayoutCount(), 1);

    RectOf(other)->SetSize(100, 200);
    EXPECT_FLOAT_EQ(RectOf(own)->GetSizeDelta().y, 216);
    EXPECT_EQ(layout->LayoutCount(), 2);

    Platform::Object::DestroyImmediate(follower);
    // A follower still at work would set 316. The earlier failing action must not come back into
    // the slot either, or this resize would trigger it.
    RectOf(other)->SetSize(100, 300);
    EXPECT_FLOAT_EQ(RectOf(own)->GetSizeDelta().y, 216) << "a destroyed follower does nothing";
}

// Fixture for a two-level chain: a watched filter changes size, the item recounts its listed
// rectangles, and the container receives the item's total. Both objects start inactive, so a test
// can still change their fields and chooses when creation runs.
class BoundingBoxTest : public FollowersTest {
protected:
    // A container with one item below it that sums three rectangles of 100, 50 and 30.
    void SetUp() override {
        FollowersTest::SetUp();
        containerObject = Pending("Container", {300, 10});
        container = containerObject->AddComponent<UI_AutoCalculateBoundingBox>();
        itemObject = Pending("Item", {200, 10}, containerObject);
        item = itemObject->AddComponent<UI_AutoCalculateBoundingBoxByChild>();
        item->V_Boder = 10;
        item->CellSpace = 5;
        // The rows have no parent, so they count through needCalcRectList and not through the
        // hierarchy.
        for (float height : {100.0f, 50.0f, 30.0f})
            item->needCalcRectList.push_back(RectOf(MakeRect("Row", nullptr, {}, {10, height})));
        auto watched = MakeRect("Watched", nullptr);
        filter = watched->AddComponent<Custom_ContentSizeFilter>();
        item->changesRectList.push_back(filter);
    }

    std::shared_ptr<Platform::SceneObject> containerObject;
    std::shared_ptr<UI_AutoCalculateBoundingBox> container;
    std::shared_ptr<Platform::SceneObject> itemObject;
    std::shared_ptr<UI_AutoCalculateBoundingBoxByChild> item;
    std::shared_ptr<Custom_ContentSizeFilter> filter;
};

TEST_F(BoundingBoxTest, ItemSumsItsRowsAndReportsToItsContainer) {
    // The container goes first: a child of an inactive parent is not active in the hierarchy, so
    // the item could not start before it.
    containerObject->SetActive(true);
    itemObject->SetActive(true);
    RectOf(filter->GetSceneObject())->SetSize(1, 1); // a watched size change recounts
    // Two borders of 10, rows of 100 + 50 + 30 = 180 and two gaps of 5 between three rows make
    // 210. The width of 200 is not touched.
    EXPECT_EQ(RectOf(itemObject)->GetSizeDelta(), (Vector2{200, 10 + 10 + 180 + 10}));
    EXPECT_EQ(RectOf(containerObject)->GetSizeDelta(), (Vector2{300, 210}));

    // StandardValue works as a lower limit: 250 beats the counted 210, and the container is told
    // the raised value.
    item->StandardValue = {0, 250};
    // Called directly, because changing a field does not resize the watched rectangle.
    item->OnRectTransformDimensionsChanges();
    EXPECT_FLOAT_EQ(RectOf(itemObject)->GetSizeDelta().y, 250) << "the item's minimum height";
    EXPECT_FLOAT_EQ(RectOf(containerObject)->GetSizeDelta().y, 250);

    Platform::Object::DestroyImmediate(itemObject);
    EXPECT_FALSE(filter->OnRectTransformDimensionsChangeAction) << "destroy clears the listener";
    EXPECT_FLOAT_EQ(RectOf(containerObject)->GetSizeDelta().y, 250) << "releasing does not shrink";
    // The first argument tells reporters apart. A new report of 40 gives 40 and not 250 + 40 =
    // 290, so the destroyed item's share is gone from the sum.
    container->CalculateBoundingBox(7, {0, 40});
    EXPECT_FLOAT_EQ(RectOf(containerObject)->GetSizeDelta().y, 40) << "the released item no longer counts";
}

TEST_F(BoundingBoxTest, TheSameReportTwiceChangesNothing) {
    containerObject->SetActive(true);
    container->CalculateBoundingBox(1, {0, 120});
    // Setting 5 by hand makes a rewrite visible: if the repeated report of 120 were applied, the
    // height would jump back to 120. The report of 121 differs and is applied.
    RectOf(containerObject)->SetSize(300, 5);
    container->CalculateBoundingBox(1, {0, 120});
    EXPECT_FLOAT_EQ(RectOf(containerObject)->GetSizeDelta().y, 5);
    container->CalculateBoundingBox(1, {0, 121});
    EXPECT_FLOAT_EQ(RectOf(containerObject)->GetSizeDelta().y, 121);
}

struct AlignCase : Vorex::Testing::NamedCase {
    AlignCase(const char* name, float sum, float y) : NamedCase{name}, sum(sum), y(y) {}
    float sum;
    float y;
};

class BottomAlign : public BoundingBoxTest, public ::testing::WithParamInterface<AlignCase> {};

// Sum is the total height reported and y the expected upward shift, the part above the standard of
// 300: 500 - 300 = 200, and 300 - 300 = 0.
TEST_P(BottomAlign, MovesUpByWhatExceedsTheStandard) {
    container->BottomAlign = true;
    container->StandardValue = {0, 300};
    containerObject->SetActive(true);
    // The x of 17 checks that aligning changes y alone.
    RectOf(containerObject)->SetAnchoredPosition({17, 0});
    // The total is split over two reporters, 400 and 100 for the taller case. The shift must
    // follow from the total: adding up a shift per report would give 100 + 200 = 300.
    container->CalculateBoundingBox(1, {0, GetParam().sum - 100});
    container->CalculateBoundingBox(2, {0, 100});
    EXPECT_FLOAT_EQ(RectOf(containerObject)->GetSizeDelta().y, GetParam().sum);
    EXPECT_EQ(RectOf(containerObject)->GetAnchoredPosition(), (Vector2{17, GetParam().y}));
}

INSTANTIATE_TEST_SUITE_P(Cases, BottomAlign,
                         ::testing::Values(AlignCase{{"Taller"}, 500, 200}, AlignCase{{"AtTheStandard"}, 300, 0}),
                         Vorex::Testing::CaseName{});

TEST_F(BoundingBoxTest, OtherTypesOnlyReportTheirSize) {
    item->needCalcType = UI_CalculateBoundingBox::NeedCalcType::Horizontal;
    containerObject->SetActive(true);
    itemObject->SetActive(true);
    item->OnRectTransformDimensionsChanges();
    // With the vertical type the same rows would give 210. Under Horizontal the item keeps its 10
    // and passes that on.
    EXPECT_FLOAT_EQ(RectOf(itemObject)->GetSizeDelta().y, 10);
    EXPECT_FLOAT_EQ(RectOf(containerObject)->GetSizeDelta().y, 10);
}

TEST_F(FollowersTest, EffectScaleFollowsTheCanvasScaleFactor) {
    // 1440 by 1080 is 4:3; against the 16:9 design this gives a factor of 0.75.
    Platform::Screen::SetSize(1440, 1080);
    auto effect = Platform::SceneObject::Create("Effect")->AddComponent<UIEffectAutoModifyScale>();
    // Three different values show that each axis is scaled from its own authored value: 2, 1 and 4
    // times 0.75 are 1.5, 0.75 and 3.
    effect->localScaler = {2, 1, 4};
    Frame();
    auto scale = effect->GetTransform()->GetLocalScale();
    EXPECT_FLOAT_EQ(scale.x, 1.5f);
    EXPECT_FLOAT_EQ(scale.y, 0.75f);
    EXPECT_FLOAT_EQ(scale.z, 3);
}

} // namespace
} // namespace Vorex::Client::UI
