// The client run's frame deltas: game time follows the clock the run uses.
#include "client/app/ClientRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/testing/FreshProcess.h"

namespace {

using Vorex::Client::FrameClock;

std::unique_ptr<Platform::Engine> MakeEngine(bool manualClock) {
    Vorex::Testing::FreshProcess();
    Platform::EngineOptions options;
    options.manualClock = manualClock;
    return std::make_unique<Platform::Engine>(options);
}

TEST(FrameClock, OnTheManualClockEachFrameIsASixtiethOfASecond) {
    auto engine = MakeEngine(true);
    FrameClock clock(*engine);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(clock.Next(), 1.0f / 60);
    engine.reset();
    Vorex::Testing::FreshProcess();
}

TEST(FrameClock, OnTheWallClockTheDeltasAddUpToNoMoreThanTheTimeThatPassed) {
    auto engine = MakeEngine(false);
    const auto begin = std::chrono::steady_clock::now();
    FrameClock clock(*engine);
    double total = 0;
    for (int i = 0; i < 1000; ++i) {
        const float delta = clock.Next();
        EXPECT_GE(delta, 0.0f);
        EXPECT_LE(delta, 0.1f);
        total += delta;
    }
    const double passed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // A thousand back-to-back frames are not a thousand sixtieths of a second of game time.
    EXPECT_LE(total, passed + 1e-6);
    engine.reset();
    Vorex::Testing::FreshProcess();
}

} // namespace
