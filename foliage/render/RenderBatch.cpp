/*
 * Keeps the records of one batch key in a dense list and turns them into draws. Init takes the
 * list and the instanced data from their pools, and has to run before AddInstanceData, which uses
 * the list unchecked. Adding and removing keep list, record index and instanced data in step, so
 * slot i means the same instance in all three. Draw brings the instanced data up to date and then
 * reads matrices and property blocks from it. Clear hands everything back, after which the batch
 * needs Init again.
 */
#include "foliage/render/RenderBatch.h"

#include <algorithm>
#include <stdexcept>

#include "foliage/render/RenderData.h"

namespace Foliage {

void RenderBatch::Init() {
    m_RenderDataList = DataStructPool<RenderDataList>::Instance().Allocation();
    m_RenderDataList->items.clear();
    // The type picks the kind of instanced data, so m_Type must be set before Init runs.
    m_InstancedData = InstancedDataFactory::CreateInstancedData(m_Type);
    m_InstanceCount = 0;
    m_IsDirty = true;
}

void RenderBatch::Clear(bool bClearData) {
    std::lock_guard lock(objlock);
    if (m_RenderDataList) {
        // With bClearData the records are written through bare pointers, so they must still be
        // alive here. Slots past the count are skipped because they may name records that were
        // removed long ago.
        if (bClearData)
            for (int i = 0; i < m_InstanceCount; ++i) {
                m_RenderDataList->items[static_cast<std::size_t>(i)]->m_RenderBatch = nullptr;
                m_RenderDataList->items[static_cast<std::size_t>(i)]->m_Index = -1;
            }
        m_RenderDataList->items.clear();
        DataStructPool<RenderDataList>::Instance().Recycle(std::move(m_RenderDataList));
    }
    m_InstanceCount = 0;
    if (m_InstancedData)
        InstancedDataFactory::Recycle(m_Type, std::move(m_InstancedData));
    if (m_UnInstancingMatArray) {
        m_UnInstancingMatArray->Clear();
        DataStructPool<UnInstancingMaterial>::Instance().Recycle(std::move(m_UnInstancingMatArray));
    }
    m_IsDirty = true;
}

void RenderBatch::AddInstanceData(RenderData& data) {
    std::lock_guard lock(objlock);
    // A count of 1022 still passes and fills slot 1022; at 1023 the call throws before anything
    // has been touched.
    if (m_InstanceCount > kMaxInstances - 1)
        throw std::length_error(kMoreThan1023);
    auto& items = m_RenderDataList->items;
    const auto slot = static_cast<std::size_t>(m_InstanceCount);
    // The list does not shrink on removal. After three adds and one removal its size is 3 and the
    // count 2, so the next record overwrites the stale slot 2 instead of being appended.
    if (items.size() == slot)
        items.push_back(&data);
    else
        items[slot] = &data;
    data.m_Index = m_InstanceCount++;
    if (m_InstancedData) {
        // The batch lock is already held when this one is taken; RemoveInstanceData uses the same
        // order, which keeps the two from deadlocking on each other.
        std::lock_guard dataLock(m_InstancedData->m_lock);
        m_InstancedData->Fill(data, data.m_Index);
    }
    m_IsDirty = true;
}

int RenderBatch::RemoveInstanceData(RenderData& data) {
    std::lock_guard lock(objlock);
    const int last = m_InstanceCount - 1;
    auto& items = m_RenderDataList->items;
    // Removing index 1 of five records moves the record in slot 4 to slot 1 and gives it index 1.
    // If the record is itself the last one, nothing moves.
    if (data.m_Index != last) {
        RenderData* moved = items[static_cast<std::size_t>(last)];
        moved->m_Index = data.m_Index;
        items[static_cast<std::size_t>(data.m_Index)] = moved;
    }
    if (m_InstancedData) {
        std::lock_guard dataLock(m_InstancedData->m_lock);
        // The data's index still names the freed slot and the count still includes the record at
        // this point; both change only afterwards.
        m_InstancedData->Remove(data);
    }
    --m_InstanceCount;
    data.m_Index = -1;
    m_IsDirty = true;
    return m_InstanceCount;
}

void RenderBatch::UpdateInstanceData(RenderData& data) {
    if (!m_InstancedData || data.m_Index == -1)
        return;
    std::lock_guard lock(m_InstancedData->m_lock);
    m_InstancedData->Fill(data, data.m_Index);
}

void RenderBatch::SetDirty() {
    m_IsDirty = true;
    if (!m_InstancedData)
        return;
    std::lock_guard lock(m_InstancedData->m_lock);
    m_InstancedData->SetDirty();
}

int RenderBatch::GetBatches() const {
    if (m_InstanceCount > GlobalDefine::InstancedCombine())
        return (m_InstanceCount + 499) / 500;
    return m_InstanceCount;
}

void RenderBatch::Draw(const std::shared_ptr<Platform::Camera>& camera) {
    if (m_InstanceCount <= 0 || !m_InstancedData)
        return;
    const int threshold = GlobalDefine::InstancedCombine();
    // The comparison is strict: with a threshold of 10, ten instances are drawn one by one and
    // eleven go out as one instanced draw.
    if (m_InstanceCount > threshold) {
        m_InstancedData->Update(*this);
        Platform::Graphics::DrawMeshInstanced(m_Mesh, m_SubMeshIndex, m_Material, m_InstancedData->m_Matrix.Data(),
                                              m_InstanceCount, m_InstancedData->m_PropertyBlock, m_CastingMode,
                                              m_ReceiveShadows, m_InstancedLayer, camera, m_LightProbe);
        return;
    }
    if (!m_UnInstancingMatArray)
        m_UnInstancingMatArray = DataStructPool<UnInstancingMaterial>::Instance().Allocation();
    auto& holder = *m_UnInstancingMatArray;
    if (holder.key != m_Material || holder.material.size() < static_cast<std::size_t>(m_InstanceCount)) {
        // A threshold raised since the holder was sized: give the lent copies back and size it again.
        holder.Clear();
        // Asking for the threshold rather than the present count lets the batch grow within the
        // plain path without coming back here for each new instance.
        holder.Init(m_Material, std::max(threshold, static_cast<int>(m_InstanceCount)));
        // Marked before the Update below, so that the update that follows a new set of copies
        // treats the instanced data as changed.
        m_InstancedData->SetDirty();
    }
    m_InstancedData->Update(*this);
    for (int i = 0; i < m_InstanceCount; ++i) {
        // A combined mesh has its one copy in slot 0.
        const auto& copy = holder.material[static_cast<std::size_t>(i)] ? holder.material[static_cast<std::size_t>(i)]
                                                                        : holder.material[0];
        Platform::Graphics::DrawMesh(m_Mesh, m_InstancedData->m_Matrix[i], copy, m_InstancedLayer, camera,
                                     m_SubMeshIndex, m_InstancedData->SlotBlock(i),
                                     m_CastingMode != Platform::ShadowCastingMode::Off, m_ReceiveShadows,
                                     m_LightProbe != Platform::LightProbeUsage::Off);
    }
}

} // namespace Foliage
