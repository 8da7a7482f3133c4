// client/serialization/shared/detail/ContainerHelpers.h
#pragma once
#include <cstddef>
#include <ranges>

namespace Kavo::Shared::detail {

// Puts a default value in each slot of [first, last), so freed slots hold nothing alive (move-only T included).
template <class It> void ClearSlots(It first, It last) {
    for (; first != last; ++first)
        *first = {};
}

// A collection with a count: the unchecked containers (Count()) and every sized range.
template <class R>
concept Counted = std::ranges::sized_range<R> || requires(const R& collection) {
    collection.Count();
};

template <class R> std::size_t CountOf(const R& collection) {
    if constexpr (requires { collection.Count(); })
        return static_cast<std::size_t>(collection.Count());
    else
        return static_cast<std::size_t>(std::ranges::size(collection));
}

} // namespace Kavo::Shared::detail
