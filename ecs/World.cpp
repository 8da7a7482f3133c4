/*
 * Creates, changes and destroys entities by placing their records in archetype chunks, and keeps
 * groups of the archetypes that fit a filter. Creating an entity or changing its flags or
 * components queues its index for each flag-filtering group of its archetype; StartMatchFlagJob
 * turns the queue into one map per group and matches inline or in a parallel job. The code that
 * finishes creation, changes components or flags, or runs the destroy queue first completes a
 * running job, because they share records and tables. Destruction is deferred: DestroyEntity only
 * queues, and ExecuteDestroyEntity removes the records later.
 */
#include "ecs/World.h"

#include <algorithm>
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
    // Entity numbering starts at 1 because index 0 marks a free slot in a record and stands for no
    // entity in GetEntityByIndex.
    m_EntitiesNextIndex = 1;
    m_SystemNextIndex = 1;
    _mainThread = std::this_thread::get_id();
    // The newest world takes the active slot from an earlier one.
    SetActive(this);
    EntityCreateContext::CreateMainThreadContext(this, EntityCreateType::Normal);
    EntityCache::Init();
    m_despawnArray = NC::NativeArrayFix<Entity>(kDespawnCapacity, NC::AllocatorType::Persistent);
    m_despawnSet = NC::NativeHashSet<std::int32_t>(kDespawnCapacity, NC::AllocatorType::Persistent);
    _archetypeChunkMap =
        NC::NativeHashMap<ArchetypeFeature, ArchetypeChunk>(kArchetypeCapacity, NC::AllocatorType::Persistent);
    _archetypeChunks = NC::NativeArrayFix<ArchetypeChunk>(kArchetypeCapacity, NC::AllocatorType::Persistent);
    // One filter is kept and refilled by the GetEntityGroup overloads that take component types,
    // so they share it and cannot be nested.
    _archetypeFilterTemp = ArchetypeFilter(ComponentType::COMPONENT_BITMAP_MAX_LENGTH, NC::AllocatorType::Persistent);
    FlagFilterCache::Init();
}

World::~World() {
    Dispose();
}

void World::Dispose() {
    // The flag is set before the teardown starts, so the destructor after an explicit Dispose, or
    // a call made during the teardown, returns at once.
    if (_disposed)
        return;
    _disposed = true;
    // A running job works on the groups and flag maps disposed below, so it has to end first.
    CompleteMatchFlagJob(-1);
    _ownedSystems.clear();
    m_dicSystemLookup.clear();
    m_lstSystems.clear();
    m_autoUpdateSystems.clear();
    _groupChildTypeMap.clear();
    if (s_commandDispose)
        s_commandDispose();
    for (EntityGroup& group : m_EntityGroups)
        group.Dispose();
    m_EntityGroups.clear();
    _entityGroups.clear();
    _entityGroupsByArchetype.clear();
    for (ArchetypeEntityFlagMap& map : _jobGroupArchetypData)
        map.Dispose();
    _jobGroupArchetypData.clear();
    ResetPending();
    _groupMatchFlagList.clear();
    _archetypeFilterTemp.Dispose();
    FlagFilterCache::Dispose();
    EntityCache::Dispose();
    EntityCreateContext::DisposeAll();
    m_despawnArray.Dispose();
    m_despawnSet.Dispose();
    _archetypeChunkMap.Dispose();
    // Dropped before the chunks are disposed, so the one-entry cache does not keep a handle to a
    // disposed archetype.
    _lastArchetype = ArchetypeChunk::Null;
    const int count = _archetypeChunks.Count();
    for (int i = 0; i < count; ++i)
        _archetypeChunks[i].Dispose();
    _archetypeChunks.Dispose();
    ArchetypeChunk::DisposeAll();
    m_SystemNextIndex = 1;
    // A world made later may own the slot by now; it is then left in place.
    if (Active() == this)
        SetActive(nullptr);
}

// Completing the job comes last, so a matching job started by either of the two steps before it
// does not outlast the loop.
void World::LoopEnd() {
    ArchetypeChunk::ExecuteDelayEntityCreate();
    PlaybackMainThreadCommands();
    CompleteMatchFlagJob(-1);
}

// Reserves an index and binds the scratch to it. No chunk holds a record until FinishCreateEntity
// copies the scratch, and the index is used up even if that does not happen.
Entity World::CreateEntity(TempArchetypeChunk& tempArchetype) {
    const Entity entity(m_EntitiesNextIndex++);
    tempArchetype.StartCreateEntity(entity);
    return entity;
}

EntityData World::FinishCreateEntity(TempArchetypeChunk& tempArchetype, Entity entity, int defaultCapacity,
                                     EntityCreateType createType, int /*jobIndex*/) {
    CompleteMatchFlagJob(-1);
    // An empty component set has no archetype (CetArchetypeChunk returns Null for it), so it is
    // refused before a chunk is looked up or made.
    if (tempArchetype.feature().Count() == 0)
        throw std::logic_error(NC::Format(kNoComponent, entity.Index));
    const ArchetypeChunk archetype = CetArchetypeChunk(defaultCapacity, tempArchetype);
    int offset = -1;
    const EntityData data = tempArchetype.CreateEnd(entity, archetype, offset);
    // Other creation types are not queued for matching here; DelayFinishCreateEntity does that for
    // a validated entity.
    if (createType == EntityCreateType::Normal)
        AddMatchingData(data);
    return data;
}

// Settles a delayed creation: a validated entity is queued for flag matching, while a refused one
// is taken out of its chunk at the given offset.
void World::DelayFinishCreateEntity(EntityData entityData, int entityOffset, bool validate) {
    if (entityData.IsNull())
        return;
    if (validate) {
        AddMatchingData(entityData);
        return;
    }
    // Read before the removal, because entityData refers to the very record that is about to go.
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
    // A null entity gives count 0 with the null pointer, so a loop over typeCount does not run.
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
    // The index is checked before the flag bits or the version are written.
    FlagTypeBuffer::IndexValidate(flags, flag);
    // The running batch was built from the earlier flags and version. It ends before they change,
    // and the entity then enters a new batch.
    CompleteMatchFlagJob(-1);
    FlagTypeBuffer::Set(flags, flag, value);
    // Raised also when the bit did not change: matching runs again for every call.
    data.SetFlagVersion(data.flagVersion() + 1);
    AddMatchingData(data);
}

// The index set refuses a second request while the first is waiting, so the entity is queued once.
// Whether it is alive is not checked here; the pass skips entities that are gone.
bool World::DestroyEntity(Entity entity) {
    if (!m_despawnSet.Add(entity.Index))
        return false;
    m_despawnArray.Add(entity);
    return true;
}

void World::ExecuteDestroyEntity(const std::function<void(Entity)>& onDestroyEnt) {
    // Removal moves records a running matching job may be reading.
    CompleteMatchFlagJob(-1);
    // Fixed at the start, so entities queued by the callback lie beyond n and wait for the next
    // pass.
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
        // Batches are for passes without a callback, since a callback has to see each entity while
        // its record still exists. Chunks with delayed records also go one by one.
        if (!withCallback && !data.Archetype().hasDelayedRecords()) {
            // DestroyRun returns the last queue position it dealt with, and the loop's own
            // increment steps past it.
            i = DestroyRun(i, data.Archetype(), offset);
            continue;
        }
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
    // With n = 3 and five entries, queued is 2: entries 3 and 4 are copied to 0 and 1, then the
    // tail is dropped. Copying upwards is correct even when the ranges overlap, because each
    // target lies below its source.
    for (int i = 0; i < queued; ++i)
        m_despawnArray[i] = m_despawnArray[n + i];
    while (m_despawnArray.Count() > queued)
        m_despawnArray.RemoveAtSwapBack(m_despawnArray.Count() - 1);
}

// Returns the last queue index consumed, which is at least `first`. The entity at `first` must
// already be located at `offset` in `archetype`.
int World::DestroyRun(int first, ArchetypeChunk archetype, int offset) {
    // The queue entries from `first` on that are in the same chunk, up to the first live one elsewhere; the gone
    // ones among them are passed over, as the pass skips them. Entities queued in the order they were made sit
    // in neighbouring slots: the slot after the last one is tried before the cache.
    _destroyOffsets.clear();
    _destroyOffsets.push_back(offset);
    const int n = m_despawnArray.Count();
    int last = first;
    for (int i = first + 1; i < n; ++i) {
        const int index = m_despawnArray[i].Index;
        // Goes in as a guess and comes back as the slot where the entity was found: after a hit at
        // offset 5, slot 6 is tried first.
        int at = _destroyOffsets.back() + 1;
        const EntityData data = archetype.FindNear(index, at);
        if (!data.IsNull() && data.Archetype() != archetype)
            break;
        // A gone entity adds no offset but still moves `last`, so the pass does not look it up
        // again.
        if (data.IsNull()) {
            last = i;
            continue;
        }
        _destroyOffsets.push_back(at);
        last = i;
    }
    // All offsets are gathered before the first record is removed, because removal moves records
    // and would make the remaining offsets stale.
    archetype.DestroyRecords(_destroyOffsets.data(), static_cast<int>(_destroyOffsets.size()));
    DoRemoveEmtpyArchetypeJob(archetype);
    return last;
}

void World::DestroyEntityInternal(int entityIndex, ArchetypeChunk removeArchetype, int entityOffset) {
    ArchetypeChunk::RemoveEneityWithOffset(Entity(entityIndex), entityOffset, removeArchetype, true);
    DoRemoveEmtpyArchetypeJob(removeArchetype);
}

// Loads the entity's record into the scratch only when its component set is to change. For an
// entity that is not alive the scratch is left as it was.
void World::RefreshEntityBegin(TempArchetypeChunk& tempArchetype, int entity, bool archetypeChanged) {
    if (!archetypeChanged)
        return;
    const EntityData data = ArchetypeChunk::GetEntityData(entity);
    if (!data.IsNull())
        tempArchetype.StartRefreshEntity(data);
}

// `current` must be a live entity that the caller has already located; it is handed on without a
// lookup.
void World::RefreshEntityBegin(TempArchetypeChunk& tempArchetype, EntityData current, bool archetypeChanged) {
    if (archetypeChanged)
        tempArchetype.StartRefreshEntity(current);
}

void World::RefreshEntityEnd(TempArchetypeChunk& tempArchetype, int entityIndex, bool archetypeChanged) {
    CompleteMatchFlagJob(-1);
    EntityData data;
    // With a changed set the scratch holds the complete new set, and the record moves to that
    // set's archetype. Otherwise the record stays where it is and is only queued for matching.
    if (archetypeChanged) {
        if (tempArchetype.feature().Count() == 0)
            throw std::logic_error(NC::Format(kNoComponent, entityIndex));
        const ArchetypeChunk archetype = CetArchetypeChunk(kChangeCapacity, tempArchetype);
        int offset = -1;
        ArchetypeChunk old;
        data = tempArchetype.RefreshEnd(Entity(entityIndex), archetype, offset, old);
        // The old archetype is examined after the move, since only then can its entity count have
        // dropped to zero.
        if (!old.IsNull())
            DoRemoveEmtpyArchetypeJob(old);
    } else {
        data = GetEntityByIndex(entityIndex);
    }
    if (!data.IsNull())
        AddMatchingData(data);
}

// Both `current` and `offset` are used as given, so no record of that chunk may move between
// locating the entity and this call.
void World::RefreshEntityEnd(TempArchetypeChunk& tempArchetype, EntityData current, int offset, bool archetypeChanged) {
    CompleteMatchFlagJob(-1);
    EntityData data = current;
    if (archetypeChanged) {
        if (tempArchetype.feature().Count() == 0)
            throw std::logic_error(NC::Format(kNoComponent, current.Index()));
        const ArchetypeChunk archetype = CetArchetypeChunk(kChangeCapacity, tempArchetype);
        int newOffset = -1;
        ArchetypeChunk old;
        data = tempArchetype.RefreshEnd(Entity(current.Index()), current, offset, archetype, newOffset, old);
        if (!old.IsNull())
            DoRemoveEmtpyArchetypeJob(old);
    }
    AddMatchingData(data);
}

// Finds the archetype for the scratch's component set or makes it. The capacity matters only when
// a chunk is made; an archetype that already exists is returned whatever value is passed.
ArchetypeChunk World::CetArchetypeChunk(int capacity, TempArchetypeChunk& tempArchetype) {
    const ArchetypeFeature& feature = tempArchetype.feature();
    if (feature.Count() == 0)
        return ArchetypeChunk::Null;
    // Entities of one kind made in a row hit this one-entry cache and skip the hash lookup.
    if (!_lastArchetype.IsNull() && _lastArchetype.feature().Equals(feature))
        return _lastArchetype;
    ArchetypeChunk found;
    if (_archetypeChunkMap.TryGetValueCopy(feature, found)) {
        _lastArchetype = found;
        return found;
    }
    // The layout is checked before the chunk exists, so a refused component set changes nothing.
    int recordSize = 0;
    ArchetypeChunk::SortedLayout(tempArchetype.sortTypes(), feature.Count(), capacity, recordSize);
    ArchetypeChunk chunk(feature);
    chunk.Init(tempArchetype.sortTypes(), feature.Count(), capacity);
    // The key is taken from the chunk and not from the scratch, whose component set changes with
    // the next entity.
    _archetypeChunkMap.AddCopy(chunk.feature(), chunk);
    _archetypeChunks.Add(chunk);
    // Matches the new archetype against the groups that exist. A group made later scans
    // _archetypeChunks itself, so the chunk has to be in that list as well.
    DoMathTypeAllGroupJob(chunk);
    _lastArchetype = chunk;
    return chunk;
}

int World::liveEntityCount() const {
    int live = 0;
    const int count = _archetypeChunks.Count();
    for (int i = 0; i < count; ++i)
        live += _archetypeChunks[i].entityCount();
    return live;
}

void World::PlaybackMainThreadCommands() {
    if (s_commandPlayback)
        s_commandPlayback();
}

// ---- groups ----

EntityGroup World::GetEntityGroup(const ArchetypeFilter& filter) {
    // Different filters can share a hash code, so each group in the bucket is compared in full.
    // Asking again with an equal filter returns the same group.
    auto& bucket = _entityGroups[filter.GetHashCode()];
    for (const EntityGroup& group : bucket)
        if (group.archetypeRequirementFilter() == filter)
            return group;
    CompleteMatchFlagJob(-1);
    // Ids 1, 2, 3 ...; the counter wraps past the largest back to 1, never 0.
    _groupIdIndex = _groupIdIndex == INT16_MAX ? std::int16_t{1} : static_cast<std::int16_t>(_groupIdIndex + 1);
    EntityGroup group(_groupIdIndex, filter);
    const int count = _archetypeChunks.Count();
    for (int i = 0; i < count; ++i)
        MatchArchetype(group, _archetypeChunks[i]);
    m_EntityGroups.push_back(group);
    bucket.push_back(group);
    // The table is indexed by group id and ids start at 1, so it needs id + 1 entries; -1 means
    // the group has no slot in a batch.
    if (static_cast<int>(_groupMatchFlagList.size()) <= group.id())
        _groupMatchFlagList.resize(static_cast<std::size_t>(group.id()) + 1, std::int16_t{-1});
    return group;
}

EntityGroup World::GetEntityGroup(ComponentType componentType) {
    _archetypeFilterTemp.Clear();
    _archetypeFilterTemp.Add(componentType);
    return GetEntityGroup(_archetypeFilterTemp);
}

EntityGroup World::GetEntityGroup(ComponentType componentType1, ComponentType componentType2) {
    _archetypeFilterTemp.Clear();
    _archetypeFilterTemp.Add(componentType1);
    _archetypeFilterTemp.Add(componentType2);
    return GetEntityGroup(_archetypeFilterTemp);
}

EntityGroup World::GetEntityGroup(const std::vector<ComponentType>* componentTypes) {
    // Without component types the result is a default EntityGroup, and no group is registered.
    if (!componentTypes || componentTypes->empty())
        return EntityGroup();
    _archetypeFilterTemp.Clear();
    for (const ComponentType& type : *componentTypes)
        _archetypeFilterTemp.Add(type);
    return GetEntityGroup(_archetypeFilterTemp);
}

void World::MatchArchetype(EntityGroup group, ArchetypeChunk archetypeChunk) {
    if (group.archetypeRequirementFilter().MatchArchetype(archetypeChunk.feature())) {
        group.MatchedArchetypes().push_back(archetypeChunk);
        InitGroupFlag(group, archetypeChunk);
    }
}

// Lists the group under the archetype, which is how AddMatchingData finds the groups an entity
// concerns. Groups without a flag filter are left out; RegisterFlagFilter comes back for their
// archetypes when the first filter arrives.
void World::InitGroupFlag(EntityGroup group, ArchetypeChunk archetype) {
    if (group.isEmpty() || !group.enableFlag())
        return;
    archetype.SetUsingFlag();
    const std::size_t id = static_cast<std::size_t>(archetype.id());
    // The table grows in steps of 32: id 40 gives (40 / 32 + 1) * 32 = 64 entries, so index 40 is
    // valid.
    if (id >= _entityGroupsByArchetype.size())
        _entityGroupsByArchetype.resize((id / 32 + 1) * 32);
    std::vector<EntityGroup>& list = _entityGroupsByArchetype[id];
    if (list.capacity() == 0)
        list.reserve(64);
    // A group is listed once per archetype, otherwise one change would queue the entity twice for
    // it.
    if (std::find(list.begin(), list.end(), group) == list.end())
        list.push_back(group);
}

int World::RegisterFlagFilter(EntityGroup group, const FlagFilter& filter, std::uint32_t& uniqueId) {
    CompleteMatchFlagJob(-1);
    // Both values are read before the filter is added, because they are compared with the state
    // after it.
    const bool first = !group.enableFlag();
    const std::size_t before = group.SystemFlagFilters().size();
    const int index = group.TryAddSystemFlagFilter2(filter, uniqueId);
    // The chunks matched before the group filtered by flags were never listed for flag matching.
    if (first)
        for (ArchetypeChunk chunk : group.MatchedArchetypes())
            InitGroupFlag(group, chunk);
    // The list grows only when the filter is new to the group. A filter that was already there
    // keeps its matches and is not seeded again.
    if (group.SystemFlagFilters().size() > before)
        group.SeedFilter(index);
    return index;
}

// Null covers both an id outside the table and an empty list, so callers need one test. The
// pointer leads into a vector that InitGroupFlag may resize, so do not keep it past the matching
// of a new archetype.
const std::vector<EntityGroup>* World::GroupsOfArchetype(int archetypeId) const {
    if (archetypeId < 0 || archetypeId >= static_cast<int>(_entityGroupsByArchetype.size()))
        return nullptr;
    const std::vector<EntityGroup>& list = _entityGroupsByArchetype[archetypeId];
    return list.empty() ? nullptr : &list;
}

void World::AddMatchingData(EntityData data) {
    if (data.IsNull())
        return;
    const std::vector<EntityGroup>* groups = GroupsOfArchetype(data.Archetype().id());
    if (!groups)
        return;
    // The running batch's tables must not change under the job.
    CompleteMatchFlagJob(-1);
    const int entity = data.Index();
    for (const EntityGroup& group : *groups) {
        if (static_cast<int>(_groupMatchFlagList.size()) <= group.id())
            _groupMatchFlagList.resize(static_cast<std::size_t>(group.id()) + 1, std::int16_t{-1});
        // Slots from earlier batches are not erased, so an entry counts only if it lies in the
        // current batch and that slot holds this group. If group 7 had slot 2 before and the new
        // batch has one group so far, 2 is out of range and group 7 gets slot 1.
        int slot = _groupMatchFlagList[group.id()];
        if (slot == -1 || slot >= _groupJobCount || _jobEntityGroups[slot].id() != group.id()) {
            slot = _groupJobCount++;
            _groupMatchFlagList[group.id()] = static_cast<std::int16_t>(slot);
            _jobEntityGroups.push_back(group);
            if (static_cast<int>(_pendingEntities.size()) <= slot)
                _pendingEntities.emplace_back();
        }
        // There is no check for duplicates: an entity changed twice before the batch starts is
        // listed twice.
        _pendingEntities[slot].push_back(entity);
    }
}

// The entity lists are emptied but kept for the next batch. _groupMatchFlagList needs no clearing,
// because with a job count of 0 every slot in it is out of range.
void World::ResetPending() {
    for (int i = 0; i < _groupJobCount && i < static_cast<int>(_pendingEntities.size()); ++i)
        _pendingEntities[i].clear();
    _jobEntityGroups.clear();
    _groupJobCount = 0;
}

void World::StartMatchFlagJob() {
    // A started batch stays as it is until CompleteMatchFlagJob resets it.
    if (_groupJobCount == 0 || _jobStart)
        return;
    // The entries hold entity indices: each is located now, in the records as they are, and skipped when
    // gone or no longer in an archetype of the group.
    while (static_cast<int>(_jobGroupArchetypData.size()) < _groupJobCount)
        _jobGroupArchetypData.emplace_back(128, 64);
    for (int slot = 0; slot < _groupJobCount; ++slot) {
        const EntityGroup group = _jobEntityGroups[slot];
        ArchetypeEntityFlagMap& map = _jobGroupArchetypData[slot];
        for (const std::int32_t entity : _pendingEntities[slot]) {
            const EntityData data = GetEntityByIndex(entity);
            if (data.IsNull() || !group.archetypeRequirementFilter().MatchArchetype(data.Archetype().feature()))
                continue;
            map.Add(static_cast<std::uint16_t>(data.Archetype().id()), data.GetFlagType(), data.Archetype(), entity,
                    data.flagVersion());
        }
        _pendingEntities[slot].clear();
    }
    // Above the limit each job index handles one group with that group's own map, so the workers
    // share no map. At or below it the groups are matched right here, one after another.
    if (_groupJobCount > ECSJobHelper::flagMatchGroupJobLimit) {
        const int count = _groupJobCount;
        // The job owns this copy of the group handles but reaches the maps through a raw pointer,
        // so _jobGroupArchetypData must not be resized or disposed while it runs.
        std::vector<EntityGroup> groups(_jobEntityGroups.begin(), _jobEntityGroups.begin() + count);
        ArchetypeEntityFlagMap* maps = _jobGroupArchetypData.data();
        _jobHandle = Platform::JobSystem::ScheduleParallelFor(
            count, ECSJobHelper::BatchSize(count, ECSJobHelper::jobThreadCount()),
            [groups = std::move(groups), maps](int index) {
                EntityGroup group = groups[index];
                group.MatchFlagAdd(maps[index], true);
            });
        _jobStart = true;
        return;
    }
    for (int slot = 0; slot < _groupJobCount; ++slot) {
        EntityGroup group = _jobEntityGroups[slot];
        group.MatchFlagAdd(_jobGroupArchetypData[slot], false);
    }
    // The inline path is done with the batch here. The job path leaves the slots and the count in
    // place, as CompleteMatchFlagJob uses them to tell which groups are running.
    ResetPending();
}

// With -1 it waits for whatever batch is running; with a group id it waits only if that group is
// part of it. Entities queued while no job has started stay queued.
void World::CompleteMatchFlagJob(int groupId) {
    if (!_jobStart || _groupJobCount == 0)
        return;
    if (groupId != -1) {
        // The table may hold a slot from an earlier batch, hence the same test as in
        // AddMatchingData.
        const int slot = groupId < static_cast<int>(_groupMatchFlagList.size()) ? _groupMatchFlagList[groupId] : -1;
        if (slot < 0 || slot >= _groupJobCount || _jobEntityGroups[slot].id() != groupId)
            return;
    }
    // The handle covers the whole batch, so waiting for one group finishes all of them.
    _jobHandle.Complete();
    _jobHandle = Platform::JobHandle();
    ResetPending();
    _jobStart = false;
}

void World::DoMathTypeAllGroupJob(ArchetypeChunk archetype) {
    const int count = static_cast<int>(m_EntityGroups.size());
    if (count == 0)
        return;
    // Each index writes only its own group and its own element here, so the workers need no lock.
    std::vector<EntityGroup> matched(static_cast<std::size_t>(count));
    EntityGroup* groups = m_EntityGroups.data();
    EntityGroup* slots = matched.data();
    // The batch size is a quarter of the groups, at least 1: ten groups give 2, while three give
    // 0, raised to 1.
    Platform::JobSystem::ScheduleParallelFor(count, std::max(1, count / 4), [groups, slots, archetype](int index) {
        EntityGroup group = groups[index];
        if (group.archetypeRequirementFilter().MatchArchetype(archetype.feature())) {
            group.MatchedArchetypes().push_back(archetype);
            slots[index] = group;
        }
    }).Complete();
    // InitGroupFlag changes the shared per-archetype table, so it runs on the calling thread after
    // the job has completed. Elements left as default handles did not match and are passed over.
    for (const EntityGroup& group : matched)
        if (group.bufferPtr())
            InitGroupFlag(group, archetype);
}

// Takes an archetype with neither live nor delayed records out of its groups' flag matching. The
// chunk itself stays in the map and the list, ready for the next entity with that component set.
void World::DoRemoveEmtpyArchetypeJob(ArchetypeChunk archetype) {
    if (archetype.IsNull() || !archetype.usingFlagMatch() || archetype.entityCount() != 0 ||
        archetype.delayEntityCount() != 0)
        return;
    const std::vector<EntityGroup>* groups = GroupsOfArchetype(archetype.id());
    if (!groups)
        return;
    CompleteMatchFlagJob(-1);
    const int id = archetype.id();
    const int count = static_cast<int>(groups->size());
    if (count <= ECSJobHelper::flagRemoveGroupJobLimit) {
        for (EntityGroup group : *groups)
            group.RemoveEmptyArchetype(id);
        return;
    }
    // The pointer leads into the per-archetype table; waiting for the job before returning keeps
    // it valid for the workers.
    const EntityGroup* list = groups->data();
    Platform::JobSystem::ScheduleParallelFor(count, ECSJobHelper::BatchSize(count, ECSJobHelper::jobThreadCount()),
                                             [list, id](int index) {
                                                 EntityGroup group = list[index];
                                                 group.RemoveEmptyArchetype(id);
                                             })
        .Complete();
}

void World::WorldCreateComplete() {
    int flagGroups = 0;
    for (const EntityGroup& group : m_EntityGroups)
        if (group.enableFlag())
            ++flagGroups;
    // Ids start at 1, so five groups need six entries. Taking the larger size keeps the table from
    // shrinking.
    _groupMatchFlagList.resize(std::max(_groupMatchFlagList.size(), m_EntityGroups.size() + 1), std::int16_t{-1});
    _jobEntityGroups.reserve(static_cast<std::size_t>(flagGroups));
    // Only half of the flag groups get a map in advance: five groups give two maps, and
    // StartMatchFlagJob adds more when a batch needs them.
    if (flagGroups > 1)
        while (static_cast<int>(_jobGroupArchetypData.size()) < flagGroups / 2)
            _jobGroupArchetypData.emplace_back(128, 42);
    FlagFilterCache::CreateCache();
}

} // namespace ECS
