// Frame-rate samples, their results, the sticky low mark and a sampling span started again after a pause, on the
// engine's manual clock.
#include <gtest/gtest.h>

#include <initializer_list>

#include "app-core/diagnostics/FpsManager.h"
#include "platform/engine/Engine.h"
#include "platform/testing/FreshProcess.h"

namespace {

using OrbCore::FpsManager;

class FpsManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }

    // Frames at `fps` for `seconds`, each running the span's updater as a game-loop phase would.
    void Run(float seconds, int fps) {
        const int frames = static_cast<int>(seconds * static_cast<float>(fps) + 0.5f);
        for (int i = 0; i < frames; ++i) {
            engine.Step(1.0f / static_cast<float>(fps));
            auto item = FpsManager::updater();
            if (item && item->CheckCondition())
                item->Execute();
        }
    }
    // One sample a second.
    void Samples(std::initializer_list<float> values) {
        for (float fps : values) {
            engine.Step(1.0f);
            FpsManager::SampleFps(fps);
        }
    }

    Platform::Engine engine{Platform::EngineOptions{}};
};

TEST_F(FpsManagerTest, ResultsAreTheRoundedAverageAndTheLowShare) {
    struct Case {
        std::initializer_list<float> samples;
        int average, lowRate;
    };
    const Case cases[] = {
        {{30, 20, 31, 19}, 25, 50},
        {{24, 25}, 24, 50}, // 24.5 rounds to even
        {{25, 26}, 26, 0},  // 25.5 likewise
        {{10, 10, 40}, 20, 66},
    };
    for (const Case& c : cases) {
        FpsManager::StartSampleFps();
        Samples(c.samples);
        FpsManager::EndSampleFps();
        EXPECT_EQ(FpsManager::AverageFps(), c.average) << c.average;
        EXPECT_EQ(FpsManager::LowFpsRate(), c.lowRate) << c.average;
    }
    // Switched off: ending again, or samples, change nothing; an empty span keeps the last results.
    FpsManager::EndSampleFps();
    Samples({1, 1});
    EXPECT_EQ(FpsManager::AverageFps(), 20);
    FpsManager::StartSampleFps();
    FpsManager::EndSampleFps();
    EXPECT_EQ(FpsManager::AverageFps(), 20);
    EXPECT_EQ(FpsManager::LowFpsRate(), 66);
}

TEST_F(FpsManagerTest, TenSecondsOfLowSamplesSetTheStickyMarkAndAGoodOneRestartsTheRun) {
    FpsManager::StartSampleFps();
    Samples({20, 20, 20, 20, 20});
    EXPECT_FALSE(FpsManager::LowFps());
    Samples({30});                                     // restarts the run
    Samples({20, 20, 20, 20, 20, 20, 20, 20, 20, 20}); // 9 seconds from the first
    EXPECT_FALSE(FpsManager::LowFps());
    Samples({20}); // the eleventh: 10 seconds
    EXPECT_TRUE(FpsManager::LowFps());
    Samples({60, 60});
    EXPECT_TRUE(FpsManager::LowFps()); // sticky
    FpsManager::StartSampleFps();
    EXPECT_FALSE(FpsManager::LowFps());
}

TEST_F(FpsManagerTest, FramesAreMeasuredOnceASecondAndARestartDoesNotCoverTheStoppedGap) {
    FpsManager::StartSampleFps();
    EXPECT_EQ(FpsManager::updater()->profileName(), "FpsManager");
    Run(3.5f, 30);
    EXPECT_EQ(FpsManager::SampleCount(), 3);
    EXPECT_NEAR(FpsManager::CalcFps(), 30, 1.5f);
    FpsManager::updater()->Destroy(); // the loop's tear-down ends the span
    EXPECT_FALSE(FpsManager::SampleEnabled());
    EXPECT_FALSE(FpsManager::updater()->CheckCondition());
    EXPECT_EQ(FpsManager::AverageFps(), 30);

    for (int i = 0; i < 100; ++i) // a long stop, with frames nobody measures
        engine.Step(1.0f);
    FpsManager::StartSampleFps();
    Run(1.5f, 30);
    EXPECT_EQ(FpsManager::SampleCount(), 1);
    EXPECT_NEAR(FpsManager::CalcFps(), 30, 1.5f);
    FpsManager::EndSampleFps();
    EXPECT_EQ(FpsManager::LowFpsRate(), 0);
}

} // namespace
