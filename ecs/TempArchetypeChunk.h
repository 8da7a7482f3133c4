// ecs/TempArchetypeChunk.h
//
// TempArchetypeChunk — the scratch archetype entities are built and changed in: a growable scratch record
// (system allocator) with its own component set. Creating fills the scratch and copies it into the target
// chunk (CreateEnd); changing loads the entity's record (StartRefreshEntity), edits it and moves the entity to
// the archetype of the new set (RefreshEnd). One per creation context and per command buffer; bound to one
// entity between the start and the end.
// A component already present is not overwritten. A removed component's block stays in the scratch record
// with its clear byte set and is never copied; adding the type again reuses that block in place.
// Refused with an error naming the limit, the scratch unchanged: a type id of 640 or more, a tag index other
// than -1 or 0 to 31, a 256th block, a flag outside the 128 flags.
// Threads: the thread that owns the context (the main thread for the world's).
#pragma once
#include <cstdint>
#include <vector>

#include "ecs/ArchetypeFeature.h"
#include "ecs/ComponentType.h"
#include "ecs/EcsFwd.h"

namespace ECS {

class TempArchetypeChunk {
public:
    static constexpr int kInitialCapacity = 4096;
    static constexpr int kSortTypesLength = 42;
    static constexpr int kGrowStep = 1024;
    // {0}: the type id.
    static constexpr const char* kRemoveSortTypeMissing = "RemoveSortType can not find type={0}";

    TempArchetypeChunk();
    ~TempArchetypeChunk();
    TempArchetypeChunk(const TempArchetypeChunk&) = delete;
    TempArchetypeChunk& operator=(const TempArchetypeChunk&) = delete;

    void Dispose();
    // Zeroes the used part of the scratch record and empties the component set.
    void Reset();
    void StartCreateEntity(Entity entity);
    EntityData CreateEnd(Entity entity, ArchetypeChunk archetype, int& entityOffset);
    void StartRefreshEntity(EntityData data);
    EntityData RefreshEnd(Entity entity, ArchetypeChunk archetype, int& newOffset, ArchetypeChunk& oldArchetype);
    // The same for an entity already located: `current` at `offset` (current null: not alive).
    EntityData RefreshEnd(Entity entity, EntityData current, int offset, ArchetypeChunk archetype, int& newOffset,
                          ArchetypeChunk& oldArchetype);
    // `block`: an 8-byte header (type id, size) and the data.
    void AddUnmanagedComponent(const std::uint8_t* block, int tagIndex, bool needDispose);
    // The same from an id, a size and the data bytes.
    void AddComponent(int typeId, int size, const void* data, int tagIndex, bool needDispose);
    void RemoveComponent(const ComponentType& componentType);
    void AddFlag(int flag);
    void RemoveFlag(int flag);
    void SyncData(EntityData data);
    void AllocUnmanagedChunk(int size);
    void AllocMoreSortedTypes(int typeCount);
    void AddSortType(const ComponentType& ct, int len) {
        if (static_cast<std::size_t>(len) >= _sortTypes.size())
            AllocMoreSortedTypes(len + 1);
        _sortTypes[static_cast<std::size_t>(len)] = ct;
    }
    // Moves the last entry into the type's place and returns the type's offset; kRemoveSortTypeMissing when
    // the type is missing or its offset negative.
    int RemoveSortType(int typeId, int len);

    const ArchetypeFeature& feature() const { return _feature; }
    const ComponentType* sortTypes() const { return _sortTypes.data(); }
    std::uint8_t* unmanagedChunk() const { return _unmanagedChunk; }
    int bindEntity() const { return _bindEntity; }
    int position() const { return _unmanagedComponentPosition; }

private:
    int FindClearedBlock(int typeId, int size) const;

    ArchetypeFeature _feature;
    std::vector<ComponentType> _sortTypes;
    std::uint8_t* _unmanagedChunk = nullptr;
    int _bindEntity = 0;
    // False while no block of the scratch can be cleared (a new entity until a component is removed), so
    // adding a component skips the search for one to reuse.
    bool _mayHaveClearedBlock = false;
    int _unmanagedChunkCapacity = kInitialCapacity;
    int _unmanagedComponentPosition = 0;
};

} // namespace ECS
