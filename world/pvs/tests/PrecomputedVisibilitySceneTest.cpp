// The per-block grid scene and the agent: entering hides exactly the culled ids, leaving shows them, cells diff
// by column and by height, only the 3 x 3 columns around are decoded and every column left goes back to the pools.
#include "world/pvs/PrecomputedVisibilityScene.h"

#include <cstring>
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "world/pvs/PrecomputedVisibilityAgent.h"
#include "world/pvs/tests/PvsFixtures.h"

using namespace PVS;
using Scene = PrecomputedVisibilityScene<PrecomputedVisibilityCellRunTime>;
using Ids = std::vector<std::int64_t>;

namespace {

Ids Manifest(std::initializer_list<int> ids, std::int32_t block = 3) {
    Ids out;
    for (int i : ids)
        out.push_back((std::int64_t{block} << 32) | i);
    return out;
}

struct Lists {
    Ids show, hide;
};
Lists Step(Scene& s, Float3 p) {
    Lists l;
    s.Update(p, l.show, l.hide);
    return l;
}

// A row of `columns` columns along x, each holding `cells` cells with all ids visible.
GridBaseDesc Row(int columns, int cells) {
    GridBaseDesc d;
    d.xCount = columns;
    d.zCount = 1;
    d.cellSize = 10;
    d.manifestIds = Fixtures::Ids(8);
    for (int x = 0; x < columns; ++x) {
        std::vector<CellDesc> group;
        for (int c = 0; c < cells; ++c)
            group.push_back({{x * 10 + 5.f, 5.f + 10 * float(c), 5}, 10, {~0ull}});
        d.columns.push_back(group);
    }
    return d;
}

TEST(PrecomputedVisibilityScene, EnteringHidesTheCulledIdsAndLeavingShowsThem) {
    Scene s(WriteGridBaseFile(Fixtures::SmallGrid()), 0);
    ASSERT_TRUE(s.Loaded);
    auto l = Step(s, {5, 5, 5});
    EXPECT_EQ(l.hide, Manifest({0, 1, 2, 3})); // padding ids 40..63 are dropped
    EXPECT_TRUE(l.show.empty());
    l = Step(s, {5, 5, 5});
    EXPECT_TRUE(l.hide.empty() && l.show.empty());
    Ids culled;
    s.GetCulledList(culled);
    EXPECT_EQ(culled, Manifest({0, 1, 2, 3}));
    l = Step(s, {15, 5, 5});
    EXPECT_EQ(l.show, Manifest({0, 1, 2, 3}));
    EXPECT_EQ(l.hide, Manifest({4, 5, 6, 7}));
    l = Step(s, {15, 5, 25}); // the row beyond the last: the column stays, the box does not hold the position
    EXPECT_EQ(l.show, Manifest({4, 5, 6, 7}));
    EXPECT_TRUE(l.hide.empty());
}

TEST(PrecomputedVisibilityScene, StackedCellsDiffByHeight) {
    Scene s(WriteGridBaseFile(Fixtures::SmallGrid()), 0);
    Step(s, {15, 5, 15});
    EXPECT_EQ(s.YPos(), 0);
    auto l = Step(s, {15, 15, 15});
    EXPECT_EQ(s.YPos(), 1);
    EXPECT_EQ(l.show, Manifest({12, 13, 14, 15}));
    EXPECT_EQ(l.hide, Manifest({16, 17, 18, 19}));
}

TEST(PrecomputedVisibilityScene, DecodesOnlyTheNeighbourhoodAndRecyclesWhatItLeaves) {
    Scene s(WriteGridBaseFile(Row(6, 12)), 0);
    Step(s, {5, 5, 5});
    EXPECT_EQ(s.DecodedCells(0, 0), 10); // a group of 12 keeps 10
    EXPECT_EQ(s.DecodedCells(1, 0), 10);
    EXPECT_EQ(s.DecodedCells(2, 0), 0);
    const auto pooled = s.PooledCells();
    Step(s, {45, 5, 5});
    EXPECT_EQ(s.DecodedCells(0, 0), 0);
    EXPECT_EQ(s.DecodedCells(3, 0), 10);
    EXPECT_EQ(s.DecodedCells(5, 0), 10);
    EXPECT_GE(s.PooledCells(), pooled); // columns left behind fed the pool
    s.OnExit();
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(s.DecodedCells(x, 0), 0) << x;
    EXPECT_EQ(s.CurrentCell(), nullptr);
}

TEST(PrecomputedVisibilityScene, BadGroupIsLoggedAndLeavesItsColumnEmpty) {
    auto bytes = WriteGridBaseFile(Row(2, 1));
    // Column 1's W: header 24, 8 ids, 2 offsets, column 0 (1 + 28 bytes), then its group byte and 16 float bytes.
    const std::size_t w = 24 + 8 * 8 + 16 + 29 + 1 + 16;
    const std::int32_t bad = 5;
    std::memcpy(bytes.data() + w, &bad, 4);
    Platform::LogCapture log;
    Scene s(bytes, 0);
    Step(s, {5, 5, 5});
    EXPECT_EQ(s.DecodedCells(0, 0), 1);
    EXPECT_EQ(s.DecodedCells(1, 0), 0);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "[PVS] bad file grid, field cell word count W"));
    EXPECT_NE(s.CurrentCell(), nullptr);

    Scene refused(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 30), 0);
    EXPECT_FALSE(refused.Loaded);
    EXPECT_TRUE(Step(refused, {5, 5, 5}).hide.empty());
}

GridBaseDesc OtherBlock() {
    auto d = Fixtures::SmallGrid();
    d.columns[0][0].words = {~0x303ull}; // culls 0, 1, 8, 9
    return d;
}

struct Recorder {
    std::vector<Ids> hides, shows;
    void Attach(PrecomputedVisibilityAgent<PrecomputedVisibilityCellRunTime>& a) {
        a.hideObjectsCallBack = [this](const Ids& ids) { hides.push_back(ids); };
        a.showObjectsCallBack = [this](const Ids& ids) { shows.push_back(ids); };
    }
};

TEST(PrecomputedVisibilityAgent, MovingBetweenBlocksReportsOnlyTheDifferences) {
    PrecomputedVisibilityAgent<PrecomputedVisibilityCellRunTime> agent;
    Recorder r;
    r.Attach(agent);
    agent.Load(agent.ConvertBlockID(0, 0), WriteGridBaseFile(Fixtures::SmallGrid()));
    agent.Load(agent.ConvertBlockID(1, 0), WriteGridBaseFile(OtherBlock()));
    agent.Update({5, 5, 5}, 0, 0);
    ASSERT_EQ(r.hides.size(), 1u);
    EXPECT_EQ(r.hides[0], Manifest({0, 1, 2, 3}));
    agent.Update({5, 5, 5}, 1, 0);
    EXPECT_EQ(r.hides.back(), Manifest({8, 9}));
    EXPECT_EQ(r.shows.back(), Manifest({2, 3}));
    EXPECT_EQ(agent.LastHideList(), Manifest({0, 1, 8, 9}));

    // Disabled: everything hidden comes back; enabled again, the next update hides afresh.
    agent.SetEnable(false);
    EXPECT_EQ(r.shows.back(), Manifest({0, 1, 8, 9}));
    agent.SetEnable(true);
    agent.Update({5, 5, 5}, 1, 0);
    EXPECT_EQ(r.hides.back(), Manifest({0, 1, 8, 9}));

    // An unloaded block shows what was hidden; both coordinates negative is refused.
    agent.Update({5, 5, 5}, -1, 5);
    EXPECT_EQ(r.shows.back(), Manifest({0, 1, 8, 9}));
    EXPECT_EQ(agent.ActiveScene(), nullptr);
    Platform::LogCapture log;
    const auto calls = r.hides.size() + r.shows.size();
    agent.Update({5, 5, 5}, -1, -1);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "PVS ： invalid block position : [-1，-1]"));
    EXPECT_EQ(r.hides.size() + r.shows.size(), calls);
}

} // namespace
