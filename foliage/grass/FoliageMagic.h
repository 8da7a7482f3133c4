// foliage/grass/FoliageMagic.h
//
// FoliageMagic — one grass component (one per world block). This holds the placement the foliage manager reads
// and writes when it ties several components into one streamed world:
//  - m_FoliageOffset: the block's lower-left corner on the ground plane (x, z); m_FoliageSize its extent (x, y, z).
//  - m_BigWorld, m_WorldOffset, m_World_X, m_World_Z: whether the block is part of a streamed world, that world's
//    lower-left corner, and the block's column and row in it (set by FoliageMagicManager::SyncBigWorldInfo).
//  - SetAllPatchDirty: every patch must regenerate; each call bumps AllPatchDirtyCount, which the patch window
//    compares against the count it last rebuilt with.
//  - The prototype list: the index in it is the grass layer number of the data file and the patches.
//    SetPrototypes disposes the current ones, takes the new list in order, refreshes each and dirties every
//    patch. GetPrototype answers null outside the list; GetLayerMaxUnit answers 0 there. CheckFoliageAsset:
//    every prototype has a mesh and both instanced copies at levels 0, 1 and 2.
//  - The patch store: m_PatchCount x m_PatchCount slots of S x S cells (S = m_PatchSamples), patch (px, pz) at
//    px + pz * m_PatchCount, filled from the pool on first use. Cell writes (single cells and rectangles) and
//    reads take the patches a rectangle touches; a rectangle starting past the area touches nothing. A rectangle
//    write that leaves a layer all zero in a patch removes that layer there. FreeBlockData gives the patches of
//    one data-file block (m_DataGranularity cells a side) back to the pool. GetFoliageInfo clamps the cell to the
//    area, so a position on the far edge answers for the last cell.
// Threads: the manager's operations run on the main thread. Cell reads and writes of one component come from one
// thread at a time; m_PatchesLock guards the slot list while the component is disabled or its bounds computed.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foliage/grass/FoliagePatch.h"
#include "foliage/grass/FoliagePrototype.h"
#include "platform/engine/Math.h"

namespace Foliage {

class FoliageMagic {
public:
    Platform::Vector2 m_FoliageOffset{0, 0};
    Platform::Vector3 m_FoliageSize{512, 0, 512};
    bool m_BigWorld = false;
    Platform::Vector2 m_WorldOffset{0, 0};
    std::int16_t m_World_X = 0;
    std::int16_t m_World_Z = 0;

    void SetAllPatchDirty() {
        ++m_AllPatchDirtyCount;
        AllPatchDirty();
    }
    std::uint32_t AllPatchDirtyCount() const { return m_AllPatchDirtyCount; }

    void SetPrototypes(std::vector<std::shared_ptr<FoliagePrototype>> fplist);
    FoliagePrototype* GetPrototype(std::int32_t layer) const;
    std::int32_t GetPrototypesCount() const { return static_cast<std::int32_t>(m_Prototypes.size()); }
    bool IsValid(std::int32_t layer) const;
    std::int32_t GetLayerMaxUnit(std::int32_t nLayerIndex) const;
    bool CheckFoliageAsset() const;

    // Baked data: the data file is opened from m_LoadPath under m_DataRoot (file mode) or read from m_FileBytes.
    bool m_IsPrefab = true;
    bool m_FileMode = false;
    std::string m_DataRoot;
    std::string m_LoadPath;
    std::vector<std::uint8_t> m_FileBytes;
    std::int32_t m_TierNum = 1;
    std::int32_t m_HeightmapResolution = 0;
    Platform::Vector3 m_LODDistance{10, 30, 80};
    Platform::Vector3 m_LODPercentage{1, 0.7f, 0.4f};
    std::shared_ptr<class FoliageData> m_FoliageData;

    std::int32_t m_PatchSamples = 16;
    std::int32_t m_PatchCount = 0;
    std::int32_t m_Resolution = 0;
    std::int32_t m_DataGranularity = 0;
    std::vector<std::unique_ptr<FoliagePatch>> m_Patches;
    std::int32_t m_LastPatchX = -1;
    std::int32_t m_LastPatchZ = -1;
    mutable std::mutex m_PatchesLock;

    FoliagePatch* GetPatch(std::int32_t x, std::int32_t y);
    std::int32_t GetIndex(std::int32_t x, std::int32_t y, std::int32_t l) const {
        return x + m_PatchSamples * (y + l * m_PatchSamples);
    }
    std::int32_t AddLayerIndex(std::int32_t detailIndex, FoliagePatch& patch) const;
    void RemoveLocalLayerIndex(std::int32_t detailIndex, FoliagePatch& patch) const;
    void SetLayer(std::int32_t xBase, std::int32_t yBase, const std::uint8_t* detailIndex, const std::uint8_t* buffer,
                  std::int32_t nLen);
    void SetLayer(std::int32_t xBase, std::int32_t yBase, std::int32_t totalWidth, std::int32_t totalHeight,
                  std::int32_t detailIndex, const std::vector<std::uint8_t>& buffer);
    void PaintLayer(std::int32_t xBase, std::int32_t yBase, std::int32_t totalWidth, std::int32_t totalHeight,
                    std::int32_t detailIndex, const std::vector<std::uint8_t>& viewbuffer,
                    const std::vector<std::uint8_t>& basebuffer);
    std::vector<std::uint8_t> GetLayer(std::int32_t xBase, std::int32_t yBase, std::int32_t totalWidth,
                                       std::int32_t totalHeight, std::int32_t detailIndex);
    std::vector<std::uint8_t> GetPatchNumofObjects(std::int32_t layer, std::int32_t patchX, std::int32_t patchY);
    bool IsHaveData(std::int32_t layer, std::int32_t patchX, std::int32_t patchY) const;
    bool IsHaveData(std::int32_t patchX, std::int32_t patchY) const;
    std::vector<FoliageInfo> GetFoliageInfo(Platform::Vector3 position) const;
    void SetFoliageData(const std::vector<std::vector<std::uint8_t>>& grids,
                        std::vector<std::shared_ptr<FoliagePrototype>> prototypes);
    void AllPatchDirty();
    void InitFoliagePatch();
    void FreeBlockData(std::int32_t blockIndex);
    // Gives back the patches of block `blockIndex` in a grid of blockCount x blockCount blocks of D x D cells: the
    // exact area SetFoliageBlockData wrote with the same geometry.
    void FreeBlockArea(std::int32_t blockIndex, std::int32_t blockCount, std::int32_t D);
    void RecycleDisappearPatch(std::int32_t xBase, std::int32_t yBase);
    void RecyclePatch(std::int32_t index);
    // Writes a resident detail block's counts into the cells it covers (single-cell SetLayer per cell).
    void SetFoliageBlockData(std::int32_t blockIndex, const struct BlockDetailData& detailData, std::int32_t blockCount,
                             std::int32_t detailGranularity);
    // Data-file lookups at coordinates normalised to the area (0-1); no reader: 0.0 and 0xFFFFFFFF.
    float GetHeight(std::int32_t tier, float x, float y);
    std::uint32_t GetLightmapData(std::int32_t tier, float x, float y);
    std::uint32_t GetLightmapShadowMask(std::int32_t tier, float x, float y);
    float GetInterpolatedHeight(std::int32_t tier, float x, float y);
    // Instances per band (2, 1, 0 in that order) of one layer of a patch.
    std::array<std::int32_t, 3> GetPatchMaxUnitCount(std::int32_t patchX, std::int32_t patchY, std::int32_t nLayerIndex,
                                                     std::int32_t nMaxCount) const;
    // Packed records of one layer of a patch, band 2 first, then 1, then 0 (`offset` from GetPatchMaxUnitCount).
    // A buffer too short for its bands takes no record past its end; the answer is then false.
    bool GenerateData(std::vector<std::array<std::uint32_t, 4>>& databuff, const std::array<std::int32_t, 3>& offset,
                      std::int32_t nLayerIndex, std::int32_t patchX, std::int32_t patchY, class InstanceRandom& pRandom,
                      const FoliagePrototype& prototype);

    // Every patch cleared and pooled, under m_PatchesLock (the component's disable step).
    void RecycleAllPatches();

private:
    // Calls visit(patch index, px, pz, local x range, local z range) for each patch a rectangle touches.
    template <typename Visit>
    void ForEachPatch(std::int32_t xBase, std::int32_t yBase, std::int32_t w, std::int32_t h, Visit&& visit) const;
    const FoliagePatch* PatchAt(std::int32_t px, std::int32_t pz) const;

    std::vector<std::shared_ptr<FoliagePrototype>> m_Prototypes;
    std::uint32_t m_AllPatchDirtyCount = 0;
};

} // namespace Foliage
