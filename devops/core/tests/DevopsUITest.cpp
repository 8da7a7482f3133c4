// The devops overlay: slots bound before or after the panel exists, replacement and removal, the entrance
// button's tap, long-press drag and corner anchoring, and the anchor types.
#include <gtest/gtest.h>

#include "devops/core/DevopsUI.h"
#include "devops/core/RectTransformEx.h"
#include "devops/core/tests/DevopsTestService.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Devops::Testing {
namespace {

using namespace Core;
using Platform::RectTransform;
using Platform::SceneObject;

// The overlay as a template of the build would lay it out: a canvas, the functions panel with a close button and
// three function buttons (each with a child "Text"), and the entrance button with its logo.
class Overlay : public DevopsFixture {
protected:
    void SetUp() override {
        // First, because the scene objects below need the running engine.
        DevopsFixture::SetUp();
        // Fixes the numbers used by the tests: the screen's middle is (500, 400), and moving an
        // anchor by half the canvas shifts a position by 500 or 400.
        Platform::Screen::SetSize(1000, 800);
        canvas = SceneObject::Create<RectTransform>("Canvas");
        std::static_pointer_cast<RectTransform>(canvas->GetTransform())->SetSize(1000, 800);
        // The overlay component exists before any panel does; each test then decides when
        // MakePanel and MakeEntrance run relative to its registrations.
        canvas->AddComponent<DevopsUI>();
    }
    void MakePanel() {
        auto panelObject = SceneObject::Create<RectTransform>("FunctionsPanel");
        panelObject->GetTransform()->SetParent(canvas->GetTransform());
        auto close = SceneObject::Create<RectTransform>("Close");
        close->GetTransform()->SetParent(panelObject->GetTransform());
        std::vector<std::shared_ptr<Platform::Button>> buttons;
        // The index is the slot number: button i serves the function registered for slot i, and
        // labels[i] is its text.
        for (int i = 0; i < 3; ++i) {
            auto button = SceneObject::Create<RectTransform>("Button" + std::to_string(i));
            button->GetTransform()->SetParent(panelObject->GetTransform());
            auto label = SceneObject::Create<RectTransform>("Text");
            label->GetTransform()->SetParent(button->GetTransform());
            labels.push_back(label->AddComponent<Platform::Text>());
            buttons.push_back(button->AddComponent<Platform::Button>());
        }
        // The component is added before its references are filled in. That works because the panel
        // binds its buttons when it starts, which is not before it is first shown.
        panel = panelObject->AddComponent<FunctionsPanel>();
        panel->mClose = close->AddComponent<Platform::Button>();
        panel->mFunctionButtons = buttons;
    }
    void MakeEntrance() {
        auto object = SceneObject::Create<RectTransform>("Entrance");
        object->GetTransform()->SetParent(canvas->GetTransform());
        auto logo = SceneObject::Create<RectTransform>("Logo");
        logo->GetTransform()->SetParent(object->GetTransform());
        entrance = object->AddComponent<EntrancePanel>();
        entrance->logoImage = std::static_pointer_cast<RectTransform>(logo->GetTransform());
        // Off its resting place on purpose, so that the (0, 0) expected after a press proves the
        // press moved it.
        entrance->logoImage->SetAnchoredPosition({5, 5});
        // Half of this width, 40, is the snapping distance that the drag test probes with 35 and
        // 45.
        std::static_pointer_cast<RectTransform>(object->GetTransform())->SetSize(80, 80);
    }
    // Asks for the button's own flag, so the answer does not depend on whether the panel around it
    // is shown.
    bool Shown(int slot) const { return panel->mFunctionButtons[slot]->GetSceneObject()->ActiveSelf(); }
    void Frame(float seconds) { engine->Step(seconds); }

    std::shared_ptr<SceneObject> canvas;
    std::shared_ptr<FunctionsPanel> panel;
    std::shared_ptr<EntrancePanel> entrance;
    std::vector<std::shared_ptr<Platform::Text>> labels;
};

// Slots are registered in the order 1, 7, 0, around the creation of the panel, to show that
// neither the order nor the moment matters. Slot 2 stays unregistered and its button hidden.
TEST_F(Overlay, SlotsBindBeforeOrAfterThePanelExistsAndReRegisteringReplaces) {
    std::vector<std::string> calls;
    DevopsUI::RegisterFunction([&] { calls.push_back("perf"); }, 1, "性能测试");
    DevopsUI::RegisterFunction([&] { calls.push_back("far"); }, 7, "beyond"); // no button: kept, not shown
    MakePanel();
    MakeEntrance();
    EXPECT_FALSE(panel->GetSceneObject()->ActiveSelf()) << "hidden when it wakes";
    DevopsUI::RegisterFunction([&] { calls.push_back("test"); }, 0, "功能测试");

    panel->SetEnable(true); // first shown: it starts and binds what is registered
    Frame(0.02f);
    EXPECT_TRUE(Shown(0) && Shown(1));
    EXPECT_FALSE(Shown(2));
    EXPECT_EQ("功能测试", labels[0]->GetText());
    EXPECT_EQ("性能测试", labels[1]->GetText());
    EXPECT_EQ(1u, DevopsUI::RegisterFunctions().count(7));

    // The panel has started by now, so the new label must appear at once, with no frame in
    // between.
    DevopsUI::RegisterFunction([&] { calls.push_back("perf2"); }, 1, "新");
    EXPECT_EQ("新", labels[1]->GetText());
    panel->mFunctionButtons[1]->onClick.Invoke();
    // One entry, not two: the second registration replaces the first and is not chained to it.
    EXPECT_EQ(std::vector<std::string>{"perf2"}, calls);
    EXPECT_FALSE(panel->GetSceneObject()->ActiveSelf()) << "a click closes the panel";
    EXPECT_TRUE(entrance->GetSceneObject()->ActiveSelf());

    panel->SetEnable(true);
    // Removing a slot while the panel is open hides its button immediately.
    DevopsUI::UnRegisterFunction(0);
    EXPECT_FALSE(Shown(0));
    // Both ways into an empty slot are tried, the button's event and the direct call. The call
    // count stays at 1 and, unlike a real click, the panel stays open.
    panel->mFunctionButtons[0]->onClick.Invoke();
    panel->OnFunctionButtonClick(0);
    EXPECT_EQ(1u, calls.size());
    EXPECT_TRUE(panel->GetSceneObject()->ActiveSelf()) << "an empty slot does nothing";

    panel->mClose->onClick.Invoke();
    EXPECT_FALSE(panel->GetSceneObject()->ActiveSelf());
}

// Pointer events are called by hand in the order an input system would send them, and time passes
// only through Frame, so the length of each press is exact.
TEST_F(Overlay, AShortPressOpensThePanelAndALongPressDragsTheButtonToACorner) {
    MakePanel();
    MakeEntrance();
    Frame(0.02f);
    Platform::PointerEventData pointer;
    entrance->OnPointerDown(pointer);
    // Pressing brings the logo from its (5, 5) start to the centre of the button.
    EXPECT_EQ((Platform::Vector2{0, 0}), entrance->logoImage->GetAnchoredPosition());
    for (int i = 0; i < 10; ++i)
        Frame(0.02f); // 0.2 s
    entrance->OnPointerUp(pointer);
    EXPECT_TRUE(panel->GetSceneObject()->ActiveSelf());
    EXPECT_FALSE(entrance->GetSceneObject()->ActiveSelf());

    Frame(0.02f); // the panel starts once shown
    panel->mClose->onClick.Invoke();
    ASSERT_TRUE(entrance->GetSceneObject()->ActiveSelf());
    // The press time must start again from zero. If the first press's 0.2 s carried over, the 14
    // frames below would add up to 0.48 s and the button would already be dragging at the check.
    entrance->OnPointerDown(pointer);
    pointer.position = {100, 300};
    entrance->OnDrag(pointer); // before the long press: nothing moves
    EXPECT_EQ(eAnchorType::Center, RectTransformEx::GetAnchorType(*entrance->selfRect));
    for (int i = 0; i < 14; ++i)
        Frame(0.02f);
    EXPECT_FALSE(entrance->mIsDrag) << "0.28 s is still a press";
    // 0.28 + 0.03 = 0.31 s, so the long-press limit lies between those two totals.
    Frame(0.03f);
    ASSERT_TRUE(entrance->mIsDrag);
    entrance->OnBeginDrag(pointer);
    pointer.position = {30, 700}; // upper-left quarter
    entrance->OnDrag(pointer);
    EXPECT_EQ(eAnchorType::LeftTop, RectTransformEx::GetAnchorType(*entrance->selfRect));
    // The anchor is now the upper-left corner and y counts upwards, so the -60 set below means 60
    // under the top edge.
    EXPECT_EQ((Platform::Vector2{0, 1}), entrance->selfRect->GetAnchorMin());
    entrance->selfRect->SetAnchoredPosition({35, -60}); // within half its width of the left side
    entrance->OnEndDrag(pointer);
    entrance->OnPointerUp(pointer);
    // x goes from 35 to 0 because 35 is less than 40; y keeps its -60, which is farther than that
    // from the top.
    EXPECT_EQ((Platform::Vector2{0, -60}), entrance->selfRect->GetAnchoredPosition());
    EXPECT_FALSE(panel->GetSceneObject()->ActiveSelf()) << "a drag is not a tap";
    EXPECT_FALSE(entrance->mIsDrag);

    entrance->selfRect->SetAnchoredPosition({45, -60}); // more than half its width away: stays
    // Called directly, without another drag: 45 exceeds 40, so x must be left alone.
    entrance->_CheckWelt();
    EXPECT_EQ(45, entrance->selfRect->GetAnchoredPosition().x);
}

TEST_F(Overlay, AnchorTypesAndReAnchoringKeepTheSize) {
    struct Case {
        Platform::Vector2 min, max;
        eAnchorType type;
    };
    // A named type needs both anchors at one point on a side, a corner or the centre. A point
    // elsewhere, such as (0.3, 0.4), and a stretched pair are both Unknow.
    const Case cases[] = {
        {{0, 0.5f}, {0, 0.5f}, eAnchorType::Left},         {{0.5f, 0}, {0.5f, 0}, eAnchorType::Bottom},
        {{0.5f, 1}, {0.5f, 1}, eAnchorType::Top},          {{0.5f, 0.5f}, {0.5f, 0.5f}, eAnchorType::Center},
        {{0.3f, 0.4f}, {0.3f, 0.4f}, eAnchorType::Unknow}, {{0, 0}, {1, 1}, eAnchorType::Unknow},
        {{1, 0}, {1, 0}, eAnchorType::RightBottom},        {{1, 1}, {1, 1}, eAnchorType::RightTop},
    };
    auto object = SceneObject::Create<RectTransform>("Rect");
    object->GetTransform()->SetParent(canvas->GetTransform());
    auto rect = std::static_pointer_cast<RectTransform>(object->GetTransform());
    for (const auto& c : cases) {
        // Both anchors are set before the check, since between the two calls they may describe a
        // stretched rectangle.
        rect->SetAnchorMin(c.min);
        rect->SetAnchorMax(c.max);
        EXPECT_EQ(c.type, RectTransformEx::GetAnchorType(*rect)) << c.min.x << "," << c.min.y;
    }
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
    rect->SetSize(80, 40);
    rect->SetAnchoredPosition({10, 20});
    // Moving the anchor from the centre to the lower-right corner must leave the rectangle where
    // it is. The anchor goes 500 right and 400 down, so (10, 20) becomes (-490, 420).
    RectTransformEx::ResetAnchor(*rect, 1, 0);
    EXPECT_EQ((Platform::Vector2{10 - 0.5f * 1000, 20 + 0.5f * 800}), rect->GetAnchoredPosition());
    EXPECT_EQ((Platform::Vector2{80, 40}), rect->GetSize());
    // A value no distance can have, so a result that was not written would show.
    float distance = -1;
    eAnchorType type{};
    EXPECT_TRUE(RectTransformEx::IsNearSide_horizontal(*rect, distance, type));
    // The distance is the size of the offset without its sign: x is -490 here.
    EXPECT_EQ(490, distance);
    EXPECT_TRUE(RectTransformEx::IsNearSide_vertical(*rect, distance, type));
    EXPECT_EQ(420, distance);
    EXPECT_EQ(eAnchorType::RightBottom, type);
    // Anchored at the top centre, the rectangle belongs to no left or right side; the answer is
    // false and the distance is overwritten with 0, not left at 420.
    RectTransformEx::ResetAnchor(*rect, 0.5f, 1);
    EXPECT_FALSE(RectTransformEx::IsNearSide_horizontal(*rect, distance, type));
    EXPECT_EQ(0, distance);
}

} // namespace
} // namespace Devops::Testing
