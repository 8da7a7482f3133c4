// foliage/grass/FoliagePatch.h
//
// FoliagePatch — the grass counts of one square patch of S x S cells: only the layers present in it, local layer
// l being the l-th layer to appear; count of cell (x, y) of local layer l at x + S * (y + l * S). `dirty` says the
// counts changed since the patch's instance data was built. Clear empties both lists and keeps `dirty`.
// Patches come from and go back to DataStructPool<FoliagePatch>; a pooled patch is cleared when taken again.
// A patch that lies wholly inside one resident data-file block may read that block's cell arrays in place (a view:
// numberOfObjects stays empty) instead of holding a copy: Count answers the same numbers either way, and
// Materialize turns a view into the copy (every write does so first). The component frees such patches before the
// block they view.
// Threads: one thread at a time per component (see FoliageMagic).
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Foliage {

// The end of block cell c's entries: the next cell's offset, or viewEnd for the last cell, and never past viewEnd
// whatever the offsets say, since a block read in place lies in a mapped file that may change after it was checked.
inline std::uint32_t CellEnd(const std::uint32_t* dataOffset, std::size_t c, std::size_t cellCount,
                             std::uint32_t viewEnd) {
    const std::uint32_t next = c + 1 < cellCount ? dataOffset[c + 1] : viewEnd;
    return next < viewEnd ? next : viewEnd;
}

// The entries of block cell c, [o, o + count), bounded as CellEnd is.
inline std::uint32_t CellEntries(const std::uint32_t* dataOffset, std::size_t c, std::size_t cellCount,
                                 std::uint32_t viewEnd, std::uint32_t& o) {
    o = dataOffset[c];
    const std::uint32_t end = CellEnd(dataOffset, c, cellCount, viewEnd);
    return end > o ? end - o : 0;
}

struct FoliagePatch {
    bool dirty = false;
    std::vector<std::uint8_t> layerIndices;
    std::vector<std::uint8_t> numberOfObjects;

    // The block cells a view reads: cell (x, y) of the patch is block cell origin + x + side * y; the block's
    // entries of cell c are viewDatas[dataOffset[c] .. end of c), one per set bit of bitLayer[c] in bit order.
    struct BlockView {
        const std::uint32_t* bitLayer = nullptr;
        const std::uint32_t* dataOffset = nullptr;
        const std::uint8_t* viewDatas = nullptr;
        std::size_t cellCount = 0;
        std::uint32_t viewEnd = 0;
        std::size_t origin = 0;
        std::size_t side = 0;
    };
    BlockView view;
    std::int32_t samples = 0; // S of a view

    bool IsView() const { return view.bitLayer != nullptr; }
    // The count of local layer l at cell x + S * y.
    std::uint8_t Count(std::size_t l, std::size_t cell, std::size_t S) const {
        if (!IsView())
            return numberOfObjects[l * S * S + cell];
        const std::size_t c = view.origin + cell % S + view.side * (cell / S);
        const std::uint32_t bits = view.bitLayer[c];
        const std::uint32_t m = layerIndices[l];
        if (((bits >> m) & 1u) == 0)
            return 0;
        const std::uint32_t below = bits & ((1u << m) - 1); // mostly none: no count of bits then
        const std::uint32_t k = below ? static_cast<std::uint32_t>(std::popcount(below)) : 0;
        std::uint32_t o = 0;
        return k < CellEntries(view.dataOffset, c, view.cellCount, view.viewEnd, o) ? view.viewDatas[o + k] : 0;
    }
    void Materialize() {
        if (!IsView())
            return;
        const auto S = static_cast<std::size_t>(samples);
        numberOfObjects.assign(layerIndices.size() * S * S, 0);
        for (std::size_t l = 0; l < layerIndices.size(); ++l)
            for (std::size_t cell = 0; cell < S * S; ++cell)
                numberOfObjects[l * S * S + cell] = Count(l, cell, S);
        view = {};
    }

    void Clear() {
        layerIndices.clear();
        numberOfObjects.clear();
        view = {};
    }
};

struct FoliageInfo {
    const void* mGrassPrefab = nullptr;
    float m_Weight = 0;
};

} // namespace Foliage
