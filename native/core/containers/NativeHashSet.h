// native/core/containers/NativeHashSet.h
//
// NativeHashSet<T> — a hash set of trivially copyable elements in unmanaged memory: a handle over a
// HashSetBuffer, the hash map's design without values (HashMapBuffer.h: prime capacities, buckets of slot
// numbers over an entry store, growth to GetPrime(2 x capacity) at 0.75 load before the element is looked at,
// a scan of the used slots while at most 8 are used, the same version rules). Follows the handle protocol of
// INative.h; T brings its equality and hash as a map key does.
// Differences from std::unordered_set:
// - Copies share the set; nothing is freed until Dispose. A capacity below 1 is refused.
// - Add of a present element returns false (no error); CopyTo skips what the target holds.
// - Enumeration is in slot order; SetEnumerator and begin/end hand out copies of the elements and raise
//   std::logic_error("EnumFailedVersion") when the set changed between two steps; a cleared set ends the walk
//   quietly. GetUntypedEnumerator gives the same walk untyped (IEnumerator.h); ISetIEnumerable names such sets.
// - Equality and hash are by buffer address.
// Threads: none of its own (INative.h).
#pragma once
#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/EntryBuffer.h"
#include "native/core/containers/HashHelper.h"
#include "native/core/containers/IEnumerator.h"
#include "native/core/containers/INative.h"
#include "native/core/containers/NativeHashMap.h"
#include "native/core/containers/detail/BufferHandle.h"
#include "native/core/containers/detail/ContainerText.h"
#include "native/core/containers/detail/EnumeratorIterator.h"
#include "native/core/containers/detail/HashCore.h"
#include "native/core/memory/AllocatorManager.h"

namespace framework::Native::core {

struct HashSetBuffer {
    std::int32_t version;   // change counter of the enumerators
    std::int32_t* _buckets; // capacity slots, -1 for an empty bucket
    EntryBuffer* _entries;  // the entry store

    int capacity() const { return _entries->capacity; }
    int count() const { return _entries->count(); }
    int usecount() const { return _entries->usecount; }

    template <class T> static T& GetValue(SetEntry* entry) {
        return *reinterpret_cast<T*>(reinterpret_cast<std::uint8_t*>(entry) + SetEntry::HEADER);
    }

    // GetValue as a function object, which the chain walks inline.
    template <class T> static constexpr auto ElementOf = [](SetEntry* entry) -> T& { return GetValue<T>(entry); };
    // The entry size of elements of T, as Init stores it.
    template <class T>
    static constexpr int kEntrySize = EntryBuffer::EntrySizeFor<SetEntry>(static_cast<int>(sizeof(T)));

    // `capacity` (already a prime) slots of `keySize`-byte elements, then as many buckets; version 0.
    void Init(int capacity, int keySize, AllocatorType allocator);
    void Clear() { detail::ClearBuckets(_buckets, _entries); }
    void Dispose() { detail::DisposeBuckets(_buckets, _entries); }
    SetEntry* AddNewEntry(int& offset, int hash) {
        SetEntry* entry = _entries->AddNewEntry<SetEntry>(offset, hash);
        version += 1;
        return entry;
    }
    bool RemoveEntry(int index);
    SetEntry* GetEntry(int index) { return _entries->GetEntry<SetEntry>(index); }
    void AllocMoreAndRehash(int newCapacity, AllocatorType allocator);

    // Inserts `key` and returns true, or false when it is present; grows first at 0.75 load.
    template <class T> bool TryAdd(const T& key, AllocatorType allocator) {
        if (_entries->needExpand())
            AllocMoreAndRehash(HashHelper::GetPrime(capacity() * 2), allocator);
        const int h = HashHelper::GetHash(key);
        const auto place = detail::FindInChain<SetEntry, kEntrySize<T>>(_buckets, _entries, key, h, ElementOf<T>);
        if (place.entry)
            return false;
        int slot = -1;
        SetEntry* entry = AddNewEntry(slot, h);
        entry->SetNext(_buckets[place.bucket]);
        GetValue<T>(entry) = key;
        _buckets[place.bucket] = slot;
        return true;
    }
    template <class T> bool Remove(const T& key) {
        const auto place = detail::FindInChain<SetEntry, kEntrySize<T>>(_buckets, _entries, key,
                                                                        HashHelper::GetHash(key), ElementOf<T>);
        if (!place.entry)
            return false;
        detail::UnlinkAndRelease(_buckets, _entries, place);
        version += 1;
        return true;
    }
    template <class T> [[gnu::always_inline]] bool ContainsKey(const T& key) {
        return detail::FindEntry<SetEntry, kEntrySize<T>>(_buckets, _entries, key, ElementOf<T>) != nullptr;
    }
};

static_assert(sizeof(HashSetBuffer) == 24 && offsetof(HashSetBuffer, version) == 0 &&
              offsetof(HashSetBuffer, _buckets) == 8 && offsetof(HashSetBuffer, _entries) == 16);

template <class T> class NativeHashSet;

// Steps through the elements of a set in slot order, handing out copies (see NativeHashSet).
template <class T> class SetEnumerator {
public:
    SetEnumerator() = default;
    explicit SetEnumerator(NativeHashSet<T> set) : _set(set), _version(set.Version()) {}

    bool MoveNext() {
        const int usecount = _set.Usecount();
        if (_set.Count() == 0 || usecount == 0)
            return false;
        if (_set.Version() != _version)
            detail::ThrowEnumFailedVersion();
        while (_index < usecount) {
            SetEntry* entry = _set.EntryAt(_index);
            _index += 1;
            if (entry->hash() < 0)
                continue;
            _current = HashSetBuffer::GetValue<T>(entry);
            return true;
        }
        _index = usecount + 1;
        _current = T{};
        return false;
    }
    T Current() const { return _current; }
    // A copy of the current element as std::any; std::logic_error("EnumOpCantHappen") before the first step and
    // after the end (also once the set was cleared under the enumerator).
    std::any UntypedCurrent() const {
        if (_index == 0 || _index > _set.Usecount())
            detail::ThrowEnumOpCantHappen();
        return _current;
    }
    // Back to the start; the recorded version stays.
    void Reset() {
        _index = 0;
        _current = T{};
    }
    void Dispose() {}

private:
    NativeHashSet<T> _set{};
    T _current{};
    std::int32_t _version = 0;
    std::int32_t _index = 0;
};

template <class T> class NativeHashSet : public detail::BufferHandle<NativeHashSet<T>, HashSetBuffer> {
    using Base = detail::BufferHandle<NativeHashSet<T>, HashSetBuffer>;
    using Base::_allocator;
    using Base::_buffer;
    friend Base;
#ifdef NATIVE_DEBUG
    using Base::NullCheck;
    using Base::SafeCheck;
#endif
    static_assert(std::is_trivially_copyable_v<T>, "native sets hold trivially copyable elements");
    static_assert(alignof(T) <= 8, "native blocks are 8-byte aligned");

public:
    // Named here because the base depends on the template parameters.
    using Base::allocator;
    using Base::isAllocated;
    using Base::ToPtr;

    static const NativeHashSet Null;

    constexpr NativeHashSet() = default;
    // An empty set of GetPrime(capacity) slots. NativeArgumentOutOfRangeException ("capacity", "must be > 0"),
    // nothing allocated, when `capacity` < 1.
    NativeHashSet(int capacity, AllocatorType allocator) {
        detail::RequirePositiveCapacity(capacity);
        this->Create(allocator, [&](HashSetBuffer& buffer) {
            buffer.Init(HashHelper::GetPrime(capacity), static_cast<int>(sizeof(T)), allocator);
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
    int Version() const {
        return _buffer->version;
    }
    int Usecount() const {
        return _buffer->usecount();
    }
    SetEntry* GetEntry(int index) const {
        return _buffer->GetEntry(index);
    }
    // Slot `index` as it lies (the enumerator's walk).
    SetEntry* EntryAt(int index) const {
        return _buffer->_entries->template EntryAt<SetEntry>(index);
    }

    bool Add(const T& key) {
        NATIVE_CHECK(SafeCheck());
        return _buffer->TryAdd(key, allocator());
    }
    // False for an empty set without touching its buffer.
    bool Contains(const T& key) const {
        return Count() != 0 && _buffer->ContainsKey(key);
    }
    bool Remove(const T& key) {
        return Count() != 0 && _buffer->Remove(key);
    }
    void Clear() {
        if (Count() != 0)
            _buffer->Clear();
    }
    // Adds every element to `target`; those it holds are skipped.
    void CopyTo(NativeHashSet target) const {
        for (const T& element : *this)
            target.Add(element);
    }

    SetEnumerator<T> GetEnumerator() const {
        NATIVE_CHECK(SafeCheck());
        return SetEnumerator<T>(*this);
    }
    detail::EnumeratorIterator<SetEnumerator<T>> begin() const {
        return detail::EnumeratorIterator<SetEnumerator<T>>(GetEnumerator());
    }
    detail::EnumeratorEnd end() const {
        return {};
    }
    // GetEnumerator's walk behind the untyped interface (IEnumerator.h).
    std::unique_ptr<IEnumerator> GetUntypedEnumerator() const {
        return detail::MakeUntypedEnumerator(GetEnumerator());
    }

    // "Null" when not allocated, "Empty" without elements, else "Capacity=" c ",Count=" n "\n", then
    // "[key=" element "]\n" per element in enumeration order.
    std::string ToString() const {
        if (!isAllocated())
            return detail::kNullText;
        if (_buffer->count() == 0)
            return detail::kEmptyText;
        std::string text = detail::CountLine(_buffer->capacity(), _buffer->count());
        for (const T& element : *this) {
            text += detail::kKeyText;
            text += detail::ElementText(element);
            text += detail::kElementEnd;
        }
        return text;
    }
};

template <class T> const NativeHashSet<T> NativeHashSet<T>::Null{};

namespace detail {
template <class> inline constexpr bool kIsSetEnumerator = false;
template <class T> inline constexpr bool kIsSetEnumerator<SetEnumerator<T>> = true;
} // namespace detail

// A set walked by GetEnumerator, which gives a SetEnumerator, and untyped by GetUntypedEnumerator.
template <class T>
concept ISetIEnumerable = IEnumerable<T> && requires(const T& set) {
    requires detail::kIsSetEnumerator<decltype(set.GetEnumerator())>;
};

} // namespace framework::Native::core
