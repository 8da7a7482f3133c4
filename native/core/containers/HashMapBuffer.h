// native/core/containers/HashMapBuffer.h
//
// HashMapBuffer — the record behind a NativeHashMap: a bucket array of slot numbers (one bucket per slot, a
// prime count) over an entry store whose HashMapEntry entries hold a key and then its value, chained per
// bucket. The owner allocates the record zero-filled, calls Init, and finally Dispose and frees the record.
// What a caller must know:
// - A key's hash is HashHelper::GetHash (31 bits); its bucket is hash % capacity. A new entry heads its chain.
// - Growth: Add grows to GetPrime(2 x capacity) when the load is 0.75 or more, AddIfNot only when full, both
//   before the key is looked at (so also when it is present). Growth chains slots to the store and rebuilds
//   the buckets: entries never move, so a value reference holds until its entry is removed or the buffer is
//   cleared or disposed.
// - A new entry's value is zero bytes, on a reused slot too.
// - GetHashMapEntry scans the used slots, keys compared alone, while at most HashHelper::ARRAY_LIMIT slots are
//   used, and walks the chain after that; Remove always walks the chain.
// - version rises with every new entry, every removal and every growth; Clear keeps it.
// - Layout: the key follows the 12-byte header and the value the key, each padded to its own alignment (for
//   4-byte keys and values, the key at 12 and the value at 16); keySize holds the key's own size.
// Threads: none; every call on one buffer, reads included, from one thread at a time.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "native/core/containers/EntryBuffer.h"
#include "native/core/containers/HashHelper.h"
#include "native/core/containers/IEntry.h"
#include "native/core/containers/detail/ContainerText.h"
#include "native/core/containers/detail/HashCore.h"
#include "native/core/memory/AllocatorType.h"
#include "native/core/memory/CompositeFormat.h"

namespace framework::Native::core {

namespace detail {

constexpr int AlignUp(int size, int alignment) {
    return (size + alignment - 1) / alignment * alignment;
}

// Where a map entry keeps its key and value, and its size (a multiple of every alignment involved, so that
// every entry of the store is aligned).
template <class TKey, class TValue> struct MapLayout {
    static constexpr int kAlign = std::max<int>({4, alignof(TKey), alignof(TValue)});
    static constexpr int kKeyOffset = AlignUp(HashMapEntry::HEADER, alignof(TKey));
    static constexpr int kValueOffset = AlignUp(kKeyOffset + static_cast<int>(sizeof(TKey)), alignof(TValue));
    static constexpr int kEntrySize = AlignUp(kValueOffset + static_cast<int>(sizeof(TValue)), kAlign);
};

} // namespace detail

struct HashMapBuffer {
    static constexpr const char* kSameKey = "NativeHashMap has same key {0}";

    std::int32_t* _buckets; // capacity slots, -1 for an empty bucket
    EntryBuffer* _entries;  // the entry store
    std::int32_t version;   // change counter of the enumerators
    std::int32_t _keySize;  // the key's byte size

    int capacity() const { return _entries->capacity; }
    int count() const { return _entries->count(); }
    int usecount() const { return _entries->usecount; }

    template <class TKey> static TKey& GetKey(HashMapEntry* entry) {
        return *reinterpret_cast<TKey*>(reinterpret_cast<std::uint8_t*>(entry) +
                                        detail::AlignUp(HashMapEntry::HEADER, alignof(TKey)));
    }
    // GetKey as a function object, which the chain walks inline.
    template <class TKey>
    static constexpr auto KeyOf = [](HashMapEntry* entry) -> TKey& { return GetKey<TKey>(entry); };
    template <class TKey, class TValue> static TValue& GetValue(HashMapEntry* entry) {
        return *reinterpret_cast<TValue*>(reinterpret_cast<std::uint8_t*>(entry) +
                                          detail::MapLayout<TKey, TValue>::kValueOffset);
    }

    // `capacity` (already a prime) buckets and slots for TKey and TValue, version 0.
    template <class TKey, class TValue> void Init(int capacity, AllocatorType allocator) {
        InitSized(capacity, static_cast<int>(sizeof(TKey)), detail::MapLayout<TKey, TValue>::kEntrySize, allocator);
    }
    void Clear() { detail::ClearBuckets(_buckets, _entries); }
    void Dispose() { detail::DisposeBuckets(_buckets, _entries); }

    // A slot for a new entry (its number in `offset`) with hash `hash`, next -1 and keySize set; version + 1.
    HashMapEntry* AddNewEntry(int& offset, int hash) {
        HashMapEntry* entry = _entries->AddNewEntry<HashMapEntry>(offset, hash);
        entry->keySize = _keySize;
        version += 1;
        return entry;
    }
    // Frees a live slot (version + 1); false, nothing changed, for any other.
    bool RemoveEntry(int index);
    // The live entry of slot `index`, or null.
    HashMapEntry* GetEntry(int index) { return _entries->GetEntry<HashMapEntry>(index); }
    // Chains slots up to `newCapacity` and rebuilds the buckets; version + 1.
    void AllocMoreAndRehash(int newCapacity, AllocatorType allocator);

    // The value of `key`'s entry, a new one (zero value) when absent. With `isAdd`, a present key raises
    // std::runtime_error(kSameKey) with the key's text; a growth done before the lookup stays.
    template <class TKey, class TValue> TValue& Add(const TKey& key, bool isAdd, AllocatorType allocator) {
        if (_entries->needExpand())
            AllocMoreAndRehash(HashHelper::GetPrime(capacity() * 2), allocator);
        bool found = false;
        TValue& value = FindOrInsert<TKey, TValue>(key, found);
        if (found && isAdd)
            throw std::runtime_error(Format(kSameKey, detail::ElementText(key)));
        return value;
    }
    // As Add without isAdd, growing only when full; `exsit` tells whether the key was there.
    template <class TKey, class TValue> TValue& AddIfNot(const TKey& key, bool& exsit, AllocatorType allocator) {
        if (_entries->isFull())
            AllocMoreAndRehash(HashHelper::GetPrime(capacity() * 2), allocator);
        exsit = false;
        return FindOrInsert<TKey, TValue>(key, exsit);
    }
    // kEntrySize as for GetHashMapEntry.
    template <class TKey, int kEntrySize = 0> bool Remove(const TKey& key) {
        const auto place = Find<TKey, kEntrySize>(key);
        if (!place.entry)
            return false;
        detail::UnlinkAndRelease(_buckets, _entries, place);
        version += 1;
        return true;
    }
    // As Remove, handing back the removed value, or zero bytes when absent.
    template <class TKey, class TValue> bool RemoveWith(const TKey& key, TValue& value) {
        const auto place = Find<TKey, detail::MapLayout<TKey, TValue>::kEntrySize>(key);
        if (!place.entry) {
            std::memset(static_cast<void*>(&value), 0, sizeof(TValue));
            return false;
        }
        value = GetValue<TKey, TValue>(place.entry);
        detail::UnlinkAndRelease(_buckets, _entries, place);
        version += 1;
        return true;
    }
    // kEntrySize: MapLayout's entry size when the caller knows the value type (the handle), else 0.
    template <class TKey, int kEntrySize = 0> [[gnu::always_inline]] HashMapEntry* GetHashMapEntry(const TKey& key) {
        return detail::FindEntry<HashMapEntry, kEntrySize>(_buckets, _entries, key, KeyOf<TKey>);
    }

private:
    void InitSized(int capacity, int keySize, int entrySize, AllocatorType allocator);

    template <class TKey, int kEntrySize> detail::ChainPlace<HashMapEntry> Find(const TKey& key) {
        return detail::FindInChain<HashMapEntry, kEntrySize>(_buckets, _entries, key, HashHelper::GetHash(key),
                                                             KeyOf<TKey>);
    }
    template <class TKey, class TValue> TValue& FindOrInsert(const TKey& key, bool& found) {
        const int h = HashHelper::GetHash(key);
        const auto place = detail::FindInChain<HashMapEntry, detail::MapLayout<TKey, TValue>::kEntrySize>(
            _buckets, _entries, key, h, KeyOf<TKey>);
        if (place.entry) {
            found = true;
            return GetValue<TKey, TValue>(place.entry);
        }
        int slot = -1;
        HashMapEntry* entry = AddNewEntry(slot, h);
        entry->SetNext(_buckets[place.bucket]);
        GetKey<TKey>(entry) = key;
        _buckets[place.bucket] = slot;
        // A reused slot still holds its last value: an absent key must read as zero bytes all the same.
        TValue& value = GetValue<TKey, TValue>(entry);
        std::memset(static_cast<void*>(&value), 0, sizeof(TValue));
        return value;
    }
};

static_assert(sizeof(HashMapBuffer) == 24 && offsetof(HashMapBuffer, _buckets) == 0 &&
              offsetof(HashMapBuffer, _entries) == 8 && offsetof(HashMapBuffer, version) == 16 &&
              offsetof(HashMapBuffer, _keySize) == 20);

} // namespace framework::Native::core
