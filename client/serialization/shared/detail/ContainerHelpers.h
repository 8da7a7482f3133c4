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

// The unchecked containers tell their count through Count().
template <class R>
concept HasCount = requires(const R& collection) {
    collection.Count();
};
// A collection with a count: the unchecked containers and every sized range. Count() is asked first, as a
// container's own size field is private.
template <class R>
concept Counted = HasCount<R> || std::ranges::sized_range<R>;

template <class R> std::size_t CountOf(const R& collection) {
    if constexpr (HasCount<R>)
        return static_cast<std::size_t>(collection.Count());
    else
        return static_cast<std::size_t>(std::ranges::size(collection));
}

} // namespace Kavo::Shared::detail
