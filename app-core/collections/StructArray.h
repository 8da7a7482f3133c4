// app-core/collections/StructArray.h
//
// StructArray<T> — a growable array of value-type elements that hands out references to its slots, so that
// large structures are changed in place, with a version that its enumerator checks.
// - Growth (before any operation that adds a slot, and in Fill): twice the capacity when that exceeds 4, else 4,
//   never less than the size needed. StructArray(0) grows to 4 on its first Add.
// - References from operator[], GetUnsafe, AddRef and InsertAtRef are INVALID after any growth (the storage
//   moves), as std::vector's are. AddRef/InsertAtRef hand out the slot as it is: the default value when never
//   used, otherwise what was last left there.
// - operator[] and GetUnsafe are checked against the capacity (not the count); every other index or range is
//   checked against the count. A refused index raises ArgumentOutOfRangeException and changes nothing.
// - Add, AddRef, InsertAt, InsertAtRef, RemoveAt, RemoveRange (twice), RemoveAndSwapback (non-empty), Pop
//   (always, once more when it removes), Shift, Clear (non-empty), Fill and Reverse change the version; an
//   enumerator made before raises InvalidOperationException("EnumFailedVersion") at its next advance. Sort,
//   CopyTo (on the target) and writes through references do not.
// - Sort with a missing comparison raises NullReferenceException("struct array sort") unless the array is
//   empty; the sort is unstable and stays inside the elements whatever the comparer answers.
// Threads: none.
#pragma once
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "app-core/collections/Comparers.h"
#include "app-core/collections/CoreErrors.h"

namespace OrbCore {

namespace detail {
inline constexpr const char* kEnumFailedVersion = "EnumFailedVersion";
inline constexpr const char* kStructArraySort = "struct array sort";
} // namespace detail

template <class T> class StructArray {
public:
    static constexpr int DEFALUT_CAPCITY = 4;

    StructArray() : StructArray(DEFALUT_CAPCITY) {}
    explicit StructArray(int capacity) {
        detail::RequireCapacity(capacity);
        _items.resize(static_cast<size_t>(capacity));
    }

    int Count() const { return _size; }
    int Capacity() const { return static_cast<int>(_items.size()); }

    T& operator[](int index) { return GetUnsafe(index); }
    const T& operator[](int index) const { return detail::SlotOf(_items, index); }
    T& GetUnsafe(int index) { return detail::SlotOf(_items, index); }

    class StructArrayEnumerator {
    public:
        explicit StructArrayEnumerator(const StructArray* array) : _array(array), _version(array->_version) {}

        bool MoveNext() {
            if (_array == nullptr)
                return false;
            if (_array->_version != _version)
                throw InvalidOperationException(detail::kEnumFailedVersion);
            if (_index >= _array->_size) {
                _index = _array->_size + 1;
                _current = T{};
                return false;
            }
            _current = _array->_items[static_cast<size_t>(_index++)];
            return true;
        }
        const T& Current() const { return _current; }
        void Reset() {
            _index = 0;
            _current = T{};
        }
        void Dispose() { _array = nullptr; }

    private:
        const StructArray* _array;
        T _current{};
        int _index = 0;
        uint32_t _version;
    };

    StructArrayEnumerator GetEnumerator() const { return StructArrayEnumerator(this); }

    // Range-for through the enumerator, so a change during the loop raises "EnumFailedVersion".
    class Iterator {
    public:
        explicit Iterator(const StructArray* array) : _enumerator(array) { _more = _enumerator.MoveNext(); }
        const T& operator*() const { return _enumerator.Current(); }
        Iterator& operator++() {
            _more = _enumerator.MoveNext();
            return *this;
        }
        bool operator!=(std::default_sentinel_t) const { return _more; }

    private:
        StructArrayEnumerator _enumerator;
        bool _more;
    };
    Iterator begin() const { return Iterator(this); }
    std::default_sentinel_t end() const { return {}; }

    void Clear(bool clearMem = true) {
        if (_size < 1)
            return;
        if (clearMem)
            std::fill_n(_items.begin(), _size, T{});
        ++_version;
        _size = 0;
    }

    void Sort(const Comparison<T>& comparison) {
        if (_size == 0)
            return;
        if (!comparison)
            throw NullReferenceException(detail::kStructArraySort);
        SortWith([&](const T& x, const T& y) { return comparison(x, y) < 0; });
    }
    void Sort(const IComparer<T>* comparer) {
        if (_size == 0)
            return;
        if (comparer == nullptr)
            throw NullReferenceException(detail::kStructArraySort);
        SortWith([&](const T& x, const T& y) { return comparer->Compare(x, y) < 0; });
    }

    void Fill(int len) {
        if (len < 0)
            throw ArgumentOutOfRangeException(detail::kIndexOutOfRange, "len");
        ++_version;
        EnsureCapacity(len);
        _size = len;
    }

    void Add(const T& t) {
        ++_version;
        EnsureCapacity(_size + 1);
        _items[static_cast<size_t>(_size++)] = t;
    }

    T& AddRef() {
        ++_version;
        EnsureCapacity(_size + 1);
        return _items[static_cast<size_t>(_size++)];
    }

    T RemoveAt(int index) {
        detail::RequireIndex(index, _size);
        ++_version;
        T removed = _items[static_cast<size_t>(index)];
        --_size;
        std::move(_items.begin() + index + 1, _items.begin() + _size + 1, _items.begin() + index);
        _items[static_cast<size_t>(_size)] = T{};
        return removed;
    }

    void RemoveRange(int index, int count, bool clearMem) {
        detail::RequireRange(index, count, _size);
        _version += 2;
        const int oldSize = _size;
        _size -= count;
        std::move(_items.begin() + index + count, _items.begin() + oldSize, _items.begin() + index);
        if (clearMem)
            std::fill_n(_items.begin() + _size, count, T{});
    }

    void Reverse() { Reverse(0, _size); }
    void Reverse(int index, int count) {
        detail::RequireRange(index, count, _size);
        ++_version;
        std::reverse(_items.begin() + index, _items.begin() + index + count);
    }

    void InsertAt(int index, const T& t) { InsertAtRef(index) = t; }

    T& InsertAtRef(int index) {
        if (index < 0 || index > _size)
            throw ArgumentOutOfRangeException(detail::kIndexOutOfRange, "index");
        ++_version;
        EnsureCapacity(_size + 1);
        std::move_backward(_items.begin() + index, _items.begin() + _size, _items.begin() + _size + 1);
        ++_size;
        return _items[static_cast<size_t>(index)];
    }

    bool Pop(T& t) {
        t = T{};
        ++_version;
        if (_size == 0)
            return false;
        t = RemoveAt(_size - 1);
        return true;
    }

    bool Shift(T& t) {
        t = T{};
        ++_version;
        if (_size == 0)
            return false;
        t = _items[0];
        std::move(_items.begin() + 1, _items.begin() + _size, _items.begin());
        --_size;
        return true;
    }

    // Takes element `index` and fills its slot with the last element; order is not kept.
    T RemoveAndSwapback(int index) {
        if (_size == 0)
            return T{};
        detail::RequireIndex(index, _size);
        ++_version;
        --_size;
        T removed = _items[static_cast<size_t>(index)];
        if (index == _size)
            _items[static_cast<size_t>(index)] = T{};
        else
            _items[static_cast<size_t>(index)] = _items[static_cast<size_t>(_size)];
        return removed;
    }

    // Copies the elements into a target whose capacity holds them; the target's size becomes this size.
    void CopyTo(StructArray* array) const {
        if (array == nullptr || _size == 0 || array->Capacity() < _size)
            return;
        std::copy_n(_items.begin(), _size, array->_items.begin());
        array->_size = _size;
    }

private:
    void EnsureCapacity(int needed) {
        if (needed <= Capacity())
            return;
        _items.resize(static_cast<size_t>(std::max(detail::Grown(Capacity(), DEFALUT_CAPCITY), needed)));
    }

    // Heap sort: unstable like the platform's sort, allocates nothing, and cannot leave the range even when the
    // comparer is inconsistent.
    template <class Less> void SortWith(Less less) {
        std::make_heap(_items.begin(), _items.begin() + _size, less);
        std::sort_heap(_items.begin(), _items.begin() + _size, less);
    }

    std::vector<T> _items;
    uint32_t _version = 0;
    int _size = 0;
};

} // namespace OrbCore
