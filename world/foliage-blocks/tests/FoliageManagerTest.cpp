// Foliage blocks on the real asset seam: the worked squares (range 3 and range 1, clamped at the border, one column
// in and one out per step), the Medium path, no grass at the low levels, a level change reloading from the new
// paths, and late completions never attaching to an unloaded or reused block.
#include "world/foliage-blocks/FoliageManager.h"

#include <gtest/gtest.h>

#include "engine/instances/tests/LayerFixture.h"
#include "platform/log/Log.h"
#include "world/config/BigWorldPaths.h"

using namespace Elvora;
using ArtCode::TATools::PerformanceLevel;

namespace {

class FoliageManagerTest : public EngineTesting::LayerTest {
protected:
    void TearDown() override {
        Manager().OnDestroy();
        Frame();
        loader->AnswerAll();
        Frame();
        EXPECT_TRUE(loader->Balanced());
        LayerTest::TearDown();
    }
    static FoliageManager& Manager() { return FoliageManager::Instance(); }
    void Init(PerformanceLevel level, bool enable = true) {
        Manager().Init(enable, "W", {0, 0, 0}, {64, 64}, {20, 20}, level);
    }
    // The camera in the middle of block (x, z).
    static void Enter(int x, int z, int distance) { Manager().Update({x * 64.f + 32, 0, z * 64.f + 32}, distance); }
    static std::vector<std::pair<int, int>> Square() {
        std::vector<std::pair<int, int>> out;
        for (const auto& [index, has] : Manager().Requested())
            out.push_back({index % 20, index / 20});
        return out;
    }
    static std::vector<std::pair<int, int>> Expect(int x0, int x1, int z0, int z1) {
        std::vector<std::pair<int, int>> out;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                out.push_back({x, z});
        std::sort(out.begin(), out.end(),
                  [](auto a, auto b) { return a.second * 20 + a.first < b.second * 20 + b.first; });
        return out;
    }
};

TEST_F(FoliageManagerTest, TheWorkedSquares) {
    Init(PerformanceLevel::High);
    Enter(5, 5, 80); // ceil(80/64) = 2, plus 1: range 3
    EXPECT_EQ(Square(), Expect(2, 8, 2, 8));
    EXPECT_EQ(Square().size(), 49u);
    Manager().OnDestroy();

    Enter(5, 5, 50); // range 1
    EXPECT_EQ(Square(), Expect(4, 6, 4, 6));
    const int before = loader->loads[BigWorldPaths::FoliageBlock(Manager().AssetPath(), 5, 5)];
    Enter(6, 5, 50); // one column in, one out; the rest untouched
    EXPECT_EQ(Square(), Expect(5, 7, 4, 6));
    EXPECT_EQ(loader->loads[BigWorldPaths::FoliageBlock(Manager().AssetPath(), 5, 5)], before);
    Manager().Update({-500, 0, 5000}, 50); // outside the world: the corner block (0, 19), cut at the edge
    EXPECT_EQ(Square(), Expect(0, 1, 18, 19));
}

TEST_F(FoliageManagerTest, MediumPathLowLevelsAndALevelChange) {
    Init(PerformanceLevel::Medium);
    Enter(3, 4, 10);
    EXPECT_EQ(loader->loads["W/runtime/foliagemagic/medium/W_foliagemagic_m_3_4.prefab"], 1);
    Manager().UpdatePerformanceLevel(PerformanceLevel::Medium); // same level: nothing dropped
    EXPECT_EQ(Square().size(), 9u);
    Manager().UpdatePerformanceLevel(PerformanceLevel::VeryHigh);
    EXPECT_TRUE(Square().empty());
    Enter(3, 4, 10);
    EXPECT_EQ(loader->loads["W/runtime/foliagemagic/W_foliagemagic_u_3_4.prefab"], 1);

    Platform::LogCapture log;
    Manager().UpdatePerformanceLevel(PerformanceLevel::Low); // stays enabled, loads nothing
    Enter(3, 4, 10);
    EXPECT_TRUE(Square().empty());
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "不应该加载草， level = Low"));

    Manager().OnDestroy();
    Init(PerformanceLevel::VeryLow);
    EXPECT_FALSE(Manager().Enabled());
    Init(PerformanceLevel::High, false);
    EXPECT_FALSE(Manager().Enabled());
}

TEST_F(FoliageManagerTest, ALateCompletionNeverAttachesToAnUnloadedOrReusedBlock) {
    const std::string a = "W/runtime/foliagemagic/high/W_foliagemagic_h_0_0.prefab";
    const std::string b = "W/runtime/foliagemagic/high/W_foliagemagic_h_19_19.prefab";
    loader->assets[a] = Platform::SceneObject::Create("grass a");
    loader->assets[b] = Platform::SceneObject::Create("grass b");
    Init(PerformanceLevel::High);
    Enter(0, 0, 10);
    ASSERT_TRUE(loader->Answer(a)); // answered: the completion waits for the next frame
    Enter(19, 19, 10);              // block (0, 0) unloads; its block object goes to the cache and is reused
    Frame();
    const auto requested = Manager().Requested();
    ASSERT_EQ(requested.count(0), 0u);
    EXPECT_FALSE(requested.at(19 * 20 + 19)) << "the stale template did not attach to the reused block";
    ASSERT_TRUE(loader->Answer(b));
    Frame();
    EXPECT_TRUE(Manager().Requested().at(19 * 20 + 19));
    ASSERT_NE(FoliageManager::FoliageRoot(), nullptr);
}

} // namespace
