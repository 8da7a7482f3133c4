/*
 * Keeps the parts of each level in step with how many users retain it. A retain raises the count
 * and, if the level's parts are missing, asks InstancePrefabManager for the asset; the arrival
 * comes back through OnAssetStandby, which fills the placeholder parts and marks the state dirty.
 * A release lowers the count and, at zero, gives the asset back and turns the parts into
 * placeholders again. The state is cached between these steps, so whoever changes parts must mark
 * it dirty.
 */
#include "engine/instances/InstancePrefab.h"

#include <algorithm>
#include <stdexcept>

#include "engine/assets/IAssetLoader.h"
#include "engine/instances/InstancePrefabManager.h"

namespace ElvoraEngine {

Platform::Matrix4x4 PartMatrix(const RenderInfo& info) {
    return Platform::Matrix4x4::TRS(info.position, info.rotation, info.scale);
}

// Null entries in a material list are skipped, so an info with an unset material is accepted here
// and only leaves its part invalid later.
void EnableInstancing(const std::vector<RenderInfo>& infos) {
    for (const auto& info : infos)
        for (const auto& material : info.materials)
            if (material)
                material->SetEnableInstancing(true);
}

// Overwrites every field, so a refilled part keeps nothing from an earlier load. The level's
// cached state is not touched; the caller has to mark it dirty.
void InstanceRenderData::SetRenderData(std::shared_ptr<Platform::Mesh> pMesh,
                                       std::shared_ptr<Platform::Material> pMaterial,
                                       const Platform::Matrix4x4& mMatrix, std::int32_t nLayer,
                                       std::uint8_t nSubmeshIndex, Platform::ShadowCastingMode kCastingMode,
                                       bool bReceiveShadows, Platform::LightProbeUsage kLightProbe) {
    m_Mesh = std::move(pMesh);
    m_Material = std::move(pMaterial);
    m_LocalToWorldMatrix = mMatrix;
    m_InstancedLayer = nLayer;
    m_SubMeshIndex = nSubmeshIndex;
    m_CastingMode = kCastingMode;
    m_ReceiveShadows = bReceiveShadows;
    m_LightProbe = kLightProbe;
}

// m_AssetPath is declared before m_SupportAssetRelease, so the flag is read from the finished
// member. Swapping the declarations would read a string that is not built yet.
InstanceRender::InstanceRender(std::string assetPath)
    : m_AssetPath(std::move(assetPath)), m_SupportAssetRelease(!m_AssetPath.empty()) {}

void InstanceRender::AddInstanceRenderObj(std::shared_ptr<Platform::Mesh> pMesh,
                                          std::shared_ptr<Platform::Material> pMaterial,
                                          const Platform::Matrix4x4& mMatrix, std::int32_t nLayer,
                                          std::uint8_t nSubmeshIndex, Platform::ShadowCastingMode kCastingMode,
                                          bool bReceiveShadows, Platform::LightProbeUsage kLightProbe) {
    m_InstanceRenderDataList.emplace_back().SetRenderData(std::move(pMesh), std::move(pMaterial), mMatrix, nLayer,
                                                          nSubmeshIndex, kCastingMode, bReceiveShadows, kLightProbe);
}

// Material i belongs to sub-mesh i, and subMesh is used as an index without a check, so it must be
// below the number of materials.
void InstanceRender::AddFromInfo(const RenderInfo& info, std::uint8_t subMesh) {
    AddInstanceRenderObj(info.mesh, info.materials[subMesh], PartMatrix(info), 0, subMesh, info.shadowCastingMode,
                         info.isReceiveShadows, info.lightProbeUsage);
}

void InstanceRender::SetInstanceRenderObjs(const std::vector<RenderInfo>& infos) {
    // The total is compared before anything is written, so a mismatch throws with all parts
    // untouched.
    std::size_t parts = 0;
    for (const auto& info : infos)
        parts += info.materials.size();
    if (parts != m_InstanceRenderDataList.size())
        throw std::runtime_error("RenderInfoGroupAsset " + m_AssetPath + " has " + std::to_string(parts) +
                                 " parts, the level expects " + std::to_string(m_InstanceRenderDataList.size()));
    // p runs on across infos while s restarts for each. Infos with 2 and 1 materials fill parts 0
    // and 1, then part 2. A part that is already valid is skipped but still counted, which keeps
    // the positions aligned.
    std::size_t p = 0;
    for (const auto& info : infos)
        for (std::size_t s = 0; s < info.materials.size(); ++s, ++p) {
            auto& part = m_InstanceRenderDataList[p];
            if (!part.IsVaild())
                part.SetRenderData(info.mesh, info.materials[s], PartMatrix(info), 0, static_cast<std::uint8_t>(s),
                                   info.shadowCastingMode, info.isReceiveShadows, info.lightProbeUsage);
        }
}

// A recompute yields only Allset or Unloaded; Loading comes from SetState alone and lasts until
// the level is marked dirty.
eDataState InstanceRender::GetDataState() {
    if (!m_Dirty)
        return m_State;
    m_Dirty = false;
    // all_of is true for an empty list, so a level without parts is Allset and never asks for an
    // asset.
    const bool all = std::all_of(m_InstanceRenderDataList.begin(), m_InstanceRenderDataList.end(),
                                 [](const InstanceRenderData& d) { return d.IsVaild(); });
    m_State = all ? eDataState::Allset : eDataState::Unloaded;
    return m_State;
}

// With bRealClear false the emptied parts stay in the list, so the next load still finds the
// number of placeholders it must match.
void InstanceRender::Unload(bool bRealClear) {
    m_Dirty = true;
    m_RefCount = 0;
    for (auto& part : m_InstanceRenderDataList) {
        part.m_Mesh.reset();
        part.m_Material.reset();
    }
    if (bRealClear)
        m_InstanceRenderDataList.clear();
}

// The pointer goes into the level's vector, so adding parts or clearing the list makes it invalid.
InstanceRenderData* InstancePrefab::GetRenderAsset(std::size_t nLodIndex, std::size_t nRenderIndex) {
    InstanceRender* render = GetRender(nLodIndex);
    if (!render || nRenderIndex >= render->GetRenderDataCount())
        return nullptr;
    return &render->GetRenderData(nRenderIndex);
}

// Levels behind the removed one move down an index, and that index is what Retain, Release and the
// manager's slots go by.
void InstancePrefab::RemoveInstanceRender(const std::shared_ptr<InstanceRender>& pData) {
    std::erase(m_InstanceRenderList, pData);
}

// Counts first, so the check made when the asset arrives already sees the level as wanted. An
// index past the last level is ignored.
void InstancePrefab::Retain(std::size_t nLodIndex) {
    if (InstanceRender* render = GetRender(nLodIndex)) {
        render->Retain();
        RequestAsset(nLodIndex);
    }
}

void InstancePrefab::Release(std::size_t nLodIndex) {
    if (InstanceRender* render = GetRender(nLodIndex)) {
        render->Release();
        CheckAssetRefCount(nLodIndex);
    }
}

void InstancePrefab::RequestAsset(std::size_t nLodIndex) {
    InstanceRender* render = GetRender(nLodIndex);
    if (render && render->GetDataState() == eDataState::Unloaded) {
        // Set only after GetDataState has cleared the dirty flag, or the next query would
        // recompute and lose Loading. While it stands, further retains send no new request.
        render->SetState(eDataState::Loading);
        InstancePrefabManager::AssetRequest(*this, nLodIndex);
    }
    if (m_ShadowInstanceRender && m_ShadowInstanceRender->GetDataState() == eDataState::Unloaded) {
        m_ShadowInstanceRender->SetState(eDataState::Loading);
        InstancePrefabManager::ShadowAssetRequest(*this);
    }
}

void InstancePrefab::CheckAssetRefCount(std::size_t nLodIndex) {
    InstanceRender* render = GetRender(nLodIndex);
    if (!render || !render->SupportAssetRelease())
        return;
    // Loading counts as not Unloaded, so a level released before its asset arrives gives up its
    // request at once.
    if (render->RefCount() < 1 && render->GetDataState() != eDataState::Unloaded) {
        InstancePrefabManager::AssetRelease(*this, nLodIndex);
        render->Unload(false);
    }
    if (m_ShadowInstanceRender) {
        std::int32_t total = 0;
        // Clamping keeps a negative count from cancelling another level's retain: counts -1 and 1
        // give 1, not 0, and the shadow stays.
        for (const auto& level : m_InstanceRenderList)
            total += std::max(level->RefCount(), 0);
        if (total == 0 && m_ShadowInstanceRender->GetDataState() != eDataState::Unloaded) {
            InstancePrefabManager::ShadowAssetRelease(*this);
            m_ShadowInstanceRender->Unload(false);
        }
    }
}

eDataState InstancePrefab::GetDataState(std::size_t nLodIndex) {
    InstanceRender* render = GetRender(nLodIndex);
    return render ? render->GetDataState() : eDataState::Unloaded;
}

// Without a shadow render the answer is Allset, so it does not hold up readiness; a level that
// does not exist counts as Unloaded instead.
eDataState InstancePrefab::GetShadowDataState() {
    return m_ShadowInstanceRender ? m_ShadowInstanceRender->GetDataState() : eDataState::Allset;
}

bool InstancePrefab::BeReadyAtIndex(std::size_t nLodIndex) {
    return GetDataState(nLodIndex) == eDataState::Allset && GetShadowDataState() == eDataState::Allset;
}

namespace {
const RenderInfoGroupAsset& GroupAssetOf(const std::shared_ptr<IAssetRef>& assetRef, const std::string& path) {
    // A null reference, a null object and an object of another type all end in the same exception.
    // The returned reference is good only while assetRef keeps the object alive.
    auto object = assetRef ? assetRef->AssetObject() : nullptr;
    auto* group = dynamic_cast<const RenderInfoGroupAsset*>(object.get());
    if (!group)
        throw std::runtime_error("level asset " + path + " is not a RenderInfoGroupAsset");
    return *group;
}
} // namespace

void InstancePrefab::OnAssetStandby(const std::shared_ptr<IAssetRef>& assetRef, std::size_t nLodIndex) {
    InstanceRender* render = GetRender(nLodIndex);
    if (!render)
        return;
    {
        std::lock_guard lock(m_lock);
        render->SetInstanceRenderObjs(GroupAssetOf(assetRef, render->AssetPath()).renderInfos);
        render->SetDirty();
    }
    // Runs after the lock is dropped, so m_lock is not held while AssetRelease takes the manager's
    // lock. An asset asked for by RequestAsset alone, with no retain, is given back right here.
    CheckAssetRefCount(nLodIndex);
}

void InstancePrefab::OnShadowAssetStandby(const std::shared_ptr<IAssetRef>& assetRef) {
    if (!m_ShadowInstanceRender)
        return;
    std::lock_guard lock(m_lock);
    m_ShadowInstanceRender->SetInstanceRenderObjs(
        GroupAssetOf(assetRef, m_ShadowInstanceRender->AssetPath()).renderInfos);
    m_ShadowInstanceRender->SetDirty();
}

} // namespace ElvoraEngine
