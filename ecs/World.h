// ecs/World.h
//
// World — the root of the ECS core: the archetype registry (one chunk per component set, found by its feature,
// never removed before Dispose), the entity index counter (from 1, never reused), the deferred destruction
// queue, and the operations that create, look up, change and destroy entities. One world at a time (Active).
// Frame order expected of the game and the host: systems, LoopEnd (merges the records made beyond chunk
// capacity), ExecuteDestroyEntity; then the host's AllocatorManager::ClearTemp, which invalidates the delayed
// records LoopEnd has not merged.
// Group matching and the command buffer are hooks here (CompleteMatchFlagJob, AddMatchingData,
// DoMathTypeAllGroupJob, DoRemoveEmtpyArchetypeJob, the main-thread command buffer's playback) that do nothing
// while no group or command exists.
// Absent entities are answered with false, null or EntityData::Null, never an error. Caller errors raise:
// finishing an entity without components (kNoComponent), a flag outside the 128 flags, the chunk limits.
// Threads: main thread; job workers only read records while no operation here runs.
#pragma once
#include <cstdint>
#include <functional>
#include <thread>

#include "ecs/ArchetypeChunk.h"
#include "ecs/ArchetypeFeature.h"
#include "ecs/EcsFwd.h"
#include "ecs/Entity.h"
#include "native/core/containers/NativeArrayFix.h"
#include "native/core/containers/NativeHashMap.h"
#include "native/core/containers/NativeHashSet.h"

namespace ECS {

class World {
public:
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
    // The archetype of the scratch's component set, made when missing; Null for an empty set.
    ArchetypeChunk CetArchetypeChunk(int capacity, TempArchetypeChunk& tempArchetype);

    // Hooks of group matching and the command buffer: nothing while no group or command exists.
    void CompleteMatchFlagJob(int groupId);
    void AddMatchingData(EntityData data);
    void DoMathTypeAllGroupJob(ArchetypeChunk archetype);
    void DoRemoveEmtpyArchetypeJob(ArchetypeChunk archetype);

    int archetypeCount() const { return _archetypeChunks.Count(); }
    ArchetypeChunk archetypeAt(int index) const { return _archetypeChunks[index]; }
    int liveEntityCount() const;
    int nextEntityIndex() const { return m_EntitiesNextIndex; }
    int despawnCount() const { return m_despawnArray.Count(); }
    std::thread::id mainThread() const { return _mainThread; }

private:
    void PlaybackMainThreadCommands();
    void SetFlagNow(Entity entity, int flag, bool value);

    int _currentMode = 0;
    std::thread::id _mainThread;
    framework::Native::core::NativeHashMap<ArchetypeFeature, ArchetypeChunk> _archetypeChunkMap;
    framework::Native::core::NativeArrayFix<ArchetypeChunk> _archetypeChunks;
    int m_EntitiesNextIndex = 1;
    framework::Native::core::NativeHashSet<std::int32_t> m_despawnSet;
    framework::Native::core::NativeArrayFix<Entity> m_despawnArray;
    int m_SystemNextIndex = 1;
    bool _disposed = false;
};

} // namespace ECS
