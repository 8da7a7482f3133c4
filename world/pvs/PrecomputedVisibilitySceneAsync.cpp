/*
 * Runs a streaming visibility grid: the base buffer sizes the columns and blocks, and the cells
 * themselves arrive later. UpdateBlock compares each block with the player's position and requests
 * or unloads it; the block loader answers through OnLoadCell, which files cells into columns, and
 * then OnBlockLoaded. UpdateCameraPos picks the current cell from those columns and turns the
 * change since the previous update into show and hide lists. The current cell is a bare pointer
 * into the column storage, so it has to be cleared under the write lock before its cell is
 * recycled or destroyed.
 */
#include "world/pvs/PrecomputedVisibilitySceneAsync.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "world/pvs/PVSAssetLoader.h"
#include "world/pvs/PVSLog.h"
#include "world/pvs/PrecomputeVisibilityCellPool.h"
#include "world/pvs/PrecomputedVisibilitySceneBlockLoader.h"
#include "world/pvs/PrecomputedVisibilityUtils.h"
#include "world/pvs/VisibilityDiff.h"

namespace PVS {

// A buffer that cannot be read does not throw to the caller: the error is logged and m_IsLoaded
// stays false, which makes the camera and block updates return early.
PrecomputedVisibilitySceneAsync::PrecomputedVisibilitySceneAsync(std::span<const std::uint8_t> buffer,
                                                                 std::string fileName) {
    try {
        PVSByteReader br(buffer, std::move(fileName));
        m_Info = ReadStreamingBaseInfo(br);
        m_ManifestIds = m_Info.manifestIds;
        m_CullingObjCount = m_Info.n;
        changedVisibilityIds.assign(static_cast<std::size_t>(m_Info.n), 0);
        visible = std::make_unique<bool[]>(static_cast<std::size_t>(m_Info.n));
        m_Last.bits.assign(static_cast<std::size_t>(PrecomputedVisibilityUtils::GetBitArraySize(m_Info.n)), 0);
        const std::size_t columns = std::size_t(m_Info.xCount) * std::size_t(m_Info.zCount);
        m_NumCells.assign(columns, 0);
        m_AllCells.resize(columns * NUM_MAX_CELL_PER_POS);
        const std::size_t blocks = std::size_t(m_Info.xBlockCount) * std::size_t(m_Info.zBlockCount);
        m_BlockStates.assign(blocks, BlockStatus::Unloaded);
        m_BlockCenter.resize(blocks);
        // Block centres lie half a block in from the block's low edge: with startX 0 and blockSize
        // 100, bx 2 gives 250. The height stays 0 because CheckCollision compares x and z alone.
        for (std::int32_t bz = 0; bz < m_Info.zBlockCount; ++bz)
            for (std::int32_t bx = 0; bx < m_Info.xBlockCount; ++bx)
                m_BlockCenter[BlockAt(bx, bz)] = {m_Info.startX + (float(bx) + 0.5f) * m_Info.blockSize, 0,
                                                  m_Info.startZ + (float(bz) + 0.5f) * m_Info.blockSize};
        m_IsLoaded = true;
    } catch (const std::exception& e) {
        PVSLog::Error(e.what());
        m_IsLoaded = false;
        return;
    }
    PrecomputeVisibilityCellPool::Instance().Alloc(m_CullingObjCount);
}

PrecomputedVisibilitySceneAsync::~PrecomputedVisibilitySceneAsync() {
    // Another scene may have installed itself since, and its registration must survive this
    // destructor.
    if (PrecomputedVisibilitySceneBlockLoader::Receiver() == this)
        PrecomputedVisibilitySceneBlockLoader::SetReceiver(nullptr);
}

// The loader needs the grid layout to check block files against it, so the base info must have
// been read by now. The scene becomes the receiver even when assetLoader is null.
void PrecomputedVisibilitySceneAsync::SetLoader(PVSAssetLoader* assetLoader) {
    m_PVSAssetLoader = assetLoader;
    if (assetLoader)
        assetLoader->SetCellLayout({m_Info.cellSize, m_Info.startX, m_Info.startZ, m_Info.xCount, m_Info.zCount,
                                    PrecomputedVisibilityUtils::GetBitArraySize(m_Info.n)});
    PrecomputedVisibilitySceneBlockLoader::SetReceiver(this);
}

BlockStatus PrecomputedVisibilitySceneAsync::BlockState(std::int32_t xBlock, std::int32_t zBlock) const {
    return m_BlockStates[BlockAt(xBlock, zBlock)];
}

std::int32_t PrecomputedVisibilitySceneAsync::NumCells(std::int32_t x, std::int32_t z) const {
    return m_NumCells[Column(x, z)];
}

// The slot y counts arrival order within the column, not height, and must lie in 0 to 14; a slot
// that was never filled gives null. Neither the column nor y is checked here.
const PrecomputedVisibilityCellRunTime* PrecomputedVisibilitySceneAsync::CellAt(std::int32_t x, std::int32_t z,
                                                                                std::int32_t y) const {
    return m_AllCells[Column(x, z) * NUM_MAX_CELL_PER_POS + std::size_t(y)].get();
}

bool PrecomputedVisibilitySceneAsync::InOcclusionArea(std::int32_t x, std::int32_t z) const {
    return x >= 0 && x < m_Info.xCount && z >= 0 && z < m_Info.zCount;
}

// A position outside the grid keeps the previous column, so FindCell goes on testing that column's
// cells, and their bounds decide whether one still matches.
void PrecomputedVisibilitySceneAsync::UpdateGrid(Float3 position) {
    const auto x = ColumnOf(position.x, m_Info.startX, m_Info.cellSize);
    const auto z = ColumnOf(position.z, m_Info.startZ, m_Info.cellSize);
    if (InOcclusionArea(x, z)) {
        m_XGrid = x;
        m_ZGrid = z;
    }
}

// The first cell in arrival order whose bounds hold the position wins. m_YGrid changes on a hit
// only; after a miss it still names the earlier slot.
const PrecomputedVisibilityCellRunTime* PrecomputedVisibilitySceneAsync::FindCell(Float3 position) {
    if (!m_IsLoaded || !InOcclusionArea(m_XGrid, m_ZGrid))
        return nullptr;
    const std::size_t base = Column(m_XGrid, m_ZGrid) * NUM_MAX_CELL_PER_POS;
    for (std::int32_t y = 0; y < m_NumCells[Column(m_XGrid, m_ZGrid)]; ++y) {
        const auto& cell = m_AllCells[base + std::size_t(y)];
        if (cell && cell->Bounds().Contains(position)) {
            m_YGrid = y;
            return cell.get();
        }
    }
    return nullptr;
}

void PrecomputedVisibilitySceneAsync::UpdateCameraPos(Float3 cameraPos, std::span<std::int64_t> showlist,
                                                      std::span<std::int64_t> hideList, std::int32_t& showCount,
                                                      std::int32_t& hideCount) {
    showCount = 0;
    hideCount = 0;
    if (!m_IsLoaded)
        return;
    m_CameraPos = cameraPos;
    // Must run before UpdateGrid and FindCell overwrite the cell and grid indices it records.
    // After a block unload the cell pointer is already null, and m_HeldLast says that the bits
    // kept by ForgetCurrentCell stand in for it.
    m_Last.Begin(m_CurrentCell ? m_CurrentCell->VisibilityData() : nullptr, m_XGrid, m_YGrid, m_ZGrid, m_HeldLast);
    m_HeldLast = false;
    UpdateGrid(cameraPos);
    {
        std::unique_lock lock(m_Locker); // the grass query reads the current cell under the read lock
        try {
            m_CurrentCell = FindCell(cameraPos);
        } catch (const std::exception& e) {
            PVSLog::Error(e.what());
        }
    }
    ComputeVisibilityDiff(m_Last.Bits(), m_Last.flag == 1, m_CurrentCell ? m_CurrentCell->VisibilityData() : nullptr,
                          m_Last.Is(m_XGrid, m_YGrid, m_ZGrid), m_ManifestIds,
                          {changedVisibilityIds, {visible.get(), std::size_t(m_CullingObjCount)}},
                          {showlist, showCount, hideList, hideCount});
}

// Works with the same changedVisibilityIds buffer as UpdateCameraPos, so the two must not run at
// the same time.
void PrecomputedVisibilitySceneAsync::GetCulledList(std::span<std::int64_t> culledList, std::int32_t& culledCount) {
    CulledManifestIds(m_CurrentCell ? m_CurrentCell->VisibilityData() : nullptr, m_ManifestIds, changedVisibilityIds,
                      culledList, culledCount);
}

// Leaves results untouched when the span sizes differ, when checkCount is below 1 or when there is
// no current cell, so the caller should preset them. A checkCount of 20 with 8 ids is cut to 8.
void PrecomputedVisibilitySceneAsync::CheckVisibilitys(std::span<const std::int32_t> visibilityIds,
                                                       std::span<bool> results, std::int32_t checkCount) {
    if (visibilityIds.size() != results.size())
        return;
    const auto n = std::min<std::int64_t>(checkCount, static_cast<std::int64_t>(results.size()));
    if (n < 1)
        return;
    // Held across the whole loop: clearing the current cell needs the write lock, so the cell
    // cannot be recycled between two reads.
    std::shared_lock lock(m_Locker);
    if (!m_CurrentCell)
        return;
    for (std::int64_t i = 0; i < n; ++i)
        results[std::size_t(i)] = m_CurrentCell->IsVisible(visibilityIds[std::size_t(i)]);
}

// Clamps the point to the block's square and compares squared distances. For a block centred on
// 50, 50 with size 100, a player at 130, 50 is nearest to 100, 50; a radius of 30 gives 900 <=
// 900, so touching counts as inside.
bool PrecomputedVisibilitySceneAsync::CheckCollision(Float3 p, float radius, Float3 c, float blockSize) {
    const float h = blockSize / 2;
    const float cx = std::clamp(p.x, c.x - h, c.x + h);
    const float cz = std::clamp(p.z, c.z - h, c.z + h);
    return (p.x - cx) * (p.x - cx) + (p.z - cz) * (p.z - cz) <= radius * radius;
}

void PrecomputedVisibilitySceneAsync::UpdateBlock(Float3 pos) {
    playerPos = pos;
    if (!m_IsLoaded)
        return;
    // Without a loader the radius is 0, and just a block whose square contains the player passes
    // the test.
    const float radius = m_PVSAssetLoader ? m_PVSAssetLoader->m_LoadRadius : 0;
    for (std::int32_t z = 0; z < m_Info.zBlockCount; ++z)
        for (std::int32_t x = 0; x < m_Info.xBlockCount; ++x) {
            auto& state = m_BlockStates[BlockAt(x, z)];
            if (CheckCollision(pos, radius, m_BlockCenter[BlockAt(x, z)], m_Info.blockSize)) {
                if (state == BlockStatus::WaitingForUnload) {
                    state = BlockStatus::Loaded;
                } else if (state == BlockStatus::Unloaded) {
                    // Set before the request, so a result reported during the call is not
                    // overwritten; it also stops later updates from asking again. A block still
                    // Loading when the player leaves is let finish, then unloaded by a later
                    // update.
                    state = BlockStatus::Loading;
                    RequestLoadBlock(x, z);
                }
            } else if (state == BlockStatus::Loaded) {
                TryUnloadBlock(x, z);
            }
        }
}

// The file index runs row by row: with 4 blocks per row, block 1, 2 is index 9, and StateOf turns
// 9 back into 9 % 4 = 1 and 9 / 4 = 2.
void PrecomputedVisibilitySceneAsync::RequestLoadBlock(std::int32_t xBlock, std::int32_t zBlock) {
    if (m_PVSAssetLoader)
        m_PVSAssetLoader->RequestLoadBlockFile(xBlock + zBlock * m_Info.xBlockCount, nullptr);
}

void PrecomputedVisibilitySceneAsync::TryUnloadBlock(std::int32_t xBlock, std::int32_t zBlock) {
    auto& state = m_BlockStates[BlockAt(xBlock, zBlock)];
    if (state != BlockStatus::Loaded)
        return;
    // UnloadBlock refuses a block in any other state, so this has to come first.
    state = BlockStatus::WaitingForUnload;
    UnloadBlock(xBlock, zBlock);
}

void PrecomputedVisibilitySceneAsync::ForgetCurrentCell() {
    if (!m_CurrentCell)
        return;
    // Reads the bits through the current cell, so it must come before the pointer is cleared.
    m_Last.Hold(*m_CurrentCell->VisibilityData());
    {
        std::unique_lock lock(m_Locker);
        m_CurrentCell = nullptr;
    }
    m_HeldLast = true;
}

void PrecomputedVisibilitySceneAsync::UnloadBlock(std::int32_t xBlock, std::int32_t zBlock) {
    auto& state = m_BlockStates[BlockAt(xBlock, zBlock)];
    if (state != BlockStatus::WaitingForUnload)
        return;
    const std::int32_t bcs = m_Info.blockCellSize;
    // The last block may be cut off by the grid edge: with 16 cells per block and zCount 40, block
    // 2 covers rows 32 to 39, not 47. The product is taken in 64 bits so it cannot overflow before
    // the clamp.
    const auto z1 = static_cast<std::int32_t>(std::min(std::int64_t(zBlock + 1) * bcs, std::int64_t(m_Info.zCount)));
    const auto x1 = static_cast<std::int32_t>(std::min(std::int64_t(xBlock + 1) * bcs, std::int64_t(m_Info.xCount)));
    auto& pool = PrecomputeVisibilityCellPool::Instance();
    for (std::int32_t z = zBlock * bcs; z < z1; ++z)
        for (std::int32_t x = xBlock * bcs; x < x1; ++x) {
            auto& count = m_NumCells[Column(x, z)];
            const std::size_t base = Column(x, z) * NUM_MAX_CELL_PER_POS;
            if (count > 0 && x == m_XGrid && z == m_ZGrid)
                ForgetCurrentCell(); // before its cell can go back to the pool
            // Empties the column from its last slot down, leaving count at 0 so a reload fills it
            // from slot 0 again.
            for (; count > 0; --count)
                pool.Recycle(std::move(m_AllCells[base + std::size_t(count - 1)]));
        }
    state = BlockStatus::Unloaded;
}

// Moves each non-null cell out of the caller's span, into a column or back to the pool. The column
// comes from the cell's centre, not from the block index.
void PrecomputedVisibilitySceneAsync::OnLoadCell(std::span<std::unique_ptr<Cell>> cells, std::int32_t cellCount,
                                                 std::int32_t /*loadedCount*/, std::int32_t /*totalCount*/,
                                                 std::int32_t /*blockIndex*/) {
    auto& pool = PrecomputeVisibilityCellPool::Instance();
    const auto n = std::min<std::size_t>(cells.size(), std::size_t(std::max(0, cellCount)));
    for (std::size_t i = 0; i < n; ++i) {
        auto& cell = cells[i];
        if (!cell)
            continue;
        const auto c = cell->Bounds().center;
        const auto x = ColumnOf(c.x, m_Info.startX, m_Info.cellSize);
        const auto z = ColumnOf(c.z, m_Info.startZ, m_Info.cellSize);
        if (!InOcclusionArea(x, z)) {
            pool.Recycle(std::move(cell)); // the block loader refuses such files; kept safe all the same
            continue;
        }
        auto& count = m_NumCells[Column(x, z)];
        if (count < NUM_MAX_CELL_PER_POS) {
            // Column 7 with count 3 stores into slot 7 * 15 + 3 = 108, and count becomes 4.
            m_AllCells[Column(x, z) * NUM_MAX_CELL_PER_POS + std::size_t(count++)] = std::move(cell);
            ++m_CellsReceived;
        } else {
            PVSLog::Error("try add more cells than " + std::to_string(NUM_MAX_CELL_PER_POS) + " at AllCells[" +
                          std::to_string(z) + ", " + std::to_string(x) + "]");
            pool.Recycle(std::move(cell));
        }
    }
}

// The remainder always gives a valid x, so just z needs a range check: in a 4 by 3 grid index 11
// is block 3, 2, while 12 gives z 3 and null.
BlockStatus* PrecomputedVisibilitySceneAsync::StateOf(std::int32_t blockIndex) {
    if (!m_IsLoaded || m_Info.xBlockCount <= 0 || blockIndex < 0)
        return nullptr;
    const std::int32_t x = blockIndex % m_Info.xBlockCount, z = blockIndex / m_Info.xBlockCount;
    return z < m_Info.zBlockCount ? &m_BlockStates[BlockAt(x, z)] : nullptr;
}

void PrecomputedVisibilitySceneAsync::OnBlockLoaded(std::int32_t blockIndex) {
    if (auto* state = StateOf(blockIndex))
        *state = BlockStatus::Loaded;
}

void PrecomputedVisibilitySceneAsync::OnBlockLoadFailed(std::int32_t blockIndex) {
    // A failure counts only while the block is Loading. Marking a Loaded block Unloaded would
    // leave its cells in their columns and have the file requested again on top of them.
    if (auto* state = StateOf(blockIndex); state && *state == BlockStatus::Loading)
        *state = BlockStatus::Unloaded;
}

void PrecomputedVisibilitySceneAsync::OnExit() {
    std::unique_lock lock(m_Locker);
    m_CurrentCell = nullptr;
    // Column -1 is outside the grid, so FindCell returns null until UpdateGrid sees a position
    // inside it.
    m_XGrid = m_ZGrid = -1;
}

void PrecomputedVisibilitySceneAsync::Unload() {
    // Comes first, because clearing m_AllCells destroys the cells that CheckVisibilitys could
    // still be reading through the current cell.
    OnExit();
    m_IsLoaded = false;
    m_HeldLast = false;
    m_AllCells.clear();
    m_NumCells.clear();
    m_ManifestIds.clear();
    changedVisibilityIds.clear();
    m_Last.bits.clear();
    visible.reset();
    PrecomputeVisibilityCellPool::Instance().Clear();
}

} // namespace PVS
