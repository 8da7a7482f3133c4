// framework/core/collections/detail/LruIndex.h
//
// LruIndex — the machinery shared by LRUCache and DictionaryLRU: a hash index whose entries are also linked
// into a recency list (most recently used first). Each entry is one node that holds the key once, the value,
// the key's hash and the two list links; the index is an open-addressing table of (hash, node) pairs, so a
// look-up touches one table line before it compares a key. Replacing the least recently used entry re-keys that
// same node, and a Locate followed by an insert of the same key hashes the key once: a full cache allocates
// nothing and hashes each new key once.
// NOTE: node addresses stay valid until their entry is removed (growing the table moves no node).
// Threads: none; the owner is used from one thread.
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/base/Exceptions.h"
#include "framework/core/collections/detail/ValueText.h"

namespace Vorex::Core::Collections::detail {

template <class TKey, class TValue, class Hash, class KeyEqual> class LruIndex {
public:
    struct Slot;
    using Node = std::pair<TKey, Slot>;
    struct Slot {
        template <class V> explicit Slot(V&& v) : value(std::forward<V>(v)) {}
        TValue value;
        Node* prev = nullptr; // towards the most recently used entry
        Node* next = nullptr; // towards the least recently used entry
        std::uint64_t hash = 0;
    };
    // What a look-up found (the node, or null) and the key's hash, for an insert of the same key right after.
    struct Probe {
        Node* node;
        std::uint64_t hash;
    };

    LruIndex() = default;
    // A copy holds its own nodes, in the same order.
    LruIndex(const LruIndex& other) {
        for (const Node* node = other.m_last; node; node = node->second.prev)
            InsertFront(Probe{nullptr, node->second.hash}, node->first, node->second.value);
    }
    LruIndex(LruIndex&& other) noexcept { Swap(other); }
    LruIndex& operator=(LruIndex other) noexcept {
        const std::uint64_t version = m_version; // enumerators of the old content must see a change
        Swap(other);
        m_version = std::max(version, m_version) + 1;
        return *this;
    }
    ~LruIndex() { DeleteNodes(); }

    int Count() const { return m_count; }
    const Node* First() const { return m_first; }
    // Bumped by every change of the list, so enumerators can tell that they went stale.
    std::uint64_t Version() const { return m_version; }

    // A missing (null) key is refused as the index's own error.
    static void ThrowIfNullKey(const TKey& key) {
        if (IsNullKey(key))
            throw ArgumentNullException("key");
    }

    Probe Locate(const TKey& key) const {
        ThrowIfNullKey(key);
        const std::uint64_t hash = HashOf(key);
        return {m_table.empty() ? nullptr : m_table[FindCell(key, hash)].node, hash};
    }
    Node* Find(const TKey& key) { return Locate(key).node; }
    bool Contains(const TKey& key) const { return Locate(key).node != nullptr; }

    void MoveToFront(Node* node) {
        if (node == m_first)
            return;
        Unlink(node);
        LinkFront(node);
    }

    // `key` must be absent; `at` is its Locate.
    void InsertFront(const Probe& at, const TKey& key, TValue value) {
        Grow();
        Node* node = new Node(key, Slot(std::move(value)));
        node->second.hash = at.hash;
        Place(node);
        LinkFront(node);
    }
    void InsertFront(const TKey& key, TValue value) { InsertFront(Locate(key), key, std::move(value)); }

    // Gives the least recently used node the absent `key` (whose Locate is `at`) and `value`, moves it to the
    // front and returns the value it held. The list must not be empty.
    TValue ReplaceLast(const Probe& at, const TKey& key, TValue value) {
        TKey newKey(key); // the only step that may throw, taken before anything changes
        Node* last = m_last;
        Unlink(last);
        Unplace(last);
        TValue given = std::move(last->second.value);
        last->first = std::move(newKey);
        last->second.value = std::move(value);
        last->second.hash = at.hash;
        Place(last);
        LinkFront(last);
        return given;
    }
    TValue ReplaceLast(const TKey& key, TValue value) { return ReplaceLast(Locate(key), key, std::move(value)); }

    bool Erase(const TKey& key) {
        ThrowIfNullKey(key);
        if (m_table.empty())
            return false;
        const std::size_t cell = FindCell(key, HashOf(key));
        Node* node = m_table[cell].node;
        if (!node)
            return false;
        Unlink(node);
        Vacate(cell); // the cell just found: no second probe
        delete node;
        return true;
    }

    // Walks from most to least recently used, reading the next node before testing the current one.
    template <class Filter> int EraseIf(Filter& filter) {
        int removed = 0;
        for (Node* node = m_first; node;) {
            Node* next = node->second.next;
            if (filter(static_cast<const TValue&>(node->second.value))) {
                Remove(node);
                ++removed;
            }
            node = next;
        }
        return removed;
    }

    void Clear() {
        DeleteNodes();
        m_table.clear();
        m_count = 0;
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
    void Swap(LruIndex& other) noexcept {
        m_table.swap(other.m_table);
        std::swap(m_shift, other.m_shift);
        std::swap(m_count, other.m_count);
        std::swap(m_first, other.m_first);
        std::swap(m_last, other.m_last);
        std::swap(m_version, other.m_version);
    }

    struct Cell {
        std::uint64_t hash = 0;
        Node* node = nullptr;
    };

    // Spread so that the top bits pick the cell even for hashes that are the key itself (integers).
    static std::uint64_t HashOf(const TKey& key) {
        return static_cast<std::uint64_t>(Hash{}(key)) * 0x9E3779B97F4A7C15ull;
    }
    std::size_t Home(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> m_shift); }
    std::size_t Mask() const { return m_table.size() - 1; }

    // The cell holding `key`, or the empty cell where the probe for it ends. The table must not be empty.
    std::size_t FindCell(const TKey& key, std::uint64_t hash) const {
        for (std::size_t i = Home(hash);; i = (i + 1) & Mask()) {
            const Cell& cell = m_table[i];
            if (!cell.node || (cell.hash == hash && KeyEqual{}(cell.node->first, key)))
                return i;
        }
    }
    void Place(Node* node) {
        std::size_t i = Home(node->second.hash);
        while (m_table[i].node)
            i = (i + 1) & Mask();
        m_table[i] = {node->second.hash, node};
        ++m_count;
    }
    // Takes the node out of the table (found by its own address, no key compared), closing the gap by moving
    // later cells of the same probe run back.
    void Unplace(Node* node) {
        std::size_t cell = Home(node->second.hash);
        while (m_table[cell].node != node)
            cell = (cell + 1) & Mask();
        Vacate(cell);
    }
    void Vacate(std::size_t hole) {
        for (std::size_t i = (hole + 1) & Mask(); m_table[i].node; i = (i + 1) & Mask()) {
            const std::size_t home = Home(m_table[i].hash);
            // The cell may move back to the hole unless its home lies cyclically in (hole, i].
            const bool stays = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
            if (!stays) {
                m_table[hole] = m_table[i];
                hole = i;
            }
        }
        m_table[hole] = {};
        --m_count;
    }
    // Keeps the table at most half full.
    void Grow() {
        if (static_cast<std::size_t>(m_count + 1) * 2 <= m_table.size())
            return;
        const std::size_t size = std::max<std::size_t>(16, m_table.size() * 2);
        std::vector<Cell> old(size);
        old.swap(m_table);
        m_shift = 64 - std::countr_zero(size);
        m_count = 0;
        for (const Cell& cell : old)
            if (cell.node)
                Place(cell.node);
    }
    void Remove(Node* node) {
        Unlink(node);
        Unplace(node);
        delete node;
    }
    void DeleteNodes() {
        for (Node* node = m_first; node;) {
            Node* next = node->second.next;
            delete node;
            node = next;
        }
    }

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

    std::vector<Cell> m_table; // a power of two cells, or none
    int m_shift = 64;
    int m_count = 0;
    Node* m_first = nullptr;
    Node* m_last = nullptr;
    std::uint64_t m_version = 0;
};

} // namespace Vorex::Core::Collections::detail
