// foliage/entities/EntitySpawn.h
//
// Placement data and the spawners that turn it into entities:
//  - TreeData: one placement (position, Euler angles in degrees, scale, optional per-record lightmap arrays);
//    Matrix() is its translation-rotation-scale matrix. Equal when every field is, the arrays by identity.
//  - SpawnData: one template with its placements and the entities spawned from them.
//  - EntitySpawn: a scene component. Enabling registers it (the first spawner initialises the entity system with
//    its world size, the last one to go clears it), builds every template's description on the main thread, then
//    spawns: once on the worker on the first enable in play, at once on the main thread otherwise. Disabling
//    stops a spawn still running on the worker (the job is removed and the spawn checks the spawner's flag per
//    placement, under the spawner's lock) before it removes the entities; entities the entity system cleared
//    since they were spawned (the quit's shutdown clears it before the scene goes) are only forgotten.
//  - EntitySpawnData, InstanceEntityData (with EntityData): the settings-asset forms the authoring tools edit.
// Threads: the component's hooks on the main thread; Spawn on the worker or the main thread, under m_SpawnLock.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"

namespace Platform {
class SceneObject;
}

namespace Foliage {

class Entity;
class ThreadJob;

struct TreeData {
    Platform::Vector3 position{};
    Platform::Vector3 eulerAngles{};
    Platform::Vector3 scale{1, 1, 1};
    std::shared_ptr<const std::vector<std::int8_t>> m_LightmapIndexs;
    std::shared_ptr<const std::vector<Platform::Vector4>> lightmapScaleOffsets;

    Platform::Matrix4x4 Matrix() const;
    bool IsFinite() const;
    friend bool operator==(const TreeData& a, const TreeData& b) {
        return a.position == b.position && a.eulerAngles == b.eulerAngles && a.scale == b.scale &&
               a.m_LightmapIndexs == b.m_LightmapIndexs && a.lightmapScaleOffsets == b.lightmapScaleOffsets;
    }
};
struct TreeDataHash {
    std::size_t operator()(const TreeData& d) const;
};

// Degrees to radians, as placements convert them.
inline constexpr float kDegToRad = 0.017453292f;
// The rotation of Euler angles in degrees (z, then x, then y), as transforms apply them.
Platform::Quaternion EulerRotation(Platform::Vector3 degrees);

struct SpawnData {
    std::shared_ptr<Platform::SceneObject> m_Asset;
    std::vector<TreeData> m_TreeDataList;
    std::vector<Entity*> m_EntityList;
};

// The entries of a spawner or a spawn asset, by index (null past them) or by template.
class SpawnList {
public:
    std::shared_ptr<Platform::SceneObject> GetAsset(int i) const;
    const std::vector<TreeData>* GetTreeDataList(int i) const;
    // The entry of that template, else a new one (template, no placements) appended.
    SpawnData& AddAsset(const std::shared_ptr<Platform::SceneObject>& pAsset);

    std::vector<SpawnData> m_SpawnList;

protected:
    SpawnData* Entry(int i);
    const SpawnData* Entry(int i) const;
};

class EntitySpawn : public Platform::Behaviour, public SpawnList {
public:
    void OnEnable() override;
    void OnDisable() override;

    const std::vector<Entity*>* GetTreeEntityList(int i) const;
    static TreeData SyncData(const Platform::SceneObject& obj);

    void Spawn();
    void Destroy();
    std::size_t EntityCount() const;
    // Whether a spawn may still add entities (false from the start of a disable).
    bool IsSpawnable() const { return m_Spawnable.load(std::memory_order_acquire); }
    // Whether a spawn is under way now (on either thread).
    bool IsSpawning() const { return m_Spawning.load(std::memory_order_acquire); }
    // Spawners registered now.
    static int RegisteredCount();

    Platform::Vector2 m_WorldSize{1024, 1024};
    std::shared_ptr<ThreadJob> m_ThreadJob;

private:
    static void Register(const EntitySpawn& spawn);
    static void Unregister();

    mutable std::mutex m_SpawnLock; // held by Spawn and Destroy: the entity lists
    std::atomic<bool> m_Spawnable{false};
    std::atomic<bool> m_Spawning{false};
    std::uint64_t m_Generation = 0; // the entity system's generation the listed entities belong to (m_SpawnLock)
};

class EntitySpawnData : public SpawnList {
public:
    void TreeInstance(int nIndex, Platform::Vector3 position, Platform::Vector3 scale, Platform::Quaternion rotation);
    void RemoveTrees(Platform::Vector2 position, float radius, const std::vector<int>& prototypeIndexs);
    void RemoveAsset(int index);
    void AddSpawnData(const std::shared_ptr<Platform::SceneObject>& pAsset, const TreeData& detialData);
    Platform::Bounds GetBounds(int index) const;

    std::unordered_map<TreeData, Entity*, TreeDataHash> m_DataEntityMap;

private:
    void Unplace(const TreeData& data);
};

struct EntityData {
    std::int32_t m_PrefabIndex = 0;
    Platform::Vector3 m_Position{};
    Platform::Vector3 m_Scale{1, 1, 1};
    Platform::Vector3 m_Rotation{};
    std::vector<std::uint8_t> m_LightmapIndexs;
    std::vector<Platform::Vector4> lightmapScaleOffsets;
};

class InstanceEntityData {
public:
    void TreeInstance(int nIndex, Platform::Vector3 position, Platform::Vector3 scale, Platform::Vector3 rotation);
    void Add2Render(const EntityData& /*data*/) {}

    std::vector<std::shared_ptr<Platform::SceneObject>> m_PrefabList;
    std::vector<EntityData> m_EntityList;
    Platform::Vector2 m_WorldSize{1024, 1024};
};

} // namespace Foliage
