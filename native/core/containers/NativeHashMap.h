// native/core/containers/NativeHashMap.h
//
// NativeHashMap<TKey, TValue> — a hash map of trivially copyable keys and values in unmanaged memory: a handle
// over a HashMapBuffer (HashMapBuffer.h has the buckets, growth and lookup rules). Follows the handle protocol
// of INative.h. TKey brings its equality (Equals or ==) and its hash (GetHashCode, or an integer's own value).
// Differences from std::unordered_map:
// - Copies share the map; nothing is freed until Dispose. Capacities are primes: GetPrime(capacity), a
//   capacity below 1 refused.
// - Values are reached in place: Add, the indexer and KV::value() return references, which stay valid across
//   growth (entries never move) until their key is removed or the map is cleared or disposed.
// - The indexer inserts an absent key with a zero value; Add raises std::runtime_error(kSameKey) on a present
//   key, AddIfNot leaves a present key's value alone.
// - Enumeration is in slot order (insertion order until a removed slot is reused). MapEnumerator and begin/end
//   raise std::logic_error("EnumFailedVersion") when an entry was added or removed, or the map grew, between
//   two steps; a write through a value is no change, and a cleared map ends the walk quietly.
//   GetUntypedEnumerator gives the same walk untyped (IEnumerator.h); IMapIEnumerable names such maps.
// - Equality and hash are by buffer address.
// Threads: none of its own (INative.h).
#pragma once
#include <any>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/HashMapBuffer.h"
#include "native/core/containers/IEnumerator.h"
#include "native/core/containers/INative.h"
#include "native/core/containers/detail/BufferHandle.h"
#include "native/core/containers/detail/ContainerText.h"
#include "native/core/containers/detail/EnumeratorIterator.h"
#include "native/core/memory/AllocatorManager.h"

namespace framework::Native::core {

// A view of one entry of one map; usable while the entry lives.
template <class TKey, class TValue> struct KV {
    static constexpr const char* kNullData = "KeyValue data is null";

    HashMapEntry* entry = nullptr;
    HashMapBuffer* buffer = nullptr;

    TKey key() const {
        NATIVE_CHECK(SafeCheck());
        return HashMapBuffer::GetKey<TKey>(entry);
    }
    TValue& value() const {
        NATIVE_CHECK(SafeCheck());
        return HashMapBuffer::GetValue<TKey, TValue>(entry);
    }

#ifdef NATIVE_DEBUG
    // An empty view, or one whose slot was freed.
    void SafeCheck() const {
        if (!entry || !buffer || entry->hash() < 0)
            throw std::runtime_error(kNullData);
    }
#endif
};

// Steps through the live entries of a map in slot order (see NativeHashMap).
template <class TKey, class TValue> class MapEnumerator {
public:
    MapEnumerator() = default;
    explicit MapEnumerator(NativePtr buffer)
        : _map(buffer.template ToPointer<HashMapBuffer>()), _version(_map->version) {}

    // False at the end, and at once (nothing changed) when the map is empty; std::logic_error
    // ("EnumFailedVersion") when the map changed since the enumerator was made.
    bool MoveNext() {
        const int usecount = _map->usecount();
        if (usecount == 0 || _map->count() == 0)
            return false;
        if (_map->version != _version)
            detail::ThrowEnumFailedVersion();
        while (_index < usecount) {
            HashMapEntry* entry = _map->_entries->template EntryAt<HashMapEntry>(_index);
            _index += 1;
            if (entry->hash() < 0)
                continue;
            _current = {entry, _map};
            return true;
        }
        _index = usecount + 1;
        _current = {};
        return false;
    }
    KV<TKey, TValue> Current() const { return _current; }
    // The current entry's view as std::any; std::logic_error("EnumOpCantHappen") before the first step, after the
    // end (also once the map was cleared under the enumerator) and after Dispose.
    std::any UntypedCurrent() const {
        if (!_map || _index == 0 || _index > _map->usecount())
            detail::ThrowEnumOpCantHappen();
        return _current;
    }
    // Back to the start; the recorded version stays, so a changed map still raises.
    void Reset() {
        _index = 0;
        _current = {};
    }
    void Dispose() { _map = nullptr; }

private:
    HashMapBuffer* _map = nullptr;
    KV<TKey, TValue> _current{};
    std::int32_t _version = 0;
    std::int32_t _index = 0;
};

template <class TKey, class TValue>
class NativeHashMap : public detail::BufferHandle<NativeHashMap<TKey, TValue>, HashMapBuffer> {
    using Base = detail::BufferHandle<NativeHashMap<TKey, TValue>, HashMapBuffer>;
    using Base::_allocator;
    using Base::_buffer;
    friend Base;
#ifdef NATIVE_DEBUG
    using Base::NullCheck;
    using Base::SafeCheck;
#endif
    static_assert(std::is_trivially_copyable_v<TKey> && std::is_trivially_copyable_v<TValue>,
                  "native maps hold trivially copyable keys and values");
    static_assert(alignof(TKey) <= 8 && alignof(TValue) <= 8, "native blocks are 8-byte aligned");

public:
    // Named here because the base depends on the template parameters.
    using Base::allocator;
    using Base::isAllocated;
    using Base::ToPtr;

    static const NativeHashMap Null;
    static constexpr const char* kSameKey = HashMapBuffer::kSameKey;

private:
    static constexpr int kEntrySize = detail::MapLayout<TKey, TValue>::kEntrySize;

public:
    constexpr NativeHashMap() = default;
    // An empty map of GetPrime(capacity) slots. NativeArgumentOutOfRangeException ("capacity", "must be > 0"),
    // nothing allocated, when `capacity` < 1.
    NativeHashMap(int capacity, AllocatorType allocator) {
        detail::RequirePositiveCapacity(capacity);
        this->Create(allocator, [&](HashMapBuffer& buffer) {
            buffer.Init<TKey, TValue>(HashHelper::GetPrime(capacity), allocator);
        });
    }

    int Count() const {
        NATIVE_CHECK(SafeCheck());
        return _buffer->count();
    }
    int Capacity() const {
        NATIVE_CHECK(SafeCheck());
        return _buffer->capacity();
    }

    // A reference to the new entry's value (zero), which the caller fills; std::runtime_error(kSameKey) with the
    // key's text when the key is present.
    TValue& Add(const TKey& key) {
        NATIVE_CHECK(SafeCheck());
        return _buffer->template Add<TKey, TValue>(key, true, allocator());
    }
    void AddCopy(const TKey& key, const TValue& value) {
        Add(key) = value;
    }
    // Stores `value` for an absent key and returns true; false, the stored value kept, for a present one.
    bool AddIfNot(const TKey& key, const TValue& value) {
        NATIVE_CHECK(SafeCheck());
        bool exsit = false;
        TValue& stored = _buffer->template AddIfNot<TKey, TValue>(key, exsit, allocator());
        if (exsit)
            return false;
        stored = value;
        return true;
    }
    // The key's value; an absent key is inserted with a zero value.
    TValue& operator[](const TKey& key) {
        NATIVE_CHECK(SafeCheck());
        return _buffer->template Add<TKey, TValue>(key, false, allocator());
    }
    bool ContainsKey(const TKey& key) const {
        NATIVE_CHECK(SafeCheck());
        return _buffer->template GetHashMapEntry<TKey, kEntrySize>(key) != nullptr;
    }
    // A view of the key's entry, or an empty view and false.
    bool TryGetValue(const TKey& key, KV<TKey, TValue>& valueHelper) const {
        NATIVE_CHECK(SafeCheck());
        HashMapEntry* entry = _buffer->template GetHashMapEntry<TKey, kEntrySize>(key);
        valueHelper = entry ? KV<TKey, TValue>{entry, _buffer} : KV<TKey, TValue>{};
        return entry != nullptr;
    }
    // A copy of the key's value, or zero bytes and false.
    bool TryGetValueCopy(const TKey& key, TValue& value) const {
        NATIVE_CHECK(SafeCheck());
        HashMapEntry* entry = _buffer->template GetHashMapEntry<TKey, kEntrySize>(key);
        if (!entry) {
            std::memset(static_cast<void*>(&value), 0, sizeof(TValue));
            return false;
        }
        value = HashMapBuffer::GetValue<TKey, TValue>(entry);
        return true;
    }
    bool Remove(const TKey& key) {
        NATIVE_CHECK(SafeCheck());
        return _buffer->template Remove<TKey, kEntrySize>(key);
    }
    bool RemoveWith(const TKey& key, TValue& value) {
        NATIVE_CHECK(SafeCheck());
        return _buffer->RemoveWith(key, value);
    }
    void Clear() {
        NATIVE_CHECK(SafeCheck());
        _buffer->Clear();
    }
    // Adds every entry of this map, in slot order, to `target`; a key the target holds raises kSameKey there,
    // the entries copied before staying in the target.
    void CopyTo(NativeHashMap target) const {
        NATIVE_CHECK(SafeCheck());
        for (int slot = 0; slot < _buffer->usecount(); ++slot) {
            HashMapEntry* entry = _buffer->GetEntry(slot);
            if (!entry)
                continue;
            target.Add(HashMapBuffer::GetKey<TKey>(entry)) = HashMapBuffer::GetValue<TKey, TValue>(entry);
        }
    }

    MapEnumerator<TKey, TValue> GetEnumerator() const {
        NATIVE_CHECK(SafeCheck());
        return MapEnumerator<TKey, TValue>(ToPtr());
    }
    detail::EnumeratorIterator<MapEnumerator<TKey, TValue>> begin() const {
        return detail::EnumeratorIterator<MapEnumerator<TKey, TValue>>(GetEnumerator());
    }
    detail::EnumeratorEnd end() const {
        return {};
    }
    // GetEnumerator's walk behind the untyped interface (IEnumerator.h).
    std::unique_ptr<IEnumerator> GetUntypedEnumerator() const {
        return detail::MakeUntypedEnumerator(GetEnumerator());
    }

    // "Null" without a buffer; else "Capacity=" c ",Count=" n "\n", then "[key=" k ",value=" v "]\n" per entry
    // in enumeration order.
    std::string ToString() const {
        if (!_buffer)
            return detail::kNullText;
        std::string text = detail::CountLine(_buffer->capacity(), _buffer->count());
        for (const KV<TKey, TValue> kv : *this) {
            text += detail::kKeyText;
            text += detail::ElementText(kv.key());
            text += detail::kValueText;
            text += detail::ElementText(kv.value());
            text += detail::kElementEnd;
        }
        return text;
    }
};

template <class TKey, class TValue> const NativeHashMap<TKey, TValue> NativeHashMap<TKey, TValue>::Null{};

namespace detail {
template <class> inline constexpr bool kIsMapEnumerator = false;
template <class TKey, class TValue> inline constexpr bool kIsMapEnumerator<MapEnumerator<TKey, TValue>> = true;
} // namespace detail

// A map whose entries can also be walked untyped: GetEnumerator gives a MapEnumerator, GetUntypedEnumerator the
// same walk as an IEnumerator.
template <class T>
concept IMapIEnumerable = IEnumerable<T> && requires(const T& map) {
    requires detail::kIsMapEnumerator<decltype(map.GetEnumerator())>;
};

} // namespace framework::Native::core
