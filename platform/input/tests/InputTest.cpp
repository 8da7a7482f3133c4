/*
 * Checks how scripted input appears to game code and to direct queries, frame by frame. The
 * fixture holds an engine and a reader component that records one Seen per Update; tests script
 * input, step the engine with Frame() and compare. The order of scripting and stepping matters,
 * since input becomes visible with the Frame() that follows it. The last test runs without the
 * fixture, and so without an engine.
 */
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/SceneObject.h"

using namespace Platform;

namespace {

// What game code saw of the primary button and key A during one frame's Update.
struct Seen {
    bool down = false;
    bool held = false;
    bool up = false;
    bool keyDown = false;
    std::string typed;
    // Compares member by member, which lets a whole vector of frames be checked in one EXPECT_EQ.
    friend bool operator==(const Seen&, const Seen&) = default;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print readable values
// when a comparison fails.
void PrintTo(const Seen& s, std::ostream* os) {
    *os << "{down " << s.down << ", held " << s.held << ", up " << s.up << ", keyDown " << s.keyDown << ", typed \""
        << s.typed << "\"}";
}

class InputReader : public Behaviour {
public:
    void Update() override {
        // Aggregate initialisation goes by position, so these calls must keep the order of the
        // fields in Seen: down, held, up, keyDown, typed.
        frames.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0),
                          Input::GetKeyDown(KeyCode::A), Input::InputString()});
    }
    std::vector<Seen> frames;
};

// An engine with no GUI in it: input is read by game code alone.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { reader = SceneObject::Create("Reader")->AddComponent<InputReader>(); }
    void Frame() { engine.Step(0.25f); }

    // Declared before reader, so it is built first and destroyed last. It already exists when
    // SetUp creates the scene object.
    Engine engine;
    std::shared_ptr<InputReader> reader;
};

TEST_F(InputTest, ThePressScriptedBeforeAFrameIsDownDuringThatFrameOnly) {
    Input::PointerDown({10, 20});
    Input::KeyDown(KeyCode::A, "a");
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "queued until the next frame starts";
    // An ASSERT, because calling front() on an empty list in the next check would be undefined.
    ASSERT_FALSE(PlayerLoop::SystemNames(PlayerLoopPhase::EarlyUpdate).empty());
    EXPECT_EQ(PlayerLoop::SystemNames(PlayerLoopPhase::EarlyUpdate).front(), Input::kSystemName);
    EXPECT_TRUE(PlayerLoop::SystemNames(PlayerLoopPhase::PostLateUpdate).empty()) << "no GUI is involved";

    Frame();
    // Scripted after the first step, so the release belongs to the second frame. The third frame
    // has nothing queued and shows that the up flag lasts one frame.
    Input::PointerUp({10, 20});
    Input::KeyUp(KeyCode::A);
    Frame();
    Frame();
    const std::vector<Seen> expected{
        {true, true, false, true, "a"},
        {false, false, true, false, ""},
        {false, false, false, false, ""},
    };
    EXPECT_EQ(reader->frames, expected);
}

TEST_F(InputTest, EventsListTheFramesPointerAndKeyEventsInOrder) {
    Input::PointerMove({5, 5});
    Input::PointerDown({10, 10}, 1);
    Input::PointerMove({14, 7});
    Input::KeyDown(KeyCode::B, "b");
    Input::PointerUp({14, 7}, 1);
    Input::KeyUp(KeyCode::B);
    Frame();
    auto events = Input::Events();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].type, InputEventType::PointerMove);
    EXPECT_EQ(events[0].button, -1) << "a move with no button held";
    // No pointer input came before, so the movement is measured from the initial position: (5,5) -
    // (0,0).
    EXPECT_EQ(events[0].delta, (Vector2{5, 5}));
    EXPECT_EQ(events[1].type, InputEventType::PointerDown);
    EXPECT_EQ(events[1].button, 1);
    EXPECT_EQ(events[2].type, InputEventType::PointerMove);
    EXPECT_EQ(events[2].button, 1) << "a drag with the held button";
    // From the press at (10,10) to (14,7): 14 - 10 = 4 and 7 - 10 = -3.
    EXPECT_EQ(events[2].delta, (Vector2{4, -3}));
    EXPECT_EQ(events[3].type, InputEventType::KeyDown);
    EXPECT_EQ(events[3].keyCode, KeyCode::B);
    EXPECT_EQ(events[3].character, "b");
    EXPECT_EQ(events[3].position, (Vector2{14, 7})) << "a key event carries the pointer position";
    EXPECT_EQ(events[4].type, InputEventType::PointerUp);
    EXPECT_EQ(events[5].type, InputEventType::KeyUp);

    // Touches show only as the primary pointer: finger 0 as a press and release, finger 1 not at all.
    Input::Tap({3, 4});
    Input::Tap({30, 40}, 1);
    Frame();
    events = Input::Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, InputEventType::PointerDown);
    EXPECT_EQ(events[1].type, InputEventType::PointerUp);
    EXPECT_EQ(events[1].position, (Vector2{3, 4}));
    // Both taps have already ended, yet they stay listed for the frame in which they end.
    EXPECT_EQ(Input::TouchCount(), 2);

    Frame();
    EXPECT_TRUE(Input::Events().empty());
}

TEST_F(InputTest, StickAxesAndAccelerationHoldFromTheNextFrameUntilScriptedAgain) {
    Input::SetAxis(Input::kHorizontalAxis, 1.0f);
    Input::SetAxis(Input::kVerticalAxis, -0.5f);
    Input::SetAcceleration({0, 0, -1});
    // Still 0, because SetAxis has only queued the value.
    EXPECT_EQ(Input::GetAxis(Input::kHorizontalAxis), 0.0f);
    EXPECT_EQ(Input::Acceleration(), Vector3{});
    Frame();
    // A second step with an empty queue shows that the values persist and are not cleared like the
    // per-frame flags.
    Frame();
    EXPECT_EQ(Input::GetAxis(Input::kHorizontalAxis), 1.0f);
    EXPECT_EQ(Input::GetAxis(Input::kVerticalAxis), -0.5f);
    EXPECT_EQ(Input::GetAxis("Fire1"), 0.0f);
    EXPECT_EQ(Input::Acceleration(), (Vector3{0, 0, -1}));
    Input::SetAxis(Input::kHorizontalAxis, 0.0f);
    Frame();
    EXPECT_EQ(Input::GetAxis(Input::kHorizontalAxis), 0.0f);
    // Setting one axis leaves the other at its earlier value.
    EXPECT_EQ(Input::GetAxis(Input::kVerticalAxis), -0.5f);

    // The wheel axis can be read by name but not set; Scroll is the call that moves it.
    EXPECT_THROW(Input::SetAxis(Input::kScrollWheelAxis, 1.0f), std::invalid_argument);
    EXPECT_THROW(Input::SetAxis(Input::kVerticalAxis, std::nanf("")), std::invalid_argument);
    EXPECT_THROW(Input::SetAcceleration({0, INFINITY, 0}), std::invalid_argument);
}

TEST(InputWithoutEngine, AnswersNothingPressedAndRefusesScripting) {
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::Events().empty());
    EXPECT_EQ(Input::TouchCount(), 0);
    // The position is finite and the button valid, so the argument checks pass and the exception
    // comes from the missing engine.
    EXPECT_THROW(Input::Click({1, 1}), std::logic_error);
}

} // namespace
