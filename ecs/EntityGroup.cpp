/*
 * Decides which archetype chunks hold entities that pass a group's flag filters, and remembers
 * single results so that unchanged entities are not tested again. A filter enters through
 * TryAddSystemFlagFilter2, which gives it a position in the group and an id in the process-wide
 * FlagFilterCache. SeedFilter then covers the entities that already exist, and MatchFlagAdd
 * handles pending entries as they arrive. Both add a chunk to the filter's map at its first
 * passing entity. Filters, ids and maps are parallel vectors, so one index must mean the same
 * filter in all three.
 */
#include "ecs/EntityGroup.h"

#include <algorithm>
#include <cstring>

#include "ecs/AccelHelper.h"
#include "ecs/Entity.h"
#include "ecs/UnmanagedChunk.h"
#include "platform/threading/ThreadPool.h"

namespace ECS {
namespace NC = framework::Native::core;

FlagFilter::FlagFilter(NC::AllocatorType type) : _andFlag(kWords, type), _notFlag(kWords, type) {}

void FlagFilter::AddFlag(int flagtype, MatchType matchType) {
    if (matchType == MatchType::And)
        _andFlag.Set(flagtype, true);
    else if (matchType == MatchType::Not)
        _notFlag.Set(flagtype, true);
}

// With And {3} and Not {5}, flags {3, 7} pass, {7} fails the first test and {3, 5} fails the
// second.
bool FlagFilter::MatchFlag(FlagType flag) const {
    if (!flag.Contains(_andFlag))
        return false;
    return !AccelHelper::BitmapContainsAnyOf(flag.arrayData(), _notFlag.GetDataPtr(),
                                             static_cast<std::uint32_t>(2 * _notFlag.Length()));
}

FlagFilter FlagFilter::Clone(NC::AllocatorType type) const {
    FlagFilter copy(type);
    _andFlag.CopyTo(copy._andFlag);
    _notFlag.CopyTo(copy._notFlag);
    return copy;
}

void FlagFilter::Dispose() {
    if (_andFlag.isAllocated())
        _andFlag.Dispose();
    if (_notFlag.isAllocated())
        _notFlag.Dispose();
    // Back to the default state, so isEmpty() holds and a second Dispose does nothing.
    _andFlag = {};
    _notFlag = {};
}

std::int32_t FlagFilter::GetHashCode() const {
    // The sum is unsigned so that overflow wraps. It ignores order: swapping the two bitmaps gives
    // the same hash, so equality has to tell such filters apart.
    const std::uint32_t sum =
        static_cast<std::uint32_t>(_andFlag.GetHashCode()) + static_cast<std::uint32_t>(_notFlag.GetHashCode());
    return static_cast<std::int32_t>(sum * 1521134295u);
}

namespace {

struct CacheState {
    // The last id issued, which is also the number of pages EnsurePages fills up to.
    std::uint32_t uniqueIdIndex = 0;
    std::vector<std::pair<FlagFilter, std::uint32_t>> idMap; // own copies of the filters
    std::vector<std::unique_ptr<MatchCache[]>> pages;        // page u at u - 1
};

CacheState& Cache() {
    static CacheState state;
    return state;
}

void EnsurePages(CacheState& s) {
    // Growing the vector moves the owning pointers, not the arrays they own. New entries are
    // zeroed and so name entity 0, which no index from 1 up can hit.
    while (s.pages.size() < s.uniqueIdIndex)
        s.pages.push_back(std::make_unique<MatchCache[]>(FlagFilterCache::ONE_FLAG_CACHE_SIZE));
}

} // namespace

void FlagFilterCache::Init() {
    Dispose();
}

// Numbering restarts at 1, so ids and page pointers given out earlier must not be used afterwards:
// an old id finds no page, or the page of another filter.
void FlagFilterCache::Dispose() {
    CacheState& s = Cache();
    for (auto& entry : s.idMap)
        entry.first.Dispose();
    s.idMap.clear();
    s.pages.clear();
    s.uniqueIdIndex = 0;
}

void FlagFilterCache::CreateCache() {
    EnsurePages(Cache());
}

std::uint32_t FlagFilterCache::GetFlagFilterUniqueId(const FlagFilter& filter) {
    CacheState& s = Cache();
    for (const auto& entry : s.idMap)
        if (entry.first == filter)
            return entry.second;
    // Never 0: the counter wraps from the largest value back to 1.
    s.uniqueIdIndex = s.uniqueIdIndex == 0xFFFFFFFFu ? 1u : s.uniqueIdIndex + 1;
    // The cache keeps its own copy because the caller may dispose its filter while the id lives
    // on.
    s.idMap.emplace_back(filter.Clone(NC::AllocatorType::System), s.uniqueIdIndex);
    EnsurePages(s);
    return s.uniqueIdIndex;
}

MatchCache* FlagFilterCache::GetCachePage(std::uint32_t filterUniqueId) {
    CacheState& s = Cache();
    // Id 3 is page 2; id 0 is tested first because 0 - 1 would wrap to a huge index.
    if (filterUniqueId == 0 || filterUniqueId > s.pages.size())
        return nullptr;
    return s.pages[filterUniqueId - 1].get();
}

std::uint32_t FlagFilterCache::maxFlagFilterCount() {
    return Cache().uniqueIdIndex;
}

int ECSJobHelper::jobThreadCount() {
    return Platform::ThreadPool::WorkerCount();
}

int ECSJobHelper::BatchSize(int count, int divisor) {
    // Division rounds down: 100 items over 8 workers give 12, and 5 over 8 give 0, raised to 1.
    // Without workers everything forms one batch.
    return divisor <= 0 ? std::max(1, count) : std::max(1, count / divisor);
}

EntityGroup::EntityGroup(std::int16_t id, const ArchetypeFilter& filter) {
    _buffer = new EntityGroupBuffer();
    _buffer->id = id;
    _buffer->archetypeRequirementFilter =
        ArchetypeFilter(ComponentType::COMPONENT_BITMAP_MAX_LENGTH, NC::AllocatorType::Persistent);
    filter.CopyTo(_buffer->archetypeRequirementFilter);
    _buffer->matchedArchetypes.reserve(kMatchedCapacity);
    _buffer->created = true;
}

// Clears the pointer in this handle alone; other copies of the handle still point at the deleted
// buffer and must not be used.
void EntityGroup::Dispose() {
    if (!_buffer)
        return;
    _buffer->archetypeRequirementFilter.Dispose();
    for (FlagFilter& f : _buffer->systemFlagFilters)
        f.Dispose();
    for (ArchetypeIndexMap& m : _buffer->matchedFlagtypes2)
        m.Dispose();
    delete _buffer;
    _buffer = nullptr;
}

int EntityGroup::TryAddSystemFlagFilter2(const FlagFilter& inputFilter, std::uint32_t& uniqueId) {
    uniqueId = 0;
    EntityGroupBuffer& b = *_buffer;
    // The first filter switches the group to flag matching, so the reserves happen once and groups
    // without filters skip them.
    if (!b.enableFlag) {
        b.enableFlag = true;
        b.systemFlagFilters.reserve(kFilterCapacity);
        b.matchedFlagtypes2.reserve(kFilterCapacity);
        b.filterUniqueIds.reserve(kFilterCapacity);
    }
    for (std::size_t i = 0; i < b.systemFlagFilters.size(); ++i) {
        if (b.systemFlagFilters[i] == inputFilter) {
            uniqueId = b.filterUniqueIds[i];
            return static_cast<int>(i);
        }
    }
    // Filter, id and map are appended together to keep the three vectors in step. The map starts
    // empty, so chunks with existing entities appear in it after SeedFilter.
    b.systemFlagFilters.push_back(inputFilter.Clone(NC::AllocatorType::Persistent));
    uniqueId = FlagFilterCache::GetFlagFilterUniqueId(inputFilter);
    b.filterUniqueIds.push_back(uniqueId);
    // Room for one entry per matched chunk, at least 64: 10 chunks give 64, 100 give 100.
    const int values = std::max(64, static_cast<int>(b.matchedArchetypes.size()));
    b.matchedFlagtypes2.emplace_back(128, values, NC::AllocatorType::Persistent);
    return static_cast<int>(b.systemFlagFilters.size()) - 1;
}

// Touches the flag maps alone; the chunk stays in matchedArchetypes.
void EntityGroup::RemoveEmptyArchetype(int archetypeId) {
    bool swapped = false;
    for (ArchetypeIndexMap& m : _buffer->matchedFlagtypes2)
        m.Remove(archetypeId, swapped);
}

NC::NativeArray<ArchetypeChunkLoop> EntityGroup::GetAllMatchChunkTemp(int& len) const {
    len = static_cast<int>(_buffer->matchedArchetypes.size());
    NC::NativeArray<ArchetypeChunkLoop> loops(len, NC::AllocatorType::Temp); // length 0: the empty array
    for (int i = 0; i < len; ++i)
        loops[i] = ArchetypeChunkLoop{_buffer->matchedArchetypes[i]};
    return loops;
}

void EntityGroup::SeedFilter(int filterIndex) {
    EntityGroupBuffer& b = *_buffer;
    const FlagFilter& filter = b.systemFlagFilters[filterIndex];
    ArchetypeIndexMap& map = b.matchedFlagtypes2[filterIndex];
    for (ArchetypeChunk chunk : b.matchedArchetypes) {
        if (map.Contains(chunk.id()))
            continue;
        chunk.CombineDelayEntity();
        // Read after CombineDelayEntity, so the scan covers the chunk as that call leaves it.
        const int count = chunk.entityCount();
        for (int i = 0; i < count; ++i) {
            std::uint8_t* record = chunk.RecordAt(i);
            if (filter.MatchFlag(FlagType(UnmanagedChunk::GetflagMap(record)))) {
                // The id is narrowed to 16 bits here, so archetype ids must stay below 65536.
                map.Add(static_cast<std::uint16_t>(chunk.id()), chunk);
                // One passing entity is enough, as the map records chunks and not entities.
                break;
            }
        }
    }
}

void EntityGroup::MatchFlagAdd(ArchetypeEntityFlagMap& flagMap, bool useJob) {
    EntityGroupBuffer& b = *_buffer;
    const int chunks = flagMap.archetypes.Count();
    for (std::size_t f = 0; f < b.systemFlagFilters.size(); ++f) {
        const FlagFilter& filter = b.systemFlagFilters[f];
        ArchetypeIndexMap& map = b.matchedFlagtypes2[f];
        MatchCache* page = FlagFilterCache::GetCachePage(b.filterUniqueIds[f]);
        for (int c = 0; c < chunks; ++c) {
            const ArchetypeChunk chunk = flagMap.archetypes[c];
            // Already listed for this filter, so its entries cannot change the answer.
            if (map.Contains(chunk.id()))
                continue;
            const SimpleList entries = flagMap.EntriesAt(c);
            const int n = entries.Count();
            for (int e = 0; e < n; ++e) {
                const FlagMatchData entry = entries.Get<FlagMatchData>(e);
                // Entities 5 and 133 both use entry 5; the later one overwrites the earlier, which
                // costs a new test and never a wrong result, since Hit compares the entity.
                MatchCache& cached = page[entry.entity % FlagFilterCache::ONE_FLAG_CACHE_SIZE];
                // The same entity with the same flag version means that the stored result still
                // holds. A change of flags must therefore come with a new version.
                if (!cached.Hit(entry.entity, entry.flagVersion)) {
                    const bool match = filter.MatchFlag(entry.flagType);
                    // Equal filters in different groups share one page, so jobs working on
                    // separate groups would otherwise write the same entries at once.
                    if (!useJob)
                        cached.Store(entry.flagVersion, entry.entity,
                                     match ? MatchResult::Matched : MatchResult::NotMatch);
                    if (!match)
                        continue;
                } else if (cached.result() != MatchResult::Matched) {
                    continue;
                }
                // Reached by a fresh match and by a cached one; the break then leaves this chunk's
                // remaining entries untested.
                map.Add(static_cast<std::uint16_t>(chunk.id()), chunk);
                break;
            }
        }
    }
    // Emptied after the outer loop because every filter walks the same pending entries.
    for (int c = 0; c < flagMap.matchingFlagtypes.Count(); ++c) {
        SimpleList list = flagMap.matchingFlagtypes[c];
        list.Clear();
    }
    flagMap.Clear();
}

} // namespace ECS
