// app-core/collections/BetterList.h
//
// BetterList<T> — a light list with its own storage and an in-place stable bubble sort.
// - Storage is absent until the first Add/Insert, which makes 32 slots; a full list then doubles its capacity
//   when that exceeds 32, else makes it 32.
// - The indexer is checked against the capacity (not the count); an index outside the storage raises
//   ArgumentOutOfRangeException. References from it are invalid after growth and after ToArray/Release.
// - Insert at an index at or past the count appends. RemoveAt outside 0 to count - 1 does nothing.
// - Clear keeps the storage and its contents; Release drops the storage.
// - ToArray trims the storage to exactly the count (dropping it when empty) and returns the list's own storage.
// - Sort(comparer) is a bubble sort: O(n^2), equal items never swap (stable).
// Threads: none.
#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "app-core/collections/CoreErrors.h"

namespace OrbCore {

template <class T> class BetterList {
public:
    using CompareFunc = std::function<int(const T& left, const T& right)>;
    static constexpr int kFirstCapacity = 32;

    int GetCount() const { return size; }
    int Capacity() const { return static_cast<int>(buffer.size()); }

    T& operator[](int index) { return detail::SlotOf(buffer, index); }
    const T& operator[](int index) const { return detail::SlotOf(buffer, index); }

    void Clear() { size = 0; }
    void Release() {
        buffer = std::vector<T>();
        size = 0;
    }

    void Add(T item) {
        GrowIfFull();
        buffer[static_cast<size_t>(size++)] = std::move(item);
    }

    void Insert(int index, T item) {
        if (index < 0)
            throw ArgumentOutOfRangeException(detail::kIndexOutOfRange, "index");
        GrowIfFull();
        if (index >= size) {
            buffer[static_cast<size_t>(size++)] = std::move(item);
            return;
        }
        for (int i = size; i > index; --i)
            buffer[static_cast<size_t>(i)] = std::move(buffer[static_cast<size_t>(i - 1)]);
        buffer[static_cast<size_t>(index)] = std::move(item);
        ++size;
    }

    bool Contains(const T& item) const { return IndexOf(item) >= 0; }

    bool Remove(const T& item) {
        const int index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveSlot(index);
        return true;
    }

    void RemoveAt(int index) {
        if (index >= 0 && index < size)
            RemoveSlot(index);
    }

    T Pop() {
        if (size == 0)
            return T{};
        T last = std::move(buffer[static_cast<size_t>(--size)]);
        buffer[static_cast<size_t>(size)] = T{};
        return last;
    }

    // The list's own storage after trimming it to the count; empty (no storage) for an empty list.
    std::vector<T>& ToArray() {
        if (size < 1)
            buffer = std::vector<T>();
        else if (size < Capacity())
            buffer =
                std::vector<T>(std::make_move_iterator(buffer.begin()), std::make_move_iterator(buffer.begin() + size));
        return buffer;
    }

    // Bubble sort with a moving start: a pass begins where the previous one found its first disorder.
    void Sort(const CompareFunc& comparer) {
        if (!comparer)
            throw NullReferenceException("comparer");
        const int max = size - 1;
        int start = 0;
        while (start < max) {
            bool changed = false;
            for (int i = start; i < max; ++i) {
                auto& left = buffer[static_cast<size_t>(i)];
                auto& right = buffer[static_cast<size_t>(i + 1)];
                if (comparer(left, right) > 0) {
                    std::swap(left, right);
                    changed = true;
                } else if (!changed) {
                    start = i == 0 ? 0 : i - 1;
                }
            }
            if (!changed)
                break;
        }
    }

    const T* begin() const { return buffer.data(); }
    const T* end() const { return buffer.data() + size; }

private:
    void GrowIfFull() {
        if (buffer.empty())
            buffer.resize(kFirstCapacity);
        else if (size == Capacity())
            buffer.resize(static_cast<size_t>(detail::Grown(Capacity(), kFirstCapacity)));
    }

    int IndexOf(const T& item) const {
        for (int i = 0; i < size; ++i)
            if (buffer[static_cast<size_t>(i)] == item)
                return i;
        return -1;
    }

    void RemoveSlot(int index) {
        for (int i = index + 1; i < size; ++i)
            buffer[static_cast<size_t>(i - 1)] = std::move(buffer[static_cast<size_t>(i)]);
        buffer[static_cast<size_t>(--size)] = T{};
    }

    std::vector<T> buffer;
    int size = 0;
};

} // namespace OrbCore
