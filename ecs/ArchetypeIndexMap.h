// ecs/ArchetypeIndexMap.h
//
// ArchetypeIndexMap — the set of archetypes that matched one flag filter of a group, keyed by archetype id
// without hashing: a key array (SimpleArray of int16, one entry per id: the archetype's index in the list, -1
// when absent) and a growable list of the archetypes, swap-back on removal. One record pointer (the two-pointer
// record of NativeMapList). The key array grows by 32 entries at a time until the key fits.
// ArchetypeEntityFlagMap — one group's changed entities, collected per archetype until the next flag-matching
// run: an id array (int16 per archetype id), the archetypes, and per archetype a SimpleList of FlagMatchData
// kept and reused after Clear, so that steady-state matching allocates nothing. System allocator.
// Equality: the index map by record pointer; the flag map by the id arrays' elements (NativeArray equality is
// by address, so it is compared explicitly).
// Threads: written by one thread at a time (the main thread, or the one job index that owns the group).
#pragma once
#include <cstdint>

#include "ecs/ArchetypeChunk.h"
#include "ecs/FlagType.h"
#include "ecs/SimpleIntArraySet.h"
#include "ecs/SimpleList.h"
#include "native/core/containers/NativeArray.h"
#include "native/core/containers/NativeArrayFix.h"

namespace ECS {

struct ArchetypeIndexMap {
    static constexpr int kGrowStep = 32;

    NativeMapListPtr* _buffer = nullptr;

    ArchetypeIndexMap() = default;
    ArchetypeIndexMap(int keyCapacity, int valueCapacity, framework::Native::core::AllocatorType type);

    bool Add(std::uint16_t key, ArchetypeChunk value);
    bool Remove(int key, bool& swaped);
    bool Contains(int key) const;
    int Count() const { return archetypes().Count(); }
    int Capacity() const { return archetypes().Capacity(); }
    framework::Native::core::NativeArrayFix<ArchetypeChunk> archetypes() const;
    SimpleArray keys() const { return SimpleArray(static_cast<std::uint8_t*>(_buffer->listPtr)); }
    std::int16_t* _keys() const { return keys().GetArray<std::int16_t>(); }
    // NativeNullReferenceException naming this map when the record or its key array is missing.
    void SafeCheck() const;
    void Dispose();
    framework::Native::core::NativePtr ToPtr() const { return framework::Native::core::NativePtr(_buffer); }
    static ArchetypeIndexMap Convert(framework::Native::core::NativePtr ptr) {
        ArchetypeIndexMap map;
        map._buffer = ptr.ToPointer<NativeMapListPtr>();
        return map;
    }
    friend bool operator==(const ArchetypeIndexMap& a, const ArchetypeIndexMap& b) { return a._buffer == b._buffer; }
    std::int32_t GetHashCode() const { return detail::AddressHash(_buffer); }
};

struct FlagMatchData {
    FlagType flagType;
    std::int32_t entity = 0;
    std::int32_t flagVersion = 0;

    friend bool operator==(const FlagMatchData& a, const FlagMatchData& b) { return a.entity == b.entity; }
    std::int32_t GetHashCode() const { return entity; }
};
static_assert(sizeof(FlagMatchData) == 16);

struct ArchetypeEntityFlagMap {
    static constexpr int kGrowStep = 32;
    static constexpr int kListCapacity = 128;

    framework::Native::core::NativeArray<std::int16_t> _archetypeIds;
    framework::Native::core::NativeArrayFix<ArchetypeChunk> archetypes;
    framework::Native::core::NativeArrayFix<SimpleList> matchingFlagtypes;

    ArchetypeEntityFlagMap() = default;
    ArchetypeEntityFlagMap(int archetypeMaxCount, int predictArchetypeCount);

    void Add(std::uint16_t archetypeId, FlagType flagType, ArchetypeChunk archetypeChunk, int entityIndex,
             int flagVersion);
    void Clear();
    void Dispose();
    // The entries of the archetype at list index i.
    SimpleList EntriesAt(int i) const { return matchingFlagtypes[i]; }

    bool Equals(const ArchetypeEntityFlagMap& other) const;
    friend bool operator==(const ArchetypeEntityFlagMap& a, const ArchetypeEntityFlagMap& b) { return a.Equals(b); }
    std::int32_t GetHashCode() const { return _archetypeIds.GetHashCode(); }
};

} // namespace ECS
