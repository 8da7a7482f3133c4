// app-core/collections/Comparers.h
//
// Comparison<T>, a function (x, y) -> negative / zero / positive as for an ordering, and the comparer objects
// sorts take:
// - IComparer<T>: the comparer interface.
// - FunctorComparer<T>: a comparer around one Comparison.
// - SortCompare<T>::Create(comparison): a FunctorComparer, cached while the same plain function is passed again,
//   so repeated sorts with one function make no new comparer. A comparison that is not a plain function (a
//   lambda with captures, a bound member) has no identity to compare, so it gets a fresh comparer each time.
// Threads: SortCompare's cache is main-thread only.
#pragma once
#include <functional>
#include <memory>
#include <utility>

namespace OrbCore {

template <class T> using Comparison = std::function<int(const T& x, const T& y)>;

template <class T> class IComparer {
public:
    virtual ~IComparer() = default;
    virtual int Compare(const T& x, const T& y) const = 0;
};

template <class T> class FunctorComparer final : public IComparer<T> {
public:
    explicit FunctorComparer(Comparison<T> comparison) : comparison(std::move(comparison)) {}
    int Compare(const T& x, const T& y) const override { return comparison(x, y); }

    Comparison<T> comparison;
};

template <class T> class SortCompare {
public:
    using PlainFunction = int (*)(const T&, const T&);

    static std::shared_ptr<IComparer<T>> Create(Comparison<T> comparison) {
        const PlainFunction* plain = comparison.template target<PlainFunction>();
        if (plain != nullptr && _comparer && _function == *plain)
            return _comparer;
        auto made = std::make_shared<FunctorComparer<T>>(std::move(comparison));
        if (plain != nullptr) {
            _function = *plain;
            _comparer = made;
        }
        return made;
    }

private:
    static inline std::shared_ptr<IComparer<T>> _comparer;
    static inline PlainFunction _function = nullptr;
};

} // namespace OrbCore
