#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/render/DataStructPool.h"
#include "engine/render/RenderDefine.h"
#include "foliage-camera/TempCameraManager.h"
#include "platform/engine/SystemInfo.h"

namespace ElvoraEngine {

RenderSystem& RenderSystem::Instance() {
    static RenderSystem system;
    return system;
}

RenderSystem::RenderSystem() : m_SupportsInstancing(Platform::SystemInfo::SupportsInstancing()) {
    if (!m_SupportsInstancing)
        RenderDefine::SetInstancedCombine(RenderDefine::kNoInstancingThreshold);
    // The pools the batches use are made first, so they outlive a system destroyed at the process's end.
    DataStructPool<RenderBatch>::Instance();
    DataStructPool<RenderDataList>::Instance();
    DataStructPool<InstancedData_Single>::Instance();
    DataStructPool<InstancedData_LOD>::Instance();
    DataStructPool<UnInstancingMaterial>::Instance();
}

// The records may already be gone (their entities own them): the batches let go without touching them.
RenderSystem::~RenderSystem() {
    std::lock_guard lock(m_objlock);
    for (auto& batch : m_RenderBatchList)
        batch->Clear(false);
    m_RenderBatchList.clear();
}

bool RenderSystem::AddRenderer(const RendererKey& key, RenderData& rd_data) {
    std::lock_guard lock(m_objlock);
    return AddRenderer(key.pMesh, key.pMaterial, rd_data, key.nInstancedLayer, key.nSubMeshIndex, key.kCastingMode,
                       key.bReceiveShadows, key.kLightProbe, false);
}

bool RenderSystem::AddRenderer(const std::shared_ptr<Platform::Mesh>& pMesh,
                               const std::shared_ptr<Platform::Material>& pMaterial, RenderData& rd_data,
                               std::int32_t nInstancedLayer, std::uint8_t nSubMeshIndex,
                               Platform::ShadowCastingMode kCastingMode, bool bReceiveShadows,
                               Platform::LightProbeUsage kLightProbe, bool bNewBatch) {
    if (rd_data.m_Index != -1)
        return false;
    RenderBatch* target = nullptr;
    if (!bNewBatch) {
        const RenderDataType type = rd_data.GetDataType();
        for (auto& batch : m_RenderBatchList) {
            if (batch->m_Type == type && batch->m_Mesh == pMesh && batch->m_Material == pMaterial &&
                batch->m_InstancedLayer == nInstancedLayer && batch->m_SubMeshIndex == nSubMeshIndex &&
                batch->m_LightmapIndex == rd_data.m_LightmapIndex && batch->m_CastingMode == kCastingMode &&
                batch->m_ReceiveShadows == bReceiveShadows && batch->m_LightProbe == kLightProbe &&
                !batch->FullUtilization(m_SupportsInstancing)) {
                target = batch.get();
                break;
            }
        }
    }
    if (!target) {
        std::unique_ptr<RenderBatch> batch = DataStructPool<RenderBatch>::Instance().Allocation();
        batch->m_Type = rd_data.GetDataType();
        batch->m_Mesh = pMesh;
        batch->m_Material = pMaterial;
        batch->m_SubMeshIndex = nSubMeshIndex;
        batch->m_ReceiveShadows = bReceiveShadows;
        batch->m_InstancedLayer = nInstancedLayer;
        batch->m_CastingMode = kCastingMode;
        batch->m_LightProbe = kLightProbe;
        batch->m_LightmapIndex = rd_data.m_LightmapIndex;
        batch->m_MaterialPair = &m_MaterialPair;
        batch->m_InstanceCount = 0;
        batch->Init();
        batch->m_Enable = true;
        target = batch.get();
        m_RenderBatchList.push_back(std::move(batch));
    }
    rd_data.m_RenderBatch = target;
    target->AddInstanceData(rd_data);
    return true;
}

void RenderSystem::ApplyRenderData(RenderData* remove_data, RenderData* add_data, const RendererKey& key,
                                   bool bNewBatch) {
    std::lock_guard lock(m_objlock);
    if (remove_data && remove_data->m_Index != -1)
        RemoveUnlocked(*remove_data);
    if (add_data)
        AddRenderer(key.pMesh, key.pMaterial, *add_data, key.nInstancedLayer, key.nSubMeshIndex, key.kCastingMode,
                    key.bReceiveShadows, key.kLightProbe, bNewBatch);
}

void RenderSystem::RemoveUnlocked(RenderData& rd_data) {
    RenderBatch* batch = rd_data.m_RenderBatch;
    if (batch && batch->RemoveInstanceData(rd_data) <= 0) {
        batch->Clear(true);
        auto it = std::find_if(m_RenderBatchList.begin(), m_RenderBatchList.end(),
                               [batch](const auto& b) { return b.get() == batch; });
        if (it != m_RenderBatchList.end()) {
            std::unique_ptr<RenderBatch> owned = std::move(*it);
            m_RenderBatchList.erase(it);
            DataStructPool<RenderBatch>::Instance().Recycle(std::move(owned));
        }
    }
    rd_data.m_RenderBatch = nullptr;
}

bool RenderSystem::RemoveRenderer(RenderData& rd_data) {
    std::lock_guard lock(m_objlock);
    if (rd_data.m_Index == -1)
        return false;
    RemoveUnlocked(rd_data);
    return true;
}

void RenderSystem::SetDirty(RenderData& rd_data) {
    std::lock_guard lock(m_objlock);
    if (RenderBatch* batch = rd_data.m_RenderBatch; batch && rd_data.m_Index != -1) {
        batch->UpdateInstanceData(rd_data);
        batch->SetDirty();
    }
}

void RenderSystem::SetDirty() {
    std::lock_guard lock(m_objlock);
    for (auto& batch : m_RenderBatchList)
        batch->SetDirty();
}

void RenderSystem::Render(bool bIgnoreCamera) {
    if (!bIgnoreCamera && !Foliage::TempCameraManager::m_Instance->IsCameraVaild())
        return;
    std::lock_guard lock(m_objlock);
    for (auto it = m_RenderBatchList.rbegin(); it != m_RenderBatchList.rend(); ++it)
        if ((*it)->m_Enable)
            (*it)->Draw(nullptr);
}

void RenderSystem::Render(const std::shared_ptr<Platform::Camera>& pCamera) {
    for (auto& batch : m_RenderBatchList)
        batch->Draw(pCamera);
}

void RenderSystem::Clear() {
    {
        std::lock_guard lock(m_objlock);
        for (auto& batch : m_RenderBatchList) {
            batch->Clear(true);
            DataStructPool<RenderBatch>::Instance().Recycle(std::move(batch));
        }
        m_RenderBatchList.clear();
    }
    m_MaterialPair.ClearBrothers();
}

} // namespace ElvoraEngine
