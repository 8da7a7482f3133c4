// ecs/World.h
//
// World — the root of the ECS core: the archetype registry (one chunk per component set, found by its feature,
// never removed before Dispose), the entity index counter (from 1, never reused), the deferred destruction
// queue, and the operations that create, look up, change and destroy entities. One world at a time (Active).
// Frame order expected of the game and the host: systems, LoopEnd (merges the records made beyond chunk
// capacity), ExecuteDestroyEntity; then the host's AllocatorManager::ClearTemp, which invalidates the delayed
// records LoopEnd has not merged.
// Entity groups: one per distinct archetype filter (GetEntityGroup), every archetype matched against every group
// once when it is made; per archetype the groups that filter by flags. Changed entities are queued per group
// (by entity index, located again when matched, skipped when gone) and matched inline up to 18 pending groups,
// as a job above (pending until CompleteMatchFlagJob; every operation that moves records or writes flags
// completes it first). The pending tables grow with the group ids, so groups, filters and changes made before
// or after WorldCreateComplete are all served. A flag filter registered on a group after entities exist sees
// them: the group's chunks are registered for flag matching and the new filter's map is seeded once.
// Systems: created by type (type registry), by template or from an instance, registered under their type and
// base types (the first keeps a base), kept sorted by priority then creation order; the auto-update list is
// updated by UpdateSystems. DestroySystem takes a system out of every list, the auto-update list too; the
// world owns its systems until Dispose.
// Absent entities are answered with false, null or EntityData::Null, never an error. Caller errors raise:
// finishing an entity without components (kNoComponent), a flag outside the 128 flags, the chunk limits.
// Threads: main thread; job workers only read records while no operation here runs.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "ecs/ArchetypeChunk.h"
#include "ecs/ArchetypeFeature.h"
#include "ecs/EcsFwd.h"
#include "ecs/Entity.h"
#include "ecs/EntityGroup.h"
#include "native/core/containers/NativeArrayFix.h"
#include "native/core/containers/NativeHashMap.h"
#include "native/core/containers/NativeHashSet.h"
#include "platform/reflection/TypeRegistry.h"
#include "platform/threading/JobSystem.h"

namespace ECS {

class SystemBase;
class SystemGroup;

// The ECS module of the type registry (SystemBase, SystemGroup), registered once (ecs/systems).
void RegisterSystemTypes();

class World {
public:
    static constexpr const char* kSystemMissing = "system does not exist in the world";
    static constexpr const char* kNotSystem = "type is not a system: ";
    static constexpr int kArchetypeCapacity = 128;
    static constexpr int kDespawnCapacity = 128;
    static constexpr int kChangeCapacity = 10;
    // {0}: the entity index.
    static constexpr const char* kNoComponent =
        "entity {0} has no component: an entity needs at least one component before its creation is finished";

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Active();
    static void SetActive(World* world);

    void Dispose();
    void LoopEnd();
    void EnsureMainThread() {}
    void EnsureJobThread() {}
    int currentMode() const { return _currentMode; }
    void SetCurrentMode(int mode) { _currentMode = mode; }

    Entity CreateEntity(TempArchetypeChunk& tempArchetype);
    // std::logic_error(kNoComponent) when the scratch holds no component: nothing is placed.
    EntityData FinishCreateEntity(TempArchetypeChunk& tempArchetype, Entity entity, int defaultCapacity,
                                  EntityCreateType createType, int jobIndex);
    void DelayFinishCreateEntity(EntityData entityData, int entityOffset, bool validate);
    EntityData GetEntityByIndex(int entityIndex) const;
    bool Exists(Entity entity) const;
    bool HasComponent(Entity entity, int typeIndex) const;
    bool HasFlag(Entity entity, int flag) const;
    bool HasFlag(EntityData entityData, int flag) const;
    const ComponentType* GetArchetypeSortTypes(int entityIndex, int& typeCount) const;
    const ComponentType* GetArchetypeSortTypes(EntityData entity, int& typeCount) const;
    void AddFlagTypeNow(Entity entity, int flag);
    void RemoveFlagTypeNow(Entity entity, int flag);

    bool DestroyEntity(Entity entity);
    // Destroys the entities queued when it starts, in queue order; the callback sees each live one first.
    // Each is located again after its callback, so a callback that changes the chunk never costs another
    // entity; entities queued during the pass stay queued for the next one.
    void ExecuteDestroyEntity(const std::function<void(Entity)>& onDestroyEnt = {});
    void DestroyEntityInternal(int entityIndex, ArchetypeChunk removeArchetype, int entityOffset);
    void RefreshEntityBegin(TempArchetypeChunk& tempArchetype, int entity, bool archetypeChanged);
    void RefreshEntityEnd(TempArchetypeChunk& tempArchetype, int entityIndex, bool archetypeChanged);
    // The same two steps for an entity the caller located (EntityCache::FindEntityData, not null) and left in
    // place since: a playback of many entities looks each up once instead of three times.
    void RefreshEntityBegin(TempArchetypeChunk& tempArchetype, EntityData current, bool archetypeChanged);
    void RefreshEntityEnd(TempArchetypeChunk& tempArchetype, EntityData current, int offset, bool archetypeChanged);
    // The archetype of the scratch's component set, made when missing; Null for an empty set.
    ArchetypeChunk CetArchetypeChunk(int capacity, TempArchetypeChunk& tempArchetype);

    // Groups and flag matching.
    EntityGroup GetEntityGroup(const ArchetypeFilter& filter);
    EntityGroup GetEntityGroup(ComponentType componentType);
    EntityGroup GetEntityGroup(ComponentType componentType1, ComponentType componentType2);
    // An empty group handle for a null or empty list.
    EntityGroup GetEntityGroup(const std::vector<ComponentType>* componentTypes);
    void MatchArchetype(EntityGroup group, ArchetypeChunk archetypeChunk);
    void InitGroupFlag(EntityGroup group, ArchetypeChunk archetype);
    // The group's TryAddSystemFlagFilter2; a new filter is seeded from the entities already there.
    int RegisterFlagFilter(EntityGroup group, const FlagFilter& filter, std::uint32_t& uniqueId);
    void AddMatchingData(EntityData data);
    void StartMatchFlagJob();
    void CompleteMatchFlagJob(int groupId = -1);
    void DoMathTypeAllGroupJob(ArchetypeChunk archetype);
    void DoRemoveEmtpyArchetypeJob(ArchetypeChunk archetype);
    void WorldCreateComplete();
    bool matchJobRunning() const { return _jobStart; }
    int pendingGroupCount() const { return _groupJobCount; }
    const std::vector<EntityGroup>& entityGroups() const { return m_EntityGroups; }
    // The flag-filtering groups of an archetype id (null when none).
    const std::vector<EntityGroup>* GroupsOfArchetype(int archetypeId) const;

    // Systems.
    SystemBase* CreateSystem(const Platform::Reflection::Type& type, const std::vector<std::any>& arguments = {});
    template <class T, class... A> T* CreateSystem(A&&... arguments) {
        Platform::Reflection::Object* system = CreateSystemObject(
            Platform::Reflection::TypeOf<T>(), std::vector<std::any>{std::any(std::forward<A>(arguments))...});
        T* typed = dynamic_cast<T*>(system);
        if (!typed)
            throw std::bad_cast();
        return typed;
    }
    SystemBase* CreateSystem(std::unique_ptr<SystemBase> system, bool isAutoUpdate);
    void DestroySystem(SystemBase* system);
    template <class T> void DestroySystem() {
        if (SystemBase* system = GetExistingSystem(Platform::Reflection::TypeOf<T>()))
            RemoveSystemInternal(system);
    }
    SystemBase* GetExistingSystem(const Platform::Reflection::Type& type) const;
    void AutoCreateSystems();
    void UpdateSystems(float curTime);
    const std::vector<const Platform::Reflection::Type*>* GetChildSystemInGroup(const SystemGroup& group) const;
    void AddTypeLookup(const Platform::Reflection::Type& type, SystemBase* system);
    static int CompareSystemUpate(const SystemBase* s1, const SystemBase* s2);
    const std::vector<SystemBase*>& allSystems() const { return m_lstSystems; }
    const std::vector<SystemBase*>& autoUpdateSystems() const { return m_autoUpdateSystems; }

    int archetypeCount() const { return _archetypeChunks.Count(); }
    ArchetypeChunk archetypeAt(int index) const { return _archetypeChunks[index]; }
    int liveEntityCount() const;
    int nextEntityIndex() const { return m_EntitiesNextIndex; }
    int despawnCount() const { return m_despawnArray.Count(); }
    std::thread::id mainThread() const { return _mainThread; }

    // Installed by the main-thread command buffer when it is made (ecs/systems): its playback and disposal.
    static inline void (*s_commandPlayback)() = nullptr;
    static inline void (*s_commandDispose)() = nullptr;

private:
    // Destroys the queue's entries from `first` (alive at `offset` in `archetype`) on that share its chunk, in one
    // pass with the end state of destroying each alone; returns the position of the last entry consumed.
    int DestroyRun(int first, ArchetypeChunk archetype, int offset);
    Platform::Reflection::Object* CreateSystemObject(const Platform::Reflection::Type& type,
                                                     const std::vector<std::any>& arguments);
    void PlaybackMainThreadCommands();
    void SetFlagNow(Entity entity, int flag, bool value);
    SystemBase* CreateSystemInternal(const Platform::Reflection::Type& type, const std::vector<std::any>& arguments);
    SystemBase* Register(std::unique_ptr<SystemBase> system);
    void RemoveSystemInternal(SystemBase* system);
    void ResetPending();

    // Groups.
    std::vector<EntityGroup> m_EntityGroups;
    std::unordered_map<std::int32_t, std::vector<EntityGroup>> _entityGroups; // by filter hash
    ArchetypeFilter _archetypeFilterTemp;
    std::int16_t _groupIdIndex = 0;
    std::vector<std::vector<EntityGroup>> _entityGroupsByArchetype;
    // Pending flag matching: slot of each group id (-1 none), the pending groups, their entity indices, and the
    // per-slot maps the add step reads (filled from the located entities when the batch runs).
    std::vector<std::int16_t> _groupMatchFlagList;
    std::vector<EntityGroup> _jobEntityGroups;
    std::vector<std::vector<std::int32_t>> _pendingEntities;
    std::vector<ArchetypeEntityFlagMap> _jobGroupArchetypData;
    int _groupJobCount = 0;
    Platform::JobHandle _jobHandle;
    bool _jobStart = false;

    // Systems.
    std::vector<std::unique_ptr<Platform::Reflection::Object>> _ownedSystems; // every system made, until Dispose
    std::unordered_map<const Platform::Reflection::Type*, SystemBase*> m_dicSystemLookup;
    std::vector<SystemBase*> m_lstSystems;
    std::vector<SystemBase*> m_autoUpdateSystems;
    std::unordered_map<const Platform::Reflection::Type*, std::vector<const Platform::Reflection::Type*>>
        _groupChildTypeMap;

    int _currentMode = 0;
    std::thread::id _mainThread;
    framework::Native::core::NativeHashMap<ArchetypeFeature, ArchetypeChunk> _archetypeChunkMap;
    // The archetype CetArchetypeChunk returned last: runs of entities of one component set (creation, a
    // playback) ask for the same one in a row. Archetypes live until Dispose.
    ArchetypeChunk _lastArchetype;
    framework::Native::core::NativeArrayFix<ArchetypeChunk> _archetypeChunks;
    int m_EntitiesNextIndex = 1;
    framework::Native::core::NativeHashSet<std::int32_t> m_despawnSet;
    framework::Native::core::NativeArrayFix<Entity> m_despawnArray;
    std::vector<int> _destroyOffsets; // DestroyRun's chunk offsets, kept between passes
    int m_SystemNextIndex = 1;
    bool _disposed = false;
};

} // namespace ECS
