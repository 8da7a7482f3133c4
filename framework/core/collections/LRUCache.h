// framework/core/collections/LRUCache.h
//
// LRUCache<TKey, TValue> — keeps at most MaxCapacity() entries; adding a new key to a full cache gives up the
// least recently used entry and hands its value back to the caller (the asset manager releases the bundle
// it gets back). Entries are "used" (made most recent) by TryGetValue and by Add of a key already present;
// ContainsKey only looks.
//
// Differences from a std map: Add never replaces the value of a present key; lowering the capacity gives
// nothing up at once (later additions of new keys each replace the least recently used entry, so Count()
// stays where it was until entries are removed); a missing (null) key, as a null pointer or empty
// optional, raises ArgumentNullException("key").
// Cost: every operation but Remove(filter), ShowCache and enumeration is one hash look-up and a relink; Locate
// then Add of the same key hash it once.
// Threads: one thread; nothing locks.
#pragma once
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "framework/core/base/Exceptions.h"
#include "framework/core/collections/detail/LruIndex.h"

namespace Vorex::Core {

template <class TKey, class TValue, class Hash = std::hash<TKey>, class KeyEqual = std::equal_to<TKey>> class LRUCache {
    using Index = Collections::detail::LruIndex<TKey, TValue, Hash, KeyEqual>;
    using Node = typename Index::Node;

public:
    static constexpr const char* CapacityMessage = "The capacity of a cache must be at least 1.";
    static constexpr const char* ModifiedMessage = "Collection was modified; enumeration operation may not execute.";

    // A capacity below 1 raises ArgumentOutOfRangeException("maxCapacity"): such a cache would have nothing
    // to give up when full.
    explicit LRUCache(int maxCapacity) : m_maxCapacity(maxCapacity) {
        if (maxCapacity < 1)
            throw Collections::ArgumentOutOfRangeException("maxCapacity", CapacityMessage);
    }

    int Count() const { return m_index.Count(); }
    int MaxCapacity() const { return m_maxCapacity; }

    // Membership only; the entry is not used.
    bool ContainsKey(const TKey& key) const { return m_index.Contains(key); }

    // On a hit: `value` gets the entry's value, the entry is used, true. Else `value` is TValue{} and false.
    bool TryGetValue(const TKey& key, TValue& value) {
        Node* node = m_index.Find(key);
        if (!node) {
            value = TValue{};
            return false;
        }
        m_index.MoveToFront(node);
        value = node->second.value;
        return true;
    }

    // A look-up that an Add of the same key reuses, so that "add unless present" hashes the key once. Valid
    // until the cache changes.
    class Position {
    public:
        bool Found() const { return m_probe.node != nullptr; }

    private:
        friend class LRUCache;
        explicit Position(typename Index::Probe probe) : m_probe(probe) {}
        typename Index::Probe m_probe;
    };
    Position Locate(const TKey& key) const { return Position(m_index.Locate(key)); }
    // The same with the key's hash already known: `hash` must be HashOf(key).
    Position Locate(const TKey& key, std::uint64_t hash) const { return Position(m_index.Locate(key, hash)); }
    // The hash of `key` under the cache's Hash, for the Locate above (and any index hashing keys the same way).
    static std::uint64_t HashOf(const TKey& key) { return Index::HashOf(key); }

    // A present key is used and keeps its value: false. A new key below capacity is stored in front: false.
    // A new key at or above capacity replaces the least recently used entry: true, and `outValue` holds the
    // value given up (its key is not reported). `outValue` is TValue{} whenever false is returned.
    bool Add(const TKey& key, TValue value, TValue& outValue) {
        return Add(Locate(key), key, std::move(value), outValue);
    }
    // The same with `at`, the Locate of `key` made since the last change of the cache; `outHash`, when given and
    // true is returned, gets the HashOf of the key given up (for a caller that looks that key up elsewhere).
    bool Add(const Position& at, const TKey& key, TValue value, TValue& outValue, std::uint64_t* outHash = nullptr) {
        return AddAt(at, key, std::move(value), outValue, outHash);
    }
    // The same moving `key` into the cache when it is stored (a present key leaves it as it was).
    bool Add(const Position& at, TKey&& key, TValue value, TValue& outValue, std::uint64_t* outHash = nullptr) {
        return AddAt(at, std::move(key), std::move(value), outValue, outHash);
    }

    // False when `key` is absent.
    bool Remove(const TKey& key) { return m_index.Erase(key); }

    // Removes every entry whose value passes `filter`; the others keep their order. Returns how many went.
    template <class Filter>
    requires std::predicate<Filter&, const TValue&>
    int Remove(Filter filter) { return m_index.EraseIf(filter); }

    void Clear() { m_index.Clear(); }

    // Takes `capacity` when it is above 0, else does nothing. Nothing is given up at once.
    void SetMaxCapacity(int capacity) {
        if (capacity > 0)
            m_maxCapacity = capacity;
    }

    // "[key:value]" per entry, most recently used first, nothing in between; empty for an empty cache.
    std::string ShowCache() const { return m_index.Show(); }

    // Steps through the entries from most to least recently used. Any change of the cache (a use included)
    // makes the next MoveNext or Reset raise InvalidOperationException(ModifiedMessage).
    class Enumerator {
    public:
        // Makes the next entry current and returns true; after the last entry clears Current() and returns false.
        bool MoveNext() {
            CheckVersion();
            if (!m_position) {
                m_current = {};
                return false;
            }
            m_current = {m_position->first, m_position->second.value};
            m_position = m_position->second.next;
            return true;
        }
        const std::pair<TKey, TValue>& Current() const { return m_current; }
        // Back to before the first entry.
        void Reset() {
            CheckVersion();
            m_position = m_index->First();
            m_current = {};
        }

    private:
        friend class LRUCache;
        explicit Enumerator(const Index& index)
            : m_index(&index), m_position(index.First()), m_version(index.Version()) {}
        void CheckVersion() const {
            if (m_index->Version() != m_version)
                throw Collections::InvalidOperationException(ModifiedMessage);
        }

        const Index* m_index;
        const Node* m_position;
        std::uint64_t m_version;
        std::pair<TKey, TValue> m_current{};
    };

    Enumerator GetEnumerator() const { return Enumerator(m_index); }

    // Range-for over the entries, most recently used first. Unchecked: do not change the cache meanwhile.
    struct EntryRef {
        const TKey& key;
        const TValue& value;
    };
    class Iterator {
    public:
        using difference_type = std::ptrdiff_t;
        using value_type = EntryRef;
        Iterator() = default;
        EntryRef operator*() const { return {m_node->first, m_node->second.value}; }
        Iterator& operator++() {
            m_node = m_node->second.next;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator&) const = default;

    private:
        friend class LRUCache;
        explicit Iterator(const Node* node) : m_node(node) {}
        const Node* m_node = nullptr;
    };
    Iterator begin() const { return Iterator(m_index.First()); }
    Iterator end() const { return Iterator(nullptr); }

private:
    template <class K> bool AddAt(const Position& at, K&& key, TValue value, TValue& outValue, std::uint64_t* outHash) {
        if (Node* node = at.m_probe.node) {
            m_index.MoveToFront(node);
            outValue = TValue{};
            return false;
        }
        if (m_index.Count() < m_maxCapacity) {
            m_index.InsertFront(at.m_probe, std::forward<K>(key), std::move(value));
            outValue = TValue{};
            return false;
        }
        outValue = m_index.ReplaceLast(at.m_probe, std::forward<K>(key), std::move(value), outHash);
        return true;
    }

    int m_maxCapacity;
    Index m_index;
};

} // namespace Vorex::Core
