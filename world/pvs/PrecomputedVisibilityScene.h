// world/pvs/PrecomputedVisibilityScene.h
//
// PrecomputedVisibilityScene of T — one grid base file held in memory, T the cell class (client or server record).
// Only the 3 x 3 columns around the viewer are decoded, on demand, by seeking to each column's group; arrays and
// cells are pooled, and every column left behind (also on OnExit) goes back to the pools. Each Update reports the
// show and hide lists of the shared protocol. A column whose group cannot be read is logged and stays empty; a
// base file that cannot be read leaves a scene that ignores updates.
// Threads: main thread only.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "world/pvs/PVSFiles.h"
#include "world/pvs/PVSLog.h"
#include "world/pvs/PrecomputedVisibilityCellRunTime.h"
#include "world/pvs/PrecomputedVisibilityUtils.h"
#include "world/pvs/VisibilityDiff.h"

namespace PVS {

// A stack of owned cells for one column: slots 0 to m_Count - 1 are filled. The slot vector is
// sized once, so an array that goes through the pool needs no new memory.
template <class T> class FixedCellArray {
public:
    explicit FixedCellArray(std::int32_t capacity) : m_Capacity(capacity) { m_Elements.resize(std::size_t(capacity)); }
    // The pointer comes by reference so that a refused cell stays with the caller, which puts it
    // back in its pool.
    bool Add(std::unique_ptr<T>& item) {
        if (m_Count >= m_Capacity)
            return false;
        m_Elements[std::size_t(m_Count++)] = std::move(item);
        return true;
    }
    std::int32_t Count() const { return m_Count; }
    T* At(std::int32_t i) const { return m_Elements[std::size_t(i)].get(); }
    std::unique_ptr<T> TakeLast() { return std::move(m_Elements[std::size_t(--m_Count)]); }

private:
    std::int32_t m_Count = 0;
    std::int32_t m_Capacity;
    std::vector<std::unique_ptr<T>> m_Elements;
};

// Update drives the scene: it remembers the old cell, moves the decoded neighbourhood with
// UpdateGrid, finds the new cell and has the two compared. The column table owns the cells in use
// and the pools own the spare ones, so a cell is in one place at a time.
template <class T> class PrecomputedVisibilityScene {
public:
    static constexpr std::int32_t kMaxGridCount = 9;
    static constexpr std::int32_t kMaxCellPerGrid = 10;
    static constexpr std::int32_t kPreBuildCellCount = 100;

    PrecomputedVisibilityScene(std::span<const std::uint8_t> buffer, std::int32_t blockID,
                               std::string fileName = "grid")
        : PrecomputedVisibilityScene(std::vector<std::uint8_t>(buffer.begin(), buffer.end()), blockID,
                                     std::move(fileName)) {}
    // Takes the file's bytes over instead of copying them (the scene keeps them for seeking).
    PrecomputedVisibilityScene(std::vector<std::uint8_t>&& buffer, std::int32_t blockID, std::string fileName = "grid")
        : BlockID(blockID), m_Bytes(std::move(buffer)), m_BinaryReader(m_Bytes, std::move(fileName)) {
        for (int i = 0; i < kMaxGridCount; ++i)
            m_CellArrayPool.push_back(std::make_unique<FixedCellArray<T>>(kMaxCellPerGrid));
        try {
            m_Info = ReadGridBaseInfo(m_BinaryReader);
            changedVisibilityIds.assign(std::size_t(m_Info.n), 0);
            m_Visible = std::make_unique<bool[]>(std::size_t(m_Info.n));
            m_Last.bits = PrecomputedVisibilityUtils::AllocBitArray(m_Info.n);
            m_AllCells.resize(m_Info.cellReadOffset.size());
            // Set last: a throw in any step above leaves it false, and Update then reports empty
            // lists.
            Loaded = true;
        } catch (const std::exception& e) {
            PVSLog::Error(e.what());
        }
    }

    bool Loaded = false;
    bool IsActive = false;
    std::int32_t BlockID;

    const std::vector<std::int64_t>& ManifestIds() const { return m_Info.manifestIds; }
    std::int32_t CullingObjCount() const { return m_Info.n; }
    const T* CurrentCell() const { return m_CurrentCell; }
    // The current column (-1, -1 before the first valid one and after OnExit) and the cell's index inside it.
    std::int32_t XPos() const { return m_XPos; }
    std::int32_t ZPos() const { return m_ZPos; }
    std::int32_t YPos() const { return m_YPos; }
    // Column table, z-major; empty where a column is not decoded.
    const std::vector<std::unique_ptr<FixedCellArray<T>>>& AllCells() const { return m_AllCells; }
    // Decoded cells of a column (0 when it is not decoded).
    std::int32_t DecodedCells(std::int32_t x, std::int32_t z) const {
        const auto& a = m_AllCells[Column(x, z)];
        return a ? a->Count() : 0;
    }
    std::size_t PooledCells() const { return m_CellPool.size(); }

    bool InOcclusionArea(std::int32_t x, std::int32_t z) const {
        return x >= 0 && x < m_Info.xCount && z >= 0 && z < m_Info.zCount;
    }

    void Update(Float3 position, std::vector<std::int64_t>& show, std::vector<std::int64_t>& hide) {
        // Each list gets room for all n items before the diff fills it and is cut to the reported
        // count afterwards; earlier contents are lost.
        show.resize(std::size_t(m_Info.n));
        hide.resize(std::size_t(m_Info.n));
        std::int32_t sc = 0, hc = 0;
        Update(position, show, hide, sc, hc);
        show.resize(std::size_t(sc));
        hide.resize(std::size_t(hc));
    }

    void Update(Float3 position, std::span<std::int64_t> show, std::span<std::int64_t> hide, std::int32_t& showCount,
                std::int32_t& hideCount) {
        showCount = hideCount = 0;
        if (!Loaded)
            return;
        // Must come before UpdateGrid, which changes the column position and may recycle the old
        // cell, whose array Decode can then fill with another cell's bits.
        m_Last.Begin(m_CurrentCell ? m_CurrentCell->VisibilityData() : nullptr, m_XPos, m_YPos, m_ZPos);
        UpdateGrid(position);
        m_CurrentCell = FindCell(position);
        ComputeVisibilityDiff(
            m_Last.Bits(), m_Last.flag == 1, m_CurrentCell ? m_CurrentCell->VisibilityData() : nullptr,
            m_Last.Is(m_XPos, m_YPos, m_ZPos), m_Info.manifestIds,
            {changedVisibilityIds, {m_Visible.get(), std::size_t(m_Info.n)}}, {show, showCount, hide, hideCount});
    }

    void GetCulledList(std::vector<std::int64_t>& culledList) {
        std::vector<std::int64_t> out(std::size_t(m_Info.n));
        std::int32_t n = 0;
        GetCulledList(out, n);
        // Appends to the caller's list, unlike Update, which replaces it.
        culledList.insert(culledList.end(), out.begin(), out.begin() + n);
    }
    void GetCulledList(std::span<std::int64_t> culledList, std::int32_t& culledCount) {
        CulledManifestIds(m_CurrentCell ? m_CurrentCell->VisibilityData() : nullptr, m_Info.manifestIds,
                          changedVisibilityIds, culledList, culledCount);
    }

    void CacheVisibility(const std::vector<std::uint64_t>& bits) {
        std::copy_n(bits.begin(), std::min(bits.size(), m_Last.bits.size()), m_Last.bits.begin());
    }

    // Recycles the decoded neighbourhood (nothing is left behind in the column table) and forgets the cell.
    void OnExit() {
        // oldGrids lists the columns of the current neighbourhood; one that failed to decode has
        // an empty slot, and Recycle passes over it.
        for (std::int32_t i = 0; i < numOldGrid; ++i)
            Recycle(oldGrids[std::size_t(i)]);
        numOldGrid = 0;
        // Without this reset, UpdateGrid would take the same column as already decoded and return
        // early.
        m_XPos = m_ZPos = -1;
        m_CurrentCell = nullptr;
    }

    void Unload() {
        // OnExit indexes the column table, so it runs before that table is cleared.
        OnExit();
        m_AllCells.clear();
        m_CellArrayPool.clear();
        m_CellPool.clear();
        Loaded = false;
    }

private:
    struct Coord {
        std::int32_t x = 0, z = 0;
        friend bool operator==(Coord, Coord) = default;
    };
    std::size_t Column(std::int32_t x, std::int32_t z) const {
        // With 5 columns in x, column (2, 3) has index 3 x 5 + 2 = 17.
        return std::size_t(z) * std::size_t(m_Info.xCount) + std::size_t(x);
    }

    const T* FindCell(Float3 position) {
        // The column comes from the last UpdateGrid, not from position: outside the grid, the
        // search stays in the last valid column, and the box test decides.
        if (!Loaded || !InOcclusionArea(m_XPos, m_ZPos))
            return nullptr;
        const auto& cells = m_AllCells[Column(m_XPos, m_ZPos)];
        if (!cells)
            return nullptr;
        for (std::int32_t y = 0; y < cells->Count(); ++y)
            if (cells->At(y)->Bounds().Contains(position)) {
                m_YPos = y;
                return cells->At(y);
            }
        return nullptr;
    }

    void Recycle(Coord c) {
        auto& cells = m_AllCells[Column(c.x, c.z)];
        if (!cells)
            return;
        while (cells->Count() > 0)
            m_CellPool.push_back(cells->TakeLast());
        // The array is empty by now, and moving it out leaves the slot null, which marks the
        // column as not decoded.
        m_CellArrayPool.push_back(std::move(cells));
    }

    void Decode(Coord c) {
        auto& slot = m_AllCells[Column(c.x, c.z)];
        if (slot)
            return;
        // The column is built here and reaches the table only once its whole group is read, so
        // FindCell never sees half a column.
        std::unique_ptr<FixedCellArray<T>> cells;
        if (!m_CellArrayPool.empty()) {
            cells = std::move(m_CellArrayPool.front());
            m_CellArrayPool.pop_front();
        } else {
            cells = std::make_unique<FixedCellArray<T>>(kMaxCellPerGrid);
        }
        try {
            m_BinaryReader.Seek(std::uint64_t(m_Info.cellReadOffset[Column(c.x, c.z)]), "column offset table");
            for (int count = m_BinaryReader.U8("cell group count"); count > 0; --count) {
                std::unique_ptr<T> cell;
                if (!m_CellPool.empty()) {
                    cell = std::move(m_CellPool.back());
                    m_CellPool.pop_back();
                } else {
                    cell = std::make_unique<T>();
                    // Read needs the array in place; a pooled cell still has its own from its
                    // first use.
                    cell->InitVisibilityData(m_Info.n);
                }
                cell->Read(m_BinaryReader, m_Info.cellSize);
                if (!cells->Add(cell))
                    m_CellPool.push_back(std::move(cell)); // past the 10 kept per column
            }
        } catch (const std::exception& e) {
            PVSLog::Error(e.what());
            // Cells already read go back to the pool, and the one that failed is destroyed with
            // its pointer. The column is not tried again until it has left the neighbourhood and
            // returned.
            while (cells->Count() > 0)
                m_CellPool.push_back(cells->TakeLast());
            m_CellArrayPool.push_back(std::move(cells));
            return;
        }
        slot = std::move(cells);
    }

    void UpdateGrid(Float3 position) {
        const auto x = ColumnOf(position.x, m_Info.startX, m_Info.cellSize);
        const auto z = ColumnOf(position.z, m_Info.startZ, m_Info.cellSize);
        if (!InOcclusionArea(x, z) || (x == m_XPos && z == m_ZPos))
            return;
        m_XPos = x;
        m_ZPos = z;
        numNewGrid = 0;
        // At most 9 columns pass; at corner (0, 0) of a larger grid only 4 do: (0, 0), (1, 0), (0,
        // 1) and (1, 1).
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx)
                if (InOcclusionArea(x + dx, z + dz))
                    newGrids[std::size_t(numNewGrid++)] = {x + dx, z + dz};
        // Only the first n entries count; later ones are left over from earlier positions.
        const auto in = [](const std::array<Coord, 10>& list, std::int32_t n, Coord c) {
            return std::find(list.begin(), list.begin() + n, c) != list.begin() + n;
        };
        // Recycling comes first, so that the decoding below can reuse those arrays and cells. A
        // step from x = 4 to 5 well inside the grid gives back the three columns at x = 3, reads
        // the three at x = 6 and keeps six.
        for (std::int32_t i = 0; i < numOldGrid; ++i)
            if (!in(newGrids, numNewGrid, oldGrids[std::size_t(i)]))
                Recycle(oldGrids[std::size_t(i)]);
        for (std::int32_t i = 0; i < numNewGrid; ++i)
            if (!in(oldGrids, numOldGrid, newGrids[std::size_t(i)]))
                Decode(newGrids[std::size_t(i)]);
        oldGrids = newGrids;
        numOldGrid = numNewGrid;
        numNewGrid = 0;
    }

    // Declared before the reader, which is built over these bytes and so needs them initialised
    // first.
    std::vector<std::uint8_t> m_Bytes;
    PVSByteReader m_BinaryReader;
    GridBaseInfo m_Info;
    std::vector<std::unique_ptr<FixedCellArray<T>>> m_AllCells;
    std::deque<std::unique_ptr<FixedCellArray<T>>> m_CellArrayPool;
    std::vector<std::unique_ptr<T>> m_CellPool;
    // Points into the column table without owning the cell; Update sets it anew after UpdateGrid,
    // which may have recycled it.
    const T* m_CurrentCell = nullptr;
    std::int32_t m_XPos = -1, m_ZPos = -1, m_YPos = -1;
    LastCell m_Last;
    std::int32_t numOldGrid = 0, numNewGrid = 0;
    std::array<Coord, 10> oldGrids{}, newGrids{};
    std::vector<std::int32_t> changedVisibilityIds;
    // A plain bool array, since a vector of bool packs its bits and cannot be viewed as a span of
    // bool.
    std::unique_ptr<bool[]> m_Visible;
};

} // namespace PVS
