/*
 * Decodes a private copy of a grid base file into cells and reports, for a viewer position, which
 * manifest ids to show and hide. The constructor reads the header and sizes the tables; LoadAsync
 * then calls Load for one column group after another until m_Loaded is set. From then on Update
 * snapshots the old cell, finds the new one and passes both to ComputeVisibilityDiff. A read error
 * sets m_Failed, which stops LoadAsync from trying again.
 */
#include "world/pvs/PrecomputedVisibilitySceneStatic.h"

#include <algorithm>

#include "world/pvs/PVSLog.h"
#include "world/pvs/PrecomputedVisibilityUtils.h"
#include "world/pvs/VisibilityDiff.h"

namespace PVS {

PrecomputedVisibilitySceneStatic::PrecomputedVisibilitySceneStatic(std::span<const std::uint8_t> buffer,
                                                                   std::int32_t blockID, std::string fileName)
    : BlockID(blockID), m_Bytes(buffer.begin(), buffer.end()) {
    try {
        m_BinaryReader = std::make_unique<PVSByteReader>(m_Bytes, std::move(fileName));
        m_Info = ReadGridBaseInfo(*m_BinaryReader);
        m_GridCount = m_Info.xCount * m_Info.zCount; // bounded by the offset table's bytes
        m_AllCells.resize(std::size_t(m_GridCount));
        changedVisibilityIds.assign(std::size_t(m_Info.n), 0);
        m_Visible = std::make_unique<bool[]>(std::size_t(m_Info.n));
        m_Last.bits = PrecomputedVisibilityUtils::AllocBitArray(m_Info.n);
    } catch (const std::exception& e) {
        PVSLog::Error(e.what());
        m_Failed = true;
        m_BinaryReader.reset();
    }
}

bool PrecomputedVisibilitySceneStatic::Load(std::int32_t row, std::int32_t vol) {
    const std::int32_t count = m_BinaryReader->U8("cell group count");
    // Groups are stored row by row: with xCount 4, group 6 arrives as row 1, vol 2 and lands at 1
    // * 4 + 2 = 6.
    auto& cells = m_AllCells[std::size_t(row) * std::size_t(m_Info.xCount) + std::size_t(vol)];
    cells.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        auto cell = std::make_unique<Cell>();
        cell->InitVisibilityData(m_Info.n);
        cell->Read(*m_BinaryReader, m_Info.cellSize);
        cells.push_back(std::move(cell));
    }
    return count > 0;
}

bool PrecomputedVisibilitySceneStatic::LoadAsync() {
    if (m_Loaded || m_Failed)
        return m_Loaded;
    try {
        while (m_LoadingGrid < m_GridCount) {
            const bool any = Load(m_LoadingGrid / m_Info.xCount, m_LoadingGrid % m_Info.xCount);
            ++m_LoadingGrid;
            // m_LoadingGrid has already moved on, so the next call resumes at the following group.
            // With exactly 20 non-empty groups the first call returns false and the second one
            // only finishes up.
            if (any && ++m_LoadedGridFrame >= sMaxLoadGridCountFrame) {
                m_LoadedGridFrame = 0;
                return false;
            }
        }
    } catch (const std::exception& e) {
        PVSLog::Error(e.what());
        m_Failed = true;
        m_AllCells.clear();
        m_BinaryReader.reset();
        return false;
    }
    m_BinaryReader.reset();
    m_Bytes.clear();
    m_Bytes.shrink_to_fit();
    m_Loaded = true;
    return true;
}

const PrecomputedVisibilityCellRunTime* PrecomputedVisibilitySceneStatic::FindCell(Float3 position) {
    // The column comes from m_XPos and m_ZPos, which Update must set first; position only picks
    // the cell within that column.
    if (!m_Loaded || !InOcclusionArea(m_XPos, m_ZPos))
        return nullptr;
    const auto& cells = m_AllCells[std::size_t(m_ZPos) * std::size_t(m_Info.xCount) + std::size_t(m_XPos)];
    for (std::size_t y = 0; y < cells.size(); ++y)
        if (cells[y]->Bounds().Contains(position)) {
            m_YPos = static_cast<std::int32_t>(y);
            return cells[y].get();
        }
    return nullptr;
}

void PrecomputedVisibilitySceneStatic::Update(Float3 position, std::span<std::int64_t> show,
                                              std::span<std::int64_t> hide, std::int32_t& showCount,
                                              std::int32_t& hideCount) {
    showCount = hideCount = 0;
    if (!m_Loaded)
        return;
    // Runs before the indices move, so the old cell's bits are cached under the old cell's
    // indices.
    m_Last.Begin(m_CurrentCell ? m_CurrentCell->VisibilityData() : nullptr, m_XPos, m_YPos, m_ZPos);
    const auto x = ColumnOf(position.x, m_Info.startX, m_Info.cellSize);
    const auto z = ColumnOf(position.z, m_Info.startZ, m_Info.cellSize);
    if (InOcclusionArea(x, z)) {
        m_XPos = x;
        m_ZPos = z;
    }
    m_CurrentCell = FindCell(position);
    // A miss in FindCell leaves m_YPos as it was, so Is may hold without a cell; sameCell is read
    // only when there is a current cell.
    ComputeVisibilityDiff(m_Last.Bits(), m_Last.flag == 1, m_CurrentCell ? m_CurrentCell->VisibilityData() : nullptr,
                          m_Last.Is(m_XPos, m_YPos, m_ZPos), m_Info.manifestIds,
                          {changedVisibilityIds, {m_Visible.get(), std::size_t(m_Info.n)}},
                          {show, showCount, hide, hideCount});
}

// changedVisibilityIds serves as scratch here too: Update has already copied its results out to
// the caller's arrays.
void PrecomputedVisibilitySceneStatic::GetCulledList(std::span<std::int64_t> culledList, std::int32_t& culledCount) {
    CulledManifestIds(m_CurrentCell ? m_CurrentCell->VisibilityData() : nullptr, m_Info.manifestIds,
                      changedVisibilityIds, culledList, culledCount);
}

void PrecomputedVisibilitySceneStatic::OnExit() {
    m_CurrentCell = nullptr;
    m_XPos = m_ZPos = -1;
}

void PrecomputedVisibilitySceneStatic::Unload() {
    // Drops m_CurrentCell before the cells it points into are destroyed.
    OnExit();
    m_AllCells.clear();
    m_Loaded = false;
}

} // namespace PVS
