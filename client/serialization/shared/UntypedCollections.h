// client/serialization/shared/UntypedCollections.h
//
// The untyped (type-erased) faces of the unchecked containers, for a caller that holds a list or a stack without
// naming its element type: IEnumerable and IEnumerator, ICollection and IList, values as std::any. A container's
// AsUntyped() gives a live view of it through these interfaces; the view checks no more than the container does
// (indices are trusted, the walk never raises).
// - A value "of the element type" is a std::any holding exactly T. An empty std::any is null: it stands for T's
//   null value when T holds one (constructible from nullptr: pointers, std::shared_ptr, ...).
// - Add, Insert and Set with a value of another type (or null where T holds no null) raise std::bad_any_cast and
//   leave the container as it was; Contains, IndexOf and Remove answer false, -1 and nothing.
// Threads: as the container behind the view.
#pragma once
#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

namespace Kavo::Shared {

class IEnumerator {
public:
    virtual ~IEnumerator() = default;
    virtual bool MoveNext() = 0;
    // The current element, unchecked as the typed enumerator's: an empty T's value before the first step and after
    // the end.
    virtual std::any Current() const = 0;
    virtual void Reset() = 0;
};

class IEnumerable {
public:
    virtual ~IEnumerable() = default;
    virtual std::unique_ptr<IEnumerator> GetEnumerator() const = 0;
};

class ICollection : public IEnumerable {
public:
    virtual std::int32_t Count() const = 0;
    virtual bool IsSynchronized() const = 0;
    virtual std::recursive_mutex& SyncRoot() const = 0;
    // The elements in enumeration order from `array[index]` on; `array` holds index + Count elements.
    virtual void CopyTo(std::span<std::any> array, std::int32_t index) const = 0;
};

class IList : public ICollection {
public:
    virtual bool IsFixedSize() const = 0;
    virtual bool IsReadOnly() const = 0;
    // index < Count.
    virtual std::any Get(std::int32_t index) const = 0;
    virtual void Set(std::int32_t index, const std::any& value) = 0;
    // The new element's index (Count - 1 after the add).
    virtual std::int32_t Add(const std::any& value) = 0;
    virtual bool Contains(const std::any& value) const = 0;
    virtual std::int32_t IndexOf(const std::any& value) const = 0;
    // index <= Count.
    virtual void Insert(std::int32_t index, const std::any& value) = 0;
    virtual void Remove(const std::any& value) = 0;
    virtual void RemoveAt(std::int32_t index) = 0;
    virtual void Clear() = 0;
};

namespace detail {

template <class T>
inline constexpr bool kHoldsNull = std::is_constructible_v<T, std::nullptr_t>&& std::is_default_constructible_v<T>;

// The element `value` stands for, or nothing when it stands for none (another type, or null where T holds none).
template <class T> std::optional<T> TryElement(const std::any& value) {
    if (const T* element = std::any_cast<T>(&value))
        return *element;
    if constexpr (kHoldsNull<T>) {
        if (!value.has_value())
            return T(nullptr);
    }
    return std::nullopt;
}

// As TryElement, raising std::bad_any_cast where it gives nothing.
template <class T> T CastElement(const std::any& value) {
    std::optional<T> element = TryElement<T>(value);
    if (!element)
        throw std::bad_any_cast();
    return std::move(*element);
}

// A container's own enumerator behind IEnumerator.
template <class Enumerator> class AnyEnumerator final : public IEnumerator {
public:
    explicit AnyEnumerator(Enumerator enumerator) : m_enumerator(std::move(enumerator)) {}
    bool MoveNext() override { return m_enumerator.MoveNext(); }
    std::any Current() const override { return m_enumerator.Current(); }
    void Reset() override { m_enumerator.Reset(); }

private:
    Enumerator m_enumerator;
};

// The container's walk copied into `array` from `index` on.
template <class Container> void CopyWalk(const Container& container, std::span<std::any> array, std::int32_t index) {
    auto to = array.begin() + index;
    for (const auto& element : container)
        *to++ = element;
}

} // namespace detail

} // namespace Kavo::Shared
