// native/core/containers/detail/EnumeratorIterator.h
//
// begin/end over a container's own enumerator (MoveNext, Current), so that a range-for walks the enumerator's
// order and raises what MoveNext raises ("EnumFailedVersion" after a change).
#pragma once
#include <cstddef>
#include <iterator>
#include <stdexcept>

namespace framework::Native::core::detail {

// The text of the enumerators' error after a change of the container between two steps (std::logic_error).
inline constexpr const char* kEnumFailedVersion = "EnumFailedVersion";

[[noreturn]] inline void ThrowEnumFailedVersion() {
    throw std::logic_error(kEnumFailedVersion);
}

struct EnumeratorEnd {};

template <class Enumerator> class EnumeratorIterator {
public:
    using difference_type = std::ptrdiff_t;
    using value_type = decltype(std::declval<Enumerator&>().Current());

    EnumeratorIterator() = default;
    explicit EnumeratorIterator(Enumerator enumerator) : m_enumerator(enumerator) { Step(); }

    value_type operator*() const { return m_enumerator.Current(); }
    EnumeratorIterator& operator++() {
        Step();
        return *this;
    }
    void operator++(int) { Step(); }
    friend bool operator==(const EnumeratorIterator& it, EnumeratorEnd) { return it.m_done; }

private:
    void Step() { m_done = !m_enumerator.MoveNext(); }

    mutable Enumerator m_enumerator{};
    bool m_done = true;
};

} // namespace framework::Native::core::detail
