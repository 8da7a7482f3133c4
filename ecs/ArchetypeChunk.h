// ecs/ArchetypeChunk.h
//
// ArchetypeChunk — the storage of every entity with one component set: a handle (one pointer) to a ChunkBuffer
// holding the records (UnmanagedChunk.h) in one contiguous persistent array, the template record new entities
// start from, and the component offsets (tag table or type-id map). A full array never grows mid-frame: further
// entities go into records of the temporary allocator ("delayed", chunk offsets from entityCapacity up) and are
// merged into an array of max(2c, c + d) slots by ExecuteDelayEntityCreate, which the world's LoopEnd runs
// before the host's AllocatorManager::ClearTemp. Every entity keeps its chunk offset across the merge.
// Removal moves the last record into the freed slot (swap-back) and re-caches the moved entity.
// entityDataLookup (index -> chunk, offset) is the authoritative location of every live entity; EntityCache
// sits in front of it.
// Limits, checked with an error naming the limit before anything changes: 65,535 entities per archetype,
// records of at most 65,535 bytes, 255 component types per archetype, record arrays of at most 2^31 - 1 bytes.
// Equality: same buffer pointer; hash: its low 32 bits. Threads: main thread only; job workers read records
// only while the main thread runs no chunk operation.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ecs/ArchetypeFeature.h"
#include "ecs/ComponentType.h"
#include "ecs/EcsFwd.h"
#include "native/core/containers/NativeArrayFix.h"
#include "native/core/containers/NativeHashMap.h"
#include "native/core/memory/NativePtr.h"

namespace ECS {

struct DisposeComponentData {
    framework::Native::core::NativePtr action; // handle of the type's IComponentAutoDispose
    std::int32_t componentOffset = 0;

    friend bool operator==(const DisposeComponentData& a, const DisposeComponentData& b) {
        return a.action == b.action;
    }
    std::int32_t GetHashCode() const;
};

struct ChunkBuffer {
    ArchetypeFeature feature;
    std::uint8_t* unmanagedChunks;
    std::uint16_t* tags;
    framework::Native::core::NativeHashMap<std::int32_t, std::int32_t> _componentIndexMapPtr;
    std::uint8_t* chunkFormater;
    framework::Native::core::NativeArrayFix<DisposeComponentData> _disposeComponentsPtr;
    std::uint8_t** delayAddChunks;
    ComponentType* sortedComponentTypes;
    std::uint16_t id;
    std::uint16_t entityCapacity;
    std::uint16_t entityCount;
    std::uint16_t unmanagedChunkSize;
    std::uint16_t delayEntityCount;
    std::uint16_t delayEntityCapacity;
    bool usingFlagMatch;
    bool needDisposeComponent;
};

struct ArchetypeChunk {
    static const ArchetypeChunk Null;
    static constexpr int ARCHETYPE_MAX_COUNT_PREDICT = 128;
    static constexpr int kMaxEntities = 0xFFFF;
    static constexpr int kMaxRecordSize = 0xFFFF;
    static constexpr int kMaxComponentTypes = 255;
    static constexpr int kDelayInitialCapacity = 64;
    static constexpr const char* kRightNotNull = "right is not null";
    static constexpr const char* kCanNotFindComponent = "can not find component ";
    // {0}: the archetype id.
    static constexpr const char* kEntityLimit = "archetype {0} is full: at most 65535 entities per archetype";
    // {0}: the record size asked for.
    static constexpr const char* kRecordLimit = "entity record of {0} bytes is beyond the limit of 65535 bytes";
    // {0}: the component type count.
    static constexpr const char* kTypeLimit = "{0} component types is beyond the limit of 255 per archetype";
    // {0}: the entity capacity asked for.
    static constexpr const char* kCapacityLimit = "archetype capacity {0} out of range: 0 to 65535 entities";
    // {0}: capacity, {1}: record size.
    static constexpr const char* kArrayLimit = "record array of {0} x {1} bytes is beyond 2^31 - 1 bytes";

    ChunkBuffer* _buffer = nullptr;

    constexpr ArchetypeChunk() = default;
    // A new chunk with its own copy of `feature`, id from the archetype counter; Init lays it out.
    explicit ArchetypeChunk(const ArchetypeFeature& feature);
    // Sorts the first `count` types (ComponentCompare), assigns their offsets and makes the record array of
    // `entityCapacity` slots and the template. Checks the limits first.
    void Init(const ComponentType* sortTypes, int count, int entityCapacity);
    // Removes every entity with its dispose objects (the cache is not touched), frees the chunk's blocks and
    // nulls the handle.
    void Dispose();

    // The sorted layout Init would make, with the limits checked; nothing is allocated.
    static std::vector<ComponentType> SortedLayout(const ComponentType* sortTypes, int count, int entityCapacity,
                                                   int& recordSize);

    // AddEntityToChunk and the entity's lookup entry.
    static EntityData AddEntity(Entity entity, ArchetypeChunk archetypeChunk, int& entityOffset);
    static int RemoveEneityWithOffset(Entity entity, int offset, ArchetypeChunk archetype, bool disposed);
    static int RemoveEntityInternal(Entity entity, ArchetypeChunk archetype, int chunkOffset, bool disposed);
    static EntityData GetEntityData(int entityIndex);
    static EntityData GetEntityData(int entityIndex, int& offset, ArchetypeChunk& archetype);
    static ArchetypeChunk GetEntityDataByIndex(int entityIndex, EntityData& data, int& chunkOffset);
    static void MarkRemove(EntityData data);
    static void ExecuteDelayEntityCreate();
    // Archetype counter back to 0; the lookup map and the pending-merge list disposed.
    static void DisposeAll();
    // std::runtime_error(kCanNotFindComponent + name) when tagOffset is 0xFFFF.
    static void ComponentTagCheck(int typeId, std::uint16_t tagOffset);
    // Live entities located by the lookup map (tests and diagnostics).
    static int LookupCount();

    EntityData AddEntityToChunk(Entity entity, int& chunkOffset);
    // Room for `count` more entities at chunk offsets entityCount() to entityCount() + count - 1, each a copy of
    // the template (index 0): array slots first, then delayed records carved from one temporary block, the
    // delayed list grown as `count` single additions would grow it. kEntityLimit before anything changes. No
    // cache or lookup entry is made: the caller writes each index and location. Returns the first offset.
    int AppendRecords(int count);
    // Removes the entities at `offsets` (each as located before the first removal, in removal order) as that
    // many single removals without dispose would, in one pass: every entity left ends in the slot swap-back
    // gives it, with its cache and lookup entries. The removed entities' entries are the caller's. Array
    // records only (no delayed records).
    void RemoveRecords(const int* offsets, int count);
    // The entity's location in the lookup map.
    static void SetLookup(int entityIndex, ArchetypeChunk archetype, int chunkOffset);
    // Destroys the entities at `offsets` (as for RemoveRecords) as that many RemoveEntityInternal calls with
    // dispose would: each one's dispose objects run in order, its cache and lookup entries go, and the others
    // end where swap-back leaves them. Array records only.
    void DestroyRecords(const int* offsets, int count);
    // Returns the index of the entity moved into chunkOffset, 0 when none.
    int RemoveEntityFromChunk(int chunkOffset, bool disposed, bool cleared);
    // The record at a chunk offset: array slot below entityCapacity, delayed record above.
    // Inline (Entity.h), as every miss of the entity cache ends here.
    EntityData GetArchetypeChunkData(int chunkOffset) const;
    // Entity `index`'s data with its offset in `at`: the record at `at` itself when it holds that entity
    // (entities made or touched in a row sit in neighbouring slots), else the entity cache's answer.
    // Inline (EntityCache.h).
    EntityData FindNear(int index, int& at) const;
    // The array slot only.
    EntityData LoopEntityData(int chunkOffset) const;
    std::uint8_t* RecordAt(int chunkOffset) const {
        const ChunkBuffer& b = *_buffer;
        if (chunkOffset < b.entityCapacity)
            return b.unmanagedChunks + static_cast<std::ptrdiff_t>(chunkOffset) * b.unmanagedChunkSize;
        return b.delayAddChunks[chunkOffset - b.entityCapacity];
    }
    void CombineDelayEntity();
    void AllocMoreChunks(int newCapacity);
    bool HasComponent(int typeId) const;
    // The offset of the type's block in the component area, or -1 when the archetype has no such type.
    int GetComponentOffset(int typeId) const;
    void SetUsingFlag() { _buffer->usingFlagMatch = true; }
    void TestEntityLoop() {}

    int id() const { return _buffer->id; }
    int unmanagedChunkSize() const { return _buffer->unmanagedChunkSize; }
    const ComponentType* sortTypes() const { return _buffer->sortedComponentTypes; }
    const ArchetypeFeature& feature() const { return _buffer->feature; }
    framework::Native::core::NativeHashMap<std::int32_t, std::int32_t> componentIndexMap() const {
        return _buffer->_componentIndexMapPtr;
    }
    int entityCount() const { return _buffer->entityCount; }
    int entityCapacity() const { return _buffer->entityCapacity; }
    int delayEntityCount() const { return _buffer->delayEntityCount; }
    bool hasDelayedRecords() const { return _buffer->delayAddChunks != nullptr; }
    const std::uint16_t* tags() const { return _buffer->tags; }
    bool usingFlagMatch() const { return _buffer->usingFlagMatch; }
    bool needDisposeComponent() const { return _buffer->needDisposeComponent; }
    std::uint8_t* records() const { return _buffer->unmanagedChunks; }
    std::uint8_t* chunkFormater() const { return _buffer->chunkFormater; }

    framework::Native::core::NativePtr ToPtr() const { return framework::Native::core::NativePtr(_buffer); }
    static ArchetypeChunk Convert(framework::Native::core::NativePtr ptr) {
        ArchetypeChunk chunk;
        chunk._buffer = ptr.ToPointer<ChunkBuffer>();
        return chunk;
    }

    bool Equals(const ArchetypeChunk& other) const { return _buffer == other._buffer; }
    friend bool operator==(const ArchetypeChunk& a, const ArchetypeChunk& b) { return a._buffer == b._buffer; }
    std::int32_t GetHashCode() const { return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(_buffer)); }
    // The null literal: `chunk == nullptr` (either order); a non-null EmptyClass raises kRightNotNull.
    friend bool operator==(const ArchetypeChunk& a, const EmptyClass* b) { return a.IsNullAgainst(b); }
    friend bool operator==(const ArchetypeChunk& a, std::nullptr_t) { return a._buffer == nullptr; }
    bool IsNull() const { return _buffer == nullptr; }

private:
    bool IsNullAgainst(const EmptyClass* b) const;
    // Runs the dispose object of each component in the dispose list on the record's data.
    void DisposeRecord(std::uint8_t* record) const;
    // Makes room for `extra` more delayed entries, grown as single additions grow the list: 64 first, doubled
    // while short, capped at the entity limit. The count is not moved.
    void ReserveDelayed(int extra);
    // Lists this chunk among those whose delayed records the next flush moves into the array.
    void ListAsDelayed();
};

inline constexpr ArchetypeChunk ArchetypeChunk::Null{};

struct EntityLookupData {
    ArchetypeChunk archetypeChunk;
    std::int32_t chunkOffset = 0;
};

// A walk over one chunk's array records.
struct ArchetypeChunkLoop {
    ArchetypeChunk _chunk;
    int EntityCount() const { return _chunk.entityCount(); }
    EntityData operator[](int index) const;
    friend bool operator==(const ArchetypeChunkLoop& a, const ArchetypeChunkLoop& b) { return a._chunk == b._chunk; }
    std::int32_t GetHashCode() const { return _chunk.GetHashCode(); }
};

} // namespace ECS
