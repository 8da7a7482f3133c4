/*
 * Exercises CButton and CButtonPass through simulated pointer and key input, advancing the engine
 * frame by frame. The fixture builds a canvas with one panel; the buttons made by MakeButton write
 * their click and long-press callbacks into events, in order, while the class-wide analytics sink
 * fills a second list. Tests feed input, run frames so that it is handled, and compare what was
 * recorded. Time checks rest on a frame step that adds up without rounding.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ui/controls/CButton.h"
#include "client/ui/panels/UIFacade.h"
#include "client/ui/tests/UITestSupport.h"
#include "platform/engine/Profiler.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/journal/Journal.h"
#include "platform/render/Sprite.h"

namespace Tarsel::UI {
namespace {

using Platform::Input;
using Platform::SceneObject;
using Platform::Vector2;

// An exact binary fraction, so that 16 frames are 2.0 s to the bit.
constexpr float kStep = 0.125f;

class CButtonTest : public Vorex::Client::UI::Testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Platform::Journal::Reset();
        // Has to come before the panel is made, which takes the root object as its parent.
        MakeCanvasRoot();
        // Panel directly under the root, with a canvas of its own so that its buttons are hit.
        panel = MakeRect("Panel", rootObject, {960, 540}, {1920, 1080});
        panel->AddComponent<Platform::Canvas>()->SetSortingOrder(5);
        panel->AddComponent<Platform::GraphicRaycaster>();
        // One sink serves all buttons, since globalClickMaidian belongs to the class and not to an
        // instance.
        CButton::globalClickMaidian = [this](const std::string& line) { analytics.push_back(line); };
    }
    void TearDown() override {
        Platform::Journal::Reset();
        UITest::TearDown();
    }

    // A button centred at `screen`, with an animation that holds the button's two clips.
    std::shared_ptr<CButton> MakeButton(const std::string& name, const std::shared_ptr<SceneObject>& parent,
                                        Vector2 screen) {
        // At the usual position (500, 500) this size covers x 400 to 600 and y 450 to 550, which
        // contains the point at and leaves away outside.
        auto o = MakeRect(name, parent, Local(screen), {200, 100});
        o->AddComponent<Platform::Image>();
        auto animation = o->AddComponent<Platform::Animation>();
        animation->AddClip("ani_btn_pointer_down");
        animation->AddClip("ani_btn_pointer_up");
        auto button = o->AddComponent<CButton>();
        button->onClick().AddListener([this] { events.push_back("click"); });
        button->onBeginLongPress().AddListener([this] {
            events.push_back("begin");
            beganAt = Platform::Time::TimeSinceStart();
        });
        button->onEndLongPress().AddListener([this](bool exit) { events.push_back(exit ? "end(exit)" : "end"); });
        return button;
    }

    static std::vector<std::string> Played(const CButton& b) { return b.GetAnimation()->Played(); }

    std::shared_ptr<SceneObject> panel;
    std::vector<std::string> events;
    std::vector<std::string> analytics;
    double beganAt = -1;
    const Vector2 at{500, 500};
    const Vector2 away{1500, 900};
};

TEST_F(CButtonTest, ATapClicksReportsAndPlaysBothAnimations) {
    auto button = MakeButton("Btn", panel, {500, 500});
    EXPECT_EQ(button->GetTransition(), Platform::Selectable::Transition::None) << "looks change by animation only";
    Input::Tap(at);
    Frame(kStep);
    EXPECT_EQ(events, (std::vector<std::string>{"click"}));
    // The name is built upwards: the button, then its panel, then the root.
    EXPECT_EQ(analytics, (std::vector<std::string>{"md_cbutton_click_Btn_Panel_UIRoot"}));
    EXPECT_EQ(Played(*button), (std::vector<std::string>{"ani_btn_pointer_down", "ani_btn_pointer_up"}));
    auto marker = Platform::Journal::Last(Platform::Profiler::kFacility, Platform::Profiler::kAddMarker);
    ASSERT_TRUE(marker.has_value());
    EXPECT_EQ(marker->args, (std::vector<std::string>{CButton::kProfilerMarker, "Btn"}));

    // This tap adds one click to the one before and the secondary click adds none, hence the 2
    // below.
    Input::Tap(at, 0);
    Input::Click(at, 1); // a secondary button never clicks
    Frame(kStep);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(CButtonTest, HoldingBeginsTheLongPressAfterTheIntervalAndEndsItByExitOrRelease) {
    auto button = MakeButton("Btn", panel, {500, 500});
    Input::PointerDown(at);
    Frame(kStep);
    // Read after the frame that delivers the press, so the interval counts from that frame: 16
    // steps of 0.125 s reach exactly 2.0 s.
    double pressedAt = Platform::Time::TimeSinceStart();
    ASSERT_TRUE(engine->RunUntil([&] { return !events.empty(); }, 100, kStep));
    EXPECT_EQ(events, (std::vector<std::string>{"begin"}));
    EXPECT_DOUBLE_EQ(beganAt - pressedAt, 2.0) << "in the first frame 2.0 s after the press";
    EXPECT_TRUE(button->isBeginLongPress);
    // Another 20 frames are 2.5 s, longer than the interval, so a repeating long press would show
    // up as a second entry.
    Frames(20, kStep);
    EXPECT_EQ(events.size(), 1u) << "once";

    // Leaving the button ends the long press with exit set; the release outside then adds neither
    // a second end nor a click.
    Input::PointerMove(away);
    Frame(kStep);
    Input::PointerUp(away);
    Frame(kStep);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end(exit)"}));

    events.clear();
    Input::PointerDown(at);
    Frame(kStep);
    ASSERT_TRUE(engine->RunUntil([&] { return !events.empty(); }, 100, kStep));
    Input::PointerUp(at);
    Frame(kStep);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end", "click"})) << "the click follows the long press";
    EXPECT_EQ(analytics.back(), "md_cbutton_click_Btn_Panel_UIRoot");
    // Searched for rather than taken from the back, because the click line is reported after it.
    EXPECT_NE(std::find(analytics.begin(), analytics.end(), "md_cbutton_endlongpress_Btn_Panel_UIRoot"),
              analytics.end());

    events.clear();
    Input::PointerDown(at);
    // 15 frames stop one short of 2.0 s; the 20 after the release would give a timer left running
    // the time to fire.
    Frames(15, kStep); // 1.875 s
    Input::PointerUp(at);
    Frames(20, kStep);
    EXPECT_EQ(events, (std::vector<std::string>{"click"})) << "a release before 2.0 s has no long press";
}

TEST_F(CButtonTest, TheGlobalGateSuppressesActionsLongPressAndClickButNotAnimationsOrTheReleaseAction) {
    auto button = MakeButton("Btn", panel, {500, 500});
    int downs = 0, ups = 0;
    button->actionPointerDown = [&] { ++downs; };
    button->actionPointerUp = [&] { ++ups; };
    CButton::globalClickEnabled = [] { return false; };
    Input::PointerDown(at);
    // 30 frames are 3.75 s, well past the interval, so the empty list rules out the long press as
    // well as the click.
    Frames(30, kStep);
    Input::PointerUp(at);
    Frame(kStep);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(Played(*button), (std::vector<std::string>{"ani_btn_pointer_down", "ani_btn_pointer_up"}));
    EXPECT_EQ(analytics, (std::vector<std::string>{"md_cbutton_pointer_up_Btn_Panel_UIRoot"}));

    // The same button responds again, so the gate is asked when input arrives and its answer is
    // not kept from earlier.
    CButton::globalClickEnabled = [] { return true; };
    Input::Tap(at);
    Frame(kStep);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"click"}));
}

TEST_F(CButtonTest, ANonInteractableButtonAnimatesAndLongPressesButNeverClicks) {
    auto button = MakeButton("Btn", panel, {500, 500});
    button->SetInteractable(false);
    Input::PointerDown(at);
    Frame(kStep);
    ASSERT_TRUE(engine->RunUntil([&] { return !events.empty(); }, 100, kStep));
    Input::PointerUp(at);
    Frame(kStep);
    // On an interactable button the same release would add a click after the end.
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(Played(*button).size(), 2u);

    // Made interactable again first, so that only the inactive object can be what holds the click
    // back.
    button->SetInteractable(true);
    button->GetSceneObject()->SetActive(false);
    button->Press();
    EXPECT_EQ(events.size(), 2u) << "an inactive button does not click either";
}

TEST_F(CButtonTest, FindsItsWidgetsThroughTheFacadeFirstThenByChildName) {
    auto button = MakeButton("Btn", panel, {500, 500});
    // The label lies two levels down, under Inner, so the search by name has to go deeper than
    // direct children.
    auto labelChild = MakeRect("Inner", button->GetSceneObject());
    auto deepText = MakeRect("Text", labelChild)->AddComponent<Platform::Text>();
    auto directCost = MakeRect("TextCost", button->GetSceneObject())->AddComponent<Platform::Text>();
    button->SetText("found by name");
    EXPECT_EQ(deepText->GetText(), "found by name");
    button->SetTextCost("99");
    EXPECT_EQ(directCost->GetText(), "99");

    auto other = MakeButton("Other", panel, {900, 500});
    auto facade = other->GetSceneObject()->AddComponent<Vorex::Client::UI::UIFacade>();
    auto byFacade = MakeRect("Label", other->GetSceneObject())->AddComponent<Platform::Text>();
    // A child with the matching name exists as well; its text staying empty shows that the facade
    // entry wins.
    auto byName = MakeRect("Text", other->GetSceneObject())->AddComponent<Platform::Text>();
    auto icon = MakeRect("Icon", other->GetSceneObject())->AddComponent<Platform::Image>();
    Vorex::Framework::UI::UIElement label, cost;
    label.name = "text";
    label.reference = byFacade;
    cost.name = "icon";
    cost.reference = icon;
    facade->uiElements->push_back(label);
    facade->uiElements->push_back(cost);
    other->SetText("via facade");
    EXPECT_EQ(byFacade->GetText(), "via facade");
    EXPECT_EQ(byName->GetText(), "");
    auto sprite = std::make_shared<Platform::Sprite>("gem");
    other->SetImageCost(sprite);
    EXPECT_EQ(icon->GetSprite(), sprite) << "ImageCost, imageCost, then icon";
    other->SetImageCostActive(false);
    EXPECT_FALSE(icon->GetSceneObject()->ActiveSelf());
    other->SetImage(sprite);
    EXPECT_EQ(other->GetComponent<Platform::Image>()->GetSprite(), sprite) << "falls back to its own image";

    // A missing widget is not an error: the call leaves both labels as they were.
    other->SetTextCost("nothing to set"); // neither a facade reference nor a "TextCost" child
    EXPECT_EQ(byFacade->GetText(), "via facade");
    EXPECT_EQ(byName->GetText(), "");
}

TEST_F(CButtonTest, SubmitClicksAndShowsThePressedStateForTheFadeDuration) {
    auto button = MakeButton("Btn", panel, {500, 500});
    eventSystem->SetSelectedGameObject(button->GetSceneObject());
    Input::KeyDown(Platform::KeyCode::Return);
    // A quarter step, 0.03125 s, is short enough to catch the Pressed state before the fade
    // returns the button to Selected.
    Frame(kStep / 4);
    EXPECT_EQ(events, (std::vector<std::string>{"click"}));
    ASSERT_FALSE(button->Transitions().empty());
    EXPECT_EQ(button->Transitions().back().state, Platform::Selectable::SelectionState::Pressed);
    ASSERT_TRUE(engine->RunUntil(
        [&] { return button->Transitions().back().state == Platform::Selectable::SelectionState::Selected; }, 10,
        kStep / 4));
    EXPECT_EQ(analytics, (std::vector<std::string>{"md_cbutton_click_Btn_Panel_UIRoot"}));
}

TEST_F(CButtonTest, AnalyticsNamesTheButtonUpToTheRoot) {
    // Placed directly under the root, so the reported name has no panel part. The methods are
    // called directly, with no input or frames needed.
    auto direct = MakeRect("A", rootObject, {0, 0}, {10, 10})->AddComponent<CButton>();
    direct->Press();
    direct->OnBeginLongPress();
    EXPECT_EQ(analytics, (std::vector<std::string>{"md_cbutton_click_A_UIRoot", "md_cbutton_beginlongpress_A_UIRoot"}));
    CButton::globalClickMaidian = nullptr;
    direct->Press(); // no sink: nothing recorded, the click still happens
    EXPECT_EQ(analytics.size(), 2u);
}

TEST_F(CButtonTest, APassThroughHandsPressesAndClicksToTheFirstHitBehindIt) {
    auto button = MakeButton("Btn", panel, {500, 500});
    // Both covers are 400 by 400 around the same point, so the tap lands on Cover2 and has to get
    // past Cover as well before it reaches the button.
    auto cover = MakeRect("Cover", panel, Local(at), {400, 400});
    cover->AddComponent<Platform::Image>();
    cover->AddComponent<CButtonPass>();
    auto cover2 = MakeRect("Cover2", panel, Local(at), {400, 400}); // drawn later: in front of Cover
    cover2->AddComponent<Platform::Image>();
    auto pass = cover2->AddComponent<CButtonPass>();
    Input::Tap(at);
    Frame(kStep);
    // One click, though two pass-throughs lie in the way: the button does not receive it once from
    // each.
    EXPECT_EQ(events, (std::vector<std::string>{"click"}));
    EXPECT_EQ(pass->current.lock(), cover2);
    EXPECT_TRUE(pass->_raycastResults.empty()) << "no hit is kept between events";
    // Both clips show that the press and the release are handed on too, not the click alone.
    EXPECT_EQ(Played(*button), (std::vector<std::string>{"ani_btn_pointer_down", "ani_btn_pointer_up"}));
}

} // namespace
} // namespace Tarsel::UI
