/*
 * Keeps the per-instance values of a render batch in arrays indexed by slot and turns them into
 * what the draw needs. Fill and Remove change a slot and mark the data dirty; Update then lets the
 * kind's ApplyImpl choose between one property block for an instanced draw and a material copy per
 * instance. Those copies come from MaterialPair, which shares one per source material or lends a
 * separate one to a fading instance, while UnInstancingMaterial notes which slot holds which.
 * InstancedDataFactory reuses the array sets between batches.
 */
#include "foliage/render/InstancedData.h"

#include <array>

#include "engine/render/RenderDefine.h"
#include "foliage/render/RenderBatch.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Object.h"
#include "platform/render/LightmapSettings.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"

namespace Foliage {

namespace {
using ElvoraEngine::RenderDefine;

// The batch's lightmap entry when its index is valid for the scene's lightmaps, else null.
const Platform::LightmapData* UsableLightmap(const BatchBase& batch) {
    // With three lightmaps, indices 0 to 2 give an entry, while -1 and 3 give null.
    const auto& lightmaps = Platform::LightmapSettings::Lightmaps();
    if (batch.m_LightmapIndex < 0 || static_cast<std::size_t>(batch.m_LightmapIndex) >= lightmaps.size())
        return nullptr;
    return &lightmaps[static_cast<std::size_t>(batch.m_LightmapIndex)];
}

// Changes the material in place, so everything drawn with that same object sees the keywords.
void EnableLightmapKeywords(Platform::Material& material, const Platform::LightmapData& entry) {
    material.EnableKeyword(RenderDefine::kLightmapOnKeyword);
    material.EnableKeyword(RenderDefine::kShadowMaskKeyword);
    if (entry.lightmapDir)
        material.EnableKeyword(RenderDefine::kDirLightmapKeyword);
}

struct Factory {
    // Guards the three queues, whose order is the one QueueOf gives: LOD, single, combined mesh.
    std::mutex lock;
    // Spares kept as stacks: a steady take-and-give-back cycle allocates nothing (a deque would, at each block).
    std::array<std::vector<std::unique_ptr<InstancedData>>, 3> queues;
};
Factory& TheFactory() {
    static Factory factory;
    return factory;
}
// A result of -1 marks a kind without instanced data: creating it answers null, and recycling it
// drops the object.
int QueueOf(RenderDataType kind) {
    switch (kind) {
    case RenderDataType::RenderData_LOD:
        return 0;
    case RenderDataType::RenderData_Single:
        return 1;
    case RenderDataType::RenderDataCombineMesh:
        return 2;
    default:
        return -1;
    }
}

// Both maps are keyed by the source's address. A brother entry also holds the source itself as its
// first element, so that address cannot pass to another material while the entry exists.
struct Pairs {
    // Brothers: used from the draw on the main thread only.
    std::unordered_map<const Platform::Material*,
                       std::pair<std::shared_ptr<Platform::Material>, std::shared_ptr<Platform::Material>>>
        m_MaterialPairMap;
    std::mutex varietyLock; // guards m_VarietyMaterialMap
    std::unordered_map<const Platform::Material*, std::deque<std::shared_ptr<Platform::Material>>> m_VarietyMaterialMap;
};
Pairs& ThePairs() {
    static Pairs pairs;
    return pairs;
}

std::shared_ptr<Platform::Material> NonInstancingCopy(const Platform::Material& source) {
    auto copy = std::make_shared<Platform::Material>(source);
    copy->SetEnableInstancing(false);
    return copy;
}
} // namespace

// Handles the shared part and leaves the kind's own arrays to InitImpl. It runs for new and reused
// objects alike, so both start undirtied.
void InstancedData::Init() {
    m_Matrix.Init();
    m_IsDirty = false;
    InitImpl();
}

// The instanced block is emptied before it is let go, since another holder may still share it.
// Slot blocks are emptied but kept for reuse.
void InstancedData::Destroy() {
    if (m_PropertyBlock)
        m_PropertyBlock->Clear();
    m_PropertyBlock.reset();
    ClearSlotBlocks();
    m_Matrix.Clear();
    DestroyImpl();
}

// A negative index means no slot and changes nothing. Each array is written at the same index,
// which keeps a record's values together.
void InstancedData::Fill(const RenderData& record, int index) {
    if (index < 0)
        return;
    m_Matrix.Fill(record.m_Matrix, index);
    if (record.HasLightmap())
        m_LightmapScaleOffset.Fill(record.m_LightmapScaleOffset, index);
    FillImpl(record, index);
    m_IsDirty = true;
}

// The slot is read from the record, so this must run before its m_Index is reset; with -1 nothing
// would be removed.
void InstancedData::Remove(const RenderData& record) {
    if (record.m_Index < 0)
        return;
    m_Matrix.Remove(record.m_Index);
    if (record.HasLightmap())
        m_LightmapScaleOffset.Remove(record.m_Index);
    RemoveImpl(record);
    m_IsDirty = true;
}

// When nothing changed, the blocks and material copies of the last run stay in use.
void InstancedData::Update(RenderBatch& batch) {
    if (!m_IsDirty)
        return;
    ApplyImpl(batch);
    m_IsDirty = false;
}

std::shared_ptr<const Platform::MaterialPropertyBlock> InstancedData::SlotBlock(int index) const {
    // Slot blocks outlive their use: after a batch shrinks, the extra ones remain but are empty,
    // and are reported as null here.
    if (index < 0 || static_cast<std::size_t>(index) >= m_SlotBlocks.size() || m_SlotBlocks[index]->IsEmpty())
        return nullptr;
    return m_SlotBlocks[static_cast<std::size_t>(index)];
}

// Index 3 on an empty list creates four blocks. The index must not be negative, because the cast
// would make it huge and the loop would keep adding blocks.
Platform::MaterialPropertyBlock& InstancedData::SlotBlockFor(int index) {
    while (m_SlotBlocks.size() <= static_cast<std::size_t>(index))
        m_SlotBlocks.push_back(std::make_shared<Platform::MaterialPropertyBlock>());
    return *m_SlotBlocks[static_cast<std::size_t>(index)];
}

void InstancedData::ClearSlotBlocks() {
    for (auto& block : m_SlotBlocks)
        block->Clear();
}

// Above the threshold a block exists afterwards, new or emptied, and the instanced path relies on
// that. At or below it none is created, but one left from a larger count is emptied so that old
// values do not linger.
void InstancedData::PrepareBlock(int count) {
    if (count > GlobalDefine::InstancedCombine() && !m_PropertyBlock)
        m_PropertyBlock = std::make_shared<Platform::MaterialPropertyBlock>();
    else if (m_PropertyBlock)
        m_PropertyBlock->Clear();
    ClearSlotBlocks();
}

// Call only after PrepareBlock with a count above the threshold, as m_PropertyBlock is used
// without a test.
void InstancedData::ApplyLightmapInstanced(RenderBatch& batch) {
    const Platform::LightmapData* entry = UsableLightmap(batch);
    if (!entry || !batch.m_Material)
        return;
    EnableLightmapKeywords(*batch.m_Material, *entry);
    m_PropertyBlock->SetTexture(GlobalDefine::_Lightmap, entry->lightmapColor);
    m_PropertyBlock->SetTexture(GlobalDefine::_LightmapInd, entry->lightmapDir);
    m_PropertyBlock->SetTexture(GlobalDefine::_ShadowMask, entry->shadowMask);
    m_PropertyBlock->SetVectorArray(GlobalDefine::_LightmapST, m_LightmapScaleOffset.Data(),
                                    m_LightmapScaleOffset.Count());
}

void InstancedData::ApplyLightmapPlain(RenderBatch& batch, Platform::Material& material, int index) {
    const Platform::LightmapData* entry = UsableLightmap(batch);
    if (!entry)
        return;
    EnableLightmapKeywords(material, *entry);
    material.SetTexture(RenderDefine::kLightmapName, entry->lightmapColor);
    material.SetTexture(RenderDefine::kLightmapIndName, entry->lightmapDir);
    material.SetTexture(RenderDefine::kShadowMaskName, entry->shadowMask);
    // A slot beyond the stored offsets gets no value rather than a read past the array's count.
    if (index < m_LightmapScaleOffset.Count())
        SlotBlockFor(index).SetVectorArray(GlobalDefine::_LightmapST, &m_LightmapScaleOffset[index], 1);
}

void InstancedData_Single::ApplyImpl(RenderBatch& batch) {
    const int n = batch.m_InstanceCount;
    PrepareBlock(n);
    // A count equal to the threshold still takes the plain path.
    if (n > GlobalDefine::InstancedCombine()) {
        ApplyLightmapInstanced(batch);
        return;
    }
    for (int i = 0; i < n; ++i) {
        // The holder must exist and have at least n slots: neither is tested on the way.
        auto m = MaterialPair::GetBrotherMaterial(batch.m_Material, *this, i, *batch.m_UnInstancingMatArray);
        ApplyLightmapPlain(batch, *m, i);
    }
}

Platform::Vector4 InstancedData_LOD::FadeOf(int index) const {
    // The zero vector for a slot without data has z 0, which GetBrotherMaterial reads as not
    // fading.
    return index >= 0 && index < m_FadeParam.Count() ? m_FadeParam[index] : Platform::Vector4{};
}

void InstancedData_LOD::InitImpl() {
    // The override replaces the base version, so the lightmap offsets are only set up through this
    // call.
    InstancedData::InitImpl();
    m_FadeParam.Init();
}

void InstancedData_LOD::DestroyImpl() {
    InstancedData::DestroyImpl();
    m_FadeParam.Clear();
}

void InstancedData_LOD::FillImpl(const RenderData& record, int index) {
    // The cast is unchecked, so data of this kind may be filled from LOD records only.
    m_FadeParam.Fill(static_cast<const RenderData_LOD&>(record).m_FadeParam, index);
}

void InstancedData_LOD::RemoveImpl(const RenderData& record) {
    m_FadeParam.Remove(record.m_Index);
}

void InstancedData_LOD::ApplyImpl(RenderBatch& batch) {
    // Gives back the copies lent in the last run before new ones are requested. Otherwise the loop
    // below would overwrite their slots and they would not return to their queue.
    if (batch.m_UnInstancingMatArray)
        batch.m_UnInstancingMatArray->Clear();
    const int n = batch.m_InstanceCount;
    PrepareBlock(n);
    if (n > GlobalDefine::InstancedCombine()) {
        m_PropertyBlock->SetVectorArray(GlobalDefine::_FadeTime, m_FadeParam.Data(), m_FadeParam.Count());
        ApplyLightmapInstanced(batch);
        return;
    }
    for (int i = 0; i < n; ++i) {
        auto m = MaterialPair::GetBrotherMaterial(batch.m_Material, *this, i, *batch.m_UnInstancingMatArray);
        const Platform::Vector4 fade = FadeOf(i);
        // The fade goes into the slot's block rather than the material, as slots with z 0 share
        // one copy.
        SlotBlockFor(i).SetVectorArray(GlobalDefine::_FadeTime, &fade, 1);
        ApplyLightmapPlain(batch, *m, i);
    }
}

// Fills slot 0 only and applies no fade or lightmap values. As this is not LOD data, the copy is
// the shared brother, not a lent one.
void InstancedData_CM::ApplyImpl(RenderBatch& batch) {
    PrepareBlock(batch.m_InstanceCount);
    if (batch.m_UnInstancingMatArray)
        MaterialPair::GetBrotherMaterial(batch.m_Material, *this, 0, *batch.m_UnInstancingMatArray);
}

std::unique_ptr<InstancedData> InstancedDataFactory::CreateInstancedData(RenderDataType kind) {
    const int queue = QueueOf(kind);
    if (queue < 0)
        return nullptr;
    Factory& factory = TheFactory();
    std::lock_guard lock(factory.lock);
    auto& spares = factory.queues[static_cast<std::size_t>(queue)];
    if (!spares.empty()) {
        auto data = std::move(spares.back());
        spares.pop_back();
        // A spare keeps the contents it was recycled with, so it needs Init before it is handed
        // out.
        data->Init();
        return data;
    }
    std::unique_ptr<InstancedData> data;
    if (kind == RenderDataType::RenderData_LOD)
        data = std::make_unique<InstancedData_LOD>();
    else if (kind == RenderDataType::RenderData_Single)
        data = std::make_unique<InstancedData_Single>();
    else
        data = std::make_unique<InstancedData_CM>();
    data->Init();
    return data;
}

// The queue follows the given kind, not the object's real type, so pass the kind it was created
// with; otherwise a later request would receive the wrong class.
void InstancedDataFactory::Recycle(RenderDataType kind, std::unique_ptr<InstancedData> data) {
    const int queue = QueueOf(kind);
    if (queue < 0 || !data)
        return;
    Factory& factory = TheFactory();
    std::lock_guard lock(factory.lock);
    factory.queues[static_cast<std::size_t>(queue)].push_back(std::move(data));
}

// Spares are emptied but stay queued, so SpareCount does not change; CreateInstancedData runs Init
// on them again.
void InstancedDataFactory::Clear() {
    Factory& factory = TheFactory();
    std::lock_guard lock(factory.lock);
    for (auto& queue : factory.queues)
        for (auto& data : queue)
            data->Destroy();
}

std::size_t InstancedDataFactory::SpareCount(RenderDataType kind) {
    const int queue = QueueOf(kind);
    if (queue < 0)
        return 0;
    Factory& factory = TheFactory();
    std::lock_guard lock(factory.lock);
    return factory.queues[static_cast<std::size_t>(queue)].size();
}

// A negative n counts as 0. An unchanged length keeps the old entries but marks none as lent, so
// call Clear first while copies are out, or they will not go back to their queue.
void UnInstancingMaterial::Init(std::shared_ptr<Platform::Material> source, int n) {
    key = std::move(source);
    const auto length = static_cast<std::size_t>(std::max(n, 0));
    if (material.size() != length) {
        material.assign(length, nullptr);
        pool.assign(length, false);
    }
    std::fill(pool.begin(), pool.end(), false);
}

// Returns just the slots marked as lent, to the queue of key. Brothers stay in their slots, being
// shared with others.
void UnInstancingMaterial::Clear() {
    for (std::size_t i = 0; i < pool.size(); ++i)
        if (pool[i]) {
            MaterialPair::RecycleVarietyTimeMaterial(key, std::move(material[i]));
            material[i] = nullptr;
            pool[i] = false;
        }
}

std::shared_ptr<Platform::Material> MaterialPair::GetBrotherMaterial(const std::shared_ptr<Platform::Material>& source,
                                                                     const InstancedData& data, int index,
                                                                     UnInstancingMaterial& holder) {
    const auto slot = static_cast<std::size_t>(index);
    // A nonzero fade z on LOD data earns the slot a copy of its own. This branch leaves holder.key
    // alone, so key must already be the source for Clear to find the right queue.
    if (const auto* lod = dynamic_cast<const InstancedData_LOD*>(&data); lod && lod->FadeOf(index).z != 0) {
        holder.pool[slot] = true;
        holder.material[slot] = GetVarietyMaterialPool(source);
        return holder.material[slot];
    }
    auto& map = ThePairs().m_MaterialPairMap;
    auto found = map.find(source.get());
    // An entry whose brother was destroyed is dropped, and the next step builds a new pair.
    if (found != map.end() && !Platform::IsAlive(found->second.second)) {
        map.erase(found);
        found = map.end();
    }
    if (found == map.end()) {
        auto brother = NonInstancingCopy(*source);
        // The first request also changes the source: instancing is switched on there, while the
        // copy has it off.
        source->SetEnableInstancing(true);
        found = map.emplace(source.get(), std::make_pair(source, std::move(brother))).first;
    }
    // Not lent: if this were true, Clear would put the shared brother into the queue of spare
    // copies and it could be lent out.
    holder.pool[slot] = false;
    holder.key = source;
    holder.material[slot] = found->second.second;
    return found->second.second;
}

std::shared_ptr<Platform::Material>
MaterialPair::GetVarietyMaterialPool(const std::shared_ptr<Platform::Material>& source) {
    Pairs& pairs = ThePairs();
    std::lock_guard lock(pairs.varietyLock);
    // The lookup creates an empty queue for a new source. That matters later, because
    // RecycleVarietyTimeMaterial accepts copies only for sources that have a queue.
    auto& queue = pairs.m_VarietyMaterialMap[source.get()];
    if (!queue.empty()) {
        auto copy = std::move(queue.front());
        queue.pop_front();
        return copy;
    }
    return NonInstancingCopy(*source);
}

void MaterialPair::RecycleVarietyTimeMaterial(const std::shared_ptr<Platform::Material>& source,
                                              std::shared_ptr<Platform::Material> copy) {
    Pairs& pairs = ThePairs();
    std::lock_guard lock(pairs.varietyLock);
    auto found = pairs.m_VarietyMaterialMap.find(source.get());
    // A copy whose source was never requested has no queue and is released on return.
    if (found != pairs.m_VarietyMaterialMap.end() && copy)
        found->second.push_back(std::move(copy));
}

// Covers the brothers only; the queues of lent copies are left as they are.
void MaterialPair::Clear() {
    auto& map = ThePairs().m_MaterialPairMap;
    for (auto& [source, pair] : map)
        if (Platform::IsMainThread()) // engine objects die on the main thread; elsewhere they are only dropped
            Platform::Object::DestroyImmediate(pair.second);
    map.clear();
}

std::size_t MaterialPair::BrotherCount() {
    return ThePairs().m_MaterialPairMap.size();
}

std::size_t MaterialPair::SpareVarietyCount(const std::shared_ptr<Platform::Material>& source) {
    Pairs& pairs = ThePairs();
    std::lock_guard lock(pairs.varietyLock);
    // Uses find so that merely counting does not create a queue for an unknown source.
    auto found = pairs.m_VarietyMaterialMap.find(source.get());
    return found == pairs.m_VarietyMaterialMap.end() ? 0 : found->second.size();
}

} // namespace Foliage
