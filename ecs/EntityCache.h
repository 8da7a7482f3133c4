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
    static void AddEntityToCache(int entityIndex, ArchetypeChunk archetype, int chunkOffset);
    static void RemoveEntityFromCache(int entityIndex);
    // A verified hit of the shared slot is answered inline; everything else (a miss, another thread, the cache
    // disabled) goes through FindEntityDataSlow.
    static EntityData FindEntityData(int entityIndex, int& entityOffset) {
        if (entityIndex >= 1 && enable && s_ways) {
            const LineSlot& slot = *GetSlot(entityIndex);
            const ChunkBuffer* chunk = slot.archetype._buffer;
            const int offset = slot.entityOffset;
            if (slot.entityIndex == entityIndex && chunk && offset >= 0 && offset < chunk->entityCount) {
                std::uint8_t* record = slot.archetype.RecordAt(offset);
                std::int32_t index;
                std::memcpy(&index, record, sizeof index);
                if (index == entityIndex) {
                    entityOffset = offset;
                    return EntityData(record, slot.archetype);
                }
            }
        }
        return FindEntityDataSlow(entityIndex, entityOffset);
    }
    static EntityData FindEntityDataSlow(int entityIndex, int& entityOffset);
    // -1 when not alive.
    static int FindEntityOffset(int entityIndex);
    // The index's shared slot (null before Init).
    static LineSlot* GetSlot(int entityIndex) {
        if (!s_ways || entityIndex < 0)
            return nullptr;
        return s_ways[entityIndex % WAY] + (entityIndex % LINE_COUNT) * LINE_SLOT_COUNT + entityIndex % LINE_SLOT_COUNT;
    }
    // The calling thread's own slot.
    static LineSlot& ThreadSlot();

private:
    // WAY pointers, each to LINE_COUNT x LINE_SLOT_COUNT slots; null before Init and after Dispose.
    static inline LineSlot** s_ways = nullptr;
};

} // namespace ECS
