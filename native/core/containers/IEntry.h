// native/core/containers/IEntry.h
//
// The headers that entries of an entry store (EntryBuffer.h) begin with, one per owning container, and IEntry,
// what the store needs of them: two int32 links.
// - next: while the slot is free, the next free slot (-1 ends the free list); while it is live, the owner's own
//   link (a bucket chain, a neighbour). A fresh or reused entry gets -1.
// - hash: -1 marks a freed slot; a live entry holds a non-negative value of the owner's choice.
// The payload follows the header (HEADER bytes into the entry); entry sizes are multiples of 4, so payloads are
// 4-byte aligned.
#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace framework::Native::core {

template <class E>
concept IEntry = requires(E entry, const E& constEntry, int value) {
    { constEntry.next() } -> std::same_as<int>;
    entry.SetNext(value);
    { constEntry.hash() } -> std::same_as<int>;
    entry.SetHash(value);
};

namespace detail {

// The IEntry accessors of a header whose links are the fields _next and _hash.
template <class Self> struct EntryLinks {
    int next() const { return static_cast<const Self*>(this)->_next; }
    void SetNext(int value) { static_cast<Self*>(this)->_next = value; }
    int hash() const { return static_cast<const Self*>(this)->_hash; }
    void SetHash(int value) { static_cast<Self*>(this)->_hash = value; }
};

} // namespace detail

// An element of a list.
struct ListEntry : detail::EntryLinks<ListEntry> {
    static constexpr int HEADER = 8;
    std::int32_t _next;
    std::int32_t _hash;
};

// A node of a linked list: its own slot and its neighbours.
struct LinkedListEntry : detail::EntryLinks<LinkedListEntry> {
    static constexpr int HEADER = 16;
    std::int32_t current;
    std::int32_t prev;
    std::int32_t _next;
    std::int32_t _hash;
};

// A key and its value in a hash map; keySize is the key's byte count.
struct HashMapEntry : detail::EntryLinks<HashMapEntry> {
    static constexpr int HEADER = 12;
    std::int32_t keySize;
    std::int32_t _next;
    std::int32_t _hash;
};

// An element of a hash set.
struct SetEntry : detail::EntryLinks<SetEntry> {
    static constexpr int HEADER = 8;
    std::int32_t _next;
    std::int32_t _hash;
};

static_assert(IEntry<ListEntry> && IEntry<LinkedListEntry> && IEntry<HashMapEntry> && IEntry<SetEntry>);
static_assert(sizeof(ListEntry) == ListEntry::HEADER && offsetof(ListEntry, _next) == 0 &&
              offsetof(ListEntry, _hash) == 4);
static_assert(sizeof(LinkedListEntry) == LinkedListEntry::HEADER && offsetof(LinkedListEntry, current) == 0 &&
              offsetof(LinkedListEntry, prev) == 4 && offsetof(LinkedListEntry, _next) == 8 &&
              offsetof(LinkedListEntry, _hash) == 12);
static_assert(sizeof(HashMapEntry) == HashMapEntry::HEADER && offsetof(HashMapEntry, keySize) == 0 &&
              offsetof(HashMapEntry, _next) == 4 && offsetof(HashMapEntry, _hash) == 8);
static_assert(sizeof(SetEntry) == SetEntry::HEADER && offsetof(SetEntry, _next) == 0 && offsetof(SetEntry, _hash) == 4);

} // namespace framework::Native::core
