#include "foliage/grass/PatchEntity.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "foliage/InstancedTick.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/render/RenderData.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/FrustumDetector.h"
#include "foliage/runtime/GlobalDefine.h"
#include "foliage/runtime/ThreadWorker.h"
#include "platform/log/Log.h"

namespace Foliage {

namespace {
constexpr float kFloatMax = std::numeric_limits<float>::max();
bool Registered(const RenderData& data) {
    return data.m_RenderBatch != nullptr;
}
// Offset arrays and buffers for `layers` usable layers, replaced (empty) when fewer; answers whether they were.
template <typename Buffers>
bool SizeFor(std::size_t layers, std::vector<std::array<std::int32_t, 3>>& offsets, Buffers& buffers) {
    const bool grown = offsets.size() < layers || buffers.size() < layers;
    if (offsets.size() < layers)
        offsets.assign(layers, {0, 0, 0});
    if (buffers.size() < layers)
        buffers.assign(layers, {});
    return grown;
}
} // namespace

PatchEntity::~PatchEntity() {
    ClearRenderData();
    if (m_ThreadJob)
        ThreadWorkerManager::RemoveJob(m_ThreadJob);
}

void PatchEntity::Init(std::int32_t x, std::int32_t y, Platform::Vector3 center, Platform::Vector3 size,
                       FoliageMagic* component) {
    m_FoliageInstance = component;
    m_PatchX = static_cast<std::int16_t>(x);
    m_PatchY = static_cast<std::int16_t>(y);
    m_Min = {center.x - size.x * 0.5f, kFloatMax, center.z - size.z * 0.5f};
    m_Max = {center.x + size.x * 0.5f, -kFloatMax, center.z + size.z * 0.5f};
    for (TierInfo& tier : m_TierInfoList) {
        tier.SetMinMax(m_Min, m_Max);
        tier.m_IsVisible = false;
    }
    if (!m_ThreadJob) {
        m_ThreadJob = std::make_shared<ThreadJob>();
        m_ThreadJob->Calculate = [this](const std::shared_ptr<void>&) { ComputeFoliageData(); };
        if (component && component->IsCombinedMesh())
            m_ThreadJob->Apply = [this](const std::shared_ptr<void>&) { Apply2Render(); };
    }
}

void PatchEntity::Disappear() {
    std::lock_guard lock(m_Lock);
    m_PatchX = m_PatchY = -1;
    if (m_ThreadJob)
        ThreadWorkerManager::RemoveJob(m_ThreadJob);
    ClearRenderData();
    m_CombineData.clear();
    m_MeshChange = false;
    m_FoliagePatch = nullptr;
    m_Init = false;
    m_IsVisible = false;
    m_SelfDirty = true;
}

FoliagePatch* PatchEntity::Patch() {
    if (!m_FoliagePatch && m_FoliageInstance && !IsBlank())
        m_FoliagePatch = m_FoliageInstance->GetPatch(m_PatchX, m_PatchY);
    return m_FoliagePatch;
}

TierInfo* PatchEntity::Tier(std::int32_t tier) {
    for (TierInfo& info : m_TierInfoList)
        if (info.m_TierIndex == tier)
            return &info;
    return nullptr;
}

bool PatchEntity::IsShow(std::int32_t tier) const {
    for (const TierInfo& info : m_TierInfoList)
        if (info.m_TierIndex == tier)
            return info.m_IsVisible;
    return false;
}

bool PatchEntity::IsTierVaild(std::int32_t tier) const {
    for (const TierInfo& info : m_TierInfoList)
        if (info.m_TierIndex == tier)
            return true;
    return false;
}

bool PatchEntity::IsPatchDirty() {
    const FoliagePatch* patch = Patch();
    return patch != nullptr && patch->dirty;
}

void PatchEntity::SetDirty(bool bRebuildData) {
    if (IsBlank())
        return;
    if (FoliagePatch* patch = Patch())
        patch->dirty = true;
    m_SelfDirty = true;
    if (bRebuildData)
        m_Init = false;
}

void PatchEntity::AmendBounds(std::int32_t tier, float y) {
    if (TierInfo* info = Tier(tier)) {
        if (y < info->min.y || y > info->max.y)
            info->SetMinMax({info->min.x, std::min(info->min.y, y), info->min.z},
                            {info->max.x, std::max(info->max.y, y), info->max.z});
        return;
    }
    m_Min.y = y;
    m_Max.y = y;
    TierInfo info;
    info.m_TierIndex = tier;
    info.SetMinMax(m_Min, m_Max);
    m_TierInfoList.push_back(info);
}

void PatchEntity::AmendBounds(std::int32_t tier, Platform::Vector3 vMin, Platform::Vector3 vMax) {
    TierInfo* info = Tier(tier);
    if (!info) {
        m_TierInfoList.push_back(TierInfo{});
        info = &m_TierInfoList.back();
        info->m_TierIndex = tier;
    }
    info->SetMinMax(vMin, vMax);
}

void PatchEntity::UpdateImpl(Platform::Vector3 origin, float dis) {
    if (IsBlank())
        return;
    const FrustumDetector::Planes planes = FrustumDetector::Instance().GetPlanes();
    bool any = false, changed = false;
    for (TierInfo& info : m_TierInfoList) {
        // An empty height range (a reused entity before its bounds are known) is never visible.
        const bool visible =
            info.min.y <= info.max.y &&
            FrustumDetector::Intersects(planes, origin, info.center, info.extents, info.min, info.max, dis);
        changed = changed || visible != info.m_IsVisible;
        info.m_IsVisible = visible;
        any = any || visible;
    }
    m_IsVisible = any;
    m_SelfDirty = m_SelfDirty || changed;
}

void PatchEntity::UpdateDirty() {
    std::unique_lock lock(m_Lock, std::try_to_lock);
    if (!lock.owns_lock() || IsBlank())
        return;
    if (!m_SelfDirty && !IsPatchDirty())
        return;
    if (!m_IsVisible) {
        RemoveRender();
        return;
    }
    m_SelfDirty = false;
    if (!m_FoliageInstance->IsThreadCalculate()) {
        lock.unlock();
        ComputeFoliageData();
        Apply2Render();
    } else if (IsPatchDirty() || !m_Init) {
        ThreadWorkerManager::AddThreadJob(m_ThreadJob);
    } else if (m_FoliageInstance->IsCombinedMesh()) {
        // Only the registration is left, and it belongs on the main thread: the job's calculation finds nothing
        // to rebuild and its apply registers.
        ThreadWorkerManager::AddThreadJob(m_ThreadJob);
    } else {
        Apply2Render();
    }
}

void PatchEntity::UpdateDirtyForce() {
    if (IsBlank() || (!m_SelfDirty && !IsPatchDirty()))
        return;
    if (!m_IsVisible) {
        RemoveRender();
        return;
    }
    m_SelfDirty = false;
    ComputeFoliageData();
    Apply2Render();
}

std::vector<PatchEntity::Usable> PatchEntity::UsableLayers(const FoliagePatch& patch) const {
    std::vector<Usable> usable;
    for (const std::uint8_t layer : patch.layerIndices) {
        const FoliagePrototype* prototype = m_FoliageInstance->GetPrototype(layer);
        if (!prototype || !prototype->IsValid())
            continue;
        if (!prototype->IsIsValid(m_LODLevel)) {
            Platform::Log::Error("Foliage资源出错" + prototype->DebugToString(m_LODLevel));
            continue;
        }
        usable.push_back({layer, prototype});
    }
    return usable;
}

bool PatchEntity::NeedsInstances(std::size_t k, const Usable& usable, const FoliagePatch& patch, bool grown) {
    const FoliageMagic& grass = *m_FoliageInstance;
    // Arrays replaced because the usable layers outgrew them are rebuilt at once rather than drawn empty.
    if (m_Init && !grown && !(patch.dirty && grass.IsEditor.load()))
        return false;
    m_LODIndexOffset[k] =
        grass.GetPatchMaxUnitCount(m_PatchX, m_PatchY, usable.layer, grass.GetLayerMaxUnit(usable.layer));
    return true;
}

void PatchEntity::ComputeIndirect(FoliagePatch& patch) {
    FoliageMagic& grass = *m_FoliageInstance;
    ClearRenderData();
    const std::vector<Usable> usable = UsableLayers(patch);
    const bool grown = SizeFor(usable.size(), m_LODIndexOffset, m_InstancedBuffList);
    for (std::size_t k = 0; k < usable.size(); ++k) {
        const FoliagePrototype& prototype = *usable[k].prototype;
        auto record = DataStructPool<RenderDataIndirect>::Instance().Allocation();
        record->m_InstancedLayer = prototype.RenderingLayer();
        record->m_Mesh = prototype.Mesh(m_LODLevel);
        record->m_Material = prototype.IndirectMaterial(m_LODLevel);
        record->m_TierIndex = prototype.m_Tier;
        record->m_CastingMode = Platform::ShadowCastingMode::Off;
        record->m_ReceiveShadows = true;
        auto& buffer = m_InstancedBuffList[k];
        if (NeedsInstances(k, usable[k], patch, grown)) {
            const auto& o = m_LODIndexOffset[k];
            const auto want = static_cast<std::size_t>(FoliageMagic::BuffBias * (o[0] + o[1] + o[2]));
            if (buffer.size() != want)
                buffer.assign(want, {0, 0, 0, 0});
            grass.GenerateData(buffer, o, usable[k].layer, m_PatchX, m_PatchY, m_Random, prototype);
        }
        // The packed words travel as the bits of four-float texels.
        record->m_InstancedBuffList.resize(buffer.size());
        for (std::size_t i = 0; i < buffer.size(); ++i)
            record->m_InstancedBuffList[i] =
                Platform::Color{std::bit_cast<float>(buffer[i][0]), std::bit_cast<float>(buffer[i][1]),
                                std::bit_cast<float>(buffer[i][2]), std::bit_cast<float>(buffer[i][3])};
        const std::int32_t offset[3] = {m_LODIndexOffset[k][0], m_LODIndexOffset[k][1], m_LODIndexOffset[k][2]};
        record->SetLODLevel(offset, prototype.IsLODAsset() ? 0 : m_LODLevel, FoliageMagic::BuffBias);
        m_RenderDataList.push_back(std::move(record));
    }
}

void PatchEntity::ComputeCombined(FoliagePatch& patch) {
    FoliageMagic& grass = *m_FoliageInstance;
    const std::vector<Usable> usable = UsableLayers(patch);
    const bool grown = SizeFor(usable.size(), m_LODIndexOffset, m_CombineMeshBuff);
    m_MeshChange = true;
    m_CombineData.clear();
    struct Group {
        std::int32_t tier;
        std::shared_ptr<Platform::Material> material;
        std::vector<std::array<std::int32_t, 3>> triples;
    };
    std::vector<Group> groups;
    for (std::size_t i = 0; i < usable.size(); ++i) {
        const FoliagePrototype& prototype = *usable[i].prototype;
        if (NeedsInstances(i, usable[i], patch, grown)) {
            const auto& o = m_LODIndexOffset[i];
            auto& buffer = m_CombineMeshBuff[i];
            const auto want = static_cast<std::size_t>(o[0] + o[1] + o[2]);
            if (buffer.size() != want)
                buffer.assign(want, {});
            grass.GenerateData(buffer, o, usable[i].layer, m_PatchX, m_PatchY, m_Random, prototype);
        }
        const std::int32_t bands = prototype.IsLODAsset() ? 3 : 3 - m_LODLevel;
        std::int32_t n = 0;
        for (std::int32_t b = 0; b < std::min(bands, 3); ++b)
            n += m_LODIndexOffset[i][static_cast<std::size_t>(b)];
        const auto material = prototype.CombineMeshMaterial(m_LODLevel);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& g) { return g.tier == prototype.m_Tier && g.material == material; });
        if (group == groups.end())
            group = groups.insert(groups.end(), Group{prototype.m_Tier, material, {}});
        group->triples.push_back({static_cast<std::int32_t>(i), usable[i].layer, n});
    }
    for (const Group& group : groups)
        GenerateMesh(group.material, group.triples);
}

void PatchEntity::ComputeFoliageData() {
    if (!m_IsVisible || !m_FoliageInstance)
        return;
    bool apply = false;
    {
        std::lock_guard lock(m_Lock);
        FoliagePatch* patch = Patch();
        if (IsBlank() || !patch)
            return;
        if (m_FoliageInstance->IsCombinedMesh()) {
            if (!patch->dirty && m_Init)
                return;
            ComputeCombined(*patch);
        } else {
            ComputeIndirect(*patch);
            apply = m_FoliageInstance->IsPlaying.load();
        }
        patch->dirty = false;
        m_Init = true;
    }
    if (apply)
        Apply2Render();
}

void PatchEntity::Apply2Render() {
    if (m_MeshChange) {
        ClearRenderData();
        for (const CombineData& data : m_CombineData) {
            auto record = DataStructPool<RenderDataCombineMesh>::Instance().Allocation();
            record->m_Mesh = data.GetNewMesh();
            record->m_Material = data.pMaterial;
            record->m_TierIndex = data.nTierIndex;
            record->m_InstancedLayer = m_FoliageInstance ? m_FoliageInstance->m_InstancedLayer : 0;
            record->m_CastingMode = Platform::ShadowCastingMode::Off;
            record->m_ReceiveShadows = true;
            m_RenderDataList.push_back(std::move(record));
        }
        m_MeshChange = false;
    }
    RenderSystem& system = RenderSystem::Instance();
    for (auto& record : m_RenderDataList) {
        const bool show = IsShow(record->m_TierIndex);
        if (show && !Registered(*record))
            system.AddRenderer(*record);
        else if (show)
            system.SetDirty(*record);
        else if (Registered(*record))
            system.RemoveRenderer(*record);
    }
}

void PatchEntity::RemoveRender() {
    for (auto& record : m_RenderDataList)
        if (Registered(*record))
            RenderSystem::Instance().RemoveRenderer(*record);
}

void PatchEntity::ClearRenderData() {
    RemoveRender();
    for (auto& record : m_RenderDataList) {
        if (record->GetDataType() == RenderDataType::RenderDataCombineMesh) {
            if (record->m_Mesh)
                DelayDestroy::Record(record->m_Mesh);
            record->Clear();
            DataStructPool<RenderDataCombineMesh>::Instance().Recycle(
                std::unique_ptr<RenderDataCombineMesh>(static_cast<RenderDataCombineMesh*>(record.release())));
        } else {
            record->Clear();
            DataStructPool<RenderDataIndirect>::Instance().Recycle(
                std::unique_ptr<RenderDataIndirect>(static_cast<RenderDataIndirect*>(record.release())));
        }
    }
    m_RenderDataList.clear();
}

void PatchEntity::ReAdd2Render() {
    RemoveRender();
    Apply2Render();
}

} // namespace Foliage
