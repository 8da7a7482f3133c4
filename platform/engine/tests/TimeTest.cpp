/*
 * Steps the engine by given amounts and checks the clocks Time derives from them: scaled game
 * time, unscaled time, real time and the fixed-step clock. Later expectations build on earlier
 * steps in the same test, since leftover fixed time, totals and frame counts carry over.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/PlayerLoop.h"
#include "platform/engine/Time.h"
#include "platform/engine/tests/EngineTestSupport.h"

using namespace Platform;
using namespace Platform::Testing;

using TimeTest = EngineTest;

TEST_F(TimeTest, ManualClockDeltaScaleAndFixedSteps) {
    int fixedSteps = 0;
    float fixedDelta = 0;
    bool inFixed = false;
    // Samples Time inside the step because DeltaTime and InFixedTimeStep read differently once
    // Step has returned.
    PlayerLoop::InsertSystem(PlayerLoopPhase::FixedUpdate, "count", [&] {
        ++fixedSteps;
        fixedDelta = Time::DeltaTime();
        inFixed = Time::InFixedTimeStep();
    });
    EXPECT_EQ(Time::FrameCount(), 0);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);

    engine.Step(0.1f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.1f);
    EXPECT_FALSE(Time::InFixedTimeStep());
    EXPECT_EQ(fixedSteps, 5);
    EXPECT_FLOAT_EQ(fixedDelta, 0.02f) << "DeltaTime reads the fixed step inside one";
    EXPECT_TRUE(inFixed);
    EXPECT_EQ(Time::FrameCount(), 1);

    Time::SetTimeScale(0.5f);
    engine.Step(0.1f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    // 0.1 at scale 1 plus 0.1 at scale 0.5 gives 0.15; unscaled time takes both steps in full.
    EXPECT_NEAR(Time::TimeSinceStart(), 0.15, 1e-6);
    EXPECT_NEAR(Time::UnscaledTime(), 0.2, 1e-6);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 0.2, 1e-6) << "the manual clock moves with the steps";
    EXPECT_EQ(fixedSteps, 7) << "fixed steps follow scaled time (0.05 -> 2, 0.01 left)";

    Time::SetTimeScale(0);
    engine.RunFrames(3, 0.1f);
    EXPECT_EQ(fixedSteps, 7) << "paused game time makes no fixed steps";
    EXPECT_NEAR(Time::TimeSinceStart(), 0.15, 1e-6);

    Time::SetTimeScale(1);
    Time::SetFixedDeltaTime(0.05f);
    engine.Step(0.04f); // 0.01 left over + 0.04
    EXPECT_EQ(fixedSteps, 8);
    // Seven steps of 0.02 make 0.14, and the eighth uses the new length of 0.05.
    EXPECT_NEAR(Time::FixedTime(), 0.14 + 0.05, 1e-5);
    // Paused frames count too: 1 + 1 + 3 + 1.
    EXPECT_EQ(Time::FrameCount(), 6);

    // A scale of 0 is allowed and pauses the game; only negative values are refused.
    EXPECT_THROW(Time::SetTimeScale(-1), std::invalid_argument);
    EXPECT_THROW(Time::SetFixedDeltaTime(0), std::invalid_argument);
    EXPECT_THROW(engine.Step(-0.1f), std::invalid_argument);
}

TEST_F(TimeTest, AdvancingRealTimeMovesOnlyTheRealClock) {
    double seenInFrame = -1;
    PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "slow work", [&] {
        engine.AdvanceRealtime(0.25);
        seenInFrame = Time::RealtimeSinceStartup();
    });
    engine.Step(0.1f);
    EXPECT_NEAR(seenInFrame, 0.35, 1e-6) << "real time moves within the frame";
    EXPECT_NEAR(Time::TimeSinceStart(), 0.1, 1e-6) << "game time keeps to the steps";
    EXPECT_EQ(Time::FrameCount(), 1);
    EXPECT_THROW(engine.AdvanceRealtime(-1), std::invalid_argument);
    // NaN compares false with everything, so a plain "less than zero" test would let it through.
    EXPECT_THROW(engine.AdvanceRealtime(std::nan("")), std::invalid_argument);
}

TEST_F(TimeTest, RunHelpersStepTheClock) {
    int frames = 0;
    PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "frames", [&] { ++frames; });
    EXPECT_TRUE(engine.RunUntil([&] { return frames == 3; }, 10, 0.01f));
    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(engine.RunUntil([] { return false; }, 4, 0.01f));
    // The limit of 4 is used up because the condition never holds: 3 + 4 frames.
    EXPECT_EQ(frames, 7);
    engine.RunFor(0.5); // manual clock: 30 frames of 1/60 s
    EXPECT_EQ(frames, 37);
    EXPECT_NEAR(Time::UnscaledTime(), 0.07 + 0.5, 1e-4);

    // The expectation sits inside the system because the loop catches and logs what a system
    // throws, so it would not reach the test.
    PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "nested",
                             [&] { EXPECT_THROW(engine.Step(0.01f), std::logic_error); });
    Frame();
}
