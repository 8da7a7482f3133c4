/*
 * Turns the records of a batch into the values its draw reads. Fill and Remove change the arrays
 * slot by slot and mark them dirty; the batch calls Update before it draws, which applies all
 * changes since the last draw in one go. The public methods look after the matrices and the flag,
 * while the Impl hooks look after the optional arrays, so an override calls its base first. An
 * instanced draw gets its values through the property block, a plain one through materials fetched
 * from the batch's MaterialPair.
 */
#include "engine/render/InstancedData.h"

#include "engine/render/RenderBatch.h"
#include "engine/render/RenderDefine.h"
#include "platform/render/LightmapSettings.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"

namespace ElvoraEngine {

InstancedData::InstancedData() = default;
InstancedData::~InstancedData() = default;

void InstancedData::Init() {
    m_Matrix.Init();
    m_IsDirty = false;
    InitImpl();
}

void InstancedData::Destroy() {
    // The block is shared, so it is emptied before this reference is dropped; another holder would
    // otherwise go on seeing the old textures and arrays.
    if (m_PropertyBlock)
        m_PropertyBlock->Clear();
    m_PropertyBlock.reset();
    m_Matrix.Init();
    DestroyImpl();
}

void InstancedData::Fill(const RenderData& record, int index) {
    if (index < 0)
        return;
    // Slots have to be filled in order, because an index past the count is not honoured: with 3
    // matrices, index 3 adds the fourth, but index 5 would also land in slot 3.
    m_Matrix.Fill(record.m_Matrix, index);
    FillImpl(record, index);
    m_IsDirty = true;
}

// Takes the slot from record.m_Index, so it must run before the batch sets that index to -1. Each
// array moves its last element into the hole, which matches the move the batch makes in its record
// list.
void InstancedData::Remove(const RenderData& record) {
    m_Matrix.Remove(record.m_Index);
    RemoveImpl(record);
    m_IsDirty = true;
}

void InstancedData::Update(RenderBatch& batch) {
    if (!m_IsDirty)
        return;
    ApplyImpl(batch);
    m_IsDirty = false;
}

float InstancedData::FadeStartTimeOf(int /*index*/) const {
    return 0;
}

void InstancedData::InitImpl() {
    m_LightmapScaleOffset.Init();
}
void InstancedData::DestroyImpl() {
    m_LightmapScaleOffset.Init();
}

void InstancedData::ApplyImpl(RenderBatch& batch) {
    // Only an instanced draw creates the block. One left over from an earlier instanced draw is
    // kept but emptied, so nothing from the previous apply lingers in it.
    if (batch.DrawsInstanced() && !m_PropertyBlock)
        m_PropertyBlock = std::make_shared<Platform::MaterialPropertyBlock>();
    if (m_PropertyBlock)
        m_PropertyBlock->Clear();
}

// The slot comes from record.m_Index, not from the parameter, so the batch must set m_Index before
// it calls Fill. A record without a lightmap adds nothing, so the array stays parallel to the
// matrices only while a batch does not mix records with and without one.
void InstancedData::FillImpl(const RenderData& record, int /*index*/) {
    if (record.m_LightmapIndex >= 0)
        m_LightmapScaleOffset.Fill(record.m_LightmapScaleOffset, record.m_Index);
}

// Makes the same test as FillImpl. A record whose lightmap index changed sign between the two
// calls would leave this array out of step with the matrices.
void InstancedData::RemoveImpl(const RenderData& record) {
    if (record.m_LightmapIndex >= 0)
        m_LightmapScaleOffset.Remove(record.m_Index);
}

// With 2 entries in the table, index 1 gives the second entry, while -1 and 2 give null. The
// result points into the table, so it is to be used before the table changes.
const Platform::LightmapData* InstancedData::UsableLightmap(const BatchBase& batch) {
    const auto& table = Platform::LightmapSettings::Lightmaps();
    if (batch.m_LightmapIndex < 0 || static_cast<std::size_t>(batch.m_LightmapIndex) >= table.size())
        return nullptr;
    return &table[static_cast<std::size_t>(batch.m_LightmapIndex)];
}

void InstancedData::SetLightmapKeywords(Platform::Material& material, const Platform::LightmapData& entry,
                                        bool shadowMaskAlways) {
    material.EnableKeyword(RenderDefine::kLightmapOnKeyword);
    if (shadowMaskAlways || entry.shadowMask)
        material.EnableKeyword(RenderDefine::kShadowMaskKeyword);
    if (entry.lightmapDir)
        material.EnableKeyword(RenderDefine::kDirLightmapKeyword);
}

// Needs the block that InstancedData::ApplyImpl creates for an instanced draw, so that must have
// run first.
void InstancedData::PutLightmapTextures(const Platform::LightmapData& entry) {
    m_PropertyBlock->SetTexture(RenderDefine::LightmapId, entry.lightmapColor);
    m_PropertyBlock->SetTexture(RenderDefine::LightmapIndId, entry.lightmapDir);
    m_PropertyBlock->SetTexture(RenderDefine::ShadowMaskId, entry.shadowMask);
    m_PropertyBlock->SetVectorArray(RenderDefine::LightmapSTId, m_LightmapScaleOffset.Data(),
                                    m_LightmapScaleOffset.Count());
}

void InstancedData::SetLightmapTextures(Platform::Material& material, const Platform::LightmapData& entry) {
    material.SetTexture(RenderDefine::kLightmapName, entry.lightmapColor);
    material.SetTexture(RenderDefine::kLightmapIndName, entry.lightmapDir);
    material.SetTexture(RenderDefine::kShadowMaskName, entry.shadowMask);
}

void InstancedData::ApplyValues(RenderBatch& batch, bool shadowMaskAlways,
                                const std::function<void(Platform::Material&, int)>& perSlot) {
    const Platform::LightmapData* entry = UsableLightmap(batch);
    if (batch.DrawsInstanced()) {
        if (entry) {
            SetLightmapKeywords(*batch.m_Material, *entry, shadowMaskAlways);
            PutLightmapTextures(*entry);
        }
        return;
    }
    for (int i = 0; i < batch.GetInstanceCount(); ++i) {
        // Needs the batch's material holder, which RenderBatch::Draw prepares before it calls
        // Update. The call also stores the material in slot i of the holder, where Draw picks it
        // up.
        auto material = batch.Pairs().GetBrotherMaterial(batch.m_Material, *this, i, *batch.UnInstancingMaterials());
        // Comes before the lightmap test, so that a batch without a lightmap still gets the values
        // of its kind.
        if (perSlot)
            perSlot(*material, i);
        if (!entry)
            continue;
        SetLightmapKeywords(*material, *entry, shadowMaskAlways);
        SetLightmapTextures(*material, *entry);
        material->SetVector(RenderDefine::kLightmapSTName, m_LightmapScaleOffset[i]);
    }
}

void InstancedData_Single::ApplyImpl(RenderBatch& batch) {
    InstancedData::ApplyImpl(batch);
    ApplyValues(batch, false, nullptr);
}

// A result other than 0 makes MaterialPair lend the slot a copy instead of the shared brother.
float InstancedData_LOD::FadeStartTimeOf(int index) const {
    return index < m_FadeParam.Count() ? m_FadeParam[index].z : 0;
}

void InstancedData_LOD::InitImpl() {
    InstancedData::InitImpl();
    m_FadeParam.Init();
}

void InstancedData_LOD::DestroyImpl() {
    InstancedData::DestroyImpl();
    m_FadeParam.Init();
}

void InstancedData_LOD::FillImpl(const RenderData& record, int index) {
    InstancedData::FillImpl(record, index);
    // The cast is unchecked: only RenderData_LOD records may be put into a batch of this kind.
    m_FadeParam.Fill(static_cast<const RenderData_LOD&>(record).m_FadeParam, index);
}

void InstancedData_LOD::RemoveImpl(const RenderData& record) {
    InstancedData::RemoveImpl(record);
    m_FadeParam.Remove(record.m_Index);
}

void InstancedData_LOD::ApplyImpl(RenderBatch& batch) {
    InstancedData::ApplyImpl(batch);
    // Lent materials go back first, because GetBrotherMaterial overwrites the slots and a copy
    // still lent there would not return to its queue. A batch that has grown from plain to
    // instanced drawing gives its copies back here too; one that has not drawn plain may have no
    // holder.
    if (UnInstancingMaterial* holder = batch.UnInstancingMaterials())
        holder->Clear(batch.Pairs());
    if (batch.DrawsInstanced())
        m_PropertyBlock->SetVectorArray(RenderDefine::_FadeTime, m_FadeParam.Data(), m_FadeParam.Count());
    // The shadow-mask keyword is switched on for LOD batches whether or not the entry has a mask.
    ApplyValues(batch, true, [this](Platform::Material& material, int slot) {
        material.SetVector(RenderDefine::kFadeTimeName, m_FadeParam[slot]);
    });
}

} // namespace ElvoraEngine
