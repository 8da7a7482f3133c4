// engine/entities/Entity.h
//
// Entity — the drawn side of an actor: the instanced parts of one placed object, culled in the loose quadtree and
// handed to the render system as render records while it is visible, both by culling (m_IsVisible, false at
// creation) and by logic (m_LogicVisible, true at creation). It points at a shared instance description and
// never owns meshes or materials. SimpleEntity draws level 0 of its description (retained while it is in the
// tree) and keeps its shadow parts for the shadow pass only.
// Ownership: entities come from their kind's pool (Create) and are owned by their actor; Recycle (leaving the
// tree) hides and clears the entity and drops its retains, and the owner hands it back with ReturnToPool.
// Threads: worker only, except VisitShadowParts and Insert2Render, which run where the shadow pass collects.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/culling/QuadTreeNode.h"
#include "engine/entities/GlobalDefine.h"
#include "engine/instances/InstancePrefab.h"
#include "engine/render/RenderData.h"

namespace ElvoraEngine {

class RenderSystem;

class Entity : public IQuadTreeItem {
public:
    using ShadowVisitor = std::function<void(const InstanceRenderData& part, const RenderData& record)>;

    ~Entity() override = default;

    // The box is set before the entity enters the tree, and m_IsVisible changes only through the tree's
    // SetVisible calls (its frustum walk, and Recycle's hide once it left), so the tree may keep both beside its
    // lists (QuadTreeNode).
    static constexpr bool kTreeOwnsCullingVisibility = true;

    void Init(Platform::Vector3 vPos, Platform::Vector3 vSize);
    void Init(const Platform::Bounds& bounds);
    void SetLightmapInfo(std::shared_ptr<const std::vector<std::int32_t>> nLightmapIndexs,
                         std::shared_ptr<const std::vector<Platform::Vector4>> vLightmapScaleOffsets);
    bool IsReady(std::size_t lodIndex) const { return m_SharePrefab && m_SharePrefab->BeReadyAtIndex(lodIndex); }
    bool IsVisible() const final { return m_IsVisible && m_LogicVisible; }

    void SetVisible(bool b) override;
    virtual void SetLogicVisible(bool b);
    // The shadow parts that are drawn now, with their records; Insert2Render adds them to a render system.
    virtual void VisitShadowParts(const ShadowVisitor&) const {}
    void Insert2Render(RenderSystem& pRender) const;
    virtual void OnAssetStandby(std::uint8_t) {}
    virtual void OnShadowAssetStandby() {}
    virtual void SetLODVisible(std::uint32_t) {}
    virtual void SetLODSwitchFadeState(std::size_t, FadeState) {}
    virtual void RetainLOD(std::size_t) {}
    virtual void ReleaseLOD(std::size_t) {}
    // Gives a recycled entity back to its kind's pool (or frees one that never entered the tree).
    virtual void ReturnToPool(std::unique_ptr<Entity> self) = 0;

    // A holder that keeps IsVisible() in a contiguous array of its own (the actor manager's culling records) names
    // its slot here: the entity writes it now and whenever IsVisible() changes. Null detaches.
    void MirrorShown(std::vector<std::uint8_t>* flags, std::size_t index) {
        m_ShownFlags = flags;
        m_ShownIndex = index;
        WriteShown();
    }

    const std::shared_ptr<InstancePrefab>& SharePrefab() const { return m_SharePrefab; }
    bool Retained() const { return m_Retain; }
    bool LogicVisible() const { return m_LogicVisible; }
    bool CullingVisible() const { return m_IsVisible; }
    void* Node() const { return m_QuadTreeNode; }

    std::shared_ptr<InstancePrefab> m_SharePrefab;
    bool m_Retain = false;
    bool m_IsVisible = false;
    bool m_LogicVisible = true;
    Platform::Vector3 m_Center{};
    Platform::Vector3 m_Extents{};
    float m_WorldSpaceSize = 0;
    std::uint8_t m_ReqIndex = 0;
    std::shared_ptr<const std::vector<std::int32_t>> m_LightmapIndexs;
    std::shared_ptr<const std::vector<Platform::Vector4>> m_LightmapScaleOffsets;

protected:
    // Shows or hides the records after the combined visibility changed.
    virtual void SetVisibility() {}
    void WriteShown() {
        if (m_ShownFlags)
            (*m_ShownFlags)[m_ShownIndex] = IsVisible();
    }

private:
    std::vector<std::uint8_t>* m_ShownFlags = nullptr;
    std::size_t m_ShownIndex = 0;
};

class SimpleEntity : public Entity {
public:
    static std::unique_ptr<SimpleEntity>
    Create(const std::shared_ptr<InstancePrefab>& pSrcPrefab,
           const Platform::Matrix4x4& mRootTransformLocalToWorldMatrix,
           std::shared_ptr<const std::vector<std::int32_t>> nLightmapIndexs,
           std::shared_ptr<const std::vector<Platform::Vector4>> vLightmapScaleOffsets);
    ~SimpleEntity() override;

    RenderData_Single& AddRenderData(const Platform::Matrix4x4& matrix, bool bShadow);
    void OnAwake() override;
    void OnClear() override;
    void Recycle() override;
    void VisitShadowParts(const ShadowVisitor& visit) const override;
    void ReturnToPool(std::unique_ptr<Entity> self) override;
    // A streamed level 0 arrived: its parts' matrices are known now, and a visible entity shows them.
    void OnAssetStandby(std::uint8_t nLodIndex) override;

    std::vector<std::unique_ptr<RenderData_Single>> m_RenderDatas;
    std::vector<std::unique_ptr<RenderData_Single>> m_ShadowRenderDatas;

protected:
    void SetVisibility() override;

private:
    Platform::Matrix4x4 m_Placement = Platform::Matrix4x4::Identity();
};

// The largest scale component of a placement (the lengths of its first three columns).
float MaxScaleOf(const Platform::Matrix4x4& placement);
// The placement of a description's box: the transformed corners' extent, around the transformed center.
Platform::Bounds WorldBoundsOf(const InstancePrefab& prefab, const Platform::Matrix4x4& placement);

} // namespace ElvoraEngine
