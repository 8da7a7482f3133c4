// client/serialization/shared/FunctorComparer.h
//
// The comparison shapes of the unchecked containers: a three-way comparer interface (negative, zero, positive, as
// x is below, equal to or above y), a comparison function, and FunctorComparer, the comparer over one such function.
// DefaultComparer orders by operator< and is what a container uses when no comparer is given.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>

namespace Kavo::Shared {

template <class T> using Comparison = std::function<int(const T&, const T&)>;
template <class T> using Predicate = std::function<bool(const T&)>;
template <class T> using Action = std::function<void(const T&)>;

template <class T> class IComparer {
public:
    virtual ~IComparer() = default;
    virtual int Compare(const T& x, const T& y) const = 0;
};

template <class T> class DefaultComparer final : public IComparer<T> {
public:
    int Compare(const T& x, const T& y) const override { return x < y ? -1 : (y < x ? 1 : 0); }
    static const DefaultComparer& Instance() {
        static const DefaultComparer comparer;
        return comparer;
    }
};

template <class T> class FunctorComparer final : public IComparer<T> {
public:
    explicit FunctorComparer(Comparison<T> comparison) : comparison(std::move(comparison)) {}
    int Compare(const T& x, const T& y) const override { return comparison(x, y); }

private:
    Comparison<T> comparison;
};

} // namespace Kavo::Shared
