// app-core/collections/ListExt.h
//
// ListExt — operations on standard lists (std::vector): emptiness, removal by swapping in the last item (order
// not kept, cost independent of the length), add-if-absent; and RemoveBySwap over an array whose caller keeps
// its own length. An index outside the items raises ArgumentOutOfRangeException and changes nothing.
// Threads: none.
#pragma once
#include <algorithm>
#include <concepts>
#include <utility>
#include <vector>

#include "app-core/collections/CoreErrors.h"

namespace OrbCore::ListExt {

template <class T> bool IsEmpty(const std::vector<T>* list) {
    return list == nullptr || list->empty();
}

template <class T> T RemoveBySwap(std::vector<T>& list, int index) {
    detail::RequireIndex(index, static_cast<int>(list.size()));
    T taken = std::move(list[static_cast<size_t>(index)]);
    if (static_cast<size_t>(index) != list.size() - 1)
        list[static_cast<size_t>(index)] = std::move(list.back());
    list.pop_back();
    return taken;
}

template <class T, std::predicate<const T&> Predicate> void RemoveBySwap(std::vector<T>& list, Predicate predicate) {
    auto found = std::find_if(list.begin(), list.end(), predicate);
    if (found != list.end())
        RemoveBySwap(list, static_cast<int>(found - list.begin()));
}

template <class T> void RemoveBySwap(std::vector<T>& list, const T& item) {
    RemoveBySwap(list, [&](const T& candidate) { return candidate == item; });
}

template <class T> void AddIfNot(std::vector<T>& list, const T& item) {
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

// For a caller that keeps its own length `len` (at most the array's size): takes element `index`, fills its slot
// with element len - 1 (or resets it when it is the last); the caller then decreases its length.
template <class T> T RemoveBySwap(std::vector<T>& array, int index, int len) {
    if (len == 0)
        return T{};
    if (len < 0 || static_cast<size_t>(len) > array.size())
        throw ArgumentOutOfRangeException(detail::kIndexOutOfRange, "len");
    detail::RequireIndex(index, len);
    T taken = std::move(array[static_cast<size_t>(index)]);
    if (len == 1 || index == len - 1)
        array[static_cast<size_t>(index)] = T{};
    else
        array[static_cast<size_t>(index)] = std::move(array[static_cast<size_t>(len - 1)]);
    return taken;
}

} // namespace OrbCore::ListExt
