// native/core/containers/detail/HashCore.h
//
// The bucket machinery that the hash map's and the hash set's buffers share: bucket arrays of slot numbers
// (-1 for an empty bucket) over an entry store whose entries chain per bucket through `next`, and hash
// `hash` (the key's hash masked to 31 bits) while live. Each buffer keeps its own fields in its own order and
// passes them in; the key of an entry is read through the buffer's `key(entry)`.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "native/core/containers/EntryBuffer.h"
#include "native/core/containers/HashHelper.h"
#include "native/core/memory/AllocatorType.h"

namespace framework::Native::core::detail {

// `length` slots of -1, not zero-filled first.
std::int32_t* CreateBuckets(AllocatorType allocator, int length);
void FreeBuckets(std::int32_t* buckets);
// Every bucket -1 and the store empty; blocks, bytes and capacity stay.
void ClearBuckets(std::int32_t* buckets, EntryBuffer* entries);
// Frees the store's blocks, its record and the bucket array, and nulls both pointers.
void DisposeBuckets(std::int32_t*& buckets, EntryBuffer*& entries);

// The bucket of a masked hash in a store of the capacity it has now: hash % capacity, without a division.
inline int BucketOf(int h, const EntryBuffer* entries) {
    return HashHelper::FastModulo(h, entries->_capacityInverse, entries->capacity);
}

// A live chain entry holds `key` (hash `h`). An integer key is its own hash, so equal keys have equal hashes and
// the key alone decides, one comparison per step; other keys compare the cached hash first.
template <class E, class KeyOf, class TKey>
[[gnu::always_inline]] inline bool MatchesKey(E* entry, int h, KeyOf keyOf, const TKey& key) {
    if constexpr (std::is_integral_v<TKey> || std::is_enum_v<TKey>)
        return keyOf(entry) == key;
    else
        return entry->hash() == h && HashHelper::KeyEquals(keyOf(entry), key);
}

// A key's place: its slot and entry (-1 and null when absent), the chain slot and entry before it (-1 and null
// when first) and its bucket. Entries are located once per step of the walk.
template <IEntry E> struct ChainPlace {
    int slot;
    E* entry;
    int prev;
    E* prevEntry;
    int bucket;
};

// Walks the chain of `key` (hash `h`, already masked) for an entry whose hash is h and whose key equals it.
// kEntrySize: the store's entry size when the owner knows it at compile time, else 0. Slots are located with the
// predicted branch (not FindEntry's scattered choice): inserts and removals often follow the order the keys came
// in, where the branch is right, and measured ~10% faster that way; in no order at all they lose about as much.
template <IEntry E, int kEntrySize = 0, class TKey, class KeyOf>
[[gnu::always_inline]] inline ChainPlace<E> FindInChain(const std::int32_t* buckets, EntryBuffer* entries,
                                                        const TKey& key, int h, KeyOf keyOf) {
    ChainPlace<E> place{-1, nullptr, -1, nullptr, BucketOf(h, entries)};
    const EntryBuffer::Slots slots = entries->slots();
    for (int slot = buckets[place.bucket]; slot >= 0;) {
        E* entry = slots.Linked<E, kEntrySize>(slot);
        if (MatchesKey(entry, h, keyOf, key)) {
            place.slot = slot;
            place.entry = entry;
            return place;
        }
        place.prev = slot;
        place.prevEntry = entry;
        slot = entry->next();
    }
    return place;
}

// FindEntry's scan of the used slots of a store of at most ARRAY_LIMIT of them, kept out of the lookups' line.
template <IEntry E, int kEntrySize, class TKey, class KeyOf>
[[gnu::noinline]] E* ScanUsed(EntryBuffer* entries, const TKey& key, KeyOf keyOf) {
    const int usecount = entries->usecount;
    const EntryBuffer::Slots slots = entries->slots();
    for (int slot = 0; slot < usecount; ++slot) {
        E* entry = slots.At<E, kEntrySize>(slot);
        if (entry->hash() >= 0 && HashHelper::KeyEquals(keyOf(entry), key))
            return entry;
    }
    return nullptr;
}

// The live entry holding `key`: by a scan of the used slots, keys compared alone, while at most ARRAY_LIMIT slots
// are used; by its chain after that. Null when absent. Always inlined, so that a lookup makes no call on its way
// to the entry.
template <IEntry E, int kEntrySize = 0, class TKey, class KeyOf>
[[gnu::always_inline]] inline E* FindEntry(const std::int32_t* buckets, EntryBuffer* entries, const TKey& key,
                                           KeyOf keyOf) {
    if (entries->usecount <= HashHelper::ARRAY_LIMIT) [[unlikely]]
        return ScanUsed<E, kEntrySize>(entries, key, keyOf);
    // FindInChain's walk without the place kept for an unlink: the lookups' own loop, in one copy for a grown
    // store and one for a store of one block, so that no step asks which it is. The cached hash is compared
    // before the key, and an empty bucket ends the lookup before any entry is read.
    const EntryBuffer::Slots slots = entries->slots();
    const int h = HashHelper::GetHash(key);
    int slot = buckets[BucketOf(h, entries)];
    const auto walk = [&](auto at) -> E* {
        while (slot >= 0) {
            E* entry = at(slot);
            if (MatchesKey(entry, h, keyOf, key))
                return entry;
            slot = entry->next();
        }
        return nullptr;
    };
    if (!slots.table) [[unlikely]]
        return walk([&](int s) { return slots.Linked<E, kEntrySize>(s); });
    // A grown store between about a core's second-level cache and a last-level cache takes the branchless choice
    // of block: there a lookup waits on cache misses, which overlap from one lookup to the next only without
    // mispredictions. A smaller store stays in the near caches, where the predicted branch's shorter path wins;
    // in a larger one every lookup waits on memory, and a mispredicted path's loads still bring their lines in.
    // Measured: the branch ~15% ahead at 1e3 and 1e4 keys and ~10% at 1e6, ~10-15% behind from 3e4 to 3e5.
    // The table carries that choice (EntryBlockTable::scattered), made once per growth.
    if (slots.table->scattered)
        return walk([&](int s) { return slots.LinkedGrown<E, kEntrySize, true>(s); });
    return walk([&](int s) { return slots.LinkedGrown<E, kEntrySize>(s); });
}

// Takes the entry of `place` out of its chain.
template <IEntry E> void Unlink(std::int32_t* buckets, const ChainPlace<E>& place) {
    const int following = place.entry->next();
    if (!place.prevEntry)
        buckets[place.bucket] = following;
    else
        place.prevEntry->SetNext(following);
}

// Takes the live entry of `place` out of its chain and frees its slot, as Unlink and the store's RemoveEntry do
// one after the other, without locating the slot again.
template <IEntry E> void UnlinkAndRelease(std::int32_t* buckets, EntryBuffer* entries, const ChainPlace<E>& place) {
    Unlink(buckets, place);
    entries->ReleaseLive(place.slot, place.entry);
}

// Chains a block for the slots up to `newCapacity`, then rebuilds the buckets from slot 0 upward, so that each
// chain lists its entries from the highest slot down. No entry moves.
template <IEntry E>
void GrowAndRehash(std::int32_t*& buckets, EntryBuffer* entries, int newCapacity, AllocatorType allocator) {
    entries->AllocMore(newCapacity, allocator);
    std::int32_t* rebuilt = CreateBuckets(allocator, newCapacity);
    // Block by block along the chain (slots ascend through it), each block's entries stepped through in place.
    const int usecount = entries->usecount;
    const std::ptrdiff_t size = entries->_entrySize;
    int slot = 0;
    for (EntryListData* block = entries->_dataList; block && slot < usecount; block = block->next) {
        const int end = std::min(usecount, block->startOffset + block->capacity);
        std::uint8_t* at = block->Entries() + (slot - block->startOffset) * size;
        for (; slot < end; ++slot, at += size) {
            E* entry = reinterpret_cast<E*>(at);
            if (entry->hash() < 0)
                continue;
            const int bucket = BucketOf(entry->hash(), entries);
            entry->SetNext(rebuilt[bucket]);
            rebuilt[bucket] = slot;
        }
    }
    FreeBuckets(buckets);
    buckets = rebuilt;
}

} // namespace framework::Native::core::detail
