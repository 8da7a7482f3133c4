// ecs/systems/SystemGroup.h
//
// SystemGroup — a system that updates a list of child systems, made by a creation callback registered per group
// type (SystemGroupUtil). Children added with re-sorting are ordered by their UpdateBefore/UpdateAfter
// attributes, ties by full type name (OriginSort), or, with UseBatchUpdate, cut into batches of systems sharing
// an entity group and flag filter (BatchSort). A child that throws is logged ("SystemGroup Error:" + its text)
// and the next one runs. Systems on a dependency cycle are left out of the sorted list, with an error naming
// them; a sort that fails keeps the old list and stays dirty, so no system vanishes.
// Heap — a binary min-heap from index 1 (checks on insert/peek/extract only with debug checks on).
// Threads: main thread.
#pragma once
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "ecs/systems/SystemBase.h"

namespace ECS {

class SystemGroup;

struct BatchedSystems {
    std::vector<SystemBase*> Systems;
};

struct SysAndDep {
    SystemBase* system = nullptr;
    std::vector<const Platform::Reflection::Type*> updateBefore;
    int nAfter = 0;
};

struct TypeHeapElement {
    std::string typeName;
    int unsortedIndex = 0;
    // The default string order (locale-aware collation of the platform), on the name alone.
    int CompareTo(const TypeHeapElement& other) const;
};

// Debug checks of the heap (the logging facade's debug switch).
bool HeapDebugChecks();
void SetHeapDebugChecks(bool on);

template <class T> class Heap {
public:
    static constexpr int BaseIndex = 1;
    explicit Heap(int capacity) : _elements(static_cast<std::size_t>(capacity) + 1), _capacity(capacity) {}
    bool Empty() const { return _size <= 0; }
    void Insert(T e) {
        if (HeapDebugChecks() && _size >= _capacity)
            throw std::logic_error("Attempted to Insert() to a full heap.");
        int i = BaseIndex + _size++;
        while (i > BaseIndex) {
            const int parent = i / 2;
            if (e.CompareTo(_elements[parent]) > 0)
                break;
            _elements[i] = std::move(_elements[parent]);
            i = parent;
        }
        _elements[i] = std::move(e);
    }
    const T& Peek() const {
        if (HeapDebugChecks() && Empty())
            throw std::logic_error("Attempted to Peek() an empty heap.");
        return _elements[BaseIndex];
    }
    T Extract() {
        if (HeapDebugChecks() && Empty())
            throw std::logic_error("Attempted to Extract() from an empty heap.");
        T top = std::move(_elements[BaseIndex]);
        T last = std::move(_elements[BaseIndex + --_size]);
        int i = BaseIndex;
        for (;;) {
            int child = i * 2;
            if (child > _size)
                break;
            if (child + 1 <= _size && _elements[child + 1].CompareTo(_elements[child]) < 0)
                ++child;
            if (last.CompareTo(_elements[child]) < 0)
                break;
            _elements[i] = std::move(_elements[child]);
            i = child;
        }
        if (_size > 0)
            _elements[i] = std::move(last);
        return top;
    }

private:
    std::vector<T> _elements;
    int _size = 0;
    int _capacity = 0;
};

class CircularSystemDependencyException : public std::runtime_error {
public:
    explicit CircularSystemDependencyException(std::vector<SystemBase*> chain);
    std::vector<SystemBase*> Chain;

private:
    static std::string Message(const std::vector<SystemBase*>& chain);
};

using CreateSystemsDelegate = std::function<void(SystemGroup&)>;

class SystemGroupUtil {
public:
    static void SetCreateSystems(std::unordered_map<const Platform::Reflection::Type*, CreateSystemsDelegate> map);
    static void CreateSystems(SystemGroup& group);
};

class SystemGroup : public SystemBase {
public:
    static constexpr const char* kGroupError = "SystemGroup Error:";
    // {0}: the group's type.
    static constexpr const char* kOwnList = "Can't add {0} to its own update list";
    static constexpr const char* kCycle = "systems left out of the update order, on a dependency cycle: ";
    static constexpr const char* kBeforeIndex = "Bug in SortSystemUpdateList(), beforeIndex < 0";
    static constexpr const char* kNAfter = "Bug in SortSystemUpdateList(), nAfter <= 0";
    static inline bool UseBatchUpdate = false;

    SystemGroup();

    void AutoAddSystemToUpdateList();
    void AddSystemToUpdateList(SystemBase* sys, bool reSortSystems);
    const std::vector<SystemBase*>& Systems() const { return m_systemsToUpdate; }
    const std::vector<BatchedSystems>& BatchedSystemsToUpdate() const { return m_BatchedSystemsToUpdate; }
    bool sortDirty() const { return m_systemSortDirty; }
    virtual void SortSystemUpdateList();

    // All attributes of kind A on the system type, inherited ones included.
    template <class A> static std::vector<const A*> GetSystemAttributes(const Platform::Reflection::Type& systemType) {
        return systemType.GetCustomAttributes<A>(true);
    }

protected:
    void OnUpdate(float curTime) override;
    void CreateSystem() override;
    void OnDestroySystem() override;

    bool m_systemSortDirty = false;
    std::vector<SystemBase*> m_systemsToUpdate;
    std::vector<BatchedSystems> m_BatchedSystemsToUpdate;

private:
    void EnsureLookup(const std::vector<SysAndDep>& sortArray);
    void OriginSort(std::vector<SysAndDep>& sortArray);
    void BatchSort(std::vector<SysAndDep>& sortArray);
    int Successor(const Platform::Reflection::Type* type, std::vector<SysAndDep>& sortArray);
    std::unordered_map<const Platform::Reflection::Type*, int> lookupDictionary;
    bool lookupMade = false;
};

} // namespace ECS
