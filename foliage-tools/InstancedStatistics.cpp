/*
 * Collects one row of figures per batch into static storage that all instances share. A pass
 * rewinds the row index and then writes rows in call order, growing the list only when a pass has
 * more batches than any before it. Names and triangle numbers come from a cache keyed by mesh, so
 * indices are summed once per mesh.
 */
#include "foliage-tools/InstancedStatistics.h"

#include "foliage/render/BatchBase.h"
#include "platform/engine/Time.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Renderer.h"

namespace Foliage {

namespace {

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::Engine, "Foliage.InstancedStatistics", [] { InstancedStatistics::Reset(); });

// Every index of the mesh, over its sub-meshes.
std::int64_t IndexCount(const Platform::Mesh& mesh) {
    std::int64_t count = 0;
    for (int s = 0; s < mesh.SubMeshCount(); ++s)
        count += mesh.GetSubMesh(s).indexCount;
    return count;
}

} // namespace

void InstancedStatistics::Reset() {
    Statis = StatisGrass = StatisTree = false;
    m_Index = 0;
    m_StatisticsList.clear();
    // The keys are shared pointers, so the cache keeps its meshes alive until this line.
    m_AssetInfo.clear();
    elapseime = 0;
    updateTime = 3.0f;
}

// Names and counts of old rows stay in place, so a reader must stop at m_Index.
void InstancedStatistics::ResetStatisics() {
    m_Index = 0;
    for (auto& row : m_StatisticsList)
        row.batch = nullptr;
}

void InstancedStatistics::Statisics(BatchBase& batch) {
    // The index grows by one per call and never passes the list's size, so one new row is enough.
    if (static_cast<std::size_t>(m_Index) >= m_StatisticsList.size())
        m_StatisticsList.emplace_back();
    StatisInfo& row = m_StatisticsList[static_cast<std::size_t>(m_Index++)];
    const bool grass = batch.IsGrass();
    auto [name, triangles] = GetAssetInfo(batch.m_Mesh, grass);
    row.name = std::move(name);
    row.triangles = triangles;
    row.type = !grass;
    row.toggle = batch.m_Enable;
    row.batch = &batch;
    row.count = batch.GetInstanceCount();
}

std::pair<std::string, std::int32_t> InstancedStatistics::GetAssetInfo(const std::shared_ptr<Platform::Mesh>& mesh,
                                                                       bool bReallyTriangles) {
    if (auto found = m_AssetInfo.find(mesh); found != m_AssetInfo.end())
        return found->second;
    // A null mesh is cached too, with an empty name and 0 triangles for grass or 1 otherwise.
    std::pair<std::string, std::int32_t> info{mesh ? mesh->GetName() : std::string(), 1};
    if (bReallyTriangles)
        info.second = mesh ? static_cast<std::int32_t>(IndexCount(*mesh) / 3) : 0;
    m_AssetInfo.emplace(mesh, info);
    return info;
}

void InstancedStatistics::Update() {
    elapseime += Platform::Time::DeltaTime();
    // Time beyond the period is dropped, not carried into the next one.
    if (elapseime >= updateTime)
        elapseime = 0;
}

void InstancedStatistics::CallEditorUpdater() {
    if (EditorUpdater)
        EditorUpdater();
}

} // namespace Foliage
