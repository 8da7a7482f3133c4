#include "ecs/World.h"

#include <stdexcept>

#include "ecs/EntityCache.h"
#include "ecs/EntityCreateContext.h"
#include "ecs/FlagType.h"
#include "ecs/TempArchetypeChunk.h"
#include "ecs/UnmanagedChunk.h"
#include "native/core/memory/CompositeFormat.h"

namespace ECS {
namespace NC = framework::Native::core;
namespace {

World*& ActiveSlot() {
    static World* active = nullptr;
    return active;
}

} // namespace

World* World::Active() {
    return ActiveSlot();
}

void World::SetActive(World* world) {
    ActiveSlot() = world;
}

World::World() {
    m_EntitiesNextIndex = 1;
    m_SystemNextIndex = 1;
    _mainThread = std::this_thread::get_id();
    SetActive(this);
    EntityCreateContext::CreateMainThreadContext(this, EntityCreateType::Normal);
    EntityCache::Init();
    m_despawnArray = NC::NativeArrayFix<Entity>(kDespawnCapacity, NC::AllocatorType::Persistent);
    m_despawnSet = NC::NativeHashSet<std::int32_t>(kDespawnCapacity, NC::AllocatorType::Persistent);
    _archetypeChunkMap =
        NC::NativeHashMap<ArchetypeFeature, ArchetypeChunk>(kArchetypeCapacity, NC::AllocatorType::Persistent);
    _archetypeChunks = NC::NativeArrayFix<ArchetypeChunk>(kArchetypeCapacity, NC::AllocatorType::Persistent);
}

World::~World() {
    Dispose();
}

void World::Dispose() {
    if (_disposed)
        return;
    _disposed = true;
    CompleteMatchFlagJob(-1);
    EntityCache::Dispose();
    EntityCreateContext::DisposeAll();
    m_despawnArray.Dispose();
    m_despawnSet.Dispose();
    _archetypeChunkMap.Dispose();
    const int count = _archetypeChunks.Count();
    for (int i = 0; i < count; ++i)
        _archetypeChunks[i].Dispose();
    _archetypeChunks.Dispose();
    ArchetypeChunk::DisposeAll();
    m_SystemNextIndex = 1;
    if (Active() == this)
        SetActive(nullptr);
}

void World::LoopEnd() {
    ArchetypeChunk::ExecuteDelayEntityCreate();
    PlaybackMainThreadCommands();
    CompleteMatchFlagJob(-1);
}

Entity World::CreateEntity(TempArchetypeChunk& tempArchetype) {
    const Entity entity(m_EntitiesNextIndex++);
    tempArchetype.StartCreateEntity(entity);
    return entity;
}

EntityData World::FinishCreateEntity(TempArchetypeChunk& tempArchetype, Entity entity, int defaultCapacity,
                                     EntityCreateType createType, int /*jobIndex*/) {
    CompleteMatchFlagJob(-1);
    if (tempArchetype.feature().Count() == 0)
        throw std::logic_error(NC::Format(kNoComponent, entity.Index));
    const ArchetypeChunk archetype = CetArchetypeChunk(defaultCapacity, tempArchetype);
    int offset = -1;
    const EntityData data = tempArchetype.CreateEnd(entity, archetype, offset);
    if (createType == EntityCreateType::Normal)
        AddMatchingData(data);
    return data;
}

void World::DelayFinishCreateEntity(EntityData entityData, int entityOffset, bool validate) {
    if (entityData.IsNull())
        return;
    if (validate) {
        AddMatchingData(entityData);
        return;
    }
    const ArchetypeChunk archetype = entityData.Archetype();
    ArchetypeChunk::RemoveEneityWithOffset(entityData.ToEntity(), entityOffset, archetype, true);
    DoRemoveEmtpyArchetypeJob(archetype);
}

EntityData World::GetEntityByIndex(int entityIndex) const {
    if (entityIndex == 0)
        return EntityData::Null;
    int offset = -1;
    return EntityCache::FindEntityData(entityIndex, offset);
}

bool World::Exists(Entity entity) const {
    return !GetEntityByIndex(entity.Index).IsNull();
}

bool World::HasComponent(Entity entity, int typeIndex) const {
    return GetEntityByIndex(entity.Index).HasComponent(typeIndex);
}

bool World::HasFlag(Entity entity, int flag) const {
    return GetEntityByIndex(entity.Index).HasFlag(flag);
}

bool World::HasFlag(EntityData entityData, int flag) const {
    return entityData.HasFlag(flag);
}

const ComponentType* World::GetArchetypeSortTypes(int entityIndex, int& typeCount) const {
    return GetArchetypeSortTypes(GetEntityByIndex(entityIndex), typeCount);
}

const ComponentType* World::GetArchetypeSortTypes(EntityData entity, int& typeCount) const {
    if (entity.IsNull()) {
        typeCount = 0;
        return nullptr;
    }
    typeCount = entity.Archetype().feature().Count();
    return entity.Archetype().sortTypes();
}

void World::AddFlagTypeNow(Entity entity, int flag) {
    SetFlagNow(entity, flag, true);
}

void World::RemoveFlagTypeNow(Entity entity, int flag) {
    SetFlagNow(entity, flag, false);
}

void World::SetFlagNow(Entity entity, int flag, bool value) {
    const EntityData data = GetEntityByIndex(entity.Index);
    if (data.IsNull())
        return;
    std::uint8_t* flags = UnmanagedChunk::GetflagMap(data.chunkPtr());
    FlagTypeBuffer::IndexValidate(flags, flag);
    CompleteMatchFlagJob(-1);
    FlagTypeBuffer::Set(flags, flag, value);
    // Raised also when the bit did not change: matching runs again for every call.
    data.SetFlagVersion(data.flagVersion() + 1);
    AddMatchingData(data);
}

bool World::DestroyEntity(Entity entity) {
    if (!m_despawnSet.Add(entity.Index))
        return false;
    m_despawnArray.Add(entity);
    return true;
}

void World::ExecuteDestroyEntity(const std::function<void(Entity)>& onDestroyEnt) {
    const int n = m_despawnArray.Count();
    const bool withCallback = static_cast<bool>(onDestroyEnt);
    for (int i = 0; i < n; ++i) {
        const int index = m_despawnArray[i].Index;
        // Out of the set before the callback: the entity queued again from its own callback is a new entry for
        // the next pass. Without a callback nothing can be queued meanwhile, and the set is emptied at the end.
        if (withCallback)
            m_despawnSet.Remove(index);
        int offset = -1;
        EntityData data = EntityCache::FindEntityData(index, offset);
        if (data.IsNull())
            continue;
        if (withCallback) {
            onDestroyEnt(Entity(index));
            // The callback may have changed the chunk (or destroyed the entity): locate again.
            data = EntityCache::FindEntityData(index, offset);
            if (data.IsNull())
                continue;
        }
        DestroyEntityInternal(index, data.Archetype(), offset);
    }
    if (!withCallback)
        m_despawnSet.Clear();
    // Only the processed entries go; those queued during the pass move to the front.
    const int queued = m_despawnArray.Count() - n;
    for (int i = 0; i < queued; ++i)
        m_despawnArray[i] = m_despawnArray[n + i];
    while (m_despawnArray.Count() > queued)
        m_despawnArray.RemoveAtSwapBack(m_despawnArray.Count() - 1);
}

void World::DestroyEntityInternal(int entityIndex, ArchetypeChunk removeArchetype, int entityOffset) {
    ArchetypeChunk::RemoveEneityWithOffset(Entity(entityIndex), entityOffset, removeArchetype, true);
    DoRemoveEmtpyArchetypeJob(removeArchetype);
}

void World::RefreshEntityBegin(TempArchetypeChunk& tempArchetype, int entity, bool archetypeChanged) {
    if (!archetypeChanged)
        return;
    const EntityData data = ArchetypeChunk::GetEntityData(entity);
    if (!data.IsNull())
        tempArchetype.StartRefreshEntity(data);
}

void World::RefreshEntityEnd(TempArchetypeChunk& tempArchetype, int entityIndex, bool archetypeChanged) {
    CompleteMatchFlagJob(-1);
    EntityData data;
    if (archetypeChanged) {
        if (tempArchetype.feature().Count() == 0)
            throw std::logic_error(NC::Format(kNoComponent, entityIndex));
        const ArchetypeChunk archetype = CetArchetypeChunk(kChangeCapacity, tempArchetype);
        int offset = -1;
        ArchetypeChunk old;
        data = tempArchetype.RefreshEnd(Entity(entityIndex), archetype, offset, old);
        if (!old.IsNull())
            DoRemoveEmtpyArchetypeJob(old);
    } else {
        data = GetEntityByIndex(entityIndex);
    }
    if (!data.IsNull())
        AddMatchingData(data);
}

ArchetypeChunk World::CetArchetypeChunk(int capacity, TempArchetypeChunk& tempArchetype) {
    const ArchetypeFeature& feature = tempArchetype.feature();
    if (feature.Count() == 0)
        return ArchetypeChunk::Null;
    ArchetypeChunk found;
    if (_archetypeChunkMap.TryGetValueCopy(feature, found))
        return found;
    // The layout is checked before the chunk exists, so a refused component set changes nothing.
    int recordSize = 0;
    ArchetypeChunk::SortedLayout(tempArchetype.sortTypes(), feature.Count(), capacity, recordSize);
    ArchetypeChunk chunk(feature);
    chunk.Init(tempArchetype.sortTypes(), feature.Count(), capacity);
    _archetypeChunkMap.AddCopy(chunk.feature(), chunk);
    _archetypeChunks.Add(chunk);
    DoMathTypeAllGroupJob(chunk);
    return chunk;
}

int World::liveEntityCount() const {
    int live = 0;
    const int count = _archetypeChunks.Count();
    for (int i = 0; i < count; ++i)
        live += _archetypeChunks[i].entityCount();
    return live;
}

void World::CompleteMatchFlagJob(int /*groupId*/) {}
void World::AddMatchingData(EntityData /*data*/) {}
void World::DoMathTypeAllGroupJob(ArchetypeChunk /*archetype*/) {}
void World::DoRemoveEmtpyArchetypeJob(ArchetypeChunk /*archetype*/) {}
void World::PlaybackMainThreadCommands() {}

} // namespace ECS
