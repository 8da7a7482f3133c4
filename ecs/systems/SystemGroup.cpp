/*
 * Fills, orders, updates and destroys the child list of a system group. AddSystemToUpdateList can
 * mark the list dirty, and the next OnUpdate then sorts it before running the children. The sort
 * turns the order attributes into successor lists and nAfter counts (edges still waiting);
 * OriginSort or BatchSort takes systems whose count is zero and lowers the counts of their
 * successors. lookupDictionary maps a type to its array position and holds for one sort. The
 * creation callbacks and the heap's debug switch are shared by the whole process.
 */
#include "ecs/systems/SystemGroup.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <unordered_set>

#include "ecs/World.h"
#include "ecs/systems/SystemAttributes.h"
#include "native/core/memory/CompositeFormat.h"
#include "platform/log/Log.h"

namespace ECS {
namespace NC = framework::Native::core;
using Platform::Reflection::Type;

namespace {

bool& DebugChecks() {
    static bool on = true;
    return on;
}

std::unordered_map<const Type*, CreateSystemsDelegate>& CreateMap() {
    static std::unordered_map<const Type*, CreateSystemsDelegate> map;
    return map;
}

bool SameKey(const SystemBase* a, const SystemBase* b) {
    return a->EntityGroupIndex() == b->EntityGroupIndex() && a->flagFilterHashCode() == b->flagFilterHashCode();
}

} // namespace

bool HeapDebugChecks() {
    return DebugChecks();
}

void SetHeapDebugChecks(bool on) {
    DebugChecks() = on;
}

int TypeHeapElement::CompareTo(const TypeHeapElement& other) const {
    // Ties follow the global locale's collation: under the classic locale "Z" comes before "a".
    const auto& collate = std::use_facet<std::collate<char>>(std::locale());
    return collate.compare(typeName.data(), typeName.data() + typeName.size(), other.typeName.data(),
                           other.typeName.data() + other.typeName.size());
}

// The base is initialized before the member, so Message reads the chain before it is moved into
// Chain.
CircularSystemDependencyException::CircularSystemDependencyException(std::vector<SystemBase*> chain)
    : std::runtime_error(Message(chain)), Chain(std::move(chain)) {}

std::string CircularSystemDependencyException::Message(const std::vector<SystemBase*>& chain) {
    std::string text = "The following systems form a circular dependency cycle (check their "
                       "[UpdateBefore]/[UpdateAfter] attributes):";
    for (const SystemBase* system : chain)
        text += "\n- " + system->GetType().Name();
    return text;
}

void SystemGroupUtil::SetCreateSystems(std::unordered_map<const Type*, CreateSystemsDelegate> map) {
    CreateMap() = std::move(map);
}

// Looks up the group's exact type, so a derived group needs its own entry. A missing entry or an
// empty callback creates nothing.
void SystemGroupUtil::CreateSystems(SystemGroup& group) {
    auto& map = CreateMap();
    auto it = map.find(&group.GetType());
    if (it != map.end() && it->second)
        it->second(group);
}

SystemGroup::SystemGroup() {
    m_bAlwaysUpdateSystem = true;
}

void SystemGroup::CreateSystem() {
    SystemGroupUtil::CreateSystems(*this);
}

void SystemGroup::AutoAddSystemToUpdateList() {
    SystemGroupUtil::CreateSystems(*this);
}

// Null, a child already listed and a child with an interval above 1000 are dropped silently
// (exactly 1000 is accepted). The group itself is refused, since OnUpdate would call itself
// without end. Without reSortSystems the dirty mark stays as it was.
void SystemGroup::AddSystemToUpdateList(SystemBase* sys, bool reSortSystems) {
    if (!sys)
        return;
    if (sys == this)
        throw std::invalid_argument(NC::Format(kOwnList, GetType().FullName()));
    if (std::find(m_systemsToUpdate.begin(), m_systemsToUpdate.end(), sys) != m_systemsToUpdate.end() ||
        sys->UpdateInterval() > 1000)
        return;
    m_systemsToUpdate.push_back(sys);
    if (reSortSystems)
        m_systemSortDirty = true;
}

void SystemGroup::OnUpdate(float curTime) {
    // Outside the try: an exception from the sort leaves OnUpdate before a child has run.
    if (m_systemSortDirty)
        SortSystemUpdateList();
    // By index, with the size read each turn, as a child's Update may append to this list and move
    // its storage; the appended child still runs in this pass.
    for (std::size_t i = 0; i < m_systemsToUpdate.size(); ++i) {
        try {
            m_systemsToUpdate[i]->Update(curTime);
        } catch (const std::exception& e) {
            Platform::Log::Error(std::string(kGroupError) + e.what());
        } catch (...) {
            Platform::Log::Error(std::string(kGroupError) + "unknown exception");
        }
    }
}

void SystemGroup::OnDestroySystem() {
    // Last to first. The list is cleared only afterwards because its pointers are handed to
    // DestroySystem, through which a child group destroys its own children in turn.
    for (std::size_t i = m_systemsToUpdate.size(); i-- > 0;)
        m_World->DestroySystem(m_systemsToUpdate[i]);
    m_systemsToUpdate.clear();
}

void SystemGroup::SortSystemUpdateList() {
    if (!m_systemSortDirty)
        return;
    lookupDictionary.clear();
    lookupMade = false;
    std::vector<SysAndDep> sortArray(m_systemsToUpdate.size());
    for (std::size_t i = 0; i < m_systemsToUpdate.size(); ++i) {
        sortArray[i].system = m_systemsToUpdate[i];
        // Nested groups are sorted first, each under its own dirty mark; an exception there leaves
        // this group dirty too.
        if (auto* child = dynamic_cast<SystemGroup*>(m_systemsToUpdate[i]))
            child->SortSystemUpdateList();
    }
    auto childOfType = [&](const Type* t) {
        for (const SysAndDep& e : sortArray)
            if (&e.system->GetType() == t)
                return true;
        return false;
    };
    // An attribute counts only if it names another system type present in this group. This also
    // guards indexOf, whose -1 for an absent type would index outside the array.
    auto skip = [&](const Type& own, const Type* t) {
        return !t || !t->IsSubclassOf(Platform::Reflection::TypeOf<SystemBase>()) || t == &own || !childOfType(t);
    };
    auto indexOf = [&](const Type* t) {
        EnsureLookup(sortArray);
        auto it = lookupDictionary.find(t);
        return it == lookupDictionary.end() ? -1 : it->second;
    };
    for (std::size_t i = 0; i < sortArray.size(); ++i) {
        const Type& own = sortArray[i].system->GetType();
        // Both attributes give the same edge, earlier to later. With B marked UpdateAfter A,
        // A.updateBefore gets B and B.nAfter becomes 1. If A is also marked UpdateBefore B, the
        // edge is stored and counted twice, and two decrements bring 2 back to 0.
        for (const UpdateBeforeAttribute* a : GetSystemAttributes<UpdateBeforeAttribute>(own)) {
            if (skip(own, a->SystemType))
                continue;
            sortArray[i].updateBefore.push_back(a->SystemType);
            ++sortArray[indexOf(a->SystemType)].nAfter;
        }
        for (const UpdateAfterAttribute* a : GetSystemAttributes<UpdateAfterAttribute>(own)) {
            if (skip(own, a->SystemType))
                continue;
            sortArray[indexOf(a->SystemType)].updateBefore.push_back(&own);
            ++sortArray[i].nAfter;
        }
    }
    // A sort that fails half way keeps the old list and the dirty mark: nothing vanishes.
    if (UseBatchUpdate)
        BatchSort(sortArray);
    else
        OriginSort(sortArray);
    m_systemSortDirty = false;
}

// The lookup is made from the array as it stands on first use: later duplicates win.
void SystemGroup::EnsureLookup(const std::vector<SysAndDep>& sortArray) {
    if (lookupMade)
        return;
    // Must run before a sort sets a system to null, since each one is dereferenced here.
    for (std::size_t i = 0; i < sortArray.size(); ++i)
        lookupDictionary[&sortArray[i].system->GetType()] = static_cast<int>(i);
    lookupMade = true;
}

// Checks that the successor's count can still be lowered; a throw ends the sort before the member
// lists are replaced.
int SystemGroup::Successor(const Type* type, std::vector<SysAndDep>& sortArray) {
    auto it = lookupDictionary.find(type);
    const int index = it == lookupDictionary.end() ? -1 : it->second;
    if (index < 0)
        throw std::logic_error(kBeforeIndex);
    if (sortArray[index].nAfter < 1)
        throw std::logic_error(kNAfter);
    return index;
}

// Takes free systems by smallest type name. Each enters the heap once, when its count is zero, so
// the array's size suffices as capacity.
void SystemGroup::OriginSort(std::vector<SysAndDep>& sortArray) {
    EnsureLookup(sortArray);
    Heap<TypeHeapElement> heap(static_cast<int>(sortArray.size()));
    std::vector<SystemBase*> sorted;
    sorted.reserve(sortArray.size());
    for (std::size_t i = 0; i < sortArray.size(); ++i)
        if (sortArray[i].nAfter == 0)
            heap.Insert({sortArray[i].system->GetType().FullName(), static_cast<int>(i)});
    while (!heap.Empty()) {
        const int index = heap.Extract().unsortedIndex;
        SysAndDep& element = sortArray[index];
        sorted.push_back(element.system);
        element.system = nullptr;
        for (const Type* t : element.updateBefore) {
            const int after = Successor(t, sortArray);
            if (--sortArray[after].nAfter == 0)
                heap.Insert({sortArray[after].system->GetType().FullName(), after});
        }
    }
    std::string cycle;
    // With A before B and B before A both counts stay at 1, so neither reaches the heap, nor does
    // a C that must follow A. All three are logged and drop out of m_systemsToUpdate.
    for (const SysAndDep& e : sortArray)
        if (e.system)
            cycle += (cycle.empty() ? "" : ", ") + e.system->GetType().FullName();
    if (!cycle.empty())
        Platform::Log::Error(kCycle + cycle);
    m_systemsToUpdate = std::move(sorted);
}

// Each turn emits the largest batch that can be formed now and frees the successors of its
// members. The result is stored at the end, so a throw keeps the previous batches.
void SystemGroup::BatchSort(std::vector<SysAndDep>& sortArray) {
    EnsureLookup(sortArray);
    std::vector<BatchedSystems> batches;
    std::vector<int> ready;
    for (std::size_t i = 0; i < sortArray.size(); ++i)
        if (sortArray[i].nAfter == 0)
            ready.push_back(static_cast<int>(i));
    // Puts equal keys side by side; the run building below relies on it, as it compares with the
    // last run only.
    auto sortReady = [&] {
        std::sort(ready.begin(), ready.end(), [&](int a, int b) {
            const SystemBase* x = sortArray[a].system;
            const SystemBase* y = sortArray[b].system;
            if (x->EntityGroupIndex() != y->EntityGroupIndex())
                return x->EntityGroupIndex() > y->EntityGroupIndex();
            return x->flagFilterHashCode() > y->flagFilterHashCode();
        });
    };
    sortReady();
    int repetitions = 0;
    while (!ready.empty()) {
        if (++repetitions > 1000)
            throw std::runtime_error("AAAAAAAAAAAAAAAAA");
        std::vector<std::vector<int>> runs;
        for (int index : ready) {
            const SystemBase* s = sortArray[index].system;
            if (!runs.empty() && s->EntityGroupIndex() != 0 && SameKey(sortArray[runs.back().back()].system, s))
                runs.back().push_back(index);
            else
                runs.push_back({index});
        }
        std::vector<int> best;
        for (const std::vector<int>& run : runs) {
            const SystemBase* key = sortArray[run.front()].system;
            std::vector<int> batch = run;
            std::unordered_set<int> inBatch(run.begin(), run.end());
            std::unordered_map<int, int> predecessors;
            std::vector<int> frontier = run;
            int steps = 0;
            for (;;) {
                if (++steps > 1000)
                    throw std::runtime_error("FFFFFFFFFFFFFFFF");
                std::vector<int> growth;
                for (int member : frontier) {
                    for (const Type* t : sortArray[member].updateBefore) {
                        const int s = Successor(t, sortArray);
                        const int seen = ++predecessors[s];
                        // nAfter counts the edges not yet emitted, predecessors those coming from
                        // this batch. If s waits on A and B (nAfter 2) and both are in the batch,
                        // seen reaches 2 and s may join; with B outside it stops at 1.
                        if (seen == sortArray[s].nAfter && !inBatch.count(s) && SameKey(sortArray[s].system, key)) {
                            growth.push_back(s);
                            inBatch.insert(s);
                        }
                    }
                }
                if (growth.empty())
                    break;
                batch.insert(batch.end(), growth.begin(), growth.end());
                frontier = std::move(growth);
            }
            if (batch.size() > best.size())
                best = std::move(batch);
        }
        BatchedSystems emitted;
        for (int member : best) {
            emitted.Systems.push_back(sortArray[member].system);
            // Erased before system becomes null, because sortReady dereferences what ready holds.
            // A member added by growth enters ready when its last predecessor is emitted, and
            // batch order puts those first.
            ready.erase(std::remove(ready.begin(), ready.end(), member), ready.end());
            const std::vector<const Type*> successors = sortArray[member].updateBefore;
            sortArray[member].system = nullptr;
            for (const Type* t : successors) {
                const int s = Successor(t, sortArray);
                if (--sortArray[s].nAfter == 0) {
                    ready.push_back(s);
                    sortReady();
                }
            }
        }
        batches.push_back(std::move(emitted));
    }
    m_BatchedSystemsToUpdate = std::move(batches);
}

} // namespace ECS

namespace ECS {

// Only the magnitude is tested, so negative intervals pass.
UpdateIntervalAttribute::UpdateIntervalAttribute(float interval, std::int32_t lvl) {
    // Approximate equality with zero, as the engine's float comparison has it.
    if (std::fabs(interval) < 1e-6f)
        throw ArgumentNullException("interval");
    data.Interval = interval;
    data.GraphicLevel = lvl;
}

} // namespace ECS
