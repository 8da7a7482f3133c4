/*
 * Runs one system's update cycle: it tests whether the system is due, hands the matched entities
 * to OnEntityDataUpdate, plays back the queued commands and starts flag matching. CreateInstance
 * must come first, because it builds the entity group, the flag filter and the stopwatch that the
 * cycle reads. A system with a group is walked by flags when its filter holds any, otherwise by
 * components, and both walks share one loop that merges delayed records chunk by chunk. Flag
 * changes made during a walk go through the main-thread command buffer, which runs once the walk
 * has ended.
 */
#include "ecs/systems/SystemBase.h"

#include <climits>
#include <cstring>
#include <stdexcept>

#include "ecs/UnmanagedChunk.h"
#include "ecs/World.h"
#include "ecs/systems/SystemAttributes.h"
#include "ecs/systems/SystemCommandBuffer.h"
#include "platform/log/Log.h"
#include "platform/reflection/TypeRegistry.h"

namespace ECS {
namespace NC = framework::Native::core;

SystemBase::~SystemBase() {
    Dispose();
}

// One list serves every system. CreateInstance clears it, lets CreateSystem fill it through the
// Require calls, turns it into a group and clears it again. So component requirements count only
// inside CreateSystem, and creating another system from there would wipe the outer system's
// entries.
std::vector<ComponentType>& SystemBase::SharedTypeList() {
    static std::vector<ComponentType> list = [] {
        std::vector<ComponentType> v;
        v.reserve(kSharedTypeCapacity);
        return v;
    }();
    return list;
}

// typeid sees the dynamic type, so this names the derived system only once its constructor has
// finished. A class the registry does not know raises a logic error.
const Platform::Reflection::Type& SystemBase::GetType() const {
    const Platform::Reflection::Type* type = Platform::Reflection::TypeRegistry::Find(typeid(*this));
    if (!type)
        throw std::logic_error(std::string(kUnregistered) + typeid(*this).name());
    return *type;
}

// A std::exception ends the cycle where it was thrown and is logged. The next update time is then
// not moved on, so the next call with a later time tries again.
void SystemBase::Update(float curTime) {
    _currentTime = curTime;
    try {
        RunCycle(curTime);
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(kUpdateError) + e.what());
    }
}

void SystemBase::RunCycle(float curTime) {
    const bool grouped = !EntityGroupForTick.isEmpty();
    // The walk reads this group's flag maps, so the matching that fills them has to be finished
    // first.
    if (grouped && _useFlagFilter)
        m_World->CompleteMatchFlagJob(EntityGroupForTick.id());
    m_currentFrameIsRuning = m_NextUpdateTime < curTime ? 1 : 0;
    // The comparison is strict and the next time counts from the actual run. With an interval of
    // 0.5, a run at 10.0 sets 10.5; a call at 10.5 does nothing, one at 10.6 runs and sets 11.1.
    if (curTime > m_NextUpdateTime) {
        BeforeUpdate(curTime);
        if (!grouped) {
            if (!useJob)
                OnUpdate(curTime);
            AfterUpdate(curTime);
        } else {
            const bool timed = updateOptLimitTime >= 1 && _timer;
            // AfterUpdate depends on the result: a grouped system that handed out no entity skips
            // it, while an ungrouped one gets it on every due cycle.
            const bool handed = !m_systeFlagFilter.isEmpty() ? WalkFlags(timed) : WalkComponents(timed);
            if (handed)
                AfterUpdate(curTime);
        }
        m_NextUpdateTime = curTime + m_UpdateInterval;
    }
    // Outside the due test, so queued commands are played back even on calls where the system
    // itself does not run. Playback comes before the matching job starts, so the changes it makes
    // can be part of that batch.
    if (SystemCommandBuffer* buffer = SystemCommandBuffer::mainThreadBuffer())
        buffer->Execute(this);
    m_World->StartMatchFlagJob();
}

bool SystemBase::ComponentMatchLoop() {
    return WalkComponents(false);
}
bool SystemBase::ComponentMatchLoopOpt() {
    return WalkComponents(true);
}
bool SystemBase::FlagMatchLoop2() {
    return WalkFlags(false);
}
bool SystemBase::FlagMatchLoopOpt() {
    return WalkFlags(true);
}

// Exactly the limit still counts as within budget. Walk asks only after a whole chunk, so a chunk
// once started is always finished and the real time can exceed the limit.
bool SystemBase::OverBudget() {
    if (_timer->ElapsedMilliseconds() <= updateOptLimitTime)
        return false;
    _timer->Stop();
    return true;
}

namespace {

// The flag filter's test with its words read once per walk instead of once per entity. Same result as
// FlagFilter::MatchFlag: the record's flag length must equal the and-bitmap's, every and-bit must be set and no
// not-bit may be; filters wider than the record's two words keep the general test.
class WalkFlagTest {
public:
    explicit WalkFlagTest(const FlagFilter& filter) : _filter(filter) {
        // Any early return here leaves _fast false, and each record then goes through
        // FlagFilter::MatchFlag.
        if (!filter._andFlag.isAllocated() || !filter._notFlag.isAllocated())
            return;
        _andLength = filter._andFlag.Length();
        _notLength = filter._notFlag.Length();
        if (_andLength < 0 || _andLength > FlagFilter::kWords || _notLength < 0 || _notLength > FlagFilter::kWords)
            return;
        for (int w = 0; w < _andLength; ++w)
            _and[w] = static_cast<std::uint64_t>(filter._andFlag.GetDataPtr()[w]);
        for (int w = 0; w < _notLength; ++w)
            _not[w] = static_cast<std::uint64_t>(filter._notFlag.GetDataPtr()[w]);
        _fast = true;
    }

    bool operator()(std::uint8_t* record) const {
        std::uint8_t* flags = UnmanagedChunk::GetflagMap(record);
        if (!_fast)
            return _filter.MatchFlag(FlagType(flags));
        std::int32_t length;
        std::memcpy(&length, flags, sizeof length);
        if (length != _andLength)
            return false;
        std::uint64_t words[FlagFilter::kWords];
        std::memcpy(words, flags + FlagTypeBuffer::HEADER, sizeof words);
        std::uint64_t missing = 0;
        // Collects the required bits the record lacks. With required 0110 and record 0010, missing
        // becomes 0100 and the record is refused.
        for (int w = 0; w < _andLength; ++w)
            missing |= _and[w] & ~words[w];
        std::uint64_t excluded = 0;
        for (int w = 0; w < _notLength; ++w)
            excluded |= _not[w] & words[w];
        return missing == 0 && excluded == 0;
    }

private:
    const FlagFilter& _filter;
    bool _fast = false;
    int _andLength = 0;
    int _notLength = 0;
    std::uint64_t _and[FlagFilter::kWords] = {};
    std::uint64_t _not[FlagFilter::kWords] = {};
};

} // namespace

// Returns true when at least one entity reached OnEntityDataUpdate. The chunk count is fixed by
// the caller beforehand, so chunks matched during the walk wait for a later cycle.
template <class ChunkAt, class Pass>
bool SystemBase::Walk(bool timed, int chunkCount, ChunkAt chunkAt, Pass pass, bool skipEmpty) {
    if (timed)
        _timer->Restart();
    bool handed = false;
    const bool checkValid = ignoreInvalidateEntity;
    for (int c = 0; c < chunkCount; ++c) {
        ArchetypeChunk chunk = chunkAt(c);
        // The component walk visits the count it read before the merge, and skips an empty chunk.
        const int before = chunk.entityCount();
        if (skipEmpty && before == 0)
            continue;
        if (chunk.hasDelayedRecords()) {
            // The merge moves records a running matching job may be reading.
            m_World->CompleteMatchFlagJob(-1);
            chunk.CombineDelayEntity();
        }
        const int count = skipEmpty ? before : chunk.entityCount();
        // Merged records lie back to back: step through them instead of locating each one.
        const bool contiguous = !chunk.hasDelayedRecords();
        // Taken after the merge, since merging moves records. Pointer, stride and count are then
        // held for the whole chunk, so OnEntityDataUpdate must not move or remove records in it.
        // With a stride of 64, record 3 lies 192 bytes in.
        std::uint8_t* const records = chunk.records();
        const std::ptrdiff_t stride = chunk.unmanagedChunkSize();
        for (int i = 0; i < count; ++i) {
            std::uint8_t* at = contiguous ? records + i * stride : chunk.RecordAt(i);
            if (checkValid && !UnmanagedChunk::Validate(at))
                continue;
            if (!pass(at))
                continue;
            OnEntityDataUpdate(EntityData(at, chunk));
            handed = true;
        }
        if (timed && OverBudget())
            break;
    }
    return handed;
}

bool SystemBase::WalkComponents(bool timed) {
    // A job system is not walked here unless the walk is timed; the time limit takes precedence
    // over useJob.
    if (!timed && useJob)
        return false;
    const std::vector<ArchetypeChunk>& chunks = EntityGroupForTick.MatchedArchetypes();
    if (chunks.empty())
        return false;
    return Walk(
        timed, static_cast<int>(chunks.size()), [&](int c) { return chunks[c]; }, [](std::uint8_t*) { return true; },
        true);
}

bool SystemBase::WalkFlags(bool timed) {
    if (!timed && useJob)
        return false;
    const std::vector<ArchetypeIndexMap>& maps = EntityGroupForTick.MatchedFlagtypes2();
    // The index comes from RegisterFlagFilter and selects both the map of matching chunks and the
    // filter to test.
    if (_groupFlagIndex < 0 || _groupFlagIndex >= static_cast<int>(maps.size()))
        return false;
    const auto chunks = maps[_groupFlagIndex].archetypes();
    if (chunks.Count() == 0)
        return false;
    MatchCache* page = FlagFilterCache::GetCachePage(_groupFlagUniqueId);
    const WalkFlagTest test(EntityGroupForTick.SystemFlagFilters()[_groupFlagIndex]);
    auto pass = [page, &test](std::uint8_t* record) {
        const int index = UnmanagedChunk::Index(record);
        const int version = UnmanagedChunk::FlagVersion(record);
        // Entity indices are positive: the slot is the low bits, without the signed remainder's fix-up.
        MatchCache& cached =
            page[static_cast<std::uint32_t>(index) % static_cast<std::uint32_t>(FlagFilterCache::ONE_FLAG_CACHE_SIZE)];
        // The cached answer holds for one entity at one flag version. Entities whose indices
        // differ by a multiple of the page size share a slot, so a miss repeats the test and
        // overwrites the slot.
        if (cached.Hit(index, version))
            return cached.result() == MatchResult::Matched;
        const bool match = test(record);
        cached.Store(version, index, match ? MatchResult::Matched : MatchResult::NotMatch);
        return match;
    };
    return Walk(
        timed, chunks.Count(), [&](int c) { return chunks[c]; }, pass, false);
}

// The order matters: the filter must be fresh before CreateSystem adds flags to it, and the group
// must exist before the filter can be registered on it. Whether flags are used is settled here, so
// flag requirements also belong in CreateSystem. With flags but no component types there is no
// group, the filter is not registered, and the system runs through OnUpdate.
void SystemBase::CreateInstance(World* world, int createdOrder) {
    m_World = world;
    m_SystemCreatedOrder = createdOrder;
    SharedTypeList().clear();
    m_systeFlagFilter.Dispose();
    m_systeFlagFilter = FlagFilter(NC::AllocatorType::Persistent);
    CreateSystem();
    std::vector<ComponentType>& types = SharedTypeList();
    EntityGroupForTick = types.empty() ? EntityGroup() : world->GetEntityGroup(&types);
    types.clear();
    updateCount = 0;
    _useFlagFilter = !m_systeFlagFilter.isEmpty();
    if (!EntityGroupForTick.isEmpty() && _useFlagFilter)
        _groupFlagIndex = world->RegisterFlagFilter(EntityGroupForTick, m_systeFlagFilter, _groupFlagUniqueId);
    if (updateOptLimitTime > 0)
        _timer = std::make_unique<Platform::Stopwatch>();
    AfterCreateSystem();
}

void SystemBase::DestroyInstance() {
    OnDestroySystem();
    updateCount = 0;
}

void SystemBase::Dispose() {
    m_systeFlagFilter.Dispose();
}

// Truncates toward zero: 1.5 seconds gives 1500. At 3000000 seconds the product of 3000000000 no
// longer fits and gives INT_MIN.
int SystemBase::currentTimeMillion() const {
    const double v = static_cast<double>(_currentTime) * 1000.0;
    // Out of range (infinity, NaN) gives the smallest int32, as the processor's truncation does.
    if (!(v > static_cast<double>(INT_MIN) - 1.0 && v < static_cast<double>(INT_MAX) + 1.0))
        return INT_MIN;
    return static_cast<int>(v);
}

std::int32_t SystemBase::flagFilterHashCode() const {
    if (!_useFlagFilter || EntityGroupForTick.isEmpty())
        return 0;
    return m_systeFlagFilter.GetHashCode();
}

bool SystemBase::SystemFilterContainsFlagtype(int flagType) const {
    return _useFlagFilter && m_systeFlagFilter.Contains(flagType);
}

// Built on first use and then kept. Each group that is not skipped overwrites the name, so the
// last one wins: with groups Battle and GuideMain, the result starts with [System](Battle).
const std::string& SystemBase::ProfilerName() {
    if (!profilerName.empty())
        return profilerName;
    const Platform::Reflection::Type& type = GetType();
    const auto groups = type.GetCustomAttributes<UpdateInGroupAttribute>();
    if (groups.empty()) {
        profilerName = "(System)" + type.FullName();
    } else {
        for (const UpdateInGroupAttribute* group : groups) {
            const std::string& name = group->GroupType->Name();
            if (groups.size() >= 2 && name.find("Guide") != std::string::npos)
                continue;
            profilerName = "[System](" + name + ")" + type.FullName();
        }
    }
    debuggerName = type.Name();
    return profilerName;
}

bool SystemBase::HasFlag(Entity entity, int flag) const {
    const EntityData data = entity.TryCorrect();
    return !data.IsNull() && data.HasFlag(flag);
}

bool SystemBase::HasFlag(EntityData data, int flag) const {
    return !data.IsNull() && data.HasFlag(flag);
}

void SystemBase::RequireHaveFlag(int flagtype) {
    m_systeFlagFilter.AddFlag(flagtype, FlagFilter::MatchType::And);
}

void SystemBase::RequireNotHaveFlag(int flagtype) {
    m_systeFlagFilter.AddFlag(flagtype, FlagFilter::MatchType::Not);
}

// The id is narrowed to 16 bits, so it must lie within 0 to 65535; 65537 would become 1.
void SystemBase::RequireHaveComponent(int typeId) {
    ComponentType type;
    type.id = static_cast<std::uint16_t>(typeId);
    SharedTypeList().push_back(type);
}

void SystemBase::RequireNotHaveComponent(int typeId) {
    SharedTypeList().push_back(ComponentType::Subtractive(static_cast<std::uint16_t>(typeId)));
}

EntityGroup SystemBase::GetEntityGroup(ComponentType type) {
    return m_World->GetEntityGroup(type);
}

EntityGroup SystemBase::GetEntityGroup(const std::vector<ComponentType>* componentTypes) {
    return m_World->GetEntityGroup(componentTypes);
}

// Queued rather than applied at once, so records stay in place while a walk steps through them.
// The main-thread buffer must already exist; unlike RunCycle, these four methods do not test for
// it.
void SystemBase::AddFlag(Entity entity, int flag) {
    SystemCommandBuffer::mainThreadBuffer()->AddFlag(entity, flag);
}
void SystemBase::RemoveFlag(Entity entity, int flag) {
    SystemCommandBuffer::mainThreadBuffer()->RemoveFlag(entity, flag);
}
void SystemBase::AddFlag(EntityData entity, int flag) {
    SystemCommandBuffer::mainThreadBuffer()->AddFlag(entity, flag);
}
void SystemBase::RemoveFlag(EntityData entity, int flag) {
    SystemCommandBuffer::mainThreadBuffer()->RemoveFlag(entity, flag);
}

} // namespace ECS
