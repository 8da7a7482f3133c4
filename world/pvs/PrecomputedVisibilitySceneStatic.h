// world/pvs/PrecomputedVisibilitySceneStatic.h
//
// PrecomputedVisibilitySceneStatic — a whole grid base file decoded column group by column group, at most 20
// non-empty groups per LoadAsync call (empty groups do not count), then held in full; updates are ignored until
// every group is decoded, and then follow the shared show/hide protocol. A group that cannot be read ends the
// decoding with the error logged: the scene then stays not Loaded.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "world/pvs/PVSFiles.h"
#include "world/pvs/PrecomputedVisibilityCellRunTime.h"
#include "world/pvs/VisibilityDiff.h"

namespace PVS {

class PrecomputedVisibilitySceneStatic {
public:
    using Cell = PrecomputedVisibilityCellRunTime;
    static constexpr std::int32_t sMaxLoadGridCountFrame = 20;

    PrecomputedVisibilitySceneStatic(std::span<const std::uint8_t> buffer, std::int32_t blockID,
                                     std::string fileName = "grid");
    // True once every group is decoded.
    bool LoadAsync();
    bool Load(std::int32_t row, std::int32_t vol);
    void Update(Float3 position, std::span<std::int64_t> show, std::span<std::int64_t> hide, std::int32_t& showCount,
                std::int32_t& hideCount);
    void GetCulledList(std::span<std::int64_t> culledList, std::int32_t& culledCount);
    void OnExit();
    void Unload();

    bool Loaded() const { return m_Loaded; }
    bool IsActive = false;
    std::int32_t BlockID;
    std::int32_t CullingObjCount() const { return m_Info.n; }
    const Cell* CurrentCell() const { return m_CurrentCell; }

private:
    const Cell* FindCell(Float3 position);
    bool InOcclusionArea(std::int32_t x, std::int32_t z) const {
        return x >= 0 && x < m_Info.xCount && z >= 0 && z < m_Info.zCount;
    }

    std::vector<std::uint8_t> m_Bytes;
    std::unique_ptr<PVSByteReader> m_BinaryReader;
    GridBaseInfo m_Info;
    bool m_Loaded = false;
    bool m_Failed = false;
    std::vector<std::vector<std::unique_ptr<Cell>>> m_AllCells;
    const Cell* m_CurrentCell = nullptr;
    std::int32_t m_XPos = -1, m_ZPos = -1, m_YPos = -1;
    LastCell m_Last;
    std::vector<std::int32_t> changedVisibilityIds;
    std::unique_ptr<bool[]> m_Visible;
    std::int32_t m_GridCount = 0;
    std::int32_t m_LoadingGrid = 0;
    std::int32_t m_LoadedGridFrame = 0;
};

} // namespace PVS
