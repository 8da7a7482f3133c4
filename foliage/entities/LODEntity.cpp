/*
 * Builds one drawable instance from a shared prefab and keeps its drawn level in step with the
 * view. Levels are chosen as bit masks: bit i stands for level i, and the bit just past the last
 * level means nothing is drawn. An update turns the camera distance into a squared metric,
 * compares it with squared thresholds, advances the cross-fade, then sets fade vectors and hands
 * records to the render system. Which assets stay referenced is decided separately, from the
 * compute position and the levels now visible, so visibility must be settled before that step.
 */
#include "foliage/entities/LODEntity.h"

#include <algorithm>
#include <cmath>

#include "foliage/entities/EntitySystem.h"
#include "foliage/entities/InstancePrefab.h"
#include "foliage/render/RenderData.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/GlobalDefine.h"

namespace Foliage {

namespace {

float Sq(float v) {
    return v * v;
}

// The largest absolute scale of a transform matrix (its columns' lengths).
float MaxScale(const Platform::Matrix4x4& m) {
    float largest = 0;
    for (int column = 0; column < 3; ++column)
        largest = std::max(largest, std::sqrt(Sq(m.At(0, column)) + Sq(m.At(1, column)) + Sq(m.At(2, column))));
    return largest;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

std::unique_ptr<LODObject>
LODObject::CreateLODObject(InstanceRender& pRender, float worldSpaceSize, float relative,
                           const Platform::Matrix4x4& mRootTransformLocalToWorldMatrix,
                           const std::shared_ptr<const std::vector<std::int8_t>>& vLightmapIndexs,
                           const std::shared_ptr<const std::vector<Platform::Vector4>>& vLightmapScaleOffsets) {
    auto lod = DataStructPool<LODObject>::Instance().Allocation();
    lod->Clear();
    const float d = worldSpaceSize / relative;
    // Thresholds are stored squared because the metric is squared too. Size 6 at relative height
    // 0.5 gives d = 12 and a threshold of 144.
    lod->m_LODDistance = Sq(d);
    lod->m_LoadDistance = 0;
    lod->m_UnloadDistance = Sq(d + GlobalDefine::UnloadDitancesBias());
    const bool lightmaps =
        vLightmapIndexs && vLightmapScaleOffsets && !vLightmapIndexs->empty() && !vLightmapScaleOffsets->empty();
    const int parts = pRender.GetRenderDataCount();
    for (int i = 0; i < parts; ++i) {
        RenderData_LOD& record =
            lod->AddRenderData(mRootTransformLocalToWorldMatrix * pRender.GetRenderData(i).m_LocalToWorldMatrix);
        const auto at = static_cast<std::size_t>(i);
        // Parts beyond the end of either array keep the defaults from AddRenderData: index -1 and
        // scale-offset (1, 1, 1, 1).
        if (lightmaps && at < vLightmapIndexs->size() && at < vLightmapScaleOffsets->size()) {
            record.m_LightmapIndex = (*vLightmapIndexs)[at];
            record.m_LightmapScaleOffset = (*vLightmapScaleOffsets)[at];
        }
    }
    return lod;
}

// Sets every field named here because a pooled record may hold values from an earlier use. The
// returned reference survives growth of m_RenderDatas, since the vector holds pointers.
RenderData_LOD& LODObject::AddRenderData(const Platform::Matrix4x4& matrix) {
    auto record = DataStructPool<RenderData_LOD>::Instance().Allocation();
    record->m_Index = -1;
    record->m_RenderBatch = nullptr;
    record->m_LightmapIndex = -1;
    record->m_LightmapScaleOffset = {1, 1, 1, 1};
    record->m_FadeParam = {};
    record->SetMatrix(matrix);
    m_RenderDatas.push_back(std::move(record));
    return *m_RenderDatas.back();
}

// Drops the retain flag without telling the prefab, so a held reference must go through Release
// first, as OnClear does. Distances and the index mask are left for CreateLODObject and
// AddLODObject to set.
void LODObject::Clear() {
    DataStructPool<RenderData_LOD>::Instance().RecycleAll(m_RenderDatas);
    m_IsVisible = false;
    m_FadeState = FadeState::kFadeNone;
    std::lock_guard lock(m_lock);
    m_Retain = false;
}

// The flag makes repeated calls harmless: only the change from false to true reaches the prefab.
// The call is made under the lock so that the flag and the reference change together.
void LODObject::Retain(InstancePrefab& pAsset, int nLODIndex) {
    std::lock_guard lock(m_lock);
    if (!m_Retain)
        pAsset.Retain(nLODIndex);
    m_Retain = true;
}

void LODObject::Release(InstancePrefab& pAsset, int nLODIndex) {
    std::lock_guard lock(m_lock);
    if (m_Retain)
        pAsset.Release(nLODIndex);
    m_Retain = false;
}

bool LODObject::Retained() const {
    std::lock_guard lock(m_lock);
    return m_Retain;
}

// Returns true only when the state changed. Records were created in part order, so index i
// addresses the same part in the prefab and in m_RenderDatas.
bool LODObject::SetVisible(InstanceRender& pAsset, bool bSetting) {
    if (m_IsVisible == bSetting)
        return false;
    m_IsVisible = bSetting;
    auto& render = RenderSystem::Instance();
    if (bSetting) {
        for (std::size_t i = 0; i < m_RenderDatas.size(); ++i)
            render.AddRenderer(pAsset.GetRenderData(static_cast<int>(i)), *m_RenderDatas[i]);
    } else {
        // m_IsVisible is already false here, so resetting the fade does not mark records dirty
        // just before they are removed.
        SwitchFadeState(FadeState::kFadeNone);
        for (auto& record : m_RenderDatas)
            render.RemoveRenderer(*record);
    }
    return true;
}

// The early return keeps the start time of a running fade: asking for kFadeIn at time 10 and again
// at 10.1 leaves 10 in the vector.
void LODObject::SwitchFadeState(FadeState setting) {
    if (m_FadeState == setting)
        return;
    m_FadeState = setting;
    const float t = EntitySystem::Instance().View().curTime;
    const float scale = GlobalDefine::_FadeTimeScale;
    const Platform::Vector4 param = setting == FadeState::kFadeIn    ? Platform::Vector4{1, 0, t, scale}
                                    : setting == FadeState::kFadeOut ? Platform::Vector4{-1, 0, t, -scale}
                                                                     : Platform::Vector4{0, 0, 0, 0};
    auto& render = RenderSystem::Instance();
    for (auto& record : m_RenderDatas) {
        record->m_FadeParam = param;
        // Hidden records only store the vector; SetVisible passes them to the render system later.
        if (m_IsVisible)
            render.SetDirty(*record);
    }
}

void LODObject::Insert2Render(InstanceRender& pAsset, RenderSystem& pRender) {
    for (std::size_t i = 0; i < m_RenderDatas.size(); ++i) {
        const InstanceRenderData part = pAsset.GetRenderData(static_cast<int>(i));
        // Stops at the first part that is not valid; parts before it have already been submitted.
        if (!part.IsVaild())
            return;
        pRender.AddRenderer(part, *m_RenderDatas[i]);
    }
}

// ---------------------------------------------------------------------------------------------------------------

LODEntity* LODEntity::Create(const std::shared_ptr<InstancePrefab>& pSrcPrefab,
                             const Platform::Matrix4x4& mRootTransformLocalToWorldMatrix,
                             std::shared_ptr<const std::vector<std::int8_t>> nLightmapIndexs,
                             std::shared_ptr<const std::vector<Platform::Vector4>> vLightmapScaleOffsets) {
    // Ownership leaves the unique_ptr here and returns to the pool through Recycle.
    auto* entity = DataStructPool<LODEntity>::Instance().Allocation().release();
    entity->OnClear();
    entity->SetLightmapInfo(std::move(nLightmapIndexs), std::move(vLightmapScaleOffsets));
    // The cast is unchecked, so callers must pass a prefab that really is an InstanceLODPrefab.
    const auto* lodPrefab = static_cast<const InstanceLODPrefab*>(pSrcPrefab.get());
    const float S = lodPrefab->m_Size * MaxScale(mRootTransformLocalToWorldMatrix);
    const auto& heights = lodPrefab->m_ScreenRelativeTransitionHeight;
    for (int i = 0; i < pSrcPrefab->GetRenderCount(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        auto lod = LODObject::CreateLODObject(*pSrcPrefab->GetRender(i), S, at < heights.size() ? heights[at] : 1,
                                              mRootTransformLocalToWorldMatrix, entity->m_LightmapIndexs,
                                              entity->m_LightmapScaleOffsets);
        // A level starts loading relative to where the previous one ends. With S 6, heights 0.5
        // and 0.25 and a load bias of 2, level 0 ends at 144, level 1 ends at 576 and level 1
        // loads from 100.
        if (i > 0)
            lod->m_LoadDistance = Sq(S / heights[at - 1] - GlobalDefine::LoadDitancesBias());
        entity->AddLODObject(std::move(lod));
    }
    // The shadow object stays outside m_LODs, so it takes no part in level choice, fading or
    // retaining.
    if (InstanceRender* shadow = pSrcPrefab->ShadowInstanceRender())
        entity->m_ShadowLODObjects =
            LODObject::CreateLODObject(*shadow, 1, 1, mRootTransformLocalToWorldMatrix, nullptr, nullptr);
    entity->m_SharePrefab = pSrcPrefab;
    entity->PlaceBounds(mRootTransformLocalToWorldMatrix);
    // Must follow PlaceBounds, which sets the centre read here.
    entity->m_WorldReferencePoint = entity->bounds.center;
    return entity;
}

// The level's bit comes from its position, so the order of adding is the order of levels, finest
// first. The third level gets 4, and the no-level mask moves to 8, which is why the active mask is
// reset. The bit is stored in eight bits, enough for levels 0 to 7.
void LODEntity::AddLODObject(std::unique_ptr<LODObject> pLOD) {
    pLOD->m_LODIndexMask = static_cast<std::uint8_t>(1u << m_LODs.size());
    m_LODs.push_back(std::move(pLOD));
    m_ActivedLODMask = NoLevelMask();
}

// vPos is an offset from bounds.center, which is not changed, so repeated calls do not add up.
// m_Center follows because the tree's camera pass tests it.
void LODEntity::SetReferencePoint(Platform::Vector3 vPos) {
    m_WorldReferencePoint = vPos + bounds.center;
    m_Center = m_WorldReferencePoint;
}

// Works on squared length to avoid a root. With halfAngle 0.5 and bias 2, k is 0.5, so a distance
// of 20 gives 400 x 0.25 = 100. A larger bias lowers the metric and keeps finer levels farther
// out.
float LODEntity::CalculatePerspectiveDistance(Platform::Vector3 objectPos, Platform::Vector3 cameraPos, float bias) {
    const float k = 2 * EntitySystem::Instance().View().halfAngle / bias;
    const Platform::Vector3 d = objectPos - cameraPos;
    return (d.x * d.x + d.y * d.y + d.z * d.z) * k * k;
}

float LODEntity::CalculateScreenPercent(Platform::Vector3 cameraPos) const {
    return CalculatePerspectiveDistance(m_WorldReferencePoint, cameraPos, GlobalDefine::_LODBias);
}

// With thresholds 144 and 576, a metric of 200 gives mask 2 and n 1. With bMatch false this only
// computes the wanted level; with true it may request assets and return a substitute.
int LODEntity::CalculateCurIndex(Platform::Vector3 cameraPos, bool bMatch) {
    const float m = CalculateScreenPercent(cameraPos);
    int mask = 1;
    int n = 0;
    for (std::size_t i = 0; i < m_LODs.size(); ++i)
        if (m >= m_LODs[i]->m_LODDistance) {
            mask <<= 1;
            n = static_cast<int>(i) + 1;
        }
    // The no-level test comes before the readiness test because n then equals the level count and
    // names no level.
    if (!bMatch || mask == NoLevelMask() || m_SharePrefab->BeReadyAtIndex(n))
        return mask;
    m_SharePrefab->RequestAsset(this, n);
    const int count = static_cast<int>(m_LODs.size());
    for (int j = n + 1; j < count; ++j)
        if (m_SharePrefab->BeReadyAtIndex(j))
            return 1 << j;
    for (int j = n - 1; j >= 0; --j)
        if (m_SharePrefab->BeReadyAtIndex(j))
            return 1 << j;
    // Nothing is ready, so the wanted mask is returned and SetVisibility leaves the drawing
    // unchanged.
    return mask;
}

int LODEntity::CalculateFadeAndIndex(Platform::Vector3 cameraPos, float deltaTime) {
    // Time as a fraction of the fade: 0.07 s of a 0.35 s fade is a step of 0.2.
    const float step = deltaTime / GlobalDefine::_FadeTimeScale;
    const float m = CalculateScreenPercent(cameraPos);
    int lodMask = 1;
    for (const auto& lod : m_LODs) {
        // Stopping early relies on thresholds rising from level to level.
        if (lod->m_LODDistance > m)
            break;
        lodMask <<= 1;
    }
    return CalculateAnimatedCrossFade(step, lodMask);
}

// Returns the wanted mask in every case; progress shows in m_Fade and m_ActivedLODMask, which
// UpdateImpl reads. Going from level 0 to level 1 with fading on, the active mask goes 1, 3, 2.
// While it is 3 it differs from the wanted 2, so steps keep adding up until they reach 1.
int LODEntity::CalculateAnimatedCrossFade(float step, int lodMask) {
    if (step > 0 && lodMask != m_ActivedLODMask) {
        if (m_Fade == AnimatedFade::kNode) {
            if (IsAssetsReady(lodMask | m_ActivedLODMask)) {
                m_Fade = AnimatedFade::kFade;
                m_FadeTime = 0;
                m_ActivedLODMask = GlobalDefine::LODFade ? (lodMask | m_ActivedLODMask) : lodMask;
            }
            return lodMask;
        }
        m_FadeTime += step;
        if (m_FadeTime >= 1) {
            m_ActivedLODMask = lodMask;
            m_Fade = AnimatedFade::kNode;
        }
        return lodMask;
    }
    m_Fade = AnimatedFade::kNode;
    return lodMask;
}

// Does not stop at the first missing level, so one call requests all that are missing. The
// no-level bit is outside the loop and needs no assets.
bool LODEntity::IsAssetsReady(int nShowMask) {
    bool ready = true;
    for (int i = 0; i < static_cast<int>(m_LODs.size()); ++i) {
        if ((nShowMask & (1 << i)) == 0 || m_SharePrefab->BeReadyAtIndex(i))
            continue;
        m_SharePrefab->RequestAsset(this, i);
        ready = false;
    }
    return ready;
}

// A mask of -1 means choose from the current camera, accepting a ready substitute.
void LODEntity::SetVisibility(int vShowMask) {
    if (IsShow()) {
        const int mask =
            vShowMask == -1 ? CalculateCurIndex(EntitySystem::Instance().View().cameraPos, true) : vShowMask;
        // Returning here leaves the drawn levels and the active mask as they were.
        if (!IsAssetsReady(mask))
            return;
        m_ActivedLODMask = mask;
        for (int i = static_cast<int>(m_LODs.size()) - 1; i >= 0; --i)
            m_LODs[static_cast<std::size_t>(i)]->SetVisible(*m_SharePrefab->GetRender(i), (mask & (1 << i)) != 0);
    } else {
        m_ActivedLODMask = NoLevelMask();
        m_Fade = AnimatedFade::kNode;
        for (int i = static_cast<int>(m_LODs.size()) - 1; i >= 0; --i)
            m_LODs[static_cast<std::size_t>(i)]->SetVisible(*m_SharePrefab->GetRender(i), false);
    }
    // Runs last because a level's new visibility decides whether it may be released.
    UpdateAssetDistance(EntitySystem::Instance().View().computePos);
}

void LODEntity::UpdateAssetDistance(Platform::Vector3 computePos) {
    const float m = CalculateScreenPercent(computePos);
    for (int i = 0; i < static_cast<int>(m_LODs.size()); ++i) {
        LODObject& lod = *m_LODs[static_cast<std::size_t>(i)];
        // Neighbouring windows can overlap, so both levels are held around a switch. If level 0
        // unloads at 225 and level 1 loads from 100, a metric of 120 retains both.
        if (lod.m_IsVisible || (m >= lod.m_LoadDistance && m < lod.m_UnloadDistance))
            lod.Retain(*m_SharePrefab, i);
        else
            lod.Release(*m_SharePrefab, i);
    }
}

void LODEntity::SetVisible(bool bSetting) {
    if (m_IsVisible == bSetting)
        return;
    const bool wasShown = IsShow();
    m_IsVisible = bSetting;
    if (IsShow() != wasShown)
        SetVisibility(-1);
}

// While the entity is outside the camera's view only the flag is stored; SetVisible applies it
// later through IsShow.
void LODEntity::SetLogicVsible(bool bSetting) {
    if (m_LogicVisible == bSetting)
        return;
    m_LogicVisible = bSetting;
    if (m_IsVisible)
        SetVisibility(-1);
}

void LODEntity::UpdateImpl(Platform::Vector3 cameraPos, Platform::Vector3 computePos, float deltaTime, bool bForce) {
    if (IsShow()) {
        const AnimatedFade before = m_Fade;
        const int nShowMask = CalculateFadeAndIndex(cameraPos, deltaTime);
        // Only the start or end of a fade, or a forced call, touches the levels; updates in
        // between just advance the fade time.
        if (m_Fade != before || bForce) {
            if (!IsAssetsReady(nShowMask)) {
                m_FadeTime = kLowest;
                return;
            }
            if (GlobalDefine::LODFade)
                for (int i = static_cast<int>(m_LODs.size()) - 1; i >= 0; --i) {
                    LODObject& lod = *m_LODs[static_cast<std::size_t>(i)];
                    // With active mask 3 and wanted mask 2, level 0 fades out and level 1 fades
                    // in.
                    if ((m_ActivedLODMask & lod.m_LODIndexMask) != 0 && m_Fade == AnimatedFade::kFade)
                        lod.SwitchFadeState(lod.m_LODIndexMask == nShowMask ? FadeState::kFadeIn : FadeState::kFadeOut);
                    else
                        lod.SwitchFadeState(FadeState::kFadeNone);
                }
            // Comes after the fade vectors are set, so an incoming level's records already carry
            // theirs when they are added.
            SetVisibility(m_ActivedLODMask);
        }
    }
    UpdateAssetDistance(computePos);
}

void LODEntity::OnAssetStandby(int nLodIndex) {
    const int bit = 1 << nLodIndex;
    if ((m_ReqIndex & bit) != 0 && IsShow()) {
        const EntityView view = EntitySystem::Instance().View();
        if (m_ActivedLODMask == NoLevelMask())
            SetVisibility(-1);
        else if (bit == CalculateCurIndex(view.cameraPos, false))
            UpdateImpl(view.cameraPos, view.computePos, view.deltaTime, true);
    }
    m_ReqIndex = static_cast<std::uint8_t>(m_ReqIndex & ~bit);
}

void LODEntity::OnAwake() {
    UpdateAssetDistance(EntitySystem::Instance().View().computePos);
}

// Rebuilds the load windows from the stored thresholds after the biases change: a threshold of 144
// gives back 12, and a load bias of 4 makes the next level load from 64. References follow at the
// next UpdateAssetDistance.
void LODEntity::SetDirty() {
    const float loadBias = GlobalDefine::LoadDitancesBias();
    const float unloadBias = GlobalDefine::UnloadDitancesBias();
    for (std::size_t i = 0; i < m_LODs.size(); ++i) {
        LODObject& lod = *m_LODs[i];
        lod.m_LoadDistance = 0;
        lod.m_UnloadDistance = Sq(std::sqrt(lod.m_LODDistance) + unloadBias);
        if (i > 0)
            lod.m_LoadDistance = Sq(std::sqrt(m_LODs[i - 1]->m_LODDistance) - loadBias);
    }
}

void LODEntity::OnClear() {
    auto& pool = DataStructPool<LODObject>::Instance();
    for (std::size_t i = 0; i < m_LODs.size(); ++i) {
        // Must precede Clear, which forgets the flag. The prefab can be null on an entity that was
        // never filled.
        if (m_SharePrefab)
            m_LODs[i]->Release(*m_SharePrefab, static_cast<int>(i));
        m_LODs[i]->Clear();
        pool.Recycle(std::move(m_LODs[i]));
    }
    m_LODs.clear();
    if (m_ShadowLODObjects) {
        m_ShadowLODObjects->Clear();
        pool.Recycle(std::move(m_ShadowLODObjects));
    }
    // Read after m_LODs is emptied, so the mask becomes 1.
    m_ActivedLODMask = NoLevelMask();
    m_Fade = AnimatedFade::kNode;
    m_FadeTime = kLowest;
    ClearShared();
}

void LODEntity::Recycle() {
    RecycleInto(DataStructPool<LODEntity>::Instance(), this);
}

void LODEntity::Insert2Render(RenderSystem& pRender) {
    // Tests the logic flag and not camera visibility, so an entity out of view can still cast a
    // shadow.
    if (!m_LogicVisible || !m_ShadowLODObjects)
        return;
    if (InstanceRender* shadow = m_SharePrefab->ShadowInstanceRender())
        m_ShadowLODObjects->Insert2Render(*shadow, pRender);
}

} // namespace Foliage
