// world/pvs/tests/PvsFixtures.h
//
// Small PVS files for the tests: a 2 x 2 grid of 100 culled objects, a streaming base of 4 x 4 columns in 2 x 2
// blocks of 2 columns, and block files of T cells. Cell bits are chosen so neighbouring cells differ.
#pragma once
#include <cstdint>
#include <vector>

#include "world/pvs/PVSFiles.h"

namespace PVS::Fixtures {

inline std::vector<std::int64_t> Ids(int n, std::int32_t block = 0) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < n; ++i)
        ids.push_back((std::int64_t{block} << 32) | i);
    return ids;
}

// 2 x 2 columns of size 10 from (0, 0), N = 40 (one word); column (x, z) holds cell(s) whose bits cull ids
// 4 * (z * 2 + x) .. + 3; column (1, 1) holds two stacked cells.
inline GridBaseDesc SmallGrid() {
    GridBaseDesc d;
    d.xCount = 2;
    d.zCount = 2;
    d.cellSize = 10;
    d.manifestIds = Ids(40, 3);
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 2; ++x) {
            const int c = z * 2 + x;
            const std::uint64_t bits = ~(0xFull << (4 * c));
            std::vector<CellDesc> group{{{x * 10 + 5.f, 5, z * 10 + 5.f}, 10, {bits}}};
            if (c == 3)
                group.push_back({{x * 10 + 5.f, 15, z * 10 + 5.f}, 10, {~0xF0000ull}});
            d.columns.push_back(group);
        }
    return d;
}

// xCount x zCount columns of 10 from (0, 0) in blocks of blockCellSize columns; N ids 0 .. n - 1.
inline StreamingBaseDesc Streaming(int xCount, int zCount, int blockCellSize, int n) {
    StreamingBaseDesc d;
    d.xCount = xCount;
    d.zCount = zCount;
    d.blockCellSize = blockCellSize;
    d.xBlockCount = (xCount + blockCellSize - 1) / blockCellSize;
    d.zBlockCount = (zCount + blockCellSize - 1) / blockCellSize;
    d.cellSize = 10;
    d.blockSize = 10.f * float(blockCellSize);
    d.manifestIds = Ids(n);
    return d;
}

inline StreamingBaseDesc SmallStreaming(int n = 100) {
    return Streaming(4, 4, 2, n);
}

// T cells of W words in column (x, z) of the streaming fixture, all culling id `culled`.
inline std::vector<CellDesc> BlockCells(int t, int w, int x = 0, int z = 0, int culled = 1) {
    std::vector<CellDesc> cells;
    for (int i = 0; i < t; ++i) {
        std::vector<std::uint64_t> words(static_cast<std::size_t>(w), ~0ull);
        if (w > 0 && culled >= 0)
            words[static_cast<std::size_t>(culled / 64)] &= ~(1ull << (culled % 64));
        cells.push_back({{x * 10 + 5.f, 5.f + 10.f * float(i), z * 10 + 5.f}, 10, words});
    }
    return cells;
}

inline std::vector<std::uint8_t> BlockBytes(int t, int w, int x = 0, int z = 0, int culled = 1) {
    const auto cells = BlockCells(t, w, x, z, culled);
    return WriteBlockFile(cells);
}

} // namespace PVS::Fixtures
