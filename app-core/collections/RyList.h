// app-core/collections/RyList.h
//
// RyList<T> — a growable list for game-loop use with removal while iterating (ForeachAndRemove).
// - Growth: an insert into a full list doubles the capacity when that exceeds 8, else makes it 8.
// - The indexer is checked against the capacity (not the count): slots past the count are addressable, and an
//   index outside the storage raises ArgumentOutOfRangeException.
// - ForeachAndRemove sets a lock flag while it walks; InsertAt/Add/Unshift/Shift/Pop called from inside the
//   callback raise InvalidOperationException("operate can not be sync"). Remove and Clear do not check the flag.
//   A callback that throws ends the walk: the items not yet walked are kept after the kept ones, the lock is
//   cleared and the exception goes on to the caller.
// - References returned by the indexer are invalid after growth.
// Threads: none; the lock flag guards against re-entrant changes, not against threads.
#pragma once
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "app-core/collections/CoreErrors.h"

namespace OrbCore {

template <class T> using BoolAction = std::function<bool(T)>;
template <class T1, class T2> using BoolAction2 = std::function<bool(T1, T2)>;

namespace detail {
inline constexpr const char* kOperateCanNotBeSync = "operate can not be sync";
}

template <class T> class RyList {
public:
    static constexpr int DEFAULT_SIZE = 8;

    RyList() : RyList(DEFAULT_SIZE) {}
    explicit RyList(int capacity) {
        detail::RequireCapacity(capacity);
        _buffer.resize(static_cast<size_t>(capacity));
    }

    int Count() const { return _count; }
    int Capacity() const { return static_cast<int>(_buffer.size()); }

    T& operator[](int index) { return detail::SlotOf(_buffer, index); }
    const T& operator[](int index) const { return detail::SlotOf(_buffer, index); }

    void Clear() {
        for (int i = 0; i < _count; ++i)
            _buffer[static_cast<size_t>(i)] = T{};
        _count = 0;
    }

    void Add(T item) { InsertAt(std::move(item), _count); }
    void Unshift(T item) { InsertAt(std::move(item), 0); }

    void InsertAt(T item, int index) {
        CheckUnlocked();
        if (index < 0 || index > _count)
            throw ArgumentOutOfRangeException(detail::kIndexOutOfRange, "index");
        if (_count == Capacity())
            Grow();
        for (int i = _count; i > index; --i)
            _buffer[static_cast<size_t>(i)] = std::move(_buffer[static_cast<size_t>(i - 1)]);
        _buffer[static_cast<size_t>(index)] = std::move(item);
        ++_count;
    }

    // Removes the first item equal to `item`, if any; slots past the count are not searched.
    void Remove(const T& item) {
        for (int i = 0; i < _count; ++i) {
            if (_buffer[static_cast<size_t>(i)] == item) {
                RemoveSlot(i);
                return;
            }
        }
    }

    T Shift() {
        CheckUnlocked();
        if (_count == 0)
            return T{};
        T first = std::move(_buffer[0]);
        RemoveSlot(0);
        return first;
    }

    T Pop() {
        CheckUnlocked();
        if (_count == 0)
            return T{};
        --_count;
        T last = std::move(_buffer[static_cast<size_t>(_count)]);
        _buffer[static_cast<size_t>(_count)] = T{};
        return last;
    }

    // Adds every element of `c` in order; nothing for null or empty.
    template <class List> void AddRange(const List* c) {
        if (c == nullptr)
            return;
        for (const auto& item : *c)
            Add(item);
    }
    void AddRange(const RyList* c) {
        if (c == nullptr || c == this || c->_count == 0)
            return;
        for (int i = 0; i < c->_count; ++i)
            Add(c->_buffer[static_cast<size_t>(i)]);
    }

    // Calls `callback` once for each item present at the start, in order, removing those it answers true for.
    void ForeachAndRemove(const BoolAction<T>& callback) {
        Walk([&](const T& item) { return callback(item); });
    }
    template <class State> void ForeachAndRemove(const BoolAction2<T, State>& callback, State state) {
        Walk([&](const T& item) { return callback(item, state); });
    }

    // Walks items 0, 1, ... while the index is below the count read at each step.
    class Enumerator {
    public:
        explicit Enumerator(const RyList* list) : _list(list) {}
        bool MoveNext() {
            if (_list == nullptr || _index >= _list->_count)
                return false;
            _current = _list->_buffer[static_cast<size_t>(_index++)];
            return true;
        }
        const T& Current() const { return _current; }
        [[noreturn]] void Reset() { throw NotSupportedException(); }

    private:
        const RyList* _list;
        int _index = 0;
        T _current{};
    };
    Enumerator GetEnumerator() const { return Enumerator(_buffer.empty() ? nullptr : this); }

    // Range-for over the same walk.
    class Iterator {
    public:
        Iterator(const RyList* list, int index) : _list(list), _index(index) {}
        const T& operator*() const { return _list->_buffer[static_cast<size_t>(_index)]; }
        Iterator& operator++() {
            ++_index;
            return *this;
        }
        bool operator!=(const Iterator&) const { return _index < _list->_count; }

    private:
        const RyList* _list;
        int _index;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, 0); }

private:
    void CheckUnlocked() const {
        if (_operatorLock)
            throw InvalidOperationException(detail::kOperateCanNotBeSync);
    }

    void Grow() { _buffer.resize(static_cast<size_t>(detail::Grown(Capacity(), DEFAULT_SIZE))); }

    void RemoveSlot(int index) {
        for (int i = index + 1; i < _count; ++i)
            _buffer[static_cast<size_t>(i - 1)] = std::move(_buffer[static_cast<size_t>(i)]);
        --_count;
        _buffer[static_cast<size_t>(_count)] = T{};
    }

    template <class Decide> void Walk(Decide&& decide) {
        _operatorLock = true;
        // The walk never grows the storage (inserts are refused), but Remove or Clear from the callback can
        // shrink the count under it: every index stays below the capacity, and the end count never exceeds
        // what was kept.
        const int start = _count;
        int kept = 0;
        int i = 0;
        try {
            for (; i < start; ++i) {
                auto& slot = _buffer[static_cast<size_t>(i)];
                if (!decide(slot)) {
                    if (kept != i)
                        _buffer[static_cast<size_t>(kept)] = std::move(slot);
                    ++kept;
                }
                if (i >= kept)
                    _buffer[static_cast<size_t>(i)] = T{};
            }
        } catch (...) {
            // Keep the item whose callback threw and the ones after it, in order.
            for (; i < start; ++i) {
                if (kept != i) {
                    _buffer[static_cast<size_t>(kept)] = std::move(_buffer[static_cast<size_t>(i)]);
                    _buffer[static_cast<size_t>(i)] = T{};
                }
                ++kept;
            }
            _count = kept;
            _operatorLock = false;
            throw;
        }
        _count = kept;
        _operatorLock = false;
    }

    std::vector<T> _buffer;
    int _count = 0;
    bool _operatorLock = false;
};

} // namespace OrbCore
