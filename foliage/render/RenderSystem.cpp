/*
 * Sorts registered records into batches by key, draws the batches and returns emptied ones to
 * their pools. AddRenderer builds a RawKey, finds its KeyEntry by hash and picks or makes a batch;
 * the record then remembers that batch, so removal and updates reach it without a search.
 * m_RenderBatchList owns the batches while the key entries hold bare pointers to them, so a
 * dropped batch has to leave both. Dropping leaves a null in the list, and CloseHoles must run
 * before a walk that dereferences its elements.
 */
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
        // The system goes first because its batches give their instanced data back as they are
        // cleared; done later, that would refill pools that had just been emptied.
        Shared().Clear();
        MaterialPair::Clear();
        InstancedDataFactory::Clear();
        IndirectTexture::Clear();
        IndirectComputeBufferPool::Clear();
    });

void ApplySwitch(BatchBase& batch, BatchGroup group, BatchChange change, bool value) {
    // Both sides are booleans: an entity batch gives false, the grass group gives true, and the
    // batch is left alone. For a change other than Enable the value is not used, as the batch is
    // just marked dirty.
    if (batch.IsGrass() != (group == BatchGroup::Grass))
        return;
    if (change == BatchChange::Enable)
        batch.m_Enable = value;
    else
        batch.SetDirty();
}
} // namespace

std::size_t RenderSystem::KeyHash::operator()(const RawKey& k) const {
    std::size_t h = std::hash<const void*>()(k.mesh);
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<const void*>()(k.material));
    // Packs the small fields side by side: type from bit 0, sub-mesh from 8, lightmap from 16,
    // casting mode from 24, light probe from 28 and shadow receiving at 31. The lightmap index
    // passes through an unsigned byte so that -1 becomes 255 instead of setting all the higher
    // bits too.
    mix(static_cast<std::size_t>(k.type) | static_cast<std::size_t>(k.subMeshIndex) << 8 |
        static_cast<std::size_t>(static_cast<std::uint8_t>(k.lightmapIndex)) << 16 |
        static_cast<std::size_t>(k.castingMode) << 24 | static_cast<std::size_t>(k.lightProbe) << 28 |
        static_cast<std::size_t>(k.receiveShadows) << 31);
    mix(static_cast<std::size_t>(static_cast<std::uint32_t>(k.layer)));
    return h;
}

// Must give the same key that AddRenderer built for this batch, or RemoveRenderer would not find
// the entry. The values follow the member order of RawKey.
RenderSystem::RawKey RenderSystem::RawKey::Of(const BatchBase& b) {
    return {b.m_Type,       b.m_Mesh.get(),     b.m_Material.get(), b.m_SubMeshIndex, b.m_CastingMode,
            b.m_LightProbe, b.m_ReceiveShadows, b.m_InstancedLayer, b.m_LightmapIndex};
}

RenderSystem& RenderSystem::Instance() {
    static const bool installed = [] {
        // The static makes this run once, even with several threads calling. The visitor goes to
        // Shared() directly, so it does not re-enter this initialisation.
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

// Returns null for a key not seen before. Equal hashes are not enough: the predicate compares the
// whole key. The caller holds objlock.
RenderSystem::KeyEntry* RenderSystem::FindKey(const RawKey& key, std::uint64_t hash) {
    return m_byKey.At(m_byKey.Find(hash, [&](const KeyEntry& entry) { return entry.key == key; }));
}

bool RenderSystem::AddRenderer(const std::shared_ptr<Platform::Mesh>& mesh,
                               const std::shared_ptr<Platform::Material>& material, RenderData& data,
                               std::int32_t layer, std::uint8_t subMeshIndex, Platform::ShadowCastingMode castingMode,
                               bool receiveShadows, Platform::LightProbeUsage lightProbe) {
    std::lock_guard lock(objlock);
    // An index other than -1 doubles as the mark of a registered record, and it is tested under
    // the lock so that two threads cannot both register the same one.
    if (data.m_Index != -1)
        return false;
    // The look-up key holds no handle: no reference count moves unless a batch is made.
    const RawKey raw{data.GetDataType(), mesh.get(),     material.get(), subMeshIndex,        castingMode,
                     lightProbe,         receiveShadows, layer,          data.m_LightmapIndex};
    const std::uint64_t hash = KeyHash{}(raw);
    KeyEntry* entry = FindKey(raw, hash);
    if (!entry) {
        entry = &m_keys.emplace_back(KeyEntry{raw, {}});
        m_byKey.Place(hash, entry);
    }
    BatchBase* batch = entry->open;
    if (!batch)
        for (BatchBase* candidate : entry->batches)
            if (!candidate->FullUtilization()) {
                batch = candidate;
                break;
            }
    if (!batch) {
        std::unique_ptr<BatchBase> made;
        if (raw.type == RenderDataType::RenderDataIndirect)
            made = DataStructPool<IndirectBatch>::Instance().Allocation();
        else
            made = DataStructPool<RenderBatch>::Instance().Allocation();
        // The key comes before Init because RenderBatch::Init chooses its instanced data by the
        // type set here.
        made->SetKey({{mesh, material, subMeshIndex, castingMode, lightProbe, receiveShadows, layer},
                      raw.type,
                      data.m_LightmapIndex});
        made->Init();
        made->m_Enable = true;
        batch = made.get();
        entry->batches.push_back(batch);
        // The slot is the list size before the push and counts holes as well, so it is a true
        // position in the vector, not the number of live batches.
        batch->m_ListSlot = m_RenderBatchList.size();
        m_RenderBatchList.push_back(std::move(made));
    }
    data.m_RenderBatch = batch;
    batch->AddInstanceData(data);
    // When the 1023rd record goes into a RenderBatch this becomes null; the next registration then
    // walks the key's batches and makes a new one if all are full.
    entry->open = batch->FullUtilization() ? nullptr : batch;
    m_IsDirty = true;
    return true;
}

bool RenderSystem::AddRenderer(const RenderAsset& asset, RenderData& data) {
    return AddRenderer(asset.m_Mesh, asset.m_Material, data, asset.m_InstancedLayer, asset.m_SubMeshIndex,
                       asset.m_CastingMode, asset.m_ReceiveShadows, asset.m_LightProbe);
}

bool RenderSystem::AddRenderer(PatchRenderData& patchData) {
    // Grass records always use sub-mesh 0 and no light probes; the long overload is the way to
    // another sub-mesh.
    return AddRenderer(patchData.m_Mesh, patchData.m_Material, patchData, patchData.m_InstancedLayer, 0,
                       patchData.m_CastingMode, patchData.m_ReceiveShadows, Platform::LightProbeUsage::Off);
}

bool RenderSystem::RemoveRenderer(RenderData& data) {
    std::lock_guard lock(objlock);
    if (data.m_Index == -1 || !data.m_RenderBatch)
        return false;
    BatchBase* batch = data.m_RenderBatch;
    // Has to be read before the removal, which lowers the count and would make a full batch look
    // as if it had never been full.
    const bool wasFull = batch->FullUtilization();
    const int left = batch->RemoveInstanceData(data);
    if (left <= 0 || wasFull) {
        // It may now come before the key's known open batch, or it was that batch: the next registration walks.
        const RawKey raw = RawKey::Of(*batch);
        if (KeyEntry* entry = FindKey(raw, KeyHash{}(raw))) {
            entry->open = nullptr;
            if (left <= 0)
                std::erase(entry->batches, batch);
        }
    }
    if (left <= 0) {
        // Out of the list at once, as a hole closed by the next walk (a drop costs no shift of the list).
        std::unique_ptr<BatchBase> emptied = std::move(m_RenderBatchList[batch->m_ListSlot]);
        ++m_holes;
        emptied->Clear(true);
        Recycle(std::move(emptied));
    }
    data.m_RenderBatch = nullptr;
    m_IsDirty = true;
    return true;
}

void RenderSystem::SetDirty(RenderData& data) {
    std::lock_guard lock(objlock);
    if (!data.m_RenderBatch)
        return;
    // Rewrites the record's own slot first, then marks the batch, so a record changed in place
    // shows at the next draw.
    data.m_RenderBatch->UpdateInstanceData(data);
    data.m_RenderBatch->SetDirty();
}

void RenderSystem::SetDirty() {
    std::lock_guard lock(objlock);
    CloseHoles();
    m_IsDirty = true;
    for (auto& batch : m_RenderBatchList)
        batch->SetDirty();
}

void RenderSystem::Render(bool bIgnoreCamera) {
    if (!bIgnoreCamera && !TempCameraManager::m_Instance->IsCameraVaild())
        return;
    const auto drawsSoFar = [] {
        const auto& recorded = Platform::Graphics::Recording();
        return recorded.instanced.size() + recorded.plain.size() + recorded.indirect.size();
    };
    // The recording may already hold draws from elsewhere in the frame, so the pass is measured as
    // a difference: 10 before and 13 after give 3.
    const std::size_t before = drawsSoFar();
    std::lock_guard lock(objlock);
    CloseHoles();
    for (auto it = m_RenderBatchList.rbegin(); it != m_RenderBatchList.rend(); ++it)
        if ((*it)->m_Enable)
            (*it)->Draw(nullptr);
    m_LastDraws = drawsSoFar() - before;
    // Under the lock: a registration on the worker sets it again.
    m_IsDirty = false;
}

// Walks oldest first, the reverse of the other overload, and leaves m_LastDraws as it was.
void RenderSystem::Render(const std::shared_ptr<Platform::Camera>& camera) {
    m_IsDirty = false;
    CloseHoles();
    for (auto& batch : m_RenderBatchList)
        batch->Draw(camera);
}

void RenderSystem::Clear() {
    std::vector<std::unique_ptr<BatchBase>> batches;
    {
        std::lock_guard lock(objlock);
        CloseHoles();
        // The batches are taken out under the lock and cleared after it is released. Clearing
        // writes to the records still registered, so their owners must keep them alive until this
        // returns.
        batches.swap(m_RenderBatchList);
        // The index goes before the deque because its cells point at the entries stored there.
        m_byKey.Clear();
        m_keys.clear();
        m_IsDirty = true;
    }
    for (auto& batch : batches) {
        batch->Clear(true);
        Recycle(std::move(batch));
    }
}

void RenderSystem::GetRenderBatch(const std::function<void(BatchBase&)>& visit) {
    std::lock_guard lock(objlock);
    CloseHoles();
    for (auto& batch : m_RenderBatchList)
        visit(*batch);
}

std::size_t RenderSystem::BatchCount() {
    std::lock_guard lock(objlock);
    // Subtracts the holes instead of closing them, so asking for the count does not renumber the
    // list.
    return m_RenderBatchList.size() - m_holes;
}

void RenderSystem::CloseHoles() {
    if (m_holes == 0)
        return;
    std::erase(m_RenderBatchList, nullptr);
    // With slots A, null, C the erase moves C from 2 to 1. Without the new number, removing C's
    // last record would take the wrong element out of the list.
    for (std::size_t i = 0; i < m_RenderBatchList.size(); ++i)
        m_RenderBatchList[i]->m_ListSlot = i;
    m_holes = 0;
}

// The pools are separate per concrete type, so the batch must go back to the one AddRenderer took
// it from. release() hands ownership over to the new pointer, leaving a single owner throughout.
void RenderSystem::Recycle(std::unique_ptr<BatchBase> batch) {
    if (dynamic_cast<IndirectBatch*>(batch.get()))
        DataStructPool<IndirectBatch>::Instance().Recycle(
            std::unique_ptr<IndirectBatch>(static_cast<IndirectBatch*>(batch.release())));
    else
        DataStructPool<RenderBatch>::Instance().Recycle(
            std::unique_ptr<RenderBatch>(static_cast<RenderBatch*>(batch.release())));
}

} // namespace Foliage
