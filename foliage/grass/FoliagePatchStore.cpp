// The patch store of a grass component: cell counts grouped into pooled patches.
#include <algorithm>
#include <cmath>

#include "foliage/grass/FoliageMagic.h"
#include "foliage/runtime/GlobalDefine.h"

namespace Foliage {

namespace {
// The lower bound wins if hi is below lo, a case std::clamp leaves undefined.
std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return std::max(lo, std::min(v, hi));
}
} // namespace

// Calls visit for the patches a cell rectangle overlaps, row by row, with the table index, patch
// coordinates and half-open local cell ranges. With S = 8 and 4 patches per side, x = 6 and w = 4
// give patch 0 the range [6, 8) and patch 1 the range [0, 2). Parts outside the area are cut off,
// so visitors get valid patch coordinates and non-empty ranges.
template <typename Visit>
void FoliageMagic::ForEachPatch(std::int32_t xBase, std::int32_t yBase, std::int32_t w, std::int32_t h,
                                Visit&& visit) const {
    const std::int32_t S = m_PatchSamples;
    if (m_PatchCount < 1 || S < 1 || w < 1 || h < 1)
        return;
    const std::int32_t last = m_PatchCount - 1;
    // The upper patch may be one too many when the rectangle ends on a patch edge: x = 0, w = 8, S
    // = 8 gives x1 = 1. Its local range then comes out as [0, 0) and is skipped below.
    const std::int32_t x0 = Clamp(xBase / S, 0, last), x1 = Clamp((xBase + w) / S, 0, last);
    const std::int32_t z0 = Clamp(yBase / S, 0, last), z1 = Clamp((yBase + h) / S, 0, last);
    for (std::int32_t pz = z0; pz <= z1; ++pz) {
        // A start clamped to S (not S - 1) keeps a rectangle that begins past the area out of the last patch.
        const std::int32_t lz0 = Clamp(yBase - pz * S, 0, S), lz1 = Clamp(yBase + h - pz * S, 0, S);
        if (lz0 >= lz1)
            continue;
        for (std::int32_t px = x0; px <= x1; ++px) {
            const std::int32_t lx0 = Clamp(xBase - px * S, 0, S), lx1 = Clamp(xBase + w - px * S, 0, S);
            if (lx0 >= lx1)
                continue;
            visit(px + pz * m_PatchCount, px, pz, lx0, lx1, lz0, lz1);
        }
    }
}

// Fills an empty slot from the pool on demand, so a null result means only that the coordinates
// lie outside the grid or the table.
FoliagePatch* FoliageMagic::GetPatch(std::int32_t x, std::int32_t y) {
    const std::int32_t index = x + y * m_PatchCount;
    // x and y are checked one by one because the index alone is not enough: with 4 patches per
    // side, x = 4, y = 0 would land on patch (0, 1).
    if (x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount || static_cast<std::size_t>(index) >= m_Patches.size())
        return nullptr;
    auto& slot = m_Patches[static_cast<std::size_t>(index)];
    if (!slot) {
        slot = DataStructPool<FoliagePatch>::Instance().Allocation();
        // A pooled patch may still hold the layers and counts of its last use. Clear does not
        // touch the dirty flag.
        slot->Clear();
    }
    return slot.get();
}

// Writers go through here since a view has no counts of its own: numberOfObjects is empty, and
// indexing or resizing it before Materialize would break the layout.
FoliagePatch* FoliageMagic::WritablePatch(std::int32_t x, std::int32_t y) {
    FoliagePatch* patch = GetPatch(x, y);
    if (patch)
        patch->Materialize();
    return patch;
}

// The reading counterpart of GetPatch: it allocates nothing, so null also stands for a patch that
// holds no data yet.
const FoliagePatch* FoliageMagic::PatchAt(std::int32_t px, std::int32_t pz) const {
    const std::int32_t index = px + pz * m_PatchCount;
    if (px < 0 || pz < 0 || px >= m_PatchCount || pz >= m_PatchCount ||
        static_cast<std::size_t>(index) >= m_Patches.size())
        return nullptr;
    return m_Patches[static_cast<std::size_t>(index)].get();
}

// Returns the local index of a layer, appending it with zero counts if absent. The patch must not
// be a view, and detailIndex must fit a byte, which both callers see to. The two lists grow
// together: with S = 8, a third layer takes the counts from 128 to 192 and the result is 2.
std::int32_t FoliageMagic::AddLayerIndex(std::int32_t detailIndex, FoliagePatch& patch) const {
    for (std::size_t l = 0; l < patch.layerIndices.size(); ++l)
        if (patch.layerIndices[l] == detailIndex)
            return static_cast<std::int32_t>(l);
    patch.layerIndices.push_back(static_cast<std::uint8_t>(detailIndex));
    patch.numberOfObjects.resize(patch.numberOfObjects.size() + static_cast<std::size_t>(m_PatchSamples) *
                                                                    static_cast<std::size_t>(m_PatchSamples),
                                 0);
    return static_cast<std::int32_t>(patch.layerIndices.size()) - 1;
}

// Here detailIndex is the local position in the patch, not the layer number stored there. Later
// layers move down by one, so local indices above it that were obtained earlier no longer hold.
void FoliageMagic::RemoveLocalLayerIndex(std::int32_t detailIndex, FoliagePatch& patch) const {
    if (detailIndex < 0 || static_cast<std::size_t>(detailIndex) >= patch.layerIndices.size())
        return;
    const auto cells = static_cast<std::ptrdiff_t>(m_PatchSamples) * m_PatchSamples;
    // With S = 8, local layer 1 owns counts 64 to 127. They leave together with the layer entry,
    // which keeps the counts at S * S per layer.
    const auto begin = patch.numberOfObjects.begin() + detailIndex * cells;
    patch.numberOfObjects.erase(begin, begin + cells);
    patch.layerIndices.erase(patch.layerIndices.begin() + detailIndex);
}

// Writes several layers of one cell, pairing detailIndex[k] with buffer[k]; for a repeated layer
// the last value stays. A 1 x 1 rectangle reaches at most one patch, and none if the cell is
// outside the area. Zero counts still add their layer, as nothing is pruned here.
void FoliageMagic::SetLayer(std::int32_t xBase, std::int32_t yBase, const std::uint8_t* detailIndex,
                            const std::uint8_t* buffer, std::int32_t nLen) {
    ForEachPatch(xBase, yBase, 1, 1,
                 [&](std::int32_t, std::int32_t px, std::int32_t pz, std::int32_t lx, std::int32_t, std::int32_t lz,
                     std::int32_t) {
                     FoliagePatch* patch = WritablePatch(px, pz);
                     for (std::int32_t k = 0; k < nLen; ++k) {
                         // The position is worked out anew for each k because AddLayerIndex may
                         // grow the vector, which would invalidate a kept pointer or reference.
                         const auto at =
                             static_cast<std::size_t>(GetIndex(lx, lz, AddLayerIndex(detailIndex[k], *patch)));
                         if (patch->numberOfObjects[at] != buffer[k]) {
                             patch->numberOfObjects[at] = buffer[k];
                             patch->dirty = true;
                         }
                     }
                 });
}

// Writes one layer over a rectangle from a row-major buffer totalWidth wide. A short buffer
// rejects the whole call, and layer numbers above 255 are refused because patches store them as
// bytes. Buffer cells that fall outside the area are ignored.
void FoliageMagic::SetLayer(std::int32_t xBase, std::int32_t yBase, std::int32_t totalWidth, std::int32_t totalHeight,
                            std::int32_t detailIndex, const std::vector<std::uint8_t>& buffer) {
    if (detailIndex < 0 || detailIndex > 255 || totalWidth < 1 || totalHeight < 1 ||
        buffer.size() < static_cast<std::size_t>(totalWidth) * static_cast<std::size_t>(totalHeight))
        return;
    const std::size_t cells = static_cast<std::size_t>(m_PatchSamples) * static_cast<std::size_t>(m_PatchSamples);
    ForEachPatch(
        xBase, yBase, totalWidth, totalHeight,
        [&](std::int32_t, std::int32_t px, std::int32_t pz, std::int32_t lx0, std::int32_t lx1, std::int32_t lz0,
            std::int32_t lz1) {
            FoliagePatch* patch = WritablePatch(px, pz);
            // Added even if the incoming values are all zero; the check at the end takes it out
            // again. Adding alone does not mark the patch dirty, so writing zeros over an absent
            // layer causes no rebuild.
            const std::int32_t l = AddLayerIndex(detailIndex, *patch);
            for (std::int32_t lz = lz0; lz < lz1; ++lz) {
                // Turns the local row back into a buffer row: with S = 8, pz = 1, lz = 2 and yBase
                // = 6 it is 8 + 2 - 6 = 4. The column below works the same way.
                const std::size_t row =
                    static_cast<std::size_t>(pz * m_PatchSamples + lz - yBase) * static_cast<std::size_t>(totalWidth);
                for (std::int32_t lx = lx0; lx < lx1; ++lx) {
                    const std::uint8_t value = buffer[row + static_cast<std::size_t>(px * m_PatchSamples + lx - xBase)];
                    auto& stored = patch->numberOfObjects[static_cast<std::size_t>(GetIndex(lx, lz, l))];
                    if (stored != value) {
                        stored = value;
                        patch->dirty = true;
                    }
                }
            }
            // Looks at all cells of the layer in this patch, not just the rectangle, since cells
            // outside it may still hold counts. This must come after the loops, as the removal
            // shifts local indices.
            const auto begin = patch->numberOfObjects.begin() + static_cast<std::ptrdiff_t>(l * cells);
            if (std::all_of(begin, begin + static_cast<std::ptrdiff_t>(cells), [](std::uint8_t c) { return c == 0; }))
                RemoveLocalLayerIndex(l, *patch);
        });
}

// The last buffer is ignored; the counts come from viewbuffer alone.
void FoliageMagic::PaintLayer(std::int32_t xBase, std::int32_t yBase, std::int32_t totalWidth, std::int32_t totalHeight,
                              std::int32_t detailIndex, const std::vector<std::uint8_t>& viewbuffer,
                              const std::vector<std::uint8_t>&) {
    if (detailIndex >= 0 && m_PatchCount > 0)
        SetLayer(xBase, yBase, totalWidth, totalHeight, detailIndex, viewbuffer);
}

// Returns a row-major grid of the requested size. Cells outside the area, in an empty slot or in a
// patch without the layer stay 0; an empty vector means a bad size or no patches. Reading through
// Count leaves views as views.
std::vector<std::uint8_t> FoliageMagic::GetLayer(std::int32_t xBase, std::int32_t yBase, std::int32_t totalWidth,
                                                 std::int32_t totalHeight, std::int32_t detailIndex) {
    if (m_PatchCount < 1 || totalWidth < 1 || totalHeight < 1)
        return {};
    std::vector<std::uint8_t> grid(static_cast<std::size_t>(totalWidth) * static_cast<std::size_t>(totalHeight), 0);
    ForEachPatch(xBase, yBase, totalWidth, totalHeight,
                 [&](std::int32_t, std::int32_t px, std::int32_t pz, std::int32_t lx0, std::int32_t lx1,
                     std::int32_t lz0, std::int32_t lz1) {
                     const FoliagePatch* patch = PatchAt(px, pz);
                     if (!patch)
                         return;
                     for (std::size_t l = 0; l < patch->layerIndices.size(); ++l) {
                         if (patch->layerIndices[l] != detailIndex)
                             continue;
                         for (std::int32_t lz = lz0; lz < lz1; ++lz)
                             for (std::int32_t lx = lx0; lx < lx1; ++lx)
                                 grid[static_cast<std::size_t>(pz * m_PatchSamples + lz - yBase) *
                                          static_cast<std::size_t>(totalWidth) +
                                      static_cast<std::size_t>(px * m_PatchSamples + lx - xBase)] =
                                     patch->Count(l, static_cast<std::size_t>(lx + m_PatchSamples * lz),
                                                  static_cast<std::size_t>(m_PatchSamples));
                     }
                 });
    return grid;
}

// An empty result says the patch or layer is absent, while a layer present with no grass gives S *
// S zeros.
std::vector<std::uint8_t> FoliageMagic::GetPatchNumofObjects(std::int32_t layer, std::int32_t patchX,
                                                             std::int32_t patchY) {
    const FoliagePatch* patch = PatchAt(patchX, patchY);
    if (!patch)
        return {};
    const std::size_t cells = static_cast<std::size_t>(m_PatchSamples) * static_cast<std::size_t>(m_PatchSamples);
    for (std::size_t l = 0; l < patch->layerIndices.size(); ++l)
        if (patch->layerIndices[l] == layer) {
            std::vector<std::uint8_t> counts(cells);
            for (std::size_t cell = 0; cell < cells; ++cell)
                counts[cell] = patch->Count(l, cell, static_cast<std::size_t>(m_PatchSamples));
            return counts;
        }
    return {};
}

// Asks whether the layer is listed, not whether it has grass: a layer of nothing but zeros, which
// the single-cell SetLayer can leave behind, answers true.
bool FoliageMagic::IsHaveData(std::int32_t layer, std::int32_t patchX, std::int32_t patchY) const {
    const FoliagePatch* patch = PatchAt(patchX, patchY);
    return patch &&
           std::find(patch->layerIndices.begin(), patch->layerIndices.end(), layer) != patch->layerIndices.end();
}

bool FoliageMagic::IsHaveData(std::int32_t patchX, std::int32_t patchY) const {
    const FoliagePatch* patch = PatchAt(patchX, patchY);
    return patch && !patch->layerIndices.empty();
}

// Lists the layers growing at a world position with their density. Positions outside the block are
// clamped, so they answer for the nearest edge cell. The y of the offset is the world z axis.
std::vector<FoliageInfo> FoliageMagic::GetFoliageInfo(Platform::Vector3 position) const {
    std::vector<FoliageInfo> infos;
    if (m_PatchCount < 1 || m_Resolution < 1 || m_FoliageSize.x <= 0 || m_FoliageSize.z <= 0)
        return infos;
    const float u = std::clamp((position.x - m_FoliageOffset.x) / m_FoliageSize.x, 0.0f, 1.0f);
    const float w = std::clamp((position.z - m_FoliageOffset.y) / m_FoliageSize.z, 0.0f, 1.0f);
    // Patch and cell are found separately from the same fraction: with 4 patches of 8 cells and
    // resolution 32, u = 0.5 gives patch 2 and cell 16, so local cell 0. The range check below
    // covers sizes where the two do not line up.
    const std::int32_t px = std::min(static_cast<std::int32_t>(u * m_PatchCount), m_PatchCount - 1);
    const std::int32_t pz = std::min(static_cast<std::int32_t>(w * m_PatchCount), m_PatchCount - 1);
    // The far edge (u = 1) lies on the last cell, not one past it.
    const std::int32_t cx = std::min(static_cast<std::int32_t>(u * m_Resolution), m_Resolution - 1);
    const std::int32_t cz = std::min(static_cast<std::int32_t>(w * m_Resolution), m_Resolution - 1);
    const std::int32_t lx = cx - px * m_PatchSamples, lz = cz - pz * m_PatchSamples;
    const FoliagePatch* patch = PatchAt(px, pz);
    if (!patch || lx < 0 || lz < 0 || lx >= m_PatchSamples || lz >= m_PatchSamples)
        return infos;
    for (std::size_t k = 0; k < patch->layerIndices.size(); ++k) {
        const std::uint8_t c = patch->Count(k, static_cast<std::size_t>(lx + m_PatchSamples * lz),
                                            static_cast<std::size_t>(m_PatchSamples));
        const FoliagePrototype* prototype = GetPrototype(patch->layerIndices[k]);
        // Also shields the division below from a zero m_PerUnitNum.
        if (c == 0 || !prototype || !prototype->m_Layer || prototype->m_Layer->m_PerUnitNum <= 0)
            continue;
        // A count of 4 with m_PerUnitNum 16 gives weight 0.25. The asset pointer is raw, so the
        // result does not keep the asset alive.
        infos.push_back({prototype->m_Layer->m_Asset.get(),
                         static_cast<float>(c) / static_cast<float>(prototype->m_Layer->m_PerUnitNum)});
    }
    return infos;
}

void FoliageMagic::SetFoliageData(const std::vector<std::vector<std::uint8_t>>& grids,
                                  std::vector<std::shared_ptr<FoliagePrototype>> prototypes) {
    SetPrototypes(std::move(prototypes));
    // Grid d becomes layer d, which ties the grid order to the prototype order. A grid with fewer
    // than m_Resolution squared entries is skipped by SetLayer.
    for (std::size_t d = 0; d < grids.size(); ++d)
        SetLayer(0, 0, m_Resolution, m_Resolution, static_cast<std::int32_t>(d), grids[d]);
    {
        // -1 is no patch coordinate, so the pair now names no patch. Both are set under one lock
        // so that another holder cannot see half the change.
        std::lock_guard lock(m_OriginLock);
        m_LastPatchX = m_LastPatchZ = -1;
    }
    // SetLayer marks just the patches whose counts changed; this marks the rest that exist as
    // well.
    AllPatchDirty();
}

void FoliageMagic::AllPatchDirty() {
    for (auto& patch : m_Patches)
        if (patch)
            patch->dirty = true;
}

// Needs m_PatchCount set first; a negative count gives an empty table. The clear matters, since
// resize alone would keep old patches in their slots. Slots start empty and GetPatch fills them as
// needed.
void FoliageMagic::InitFoliagePatch() {
    m_Patches.clear();
    m_Patches.resize(static_cast<std::size_t>(std::max(m_PatchCount, 0)) *
                     static_cast<std::size_t>(std::max(m_PatchCount, 0)));
}

void FoliageMagic::FreeBlockData(std::int32_t blockIndex) {
    const std::int32_t G = m_DataGranularity;
    if (G < 1)
        return;
    // Blocks per side, at least 1 so that a block larger than the area still counts as one.
    // Resolution 256 with 64 cells per block gives 4.
    FreeBlockArea(blockIndex, std::max(1, m_Resolution / G), G);
}

void FoliageMagic::FreeBlockArea(std::int32_t blockIndex, std::int32_t blockCount, std::int32_t D) {
    if (blockCount < 1 || D < 1 || m_PatchSamples < 1 || blockIndex < 0)
        return;
    // Blocks are numbered row by row: index 6 with 4 per side and D = 64 is column 2, row 1, so
    // its corner is cell (128, 64). The loops then step one patch at a time, naming a single cell
    // in each.
    const std::int32_t x0 = D * (blockIndex % blockCount), z0 = D * (blockIndex / blockCount);
    for (std::int32_t b = 0; b < D; b += m_PatchSamples)
        for (std::int32_t a = 0; a < D; a += m_PatchSamples)
            RecycleDisappearPatch(x0 + a, z0 + b);
}

// Takes cell coordinates, not patch coordinates; the 1 x 1 rectangle finds the patch holding that
// cell. A cell outside the area frees nothing.
void FoliageMagic::RecycleDisappearPatch(std::int32_t xBase, std::int32_t yBase) {
    ForEachPatch(xBase, yBase, 1, 1,
                 [&](std::int32_t index, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t) { RecyclePatch(index); });
}

void FoliageMagic::RecyclePatch(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_Patches.size())
        return;
    auto& slot = m_Patches[static_cast<std::size_t>(index)];
    if (slot) {
        // The view's pointers must not outlive the block they read, not even inside the pool. The
        // lists can stay, as GetPatch clears a patch on reuse.
        slot->view = {}; // its block goes next
        DataStructPool<FoliagePatch>::Instance().Recycle(std::move(slot));
    }
    // std::move is only a cast, so the reset makes sure the slot is empty whatever Recycle did
    // with its argument. PatchAt then reports no patch here.
    slot.reset();
}

// Empties the slots under the lock but keeps the table's size, so GetPatch can fill them again
// without another InitFoliagePatch.
void FoliageMagic::RecycleAllPatches() {
    std::lock_guard lock(m_PatchesLock);
    for (auto& slot : m_Patches)
        if (slot) {
            slot->Clear();
            DataStructPool<FoliagePatch>::Instance().Recycle(std::move(slot));
            slot.reset();
        }
}

} // namespace Foliage
