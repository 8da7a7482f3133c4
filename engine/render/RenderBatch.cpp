/*
 * Draws a group of records that share one mesh, submesh and material, either in one instanced call
 * or one by one. Init borrows the record list and the instance data from their pools and Clear
 * gives them back, so records are added and removed between those two. The record list and the
 * arrays of the instance data follow the same slot order, and each record's m_Index names its
 * slot. Draw compares the instance count with the combine threshold, brings the values up to date
 * and issues the calls.
 */
#include "engine/render/RenderBatch.h"

#include <stdexcept>

#include "engine/render/DataStructPool.h"
#include "engine/render/RenderDefine.h"
#include "platform/log/Log.h"
#include "platform/render/Material.h"

namespace ElvoraEngine {

void RenderBatch::Init() {
    m_RenderDataList = DataStructPool<RenderDataList>::Instance().Allocation();
    m_RenderDataList->items.clear();
    // m_Type must be set before this and stay the same until Clear, which picks the pool by it.
    // With any other type the batch has a record list but no instance data: records can still be
    // added, but Draw does nothing.
    if (m_Type == LODType)
        m_InstancedData = DataStructPool<InstancedData_LOD>::Instance().Allocation();
    else if (m_Type == SingleType)
        m_InstancedData = DataStructPool<InstancedData_Single>::Instance().Allocation();
    else {
        Platform::Log::Error(kNoInstancedData);
        return;
    }
    m_InstancedData->Init();
}

void RenderBatch::ClearInstancedData(std::unique_ptr<InstancedData> data) {
    if (m_Type != LODType && m_Type != SingleType) {
        Platform::Log::Error(kCannotRecycle);
        return;
    }
    if (!data)
        return;
    // The downcasts hold only because Init chose the class by the same m_Type. release passes
    // ownership to a pointer of the derived type, which is what the typed pool takes.
    if (m_Type == LODType)
        DataStructPool<InstancedData_LOD>::Instance().Recycle(
            std::unique_ptr<InstancedData_LOD>(static_cast<InstancedData_LOD*>(data.release())));
    else
        DataStructPool<InstancedData_Single>::Instance().Recycle(
            std::unique_ptr<InstancedData_Single>(static_cast<InstancedData_Single*>(data.release())));
}

// With bClearData false the records are left as they are, including their old m_Index. The list,
// the data and the holder are gone afterwards, so Init must run before the next record is added.
void RenderBatch::Clear(bool bClearData) {
    const int count = m_InstanceCount;
    m_InstanceCount = 0;
    if (m_RenderDataList) {
        // Only the live slots: a stale slot's record has left (it may be in another batch now, or gone).
        if (bClearData)
            for (int i = 0; i < count && i < static_cast<int>(m_RenderDataList->items.size()); ++i) {
                RenderData* record = m_RenderDataList->items[static_cast<std::size_t>(i)];
                record->Clear();
                record->m_Index = -1;
            }
        m_RenderDataList->items.clear();
        DataStructPool<RenderDataList>::Instance().Recycle(std::move(m_RenderDataList));
    }
    ClearInstancedData(std::move(m_InstancedData));
    // Lent materials are returned before the holder is: the next batch to take it calls Init,
    // which resets the flags that mark them as lent.
    if (m_UnInstancingMatArray) {
        if (m_MaterialPair)
            m_UnInstancingMatArray->Clear(*m_MaterialPair);
        DataStructPool<UnInstancingMaterial>::Instance().Recycle(std::move(m_UnInstancingMatArray));
    }
    SetDirty();
}

void RenderBatch::AddInstanceData(RenderData& record) {
    // Thrown before anything is changed, so the batch and the record stay as they were.
    if (m_InstanceCount >= InstancedData::kMaxInstances)
        throw std::length_error(kMoreThan1023);
    const int slot = m_InstanceCount;
    auto& items = m_RenderDataList->items;
    // Removal lowers the count but does not shorten the list. After 3 adds and 1 removal the count
    // is 2 and the size 3, so the next record overwrites entry 2 instead of being appended.
    if (static_cast<int>(items.size()) == slot)
        items.push_back(&record);
    else
        items[static_cast<std::size_t>(slot)] = &record;
    ++m_InstanceCount;
    // Set before Fill, which reads the lightmap slot from m_Index. The highest slot is 1022, so
    // the 16-bit index is wide enough.
    record.m_Index = static_cast<std::int16_t>(slot);
    if (m_InstancedData)
        m_InstancedData->Fill(record, slot);
    m_IsDirty = true;
}

// The record must be in this batch, since its m_Index is used as a slot unchecked. The last record
// fills the hole: with 5 records, removing slot 1 moves the record of slot 4 there and sets its
// m_Index to 1. Order is not kept, and the count left is returned.
int RenderBatch::RemoveInstanceData(RenderData& record) {
    const int last = m_InstanceCount - 1;
    auto& items = m_RenderDataList->items;
    if (record.m_Index != last) {
        RenderData* moved = items[static_cast<std::size_t>(last)];
        moved->m_Index = record.m_Index;
        items[static_cast<std::size_t>(record.m_Index)] = moved;
    }
    // Runs while m_Index still names the slot, so the arrays make the same move as the list.
    if (m_InstancedData)
        m_InstancedData->Remove(record);
    --m_InstanceCount;
    record.m_Index = -1;
    m_IsDirty = true;
    return m_InstanceCount;
}

void RenderBatch::UpdateInstanceData(RenderData& record) {
    // Index -1 means the record is in no slot, and it is ignored. Fill marks the instance data
    // dirty, so the next Draw applies the new values.
    if (record.m_Index != -1 && m_InstancedData)
        m_InstancedData->Fill(record, record.m_Index);
}

void RenderBatch::SetDirty() {
    m_IsDirty = true;
    if (m_InstancedData)
        m_InstancedData->SetDirty();
}

bool RenderBatch::FullUtilization(bool supportsInstancing) const {
    // Without instancing a batch is full at the threshold itself, where DrawsInstanced is still
    // false: with a threshold of 4, 4 records fill the batch and are drawn one by one, and only a
    // fifth would switch it to instanced drawing.
    return supportsInstancing ? m_InstanceCount >= InstancedData::kMaxInstances
                              : m_InstanceCount >= RenderDefine::InstancedCombine();
}

bool RenderBatch::DrawsInstanced() const {
    return RenderDefine::InstancedCombine() < m_InstanceCount;
}

int RenderBatch::GetBatches() const {
    // Rounds up to whole groups of 500: 500 instances give 999 / 500 = 1, 501 give 2 and a full
    // 1023 give 3. Plain drawing counts one per instance.
    if (DrawsInstanced())
        return (m_InstanceCount + 499) / 500;
    return m_InstanceCount;
}

void RenderBatch::Draw(const std::shared_ptr<Platform::Camera>& pCamera) {
    if (m_InstanceCount <= 0 || !m_InstancedData)
        return;
    if (DrawsInstanced()) {
        // Comes before PropertyBlock() is read below, because the first update is what creates the
        // block.
        m_InstancedData->Update(*this);
        Platform::Graphics::DrawMeshInstanced(m_Mesh, m_SubMeshIndex, m_Material, m_InstancedData->m_Matrix.Data(),
                                              m_InstanceCount, m_InstancedData->PropertyBlock(), m_CastingMode,
                                              m_ReceiveShadows, m_InstancedLayer, pCamera, m_LightProbe);
        return;
    }
    const int threshold = RenderDefine::InstancedCombine();
    if (!m_UnInstancingMatArray) {
        m_UnInstancingMatArray = DataStructPool<UnInstancingMaterial>::Instance().Allocation();
        m_UnInstancingMatArray->Init(m_Material, threshold);
    } else if (m_UnInstancingMatArray->Length() != threshold) {
        // The threshold was changed since the holder was made: its slots must cover every plain-drawn instance.
        m_UnInstancingMatArray->Clear(*m_MaterialPair);
        m_UnInstancingMatArray->Init(m_Material, threshold);
        // The new slots hold no materials yet, so the data is marked dirty to make the Update
        // below choose one for each instance.
        m_InstancedData->SetDirty();
    }
    m_InstancedData->Update(*this);
    const auto& materials = m_UnInstancingMatArray->material;
    for (int i = 0; i < m_InstanceCount; ++i)
        Platform::Graphics::DrawMesh(m_Mesh, m_InstancedData->m_Matrix[i], materials[static_cast<std::size_t>(i)],
                                     m_InstancedLayer, pCamera, m_SubMeshIndex, nullptr,
                                     m_CastingMode != Platform::ShadowCastingMode::Off, m_ReceiveShadows,
                                     m_LightProbe != Platform::LightProbeUsage::Off);
}

} // namespace ElvoraEngine
