// Bake statistics: the histogram bins (closed last bin, exact lower bounds), their names, the summary that adds
// up, the cell percentages and the text forms, with zero objects or zero time giving 0 %.
#include "world-bake/pvs/PrecomputedVisibilityStatistics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/log/Log.h"

using namespace PVS;

namespace {

// Only CullingPercent is filled in; the object counts keep their defaults, which is why the later
// OnLoaded call on such a record sees a TotalObjCount of 0.
PrecomputedVisibilityStatistics WithPercents(std::initializer_list<float> percents) {
    PrecomputedVisibilityStatistics s;
    for (float p : percents) {
        CellStatistics cell;
        cell.CullingPercent = p;
        s.m_DebugStatistics.push_back(cell);
    }
    return s;
}

} // namespace

TEST(CullPercentGraph, BinsAndNames) {
    // Five cells weigh 0.2 each. 1.5 falls in no bin but still counts in the divisor, so the two
    // lowest cells give 2 / 5 = 0.4 and the bins add up to 0.8, not 1.
    const auto s = WithPercents({1.0f, 0.05f, 0.0f, 0.049f, 1.5f});
    std::vector<float> values;
    std::vector<std::string> names;
    // The first argument is the bin width in percent: 100 / 5 gives 20 bins.
    s.CreateGraph(5, values, names);
    ASSERT_EQ(values.size(), 20u);
    EXPECT_FLOAT_EQ(values[0], 0.4f);  // 0 and 0.049
    EXPECT_FLOAT_EQ(values[1], 0.2f);  // 0.05 opens the second bin
    EXPECT_FLOAT_EQ(values[19], 0.2f); // 1.0 closes the last; 1.5 is in no bin
    EXPECT_EQ(names[1], "5.00% ~ 10.00%--(20.00%)");
    EXPECT_EQ(names[19], "95.00% ~ 100.00%--(20.00%)");

    // The same vectors are passed again without clearing, so CreateGraph has to replace their
    // contents. The first 20 % bin now takes 0, 0.049 and 0.05, which is 3 / 5 = 60 %.
    s.CreateGraph(20, values, names);
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(names[0], "0.00% ~ 20.00%--(60.00%)");
    s.CreateGraph(10, values, names);
    EXPECT_EQ(values.size(), 10u);

    // With no cells the divisor is zero; the bins and names must still all be there, each with a
    // share of 0.
    const PrecomputedVisibilityStatistics empty;
    empty.CreateGraph(10, values, names);
    EXPECT_EQ(values, std::vector<float>(10, 0.0f));
    EXPECT_EQ(names[9], "90.00% ~ 100.00%--(0.00%)");

    CullPercentGraph graph{{}, {"a", "b"}};
    EXPECT_EQ(graph.ToString(), "culling percent :\na\nb");
}

TEST(SimpleDebugStatistics, SummaryAddsUpAndTextShowsShares) {
    PrecomputedVisibilityStatistics s;
    s.TotalObjCount = 9;
    s.TotalMeshCount = 4;
    for (int i = 0; i < 2; ++i) {
        CellStatistics cell;
        cell.SampleTime = 10'000'000; // 1 s
        cell.RaycastTime = 5'000'000;
        cell.FullRayNum = 100;
        cell.UsedRayNum = 60;
        s.m_DebugStatistics.push_back(cell);
    }
    SimpleDebugStatistics sum;
    s.GetSimpleDebugStatistics(sum);
    // The second call into the same record shows which fields add up and which are overwritten:
    // times and ray counts double (2 cells x 2 calls x 10,000,000 = 40,000,000), while the cell,
    // object and mesh counts stay as they were.
    s.GetSimpleDebugStatistics(sum);
    EXPECT_EQ(sum.CellCount, 2);
    EXPECT_EQ(sum.TotalObjCount, 9);
    EXPECT_EQ(sum.TotalMeshCount, 4);
    EXPECT_EQ(sum.SampleTime, 40'000'000);
    EXPECT_EQ(sum.RaycastTime, 20'000'000);
    EXPECT_EQ(sum.FullRayNum, 400);
    EXPECT_EQ(sum.UsedRayNum, 240);
    EXPECT_TRUE(sum.Vilid);
    // The bake time is sampling plus raycasting, 4 s + 2 s = 6 s, and the shares are taken of that
    // sum: 4 / 6 = 66.67 %.
    EXPECT_EQ(sum.ToString(), "BakeTime:6.00\nSampleTime:4.00--66.67%\nRaycastTime:2.00--33.33%");

    sum.Reset();
    EXPECT_TRUE(sum.Vilid);
    EXPECT_EQ(sum.SampleTime, 0);
    EXPECT_EQ(sum.ToString(), "BakeTime:0.00\nSampleTime:0.00--0.00%\nRaycastTime:0.00--0.00%");

    // The capture must exist before the call that logs. OnBakeFinished reports 3 s, the plain sum
    // over both cells, so nothing from the doubled record above leaks in.
    Platform::LogCapture log;
    s.OnBakeFinished();
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Info, "BakeTime:3.00\nSampleTime:2.00--66.67%"));
    // The leading "%" and line break show that the graph follows the summary in the same message.
    // Neither cell was given a culling percentage, so both land in the first bin.
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Info, "%\nculling percent :\n0.00% ~ 5.00%--(100.00%)"));
}

TEST(CellStatistics, PercentagesNeverNaN) {
    CellStatistics cell(3, 7, 10, CustomBounds({0, 0, 0}, {2, 2, 2}));
    EXPECT_EQ(cell.CellIndex, 3);
    EXPECT_EQ(cell.TotalObjCount, 10);
    // Objects culled by distance leave both sides of the fraction: (6 - 2) / (10 - 2) = 0.5. The
    // bake time is 3 + 4 = 7.
    cell.CullingObjCount = 6;
    cell.DistanceCullingObjCount = 2;
    cell.SampleTime = 3;
    cell.RaycastTime = 4;
    cell.OnCellBaked();
    EXPECT_EQ(cell.BakeTime, 7);
    EXPECT_FLOAT_EQ(cell.CullingPercent, 0.5f);

    // With all ten objects culled by distance the divisor is 10 - 10 = 0, and the result must be
    // exactly 0.
    cell.DistanceCullingObjCount = 10;
    cell.OnCellBaked();
    EXPECT_EQ(cell.CullingPercent, 0.0f);
    EXPECT_EQ(CellStatistics::GetCullPercent(5, 5, 5), 0.0f);
    EXPECT_FLOAT_EQ(CellStatistics::GetCullPercent(5, 1, 9), 0.5f);

    cell.DistanceCullingObjCount = 2;
    // The bake's formula would give (6 - 2) / (8 - 2) = 0.67 here. The expected 0.5 matches 4 / 8,
    // with the full total as divisor, so the two paths are not interchangeable.
    cell.OnCellLoaded(1, 8, 2, 2.2f);
    EXPECT_EQ(cell.TotalObjCount, 8);
    EXPECT_FLOAT_EQ(cell.CullingPercent, 0.5f);
    cell.OnCellLoaded(1, 0, 2, 2.2f);
    EXPECT_EQ(cell.CullingPercent, 0.0f);

    PrecomputedVisibilityStatistics asset = WithPercents({0.3f, 0.3f});
    asset.m_DebugStatistics[1].CullingObjCount = 4;
    // Loading works the percentages out again: the stored 0.3 is replaced by 0, and both cells
    // move to the first bin, whose share becomes 1.
    asset.OnLoaded(); // TotalObjCount 0
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(asset.m_DebugStatistics[i].CellIndex, static_cast<int>(i));
        EXPECT_EQ(asset.m_DebugStatistics[i].CullingPercent, 0.0f);
    }
    EXPECT_FLOAT_EQ(asset.PercentGraph[0].PercentValues[0], 1.0f);
    asset.TotalObjCount = 8;
    asset.OnLoaded();
    EXPECT_FLOAT_EQ(asset.m_DebugStatistics[1].CullingPercent, 0.5f);
    EXPECT_EQ(asset.PercentGraph[2].PercentValues.size(), 5u);
}

TEST(CellStatistics, VisibilityBitsAndDistanceList) {
    CellStatistics cell;
    EXPECT_EQ(cell.CalculateVisibleObjCount(70), 70); // no bits: all visible
    // Each word holds 64 objects, lowest bit first: 0b101 marks objects 0 and 2, and bit 0 of the
    // second word marks object 64.
    cell.m_VisibilityDatas = std::vector<std::uint64_t>{0b101, 1};
    EXPECT_TRUE(cell.IsVisible(0));
    EXPECT_FALSE(cell.IsVisible(1));
    EXPECT_TRUE(cell.IsVisible(64));
    EXPECT_EQ(cell.CalculateVisibleObjCount(64), 2);
    // Two words cover 128 objects. Those from 128 to 199 have no bit and are not counted, unlike
    // the case without bits, where all count as visible.
    EXPECT_EQ(cell.CalculateVisibleObjCount(200), 3);
    cell.m_DistanceCullObjects = {4, 9};
    EXPECT_TRUE(cell.IsDistanceCulled(9));
    EXPECT_FALSE(cell.IsDistanceCulled(5));
}
