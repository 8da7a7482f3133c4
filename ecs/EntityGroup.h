// ecs/EntityGroup.h
//
// EntityGroup — the shared answer to one set of component requirements: the archetype chunks whose component
// set passes an archetype filter, and per distinct flag filter registered on it (in order, equal filters
// shared) a map of the chunks holding at least one entity that passes it, with the filter's unique id. A handle
// (one pointer) to an EntityGroupBuffer made by the world; equality and hash by id.
// FlagFilter — the flags an entity must have (_andFlag) and must not have (_notFlag), two bitmaps of 2 words
// (128 flags). Empty only when neither bitmap is allocated; a made filter without flags matches every entity.
// FlagFilterCache — one page of 128 MatchCache entries per filter unique id (ids from 1, equal filters one id),
// indexed by entity index mod 128. A page exists from the moment its id is issued, also after CreateCache, and
// pages never move, so a walk may keep a page pointer for its duration.
// MatchFlagAdd (the add step of flag matching) adds a pending chunk to each filter's map on its first matching
// entry; inline (useJob false) it also stores results in the cache, as a job it only reads the cache.
// Threads: main thread, except the world's jobs, each index touching only its own group.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ecs/ArchetypeFeature.h"
#include "ecs/ArchetypeIndexMap.h"
#include "ecs/EcsFwd.h"
#include "ecs/FlagType.h"
#include "native/core/containers/NativeArray.h"
#include "native/core/containers/NativeBitMap.h"

namespace ECS {

enum class MatchResult : std::int32_t { Default = 0, Matched = 1, NotMatch = 2 };

struct MatchCache {
    static constexpr int SIZE = 8;
    std::int32_t version = 0;
    std::int32_t _union = 0; // entity index in the low 28 bits, result in the high 4

    int entity() const { return _union & 0x0FFFFFFF; }
    MatchResult result() const { return static_cast<MatchResult>(static_cast<std::uint32_t>(_union) >> 28); }
    void Store(int flagVersion, int entityIndex, MatchResult r) {
        version = flagVersion;
        _union = static_cast<std::int32_t>((static_cast<std::uint32_t>(entityIndex) & 0x0FFFFFFFu) |
                                           (static_cast<std::uint32_t>(r) << 28));
    }
    bool Hit(int entityIndex, int flagVersion) const {
        return entity() == (entityIndex & 0x0FFFFFFF) && version == flagVersion;
    }
};
static_assert(sizeof(MatchCache) == MatchCache::SIZE);

struct FlagFilter {
    enum class MatchType { And = 1, Not = 2 };
    static constexpr int kWords = 2;

    framework::Native::core::NativeBitMap _andFlag;
    framework::Native::core::NativeBitMap _notFlag;

    FlagFilter() = default;
    explicit FlagFilter(framework::Native::core::AllocatorType type);

    void AddFlag(int flagtype, MatchType matchType);
    bool Contains(int flag) const { return _andFlag.Get(flag); }
    bool ContainsNot(int flag) const { return _notFlag.Get(flag); }
    // Every bit of _andFlag set in the entity's flags and none of _notFlag.
    bool MatchFlag(FlagType flag) const;
    bool isEmpty() const { return !_andFlag.isAllocated() && !_notFlag.isAllocated(); }
    // A filter of its own with the same bits.
    FlagFilter Clone(framework::Native::core::AllocatorType type) const;
    void Dispose();

    bool Equals(const FlagFilter& other) const {
        return _andFlag.Equals(other._andFlag) && _notFlag.Equals(other._notFlag);
    }
    friend bool operator==(const FlagFilter& a, const FlagFilter& b) { return a.Equals(b); }
    friend bool operator!=(const FlagFilter& a, const FlagFilter& b) { return !a.Equals(b); }
    std::int32_t GetHashCode() const;
};

class FlagFilterCache {
public:
    static constexpr int ONE_FLAG_CACHE_SIZE = 128;

    static void Init();
    static void Dispose();
    // Pages for every id issued so far (zero-filled); later ids get theirs when issued.
    static void CreateCache();
    static std::uint32_t GetFlagFilterUniqueId(const FlagFilter& filter);
    // Null for an id never issued.
    static MatchCache* GetCachePage(std::uint32_t filterUniqueId);
    static std::uint32_t maxFlagFilterCount();
};

struct ECSJobHelper {
    static constexpr int flagMatchGroupJobLimit = 18;
    static constexpr int flagRemoveGroupJobLimit = 32;
    static int jobThreadCount();
    // Batch size for a job over `count` indices: count / workers, at least 1 (the job system's floor).
    static int BatchSize(int count, int divisor);
};

struct EntityGroupBuffer {
    std::vector<FlagFilter> systemFlagFilters;
    std::vector<ArchetypeChunk> matchedArchetypes;
    std::vector<ArchetypeIndexMap> matchedFlagtypes2;
    std::vector<std::uint32_t> filterUniqueIds;
    ArchetypeFilter archetypeRequirementFilter;
    std::int16_t id = 0;
    bool created = false;
    bool enableFlag = false;
};

struct EntityGroup {
    static constexpr int kMatchedCapacity = 32;
    static constexpr int kFilterCapacity = 17;

    EntityGroupBuffer* _buffer = nullptr;

    EntityGroup() = default;
    EntityGroup(std::int16_t id, const ArchetypeFilter& filter);
    explicit EntityGroup(EntityGroupBuffer* buffer) : _buffer(buffer) {}
    void Dispose();

    EntityGroupBuffer* bufferPtr() const { return _buffer; }
    std::int16_t id() const { return _buffer ? _buffer->id : 0; }
    bool isEmpty() const { return !_buffer || !_buffer->created; }
    bool enableFlag() const { return _buffer && _buffer->enableFlag; }
    const ArchetypeFilter& archetypeRequirementFilter() const { return _buffer->archetypeRequirementFilter; }
    std::vector<ArchetypeChunk>& MatchedArchetypes() const { return _buffer->matchedArchetypes; }
    const std::vector<FlagFilter>& SystemFlagFilters() const { return _buffer->systemFlagFilters; }
    const std::vector<std::uint32_t>& SystemFlagFilterIds() const { return _buffer->filterUniqueIds; }
    const std::vector<ArchetypeIndexMap>& MatchedFlagtypes2() const { return _buffer->matchedFlagtypes2; }

    // The index of the filter equal to `inputFilter`, registered (a copy) when new; uniqueId its cache id.
    int TryAddSystemFlagFilter2(const FlagFilter& inputFilter, std::uint32_t& uniqueId);
    void RemoveEmptyArchetype(int archetypeId);
    // Every chunk that holds an entity passing filter `filterIndex` into that filter's map (a filter made after
    // the entities). The cache is not written.
    void SeedFilter(int filterIndex);
    // len = the matched chunk count; a loop per matched chunk, in order, from the temporary allocator (the
    // empty array when there is none).
    framework::Native::core::NativeArray<ArchetypeChunkLoop> GetAllMatchChunkTemp(int& len) const;
    // The add step for this group's pending entries; empties the flag map.
    void MatchFlagAdd(ArchetypeEntityFlagMap& archetypeFlagMap, bool useJob);

    friend bool operator==(const EntityGroup& a, const EntityGroup& b) { return a.id() == b.id(); }
    std::int32_t GetHashCode() const { return id(); }
};

} // namespace ECS
