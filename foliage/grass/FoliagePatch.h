// foliage/grass/FoliagePatch.h
//
// FoliagePatch — the grass counts of one square patch of S x S cells: only the layers present in it, local layer
// l being the l-th layer to appear; count of cell (x, y) of local layer l at x + S * (y + l * S). `dirty` says the
// counts changed since the patch's instance data was built. Clear empties both lists and keeps `dirty`.
// Patches come from and go back to DataStructPool<FoliagePatch>; a pooled patch is cleared when taken again.
// Threads: one thread at a time per component (see FoliageMagic).
#pragma once
#include <cstdint>
#include <vector>

namespace Foliage {

struct FoliagePatch {
    bool dirty = false;
    std::vector<std::uint8_t> layerIndices;
    std::vector<std::uint8_t> numberOfObjects;

    void Clear() {
        layerIndices.clear();
        numberOfObjects.clear();
    }
};

struct FoliageInfo {
    const void* mGrassPrefab = nullptr;
    float m_Weight = 0;
};

} // namespace Foliage
