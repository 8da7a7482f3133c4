/*
 * Keeps each archetype's records and the places that locate them in step: the record area, the
 * entity cache and the shared index-to-location map. SortedLayout checks limits and fixes offsets,
 * Init builds the blocks from that, and only then can entities be added or removed. The bare add
 * and remove methods touch at most the cache; their wrappers and the batch removals also write the
 * map. A chunk that overflows lists itself in shared state, and ExecuteDelayEntityCreate later
 * folds its delayed records in. While delayed records exist, entityCount equals entityCapacity
 * plus delayEntityCount, and offsets, removal and merging rely on it.
 */
#include "ecs/ArchetypeChunk.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "ecs/AccelHelper.h"
#include "ecs/Entity.h"
#include "ecs/EntityCache.h"
#include "ecs/SimpleIntArraySet.h"
#include "ecs/TypeUtility.h"
#include "ecs/UnmanagedChunk.h"
#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/CopySmall.h"

namespace ECS {
namespace NC = framework::Native::core;
namespace {

constexpr int kLookupCapacity = 512;
constexpr int kDelayListCapacity = 16;
constexpr int kDisposeListCapacity = 4;
// Delayed records carved from one temporary block are cut in blocks of at most this many bytes.
constexpr int kDelayBlockBytes = 1 << 20;

struct Statics {
    NativeMapList<ArchetypeChunk> _delayArchetypes;
    std::int16_t _archetypeIdIndex = 0;
    NC::NativeHashMap<std::int32_t, EntityLookupData> entityDataLookup;
    // RemoveRecords' replay of the swap-backs: the original slot now in a slot and the slot now holding an
    // original one, -1 when unchanged; only the entries a removal touched are set, and reset after.
    std::vector<std::int32_t> slotContent;
    std::vector<std::int32_t> slotOfRecord;
    std::vector<std::int32_t> touchedSlots;
    std::vector<std::int32_t> touchedRecords;
};

Statics& statics() {
    // Built on the first call, so it is ready whatever order other static objects are initialised
    // in.
    static Statics s;
    return s;
}

// Orders by the component type's name bytes, equal names by id: one locale-independent total order.
bool ComponentCompare(const ComponentType& a, const ComponentType& b) {
    const std::string na = a.GetManagedTypeName();
    const std::string nb = b.GetManagedTypeName();
    const int c = na.compare(nb);
    return c != 0 ? c < 0 : a.id < b.id;
}

template <class T> T* AllocPersistent(int count) {
    return NC::AllocatorManager::AllocArray<T>(count, NC::AllocatorType::Persistent, true);
}

} // namespace

// Hashes the action alone, matching operator==, which ignores componentOffset; equal entries
// therefore get equal hashes.
std::int32_t DisposeComponentData::GetHashCode() const {
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(action.ToPointer()));
}

bool ArchetypeChunk::IsNullAgainst(const EmptyClass* b) const {
    if (b)
        throw std::invalid_argument(kRightNotNull);
    return _buffer == nullptr;
}

std::vector<ComponentType> ArchetypeChunk::SortedLayout(const ComponentType* sortTypes, int count, int entityCapacity,
                                                        int& recordSize) {
    if (count > kMaxComponentTypes)
        throw std::length_error(NC::Format(kTypeLimit, count));
    if (entityCapacity < 0 || entityCapacity > kMaxEntities)
        throw std::out_of_range(NC::Format(kCapacityLimit, entityCapacity));
    std::vector<ComponentType> sorted(sortTypes, sortTypes + count);
    // Because the order ends on the id, the same types give the same offsets whatever order the
    // caller lists them in.
    std::sort(sorted.begin(), sorted.end(), ComponentCompare);
    std::int64_t offset = 0;
    for (ComponentType& type : sorted) {
        // The tag is checked here because Init later uses it as an index into a fixed table.
        ComponentType::ValidateTag(type.tagIndex);
        type.chunkOffset = static_cast<std::int32_t>(offset);
        // Each block takes its type's size plus 8 bytes. Sizes 12 and 4 give offsets 0 and 20 and
        // a total of 32, to which the header is added below. The sum is 64-bit, so large sizes
        // reach the limit check without wrapping.
        offset += type.size + 8;
    }
    const std::int64_t size = offset + UnmanagedChunk::COMPONENT_HEADER;
    if (size > kMaxRecordSize)
        throw std::length_error(NC::Format(kRecordLimit, size));
    // Needed although both factors passed their own limits: 65,535 bytes times 40,000 slots is
    // 2,621,400,000, too large for the int sizes used when allocating.
    if (size * entityCapacity > 0x7FFFFFFF)
        throw std::length_error(NC::Format(kArrayLimit, entityCapacity, size));
    recordSize = static_cast<int>(size);
    return sorted;
}

ArchetypeChunk::ArchetypeChunk(const ArchetypeFeature& feature) {
    Statics& s = statics();
    _buffer = NC::AllocatorManager::Alloc<ChunkBuffer>(NC::AllocatorType::Persistent, true);
    // The counter is signed but the id is not, so ids keep rising past 32767: a counter of -32768
    // is stored as 32768.
    _buffer->id = static_cast<std::uint16_t>(s._archetypeIdIndex++);
    _buffer->feature = ArchetypeFeature(NC::AllocatorType::Persistent);
    _buffer->feature.CopyFrom(feature);
    if (!s.entityDataLookup.isAllocated())
        s.entityDataLookup =
            NC::NativeHashMap<std::int32_t, EntityLookupData>(kLookupCapacity, NC::AllocatorType::Persistent);
}

void ArchetypeChunk::Init(const ComponentType* sortTypes, int count, int entityCapacity) {
    int recordSize = 0;
    const std::vector<ComponentType> sorted = SortedLayout(sortTypes, count, entityCapacity, recordSize);
    ChunkBuffer& b = *_buffer;
    b.sortedComponentTypes = AllocPersistent<ComponentType>(std::max(count, 1));
    std::copy(sorted.begin(), sorted.end(), b.sortedComponentTypes);
    b.entityCapacity = static_cast<std::uint16_t>(entityCapacity);
    b.entityCount = 0;
    b.delayAddChunks = nullptr;
    b._componentIndexMapPtr =
        NC::NativeHashMap<std::int32_t, std::int32_t>(std::max(count, 1), NC::AllocatorType::Persistent);
    std::uint16_t tagTable[ComponentType::COMPONENT_TAG_LEN] = {};
    bool tagged = false;
    for (const ComponentType& type : sorted) {
        // Untagged types go only into the id map and tagged ones only into the tag table, so
        // GetComponentOffset has to consult both.
        if (type.tagIndex == -1) {
            b._componentIndexMapPtr.AddCopy(type.id, type.chunkOffset);
        } else {
            tagTable[type.tagIndex] = static_cast<std::uint16_t>(type.chunkOffset);
            tagged = true;
        }
    }
    if (tagged) {
        b.tags = AllocPersistent<std::uint16_t>(ComponentType::COMPONENT_TAG_LEN);
        std::memcpy(b.tags, tagTable, sizeof tagTable);
    }
    b.unmanagedChunkSize = static_cast<std::uint16_t>(recordSize);
    // Capacity 0 is allowed: the array is then a one-byte block, and every entity starts out
    // delayed until the first merge. SortedLayout has already bounded the product, so it fits an
    // int.
    b.unmanagedChunks = AllocPersistent<std::uint8_t>(std::max(entityCapacity * recordSize, 1));
    // The template is filled once. New records start as byte copies of it, which leaves only the
    // entity index to write for each one.
    b.chunkFormater = AllocPersistent<std::uint8_t>(recordSize);
    std::uint8_t* formater = b.chunkFormater;
    UnmanagedChunk::Reset(formater, recordSize);
    UnmanagedChunk::SetComponentCount(formater, count);
    UnmanagedChunk::SetValidate(formater, true);
    for (const ComponentType& type : sorted) {
        if (type.needDispose) {
            if (!b.needDisposeComponent) {
                b._disposeComponentsPtr =
                    NC::NativeArrayFix<DisposeComponentData>(kDisposeListCapacity, NC::AllocatorType::Persistent);
                b.needDisposeComponent = true;
            }
            // Entries follow the sorted layout, so a record's dispose objects run in that order
            // too.
            b._disposeComponentsPtr.Add(DisposeComponentData{TypeUtility::GetDisposeAction(type.id), type.chunkOffset});
        }
        UnmanagedChunk::WriteComponent(formater, type.chunkOffset, type.size, type.id);
    }
}

// Safe to call again on the same handle, since the pointer is null afterwards; other copies of the
// handle still point at the freed buffer. The removals pass cleared = true, and the lookup map is
// not written here.
void ArchetypeChunk::Dispose() {
    if (!_buffer)
        return;
    ChunkBuffer& b = *_buffer;
    // The last record each time: nothing moves, and each entity's dispose objects run once.
    while (b.entityCount > 0)
        RemoveEntityFromChunk(b.entityCount - 1, true, true);
    Statics& s = statics();
    // The pending list holds handles, so a chunk must leave it before its buffer is freed, or the
    // next flush would follow a dead pointer.
    if (s._delayArchetypes.IsCreated())
        s._delayArchetypes.Remove(*this);
    NC::AllocatorManager::Free(b.sortedComponentTypes);
    NC::AllocatorManager::Free(b.unmanagedChunks);
    NC::AllocatorManager::Free(b.chunkFormater);
    if (b.tags)
        NC::AllocatorManager::Free(b.tags);
    b.feature.Dispose();
    b._componentIndexMapPtr.Dispose();
    if (b.needDisposeComponent)
        b._disposeComponentsPtr.Dispose();
    NC::AllocatorManager::Free(_buffer);
    _buffer = nullptr;
}

EntityData ArchetypeChunk::AddEntity(Entity entity, ArchetypeChunk archetypeChunk, int& entityOffset) {
    const EntityData data = archetypeChunk.AddEntityToChunk(entity, entityOffset);
    // AddEntityToChunk has filled the cache only; this entry is what finds the entity once the
    // cache no longer has it.
    statics().entityDataLookup[entity.Index] = EntityLookupData{archetypeChunk, entityOffset};
    return data;
}

int ArchetypeChunk::RemoveEneityWithOffset(Entity entity, int offset, ArchetypeChunk archetype, bool disposed) {
    return RemoveEntityInternal(entity, archetype, offset, disposed);
}

// The entity must be the one stored at chunkOffset: the cache entry is dropped by the index read
// from the record, the map entry by entity.Index. A moved entity takes over chunkOffset, and index
// 0 means nothing moved.
int ArchetypeChunk::RemoveEntityInternal(Entity entity, ArchetypeChunk archetype, int chunkOffset, bool disposed) {
    const int moved = archetype.RemoveEntityFromChunk(chunkOffset, disposed, false);
    auto& lookup = statics().entityDataLookup;
    if (moved != 0)
        lookup[moved] = EntityLookupData{archetype, chunkOffset};
    // Removal goes by index alone, whichever chunk the entry names. When an entity changes chunks,
    // the old record must go before the new location is written, or this would erase the new
    // entry.
    lookup.Remove(entity.Index);
    return moved;
}

// Answers from the map, not the cache. An unknown index gives offset -1, EntityData::Null and the
// Null chunk.
ArchetypeChunk ArchetypeChunk::GetEntityDataByIndex(int entityIndex, EntityData& data, int& chunkOffset) {
    auto& lookup = statics().entityDataLookup;
    EntityLookupData found;
    // A null test, not isAllocated: validating the block against the allocator's records costs more than the
    // lookup itself on this path.
    if (!lookup.ToPtr().IsNull() && lookup.TryGetValueCopy(entityIndex, found)) {
        chunkOffset = found.chunkOffset;
        data = found.archetypeChunk.GetArchetypeChunkData(found.chunkOffset);
        return found.archetypeChunk;
    }
    chunkOffset = -1;
    data = EntityData::Null;
    return Null;
}

EntityData ArchetypeChunk::GetEntityData(int entityIndex) {
    EntityData data;
    int offset = -1;
    GetEntityDataByIndex(entityIndex, data, offset);
    return data;
}

EntityData ArchetypeChunk::GetEntityData(int entityIndex, int& offset, ArchetypeChunk& archetype) {
    EntityData data;
    archetype = GetEntityDataByIndex(entityIndex, data, offset);
    return data;
}

// Clears only the valid flag. The entity still counts, keeps its slot and stays in the map until a
// removal method runs.
void ArchetypeChunk::MarkRemove(EntityData data) {
    UnmanagedChunk::SetValidate(data.chunkPtr(), false);
}

void ArchetypeChunk::ExecuteDelayEntityCreate() {
    Statics& s = statics();
    if (!s._delayArchetypes.IsCreated())
        return;
    const int count = s._delayArchetypes.Count();
    // A listed chunk may have lost all its delayed records since; CombineDelayEntity then returns
    // at once.
    for (int i = 0; i < count; ++i)
        s._delayArchetypes[i].CombineDelayEntity();
    s._delayArchetypes.Clear();
}

// Chunks are not disposed here. The map is reset to an empty value so that the next chunk
// constructed allocates a fresh one.
void ArchetypeChunk::DisposeAll() {
    Statics& s = statics();
    s._archetypeIdIndex = 0;
    if (s.entityDataLookup.isAllocated())
        s.entityDataLookup.Dispose();
    s.entityDataLookup = {};
    s._delayArchetypes.Dispose();
}

// 0xFFFF can mean "absent" because a real offset stays below it: a record is at most 65,535 bytes
// and every block takes at least 8 of them.
void ArchetypeChunk::ComponentTagCheck(int typeId, std::uint16_t tagOffset) {
    if (tagOffset == 0xFFFF)
        throw std::runtime_error(kCanNotFindComponent + TypeUtility::GetTypeNameByIndex(typeId));
}

int ArchetypeChunk::LookupCount() {
    const auto& lookup = statics().entityDataLookup;
    return lookup.isAllocated() ? lookup.Count() : 0;
}

// With no list, the count restarts at 0 and a list is made. With 60 entries in a list of 64, extra
// = 10 needs 70, so the capacity becomes 128.
void ArchetypeChunk::ReserveDelayed(int extra) {
    ChunkBuffer& b = *_buffer;
    if (!b.delayAddChunks)
        b.delayEntityCount = 0;
    const int needed = b.delayEntityCount + extra;
    int capacity = b.delayAddChunks ? static_cast<int>(b.delayEntityCapacity) : kDelayInitialCapacity;
    // The delayed count stays below the entity limit, so capping the doubling there never runs short.
    while (capacity < needed)
        capacity = std::min(2 * capacity, kMaxEntities);
    if (b.delayAddChunks && capacity == b.delayEntityCapacity)
        return;
    auto** list = NC::AllocatorManager::AllocArray<std::uint8_t*>(capacity, NC::AllocatorType::Temp, false);
    // Only the pointers are copied; the delayed records stay where they are. The old list is left
    // to the temporary allocator.
    if (b.delayAddChunks)
        std::memcpy(list, b.delayAddChunks, sizeof(std::uint8_t*) * b.delayEntityCount);
    b.delayAddChunks = list;
    b.delayEntityCapacity = static_cast<std::uint16_t>(capacity);
}

void ArchetypeChunk::ListAsDelayed() {
    Statics& s = statics();
    if (!s._delayArchetypes.IsCreated())
        s._delayArchetypes = NativeMapList<ArchetypeChunk>(kDelayListCapacity, NC::AllocatorType::Persistent);
    s._delayArchetypes.Add(*this);
}

EntityData ArchetypeChunk::AddEntityToChunk(Entity entity, int& chunkOffset) {
    ChunkBuffer& b = *_buffer;
    if (b.entityCount >= kMaxEntities)
        throw std::length_error(NC::Format(kEntityLimit, static_cast<int>(b.id)));
    std::uint8_t* record;
    if (b.entityCount < b.entityCapacity) {
        record = b.unmanagedChunks + static_cast<std::ptrdiff_t>(b.entityCount) * b.unmanagedChunkSize;
    } else {
        // Everything is allocated before a counter moves, so a failed allocation leaves the chunk as it was.
        record = NC::AllocatorManager::Alloc(b.unmanagedChunkSize, NC::AllocatorType::Temp, false).ToPointer();
        ReserveDelayed(1);
        b.delayAddChunks[b.delayEntityCount++] = record;
        ListAsDelayed();
    }
    // Taken before the count rises. With capacity 100 and three entities already delayed, the new
    // one gets offset 103 and list entry 3, the pair RecordAt relies on.
    chunkOffset = b.entityCount;
    NC::CopySmall(record, b.chunkFormater, b.unmanagedChunkSize);
    // Must follow the template copy, which overwrites the whole record, index included.
    UnmanagedChunk::SetIndex(record, entity.Index);
    ++b.entityCount;
    EntityCache::AddEntityToCache(entity.Index, *this, chunkOffset);
    return EntityData(record, *this);
}

int ArchetypeChunk::AppendRecords(int count) {
    ChunkBuffer& b = *_buffer;
    const int first = b.entityCount;
    if (count <= 0)
        return first;
    if (first + count > kMaxEntities)
        throw std::length_error(NC::Format(kEntityLimit, static_cast<int>(b.id)));
    const int size = b.unmanagedChunkSize;
    // Free array slots, never negative. Capacity 100, first 90 and count 25 give 10 in the array
    // and 15 delayed; with first 120 the difference is -20, clamped to 0, and all are delayed.
    const int inArray = std::clamp(static_cast<int>(b.entityCapacity) - first, 0, count);
    const int delayed = count - inArray;
    if (delayed > 0) {
        ReserveDelayed(delayed);
        // Records of 100 bytes give 10,485 per block. A record is never split, and at least one
        // goes into each block.
        const int perBlock = std::max(1, kDelayBlockBytes / std::max(size, 1));
        for (int done = 0; done < delayed;) {
            const int n = std::min(perBlock, delayed - done);
            std::uint8_t* block = NC::AllocatorManager::Alloc(n * size, NC::AllocatorType::Temp, false).ToPointer();
            for (int i = 0; i < n; ++i)
                b.delayAddChunks[b.delayEntityCount + done + i] = block + static_cast<std::ptrdiff_t>(i) * size;
            done += n;
        }
        // Moved once, after all blocks are carved, because the loop above indexes from the old
        // count.
        b.delayEntityCount = static_cast<std::uint16_t>(b.delayEntityCount + delayed);
        ListAsDelayed();
    }
    for (int i = 0; i < inArray; ++i)
        NC::CopySmall(b.unmanagedChunks + static_cast<std::ptrdiff_t>(first + i) * size, b.chunkFormater,
                      static_cast<std::size_t>(size));
    for (int i = inArray; i < count; ++i)
        NC::CopySmall(RecordAt(first + i), b.chunkFormater, static_cast<std::size_t>(size));
    b.entityCount = static_cast<std::uint16_t>(first + count);
    return first;
}

// Offsets must be distinct: a repeated one would free a slot that already holds another entity.
// The scratch vectors are shared, so every entry must be back at -1 on return.
void ArchetypeChunk::RemoveRecords(const int* offsets, int count) {
    ChunkBuffer& b = *_buffer;
    Statics& s = statics();
    const int n = b.entityCount;
    if (static_cast<int>(s.slotContent.size()) < n) {
        s.slotContent.resize(static_cast<std::size_t>(n), -1);
        s.slotOfRecord.resize(static_cast<std::size_t>(n), -1);
    }
    s.touchedSlots.clear();
    s.touchedRecords.clear();
    // The swap-backs replayed on slot numbers only: each removal moves the record in the last slot into the
    // freed one. A record that ends below the final count without being removed either never moved or came
    // from a slot at or above it, which no copy below writes, so each survivor is copied once from where it was.
    int live = n;
    for (int i = 0; i < count; ++i) {
        // With five records and offsets 1 and 4, the first removal puts record 4 in slot 1. The
        // second finds record 4 there through slotOfRecord and puts record 3 in its place. Three
        // remain, in the order 0, 3, 2.
        const int record = offsets[i];
        const int slot = s.slotOfRecord[record] < 0 ? record : s.slotOfRecord[record];
        const int last = live - 1;
        if (slot != last) {
            const int moved = s.slotContent[last] < 0 ? last : s.slotContent[last];
            s.slotContent[slot] = moved;
            s.slotOfRecord[moved] = slot;
            s.touchedSlots.push_back(slot);
            s.touchedRecords.push_back(moved);
        }
        --live;
    }
    const int size = b.unmanagedChunkSize;
    auto& lookup = s.entityDataLookup;
    for (const std::int32_t slot : s.touchedSlots) {
        const int from = s.slotContent[slot];
        // Resetting at once also handles a slot listed twice: the first visit copies its final
        // record, and the second finds -1 and skips. Slots at or past live have dropped off the
        // end and need no copy.
        s.slotContent[slot] = -1;
        if (from < 0 || slot >= live)
            continue;
        std::uint8_t* target = b.unmanagedChunks + static_cast<std::ptrdiff_t>(slot) * size;
        std::memcpy(target, b.unmanagedChunks + static_cast<std::ptrdiff_t>(from) * size,
                    static_cast<std::size_t>(size));
        const int index = UnmanagedChunk::Index(target);
        EntityCache::AddEntityToCache(index, *this, slot);
        lookup[index] = EntityLookupData{*this, slot};
    }
    for (const std::int32_t record : s.touchedRecords)
        s.slotOfRecord[record] = -1;
    // Clearing the index stops a vacated slot from still passing for the entity it held.
    for (int slot = live; slot < n; ++slot)
        UnmanagedChunk::SetIndex(b.unmanagedChunks + static_cast<std::ptrdiff_t>(slot) * size, 0);
    b.entityCount = static_cast<std::uint16_t>(live);
}

void ArchetypeChunk::DisposeRecord(std::uint8_t* record) const {
    const ChunkBuffer& b = *_buffer;
    if (!b.needDisposeComponent)
        return;
    const int count = b._disposeComponentsPtr.Count();
    for (int i = 0; i < count; ++i) {
        const DisposeComponentData& entry = b._disposeComponentsPtr[i];
        if (auto action = TypeUtility::ResolveDispose(entry.action))
            action->Dispose(NC::NativePtr(UnmanagedChunk::ReadComponentPtr(record, entry.componentOffset)));
    }
}

// All dispose work comes first, while every record is still at its original offset and holds its
// index; RemoveRecords then overwrites or clears them. An entity's map entry still exists while
// its own dispose objects run.
void ArchetypeChunk::DestroyRecords(const int* offsets, int count) {
    auto& lookup = statics().entityDataLookup;
    for (int i = 0; i < count; ++i) {
        std::uint8_t* record = RecordAt(offsets[i]);
        const int index = UnmanagedChunk::Index(record);
        EntityCache::RemoveEntityFromCache(index);
        DisposeRecord(record);
        lookup.Remove(index);
    }
    RemoveRecords(offsets, count);
}

void ArchetypeChunk::SetLookup(int entityIndex, ArchetypeChunk archetype, int chunkOffset) {
    statics().entityDataLookup[entityIndex] = EntityLookupData{archetype, chunkOffset};
}

// Requires at least one entity and an offset below entityCount. With cleared set, neither the
// removed nor the moved entity's cache entry is updated.
int ArchetypeChunk::RemoveEntityFromChunk(int chunkOffset, bool disposed, bool cleared) {
    ChunkBuffer& b = *_buffer;
    std::uint8_t* removed = RecordAt(chunkOffset);
    if (!cleared)
        EntityCache::RemoveEntityFromCache(UnmanagedChunk::Index(removed));
    // Runs before the swap-back, which overwrites this record's data.
    if (disposed)
        DisposeRecord(removed);
    const int last = b.entityCount - 1;
    std::uint8_t* source = removed;
    int moved = 0;
    if (chunkOffset != last) {
        if (b.delayAddChunks) {
            // The last entity is the last delayed one whenever a list exists. With capacity 64 and
            // 67 entities, removing offset 5 copies list entry 2, offset 66, into slot 5.
            source = b.delayAddChunks[b.delayEntityCount - 1];
            --b.delayEntityCount;
        } else {
            source = b.unmanagedChunks + static_cast<std::ptrdiff_t>(last) * b.unmanagedChunkSize;
        }
        moved = UnmanagedChunk::Index(source);
        std::memcpy(removed, source, b.unmanagedChunkSize);
    } else if (b.delayAddChunks) {
        --b.delayEntityCount;
    }
    // When nothing moved, source is the removed record itself, so either way the vacated record
    // loses its index.
    UnmanagedChunk::SetIndex(source, 0);
    --b.entityCount;
    // Dropping the empty list makes the next overflow start a new one and lets a pending merge
    // skip this chunk.
    if (b.delayEntityCount == 0)
        b.delayAddChunks = nullptr;
    if (moved != 0 && !cleared)
        EntityCache::AddEntityToCache(moved, *this, chunkOffset);
    return moved;
}

// Does no delayed lookup, so the offset must be below entityCapacity; beyond it the pointer would
// leave the array.
EntityData ArchetypeChunk::LoopEntityData(int chunkOffset) const {
    return EntityData(_buffer->unmanagedChunks + static_cast<std::ptrdiff_t>(chunkOffset) * _buffer->unmanagedChunkSize,
                      *this);
}

void ArchetypeChunk::CombineDelayEntity() {
    ChunkBuffer& b = *_buffer;
    if (!b.delayAddChunks)
        return;
    const int c = b.entityCapacity;
    const int d = b.delayEntityCount;
    // Worked out wide and capped at the entity limit, which c + d never passes.
    AllocMoreChunks(std::min(std::max(2 * c, c + d), kMaxEntities));
    // The old capacity c is passed, not the grown one, because the first delayed record belongs in
    // slot c.
    AccelHelper::CombineDelayEntity(b.delayAddChunks, b.unmanagedChunks, c, b.unmanagedChunkSize, d);
    b.delayAddChunks = nullptr;
    b.delayEntityCount = 0;
    b.delayEntityCapacity = 0;
}

// Record pointers taken from the old array, including those inside EntityData, are invalid after
// this. newCapacity must not be below the current capacity, as the whole old array is copied.
void ArchetypeChunk::AllocMoreChunks(int newCapacity) {
    ChunkBuffer& b = *_buffer;
    if (newCapacity < 0 || newCapacity > kMaxEntities)
        throw std::out_of_range(NC::Format(kCapacityLimit, newCapacity));
    const std::int64_t bytes = static_cast<std::int64_t>(newCapacity) * b.unmanagedChunkSize;
    if (bytes > 0x7FFFFFFF)
        throw std::length_error(NC::Format(kArrayLimit, newCapacity, static_cast<int>(b.unmanagedChunkSize)));
    auto* grown = NC::AllocatorManager::AllocArray<std::uint8_t>(std::max(static_cast<int>(bytes), 1),
                                                                 NC::AllocatorType::Persistent, false);
    std::memcpy(grown, b.unmanagedChunks, static_cast<std::size_t>(b.entityCapacity) * b.unmanagedChunkSize);
    NC::AllocatorManager::Free(b.unmanagedChunks);
    b.unmanagedChunks = grown;
    b.entityCapacity = static_cast<std::uint16_t>(newCapacity);
}

bool ArchetypeChunk::HasComponent(int typeId) const {
    return _buffer->feature.HasComponentType(typeId);
}

// The feature test settles absent types first, so a type that misses the map afterwards is
// normally a tagged one.
int ArchetypeChunk::GetComponentOffset(int typeId) const {
    const ChunkBuffer& b = *_buffer;
    if (!b.feature.HasComponentType(typeId))
        return -1;
    std::int32_t offset = -1;
    if (b._componentIndexMapPtr.TryGetValueCopy(typeId, offset))
        return offset;
    // A tagged type: its slot in the tag table.
    const int count = b.feature.Count();
    // The feature's count bounds a walk over the sorted types, so it must not exceed the count
    // given to Init.
    for (int i = 0; i < count; ++i) {
        const ComponentType& type = b.sortedComponentTypes[i];
        if (type.id == typeId)
            return type.tagIndex >= 0 ? b.tags[type.tagIndex] : type.chunkOffset;
    }
    return -1;
}

// Goes through the chunk's general lookup rather than LoopEntityData, so offsets of delayed
// records, which EntityCount includes, resolve too.
EntityData ArchetypeChunkLoop::operator[](int index) const {
    return _chunk.GetArchetypeChunkData(index);
}

} // namespace ECS
