// platform/engine/detail/TextMap.h
//
// TextMap — a hash map keyed by text that is looked up by a view of the text (a literal, a string_view, a
// string), building no string for the lookup. Insertion order is not kept; iterate a sorted copy where order
// matters.
// Threads: as the owner guards it (a plain unordered_map).
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Platform::detail {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

template <class V> using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

} // namespace Platform::detail
