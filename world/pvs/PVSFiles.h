// world/pvs/PVSFiles.h
//
// PVSFiles — the whole-file forms of the baked visibility data: the grid base file (header, manifest-id table,
// z-major column offset table, cell groups), the streaming base file (header and manifest-id table), the block
// file (T client cell records) and the block index in a block file's name. Each reader checks every count, offset
// and derived size against the bytes left and the limits (N <= 65536, counts >= 0, offsets inside the file) before
// it allocates, and throws PVSFormatError naming the file and the field. The writers give the layouts the readers
// require: groups in z-major order behind the offset table, every cell with a full bit array.
// Threads: pure functions.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "world/pvs/PVSByteStream.h"
#include "world/pvs/PVSConfig.h"

namespace PVS {

// Column of a world coordinate: floor((v - start) / cellSize); anything not representable (an infinite or NaN
// quotient) is the most negative 32-bit value, which no grid holds.
std::int32_t ColumnOf(float v, float start, float cellSize);

struct GridBaseInfo {
    std::int32_t xCount = 0;
    std::int32_t zCount = 0;
    float cellSize = 0;
    float startX = 0;
    float startZ = 0;
    std::int32_t n = 0;
    std::vector<std::int64_t> manifestIds;
    std::vector<std::int64_t> cellReadOffset; // index z * xCount + x
    std::size_t groupsStart = 0;
};
// Reads the header, manifest ids and offset table, leaving the reader at the first cell group.
GridBaseInfo ReadGridBaseInfo(PVSByteReader& br);

struct StreamingBaseInfo {
    static constexpr std::int64_t kMaxColumns = std::int64_t{1} << 18;
    std::int32_t xCount = 0;
    std::int32_t zCount = 0;
    std::int32_t xBlockCount = 0;
    std::int32_t zBlockCount = 0;
    std::int32_t blockCellSize = 0;
    float blockSize = 0;
    float cellSize = 0;
    float startX = 0;
    float startZ = 0;
    std::int32_t n = 0;
    std::vector<std::int64_t> manifestIds;
};
// Also refuses grids of more than kMaxColumns columns and block counts that do not cover the grid in blocks of
// BlockCellSize columns, since the scene sizes its tables by them and the file holds nothing that backs them.
StreamingBaseInfo ReadStreamingBaseInfo(PVSByteReader& br);

// The block index of a block file's name: the digits after the first "_pvs_" followed by digits; none when absent or
// too large for 32 bits.
std::optional<std::int32_t> BlockIndexFromName(std::string_view name);

// Writer descriptions.
struct CellDesc {
    Float3 center;
    float sizeY = 0;
    std::vector<std::uint64_t> words;
    std::int32_t visibilityId = -1; // server records only
};
struct GridBaseDesc {
    std::int32_t xCount = 0;
    std::int32_t zCount = 0;
    float cellSize = 1;
    float startX = 0;
    float startZ = 0;
    std::vector<std::int64_t> manifestIds;
    std::vector<std::vector<CellDesc>> columns; // z-major, xCount x zCount groups of at most 255 cells
    bool server = false;
};
struct StreamingBaseDesc {
    std::int32_t xCount = 0;
    std::int32_t zCount = 0;
    std::int32_t xBlockCount = 0;
    std::int32_t zBlockCount = 0;
    std::int32_t blockCellSize = 0;
    float blockSize = 0;
    float cellSize = 1;
    float startX = 0;
    float startZ = 0;
    std::vector<std::int64_t> manifestIds;
};
std::vector<std::uint8_t> WriteGridBaseFile(const GridBaseDesc& desc);
std::vector<std::uint8_t> WriteStreamingBaseFile(const StreamingBaseDesc& desc);
std::vector<std::uint8_t> WriteBlockFile(std::span<const CellDesc> cells);

} // namespace PVS
