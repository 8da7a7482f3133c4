/*
 * Keeps two views of the same batches: m_RenderBatchList owns them and fixes the draw order, while
 * m_BatchIndex maps a key to raw pointers so that adding a record need not walk the list. Both
 * must change together under the lock, or the index would keep pointers to batches that were
 * recycled. A record enters through AddRenderer, which finds or takes a batch and gives the record
 * its batch pointer; RemoveUnlocked undoes this and sends an emptied batch back to its pool.
 * Render walks the list, and Clear empties both views before dropping the brother materials.
 */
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
    // The threshold is one process-wide value, so building a system on such a device also sets it
    // for every other system.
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

std::size_t RenderSystem::BatchKeyHash::operator()(const BatchKey& k) const noexcept {
    std::size_t h = std::hash<const void*>()(k.mesh);
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<const void*>()(k.material));
    mix(static_cast<std::size_t>(k.layer));
    mix(static_cast<std::size_t>(static_cast<std::uint32_t>(k.lightmap)));
    // The small fields are shifted to separate bit positions and mixed once: sub-mesh 2 with type
    // LOD (2) gives 0x20002 in the low bits.
    mix(static_cast<std::size_t>(k.subMesh) | static_cast<std::size_t>(k.type) << 16 |
        static_cast<std::size_t>(k.casting) << 24 | static_cast<std::size_t>(k.receiveShadows) << 32 |
        static_cast<std::size_t>(k.probe) << 40);
    return h;
}

// Reads the batch's own fields, not a record's, so the key still matches the one the batch was
// filed under even if a record's lightmap index changed after it was added.
RenderSystem::BatchKey RenderSystem::KeyOf(const RenderBatch& b) {
    return {b.m_Type,          b.m_Mesh.get(),  b.m_Material.get(), b.m_InstancedLayer, b.m_SubMeshIndex,
            b.m_LightmapIndex, b.m_CastingMode, b.m_ReceiveShadows, b.m_LightProbe};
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
    // An index other than -1 means the record already sits in a batch; refusing here also keeps
    // the lookup below from creating a map entry.
    if (rd_data.m_Index != -1)
        return false;
    const BatchKey key{rd_data.GetDataType(),   pMesh.get(),  pMaterial.get(), nInstancedLayer, nSubMeshIndex,
                       rd_data.m_LightmapIndex, kCastingMode, bReceiveShadows, kLightProbe};
    std::vector<RenderBatch*>& sameKey = m_BatchIndex[key];
    RenderBatch* target = nullptr;
    if (!bNewBatch)
        for (RenderBatch* batch : sameKey)
            if (!batch->FullUtilization(m_SupportsInstancing)) {
                target = batch;
                break;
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
        // Init needs m_Type set first: with type None a batch gets no instanced data.
        batch->Init();
        batch->m_Enable = true;
        target = batch.get();
        // The raw pointer stays good after the move below, since moving a unique_ptr leaves the
        // batch at its address. Appending to both containers keeps each key's pointers in list
        // order.
        sameKey.push_back(target);
        m_RenderBatchList.push_back(std::move(batch));
    }
    rd_data.m_RenderBatch = target;
    target->AddInstanceData(rd_data);
    return true;
}

void RenderSystem::ApplyRenderData(RenderData* remove_data, RenderData* add_data, const RendererKey& key,
                                   bool bNewBatch) {
    std::lock_guard lock(m_objlock);
    // Removal comes first, so passing the same record twice moves it: its index is -1 again when
    // AddRenderer checks it. One lock spans both steps, so a locked Render never sees the swap
    // half done.
    if (remove_data && remove_data->m_Index != -1)
        RemoveUnlocked(*remove_data);
    if (add_data)
        AddRenderer(key.pMesh, key.pMaterial, *add_data, key.nInstancedLayer, key.nSubMeshIndex, key.kCastingMode,
                    key.bReceiveShadows, key.kLightProbe, bNewBatch);
}

void RenderSystem::RemoveUnlocked(RenderData& rd_data) {
    RenderBatch* batch = rd_data.m_RenderBatch;
    if (batch && batch->RemoveInstanceData(rd_data) <= 0) {
        if (auto it = m_BatchIndex.find(KeyOf(*batch)); it != m_BatchIndex.end())
            std::erase(it->second, batch);
        batch->Clear(true);
        auto it = std::find_if(m_RenderBatchList.begin(), m_RenderBatchList.end(),
                               [batch](const auto& b) { return b.get() == batch; });
        if (it != m_RenderBatchList.end()) {
            // Ownership is taken out before erase, which would otherwise destroy the batch instead
            // of letting the pool reuse it.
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
    // The lock is held for the whole pass, so a worker adding or removing records waits until
    // drawing ends.
    std::lock_guard lock(m_objlock);
    for (auto it = m_RenderBatchList.rbegin(); it != m_RenderBatchList.rend(); ++it)
        if ((*it)->m_Enable)
            (*it)->Draw(nullptr);
}

void RenderSystem::Render(const std::shared_ptr<Platform::Camera>& pCamera) {
    // Walks first to last, the reverse of the locked Render, and does not look at m_Enable.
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
        // Without this the next AddRenderer could pick a recycled batch through its old pointer.
        m_BatchIndex.clear();
    }
    m_MaterialPair.ClearBrothers();
}

} // namespace ElvoraEngine
