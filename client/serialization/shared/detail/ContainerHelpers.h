// client/serialization/shared/detail/ContainerHelpers.h
#pragma once
#include <cstddef>
#include <iterator>
#include <ranges>
#include <utility>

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

// Range-for over a container's Enumerator, so a loop ends just where MoveNext does.
template <class Enumerator, class T> class EnumeratorIterator {
public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    EnumeratorIterator() = default;
    explicit EnumeratorIterator(Enumerator enumerator) : m_enumerator(std::move(enumerator)) {
        m_more = m_enumerator.MoveNext();
    }
    const T& operator*() const { return m_enumerator.Current(); }
    EnumeratorIterator& operator++() {
        m_more = m_enumerator.MoveNext();
        return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return !m_more; }

private:
    Enumerator m_enumerator;
    bool m_more = false;
};

} // namespace Kavo::Shared::detail
