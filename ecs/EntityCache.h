// ecs/EntityCache.h
//
// EntityCache — a set-associative cache of recent (index, offset, archetype) triples in front of the entity
// lookup map: 11 ways x 128 lines x 3 slots of 16 bytes (67,584 bytes, allocated once by Init). Index i has
// exactly one slot: line i % 128 of way i % 11, slot i % 3. Every hit is verified (the offset below the
// chunk's entity count, the record there starting with the index), so a slot overwritten or left stale only
// costs a miss.
// Threads: the shared slots are written only on the thread that ran Init (the main thread: chunk upkeep and
// its own lookups). Any other thread reads them and keeps one slot of its own (a thread-local), which it
// alone uses and repairs; it must not look up while the main thread changes chunks.
#pragma once
#include <cstdint>
#include <cstring>

#include "ecs/ArchetypeChunk.h"
#include "ecs/Entity.h"
#include "ecs/UnmanagedChunk.h"

namespace ECS {

class EntityCache {
public:
    static constexpr int WAY = 11;
    static constexpr int LINE_COUNT = 128;
    static constexpr int LINE_SLOT_COUNT = 3;

    struct LineSlot {
        std::int32_t entityIndex = 0;
        std::int32_t entityOffset = -1;
        ArchetypeChunk archetype;
    };
    static_assert(sizeof(LineSlot) == 16);

    // When false every lookup goes to the lookup map.
    static bool enable;

    static void Init();
    static void Dispose();
    static bool IsInitialised();
    // Inline: the chunk operations call both for every entity made, moved or removed.
    static void AddEntityToCache(int entityIndex, ArchetypeChunk archetype, int chunkOffset) {
        if (entityIndex > 0 && enable && s_ways)
            SlotOf(static_cast<unsigned>(entityIndex)) = LineSlot{entityIndex, chunkOffset, archetype};
    }
    static void RemoveEntityFromCache(int entityIndex) {
        if (entityIndex < 0 || !s_ways)
            return;
        LineSlot& slot = SlotOf(static_cast<unsigned>(entityIndex));
        if (slot.entityIndex == entityIndex)
            slot.entityIndex = 0;
    }
    // A verified hit of the shared slot is answered inline; a miss (and another thread) goes through
    // FindEntityDataMiss, a disabled or unmade cache through FindEntityDataSlow.
    static EntityData FindEntityData(int entityIndex, int& entityOffset) {
        if (entityIndex < 1 || !enable || !s_ways)
            return FindEntityDataSlow(entityIndex, entityOffset);
        LineSlot& slot = SlotOf(static_cast<unsigned>(entityIndex));
        EntityData data;
        if (Verified(slot, entityIndex, data)) {
            entityOffset = slot.entityOffset;
            return data;
        }
        return FindEntityDataMiss(slot, entityIndex, entityOffset);
    }
    static EntityData FindEntityDataSlow(int entityIndex, int& entityOffset);
    // -1 when not alive.
    static int FindEntityOffset(int entityIndex);
    // The index's shared slot (null before Init).
    static LineSlot* GetSlot(int entityIndex) {
        if (!s_ways || entityIndex < 0)
            return nullptr;
        return &SlotOf(static_cast<unsigned>(entityIndex));
    }
    // The calling thread's own slot.
    static LineSlot& ThreadSlot();

private:
    // Way (i mod 11), line (i mod 128), slot (i mod 3) of a made cache. Unsigned, as the index is never negative
    // here, so each modulo is a multiply and a shift; the way comes from s_way, one read fewer than through s_ways.
    static LineSlot& SlotOf(unsigned i) {
        return s_way[i % WAY][i % LINE_COUNT * LINE_SLOT_COUNT + i % LINE_SLOT_COUNT];
    }
    // The slot names the index at an offset below its chunk's entity count, and the record there starts with the
    // index.
    static bool Verified(const LineSlot& slot, int entityIndex, EntityData& data) {
        const ChunkBuffer* chunk = slot.archetype._buffer;
        const int offset = slot.entityOffset;
        if (slot.entityIndex != entityIndex || !chunk || offset < 0 || offset >= chunk->entityCount)
            return false;
        std::uint8_t* record = slot.archetype.RecordAt(offset);
        std::int32_t index;
        std::memcpy(&index, record, sizeof index);
        if (index != entityIndex)
            return false;
        data = EntityData(record, slot.archetype);
        return true;
    }
    // The lookup after the shared slot `slot` of entityIndex failed its check (cache enabled and made).
    static EntityData FindEntityDataMiss(LineSlot& slot, int entityIndex, int& entityOffset);

    // WAY pointers, each to LINE_COUNT x LINE_SLOT_COUNT slots; null before Init and after Dispose.
    static inline LineSlot** s_ways = nullptr;
    // A copy of the WAY pointers of s_ways in static storage (null before Init and after Dispose).
    static inline LineSlot* s_way[WAY] = {};
};

inline EntityData ArchetypeChunk::FindNear(int index, int& at) const {
    if (index > 0 && at < entityCount()) {
        std::uint8_t* const record = RecordAt(at);
        if (UnmanagedChunk::Index(record) == index)
            return EntityData(record, *this);
    }
    return EntityCache::FindEntityData(index, at);
}

} // namespace ECS
