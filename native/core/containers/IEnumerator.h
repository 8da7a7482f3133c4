// native/core/containers/IEnumerator.h
//
// IEnumerator — the untyped enumeration of the native maps and sets and of the fast dictionary, for a caller that
// walks a container without naming its element type (an inspector, a script bridge). Each container hands one
// out through GetUntypedEnumerator(); it wraps the container's own enumerator, so the order, the version rule
// ("EnumFailedVersion" after a change) and Reset are the typed enumerator's.
// - UntypedCurrent() gives the current item as std::any holding what the typed Current() gives (KV<TKey, TValue>
//   for a map, T for a set, DictionaryItem for a dictionary). Before the first step, after the end and after
//   Dispose there is no current item: std::logic_error("EnumOpCantHappen").
// - IEnumerable is the concept of a container that hands out such an enumerator.
// Threads: none, as the container it walks.
#pragma once
#include <any>
#include <concepts>
#include <memory>
#include <stdexcept>
#include <utility>

namespace framework::Native::core {

namespace detail {

// The text of the untyped current item's error when the enumerator stands on no item (std::logic_error).
inline constexpr const char* kEnumOpCantHappen = "EnumOpCantHappen";

[[noreturn]] inline void ThrowEnumOpCantHappen() {
    throw std::logic_error(kEnumOpCantHappen);
}

} // namespace detail

class IEnumerator {
public:
    virtual ~IEnumerator() = default;
    // As the typed enumerator's MoveNext: false at the end, std::logic_error("EnumFailedVersion") after a change.
    virtual bool MoveNext() = 0;
    // The current item; std::logic_error("EnumOpCantHappen") when the enumerator stands on none.
    virtual std::any UntypedCurrent() const = 0;
    // Back before the first item; the recorded version stays.
    virtual void Reset() = 0;
    // The enumerator must not step again.
    virtual void Dispose() = 0;
};

// A container that hands out its enumeration untyped.
template <class T>
concept IEnumerable = requires(T& container) {
    { container.GetUntypedEnumerator() } -> std::same_as<std::unique_ptr<IEnumerator>>;
};

namespace detail {

// A typed enumerator (MoveNext, UntypedCurrent, Reset, Dispose) behind IEnumerator.
template <class Enumerator> class UntypedEnumerator final : public IEnumerator {
public:
    explicit UntypedEnumerator(Enumerator enumerator) : m_enumerator(std::move(enumerator)) {}
    bool MoveNext() override { return m_enumerator.MoveNext(); }
    std::any UntypedCurrent() const override { return m_enumerator.UntypedCurrent(); }
    void Reset() override { m_enumerator.Reset(); }
    void Dispose() override { m_enumerator.Dispose(); }

private:
    Enumerator m_enumerator;
};

template <class Enumerator> std::unique_ptr<IEnumerator> MakeUntypedEnumerator(Enumerator enumerator) {
    return std::make_unique<UntypedEnumerator<Enumerator>>(std::move(enumerator));
}

} // namespace detail

} // namespace framework::Native::core
