// app-core/collections/ArrayUtils.h
//
// ArrayUtils — byte-array capacity, emptiness and list text.
// - EnsureCapacity(data, length, copy): nothing when data already holds `length` bytes; otherwise data becomes a
//   zeroed array of max(old length + 64, length) bytes (an empty vector counts as no array: 64), its old bytes
//   copied to the start when `copy`.
// - ToString: "[" + each element's text followed by "," + "]", so 1, 2, 3 give "[1,2,3,]" and nothing "[]".
// Threads: none.
#pragma once
#include <algorithm>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app-core/collections/CoreErrors.h"

namespace OrbCore::ArrayUtils {

inline constexpr int kCapacityStep = 64;

inline void EnsureCapacity(std::vector<uint8_t>& data, int length, bool copy = false) {
    if (!data.empty() && data.size() >= static_cast<size_t>(std::max(length, 0)))
        return;
    const size_t grown = std::max(data.size() + kCapacityStep, static_cast<size_t>(std::max(length, 0)));
    std::vector<uint8_t> made(grown);
    if (copy)
        std::copy(data.begin(), data.end(), made.begin());
    data.swap(made);
}

template <class T> bool IsNullOrEmpty(const std::vector<T>* array) {
    return array == nullptr || array->empty();
}

template <class T> std::string ToString(std::span<const T> elements) {
    std::ostringstream text;
    text << '[';
    for (const T& element : elements)
        text << element << ',';
    text << ']';
    return text.str();
}

template <class T> std::string ToString(const std::vector<T>& array) {
    return ToString(std::span<const T>(array));
}

// The first `length` elements (0 to the array's size, else ArgumentOutOfRangeException).
template <class T> std::string ToString(const std::vector<T>& array, int length) {
    if (length < 0 || static_cast<size_t>(length) > array.size())
        throw ArgumentOutOfRangeException(detail::kIndexOutOfRange, "length");
    return ToString(std::span<const T>(array.data(), static_cast<size_t>(length)));
}

} // namespace OrbCore::ArrayUtils
