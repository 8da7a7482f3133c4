// world-bake/pvs/PrecomputedVisibilityStatistics.cpp
#include "world-bake/pvs/PrecomputedVisibilityStatistics.h"

#include <algorithm>
#include <cstdio>

#include "platform/log/Log.h"
#include "world/pvs/PrecomputedVisibilityUtils.h"

namespace PVS {
namespace {

// Turns the counters of baked cells into culling shares, histograms and timing totals. OnCellBaked
// sets a cell's share after a bake and OnLoaded recomputes it for all cells after loading.
// OnBakeFinished and OnLoaded both go through MakeGraphs, where CreateGraph sorts the cells by
// CullingPercent, so the shares must be set before it runs. Shares are fractions of 1 and become
// percents only in text.
std::string F2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// A share of a count, 0 for no objects.
float Share(std::int32_t part, std::int32_t whole) {
    // Both counts are converted first, since integer division would turn 1 of 4 into 0 instead of
    // 0.25.
    return whole == 0 ? 0.0f : static_cast<float>(part) / static_cast<float>(whole);
}

} // namespace

CellStatistics::CellStatistics(std::int32_t index, std::int32_t /*meshCount*/, std::int32_t objCount,
                               CustomBounds bounds)
    : CellIndex(index), TotalObjCount(objCount), m_Bounds(bounds) {}

bool CellStatistics::IsDistanceCulled(std::int32_t visibilityId) const {
    return std::find(m_DistanceCullObjects.begin(), m_DistanceCullObjects.end(), visibilityId) !=
           m_DistanceCullObjects.end();
}

// Reads the times and counts as they stand, so they must be final before this call.
void CellStatistics::OnCellBaked() {
    BakeTime = SampleTime + RaycastTime;
    CullingPercent = GetCullPercent(CullingObjCount, DistanceCullingObjCount, TotalObjCount);
}

float CellStatistics::GetCullPercent(std::int32_t cullNum, std::int32_t disCullNum, std::int32_t totalNum) {
    // Objects culled by distance leave both counts: 60 culled, 20 of them by distance, out of 100
    // gives 40 / 80 = 0.5. The test keeps the divisor above zero.
    return disCullNum < totalNum ? Share(cullNum - disCullNum, totalNum - disCullNum) : 0.0f;
}

void CellStatistics::OnCellLoaded(std::int32_t /*meshCount*/, std::int32_t objCount, float /*cellSize*/,
                                  float /*celllHeight*/) {
    TotalObjCount = objCount;
    // Divides by the full object count, unlike GetCullPercent: the same 60, 20 and 100 give 0.4
    // here.
    CullingPercent = Share(CullingObjCount - DistanceCullingObjCount, objCount);
}

std::int32_t CellStatistics::CalculateVisibleObjCount(std::int32_t maxObjIndex) const {
    std::int32_t count = 0;
    // Ids run from 0 to maxObjIndex - 1; without visibility data the result is maxObjIndex itself.
    for (std::int32_t id = 0; id < maxObjIndex; ++id)
        count += IsVisible(id) ? 1 : 0;
    return count;
}

bool CellStatistics::IsVisible(std::int32_t visibility_id) const {
    // A cell without data counts each object as visible, and the null test also guards the
    // dereference.
    return !m_VisibilityDatas || PrecomputedVisibilityUtils::TestBitArray(*m_VisibilityDatas, visibility_id);
}

std::string CullPercentGraph::ToString() const {
    std::string text = "culling percent :";
    // The names suffice, because CreateGraph writes each bin's share of cells into its label.
    for (const auto& name : RangeNames)
        text += "\n" + name;
    return text;
}

void SimpleDebugStatistics::Reset() {
    CellCount = TotalObjCount = TotalMeshCount = 0;
    FullRayNum = UsedRayNum = RaycastTime = SampleTime = 0;
}

std::string SimpleDebugStatistics::ToString() const {
    // A stored value of 25000000 prints as 2.50.
    const double sample = static_cast<double>(SampleTime) / 1e7;
    const double raycast = static_cast<double>(RaycastTime) / 1e7;
    const double total = sample + raycast;
    // With a total of zero the shares are 0 instead of a division by zero; times of 3 and 1 give
    // 75 and 25 percent.
    const auto percent = [total](double part) { return total == 0 ? 0.0 : part * 100 / total; };
    return "BakeTime:" + F2(total) + "\nSampleTime:" + F2(sample) + "--" + F2(percent(sample)) + "%" +
           "\nRaycastTime:" + F2(raycast) + "--" + F2(percent(raycast)) + "%";
}

void PrecomputedVisibilityStatistics::CreateGraph(int numCube, std::vector<float>& outPercent,
                                                  std::vector<std::string>& outNames) const {
    outPercent.clear();
    outNames.clear();
    if (numCube <= 0)
        return;
    // `numCube` is the bin width in percent: 10 gives 10 bins, and more than 100 gives none,
    // leaving both lists empty.
    const int bins = 100 / numCube;
    std::vector<int> counts(static_cast<std::size_t>(bins), 0);
    // Bounds in double from whole percents, so the last bin ends at exactly 1.
    const auto lower = [numCube](int i) { return static_cast<double>(i) * numCube / 100.0; };
    for (const auto& cell : m_DebugStatistics) {
        const double value = cell.CullingPercent;
        for (int i = 0; i < bins; ++i) {
            const bool last = i == bins - 1;
            // A bin takes its lower bound but not its upper one, except the last: at width 10 a
            // share of 0.5 goes to bin 5, and 1.0 to bin 9.
            if (value >= lower(i) && (value < lower(i + 1) || (last && value <= lower(i + 1)))) {
                ++counts[static_cast<std::size_t>(i)];
                break;
            }
        }
    }
    for (int i = 0; i < bins; ++i) {
        const float value = m_DebugStatistics.empty() ? 0.0f
                                                      : static_cast<float>(counts[static_cast<std::size_t>(i)]) /
                                                            static_cast<float>(m_DebugStatistics.size());
        outPercent.push_back(value);
        // One cell of four in the last bin of width 10 reads "90.00% ~ 100.00%--(25.00%)".
        outNames.push_back(F2(lower(i) * 100) + "% ~ " + F2(lower(i + 1) * 100) + "%" + "--(" +
                           F2(static_cast<double>(value) * 100) + "%)");
    }
}

void PrecomputedVisibilityStatistics::GetSimpleDebugStatistics(SimpleDebugStatistics& s) const {
    s.CellCount = static_cast<std::int32_t>(m_DebugStatistics.size());
    s.TotalObjCount = TotalObjCount;
    s.TotalMeshCount = TotalMeshCount;
    for (const auto& cell : m_DebugStatistics) {
        s.SampleTime += cell.SampleTime;
        s.RaycastTime += cell.RaycastTime;
        s.FullRayNum += cell.FullRayNum;
        s.UsedRayNum += cell.UsedRayNum;
    }
    s.Vilid = true;
}

void PrecomputedVisibilityStatistics::MakeGraphs() {
    // Widths and graphs are paired by index, so kGraphBinWidths needs an entry for each graph.
    for (std::size_t g = 0; g < PercentGraph.size(); ++g)
        CreateGraph(kGraphBinWidths[g], PercentGraph[g].PercentValues, PercentGraph[g].RangeNames);
    GetSimpleDebugStatistics(SimpleStatistics);
}

void PrecomputedVisibilityStatistics::OnBakeFinished() {
    MakeGraphs();
    Platform::Log::Info(SimpleStatistics.ToString() + "\n" + PercentGraph[0].ToString());
}

void PrecomputedVisibilityStatistics::OnLoaded() {
    for (std::size_t i = 0; i < m_DebugStatistics.size(); ++i) {
        auto& cell = m_DebugStatistics[i];
        // The position in the list is the cell's index, so the order of m_DebugStatistics matters.
        cell.CellIndex = static_cast<std::int32_t>(i);
        cell.TotalObjCount = TotalObjCount;
        cell.CullingPercent = Share(cell.CullingObjCount - cell.DistanceCullingObjCount, TotalObjCount);
    }
    // Has to follow the loop, which sets the shares that the graphs count.
    MakeGraphs();
}

} // namespace PVS
