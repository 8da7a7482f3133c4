/*
 * Draws an object at the levels of detail its actor selects. LODEntity holds one LODObject per
 * level and turns the shown mask, combined with its own visibility, into a show or hide call on
 * each. A LODObject then adds its records to the render system, removes them, or marks them dirty
 * when a matrix or fade changes. Levels may be shown before their assets arrive; OnAssetStandby
 * adds the missing records later. Recycle hides the levels first, then OnClear drops their retains
 * and returns records and level objects to their pools.
 */
#include "engine/entities/LODEntity.h"

#include "engine/core/Time.h"
#include "engine/render/DataStructPool.h"
#include "engine/render/RenderSystem.h"

namespace ElvoraEngine {

// Makes one record per part in the part order of pRender. The other methods pair record i with
// part i, so this order has to hold.
std::unique_ptr<LODObject> LODObject::CreateLODObject(InstanceRender& pRender, const Platform::Matrix4x4& placement,
                                                      std::int32_t vLightmapIndexs,
                                                      Platform::Vector4 vLightmapScaleOffsets) {
    auto object = DataStructPool<LODObject>::Instance().Allocation();
    object->Clear();
    object->m_IsVisible = false;
    object->m_Retain = false;
    object->m_FadeState = FadeState::kFadeNone;
    object->mRootTransformLocalToWorldMatrix = placement;
    for (std::size_t i = 0; i < pRender.GetRenderDataCount(); ++i) {
        auto& record = object->AddRenderData(placement * pRender.GetRenderData(i).m_LocalToWorldMatrix);
        // A negative index means no lightmap, and the record keeps the defaults from
        // AddRenderData.
        if (vLightmapIndexs >= 0) {
            record.m_LightmapIndex = vLightmapIndexs;
            record.m_LightmapScaleOffset = vLightmapScaleOffsets;
        }
    }
    return object;
}

RenderData_LOD& LODObject::AddRenderData(const Platform::Matrix4x4& matrix) {
    auto record = DataStructPool<RenderData_LOD>::Instance().Allocation();
    record->Clear();
    record->m_Index = -1;
    record->m_Matrix = matrix;
    record->m_LightmapIndex = -1;
    record->m_LightmapScaleOffset = {1, 1, 1, 1};
    record->m_FadeParam = {};
    m_RenderDatas.push_back(std::move(record));
    return *m_RenderDatas.back();
}

// Gives the records back without taking them out of the render system, so a shown level is hidden
// first.
void LODObject::Clear() {
    DataStructPool<RenderData_LOD>::Instance().RecycleAll(m_RenderDatas);
}

void LODObject::Retain(InstancePrefab& pAsset, std::size_t nLODIndex) {
    // The flag makes repeated calls harmless: two Retain calls followed by one Release leave the
    // asset's count balanced.
    if (!m_Retain)
        pAsset.Retain(nLODIndex);
    m_Retain = true;
}

void LODObject::Release(InstancePrefab& pAsset, std::size_t nLODIndex) {
    if (m_Retain)
        pAsset.Release(nLODIndex);
    m_Retain = false;
}

void LODObject::UpdateRenderData(InstanceRender& pAsset) {
    auto& render = RenderSystem::Instance();
    for (std::size_t i = 0; i < m_RenderDatas.size() && i < pAsset.GetRenderDataCount(); ++i) {
        const InstanceRenderData& part = pAsset.GetRenderData(i);
        if (!part.IsVaild())
            continue;
        auto& record = *m_RenderDatas[i];
        record.m_Matrix = mRootTransformLocalToWorldMatrix * part.m_LocalToWorldMatrix;
        // A record already in the render system only needs its new matrix sent; one that is not
        // there is added if the level is shown, and otherwise waits for SetVisible.
        if (record.m_Index != -1)
            render.SetDirty(record);
        else if (m_IsVisible)
            render.AddRenderer(part.Key(), record); // shown while its parts were still on the way
    }
}

bool LODObject::SetVisible(InstanceRender* pAsset, bool bSetting) {
    if (bSetting == m_IsVisible)
        return false;
    m_IsVisible = bSetting;
    auto& render = RenderSystem::Instance();
    if (bSetting) {
        // Parts that are not loaded are passed over. m_IsVisible is already true, so
        // UpdateRenderData adds them when they arrive.
        for (std::size_t i = 0; i < m_RenderDatas.size(); ++i)
            if (pAsset && i < pAsset->GetRenderDataCount() && pAsset->GetRenderData(i).IsVaild())
                render.AddRenderer(pAsset->GetRenderData(i).Key(), *m_RenderDatas[i]);
    } else {
        // m_IsVisible is already false here, so this zeroes the fade vectors without marking
        // records dirty that are about to be removed. The level starts without an old fade when
        // shown again.
        SwitchFadeState(FadeState::kFadeNone);
        for (auto& record : m_RenderDatas)
            render.RemoveRenderer(*record);
    }
    return true;
}

void LODObject::SwitchFadeState(FadeState setting) {
    if (setting == m_FadeState)
        return;
    m_FadeState = setting;
    if (m_RenderDatas.empty())
        return;
    // The time is read once, so all parts of the level fade in step.
    const Platform::Vector4 fade = GetSwitchFadeVector(setting, Time::CurTime());
    auto& render = RenderSystem::Instance();
    for (auto& record : m_RenderDatas) {
        // Written to records outside the render system as well, so one added during the fade
        // carries the same start time.
        record->m_FadeParam = fade;
        if (m_IsVisible && record->m_Index != -1)
            render.SetDirty(*record);
    }
}

void LODObject::VisitParts(InstanceRender& pAsset, const Entity::ShadowVisitor& visit) const {
    for (std::size_t i = 0; i < m_RenderDatas.size(); ++i) {
        // With three parts of which the second is missing, only the first is visited, even if the
        // third is loaded.
        if (i >= pAsset.GetRenderDataCount() || !pAsset.GetRenderData(i).IsVaild())
            return;
        visit(pAsset.GetRenderData(i), *m_RenderDatas[i]);
    }
}

std::unique_ptr<LODEntity>
LODEntity::Create(const std::shared_ptr<InstanceLODPrefab>& pSrcPrefab, const Platform::Matrix4x4& placement,
                  std::shared_ptr<const std::vector<std::int32_t>> nLightmapIndexs,
                  std::shared_ptr<const std::vector<Platform::Vector4>> vLightmapScaleOffsets) {
    auto entity = DataStructPool<LODEntity>::Instance().Allocation();
    entity->OnClear();
    entity->m_IsVisible = false;
    entity->SetLightmapInfo(nLightmapIndexs, vLightmapScaleOffsets);
    // A placement scaled by 2 with an m_Size of 1.5 gives a world size of 3.
    entity->m_WorldSpaceSize = MaxScaleOf(placement) * pSrcPrefab->m_Size;
    for (std::size_t i = 0; i < pSrcPrefab->GetRenderCount(); ++i) {
        // An array that is missing or too short yields -1, which CreateLODObject reads as no
        // lightmap.
        const std::int32_t index = nLightmapIndexs && i < nLightmapIndexs->size() ? (*nLightmapIndexs)[i] : -1;
        const Platform::Vector4 offset = vLightmapScaleOffsets && i < vLightmapScaleOffsets->size()
                                             ? (*vLightmapScaleOffsets)[i]
                                             : Platform::Vector4{0, 0, 0, 0};
        entity->AddLODObject(LODObject::CreateLODObject(*pSrcPrefab->GetRender(i), placement, index, offset));
    }
    if (InstanceRender* shadow = pSrcPrefab->ShadowInstanceRender())
        entity->m_ShadowLODObjects = LODObject::CreateLODObject(*shadow, placement, -1, {0, 0, 0, 0});
    entity->m_SharePrefab = pSrcPrefab;
    entity->Init(WorldBoundsOf(*pSrcPrefab, placement));
    return entity;
}

LODEntity::~LODEntity() {
    // Hiding needs no asset, so null is enough to take the records out of the render system before
    // they are freed.
    for (auto& level : m_LODs)
        if (level->m_IsVisible)
            level->SetVisible(nullptr, false);
}

void LODEntity::AddLODObject(std::unique_ptr<LODObject> pLOD) {
    // The bit comes from the position in the list, so levels must be added in order: the third
    // gets 1 << 2 = 4. The byte has room for levels 0 to 7.
    pLOD->m_LODIndexMask = static_cast<std::uint8_t>(1u << m_LODs.size());
    m_LODs.push_back(std::move(pLOD));
}

void LODEntity::OnClear() {
    for (std::size_t i = 0; i < m_LODs.size(); ++i) {
        // Each level drops its own retain, so the prefab pointer must still be set here; Recycle
        // resets it only afterwards.
        if (m_SharePrefab)
            m_LODs[i]->Release(*m_SharePrefab, i);
        m_LODs[i]->Clear();
    }
    DataStructPool<LODObject>::Instance().RecycleAll(m_LODs);
    if (m_ShadowLODObjects) {
        m_ShadowLODObjects->Clear();
        DataStructPool<LODObject>::Instance().Recycle(std::move(m_ShadowLODObjects));
    }
    m_LogicVisible = true;
    WriteShown();
    m_LightmapIndexs.reset();
    m_LightmapScaleOffsets.reset();
}

void LODEntity::Recycle() {
    SetVisible(false);
    OnClear();
    m_SharePrefab.reset();
    // Just the flag is dropped, because OnAwake takes no retain on the prefab; the levels hold
    // their own.
    m_Retain = false;
}

void LODEntity::ReturnToPool(std::unique_ptr<Entity> self) {
    DataStructPool<LODEntity>::Instance().Recycle(std::unique_ptr<LODEntity>(static_cast<LODEntity*>(self.release())));
}

void LODEntity::SetLODVisible(std::uint32_t vShowMask) {
    if (vShowMask == m_ActivedLODMask)
        return;
    // The mask is kept even while the entity is hidden and takes effect when it is next shown.
    m_ActivedLODMask = vShowMask;
    SetVisibility();
}

void LODEntity::SetLODSwitchFadeState(std::size_t nLodIndex, FadeState fadeState) {
    if (nLodIndex < m_LODs.size())
        m_LODs[nLodIndex]->SwitchFadeState(fadeState);
}

void LODEntity::RetainLOD(std::size_t nLodIndex) {
    if (nLodIndex < m_LODs.size() && m_SharePrefab)
        m_LODs[nLodIndex]->Retain(*m_SharePrefab, nLodIndex);
}

void LODEntity::ReleaseLOD(std::size_t nLodIndex) {
    if (nLodIndex < m_LODs.size() && m_SharePrefab)
        m_LODs[nLodIndex]->Release(*m_SharePrefab, nLodIndex);
}

void LODEntity::OnAssetStandby(std::uint8_t nLodIndex) {
    if (nLodIndex < m_LODs.size() && m_SharePrefab)
        m_LODs[nLodIndex]->UpdateRenderData(*m_SharePrefab->GetRender(nLodIndex));
}

void LODEntity::OnShadowAssetStandby() {
    if (m_ShadowLODObjects && m_SharePrefab && m_SharePrefab->ShadowInstanceRender())
        m_ShadowLODObjects->UpdateRenderData(*m_SharePrefab->ShadowInstanceRender());
}

void LODEntity::VisitShadowParts(const ShadowVisitor& visit) const {
    // Culling is not asked, so an object outside the view still casts its shadow.
    if (m_LogicVisible && m_ShadowLODObjects && m_SharePrefab && m_SharePrefab->ShadowInstanceRender())
        m_ShadowLODObjects->VisitParts(*m_SharePrefab->ShadowInstanceRender(), visit);
}

void LODEntity::SetVisibility() {
    if (!IsVisible()) {
        for (auto& level : m_LODs)
            level->SetVisible(nullptr, false);
        return;
    }
    // Mask 3 shows levels 0 and 1 and hides the rest; levels whose state does not change return at
    // once. The test comes before the decrement, so the unsigned counter ends cleanly at 0 and an
    // empty list is skipped.
    for (std::size_t i = m_LODs.size(); i-- > 0;)
        m_LODs[i]->SetVisible(m_SharePrefab ? m_SharePrefab->GetRender(i) : nullptr,
                              (m_LODs[i]->m_LODIndexMask & m_ActivedLODMask) != 0);
}

} // namespace ElvoraEngine
