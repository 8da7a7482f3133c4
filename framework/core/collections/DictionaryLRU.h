// framework/core/collections/DictionaryLRU.h
//
// DictionaryLRU<TKey, TValue> — the plain map-like least-recently-used cache: a fixed capacity, storing a new
// key into a full cache silently drops the least recently used entry. The asset manager keeps its
// bundle-name-to-path cache in one.
//
// Differences from a std map: storing (Set) or adding a key already present only uses the entry; the value
// stays as it was. Add and TryGetValue answer false for a missing (null) key (a null pointer or empty
// optional); Set, ContainsKey and Remove raise ArgumentNullException("key") for one.
// Cost: one hash look-up and a relink per operation; a full cache reuses the node it drops.
// Threads: one thread; nothing locks.
#pragma once
#include <functional>
#include <string>
#include <utility>

#include "framework/core/base/Exceptions.h"
#include "framework/core/collections/detail/LruIndex.h"

namespace Vorex::Core {

template <class TKey, class TValue, class Hash = std::hash<TKey>, class KeyEqual = std::equal_to<TKey>>
class DictionaryLRU {
    using Index = Collections::detail::LruIndex<TKey, TValue, Hash, KeyEqual>;
    using Node = typename Index::Node;

public:
    static constexpr const char* CapacityMessage = "The capacity of a cache must be at least 1.";

    // A capacity below 1 raises ArgumentOutOfRangeException("maxCapacity").
    explicit DictionaryLRU(int maxCapacity) : m_maxCapacity(maxCapacity) {
        if (maxCapacity < 1)
            throw Collections::ArgumentOutOfRangeException("maxCapacity", CapacityMessage);
    }

    int Count() const { return m_index.Count(); }

    // The indexer store. A present key is used and keeps its value; a new key goes in front, replacing the
    // least recently used entry when the cache is full (nothing is reported).
    void Set(const TKey& key, TValue value) {
        if (Node* node = m_index.Find(key)) {
            Use(node);
            return;
        }
        Store(key, std::move(value));
    }

    // Membership only; the entry is not used.
    bool ContainsKey(const TKey& key) const { return m_index.Contains(key); }

    // A missing key: false, nothing stored. A new key: stored as by Set, true. A present key: used, false.
    bool Add(const TKey& key, TValue value) {
        if (Collections::detail::IsNullKey(key))
            return false;
        if (Node* node = m_index.Find(key)) {
            Use(node);
            return false;
        }
        Store(key, std::move(value));
        return true;
    }

    // A hit: `value` gets the entry's value, the entry is used, true. Else (a missing key included) `value`
    // is TValue{} and false.
    bool TryGetValue(const TKey& key, TValue& value) {
        Node* node = Collections::detail::IsNullKey(key) ? nullptr : m_index.Find(key);
        if (!node) {
            value = TValue{};
            return false;
        }
        Use(node);
        value = node->second.value;
        return true;
    }

    // False when `key` is absent.
    bool Remove(const TKey& key) { return m_index.Erase(key); }

    void Clear() { m_index.Clear(); }

    // "[key:value]" per entry, most recently used first, nothing in between; empty for an empty cache.
    std::string ShowCache() const { return m_index.Show(); }

private:
    // `key` is absent.
    void Store(const TKey& key, TValue value) {
        if (m_index.Count() < m_maxCapacity)
            m_index.InsertFront(key, std::move(value));
        else
            m_index.ReplaceLast(key, std::move(value));
    }
    void Use(Node* node) {
        if (m_index.Count() > 1)
            m_index.MoveToFront(node);
    }

    int m_maxCapacity;
    Index m_index;
};

} // namespace Vorex::Core
