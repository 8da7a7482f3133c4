/*
 * Runs the immediate-mode GUI inside a real 800 x 600 engine. A probe behaviour registers one GUI
 * callback, and each test puts its drawing code in the probe's draw function, queues events
 * through Input and steps a frame. Results are read from the values the drawing code captured,
 * from the draw commands the frame left behind, and from the log. Events queued between two steps
 * are handled in the next one, so a press and a release in the same gap make a whole click.
 */
#include "platform/ui/imgui/GUI.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"

using namespace Platform;

namespace {

// A behaviour whose GUI callback runs `draw`.
class GuiProbe : public Behaviour {
public:
    // The callback holds a raw this, so it depends on the owner passed beside it: GUICallbackEntry
    // keeps that owner weakly, and the entry is dropped once the owner is destroyed.
    void Awake() override {
        guiId = GUI::AddCallback(std::static_pointer_cast<Behaviour>(shared_from_this()), [this] {
            ++passes;
            if (draw)
                draw();
        });
    }
    // Usually captures locals of the test by reference, so no frame may run after the test body
    // has returned. While it is empty the callback only counts.
    std::function<void()> draw;
    int guiId = 0;
    // Counts callback runs, not frames: a frame with one wheel turn runs the callback twice, once
    // for the event and once for the repaint.
    int passes = 0;
};

class GUITest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.25f;
    // 800 x 600: a GUI point (x, y) is the screen point (x, 600 - y).
    static Vector2 Screen(float guiX, float guiY) { return {guiX, 600 - guiY}; }

    // The engine comes first because the probe's Awake registers with the GUI, which belongs to
    // the current engine.
    void SetUp() override {
        EngineOptions options;
        options.app.screenWidth = 800;
        options.app.screenHeight = 600;
        engine = std::make_unique<Engine>(options);
        probe = SceneObject::Create("Probe")->AddComponent<GuiProbe>();
    }
    void Frame() { engine->Step(kFrame); }

    // Finds the first command of that kind and text, or null when it was not drawn. The pointer
    // leads into the GUI's own list, so look it up again after each frame.
    const GUIDrawCommand* Drawn(GUIDrawKind kind, const std::string& text) {
        for (auto& c : GUI::DrawCommands())
            if (c.kind == kind && c.text == text)
                return &c;
        return nullptr;
    }

    // Declared before the probe, so at the end of a test the probe reference is released first and
    // the engine goes last.
    std::unique_ptr<Engine> engine;
    std::shared_ptr<GuiProbe> probe;
};

TEST_F(GUITest, ButtonReportsAClickThatStartsAndEndsInsideIt) {
    int clicks = 0;
    probe->draw = [&] {
        GUI::BeginArea({100, 50, 300, 300});
        if (GUI::Button({10, 10, 100, 40}, "OK")) // screen rect (110, 60, 100, 40)
            ++clicks;
        GUI::EndArea();
    };
    Frame();
    auto* button = Drawn(GUIDrawKind::Button, "OK");
    ASSERT_NE(button, nullptr);
    EXPECT_FLOAT_EQ(button->rect.x, 110);
    EXPECT_FLOAT_EQ(button->rect.y, 60);
    EXPECT_FALSE(button->pressed);

    // GUI point (150, 80) is (50, 30) inside the area, which lies within the button's local
    // 10..110 by 10..50.
    Input::Click(Screen(150, 80));
    Frame();
    EXPECT_EQ(clicks, 1);
    Frame();
    EXPECT_EQ(clicks, 1) << "a click counts in its own frame only";

    Input::Click(Screen(300, 80)); // beside it
    Frame();
    EXPECT_EQ(clicks, 0 + 1);

    // Held over two frames: drawn pressed while held; released outside is no click, inside is one.
    Input::PointerDown(Screen(150, 80));
    Frame();
    ASSERT_NE(Drawn(GUIDrawKind::Button, "OK"), nullptr);
    EXPECT_TRUE(Drawn(GUIDrawKind::Button, "OK")->pressed);
    Input::PointerUp(Screen(500, 500));
    Frame();
    EXPECT_EQ(clicks, 1);
    // Zero means no control holds the pointer: a release outside the button ends the press even
    // though it makes no click.
    EXPECT_EQ(GUI::HotControl(), 0);
    Input::PointerDown(Screen(150, 80));
    Frame();
    Input::PointerUp(Screen(160, 90));
    Frame();
    EXPECT_EQ(clicks, 2);

    // A press that began elsewhere does not click when it is released on the button.
    Input::PointerDown(Screen(500, 500));
    Input::PointerUp(Screen(150, 80));
    Frame();
    EXPECT_EQ(clicks, 2);
}

TEST_F(GUITest, TogglesAndTextFieldsEditTheCallersState) {
    bool on = false;
    std::string name = "ab";
    probe->draw = [&] {
        // The callback runs for more than one pass in a frame. The click flips the value in one of
        // them, and the others must hand back what they were given, or the toggle would not stay
        // on.
        on = GUI::Toggle({0, 0, 100, 30}, on, "Sound");
        name = GUI::TextField({0, 40, 200, 30}, name, 4);
    };
    Input::Click(Screen(10, 10));
    Frame();
    EXPECT_TRUE(on);

    Input::Click(Screen(10, 50)); // focus the field
    // The limit counts code points, not bytes: "ab" plus "cé" fills all four. Backspace takes off
    // the whole é, leaving "abc", so of "xyz" only the x fits.
    Input::TypeText("cé");
    Input::KeyDown(KeyCode::Backspace);
    Input::TypeText("xyz"); // only one more fits in 4 code points
    Frame();
    EXPECT_EQ(name, "abcx");
    ASSERT_NE(Drawn(GUIDrawKind::TextField, "abcx"), nullptr);
    EXPECT_TRUE(Drawn(GUIDrawKind::TextField, "abcx")->focused);

    Input::Click(Screen(700, 500)); // on no control: the focus goes
    Input::TypeText("q");
    Frame();
    EXPECT_EQ(name, "abcx");
    EXPECT_TRUE(on);
}

TEST_F(GUITest, ScrollViewScrollsByDragWithinItsContentAndClipsWhatIsOutside) {
    Vector2 scroll{0, 0};
    int clicks = 0;
    probe->draw = [&] {
        // The caller owns the offset: each pass hands in the current value and takes back the
        // updated one.
        scroll = GUI::BeginScrollView({0, 0, 200, 100}, scroll, {0, 0, 200, 300});
        if (GUI::Button({0, 150, 200, 40}, "Far")) // below the viewport until scrolled
            ++clicks;
        GUI::EndScrollView();
    };
    Frame();
    EXPECT_EQ(Drawn(GUIDrawKind::Button, "Far"), nullptr);
    // y 160 is within the button's unscrolled 150..190 but below the viewport, which ends at 100.
    Input::Click(Screen(50, 160));
    Frame();
    EXPECT_EQ(clicks, 0) << "a click outside the viewport does not reach its content";

    Input::PointerDown(Screen(50, 90));
    Input::PointerMove(Screen(50, 10)); // drag up by 80
    Input::PointerUp(Screen(50, 10));
    Frame();
    EXPECT_FLOAT_EQ(scroll.y, 80);
    // Scrolled by 80, the button spans 70..110. Its lower 10 units are clipped, but a partly
    // visible control is still drawn and can be clicked.
    auto* far = Drawn(GUIDrawKind::Button, "Far");
    ASSERT_NE(far, nullptr);
    EXPECT_FLOAT_EQ(far->rect.y, 70);
    Input::Click(Screen(50, 80));
    Frame();
    EXPECT_EQ(clicks, 1);

    Input::PointerDown(Screen(50, 50));   // above the button, on no control
    Input::PointerMove(Screen(50, -400)); // far beyond the content
    Input::PointerUp(Screen(50, -400));
    Frame();
    // The drag of 450 would take the offset from 80 to 530; the limit is 300 - 100 = 200.
    EXPECT_FLOAT_EQ(scroll.y, 200) << "kept within the content height minus the viewport";
}

TEST_F(GUITest, CallbacksFollowTheirOwnerAndFaultsStayInTheirCallback) {
    LogCapture log;
    auto second = SceneObject::Create("Second")->AddComponent<GuiProbe>();
    probe->draw = [] {
        GUI::BeginArea({0, 0, 10, 10}); // left open
        // The exception is logged and ends this callback only: the second probe still draws in the
        // same frame.
        throw std::runtime_error("draw failed");
    };
    second->draw = [] { GUI::Label({0, 0, 50, 20}, "still here"); };
    Frame();
    EXPECT_TRUE(log.Has(LogLevel::Exception, "draw failed"));
    EXPECT_NE(Drawn(GUIDrawKind::Label, "still here"), nullptr);

    probe->draw = [] { GUI::BeginArea({0, 0, 10, 10}); };
    Frame();
    EXPECT_TRUE(log.Has(LogLevel::Error, GUI::kUnclosedGroup));

    // A disabled owner's callback is skipped, and its label vanishes because the command list is
    // made anew in each frame.
    second->SetEnabled(false);
    int before = second->passes;
    Frame();
    EXPECT_EQ(second->passes, before);
    EXPECT_EQ(Drawn(GUIDrawKind::Label, "still here"), nullptr);

    // The fixture still holds the probe, so a weak pointer to it does not expire here. The
    // callback has to stop because the object is destroyed, not because its memory is gone.
    Object::DestroyImmediate(probe);
    before = probe->passes;
    Frame();
    EXPECT_EQ(probe->passes, before);
    EXPECT_FALSE(GUI::RemoveCallback(probe->guiId)) << "dropped with its owner";

    // Controls work only inside a GUI pass; a call from anywhere else throws.
    EXPECT_THROW(GUI::Button({0, 0, 1, 1}, "x"), std::logic_error);
}

TEST_F(GUITest, InputStateIsPerFrameAndTouchesDriveThePrimaryPointer) {
    Input::TouchBegin(0, {5, 5});
    Input::TouchBegin(1, {50, 50});
    Input::KeyDown(KeyCode::Space, " ");
    Frame();
    EXPECT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_EQ(Input::InputString(), " ");

    Input::TouchEnd(0, {7, 8});
    Frame();
    // An ended touch stays listed for the frame in which it ends, so its Ended phase can be read,
    // and is gone one frame later.
    EXPECT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::MousePosition(), (Vector2{7, 8}));
    // GetKeyDown is true only in the frame of the press, while GetKey stays true until the key is
    // released.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));

    Frame();
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_THROW(Input::TouchEnd(0, {0, 0}), std::invalid_argument);
    EXPECT_THROW(Input::TouchBegin(1, {0, 0}), std::invalid_argument);
    EXPECT_THROW(Input::PointerDown({0, 0}, 3), std::invalid_argument);

    // A new engine starts with no input at all.
    probe.reset();
    // Reset before the next line: a plain assignment would build the new engine while the old one
    // is still alive.
    engine.reset();
    engine = std::make_unique<Engine>();
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_TRUE(GUI::DrawCommands().empty());
}

} // namespace

namespace {

TEST_F(GUITest, WheelTurnsArriveAsOneEventAndControlIdsCountPerPass) {
    std::vector<GUIEvent> seen;
    std::vector<int> ids;
    probe->draw = [&] {
        seen.push_back(GUI::CurrentEvent());
        ids.push_back(GUI::GetControlID());
        GUI::Button({0, 0, 10, 10}, "after");
        ids.push_back(GUI::GetControlID());
    };
    Input::Scroll({0, 2});
    Frame();
    ASSERT_EQ(seen.size(), 2u) << "the wheel pass, then the repaint";
    EXPECT_EQ(seen[0].type, GUIEventType::ScrollWheel);
    EXPECT_EQ(seen[0].delta.y, -2) << "towards the user is positive in GUI axes";
    // Numbering restarts at 1 in each pass, so a control keeps its id only while the callback
    // makes the same calls in the same order.
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 1, 3})) << "the button took id 2 in both passes";
    EXPECT_THROW(GUI::GetControlID(), std::logic_error);

    GUIEvent release;
    release.type = GUIEventType::MouseUp;
    release.Use();
    EXPECT_EQ(release.type, GUIEventType::Used);
    // Use() replaces the visible type, so later controls see the event as taken; RawType still
    // tells what it was.
    EXPECT_EQ(release.RawType(), GUIEventType::MouseUp);
}

} // namespace
