// Rates per key over game time, and counts from several threads at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app-core/diagnostics/StatisticsTool.h"
#include "platform/engine/Engine.h"

namespace {

using OrbCore::StatisticsTool;

// Drives StatisticsTool with an engine clock that moves only through Step, so the expected rates
// do not depend on how fast the test runs. Adds gather counts per key, a Statistics call that
// returns true turns them into rates, and the list is read after that. One test follows a single
// thread through two intervals and a reset, the other adds from several threads.
TEST(StatisticsTool, RatesLargestFirstOnceTheIntervalHasPassed) {
    Platform::Engine engine{Platform::EngineOptions{}};
    StatisticsTool<std::string> tool;
    tool.Add("A", 10);
    for (int i = 0; i < 30; ++i)
        tool.Add("B");
    engine.Step(0.5f);
    engine.Step(1.0f);
    EXPECT_FALSE(tool.Statistics(2)); // 1.5 seconds: too early, nothing taken
    EXPECT_TRUE(tool.GetStatisticsList().empty());
    engine.Step(0.5f);
    ASSERT_TRUE(tool.Statistics(2));
    using Rates = std::vector<std::pair<std::string, float>>;
    // A rate is count over elapsed seconds: 30 / 2 = 15 for B, 10 / 2 = 5 for A.
    EXPECT_EQ(tool.GetStatisticsList(), (Rates{{"B", 15.0f}, {"A", 5.0f}}));

    // The next evaluation counts from this one; history keeps one entry per evaluation.
    tool.Add("A", 4);
    engine.Step(1.0f);
    ASSERT_TRUE(tool.Statistics(1));
    // B had no adds in this second but stays listed at 0.
    EXPECT_EQ(tool.GetStatisticsList(), (Rates{{"A", 4.0f}, {"B", 0.0f}}));
    // History holds interval length and raw count, not the rate.
    EXPECT_EQ(tool.GetItem("A")->allTimeData, (std::vector<std::pair<float, std::int64_t>>{{2.0f, 10}, {1.0f, 4}}));

    tool.Reset();
    // Reset keeps the key itself, so GetItem still finds it.
    EXPECT_EQ(tool.GetItem("A")->total.load(), 0);
    EXPECT_TRUE(tool.GetItem("A")->allTimeData.empty());
    EXPECT_FALSE(tool.Statistics(0.5f)); // Reset restarts the interval
}

TEST(StatisticsTool, ThreadsAddingNewKeysAtOnceLoseNoCounts) {
    Platform::Engine engine{Platform::EngineOptions{}};
    StatisticsTool<int> tool;
    constexpr int kThreads = 8, kKeys = 50, kRounds = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&tool] {
            for (int round = 0; round < kRounds; ++round)
                for (int key = 0; key < kKeys; ++key)
                    tool.Add(key);
        });
    for (auto& thread : threads)
        thread.join();
    engine.Step(1.0f);
    ASSERT_TRUE(tool.Statistics(1));
    ASSERT_EQ(tool.GetStatisticsList().size(), static_cast<std::size_t>(kKeys));
    // 8 threads times 200 rounds is 1600 adds per key over one second, a value a float holds
    // exactly.
    for (const auto& [key, rate] : tool.GetStatisticsList())
        EXPECT_EQ(rate, static_cast<float>(kThreads * kRounds)) << key;
}

} // namespace
