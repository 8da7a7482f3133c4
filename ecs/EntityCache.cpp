#include "ecs/EntityCache.h"

#include <thread>

#include "ecs/Entity.h"
#include "ecs/UnmanagedChunk.h"
#include "native/core/memory/AllocatorManager.h"

namespace ECS {
namespace NC = framework::Native::core;
namespace {

constexpr int kWaySlots = EntityCache::LINE_COUNT * EntityCache::LINE_SLOT_COUNT;

struct CacheState {
    std::thread::id _mainThread;
    // Raised by every Init and Dispose; the main thread holds the current value in t_mainOf.
    std::uint32_t generation = 0;
    bool threadLocalMade = false;
};

CacheState g_state;

CacheState& state() {
    return g_state;
}

// The calling thread's own slot; a thread's first value is (0, -1, null).
thread_local EntityCache::LineSlot t_slot;
// The generation of the cache whose Init ran on this thread: a miss asks this instead of the thread id, which
// is a call.
thread_local std::uint32_t t_mainOf = 0;

} // namespace

bool EntityCache::enable = true;

void EntityCache::Init() {
    CacheState& s = state();
    if (s_ways)
        return;
    s._mainThread = std::this_thread::get_id();
    t_mainOf = ++s.generation;
    s_ways = NC::AllocatorManager::AllocArray<LineSlot*>(WAY, NC::AllocatorType::System, true);
    for (int w = 0; w < WAY; ++w)
        s_way[w] = s_ways[w] = NC::AllocatorManager::AllocArray<LineSlot>(kWaySlots, NC::AllocatorType::System, true);
    s.threadLocalMade = true;
}

void EntityCache::Dispose() {
    CacheState& s = state();
    if (!s.threadLocalMade)
        return;
    s._mainThread = std::thread::id();
    ++s.generation;
    for (int w = 0; w < WAY; ++w) {
        NC::AllocatorManager::Free(s_ways[w]);
        s_way[w] = nullptr;
    }
    NC::AllocatorManager::Free(s_ways);
    s_ways = nullptr;
    s.threadLocalMade = false;
    t_slot = LineSlot{};
}

bool EntityCache::IsInitialised() {
    return s_ways != nullptr;
}

EntityCache::LineSlot& EntityCache::ThreadSlot() {
    return t_slot;
}

EntityData EntityCache::FindEntityDataSlow(int entityIndex, int& entityOffset) {
    // FindEntityData comes here only without the cache; called directly with it, the cached path serves.
    if (entityIndex >= 1 && enable && s_ways)
        return FindEntityData(entityIndex, entityOffset);
    entityOffset = -1;
    if (entityIndex < 1)
        return EntityData::Null;
    ArchetypeChunk archetype;
    int offset = -1;
    const EntityData data = ArchetypeChunk::GetEntityData(entityIndex, offset, archetype);
    if (!data.IsNull())
        entityOffset = offset;
    return data;
}

EntityData EntityCache::FindEntityDataMiss(LineSlot& slot, int entityIndex, int& entityOffset) {
    entityOffset = -1;
    const bool mainThread = t_mainOf == state().generation;
    if (!mainThread) {
        EntityData data;
        if (Verified(t_slot, entityIndex, data)) {
            entityOffset = t_slot.entityOffset;
            return data;
        }
        if (t_slot.entityIndex == entityIndex)
            t_slot.entityIndex = 0; // stale: repaired below or left empty
    }
    ArchetypeChunk archetype;
    int offset = -1;
    const EntityData data = ArchetypeChunk::GetEntityData(entityIndex, offset, archetype);
    if (data.IsNull())
        return EntityData::Null;
    entityOffset = offset;
    (mainThread ? slot : t_slot) = LineSlot{entityIndex, offset, archetype};
    return data;
}

int EntityCache::FindEntityOffset(int entityIndex) {
    int offset = -1;
    FindEntityData(entityIndex, offset);
    return offset;
}

} // namespace ECS
