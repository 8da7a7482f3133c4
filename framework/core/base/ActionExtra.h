// framework/core/base/ActionExtra.h
//
// ActionExtra — a callback with an extra argument bound to it.
//   ActionExtra<TExtra>{dele, extra}.Invoke()             calls dele(extra)
//   ActionExtra<TData, TExtra>{dele, extra}.Invoke(data)  calls dele(data, extra)
#pragma once
#include <functional>
#include <utility>

namespace Vorex::Core {

template <class... Types> struct ActionExtra;

template <class TExtra> struct ActionExtra<TExtra> {
    ActionExtra(std::function<void(TExtra)> dele, TExtra extra) : Dele(std::move(dele)), Extra(std::move(extra)) {}
    void Invoke() const { Dele(Extra); }

    std::function<void(TExtra)> Dele;
    TExtra Extra;
};

template <class TData, class TExtra> struct ActionExtra<TData, TExtra> {
    ActionExtra(std::function<void(TData, TExtra)> dele, TExtra extra)
        : Dele(std::move(dele)), Extra(std::move(extra)) {}
    void Invoke(TData data) const { Dele(std::forward<TData>(data), Extra); }

    std::function<void(TData, TExtra)> Dele;
    TExtra Extra;
};

} // namespace Vorex::Core
