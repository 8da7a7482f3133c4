// Press, long press, release and click from mouse and touch input, and the two-finger pinch, on the engine's
// scripted input, stepped frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app-core/helpers/InputMouseHelper.h"
#include "app-core/timers/TimerManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"

namespace {

using OrbCore::InputMouseHelper;
using Platform::Input;
using Platform::Vector3;

// The timers' clock: milliseconds of game time.
struct GameMilliseconds : OrbCore::ILocalTime {
    std::int64_t NowTime() const override {
        return static_cast<std::int64_t>(Platform::Time::TimeSinceStart() * 1000.0 + 0.5);
    }
    std::int32_t NowFrame() const override { return Platform::Time::FrameCount(); }
};

struct Pinched {
    float x, y, distance;
    friend bool operator==(const Pinched&, const Pinched&) = default;
};

class InputMouseHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        auto note = [this](const char* what) {
            return [this, what](Vector3 p) {
                calls.push_back(std::string(what) + "(" + std::to_string(static_cast<int>(p.x)) + "," +
                                std::to_string(static_cast<int>(p.y)) + ")");
            };
        };
        InputMouseHelper::onPress = note("press");
        InputMouseHelper::onLongPress = note("long");
        InputMouseHelper::onUp = note("up");
        InputMouseHelper::onClick = note("click");
    }
    void TearDown() override {
        OrbCore::TimerManager::Dispose();
        Vorex::Testing::FreshProcess();
    }

    // One frame of `seconds`: the timers, then the helper's update, as the game runs them.
    void Frame(float seconds = 0.5f) {
        engine.Step(seconds);
        OrbCore::TimerManager::Update();
        InputMouseHelper::Update();
    }
    void UsePinch() {
        InputMouseHelper::pinchRect = {0, 0, 500, 500};
        InputMouseHelper::onPinch = [this](float x, float y, float d) { pinches.push_back({x, y, d}); };
    }

    Platform::Engine engine{Platform::EngineOptions{}};
    std::vector<std::string> calls;
    std::vector<Pinched> pinches;
};

TEST_F(InputMouseHelperTest, AHeldTouchLongPressesAfterTwoSecondsThenReleasesWithUpAndClick) {
    Input::TouchBegin(0, {10, 20});
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"press(10,20)"}));
    EXPECT_TRUE(InputMouseHelper::pressed);
    for (int i = 0; i < 4; ++i) // 2 seconds exactly: not yet more than the threshold
        Frame();
    EXPECT_EQ(calls.size(), 1u);
    Frame();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].rfind("long(", 0), 0u);
    Frame();
    Input::TouchEnd(0, {12, 22});
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"press(10,20)", calls[1], "up(12,22)", "click(12,22)"}));
    EXPECT_FALSE(InputMouseHelper::pressed);
    EXPECT_EQ(InputMouseHelper::pressPostion, (Vector3{10, 20, 0}));
}

TEST_F(InputMouseHelperTest, MouseClickGivesPressUpClickAndAThrowingCallbackIsLoggedAndPassed) {
    InputMouseHelper::onPress = [](Vector3) { throw std::runtime_error("press broke"); };
    Platform::LogCapture log;
    Input::PointerDown({30, 40});
    Frame();
    Input::PointerUp({31, 41});
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"up(31,41)", "click(31,41)"}));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "press broke"));
    Frame(3); // released before the threshold: no long press
    EXPECT_EQ(calls.size(), 2u);

    InputMouseHelper::ClearHandles();
    Input::Click({1, 1});
    Frame();
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(InputMouseHelperTest, TwoFingersInsideTheRectanglePinchAndLiftingBothEndsItOnce) {
    // With a clock, so the delayed check of the finger lifted first runs too, and finds the pinch ended.
    OrbCore::TimerManager::Init(std::make_shared<GameMilliseconds>());
    UsePinch();
    Input::TouchBegin(0, {100, 100});
    Frame();
    Input::TouchBegin(1, {200, 100});
    Frame();
    Input::TouchMove(1, {100, 400});
    Frame();
    ASSERT_FALSE(pinches.empty());
    EXPECT_EQ(pinches.back(), (Pinched{100, 250, 300}));
    Input::TouchEnd(0, {100, 100});
    Input::TouchEnd(1, {100, 400});
    Frame();
    EXPECT_EQ(pinches.back(), (Pinched{1, 1, 0}));
    EXPECT_FALSE(InputMouseHelper::pinchFirst);
    EXPECT_FALSE(InputMouseHelper::pinchSecond);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(std::count(pinches.begin(), pinches.end(), Pinched{1, 1, 0}), 1);
}

TEST_F(InputMouseHelperTest, OneFingerLiftedEndsThePinchAfterTheDelayUnlessItTouchesAgain) {
    OrbCore::TimerManager::Init(std::make_shared<GameMilliseconds>());
    UsePinch();
    const Pinched end{1, 1, 0};
    auto ends = [this, end] { return std::count(pinches.begin(), pinches.end(), end); };
    Input::TouchBegin(0, {100, 100});
    Input::TouchBegin(1, {300, 100});
    Frame(0.1f);
    Frame(0.1f);
    Input::TouchEnd(1, {300, 100});
    Frame(0.1f);
    Frame(0.1f); // 100 units after the lift
    EXPECT_EQ(ends(), 0);
    EXPECT_TRUE(InputMouseHelper::pinchSecond);
    Frame(0.1f);
    Frame(0.1f); // 300
    EXPECT_EQ(ends(), 1);
    EXPECT_FALSE(InputMouseHelper::pinchSecond);
    EXPECT_TRUE(InputMouseHelper::pinchFirst);

    // Touching again within the delay keeps the pinch going.
    Input::TouchBegin(1, {300, 100});
    Frame(0.1f);
    Input::TouchEnd(1, {300, 100});
    Frame(0.1f);
    Input::TouchBegin(1, {320, 100});
    Frame(0.1f);
    for (int i = 0; i < 4; ++i)
        Frame(0.1f);
    EXPECT_EQ(ends(), 1);
    EXPECT_EQ(pinches.back(), (Pinched{210, 100, 220}));
}

TEST_F(InputMouseHelperTest, AFingerOutsideTheRectangleTakesNoPart) {
    UsePinch();
    Input::TouchBegin(0, {100, 100});
    Input::TouchBegin(1, {900, 900});
    Frame();
    Frame();
    EXPECT_TRUE(InputMouseHelper::pinchFirst);
    EXPECT_FALSE(InputMouseHelper::pinchSecond);
    EXPECT_TRUE(pinches.empty());
}

} // namespace
