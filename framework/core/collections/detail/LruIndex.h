// framework/core/collections/detail/LruIndex.h
//
// LruIndex — the machinery shared by LRUCache and DictionaryLRU: a hash index whose entries are also linked
// into a recency list (most recently used first). Each entry lives in one hash-map node that holds the key
// once, the value and the two list links, so an entry costs one allocation. Replacing the least recently
// used entry re-keys that same node (extract, change key, re-insert), so a full cache allocates nothing.
// NOTE: node addresses stay valid across rehashing and re-keying; map iterators do not, so none are kept.
// Threads: none; the owner is used from one thread.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "framework/core/base/Exceptions.h"
#include "framework/core/collections/detail/ValueText.h"

namespace Vorex::Core::Collections::detail {

template <class TKey, class TValue, class Hash, class KeyEqual> class LruIndex {
public:
    struct Slot;
    using Node = std::pair<const TKey, Slot>;
    struct Slot {
        template <class V> explicit Slot(V&& v) : value(std::forward<V>(v)) {}
        TValue value;
        Node* prev = nullptr; // towards the most recently used entry
        Node* next = nullptr; // towards the least recently used entry
    };

    int Count() const { return static_cast<int>(m_map.size()); }
    const Node* First() const { return m_first; }
    // Bumped by every change of the list, so enumerators can tell that they went stale.
    std::uint64_t Version() const { return m_version; }

    // A missing (null) key is refused as the index's own error.
    static void ThrowIfNullKey(const TKey& key) {
        if (IsNullKey(key))
            throw ArgumentNullException("key");
    }

    Node* Find(const TKey& key) {
        ThrowIfNullKey(key);
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : &*it;
    }
    bool Contains(const TKey& key) const {
        ThrowIfNullKey(key);
        return m_map.find(key) != m_map.end();
    }

    void MoveToFront(Node* node) {
        if (node == m_first)
            return;
        Unlink(node);
        LinkFront(node);
    }

    // `key` must be absent.
    void InsertFront(const TKey& key, TValue value) {
        ThrowIfNullKey(key);
        auto result = m_map.try_emplace(key, std::move(value));
        LinkFront(&*result.first);
    }

    // Gives the least recently used node the absent `key` and `value`, moves it to the front and returns
    // the value it held. The list must not be empty.
    TValue ReplaceLast(const TKey& key, TValue value) {
        ThrowIfNullKey(key);
        Node* last = m_last;
        Unlink(last);
        auto handle = m_map.extract(m_map.find(last->first));
        TValue given = std::move(handle.mapped().value);
        handle.key() = key;
        handle.mapped().value = std::move(value);
        auto inserted = m_map.insert(std::move(handle));
        LinkFront(&*inserted.position);
        return given;
    }

    bool Erase(const TKey& key) {
        ThrowIfNullKey(key);
        auto it = m_map.find(key);
        if (it == m_map.end())
            return false;
        Unlink(&*it);
        m_map.erase(it);
        return true;
    }

    // Walks from most to least recently used, reading the next node before testing the current one.
    template <class Filter> int EraseIf(Filter& filter) {
        int removed = 0;
        for (Node* node = m_first; node;) {
            Node* next = node->second.next;
            if (filter(static_cast<const TValue&>(node->second.value))) {
                Unlink(node);
                m_map.erase(m_map.find(node->first));
                ++removed;
            }
            node = next;
        }
        return removed;
    }

    void Clear() {
        m_map.clear();
        m_first = m_last = nullptr;
        ++m_version;
    }

    std::string Show() const {
        std::string text;
        for (const Node* node = m_first; node; node = node->second.next)
            text += "[" + ToText(node->first) + ":" + ToText(node->second.value) + "]";
        return text;
    }

private:
    void Unlink(Node* node) {
        Slot& slot = node->second;
        (slot.prev ? slot.prev->second.next : m_first) = slot.next;
        (slot.next ? slot.next->second.prev : m_last) = slot.prev;
        slot.prev = slot.next = nullptr;
        ++m_version;
    }
    void LinkFront(Node* node) {
        node->second.prev = nullptr;
        node->second.next = m_first;
        (m_first ? m_first->second.prev : m_last) = node;
        m_first = node;
        ++m_version;
    }

    std::unordered_map<TKey, Slot, Hash, KeyEqual> m_map;
    Node* m_first = nullptr;
    Node* m_last = nullptr;
    std::uint64_t m_version = 0;
};

} // namespace Vorex::Core::Collections::detail
