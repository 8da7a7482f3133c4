/*
 * Checks a whole block file on construction, then decodes it in groups spread over repeated
 * LodAsync calls. Start has to be called between the two, since LodAsync does nothing unless the
 * status is Loading. Each group goes to the static receiver, and the last one is followed by the
 * block's completion call.
 */
#include "world/pvs/PrecomputedVisibilitySceneBlockLoader.h"

#include "world/pvs/PVSFiles.h"
#include "world/pvs/PVSLog.h"
#include "world/pvs/PrecomputeVisibilityCellPool.h"
#include "world/pvs/PrecomputedVisibilitySceneAsync.h"

namespace PVS {

namespace {
// Walks every record without keeping anything; throws PVSFormatError on the first that does not fit.
void CheckRecords(PVSByteReader br, std::int32_t count, const BlockCellLayout& layout) {
    for (std::int32_t i = 0; i < count; ++i) {
        br.F32("cell size y");
        const float cx = br.F32("cell centre x");
        br.F32("cell centre y");
        const float cz = br.F32("cell centre z");
        const auto x = ColumnOf(cx, layout.startX, layout.cellSize);
        const auto z = ColumnOf(cz, layout.startZ, layout.cellSize);
        if (x < 0 || x >= layout.xCount || z < 0 || z >= layout.zCount)
            br.Fail("cell centre x", "cell " + std::to_string(i) + " lies outside the grid");
        // The words are skipped, not read: W 3 moves on by 24 bytes to the next record.
        const std::int32_t w = br.Count("cell word count W", layout.words, 8);
        br.Skip(std::uint64_t(w) * 8, "cell words");
    }
}
} // namespace

PrecomputedVisibilitySceneBlockLoader::PrecomputedVisibilitySceneBlockLoader(Bytes buffer, std::int32_t blockIndex,
                                                                             const BlockCellLayout& layout,
                                                                             std::string fileName)
    : m_Bytes(std::move(buffer)), m_BlockIndex(blockIndex) {
    try {
        if (!m_Bytes)
            throw PVSFormatError(fileName, "T", "no bytes");
        m_BinaryReader = std::make_unique<PVSByteReader>(*m_Bytes, std::move(fileName));
        m_TotalCellCount = m_BinaryReader->Count("T", PVSConfig::kMaxObjectPerWorld * 15,
                                                 PrecomputedVisibilityCellRunTime::kRecordHeaderBytes);
        // The reader is passed by value, so the check advances a copy and m_BinaryReader stays at
        // the first record for LodAsync.
        CheckRecords(*m_BinaryReader, m_TotalCellCount, layout);
        m_Status = Status::Ready;
    } catch (const std::exception& e) {
        PVSLog::Error(e.what());
        m_Status = Status::Exception;
        Release();
    }
}

void PrecomputedVisibilitySceneBlockLoader::LodAsync(float cellSize) {
    if (m_Status != Status::Loading)
        return;
    auto& pool = PrecomputeVisibilityCellPool::Instance();
    m_CellFrameCount = 0;
    // A file of 120 cells takes three calls, of 50, 50 and 20. With no cells at all, the first
    // call delivers an empty group and completes the block.
    while (m_CellLoaded < m_TotalCellCount && m_CellFrameCount < NUM_MAX_CELL_PER_FRAME) {
        auto cell = pool.Get();
        cell->Read(*m_BinaryReader, cellSize); // checked when the loader was built
        m_CellsCachedPerFrame[static_cast<std::size_t>(m_CellFrameCount++)] = std::move(cell);
        ++m_CellLoaded;
    }
    if (s_Receiver)
        s_Receiver->OnLoadCell(m_CellsCachedPerFrame, m_CellFrameCount, m_CellLoaded, m_TotalCellCount, m_BlockIndex);
    for (auto& slot : m_CellsCachedPerFrame)
        if (slot)
            pool.Recycle(std::move(slot)); // cells the scene did not take
    if (m_CellLoaded >= m_TotalCellCount) {
        m_Status = Status::Loaded;
        // Resets m_CellLoaded, so it must follow the group callback and the test above. The Loaded
        // status keeps later LodAsync calls away from the released reader.
        Release();
        if (s_Receiver)
            s_Receiver->OnBlockLoaded(m_BlockIndex);
    }
}

void PrecomputedVisibilitySceneBlockLoader::Release() {
    m_CellLoaded = 0;
    // The reader was built over *m_Bytes, so it goes before the bytes do.
    m_BinaryReader.reset();
    m_Bytes.reset();
}

} // namespace PVS
