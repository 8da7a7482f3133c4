// foliage/grass/PatchEntity.h
//
// PatchEntity — the live counterpart of one stored grass patch in a component's window around the viewer: its
// column and row (-1, -1 = blank, not in use), level of detail, per-tier boxes and visibility, and the render
// records built from the patch's counts.
//  - Init resets every tier box to the patch footprint with an empty height range (a reused entity stays invisible
//    until AmendBounds gives it heights) and makes the entity's worker job once.
//  - Disappear makes the entity blank: its job leaves the worker, its records are unregistered and pooled.
//  - UpdateImpl culls each tier box against the viewer frustum within the view distance; a visibility change sets
//    m_SelfDirty. SetDirty marks the stored patch dirty (and, with bRebuildData, forces the data to be rebuilt).
//  - UpdateDirty only tries the entity's lock: an entity busy on another thread is picked up by a later step.
//  - ComputeFoliageData, indirect mode: one RenderDataIndirect per usable layer (a valid prototype complete at
//    the entity's level); a valid prototype incomplete at the level logs "Foliage资源出错" with its description
//    and gets no record. Instance buffers are generated on the first build, when the patch changed in the editor,
//    and when the usable layers outgrew the buffers; records then draw the band prefix of the entity's level.
//  - ComputeFoliageData, combined-mesh mode: the usable layers' instances baked into one CombineData per (tier,
//    combined-mesh material), in first-appearance order; Apply2Render (main thread) makes their meshes and one
//    RenderDataCombineMesh each. Replaced meshes go to DelayDestroy.
// Threads: m_Lock guards ComputeFoliageData and Disappear; the component serialises the rest under its visible-list
// lock. Registration with the render system may run on the worker (the render system locks).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foliage/grass/CombineData.h"
#include "foliage/grass/GrassInstance.h"
#include "foliage/render/RenderData.h"
#include "platform/engine/Math.h"

namespace Foliage {

class FoliageMagic;
struct FoliagePatch;
class FoliagePrototype;
class ThreadJob;

struct TierInfo {
    std::int32_t m_TierIndex = 0;
    bool m_IsVisible = false;
    Platform::Vector3 center{}, extents{}, min{}, max{};

    void SetMinMax(Platform::Vector3 vMin, Platform::Vector3 vMax) {
        min = vMin;
        max = vMax;
        extents = (vMax - vMin) * 0.5f;
        center = vMin + extents;
    }
};

class PatchEntity {
public:
    PatchEntity() = default;
    ~PatchEntity();
    PatchEntity(const PatchEntity&) = delete;
    PatchEntity& operator=(const PatchEntity&) = delete;

    void Init(std::int32_t x, std::int32_t y, Platform::Vector3 center, Platform::Vector3 size,
              FoliageMagic* component);
    void Disappear();
    void UpdateImpl(Platform::Vector3 origin, float dis);
    void UpdateDirty();
    void UpdateDirtyForce();
    void SetDirty(bool bRebuildData);
    void SetVisible(bool visible, bool change) {
        m_IsVisible = visible;
        m_SelfDirty = m_SelfDirty || change;
    }
    bool IsPatchDirty();
    bool IsBlank() const { return m_PatchX == -1; }
    bool IsShow(std::int32_t tier) const;
    bool IsTierVaild(std::int32_t tier) const;
    void AmendBounds(std::int32_t tier, float y);
    void AmendBounds(std::int32_t tier, Platform::Vector3 vMin, Platform::Vector3 vMax);
    void ComputeFoliageData();
    void Apply2Render();
    void RemoveRender();
    void ClearRenderData();
    void ReAdd2Render();
    InstanceRandom& GetRandom() { return m_Random; }
    const std::vector<std::unique_ptr<PatchRenderData>>& RenderDataList() const { return m_RenderDataList; }
    // Bakes the first n instances of buffer i of each (i, layer, n) into one CombineData (nothing when a
    // prototype has no vertices at the entity's level).
    void GenerateMesh(const std::shared_ptr<Platform::Material>& material,
                      const std::vector<std::array<std::int32_t, 3>>& triples);

    std::int16_t m_PatchX = -1, m_PatchY = -1;
    std::uint8_t m_LODLevel = 0;
    bool m_Init = false;
    bool m_IsVisible = false;
    bool m_SelfDirty = false;
    bool m_MeshChange = false;
    std::vector<std::array<std::int32_t, 3>> m_LODIndexOffset;
    std::vector<TierInfo> m_TierInfoList;
    std::vector<std::vector<std::array<std::uint32_t, 4>>> m_InstancedBuffList;
    std::vector<std::vector<CombineMeshInfo>> m_CombineMeshBuff;
    std::vector<CombineData> m_CombineData;
    std::shared_ptr<ThreadJob> m_ThreadJob;
    Platform::Vector3 m_Min{}, m_Max{};
    FoliageMagic* m_FoliageInstance = nullptr;
    std::mutex m_Lock;

private:
    struct Usable {
        std::int32_t layer;
        const FoliagePrototype* prototype;
    };
    FoliagePatch* Patch();
    TierInfo* Tier(std::int32_t tier);
    // The usable layers of `patch` at the entity's level; incomplete prototypes are reported.
    std::vector<Usable> UsableLayers(const FoliagePatch& patch) const;
    // Band counts of layer `k` and whether its instances must be generated now.
    bool NeedsInstances(std::size_t k, const Usable& usable, const FoliagePatch& patch, bool grown);
    void ComputeIndirect(FoliagePatch& patch);
    void ComputeCombined(FoliagePatch& patch);

    InstanceRandom m_Random;
    FoliagePatch* m_FoliagePatch = nullptr;
    std::vector<std::unique_ptr<PatchRenderData>> m_RenderDataList;
};

} // namespace Foliage
