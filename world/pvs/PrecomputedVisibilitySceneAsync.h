// world/pvs/PrecomputedVisibilitySceneAsync.h
//
// PrecomputedVisibilitySceneAsync — the streaming scene the PVS manager drives: a whole-world grid whose cells
// arrive block by block from per-block files around the player, go into the column that holds their centre (at
// most 15 per column), and return to the shared cell pool when their block leaves the load radius. Each camera
// update finds the current cell and reports the show and hide lists of the shared protocol.
// When the current cell's block unloads, the current cell is cleared under the write lock before its cells go
// back to the pool, and its bits stay cached, so the next update shows what it culled (or diffs against the cell
// found then).
// The debug drawing (OnDrawGizmosCall and its block and cell colours) is not built: the engine draws no gizmos.
// Threads: everything on the main thread, except CheckVisibilitys, which another thread may call at any time: it
// reads the current cell under the read lock; the current cell is only replaced or cleared under the write lock.
#pragma once
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <span>
#include <vector>

#include "world/pvs/PVSFiles.h"
#include "world/pvs/PrecomputedVisibilityCellRunTime.h"
#include "world/pvs/VisibilityDiff.h"

namespace PVS {

class PVSAssetLoader;

enum class BlockStatus { Unloaded = 0, Loading = 1, Loaded = 2, WaitingForUnload = 3 };

class PrecomputedVisibilitySceneAsync {
public:
    using Cell = PrecomputedVisibilityCellRunTime;
    static constexpr std::int32_t NUM_MAX_CELL_PER_POS = 15;
    static constexpr const char* kTooManyCells = "try add more cells than {0} at AllCells[{1}, {2}]";

    explicit PrecomputedVisibilitySceneAsync(std::span<const std::uint8_t> buffer, std::string fileName = "base");
    ~PrecomputedVisibilitySceneAsync();

    void SetLoader(PVSAssetLoader* assetLoader);
    void UpdateCameraPos(Float3 cameraPos, std::span<std::int64_t> showlist, std::span<std::int64_t> hideList,
                         std::int32_t& showCount, std::int32_t& hideCount);
    void GetCulledList(std::span<std::int64_t> culledList, std::int32_t& culledCount);
    // For another thread: results[i] = the current cell's bit for visibilityIds[i], read under the read lock.
    void CheckVisibilitys(std::span<const std::int32_t> visibilityIds, std::span<bool> results,
                          std::int32_t checkCount);
    void UpdateBlock(Float3 pos);
    void OnLoadCell(std::span<std::unique_ptr<Cell>> cells, std::int32_t cellCount, std::int32_t loadedCount,
                    std::int32_t totalCount, std::int32_t blockIndex);
    void OnBlockLoaded(std::int32_t blockIndex);
    // The block's file came back null: the block is Unloaded again, so the next block update asks once more.
    void OnBlockLoadFailed(std::int32_t blockIndex);
    void OnExit();
    void Unload();
    static bool CheckCollision(Float3 playerPos, float radius, Float3 blockCenter, float blockSize);

    bool IsLoaded() const { return m_IsLoaded; }
    std::int32_t CullingObjCount() const { return m_CullingObjCount; }
    const std::vector<std::int64_t>& ManifestIds() const { return m_ManifestIds; }
    BlockStatus BlockState(std::int32_t xBlock, std::int32_t zBlock) const;
    std::int32_t NumCells(std::int32_t x, std::int32_t z) const;
    const Cell* CellAt(std::int32_t x, std::int32_t z, std::int32_t y) const;
    // Main thread: the current cell, or null.
    const Cell* CurrentCell() const { return m_CurrentCell; }
    const StreamingBaseInfo& Info() const { return m_Info; }
    // Cells decoded into columns since the scene was built (for the run's summary).
    std::int64_t CellsReceived() const { return m_CellsReceived; }

private:
    bool InOcclusionArea(std::int32_t x, std::int32_t z) const;
    const Cell* FindCell(Float3 position);
    void UpdateGrid(Float3 position);
    void RequestLoadBlock(std::int32_t xBlock, std::int32_t zBlock);
    void TryUnloadBlock(std::int32_t xBlock, std::int32_t zBlock);
    void UnloadBlock(std::int32_t xBlock, std::int32_t zBlock);
    std::size_t Column(std::int32_t x, std::int32_t z) const {
        return std::size_t(z) * std::size_t(m_Info.xCount) + std::size_t(x);
    }
    std::size_t BlockAt(std::int32_t x, std::int32_t z) const {
        return std::size_t(z) * std::size_t(m_Info.xBlockCount) + std::size_t(x);
    }
    void ForgetCurrentCell();
    BlockStatus* StateOf(std::int32_t blockIndex);

    StreamingBaseInfo m_Info;
    bool m_IsLoaded = false;
    std::vector<std::int64_t> m_ManifestIds;
    std::int32_t m_CullingObjCount = 0;
    std::vector<BlockStatus> m_BlockStates;
    std::vector<Float3> m_BlockCenter;
    std::vector<std::int32_t> m_NumCells;
    std::vector<std::unique_ptr<Cell>> m_AllCells; // 15 slots per column
    const Cell* m_CurrentCell = nullptr;           // replaced and cleared under m_Locker's write lock
    std::int32_t m_XGrid = -1, m_ZGrid = -1, m_YGrid = -1;
    LastCell m_Last;
    bool m_HeldLast = false; // the current cell was taken away with its block; its bits are held in m_Last
    std::vector<std::int32_t> changedVisibilityIds;
    std::unique_ptr<bool[]> visible;
    PVSAssetLoader* m_PVSAssetLoader = nullptr;
    mutable std::shared_mutex m_Locker;
    Float3 playerPos;
    Float3 m_CameraPos;
    std::int64_t m_CellsReceived = 0;
};

} // namespace PVS
