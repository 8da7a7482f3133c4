// framework/core/collections/detail/LruIndex.h
//
// LruIndex — the machinery shared by LRUCache and DictionaryLRU: a hash index whose entries are also linked
// into a recency list (most recently used first). Each entry is one node that holds the key once, the value,
// the key's hash and the two list links; the index is an open-addressing table of (hash, node) cells
// (OpenCells), so a look-up touches one table line before it compares a key. Replacing the least recently used entry
// re-keys that same node, and a Locate followed by an insert of the same key hashes the key once: a full cache
// allocates nothing and hashes each new key once. Nodes come from blocks the index keeps, with a list of the
// freed ones: an erase gives its node back without a call to free and a later insert takes it again, so an index
// keeps the node memory of its largest count until it is cleared or destroyed (as its table keeps its size).
// NOTE: node addresses stay valid until their entry is removed (growing the table or the blocks moves no node).
// Threads: none; the owner is used from one thread.
#pragma once
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/core/base/Exceptions.h"
#include "framework/core/collections/detail/FixedBlocks.h"
#include "framework/core/collections/detail/OpenCells.h"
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
    // What a look-up found (the node, or null), the key's hash and the cell it ended on, for an insert of the same
    // key right after (with no change of the index between).
    struct Probe {
        Node* node;
        std::uint64_t hash;
        std::size_t cell = OpenCells<Node>::npos;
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

    int Count() const { return m_table.Count(); }
    const Node* First() const { return m_first; }
    // Bumped by every change of the list, so enumerators can tell that they went stale.
    std::uint64_t Version() const { return m_version; }

    // A missing (null) key is refused as the index's own error.
    static void ThrowIfNullKey(const TKey& key) {
        if (IsNullKey(key))
            throw ArgumentNullException("key");
    }

    // The hash the index files `key` under; a caller that looks the same key up in several indexes of this hash
    // computes it once and passes it to the overloads below.
    static std::uint64_t HashOf(const TKey& key) { return static_cast<std::uint64_t>(Hash{}(key)); }

    Probe Locate(const TKey& key) const {
        ThrowIfNullKey(key);
        return Locate(key, HashOf(key));
    }
    // `hash` must be HashOf(key).
    Probe Locate(const TKey& key, std::uint64_t hash) const {
        ThrowIfNullKey(key);
        const std::size_t cell = FindCell(key, hash);
        return {m_table.At(cell), hash, cell};
    }
    Node* Find(const TKey& key) { return Locate(key).node; }
    bool Contains(const TKey& key) const { return Locate(key).node != nullptr; }

    void MoveToFront(Node* node) {
        if (node == m_first)
            return;
        Unlink(node);
        LinkFront(node);
    }

    // `key` must be absent; `at` is its Locate. A key given as an rvalue is moved into the node.
    template <class K>
    requires std::same_as<std::remove_cvref_t<K>, TKey>
    void InsertFront(const Probe& at, K&& key, TValue value) {
        const std::size_t cells = m_table.CellCount();
        m_table.Reserve(static_cast<std::size_t>(m_table.Count()) + 1); // may throw: before the node exists
        Node* node = NewNode(std::forward<K>(key), std::move(value));
        node->second.hash = at.hash;
        // The probe's cell serves unless the table just grew.
        m_table.PlaceAt(cells == m_table.CellCount() ? at.cell : OpenCells<Node>::npos, at.hash, node);
        LinkFront(node);
    }
    void InsertFront(const TKey& key, TValue value) { InsertFront(Locate(key), key, std::move(value)); }

    // Gives the least recently used node the absent `key` (whose Locate is `at`) and `value`, moves it to the
    // front and returns the value it held; `givenHash`, when given, gets the hash of the key it held. The list must
    // not be empty. A key given as an rvalue is moved into the node, not copied.
    template <class K>
    requires std::same_as<std::remove_cvref_t<K>, TKey> TValue ReplaceLast(const Probe& at, K&& key, TValue value,
                                                                           std::uint64_t* givenHash = nullptr) {
        // The copy of a key given as an lvalue is the only step that may throw, taken before anything changes; an
        // rvalue key is only bound here and moved in below.
        std::conditional_t<std::is_lvalue_reference_v<K>, TKey, K&&> newKey(std::forward<K>(key));
        Node* last = m_last;
        if (givenHash)
            *givenHash = last->second.hash;
        Unlink(last);
        // The new key's cell first, while the probe's cell still ends its run (no second probe), then the old
        // key's out: its gap closing keeps the new one reachable, and the search from the old key's home meets the
        // old cell before the new (that one was empty, so it lies past the old key's run). One cell over half full
        // for that moment only.
        m_table.PlaceAt(at.cell, at.hash, last);
        m_table.Remove(last->second.hash, last);
        TValue given = std::move(last->second.value);
        last->first = std::move(newKey);
        last->second.value = std::move(value);
        last->second.hash = at.hash;
        LinkFront(last);
        return given;
    }
    TValue ReplaceLast(const TKey& key, TValue value) { return ReplaceLast(Locate(key), key, std::move(value)); }

    bool Erase(const TKey& key) {
        ThrowIfNullKey(key);
        return Erase(key, HashOf(key));
    }
    // `hash` must be HashOf(key).
    bool Erase(const TKey& key, std::uint64_t hash) {
        ThrowIfNullKey(key);
        const std::size_t cell = FindCell(key, hash);
        Node* node = m_table.At(cell);
        if (!node)
            return false;
        Unlink(node);
        m_table.Vacate(cell); // the cell just found: no second probe
        FreeNode(node);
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
        m_rooms.Clear();
        m_table.Clear();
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
        m_rooms.Swap(other.m_rooms);
        m_table.Swap(other.m_table);
        std::swap(m_first, other.m_first);
        std::swap(m_last, other.m_last);
        std::swap(m_version, other.m_version);
    }

    std::size_t FindCell(const TKey& key, std::uint64_t hash) const {
        return m_table.Find(hash, [&](const Node& node) { return KeyEqual{}(node.first, key); });
    }
    void Unplace(Node* node) { m_table.Remove(node->second.hash, node); }

    void Remove(Node* node) {
        Unlink(node);
        Unplace(node);
        FreeNode(node);
    }
    // Ends every node's life; their blocks stay with the index.
    void DeleteNodes() {
        for (Node* node = m_first; node;) {
            Node* next = node->second.next;
            node->~Node();
            node = next;
        }
    }

    template <class K, class V> Node* NewNode(K&& key, V&& value) {
        void* const room = m_rooms.Take();
        try {
            return ::new (room) Node(std::forward<K>(key), Slot(std::forward<V>(value)));
        } catch (...) {
            m_rooms.Give(room);
            throw;
        }
    }
    void FreeNode(Node* node) noexcept {
        node->~Node();
        m_rooms.Give(node);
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

    // The nodes' rooms: chunks of 16 doubling up to 1024, freed rooms reused.
    FixedBlocks m_rooms{16, 1024, sizeof(Node), alignof(Node)};
    OpenCells<Node> m_table;
    Node* m_first = nullptr;
    Node* m_last = nullptr;
    std::uint64_t m_version = 0;
};

} // namespace Vorex::Core::Collections::detail
