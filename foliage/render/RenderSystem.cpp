#include "foliage/render/RenderSystem.h"

#include "foliage-camera/TempCameraManager.h"
#include "foliage/render/IndirectBatch.h"
#include "foliage/render/RenderBatch.h"
#include "foliage/render/RenderData.h"
#include "platform/process/ProcessReset.h"

namespace Foliage {

namespace {
RenderSystem& Shared() {
    static RenderSystem system;
    return system;
}
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Engine, "Foliage.RenderSystem", [] {
        Shared().Clear();
        MaterialPair::Clear();
        InstancedDataFactory::Clear();
        IndirectTexture::Clear();
        IndirectComputeBufferPool::Clear();
    });

void ApplySwitch(BatchBase& batch, BatchGroup group, BatchChange change, bool value) {
    if (batch.IsGrass() != (group == BatchGroup::Grass))
        return;
    if (change == BatchChange::Enable)
        batch.m_Enable = value;
    else
        batch.SetDirty();
}
} // namespace

RenderSystem& RenderSystem::Instance() {
    static const bool installed = [] {
        GlobalDebug::SetBatchVisitor([](BatchGroup group, BatchChange change, bool value) {
            Shared().GetRenderBatch([&](BatchBase& batch) { ApplySwitch(batch, group, change, value); });
        });
        return true;
    }();
    (void)installed;
    return Shared();
}

// The batches die with the system; the pools may already be gone at process end, so nothing is recycled here.
RenderSystem::~RenderSystem() = default;

bool RenderSystem::AddRenderer(const std::shared_ptr<Platform::Mesh>& mesh,
                               const std::shared_ptr<Platform::Material>& material, RenderData& data,
                               std::int32_t layer, std::uint8_t subMeshIndex, Platform::ShadowCastingMode castingMode,
                               bool receiveShadows, Platform::LightProbeUsage lightProbe) {
    std::lock_guard lock(objlock);
    if (data.m_Index != -1)
        return false;
    const BatchKey key{data.GetDataType(), mesh,           material, subMeshIndex,        castingMode,
                       lightProbe,         receiveShadows, layer,    data.m_LightmapIndex};
    BatchBase* batch = nullptr;
    for (auto& candidate : m_RenderBatchList)
        if (candidate->Matches(key) && !candidate->FullUtilization()) {
            batch = candidate.get();
            break;
        }
    if (!batch) {
        std::unique_ptr<BatchBase> made;
        if (key.type == RenderDataType::RenderDataIndirect)
            made = DataStructPool<IndirectBatch>::Instance().Allocation();
        else
            made = DataStructPool<RenderBatch>::Instance().Allocation();
        made->SetKey(key);
        made->Init();
        made->m_Enable = true;
        batch = made.get();
        m_RenderBatchList.push_back(std::move(made));
    }
    data.m_RenderBatch = batch;
    batch->AddInstanceData(data);
    m_IsDirty = true;
    return true;
}

bool RenderSystem::AddRenderer(PatchRenderData& patchData) {
    return AddRenderer(patchData.m_Mesh, patchData.m_Material, patchData, patchData.m_InstancedLayer, 0,
                       patchData.m_CastingMode, patchData.m_ReceiveShadows, Platform::LightProbeUsage::Off);
}

bool RenderSystem::RemoveRenderer(RenderData& data) {
    std::lock_guard lock(objlock);
    if (data.m_Index == -1 || !data.m_RenderBatch)
        return false;
    BatchBase* batch = data.m_RenderBatch;
    if (batch->RemoveInstanceData(data) <= 0) {
        for (auto it = m_RenderBatchList.begin(); it != m_RenderBatchList.end(); ++it)
            if (it->get() == batch) {
                std::unique_ptr<BatchBase> emptied = std::move(*it);
                m_RenderBatchList.erase(it);
                emptied->Clear(true);
                Recycle(std::move(emptied));
                break;
            }
    }
    data.m_RenderBatch = nullptr;
    m_IsDirty = true;
    return true;
}

void RenderSystem::SetDirty(RenderData& data) {
    std::lock_guard lock(objlock);
    if (!data.m_RenderBatch)
        return;
    data.m_RenderBatch->UpdateInstanceData(data);
    data.m_RenderBatch->SetDirty();
}

void RenderSystem::SetDirty() {
    std::lock_guard lock(objlock);
    m_IsDirty = true;
    for (auto& batch : m_RenderBatchList)
        batch->SetDirty();
}

void RenderSystem::Render(bool bIgnoreCamera) {
    if (!bIgnoreCamera && !TempCameraManager::m_Instance->IsCameraVaild())
        return;
    {
        std::lock_guard lock(objlock);
        for (auto it = m_RenderBatchList.rbegin(); it != m_RenderBatchList.rend(); ++it)
            if ((*it)->m_Enable)
                (*it)->Draw(nullptr);
    }
    m_IsDirty = false;
}

void RenderSystem::Render(const std::shared_ptr<Platform::Camera>& camera) {
    m_IsDirty = false;
    for (auto& batch : m_RenderBatchList)
        batch->Draw(camera);
}

void RenderSystem::Clear() {
    std::vector<std::unique_ptr<BatchBase>> batches;
    {
        std::lock_guard lock(objlock);
        batches.swap(m_RenderBatchList);
        m_IsDirty = true;
    }
    for (auto& batch : batches) {
        batch->Clear(true);
        Recycle(std::move(batch));
    }
}

void RenderSystem::GetRenderBatch(const std::function<void(BatchBase&)>& visit) {
    std::lock_guard lock(objlock);
    for (auto& batch : m_RenderBatchList)
        visit(*batch);
}

std::size_t RenderSystem::BatchCount() {
    std::lock_guard lock(objlock);
    return m_RenderBatchList.size();
}

void RenderSystem::Recycle(std::unique_ptr<BatchBase> batch) {
    if (batch->m_Type == RenderDataType::RenderDataIndirect)
        DataStructPool<IndirectBatch>::Instance().Recycle(
            std::unique_ptr<IndirectBatch>(static_cast<IndirectBatch*>(batch.release())));
    else
        DataStructPool<RenderBatch>::Instance().Recycle(
            std::unique_ptr<RenderBatch>(static_cast<RenderBatch*>(batch.release())));
}

} // namespace Foliage
