// native/core/containers/FastDictionary.h
//
// FastDictionary<TKey, TValue> — a hash table in two ordinary arrays owned by the dictionary (no allocator kind,
// no Dispose), for keys and values of any type. What sets it apart from std::unordered_map:
// - Every add reports the slot that holds the key. With the pair (key, slot), directly or as a KeyIndex, later
//   reads, tests and removals cost one bounds test and one key comparison; they refuse a slot outside the used
//   range, a freed slot and a slot that now holds another key.
// - Lookups by key alone scan the used slots while at most 8 slots have been used (the high-water mark, not the
//   count) and follow bucket chains after that; chains are kept in both modes, so the switch costs nothing.
// - Values are handed out by reference. A reference or a DictionaryItem's valueRef dies at the next Resize (an
//   add that finds every slot in use); a DictionaryHelper looks its slot up on each use and follows it.
// - Capacities are primes (HashHelper): GetPrime(capacity) at creation, ExpandPrime at each resize.
// - Freed slots are reused last in, first out; a removed entry's key and value are reset at once.
// - The enumerator (and begin/end) walks the used slots in order and raises std::logic_error
//   ("EnumFailedVersion") after any add, set of a present key, removal or resize; Clear is no change, and an
//   empty dictionary ends the walk quietly. GetUntypedEnumerator gives the same walk untyped (IEnumerator.h).
// Threads: none; a dictionary, its helpers, items and enumerators are used by one thread at a time.
#pragma once
#include <algorithm>
#include <any>
#include <cstdint>
#include <memory>
#include <utility>

#include "native/core/containers/HashHelper.h"
#include "native/core/containers/IEnumerator.h"
#include "native/core/containers/detail/EnumeratorIterator.h"

namespace Game::structs {

using framework::Native::core::HashHelper;

// A key and the slot that held it when it was added. The default value holds no slot.
template <class T> struct KeyIndex {
    T _key{};
    std::int32_t _index = 0; // slot + 1

    KeyIndex() = default;
    KeyIndex(const T& key_, int slot) : _key(key_), _index(slot + 1) {}

    const T& key() const { return _key; }
    int index() const { return _index - 1; }
    bool validate() const { return _index > 0; }
    // By key alone; == compares the slots too.
    bool Equals(const KeyIndex& other) const { return HashHelper::KeyEquals(_key, other._key); }
    std::int32_t GetHashCode() const { return HashHelper::KeyHash(_key); }
    friend bool operator==(const KeyIndex& a, const KeyIndex& b) { return a.Equals(b) && a._index == b._index; }
};

template <class TKey, class TValue> class FastDictionary {
public:
    struct Data {
        std::int32_t hashCode = 0; // the key's hash while live, -1 once freed
        std::int32_t next = 0;     // the chain while live, the free list once freed
        TKey key{};
        TValue value{};
        bool Equals(const Data& other) const { return HashHelper::KeyEquals(key, other.key); }
    };
    using Entries = std::shared_ptr<Data[]>;

    // One slot of one entries array; keeps that array alive, and keeps reading it after a resize.
    struct DictionaryItem {
        Entries _entries;
        std::int32_t _index = 0;
        int index() const { return _index; }
        const TKey& key() const { return _entries[_index].key; }
        TValue value() const { return _entries[_index].value; }
        TValue& valueRef() const { return _entries[_index].value; }
    };

    // One slot of a dictionary, looked up on every use, so that it follows a resize.
    struct DictionaryHelper {
        FastDictionary* _dic = nullptr;
        std::int32_t _index = 0;
        TValue& value() const { return _dic->_entries[_index].value; }
        int index() const { return _index; }
    };

    class FastDictionaryEnumerator {
    public:
        FastDictionaryEnumerator() = default;
        explicit FastDictionaryEnumerator(FastDictionary* dic) : _dic(dic), _version(dic->_version) {}
        bool MoveNext() {
            if (_dic->Count() == 0 || _dic->_usecount == 0)
                return false;
            if (_dic->_version != _version)
                framework::Native::core::detail::ThrowEnumFailedVersion();
            for (int s = _index; s < _dic->_usecount; ++s) {
                _index = s + 1;
                if (_dic->_entries[s].hashCode >= 0) {
                    _current = {_dic->_entries, s};
                    return true;
                }
            }
            _index = _dic->_usecount + 1;
            _current = {};
            return false;
        }
        DictionaryItem Current() const { return _current; }
        // The current item as std::any; std::logic_error("EnumOpCantHappen") before the first step, after the end
        // (also once the dictionary was cleared under the enumerator) and after Dispose.
        std::any UntypedCurrent() const {
            if (!_dic || _index == 0 || _index > _dic->_usecount)
                framework::Native::core::detail::ThrowEnumOpCantHappen();
            return _current;
        }
        // Back to the start; the recorded version stays.
        void Reset() {
            _index = 0;
            _current = {};
        }
        void Dispose() { _dic = nullptr; }

    private:
        FastDictionary* _dic = nullptr;
        DictionaryItem _current{};
        std::int32_t _version = 0;
        std::int32_t _index = 0;
    };

    FastDictionary() : FastDictionary(3) {}
    // GetPrime(capacity) slots; std::runtime_error("prime number must greator zero") for a negative capacity.
    explicit FastDictionary(int capacity) : _capacity(HashHelper::GetPrime(capacity)) {
        _buckets = NewBuckets(_capacity);
        _entries = std::make_shared<Data[]>(static_cast<std::size_t>(_capacity));
    }
    FastDictionary(const FastDictionary&) = delete;
    FastDictionary& operator=(const FastDictionary&) = delete;

    int Count() const { return _usecount - _freecount; }
    int Capacity() const { return _capacity; }

    // The value of `key`'s slot (its number in `index`): the stored one when `exsit`, else a new entry's
    // default value.
    TValue& SetRef(const TKey& key, int& index, bool& exsit) {
        const int hash = HashHelper::GetHash(key);
        int bucket = hash % _capacity;
        index = -1;
        exsit = false;
        const int found = Search(key, hash, true);
        if (found >= 0) {
            index = found;
            exsit = true;
            _version += 1;
            return _entries[found].value;
        }
        int slot;
        if (_freecount < 1) {
            if (Count() == _capacity) {
                Resize();
                bucket = hash % _capacity;
            }
            slot = _usecount;
            _usecount += 1;
        } else {
            slot = _freelist;
            _freelist = _entries[slot].next;
            _freecount -= 1;
        }
        Data& entry = _entries[slot];
        entry.hashCode = hash;
        entry.next = _buckets[bucket];
        entry.key = key;
        _buckets[bucket] = slot;
        _version += 1;
        index = slot;
        return entry.value;
    }
    int Set(const TKey& key, const TValue& value, bool& exsit) {
        int index = -1;
        SetRef(key, index, exsit) = value;
        return index;
    }
    TValue& SetRefFK(const TKey& key, KeyIndex<TKey>& fk, bool& exsit) {
        int index = -1;
        TValue& value = SetRef(key, index, exsit);
        fk = KeyIndex<TKey>(key, index);
        return value;
    }
    KeyIndex<TKey> SetFK(const TKey& key, const TValue& value, bool& exsit) {
        KeyIndex<TKey> fk;
        SetRefFK(key, fk, exsit) = value;
        return fk;
    }

    // By key and slot.
    bool ContainsKey(const TKey& key, int index) const { return Holds(key, index); }
    bool TryGetValue(const TKey& key, int index, TValue& value) const {
        value = TValue{};
        if (!Holds(key, index))
            return false;
        value = _entries[index].value;
        return true;
    }
    bool TryGetValueRef(const TKey& key, int index, DictionaryHelper& helper) {
        helper = {};
        if (!Holds(key, index))
            return false;
        helper = {this, index};
        return true;
    }
    bool Remove(const TKey& key, int index) {
        if (!Holds(key, index))
            return false;
        Free(index);
        return true;
    }
    bool RemoveWithValue(const TKey& key, int index, TValue& value) {
        value = TValue{};
        if (!Holds(key, index))
            return false;
        value = std::move(_entries[index].value);
        Free(index);
        return true;
    }
    bool ContainsKey(const KeyIndex<TKey>& fk) const { return ContainsKey(fk.key(), fk.index()); }
    bool TryGetValue(const KeyIndex<TKey>& fk, TValue& value) const { return TryGetValue(fk.key(), fk.index(), value); }
    bool TryGetValueRef(const KeyIndex<TKey>& fk, DictionaryHelper& helper) {
        return TryGetValueRef(fk.key(), fk.index(), helper);
    }
    bool Remove(const KeyIndex<TKey>& fk) { return Remove(fk.key(), fk.index()); }
    bool RemoveWithValue(const KeyIndex<TKey>& fk, TValue& value) {
        return RemoveWithValue(fk.key(), fk.index(), value);
    }

    // By key alone.
    int GetExsitKeyIndex(const TKey& key) const { return Search(key, 0, false); }
    bool ContainsKeySlow(const TKey& key) const { return GetExsitKeyIndex(key) >= 0; }
    bool TryGetValueSlow(const TKey& key, TValue& value) const {
        value = TValue{};
        const int slot = GetExsitKeyIndex(key);
        if (slot < 0)
            return false;
        value = _entries[slot].value;
        return true;
    }
    bool TryGetValueRefSlow(const TKey& key, DictionaryHelper& helper) {
        helper = {};
        const int slot = GetExsitKeyIndex(key);
        if (slot < 0)
            return false;
        helper = {this, slot};
        return true;
    }
    bool RemoveSlow(const TKey& key) {
        const int slot = GetExsitKeyIndex(key);
        if (slot < 0)
            return false;
        Free(slot);
        return true;
    }
    bool RemoveSlowWithValue(const TKey& key, TValue& value) {
        value = TValue{};
        const int slot = GetExsitKeyIndex(key);
        if (slot < 0)
            return false;
        value = std::move(_entries[slot].value);
        Free(slot);
        return true;
    }

    // Forgets every entry, resetting the used records; capacity and version stay.
    void Clear() {
        if (_usecount == 0)
            return;
        _freelist = -1;
        _freecount = 0;
        const int used = _usecount;
        _usecount = 0;
        std::fill_n(_buckets.get(), _capacity, -1);
        for (int i = 0; i < used; ++i)
            _entries[i] = Data{};
    }

    FastDictionaryEnumerator GetEnumerator() { return FastDictionaryEnumerator(this); }
    framework::Native::core::detail::EnumeratorIterator<FastDictionaryEnumerator> begin() {
        return framework::Native::core::detail::EnumeratorIterator<FastDictionaryEnumerator>(GetEnumerator());
    }
    framework::Native::core::detail::EnumeratorEnd end() const { return {}; }
    // GetEnumerator's walk behind the untyped interface (IEnumerator.h).
    std::unique_ptr<framework::Native::core::IEnumerator> GetUntypedEnumerator() {
        return framework::Native::core::detail::MakeUntypedEnumerator(GetEnumerator());
    }

    bool IndexCheck(int index) const { return index >= 0 && index < _usecount; }

private:
    static std::unique_ptr<std::int32_t[]> NewBuckets(int n) {
        auto buckets = std::make_unique<std::int32_t[]>(static_cast<std::size_t>(n));
        std::fill_n(buckets.get(), n, -1);
        return buckets;
    }

    // The live slot of `key`, or -1. Linear mode compares keys alone over the used slots (for an add, the hash
    // too); bucket mode walks the chain of `hash`, computed here unless `hashed`.
    int Search(const TKey& key, int hash, bool hashed) const {
        if (_usecount <= HashHelper::ARRAY_LIMIT) {
            for (int slot = 0; slot < _usecount; ++slot) {
                const Data& entry = _entries[slot];
                const bool live = hashed ? entry.hashCode == hash : entry.hashCode >= 0;
                if (live && HashHelper::KeyEquals(entry.key, key))
                    return slot;
            }
            return -1;
        }
        if (!hashed)
            hash = HashHelper::GetHash(key);
        for (int slot = _buckets[hash % _capacity]; slot >= 0; slot = _entries[slot].next) {
            const Data& entry = _entries[slot];
            if (entry.hashCode == hash && HashHelper::KeyEquals(entry.key, key))
                return slot;
        }
        return -1;
    }
    bool Holds(const TKey& key, int index) const {
        return IndexCheck(index) && _entries[index].hashCode >= 0 && HashHelper::KeyEquals(_entries[index].key, key);
    }
    // Unlinks live slot `slot` from its chain and files it on the free list with its key and value reset.
    void Free(int slot) {
        Data& entry = _entries[slot];
        std::int32_t* link = &_buckets[entry.hashCode % _capacity];
        while (*link != slot)
            link = &_entries[*link].next;
        *link = entry.next;
        entry.next = _freelist;
        _freelist = slot;
        _freecount += 1;
        entry.hashCode = -1;
        entry.key = TKey{};
        entry.value = TValue{};
        _version += 1;
    }
    void Resize() {
        const int n = HashHelper::ExpandPrime(_capacity);
        auto buckets = NewBuckets(n);
        auto entries = std::make_shared<Data[]>(static_cast<std::size_t>(n));
        for (int i = 0; i < _capacity; ++i)
            entries[i] = _entries[i]; // copied: an item made before keeps reading the old array
        for (int i = 0; i < _usecount; ++i) {
            if (entries[i].hashCode == -1)
                continue;
            const int b = entries[i].hashCode % n;
            entries[i].next = buckets[b];
            buckets[b] = i;
        }
        _buckets = std::move(buckets);
        _entries = std::move(entries);
        _capacity = n;
        _version += 1;
    }

    std::unique_ptr<std::int32_t[]> _buckets;
    Entries _entries;
    std::int32_t _capacity;
    std::int32_t _freelist = -1;
    std::int32_t _freecount = 0;
    std::int32_t _usecount = 0;
    std::int32_t _version = 0;
};

} // namespace Game::structs
