/*
 * Runs tweens on a local Engine, which advances them on every Step, and checks the written value,
 * the completion count and whether the id is still active. Getter and setter both work on one
 * local variable.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/Tween.h"

using namespace Platform;

namespace {

TEST(TweenTest, MovesLinearlyOverScaledTimeAndCompletesOnTheTarget) {
    Engine engine;
    float value = 2;
    int completed = 0;
    int id = Tween::To([&] { return value; }, [&](float v) { value = v; }, 4, 0.5f, [&] { ++completed; });
    EXPECT_TRUE(Tween::IsActive(id));
    engine.Step(0.125f);
    // From 2 to 4 in 0.5: 0.125 is a quarter of the way, so 2.5. At scale 2 the next step counts
    // as 0.25, making three quarters and 3.5.
    EXPECT_FLOAT_EQ(value, 2.5f);
    Time::SetTimeScale(2); // scaled time: the rest takes half as long
    engine.Step(0.125f);
    EXPECT_FLOAT_EQ(value, 3.5f);
    EXPECT_EQ(completed, 0);
    engine.Step(0.125f);
    EXPECT_EQ(value, 4) << "the last frame writes the target exactly";
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(Tween::IsActive(id));
    engine.Step(0.125f);
    EXPECT_EQ(completed, 1);
}

TEST(TweenTest, ZeroDurationAndKill) {
    Engine engine;
    float value = 0;
    int completed = 0;
    Tween::To([&] { return value; }, [&](float v) { value = v; }, 1, 0, [&] { ++completed; });
    EXPECT_EQ(value, 1);
    EXPECT_EQ(completed, 1) << "at once";
    int id = Tween::To([&] { return value; }, [&](float v) { value = v; }, 9, 1, [&] { ++completed; });
    // A plain Kill leaves the value where it is and skips the callback; passing true jumps to the
    // target and calls it.
    EXPECT_TRUE(Tween::Kill(id));
    engine.Step(0.5f);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(completed, 1);
    id = Tween::To([&] { return value; }, [&](float v) { value = v; }, 9, 1, [&] { ++completed; });
    EXPECT_TRUE(Tween::Kill(id, true));
    EXPECT_EQ(value, 9);
    EXPECT_EQ(completed, 2);
    EXPECT_FALSE(Tween::Kill(id));
    EXPECT_THROW(Tween::To(
                     nullptr, [](float) {}, 1, 1),
                 std::invalid_argument);
}

} // namespace
