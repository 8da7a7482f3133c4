/*
 * Turns recorded placements into entities of the shared entity system and takes them out again. A
 * spawner's enable asks the system for one entity per placement and keeps the raw pointers, so
 * that its disable can remove them. Those pointers hold only while the system's generation equals
 * the one noted at the spawn, which both paths compare first. The asset form places and removes
 * single entities directly and finds the entity of a placement through a map keyed by the
 * placement's whole value.
 */
#include "foliage/entities/EntitySpawn.h"

#include <cmath>
#include <functional>

#include "foliage/entities/Entity.h"
#include "foliage/entities/EntitySystem.h"
#include "foliage/entities/InstancePrefab.h"
#include "foliage/runtime/ThreadWorker.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Renderer.h"

namespace Foliage {

namespace {

// Enabled spawners: going from 0 to 1 sets the entity system up, going from 1 to 0 clears it.
int s_registered = 0;

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::Engine, "Foliage.EntitySpawn", [] { s_registered = 0; });

bool Finite(Platform::Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

Platform::Quaternion EulerRotation(Platform::Vector3 degrees) {
    // The rightmost factor acts first. Quaternion products do not commute, so reordering the
    // factors would change rotations that use more than one axis.
    return Platform::Quaternion::AngleAxis(degrees.y, {0, 1, 0}) *
           Platform::Quaternion::AngleAxis(degrees.x, {1, 0, 0}) *
           Platform::Quaternion::AngleAxis(degrees.z, {0, 0, 1});
}

Platform::Matrix4x4 TreeData::Matrix() const {
    return Platform::Matrix4x4::TRS(position, EulerRotation(eulerAngles), scale);
}

bool TreeData::IsFinite() const {
    return Finite(position) && Finite(eulerAngles) && Finite(scale);
}

std::size_t TreeDataHash::operator()(const TreeData& d) const {
    std::size_t h = 0;
    for (float f : {d.position.x, d.position.y, d.position.z, d.eulerAngles.x, d.eulerAngles.y, d.eulerAngles.z,
                    d.scale.x, d.scale.y, d.scale.z})
        h = h * 1000003u ^ std::hash<float>{}(f);
    // Hashed by address to agree with operator==, so two placements whose arrays are equal but
    // separate are different keys.
    h = h * 1000003u ^ std::hash<const void*>{}(d.m_LightmapIndexs.get());
    return h * 1000003u ^ std::hash<const void*>{}(d.lightmapScaleOffsets.get());
}

// ---------------------------------------------------------------------------------------------------------------

SpawnData* SpawnList::Entry(int i) {
    // Points into the vector, so the result is good only until the list is next appended to or
    // erased from.
    return i >= 0 && static_cast<std::size_t>(i) < m_SpawnList.size() ? &m_SpawnList[static_cast<std::size_t>(i)]
                                                                      : nullptr;
}

const SpawnData* SpawnList::Entry(int i) const {
    return const_cast<SpawnList*>(this)->Entry(i);
}

std::shared_ptr<Platform::SceneObject> SpawnList::GetAsset(int i) const {
    const auto* entry = Entry(i);
    return entry ? entry->m_Asset : nullptr;
}

const std::vector<TreeData>* SpawnList::GetTreeDataList(int i) const {
    const auto* entry = Entry(i);
    return entry ? &entry->m_TreeDataList : nullptr;
}

SpawnData& SpawnList::AddAsset(const std::shared_ptr<Platform::SceneObject>& pAsset) {
    // Templates are matched by identity, so adding one again returns its existing entry with the
    // placements it already has.
    for (auto& entry : m_SpawnList)
        if (entry.m_Asset == pAsset)
            return entry;
    m_SpawnList.push_back({pAsset, {}, {}});
    return m_SpawnList.back();
}

// ---------------------------------------------------------------------------------------------------------------

int EntitySpawn::RegisteredCount() {
    return s_registered;
}

void EntitySpawn::Register(const EntitySpawn& spawn) {
    if (s_registered++ == 0) {
        const float w = spawn.m_WorldSize.x, d = spawn.m_WorldSize.y;
        // m_WorldSize is a ground size whose y is the depth along z, and the height takes the
        // larger side: a world of 1024 by 512 gives a box of 1024, 1024, 512.
        EntitySystem::Instance().Init({0, 0, 0}, {w, std::max(w, d), d}, true);
    }
}

void EntitySpawn::Unregister() {
    if (s_registered > 0 && --s_registered == 0)
        EntitySystem::Instance().Clear();
}

void EntitySpawn::OnEnable() {
    // Comes first so that the tree exists before the first entity is added.
    Register(*this);
    for (auto& entry : m_SpawnList)
        InstancePrefabManager::Instance().GetInstancePrefab(entry.m_Asset);
    // Set before either path below, since Spawn adds nothing while the flag is false.
    m_Spawnable.store(true, std::memory_order_release);
    // The job object is kept after a disable, which is how a later enable in play is told from the
    // first one.
    if (!Platform::Application::IsPlaying() || m_ThreadJob) {
        Spawn();
        return;
    }
    m_ThreadJob = std::make_shared<ThreadJob>();
    // The job holds the spawner only through this pointer; OnDisable takes the job out before the spawner can go.
    m_ThreadJob->m_param = std::shared_ptr<void>(static_cast<void*>(this), [](void*) {});
    m_ThreadJob->m_TickType = TickType::normal;
    m_ThreadJob->Calculate = [](const std::shared_ptr<void>& param) {
        static_cast<EntitySpawn*>(param.get())->Spawn();
    };
    ThreadWorkerManager::AddThreadJob(m_ThreadJob);
}

void EntitySpawn::OnDisable() {
    // Destroy has to come first: Unregister may clear the whole system, and by then no spawn of
    // this component may still be adding to it.
    Destroy();
    Unregister();
}

void EntitySpawn::Spawn() {
    std::lock_guard lock(m_SpawnLock);
    m_Spawning.store(true, std::memory_order_release);
    auto& system = EntitySystem::Instance();
    if (system.Generation() != m_Generation) { // a clear since the last spawn took those entities
        for (auto& entry : m_SpawnList)
            entry.m_EntityList.clear();
        // Noted before the first entity is added, so Destroy can tell whether the listed pointers
        // still belong to the living tree.
        m_Generation = system.Generation();
    }
    for (auto& entry : m_SpawnList)
        for (const auto& placement : entry.m_TreeDataList) {
            // Stops at once when the spawner was disabled meanwhile.
            if (!m_Spawnable.load(std::memory_order_acquire))
                break;
            Entity* entity = nullptr;
            // A refused placement (a value that is not finite, or a template without a
            // description) is skipped, so m_EntityList can be shorter than m_TreeDataList and the
            // two cannot be paired by index.
            if (system.AddEntity(entry.m_Asset, placement, entity))
                entry.m_EntityList.push_back(entity);
        }
    m_Spawning.store(false, std::memory_order_release);
}

void EntitySpawn::Destroy() {
    // The flag drops before the lock is asked for. The other way round, this thread would wait
    // until the worker had spawned all the remaining placements.
    m_Spawnable.store(false, std::memory_order_release);
    if (m_ThreadJob)
        ThreadWorkerManager::RemoveJob(m_ThreadJob);
    // Waits for a spawn running on the worker to stop at its next placement.
    std::lock_guard lock(m_SpawnLock);
    auto& system = EntitySystem::Instance();
    const bool cleared = system.Generation() != m_Generation; // recycled with the tree: nothing to remove
    for (auto& entry : m_SpawnList) {
        // After a clear the pointers name entities already back in their pools, which may since
        // have been handed out for other placements.
        if (!cleared)
            for (auto it = entry.m_EntityList.rbegin(); it != entry.m_EntityList.rend(); ++it)
                system.RemoveEntity(*it);
        entry.m_EntityList.clear();
    }
}

std::size_t EntitySpawn::EntityCount() const {
    // Waits for a running spawn or destroy, so the sum is not taken from half-filled lists.
    std::lock_guard lock(m_SpawnLock);
    std::size_t n = 0;
    for (const auto& entry : m_SpawnList)
        n += entry.m_EntityList.size();
    return n;
}

const std::vector<Entity*>* EntitySpawn::GetTreeEntityList(int i) const {
    const auto* entry = Entry(i);
    // Handed out without m_SpawnLock, so the list is steady only while no spawn or destroy runs.
    return entry ? &entry->m_EntityList : nullptr;
}

TreeData EntitySpawn::SyncData(const Platform::SceneObject& obj) {
    const auto transform = obj.GetTransform();
    TreeData data;
    data.position = transform->GetPosition();
    data.scale = transform->GetLocalScale();
    // A Transform without a parent turns the world rotation into Euler angles. An unturned child
    // of a parent turned 90 degrees about y thus records y = 90, where its own local angles would
    // give 0.
    Platform::Transform world;
    world.SetLocalRotation(transform->GetRotation());
    data.eulerAngles = world.GetLocalEulerAngles();
    const auto renderers = obj.GetComponentsInChildren<Platform::MeshRenderer>(true);
    // The first renderer decides for all: -1 there means no arrays. Otherwise each renderer adds
    // an entry, even one whose own index is -1, so entry i of both arrays belongs to renderer i.
    if (!renderers.empty() && renderers.front()->GetLightmapIndex() != -1) {
        auto indexes = std::make_shared<std::vector<std::int8_t>>();
        auto offsets = std::make_shared<std::vector<Platform::Vector4>>();
        for (const auto& renderer : renderers) {
            indexes->push_back(static_cast<std::int8_t>(renderer->GetLightmapIndex()));
            offsets->push_back(renderer->GetLightmapScaleOffset());
        }
        data.m_LightmapIndexs = std::move(indexes);
        data.lightmapScaleOffsets = std::move(offsets);
    }
    return data;
}

// ---------------------------------------------------------------------------------------------------------------

void EntitySpawnData::TreeInstance(int nIndex, Platform::Vector3 position, Platform::Vector3 scale,
                                   Platform::Quaternion rotation) {
    auto* entry = Entry(nIndex);
    if (!entry)
        return;
    Platform::Transform angles;
    angles.SetLocalRotation(rotation);
    TreeData data;
    data.position = position;
    data.eulerAngles = angles.GetLocalEulerAngles();
    data.scale = scale;
    Entity* entity = nullptr;
    // The placement is recorded only once its entity exists, so a refusal leaves both the list and
    // the map as they were.
    if (!EntitySystem::Instance().AddEntity(entry->m_Asset, data, entity))
        return;
    entry->m_TreeDataList.push_back(data);
    m_DataEntityMap[data] = entity;
}

void EntitySpawnData::Unplace(const TreeData& data) {
    // A placement that was only recorded, as AddSpawnData does, has no entry here and nothing to
    // remove.
    if (auto found = m_DataEntityMap.find(data); found != m_DataEntityMap.end()) {
        EntitySystem::Instance().RemoveEntity(found->second);
        m_DataEntityMap.erase(found);
    }
}

void EntitySpawnData::RemoveTrees(Platform::Vector2 position, float radius, const std::vector<int>& prototypeIndexs) {
    for (int index : prototypeIndexs) {
        auto* entry = Entry(index);
        if (!entry)
            continue;
        auto& list = entry->m_TreeDataList;
        // Runs backwards, so an erase shifts only entries that were already looked at.
        for (std::size_t i = list.size(); i-- > 0;) {
            // Distance is measured on the ground: position.y carries a z coordinate and height is
            // ignored. With radius 5, a tree 3 and 4 away gives 9 + 16 = 25, which is not above
            // 25, so trees on the edge go too.
            const float dx = list[i].position.x - position.x, dz = list[i].position.z - position.y;
            if (dx * dx + dz * dz > radius * radius)
                continue;
            Unplace(list[i]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void EntitySpawnData::RemoveAsset(int index) {
    auto* entry = Entry(index);
    if (!entry)
        return;
    for (const auto& data : entry->m_TreeDataList)
        Unplace(data);
    entry->m_TreeDataList.clear();
    // Later entries move down by one: with three entries, removing index 1 makes the old index 2
    // the new 1.
    m_SpawnList.erase(m_SpawnList.begin() + index);
}

void EntitySpawnData::AddSpawnData(const std::shared_ptr<Platform::SceneObject>& pAsset, const TreeData& detialData) {
    // Only records the placement; no entity is made and the map is not touched.
    AddAsset(pAsset).m_TreeDataList.push_back(detialData);
}

Platform::Bounds EntitySpawnData::GetBounds(int index) const {
    const auto* entry = Entry(index);
    if (!entry || !entry->m_Asset)
        return {};
    // The template itself is moved to the origin and left there, so the boxes read below do not
    // carry its old position.
    entry->m_Asset->GetTransform()->SetPosition({0, 0, 0});
    Platform::Bounds box{};
    for (const auto& renderer : entry->m_Asset->GetComponentsInChildren<Platform::MeshRenderer>(true))
        box = Union(box, renderer->GetBounds());
    return box;
}

// ---------------------------------------------------------------------------------------------------------------

void InstanceEntityData::TreeInstance(int nIndex, Platform::Vector3 position, Platform::Vector3 scale,
                                      Platform::Vector3 rotation) {
    // Only a record is kept: the angles go in as given, the lightmap arrays stay empty and no
    // entity is made.
    EntityData data;
    data.m_PrefabIndex = nIndex;
    data.m_Position = position;
    data.m_Scale = scale;
    data.m_Rotation = rotation;
    m_EntityList.push_back(std::move(data));
}

} // namespace Foliage
