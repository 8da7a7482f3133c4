/*
 * Keeps two sparse maps from archetype id to a position in a packed list: a 16-bit slot per id
 * holds the position, or -1 when the id is absent. Adding an unseen id appends its archetype and
 * records the position, after growing the slot array if the id lies past its end. The index map
 * reaches both parts through one heap record shared by copies of the handle, while the flag map
 * holds its containers directly and pairs each position with a list of changed entities.
 */
#include "ecs/ArchetypeIndexMap.h"

#include <algorithm>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/memory/AllocatorManager.h"

namespace ECS {
namespace NC = framework::Native::core;

ArchetypeIndexMap::ArchetypeIndexMap(int keyCapacity, int valueCapacity, NC::AllocatorType type) {
    _buffer = NC::AllocatorManager::Alloc<NativeMapListPtr>(type, true);
    SimpleArray keys(static_cast<int>(sizeof(std::int16_t)), keyCapacity, type);
    // Position 0 is a valid entry, so a free slot has to be -1 and zeroed memory would not do.
    std::fill_n(keys.GetArray<std::int16_t>(), keyCapacity, std::int16_t{-1});
    _buffer->listPtr = keys.ToPointer();
    _buffer->mapPtr = NC::NativeArrayFix<ArchetypeChunk>(valueCapacity, type).ToPtr().ToPointer();
}

NC::NativeArrayFix<ArchetypeChunk> ArchetypeIndexMap::archetypes() const {
    return NC::NativeArrayFix<ArchetypeChunk>::ConvertFrom(NC::NativePtr(_buffer->mapPtr));
}

// The key must be the value's own id(): Remove finds the slot of a moved archetype through that
// id. A key already present returns false and leaves the stored archetype as it was.
bool ArchetypeIndexMap::Add(std::uint16_t key, ArchetypeChunk value) {
    SimpleArray array = keys();
    const int old = array.Length();
    if (key >= old) {
        // By 32 at a time until the key fits: growing once could still leave it past the end.
        int length = old;
        // With 64 slots and key 100 the length goes 64, 96, 128, and slots 64 to 127 are then
        // filled with -1 while the first 64 keep their positions.
        while (key >= length)
            length += kGrowStep;
        array.Expand(length);
        std::fill_n(array.GetArray<std::int16_t>() + old, length - old, std::int16_t{-1});
        // Handles read the key array's address from the shared record, so the address after Expand
        // has to be stored back there.
        _buffer->listPtr = array.ToPointer();
    }
    std::int16_t* entries = array.GetArray<std::int16_t>();
    if (entries[key] != -1)
        return false;
    auto list = archetypes();
    entries[key] = static_cast<std::int16_t>(list.Count());
    list.Add(value);
    return true;
}

// Fills the hole with the last archetype, so list order is not kept. With ids 7, 3, 9 listed,
// removing 7 puts 9 at position 0, sets slot 9 to 0 and slot 7 to -1, and reports swaped.
bool ArchetypeIndexMap::Remove(int key, bool& swaped) {
    swaped = false;
    SimpleArray array = keys();
    if (key < 0 || key >= array.Length())
        return false;
    std::int16_t* entries = array.GetArray<std::int16_t>();
    const int i = entries[key];
    if (i == -1)
        return false;
    auto list = archetypes();
    // Read before the removal, while the last element is still in its old place.
    const int lastId = list[list.Count() - 1].id();
    if (list.RemoveAtSwapBack(i) != -1) {
        entries[lastId] = static_cast<std::int16_t>(i);
        swaped = true;
    }
    entries[key] = -1;
    return true;
}

bool ArchetypeIndexMap::Contains(int key) const {
    if (key < 0)
        return false;
    const SimpleArray array = keys();
    return key < array.Length() && array.GetArray<std::int16_t>()[key] != -1;
}

void ArchetypeIndexMap::SafeCheck() const {
    if (!_buffer || !_buffer->listPtr)
        throw NC::NativeNullReferenceException<ArchetypeIndexMap>(*this);
}

void ArchetypeIndexMap::Dispose() {
    if (!_buffer)
        return;
    SimpleArray array = keys();
    array.Dispose();
    // The list's address is read from the record, so the record is freed last.
    archetypes().Dispose();
    NC::AllocatorManager::Free(_buffer);
    _buffer = nullptr;
}

ArchetypeEntityFlagMap::ArchetypeEntityFlagMap(int archetypeMaxCount, int predictArchetypeCount)
    : _archetypeIds(archetypeMaxCount, NC::AllocatorType::System),
      archetypes(archetypeMaxCount, NC::AllocatorType::System),
      matchingFlagtypes(archetypeMaxCount, NC::AllocatorType::System) {
    for (int i = 0; i < archetypeMaxCount; ++i)
        _archetypeIds[i] = -1;
    // Lists made ahead spare the first archetypes an allocation in Add; later positions get theirs
    // on demand.
    for (int i = 0; i < predictArchetypeCount; ++i)
        matchingFlagtypes.Add(
            SimpleList(static_cast<int>(sizeof(FlagMatchData)), kListCapacity, NC::AllocatorType::System));
}

void ArchetypeEntityFlagMap::Add(std::uint16_t archetypeId, FlagType flagType, ArchetypeChunk archetypeChunk,
                                 int entityIndex, int flagVersion) {
    const int old = _archetypeIds.Length();
    if (archetypeId >= old) {
        int length = old;
        while (archetypeId >= length)
            length += kGrowStep;
        NC::NativeArray<std::int16_t> grown(length, NC::AllocatorType::System);
        for (int i = 0; i < length; ++i)
            grown[i] = i < old ? _archetypeIds[i] : std::int16_t{-1};
        // The old array is released only after its slots have been copied to the grown one.
        _archetypeIds.Dispose();
        _archetypeIds = grown;
    }
    int i = _archetypeIds[archetypeId];
    if (i == -1) {
        // The count before the append is the new archetype's position, and the same number selects
        // its entity list.
        i = archetypes.Count();
        archetypes.Add(archetypeChunk);
        if (i >= matchingFlagtypes.Count())
            matchingFlagtypes.Add(
                SimpleList(static_cast<int>(sizeof(FlagMatchData)), kListCapacity, NC::AllocatorType::System));
        _archetypeIds[archetypeId] = static_cast<std::int16_t>(i);
    }
    SimpleList list = matchingFlagtypes[i];
    if (list.Add(FlagMatchData{flagType, entityIndex, flagVersion}))
        matchingFlagtypes[i] = list; // the list moved when it grew
}

// Lists belong to positions, not to archetypes: after a Clear the first id added takes position 0
// and the list there, whichever archetype used it before.
void ArchetypeEntityFlagMap::Clear() {
    const int length = _archetypeIds.Length();
    for (int i = 0; i < length; ++i)
        _archetypeIds[i] = -1;
    archetypes.Clear();
}

void ArchetypeEntityFlagMap::Dispose() {
    if (_archetypeIds.isAllocated())
        _archetypeIds.Dispose();
    if (archetypes.isAllocated())
        archetypes.Dispose();
    if (matchingFlagtypes.isAllocated()) {
        const int count = matchingFlagtypes.Count();
        // Runs over the lists' own count, which can exceed the number of archetypes.
        for (int i = 0; i < count; ++i)
            matchingFlagtypes[i].Dispose();
        matchingFlagtypes.Dispose();
    }
    _archetypeIds = {};
    archetypes = {};
    matchingFlagtypes = {};
}

// Compares positions as well as presence: adding ids 4 then 9 gives slots 0 and 1, the reverse
// order 1 and 0, and the maps differ. The entity lists take no part.
bool ArchetypeEntityFlagMap::Equals(const ArchetypeEntityFlagMap& other) const {
    const bool mine = _archetypeIds.isAllocated();
    const bool theirs = other._archetypeIds.isAllocated();
    if (!mine || !theirs)
        return mine == theirs;
    const int length = _archetypeIds.Length();
    if (length != other._archetypeIds.Length())
        return false;
    for (int i = 0; i < length; ++i) {
        if (_archetypeIds[i] != other._archetypeIds[i])
            return false;
    }
    return true;
}

} // namespace ECS
