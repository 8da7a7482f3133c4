// world-bake/pvs/PrecomputedVisibilityStatistics.h
//
// The bake's statistics: one CellStatistics per cell (culled and distance-culled object counts, ray counts, times
// in ticks of 100 ns, the cell's visibility bits), a summary and three histograms of the cells' culling
// percentages (bins of 5 %, 10 % and 20 %). Every percentage over zero objects, and every share of a zero total
// time, is 0 %, never NaN or infinity. Texts use two decimals.
// Threads: plain values.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/SettingsAsset.h"
#include "world/pvs/CullingObject.h"

namespace PVS {

class CellStatistics {
public:
    std::int32_t CellIndex = 0;
    std::int32_t CullingObjCount = 0;
    std::int32_t DistanceCullingObjCount = 0;
    float CullingPercent = 0;
    std::int32_t TotalObjCount = 0;
    std::int64_t FullRayNum = 0;
    std::int64_t UsedRayNum = 0;
    std::int64_t BakeTime = 0;
    std::int64_t SampleTime = 0;
    std::int64_t RaycastTime = 0;
    CustomBounds m_Bounds;
    std::optional<std::vector<std::uint64_t>> m_VisibilityDatas;
    std::vector<std::int32_t> m_DistanceCullObjects;

    CellStatistics() = default;
    // `meshCount` is not kept.
    CellStatistics(std::int32_t index, std::int32_t meshCount, std::int32_t objCount, CustomBounds bounds);

    bool IsDistanceCulled(std::int32_t visibilityId) const;
    void OnCellBaked();
    // (cull - dist) / (total - dist), or 0 when dist >= total.
    static float GetCullPercent(std::int32_t cullNum, std::int32_t disCullNum, std::int32_t totalNum);
    void OnCellLoaded(std::int32_t meshCount, std::int32_t objCount, float cellSize, float celllHeight);
    std::int32_t CalculateVisibleObjCount(std::int32_t maxObjIndex) const;
    // The id's bit; true when the cell has no bits.
    bool IsVisible(std::int32_t visibility_id) const;
};

struct CullPercentGraph {
    std::vector<float> PercentValues;
    std::vector<std::string> RangeNames;
    // "culling percent :" and a line per bin name.
    std::string ToString() const;
};

struct CustomRange {
    float min = 0;
    float max = 0;
};

struct SimpleDebugStatistics {
    std::int32_t CellCount = 0;
    std::int32_t TotalObjCount = 0;
    std::int32_t TotalMeshCount = 0;
    std::int64_t FullRayNum = 0;
    std::int64_t UsedRayNum = 0;
    std::int64_t RaycastTime = 0;
    std::int64_t SampleTime = 0;
    bool Vilid = false;

    // Counts and times 0; Vilid stays.
    void Reset();
    // "BakeTime:..\nSampleTime:..--..%\nRaycastTime:..--..%", seconds and shares of the total.
    std::string ToString() const;
};

class PrecomputedVisibilityStatistics : public Platform::SettingsAsset {
public:
    static constexpr int kGraphBinWidths[3] = {5, 10, 20};

    float CellSize = 0;
    float CellHeight = 0;
    std::int32_t TotalObjCount = 0;
    std::int32_t TotalMeshCount = 0;
    std::vector<CellStatistics> m_DebugStatistics;
    std::array<CullPercentGraph, 3> PercentGraph;
    SimpleDebugStatistics SimpleStatistics;

    PrecomputedVisibilityStatistics() : SettingsAsset("PrecomputedVisibilityStatistics") {}

    // The three graphs and the summary, then logs the summary and the 5 % graph.
    void OnBakeFinished();
    // Renumbers the cells, recomputes their percentages over the asset's object count, the graphs and the summary.
    void OnLoaded();
    // Bins of `numCube` percent ([i w, i w + w), the last one closed); values outside every bin are not counted.
    void CreateGraph(int numCube, std::vector<float>& outPercent, std::vector<std::string>& outNames) const;
    // Adds into `inputStatistics` (not zeroed first) and marks it filled.
    void GetSimpleDebugStatistics(SimpleDebugStatistics& inputStatistics) const;

private:
    void MakeGraphs();
};

} // namespace PVS
