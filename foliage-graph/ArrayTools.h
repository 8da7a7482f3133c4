// foliage-graph/ArrayTools.h
//
// ArrayTools — plain arrays grown and shrunk by returning new ones (the argument is left as it was):
//  - Insert at a position below 0 or beyond the length appends; an empty array gives a one-element one.
//  - RemoveAt(index) keeps the elements before it and moves the later ones down; index = length also drops the last
//    one (callers pass the count), any other index outside the array returns the array unchanged.
//  - Find answers -1 for an absent element; Remove takes the first equal element away (an absent one: unchanged).
// Threads: stateless.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace FoliageGraph::ArrayTools {

template <class T>
std::vector<T> Insert(const std::vector<T>& array, std::int32_t pos, const std::function<T()>& createElement = {}) {
    std::vector<T> result = array;
    const T element = createElement ? createElement() : T{};
    if (pos < 0 || static_cast<std::size_t>(pos) > result.size())
        result.push_back(element);
    else
        result.insert(result.begin() + pos, element);
    return result;
}

template <class T> std::vector<T> RemoveAt(const std::vector<T>& array, std::int32_t index) {
    std::vector<T> result = array;
    if (index >= 0 && static_cast<std::size_t>(index) == result.size() && !result.empty())
        index -= 1;
    if (index >= 0 && static_cast<std::size_t>(index) < result.size())
        result.erase(result.begin() + index);
    return result;
}

template <class T> void Add(std::vector<T>& array, const std::function<T()>& createElement = {}) {
    array = Insert(array, -1, createElement);
}

template <class T> std::int32_t Find(const std::vector<T>& array, const T& element) {
    for (std::size_t i = 0; i < array.size(); ++i)
        if (array[i] == element)
            return static_cast<std::int32_t>(i);
    return -1;
}

template <class T> void Remove(std::vector<T>& array, const T& element) {
    array = RemoveAt(array, Find(array, element));
}

} // namespace FoliageGraph::ArrayTools
