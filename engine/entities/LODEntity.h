// engine/entities/LODEntity.h
//
// LODEntity — a render entity with one LODObject per level of its description (an InstanceLODPrefab). Its actor
// sends the shown-level mask; while the entity is visible every level whose bit is in the mask has its records in
// the shared render system, so during a cross-fade two levels are drawn at once. Retains are per level, driven by
// the actor; indices past the last level are ignored.
// LODObject — one level: its records (placement x part matrix), at most one retain on its level of the
// description, and a fade state written into its records' cross-fade vectors. Hiding resets the fade first.
// Ownership: both come from pools; the entity returns its level objects when cleared.
// Threads: worker only, except VisitShadowParts (the shadow pass's collection).
#pragma once
#include "engine/entities/Entity.h"

namespace ElvoraEngine {

class LODObject {
public:
    static std::unique_ptr<LODObject> CreateLODObject(InstanceRender& pRender,
                                                      const Platform::Matrix4x4& mRootTransformLocalToWorldMatrix,
                                                      std::int32_t vLightmapIndexs,
                                                      Platform::Vector4 vLightmapScaleOffsets);

    RenderData_LOD& AddRenderData(const Platform::Matrix4x4& matrix);
    void Clear();
    void Retain(InstancePrefab& pAsset, std::size_t nLODIndex);
    void Release(InstancePrefab& pAsset, std::size_t nLODIndex);
    void UpdateRenderData(InstanceRender& pAsset);
    // False when nothing changed. pAsset may be null when hiding.
    bool SetVisible(InstanceRender* pAsset, bool bSetting);
    void SwitchFadeState(FadeState setting);
    // Stops at the first part that is not loaded.
    void VisitParts(InstanceRender& pAsset, const Entity::ShadowVisitor& visit) const;

    bool m_IsVisible = false;
    std::uint8_t m_LODIndexMask = 0;
    bool m_Retain = false;
    FadeState m_FadeState = FadeState::kFadeNone;
    std::vector<std::unique_ptr<RenderData_LOD>> m_RenderDatas;
    Platform::Matrix4x4 mRootTransformLocalToWorldMatrix = Platform::Matrix4x4::Identity();
};

class LODEntity : public Entity {
public:
    static std::unique_ptr<LODEntity>
    Create(const std::shared_ptr<InstanceLODPrefab>& pSrcPrefab,
           const Platform::Matrix4x4& mRootTransformLocalToWorldMatrix,
           std::shared_ptr<const std::vector<std::int32_t>> nLightmapIndexs,
           std::shared_ptr<const std::vector<Platform::Vector4>> vLightmapScaleOffsets);
    ~LODEntity() override;

    void AddLODObject(std::unique_ptr<LODObject> pLOD);
    void OnAwake() override { m_Retain = true; }
    void OnClear() override;
    void Recycle() override;
    void SetLODVisible(std::uint32_t vShowMask) override;
    void SetLODSwitchFadeState(std::size_t nLodIndex, FadeState fadeState) override;
    void RetainLOD(std::size_t nLodIndex) override;
    void ReleaseLOD(std::size_t nLodIndex) override;
    void OnAssetStandby(std::uint8_t nLodIndex) override;
    void OnShadowAssetStandby() override;
    void VisitShadowParts(const ShadowVisitor& visit) const override;
    void ReturnToPool(std::unique_ptr<Entity> self) override;
    InstanceLODPrefab* LODPrefab() const { return static_cast<InstanceLODPrefab*>(m_SharePrefab.get()); }

    std::uint32_t m_ActivedLODMask = 0;
    std::vector<std::unique_ptr<LODObject>> m_LODs;
    std::unique_ptr<LODObject> m_ShadowLODObjects;

protected:
    void SetVisibility() override;
};

} // namespace ElvoraEngine
