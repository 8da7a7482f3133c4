// world/pvs/PrecomputedVisibilitySceneBlockLoader.h
//
// PrecomputedVisibilitySceneBlockLoader — decodes one block file, at most 50 cell records per LodAsync call, into
// cells taken from the cell pool, and hands each frame's cells to the streaming scene that installed itself as the
// receiver. The whole file is checked when the loader is built (T, every record's W against the grid's bit array
// and the bytes left, every cell centre inside the grid), so a file that would fail half-way is refused before
// the scene sees any of its cells: the loader is then in Exception and holds no bytes.
// The scene's two callbacks (a cell group, a finished block) are one receiver pointer rather than two static
// delegates: SetLoader installs both at once, so one scene receives the data, and its destruction takes both back.
// Threads: main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/pvs/PVSByteStream.h"
#include "world/pvs/PrecomputedVisibilityCellRunTime.h"

namespace PVS {

class PrecomputedVisibilitySceneAsync;

// What a block file's cells must fit: the grid's columns and the bit array's words.
struct BlockCellLayout {
    float cellSize = 1;
    float startX = 0;
    float startZ = 0;
    std::int32_t xCount = 0;
    std::int32_t zCount = 0;
    std::int32_t words = 0;
};

class PrecomputedVisibilitySceneBlockLoader {
public:
    enum class Status { Invalid = 0, Ready = 1, Loading = 2, Loaded = 3, Exception = 4 };
    static constexpr std::int32_t NUM_MAX_CELL_PER_FRAME = 50;
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    PrecomputedVisibilitySceneBlockLoader(Bytes buffer, std::int32_t blockIndex, const BlockCellLayout& layout,
                                          std::string fileName);
    void Start() { m_Status = Status::Loading; }
    void LodAsync(float cellSize);
    void Release();
    bool IsLoaded() const { return m_Status == Status::Loaded; }
    bool IsReady() const { return m_Status == Status::Ready; }
    bool IsLoading() const { return m_Status == Status::Loading; }
    Status GetStatus() const { return m_Status; }
    std::int32_t BlockIndex() const { return m_BlockIndex; }
    std::int32_t TotalCellCount() const { return m_TotalCellCount; }

    // The scene that receives cell groups and block completions (its OnLoadCell and OnBlockLoaded).
    static void SetReceiver(PrecomputedVisibilitySceneAsync* scene) { s_Receiver = scene; }
    static PrecomputedVisibilitySceneAsync* Receiver() { return s_Receiver; }

private:
    static inline PrecomputedVisibilitySceneAsync* s_Receiver = nullptr;
    Bytes m_Bytes;
    std::unique_ptr<PVSByteReader> m_BinaryReader;
    Status m_Status = Status::Invalid;
    std::int32_t m_CellLoaded = 0;
    std::int32_t m_TotalCellCount = 0;
    std::int32_t m_CellFrameCount = 0;
    std::array<std::unique_ptr<PrecomputedVisibilityCellRunTime>, NUM_MAX_CELL_PER_FRAME> m_CellsCachedPerFrame;
    std::int32_t m_BlockIndex;
};

} // namespace PVS
