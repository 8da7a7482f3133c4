/*
 * Creates pooled entities that hold a render record for each part of the prefab's level 0 and of
 * its shadow description. OnAwake requests level 0 if it isn't ready and takes a reference on it.
 * The visibility setters and OnAssetStandby then lead to SetVisibility, which adds or removes the
 * main records in the shared RenderSystem. Shadow records take a separate path, through
 * Insert2Render into whichever system the caller passes.
 */
#include "foliage/entities/SimpleEntity.h"

#include "foliage/entities/InstancePrefab.h"
#include "foliage/render/RenderData.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/GlobalDefine.h"

namespace Foliage {

namespace {

void AddRecords(std::vector<std::unique_ptr<RenderData_Single>>& records, const InstanceRender& level,
                const Platform::Matrix4x4& root, const std::vector<std::int8_t>* indexes,
                const std::vector<Platform::Vector4>* scaleOffsets) {
    const bool lightmaps = indexes && scaleOffsets && !indexes->empty() && !scaleOffsets->empty();
    for (int i = 0; i < level.GetRenderDataCount(); ++i) {
        auto record = DataStructPool<RenderData_Single>::Instance().Allocation();
        record->m_Index = -1;
        record->m_RenderBatch = nullptr;
        record->m_LightmapIndex = -1;
        record->m_LightmapScaleOffset = {1, 1, 1, 1};
        // The part's local matrix applies first, then the root: a part at x = 1 under a root moved
        // by 5 lands at x = 6.
        record->SetMatrix(root * level.GetRenderData(i).m_LocalToWorldMatrix);
        const auto at = static_cast<std::size_t>(i);
        // With three parts but two indexes, the third part keeps index -1 and scale-offset {1, 1,
        // 1, 1}.
        if (lightmaps && at < indexes->size() && at < scaleOffsets->size()) {
            record->m_LightmapIndex = (*indexes)[at];
            record->m_LightmapScaleOffset = (*scaleOffsets)[at];
        }
        records.push_back(std::move(record));
    }
}

} // namespace

SimpleEntity* SimpleEntity::Create(const std::shared_ptr<InstancePrefab>& pSrcPrefab,
                                   const Platform::Matrix4x4& mRootTransformLocalToWorldMatrix,
                                   std::shared_ptr<const std::vector<std::int8_t>> nLightmapIndexs,
                                   std::shared_ptr<const std::vector<Platform::Vector4>> vLightmapScaleOffsets) {
    // The pool's unique_ptr gives up ownership here, so the raw pointer must go back through
    // Recycle.
    auto* entity = DataStructPool<SimpleEntity>::Instance().Allocation().release();
    entity->OnClear();
    // Runs before AddRecords, which reads the lightmap lists from the entity; the parameters are
    // moved from here.
    entity->SetLightmapInfo(std::move(nLightmapIndexs), std::move(vLightmapScaleOffsets));
    if (const InstanceRender* level = pSrcPrefab->GetRender(0))
        AddRecords(entity->m_RenderDatas, *level, mRootTransformLocalToWorldMatrix, entity->m_LightmapIndexs.get(),
                   entity->m_LightmapScaleOffsets.get());
    if (const InstanceRender* shadow = pSrcPrefab->ShadowInstanceRender())
        AddRecords(entity->m_ShadowRenderDatas, *shadow, mRootTransformLocalToWorldMatrix, nullptr, nullptr);
    entity->m_SharePrefab = pSrcPrefab;
    entity->PlaceBounds(mRootTransformLocalToWorldMatrix);
    return entity;
}

void SimpleEntity::OnAwake() {
    if (!m_SharePrefab->BeReadyAtIndex(0))
        m_SharePrefab->RequestAsset(this, 0);
    // The flag keeps a repeated OnAwake to one reference, matched by the single Release in
    // OnClear.
    if (!m_Retain) {
        m_SharePrefab->Retain(0);
        m_Retain = true;
    }
}

void SimpleEntity::SetVisibility() {
    auto& render = RenderSystem::Instance();
    const bool shown = IsShow();
    // Records registered are taken out whatever the level's state, so none outlives its entity in a batch.
    if (!shown && m_Registered) {
        for (auto& record : m_RenderDatas)
            render.RemoveRenderer(*record);
        m_Registered = false;
        return;
    }
    // An entity shown before its level is ready stays unregistered; OnAssetStandby tries again
    // when the asset arrives.
    if (!shown || m_Registered || !m_SharePrefab->BeReadyAtIndex(0))
        return;
    const InstanceRender& level = *m_SharePrefab->GetRender(0);
    // Record i belongs to part i because AddRecords pushed them in part order, so the level must
    // keep its part count and order.
    for (std::size_t i = 0; i < m_RenderDatas.size(); ++i)
        render.AddRenderer(level.GetRenderData(static_cast<int>(i)), *m_RenderDatas[i]);
    m_Registered = true;
}

void SimpleEntity::SetVisible(bool bSetting) {
    if (m_IsVisible == bSetting)
        return;
    const bool wasShown = IsShow();
    m_IsVisible = bSetting;
    if (IsShow() != wasShown)
        SetVisibility();
}

void SimpleEntity::SetLogicVsible(bool bSetting) {
    if (m_LogicVisible == bSetting)
        return;
    m_LogicVisible = bSetting;
    if (m_IsVisible)
        SetVisibility();
}

void SimpleEntity::OnAssetStandby(int /*nLodIndex*/) {
    if (m_ReqIndex != 0 && IsShow())
        SetVisibility();
    m_ReqIndex = 0;
}

void SimpleEntity::Insert2Render(RenderSystem& pRender) {
    // Tests m_LogicVisible alone, so an entity with m_IsVisible false still submits its shadow.
    // Nothing marks the records as added: each call adds them again.
    if (!m_LogicVisible)
        return;
    const InstanceRender* shadow = m_SharePrefab->ShadowInstanceRender();
    if (!shadow)
        return;
    for (std::size_t i = 0; i < m_ShadowRenderDatas.size(); ++i) {
        const InstanceRenderData part = shadow->GetRenderData(static_cast<int>(i));
        if (part.IsVaild())
            pRender.AddRenderer(part, *m_ShadowRenderDatas[i]);
    }
}

void SimpleEntity::OnClear() {
    auto& pool = DataStructPool<RenderData_Single>::Instance();
    pool.RecycleAll(m_RenderDatas);
    pool.RecycleAll(m_ShadowRenderDatas);
    m_Registered = false;
    // Release needs m_SharePrefab, so it comes before ClearShared.
    if (m_Retain && m_SharePrefab)
        m_SharePrefab->Release(0);
    m_Retain = false;
    ClearShared();
}

void SimpleEntity::Recycle() {
    RecycleInto(DataStructPool<SimpleEntity>::Instance(), this);
}

} // namespace Foliage
