/*
 * Drives a toggle with clicks and a dropdown with Show and Hide, then reads what the transition
 * and the listener made of it. The toggle test compares the animator's growing list of played
 * states, so a missing or repeated play shows up as a different list. The dropdown test collects
 * the reported booleans in the same way. Frames are run after each input before the results are
 * read.
 */
#include "client/ui/controls/UIToggleTransition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/ui/tests/UITestSupport.h"
#include "platform/engine/Animation.h"
#include "platform/input/Input.h"
#include "platform/ui/Toggle.h"

namespace Vorex::Client::UI {
namespace {

using Platform::Input;
using Strings = std::vector<std::string>;

class UIToggleTransitionTest : public Testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        MakeCanvasRoot();
        auto o = MakeRect("Toggle", canvasObject, Local(at));
        // Kept inactive until selectedObj is set, so the transition is first enabled with its
        // marker and animator present; the single "Normal" checked at the start of the test comes
        // from this activation.
        o->SetActive(false);
        o->AddComponent<Platform::Image>();
        toggle = o->AddComponent<Platform::Toggle>();
        animator = o->AddComponent<Platform::Animator>();
        marker = MakeRect("Checkmark", o);
        transition = o->AddComponent<UIToggleTransition>();
        transition->selectedObj = marker;
        o->SetActive(true);
    }
    std::shared_ptr<Platform::Toggle> toggle;
    std::shared_ptr<Platform::Animator> animator;
    std::shared_ptr<Platform::SceneObject> marker;
    std::shared_ptr<UIToggleTransition> transition;
    // Both the place of the toggle and the click position, so the clicks land on it.
    const Platform::Vector2 at{500, 500};
};

TEST_F(UIToggleTransitionTest, ClicksPlayTheStatesAndEnablingReplaysTheCurrentOne) {
    EXPECT_EQ(animator->Played(), Strings{"Normal"});
    EXPECT_FALSE(marker->ActiveSelf());
    Input::Click(at);
    Frame();
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(animator->Played(), (Strings{"Normal", "Pressed"}));
    EXPECT_TRUE(marker->ActiveSelf());

    // The toggle stays on throughout, so the third entry can only come from enabling, which plays
    // "Pressed" again without a change of value.
    transition->SetEnabled(false);
    transition->SetEnabled(true);
    EXPECT_EQ(animator->Played(), (Strings{"Normal", "Pressed", "Pressed"}));
    Input::Click(at);
    Frame();
    EXPECT_EQ(animator->Played().back(), "Normal");
    EXPECT_FALSE(marker->ActiveSelf());
}

class DropdownExpandListenerTest : public Testing::UITest {};

TEST_F(DropdownExpandListenerTest, ReportsOpeningAndClosingOnceEach) {
    // A dropdown closed at creation reports {true, false}; one already open reports only {false},
    // because the state found at the start is not an event.
    for (bool openAtCreation : {false, true}) {
        auto o = Platform::SceneObject::Create("Dropdown");
        auto dropdown = o->AddComponent<Platform::TextMeshDropdown>();
        if (openAtCreation)
            dropdown->Show();
        auto listener = o->AddComponent<DropdownExpandListener>();
        std::vector<bool> seen;
        listener->OnDropdownExpanded = [&](bool open) { seen.push_back(open); };
        Frames(2);
        EXPECT_TRUE(seen.empty());
        if (!openAtCreation) {
            dropdown->Show();
            // The second frame would expose a listener that reports an unchanged state again.
            Frames(2);
        }
        dropdown->Hide();
        Frames(2);
        EXPECT_EQ(seen, openAtCreation ? std::vector<bool>{false} : (std::vector<bool>{true, false}));
    }
}

} // namespace
} // namespace Vorex::Client::UI
