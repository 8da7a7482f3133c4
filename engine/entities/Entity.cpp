/*
 * Keeps the render records of one placed object in step with its visibility. Create builds the
 * records from the shared description and the placement. The two visibility setters call
 * SetVisibility when the combination of their flags changes, and that adds the records to the
 * render system or removes them. When level 0 arrives later, OnAssetStandby refreshes the matrices
 * and adds the records still missing. Recycle comes before ReturnToPool, because it hides the
 * records while the entity still holds them.
 */
#include "engine/entities/Entity.h"

#include <algorithm>
#include <cmath>

#include "engine/render/DataStructPool.h"
#include "engine/render/RenderSystem.h"
#include "engine/util/Extensions.h"

namespace ElvoraEngine {

float MaxScaleOf(const Platform::Matrix4x4& placement) {
    float largest = 0;
    for (int c = 0; c < 3; ++c) {
        // The fourth column, the translation, is left out. Columns (2,0,0), (0,-3,0) and (0,0,1)
        // give lengths 2, 3 and 1, so the result is 3; a mirrored axis counts by its length.
        const float x = placement.At(0, c), y = placement.At(1, c), z = placement.At(2, c);
        largest = std::max(largest, std::sqrt(x * x + y * y + z * z));
    }
    return largest;
}

Platform::Bounds WorldBoundsOf(const InstancePrefab& prefab, const Platform::Matrix4x4& placement) {
    return Extensions::CalculateBounds(prefab.AABB, placement);
}

void Entity::Init(Platform::Vector3 vPos, Platform::Vector3 vSize) {
    // Bounds holds half sizes: a vSize of (4, 2, 6) becomes extents (2, 1, 3).
    Init(Platform::Bounds{vPos, vSize * 0.5f});
}

void Entity::Init(const Platform::Bounds& bounds) {
    m_Bounds = bounds;
    m_Center = bounds.center;
    m_Extents = bounds.extents;
}

void Entity::SetLightmapInfo(std::shared_ptr<const std::vector<std::int32_t>> nLightmapIndexs,
                             std::shared_ptr<const std::vector<Platform::Vector4>> vLightmapScaleOffsets) {
    // The two arrays are taken as a pair. If either is null, the entity keeps what it had, which
    // in Create is nothing, as OnClear has just reset both.
    if (nLightmapIndexs && vLightmapScaleOffsets) {
        m_LightmapIndexs = std::move(nLightmapIndexs);
        m_LightmapScaleOffsets = std::move(vLightmapScaleOffsets);
    }
}

void Entity::SetVisible(bool b) {
    if (m_IsVisible == b)
        return;
    const bool before = IsVisible();
    m_IsVisible = b;
    // The combined state decides, not the single flag. While m_LogicVisible is false, culling may
    // flip m_IsVisible freely without touching the render system or the mirrored flag.
    if (IsVisible() != before) {
        WriteShown();
        SetVisibility();
    }
}

void Entity::SetLogicVisible(bool b) {
    if (m_LogicVisible == b)
        return;
    const bool before = IsVisible();
    m_LogicVisible = b;
    if (IsVisible() != before) {
        WriteShown();
        SetVisibility();
    }
}

void Entity::Insert2Render(RenderSystem& pRender) const {
    // The visitor hands out const records, while the render system takes them by mutable
    // reference, hence the cast.
    VisitShadowParts([&](const InstanceRenderData& part, const RenderData& record) {
        pRender.AddRenderer(part.Key(), const_cast<RenderData&>(record));
    });
}

namespace {
// A pooled record may carry values from its last use, so each field read later is set here. An
// m_Index of -1 marks a record that is not in the render system, which OnAssetStandby relies on.
template <class T> std::unique_ptr<T> TakeRecord() {
    auto record = DataStructPool<T>::Instance().Allocation();
    record->Clear();
    record->m_Index = -1;
    record->m_LightmapIndex = -1;
    record->m_LightmapScaleOffset = {1, 1, 1, 1};
    return record;
}
} // namespace

std::unique_ptr<SimpleEntity>
SimpleEntity::Create(const std::shared_ptr<InstancePrefab>& pSrcPrefab, const Platform::Matrix4x4& placement,
                     std::shared_ptr<const std::vector<std::int32_t>> nLightmapIndexs,
                     std::shared_ptr<const std::vector<Platform::Vector4>> vLightmapScaleOffsets) {
    auto entity = DataStructPool<SimpleEntity>::Instance().Allocation();
    entity->OnClear();
    // Set directly instead of through SetVisible, since the new entity has no records to hide yet.
    entity->m_IsVisible = false;
    entity->SetLightmapInfo(nLightmapIndexs, vLightmapScaleOffsets);
    for (std::size_t r = 0; r < pSrcPrefab->GetRenderCount(); ++r) {
        InstanceRender& render = *pSrcPrefab->GetRender(r);
        for (std::size_t i = 0; i < render.GetRenderDataCount(); ++i) {
            auto& record = entity->AddRenderData(placement * render.GetRenderData(i).m_LocalToWorldMatrix, false);
            // Lightmap entries go by render, not by part: if render 1 has three parts, all three
            // records get entry 1. Renders past the end of either array keep index -1.
            if (nLightmapIndexs && vLightmapScaleOffsets && r < nLightmapIndexs->size() &&
                r < vLightmapScaleOffsets->size()) {
                record.m_LightmapIndex = (*nLightmapIndexs)[r];
                record.m_LightmapScaleOffset = (*vLightmapScaleOffsets)[r];
            }
        }
    }
    // Shadow records go to their own list without a lightmap, so SetVisibility never adds them to
    // the render system.
    if (InstanceRender* shadow = pSrcPrefab->ShadowInstanceRender())
        for (std::size_t i = 0; i < shadow->GetRenderDataCount(); ++i)
            entity->AddRenderData(placement * shadow->GetRenderData(i).m_LocalToWorldMatrix, true);
    entity->m_SharePrefab = pSrcPrefab;
    entity->m_Placement = placement;
    entity->Init(WorldBoundsOf(*pSrcPrefab, placement));
    return entity;
}

SimpleEntity::~SimpleEntity() {
    // The render system refers to records this entity owns, so an entity destroyed while shown
    // takes them out first. After Recycle m_IsVisible is false and nothing is left to do.
    if (m_IsVisible && m_LogicVisible)
        for (auto& record : m_RenderDatas)
            RenderSystem::Instance().RemoveRenderer(*record);
}

RenderData_Single& SimpleEntity::AddRenderData(const Platform::Matrix4x4& matrix, bool bShadow) {
    auto record = TakeRecord<RenderData_Single>();
    record->m_Matrix = matrix;
    auto& list = bShadow ? m_ShadowRenderDatas : m_RenderDatas;
    list.push_back(std::move(record));
    return *list.back();
}

void SimpleEntity::OnAwake() {
    // m_Retain limits this to one retain on level 0, however often the entity is awakened; Recycle
    // gives it back.
    if (!m_Retain && m_SharePrefab)
        m_SharePrefab->Retain(0);
    m_Retain = true;
}

// Does not remove the records from the render system, so a shown entity has to be hidden before
// this runs.
void SimpleEntity::OnClear() {
    DataStructPool<RenderData_Single>::Instance().RecycleAll(m_RenderDatas);
    DataStructPool<RenderData_Single>::Instance().RecycleAll(m_ShadowRenderDatas);
    m_LightmapIndexs.reset();
    m_LightmapScaleOffsets.reset();
    m_LogicVisible = true;
    WriteShown();
}

void SimpleEntity::Recycle() {
    // Order matters: hiding needs the records that OnClear gives away, and the release needs the
    // prefab pointer that is reset after it.
    SetVisible(false);
    OnClear();
    if (m_Retain && m_SharePrefab)
        m_SharePrefab->Release(0);
    m_SharePrefab.reset();
    m_Retain = false;
}

void SimpleEntity::ReturnToPool(std::unique_ptr<Entity> self) {
    DataStructPool<SimpleEntity>::Instance().Recycle(
        std::unique_ptr<SimpleEntity>(static_cast<SimpleEntity*>(self.release())));
}

void SimpleEntity::OnAssetStandby(std::uint8_t nLodIndex) {
    if (nLodIndex != 0 || !m_SharePrefab)
        return;
    auto& render = RenderSystem::Instance();
    for (std::size_t i = 0; i < m_RenderDatas.size(); ++i) {
        InstanceRenderData* part = m_SharePrefab->GetRenderAsset(0, i);
        // Records with an index other than -1 are already drawn, so a repeated arrival does not
        // add them twice.
        if (!part || !part->IsVaild() || m_RenderDatas[i]->m_Index != -1)
            continue;
        // Computed again because the part's matrix may have become known only with the load. It is
        // written for hidden entities too, so that a later SetVisibility adds the record at the
        // right place.
        m_RenderDatas[i]->m_Matrix = m_Placement * part->m_LocalToWorldMatrix;
        if (IsVisible())
            render.AddRenderer(part->Key(), *m_RenderDatas[i]);
    }
}

void SimpleEntity::SetVisibility() {
    auto& render = RenderSystem::Instance();
    if (IsVisible()) {
        for (std::size_t i = 0; i < m_RenderDatas.size(); ++i)
            if (InstanceRenderData* part = m_SharePrefab ? m_SharePrefab->GetRenderAsset(0, i) : nullptr)
                if (part->IsVaild())
                    render.AddRenderer(part->Key(), *m_RenderDatas[i]);
    } else {
        // Goes over all records, including those whose part was not valid when the entity was
        // shown.
        for (auto& record : m_RenderDatas)
            render.RemoveRenderer(*record);
    }
}

void SimpleEntity::VisitShadowParts(const ShadowVisitor& visit) const {
    InstanceRender* shadow = m_SharePrefab ? m_SharePrefab->ShadowInstanceRender() : nullptr;
    // Only the logic flag is tested: an object culled from the view can still throw a shadow into
    // it.
    if (!m_LogicVisible || !shadow)
        return;
    for (std::size_t i = 0; i < m_ShadowRenderDatas.size() && i < shadow->GetRenderDataCount(); ++i)
        if (shadow->GetRenderData(i).IsVaild())
            visit(shadow->GetRenderData(i), *m_ShadowRenderDatas[i]);
}

} // namespace ElvoraEngine
