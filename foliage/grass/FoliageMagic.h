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
//    write that leaves a layer all zero in a patch removes that layer there. A streamed block's counts are read in
//    place by each empty patch the block covers whole (FoliagePatch's view; the others take a copy), so its
//    patches go back before the block does. FreeBlockData gives the patches of
//    one data-file block (m_DataGranularity cells a side) back to the pool. GetFoliageInfo clamps the cell to the
//    area, so a position on the far edge answers for the last cell.
//  - The component: around the viewer's patch it keeps a window of k = ceil(view distance / patch size) + 1
//    patches each way (clipped to the area) as pooled PatchEntity objects, each with a level by ring distance.
//    Property setters do nothing for an unchanged value (a vector change below 1e-10 squared counts as none).
//    SetLODParam and SetWorldInfo publish "_LODDistance", "_LODPercent", "_LODBlend", "_PatchSize" and
//    "_BigWorldInfo". A device without instanced drawing always uses CombinedMesh. m_LoadPath is content: it is
//    only ever opened under m_DataRoot through VirtualPath::Resolve.
// Threads: the manager's operations, the per-frame step, setters and enable/disable run on the main thread; the
// component's job runs on the foliage worker in asynchronous play, and never after the component is disabled or
// destroyed (disable waits for a run in progress). m_VisibleListLock guards the visible list
// (rebuild, levels, culling, dirty steps, and the LODDistance setter, which changes the list), m_PatchesLock the
// slot list while the component is disabled or its bounds computed. The main thread hands a viewer step to the
// worker through m_PatchListDirty and m_OriginPoint. Cell reads and writes of one component come from one
// thread at a time.
#pragma once
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foliage/grass/FoliagePatch.h"
#include "foliage/grass/FoliagePrototype.h"
#include "foliage/grass/GeneratorsAsset.h"
#include "foliage/grass/PatchEntity.h"
#include "platform/async/Routine.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace Foliage {

enum class RenderMode : std::int32_t { InstancedIndirect = 0, CombinedMesh = 1 };

class FoliageMagic : public Platform::Behaviour {
public:
    // Four-float slots one instance takes in an instance buffer.
    static constexpr std::int32_t BuffBias = 1;

    FoliageMagic();
    ~FoliageMagic() override;
    // Instantiate's copy (a world block's template): the settings, the data file and fresh prototypes over the same
    // layers; nothing of the original's patches, window or reader.
    std::shared_ptr<Platform::Component> Clone() const override;

    Platform::Vector2 m_FoliageOffset{0, 0};
    Platform::Vector3 m_FoliageSize{500, 600, 500};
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
    bool m_IsPrefab = false;
    bool m_FileMode = false;
    std::string m_DataRoot;
    std::string m_LoadPath;
    std::vector<std::uint8_t> m_FileBytes;
    std::int32_t m_TierNum = 1;
    std::int32_t m_HeightmapResolution = 513;
    Platform::Vector3 m_LODDistance{10, 30, 80};
    Platform::Vector3 m_LODPercentage{1, 0.7f, 0.4f};
    Platform::Vector3 m_LODBlend{5, 5, 5};
    RenderMode m_RenderMode = RenderMode::InstancedIndirect;
    std::int32_t m_InstancedLayer = 0;
    std::int32_t m_MaskAngle = 60;
    bool m_UseLightmap = true;
    std::shared_ptr<class FoliageData> m_FoliageData;

    std::int32_t m_PatchSamples = 16;
    std::int32_t m_PatchCount = 32;
    std::int32_t m_Resolution = 512;
    std::int32_t m_DataGranularity = 128;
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
    // `words`, when given, receives {GetLightmapData, GetLightmapShadowMask}(tier, x, y) from the height's own
    // lookup.
    float GetInterpolatedHeight(std::int32_t tier, float x, float y, std::array<std::uint32_t, 2>* words = nullptr);
    // Sobel normal at heightmap sample (x, y); the interpolated one blends the four around normalised (x, y).
    Platform::Vector3 CalculateNormalSobel(std::int32_t tier, std::int32_t x, std::int32_t y);
    Platform::Vector3 GetInterpolatedNormal(std::int32_t tier, float x, float y);
    std::int32_t GetLOD(float lodf) const { return GetLODBand(lodf, m_LODPercentage); }
    // Instances per band (2, 1, 0 in that order) of one layer of a patch.
    std::array<std::int32_t, 3> GetPatchMaxUnitCount(std::int32_t patchX, std::int32_t patchY, std::int32_t nLayerIndex,
                                                     std::int32_t nMaxCount) const;
    // Packed records of one layer of a patch, band 2 first, then 1, then 0 (`offset` from GetPatchMaxUnitCount).
    // A buffer too short for its bands takes no record past its end; the answer is then false.
    bool GenerateData(std::vector<std::array<std::uint32_t, 4>>& databuff, const std::array<std::int32_t, 3>& offset,
                      std::int32_t nLayerIndex, std::int32_t patchX, std::int32_t patchY, class InstanceRandom& pRandom,
                      const FoliagePrototype& prototype);
    // The combined-mesh records of the same instances: transforms on the 12-bit grid of the packed path, turned
    // r3 x 360 degrees about the vertical, scaled in fifteenths, with the two lightmap words.
    bool GenerateData(std::vector<CombineMeshInfo>& databuff, const std::array<std::int32_t, 3>& offset,
                      std::int32_t nLayerIndex, std::int32_t patchX, std::int32_t patchY, class InstanceRandom& pRandom,
                      const FoliagePrototype& prototype);

    // Every patch cleared and pooled, under m_PatchesLock (the component's disable step).
    void RecycleAllPatches();

    // Properties (see the contract above for their effects).
    Platform::Vector3 LODDistance() const { return m_LODDistance; }
    void SetLODDistance(Platform::Vector3 value);
    float GetViewDistance() const { return m_LODDistance.z; }
    void SetLODPercentage(Platform::Vector3 value);
    void SetLODBlend(Platform::Vector3 value);
    void SetPatchSamples(std::int32_t value);
    void SetFoliageSize(Platform::Vector3 value);
    void SetResolution(std::int32_t value);
    void SetFoliageOffset(Platform::Vector2 value);
    void SetWorldOffset(Platform::Vector2 value);
    void SetRenderMode(RenderMode value);
    void SetGrassLayer(std::int32_t value);
    bool IsPrefab() const { return m_IsPrefab; }
    void SetLoadPath(std::string sPath) { m_LoadPath = std::move(sPath); }
    // Sets m_PatchCount and m_PatchSamples and nothing else.
    void SetResolution(std::int32_t patchCount, std::int32_t resolutionPerPatch) {
        m_PatchCount = patchCount;
        m_PatchSamples = resolutionPerPatch;
    }
    float PatchSize() const { return m_FoliageSize.x / static_cast<float>(std::max(m_PatchCount, 1)); }
    float PatchSizeZ() const { return m_FoliageSize.z / static_cast<float>(std::max(m_PatchCount, 1)); }
    // "foliagedata_" + GUID + ".bytes", making the GUID on first use.
    std::string GetFoliageDataName();

    void SetLODParam();
    void SetWorldInfo();
    void UpdatePatch(bool bForce);
    void UpdateVisibleList();
    void ReCalculatePatchLOD(bool bForce);
    void CalcPatchBounds(PatchEntity& entity);
    void CullingVisiblePatch();
    void UpdateDirty();
    void OnBaseInfoChange();
    void UpdateVisiblePatchAsync();
    void UpdatePatchVisibleListAsync();
    void ResetActive();
    bool IsAvtive() const { return m_IsActive.load() && IsPlaying.load(); }
    bool IsThreadCalculate() const { return IsPlaying.load() && m_IsMultiCpu; }
    bool IsCombinedMesh() const { return m_RenderMode == RenderMode::CombinedMesh; }

    // Generated mode (see GeneratorsAsset.h): the graph in m_Gens computes the layers.
    std::shared_ptr<GeneratorsAsset> m_Gens;
    // A graph holding one grass generator at (300, 250) when there is none, with an editor layout.
    void CreateGeneratorsAsset();
    GrassGenerator* GetGenerator() const { return m_Gens ? m_Gens->GetGrassGenerator() : nullptr; }
    void ClearResults(GrassGenerator* gen) {
        if (m_Gens)
            m_Gens->ClearResults(gen);
    }
    void ClearResults() {
        if (m_Gens)
            m_Gens->ClearResults();
    }
    void Generate(GrassGenerator* gen);
    // Resumable routines of one step each: run, yield once, end.
    Platform::Routine StartGenerate(GrassGenerator* gen);
    Platform::Routine Async2Generator(std::int32_t xBase, std::int32_t yBase, std::int32_t totalWidth,
                                      std::int32_t totalHeight, std::int32_t detailIndex,
                                      std::shared_ptr<std::vector<float>> buffer);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;
    void OnApplicationQuit() override;

    // A copy of the visible entities' (column, row, level), under the visible-list lock.
    struct WindowEntry {
        std::int32_t x, z, level;
    };
    std::vector<WindowEntry> VisibleWindow();
    // Calls visit on every visible entity under the visible-list lock.
    template <typename Visit> void ForEachVisible(Visit&& visit) {
        std::lock_guard lock(m_VisibleListLock);
        for (auto& entity : m_VisibleList)
            visit(*entity);
    }
    std::size_t VisibleCount() {
        std::lock_guard lock(m_VisibleListLock);
        return m_VisibleList.size();
    }

    std::atomic<bool> m_PatchListDirty{false};
    std::atomic<bool> IsPlaying{false};
    std::atomic<bool> IsEditor{false};
    std::atomic<bool> m_IsActive{false};
    bool m_IsMultiCpu = false;
    std::string m_GuidName;
    std::shared_ptr<class ThreadJob> m_ThreadJob;

    Platform::Vector3 OriginPoint() const {
        std::lock_guard lock(m_OriginLock);
        return m_OriginPoint;
    }

private:
    // Calls visit(patch index, px, pz, local x range, local z range) for each patch a rectangle touches.
    template <typename Visit>
    void ForEachPatch(std::int32_t xBase, std::int32_t yBase, std::int32_t w, std::int32_t h, Visit&& visit) const;
    const FoliagePatch* PatchAt(std::int32_t px, std::int32_t pz) const;
    // GetPatch with its counts its own (a view of a block turned into a copy): what every write takes.
    FoliagePatch* WritablePatch(std::int32_t x, std::int32_t y);

    // Walks the instances of one layer of a patch in draw order, calling write(slot, u, v, h, size, r3) for each
    // one with a band; false when a band runs past `bufferSize`.
    template <typename Write>
    bool ForEachInstance(std::size_t bufferSize, const std::array<std::int32_t, 3>& offset, std::int32_t nLayerIndex,
                         std::int32_t px, std::int32_t pz, InstanceRandom& pRandom, const FoliagePrototype& prototype,
                         Write&& write);
    void ClearVisibleList();
    void Initialize();
    // Takes the component's loop job out of the worker for good (disable, destroy): the job may outlive the
    // component in the worker's queue, so its calculation reaches the component only through m_JobOwner.
    void ReleaseJob();
    struct JobOwner {
        std::mutex lock;
        FoliageMagic* owner = nullptr;
    };
    std::shared_ptr<JobOwner> m_JobOwner;
    // Every visible entity dirty; the caller holds m_VisibleListLock.
    void DirtyVisible(bool bRebuildData);
    void RefreshStates();

    std::vector<std::shared_ptr<FoliagePrototype>> m_Prototypes;
    std::uint32_t m_AllPatchDirtyCount = 0;

    // Recursive: the LODDistance setter holds it across the rebuild it may start.
    std::recursive_mutex m_VisibleListLock;
    std::vector<std::unique_ptr<PatchEntity>> m_VisibleList;
    std::vector<std::int32_t> m_NewestArray;
    std::int32_t m_NewestSide = 0;
    mutable std::mutex m_OriginLock;
    Platform::Vector3 m_OriginPoint{0, 0, 0};
};

} // namespace Foliage
