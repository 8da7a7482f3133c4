/*
 * Checks the listener components that turn pointer, touch, wheel and contact input into callbacks.
 * A target image of 200 by 200 under the canvas receives scripted input, the component under test
 * is added to it, and its callbacks write short names into a shared list. Time is advanced in
 * frames of chosen length, because double clicks and long presses depend on the gap between
 * events. The expected lists therefore fix the order of the callbacks as well as their number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ui/controls/EventTriggerListener.h"
#include "client/ui/controls/LongPressListener.h"
#include "client/ui/controls/UIEventTrigger.h"
#include "client/ui/tests/UITestSupport.h"
#include "platform/engine/Application.h"
#include "platform/input/Input.h"

namespace Vorex::Client::UI {
namespace {

using Framework::UI::LongPressDragListener;
using Framework::UI::LongPressListener;
using Framework::UI::UIEventTrigger;
using Platform::Input;
using Platform::Vector2;

// An eighth of a second is exact in binary, so sums of steps carry no rounding error into the
// timing checks.
constexpr float kStep = 0.125f;

class ListenerTest : public Testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        MakeCanvasRoot();
        target = MakeRect("Target", canvasObject, Local(at), {200, 200});
        target->AddComponent<Platform::Image>();
    }
    void Note(std::string what) { events.push_back(std::move(what)); }

    std::shared_ptr<Platform::SceneObject> target;
    std::vector<std::string> events;
    const Vector2 at{400, 400};
    // Far outside the target, so moving here makes the pointer leave it.
    const Vector2 away{1500, 1000};
};

TEST_F(ListenerTest, GetAddsOneListenerThatForwardsPointerAndContactEvents) {
    auto listener = EventTriggerListener::Get(target);
    // A second call returns the listener already on the object, so code can call Get repeatedly
    // without piling up components.
    EXPECT_EQ(EventTriggerListener::Get(target), listener);
    EXPECT_EQ(target->GetComponents<EventTriggerListener>().size(), 1u);
    auto param = std::make_shared<int>(7);
    listener->eventParam = param;
    // Builds a handler for one event name. The inner lambda copies the name pointer, which refers
    // to a string literal and so outlives this call. The parameter arrives as a void pointer and
    // must be cast back to the int stored above.
    auto record = [this](const char* name) {
        return [this, name](const std::shared_ptr<Platform::SceneObject>& go, Platform::BaseEventData&,
                            const std::shared_ptr<void>& p) {
            Note(std::string(name) + ":" + go->GetName() + ":" + std::to_string(*std::static_pointer_cast<int>(p)));
        };
    };
    listener->onDown = record("down");
    listener->onUp = record("up");
    listener->onClick = record("click");
    listener->onEnter = record("enter");
    Input::Tap(at);
    Frame();
    // A single tap yields the full sequence within one frame, and the parameter 7 is passed along
    // with each event.
    EXPECT_EQ(events, (std::vector<std::string>{"enter:Target:7", "down:Target:7", "up:Target:7", "click:Target:7"}));

    int contacts = 0, resized = 0;
    listener->onTriggerEnter2D.Add([&](const std::shared_ptr<Platform::Collider2D>&) { ++contacts; });
    int id = listener->onTriggerEnter.Add([&](const std::shared_ptr<Platform::Collider>&) { ++contacts; });
    listener->onRectTransformDimensionsChange.Add([&] { ++resized; });
    // The handlers ignore the collider, so null is enough. The 2D and the first 3D contact count;
    // the second 3D contact comes after the removal by id, which leaves a total of 2.
    Platform::Physics::SendTrigger2D(*target, Platform::ContactPhase::Enter, nullptr);
    Platform::Physics::SendTrigger(*target, Platform::ContactPhase::Enter, nullptr);
    listener->onTriggerEnter.Remove(id);
    Platform::Physics::SendTrigger(*target, Platform::ContactPhase::Enter, nullptr);
    RectOf(target)->SetSize(300, 300);
    EXPECT_EQ(contacts, 2);
    EXPECT_EQ(resized, 1);

    EventTriggerListener::RemoveListener(target);
    // The component is looked up after a frame, not directly after the removal call.
    Frame();
    EXPECT_EQ(target->GetComponent<EventTriggerListener>(), nullptr);
}

TEST_F(ListenerTest, DoubleClickCountsPressesWithinTheIntervalOnce) {
    auto trigger = target->AddComponent<UIEventTrigger>();
    int doubles = 0;
    trigger->onDoubleClick.AddListener([&] { ++doubles; });
    struct Row {
        const char* name;
        float gap;
        int presses;
        int expected;
    };
    // A gap of 0.25 s counts as a double click and 0.375 s does not. In the triple the third press
    // must not form a second pair with the second one, so the count stays at 1.
    for (Row row : {Row{"QuickPair", 0.25f, 2, 1}, Row{"SlowPair", 0.375f, 2, 0}, Row{"QuickTriple", 0.25f, 3, 1}}) {
        doubles = 0;
        Frames(8); // a long gap: the run starts over
        for (int i = 0; i < row.presses; ++i) {
            Input::Tap(at);
            // Handles the tap and lets the gap pass, so the next tap comes that much later.
            Frame(row.gap);
        }
        EXPECT_EQ(doubles, row.expected) << row.name;
    }
}

TEST_F(ListenerTest, UIEventTriggerLongPressEndsOnceOnExit) {
    auto trigger = target->AddComponent<UIEventTrigger>();
    trigger->onBeginLongPress.AddListener([&] { Note("begin"); });
    trigger->onEndLongPress.AddListener([&] { Note("end"); });
    Input::PointerDown(at);
    Frame(kStep);
    // Runs until the long press begins, for at most 40 steps or 5 seconds, so a press that never
    // triggers fails instead of hanging.
    ASSERT_TRUE(engine->RunUntil([&] { return !events.empty(); }, 40, kStep));
    EXPECT_TRUE(trigger->Hold);
    Input::PointerMove(away);
    Frame(kStep);
    // The pointer comes back and leaves again. The first exit already ended the long press, so
    // this one must not raise another end event.
    Input::PointerMove(at);
    Input::PointerMove(away);
    Frame(kStep);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"})) << "a second exit raises nothing";
}

TEST_F(ListenerTest, PinchZoomsFromTheSecondFrameOfTwoTouchesAndResetsOnLift) {
    Platform::ApplicationConfig mobile;
    mobile.platform = Platform::RuntimePlatform::Android;
    // The platform decides the source of the zoom: touches here, the wheel in the desktop test
    // below.
    Platform::Application::Configure(mobile);
    auto trigger = target->AddComponent<UIEventTrigger>();
    trigger->enabledZoom = true;
    std::vector<float> zooms;
    trigger->onZoom.AddListener([&](float z) { zooms.push_back(z); });
    Input::TouchBegin(0, {100, 100});
    Input::TouchBegin(1, {200, 100});
    // The first frame has no earlier distance to compare with, so it starts the pinch without
    // reporting a zoom.
    Frame();
    EXPECT_TRUE(zooms.empty()) << "the first frame of the pinch";
    EXPECT_TRUE(trigger->isZoomIng);
    Input::TouchMove(1, {250, 100});
    Frame();
    Input::TouchMove(0, {90, 100});
    Frame();
    // The distance between the touches goes from 100 to 150 and then to 160, and each zoom value
    // is the change since the frame before.
    EXPECT_EQ(zooms, (std::vector<float>{50, 10}));
    Input::TouchEnd(1, {250, 100});
    Frame(); // the ended touch still counts in the frame it ends
    Frame();
    EXPECT_FALSE(trigger->isZoomIng);
    EXPECT_EQ(trigger->lastTouchDis, UIEventTrigger::INVALID_DISTANCE);
    auto before = zooms.size();
    // Touch 0 is still down at x = 90, so the new distance is 210. Had the old 160 been kept, this
    // frame would report a zoom of 50.
    Input::TouchBegin(1, {300, 100});
    Frame();
    EXPECT_EQ(zooms.size(), before) << "a new pinch starts over";
}

TEST_F(ListenerTest, WheelZoomsOnTheDesktop) {
    Platform::ApplicationConfig desktop;
    desktop.platform = Platform::RuntimePlatform::WindowsPlayer;
    Platform::Application::Configure(desktop);
    auto trigger = target->AddComponent<UIEventTrigger>();
    trigger->enabledZoom = true;
    std::vector<float> zooms;
    trigger->onZoom.AddListener([&](float z) { zooms.push_back(z); });
    Frame();
    Input::Scroll({0, -0.5f});
    Frame();
    // The vertical wheel movement is passed on unchanged, sign included.
    EXPECT_EQ(zooms, (std::vector<float>{-0.5f}));
}

TEST_F(ListenerTest, LongPressListenerTellsAClickFromALongPress) {
    auto listener = target->AddComponent<LongPressListener>();
    listener->onClick.AddListener([&] { Note("click"); });
    listener->onBeginLongPress.AddListener([&] { Note("begin"); });
    listener->onEndLongPress.AddListener([&] { Note("end"); });
    Input::PointerDown(at);
    Frames(7, kStep); // 0.875 s
    Input::PointerUp(at);
    // Waits a further 1.25 s after the release, to show that no long press starts once the pointer
    // is up.
    Frames(10, kStep);
    EXPECT_EQ(events, (std::vector<std::string>{"click"}));

    events.clear();
    Input::PointerDown(at);
    Frame(kStep);
    ASSERT_TRUE(engine->RunUntil([&] { return !events.empty(); }, 40, kStep));
    Input::PointerUp(at);
    Frame(kStep);
    // After a long press the release raises the end event and no click.
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(ListenerTest, LongPressDragListenerEndsADragWithoutAClick) {
    auto listener = target->AddComponent<LongPressDragListener>();
    listener->onClick.AddListener([&] { Note("click"); });
    listener->onEndLongPress.AddListener([&] { Note("end"); });
    listener->onBeginDrag.AddListener([&](Platform::PointerEventData&) { Note("beginDrag"); });
    listener->onDrag.AddListener([&](Platform::PointerEventData&) { Note("drag"); });
    listener->onEndDrag.AddListener([&](Platform::PointerEventData&) { Note("endDrag"); });
    Input::PointerDown(at);
    Frame(kStep);
    // Moves 40 units but stays inside the target, so a drag and not an exit is what changes the
    // outcome.
    Input::PointerMove({at.x + 40, at.y});
    Frame(kStep);
    EXPECT_TRUE(listener->IsDraging());
    Input::PointerUp({at.x + 40, at.y});
    Frame(kStep);
    // On release the end of the press comes before the end of the drag. A click would appear in
    // this list too, since its listener is registered.
    EXPECT_EQ(events, (std::vector<std::string>{"beginDrag", "drag", "end", "endDrag"}));
    EXPECT_FALSE(listener->IsDraging());
    EXPECT_TRUE(listener->isLongPressing) << "stays set after a drag";
}

} // namespace
} // namespace Vorex::Client::UI
