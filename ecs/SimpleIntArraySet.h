// ecs/SimpleIntArraySet.h
//
// SimpleIntArraySet — a set of int32 by linear search over a growable native list (NativeArrayFix), held by
// the list's buffer pointer so that the handle is one pointer. Removal swaps the last key into the hole.
// NativeMapList<T> — a list with an index map (T -> its index) for O(1) membership and swap-back removal;
// one record pointer (list buffer, map buffer). T brings the key rules of NativeHashMap (Equals, GetHashCode).
// Both are freed by Dispose; copies share the memory. Threads: none of their own.
#pragma once
#include <cstdint>

#include "ecs/SimpleList.h"
#include "native/core/containers/NativeArrayFix.h"
#include "native/core/containers/NativeHashMap.h"
#include "native/core/memory/AllocatorManager.h"

namespace ECS {

struct SimpleIntArraySet {
    static constexpr const char* kName = "SimpleIntArraySet";

    std::uint8_t* _arrayPtr = nullptr;

    SimpleIntArraySet() = default;
    SimpleIntArraySet(int capacity, framework::Native::core::AllocatorType type);

    bool Add(int key);
    bool Remove(int key);
    bool Contains(int key) const;
    int Count() const { return List().Count(); }
    // NativeNullReferenceException naming this set when the list is not allocated.
    void SafeCheck() const;
    void Dispose();
    framework::Native::core::NativePtr ToPtr() const { return framework::Native::core::NativePtr(_arrayPtr); }
    void Convert(framework::Native::core::NativePtr ptr) { _arrayPtr = ptr.ToPointer(); }
    static SimpleIntArraySet ConvertFrom(framework::Native::core::NativePtr ptr) {
        SimpleIntArraySet set;
        set.Convert(ptr);
        return set;
    }
    friend bool operator==(const SimpleIntArraySet& a, const SimpleIntArraySet& b) {
        return a._arrayPtr == b._arrayPtr;
    }
    std::int32_t GetHashCode() const { return detail::AddressHash(_arrayPtr); }

private:
    framework::Native::core::NativeArrayFix<std::int32_t> List() const {
        return framework::Native::core::NativeArrayFix<std::int32_t>::ConvertFrom(ToPtr());
    }
};

// The record of a NativeMapList (and of ArchetypeIndexMap, which uses its two pointers its own way).
struct NativeMapListPtr {
    void* listPtr;
    void* mapPtr;
};

template <class T> struct NativeMapList {
    using List_t = framework::Native::core::NativeArrayFix<T>;
    using Map_t = framework::Native::core::NativeHashMap<T, std::int32_t>;

    NativeMapListPtr* _buffer = nullptr;

    NativeMapList() = default;
    NativeMapList(int capacity, framework::Native::core::AllocatorType type) {
        namespace NC = framework::Native::core;
        _buffer = NC::AllocatorManager::Alloc<NativeMapListPtr>(type, true);
        _buffer->mapPtr = Map_t(capacity, type).ToPtr().ToPointer();
        _buffer->listPtr = List_t(capacity, type).ToPtr().ToPointer();
    }

    bool IsCreated() const { return _buffer != nullptr; }
    List_t List() const { return List_t::ConvertFrom(framework::Native::core::NativePtr(_buffer->listPtr)); }
    Map_t Map() const { return Map_t::ConvertFrom(framework::Native::core::NativePtr(_buffer->mapPtr)); }
    int Count() const { return List().Count(); }
    int Capacity() const { return List().Capacity(); }
    T operator[](int index) const { return List()[index]; }

    // Nothing when t is present already.
    void Add(const T& t) {
        Map_t map = Map();
        List_t list = List();
        if (map.AddIfNot(t, list.Count()))
            list.Add(t);
    }
    // Returns whether the list is empty afterwards.
    bool Remove(const T& t) {
        Map_t map = Map();
        List_t list = List();
        std::int32_t index = -1;
        if (map.RemoveWith(t, index)) {
            list.RemoveAtSwapBack(index);
            if (index < list.Count())
                map[list[index]] = index;
        }
        return list.Count() == 0;
    }
    // Returns whether the list is empty afterwards.
    bool RemoveAt(int index) {
        Map_t map = Map();
        List_t list = List();
        const T t = list[index];
        list.RemoveAtSwapBack(index);
        if (list.Count() == 0) {
            map.Clear();
            return true;
        }
        map.Remove(t);
        if (index < list.Count())
            map[list[index]] = index;
        return false;
    }
    bool TryGetIndex(const T& key, int& index) const {
        std::int32_t found = -1;
        const bool has = Map().TryGetValueCopy(key, found);
        index = has ? found : -1;
        return has;
    }
    int IndexOf(const T& t) const {
        int index = -1;
        TryGetIndex(t, index);
        return index;
    }
    bool Has(const T& t) const { return Map().ContainsKey(t); }
    void Clear() {
        List().Clear();
        Map().Clear();
    }
    void Dispose() {
        if (!_buffer)
            return;
        List().Dispose();
        Map().Dispose();
        framework::Native::core::AllocatorManager::Free(_buffer);
        _buffer = nullptr;
    }
    framework::Native::core::NativePtr ToPtr() const { return framework::Native::core::NativePtr(_buffer); }
    void Convert(framework::Native::core::NativePtr ptr) { _buffer = ptr.ToPointer<NativeMapListPtr>(); }
    friend bool operator==(const NativeMapList& a, const NativeMapList& b) { return a._buffer == b._buffer; }
    std::int32_t GetHashCode() const { return detail::AddressHash(_buffer); }
};

} // namespace ECS
