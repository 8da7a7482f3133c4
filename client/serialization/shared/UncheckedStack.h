// client/serialization/shared/UncheckedStack.h
//
// UncheckedStack<T> — a last-in first-out stack with the members and growth of the hot-loaded code's standard
// stack, but no validation: Pop and Peek require a non-empty stack and nothing is checked.
// - Growth: the capacity doubles when full (0 -> 4 -> 8 ...).
// - Enumeration runs from the top down and never raises; the stack's version is kept by the enumerator but never
//   compared, so a walk over a changed stack goes on over whatever the slots then hold (freed slots are cleared
//   to default T values). A walk past a store that TrimExcess shrank ends instead of reading outside it.
// - T may be move-only (the pools keep std::unique_ptr); copying members need a copyable T.
// - AsUntyped() gives the untyped collection and enumerable (ICollection of UntypedCollections.h), elements as
//   std::any, top first.
// Threads: not thread-safe; only the creation of SyncRoot() is atomic.
#pragma once
#include <algorithm>
#include <any>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <mutex>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/serialization/shared/UntypedCollections.h"
#include "client/serialization/shared/detail/ContainerHelpers.h"
#include "client/serialization/shared/detail/SyncRoot.h"

namespace Kavo::Shared {

template <class T> class UncheckedStack {
public:
    static constexpr std::int32_t _defaultCapacity = 4;

    class Enumerator;
    class UntypedStack;

    UncheckedStack() = default;
    // capacity must not be negative.
    explicit UncheckedStack(std::int32_t capacity) : _array(static_cast<std::size_t>(capacity)) {}
    // A sized collection fills a store of exactly its count, its last element on top; any other is pushed in order.
    // The container's own type goes to the copy and move constructors before anything asks whether it is a range.
    template <class R>
    requires(!std::is_same_v<std::remove_cvref_t<R>, UncheckedStack> && std::ranges::input_range<R> &&
             std::is_convertible_v<std::ranges::range_reference_t<R>, T>) explicit UncheckedStack(R&& collection) {
        if constexpr (detail::Counted<R>) {
            _array.resize(detail::CountOf(collection));
            std::ranges::copy(collection, _array.begin());
            _size = static_cast<std::int32_t>(_array.size());
        } else {
            _array.resize(_defaultCapacity);
            for (auto&& item : collection)
                Push(item);
        }
    }
    UncheckedStack(std::initializer_list<T> collection) : UncheckedStack(std::span<const T>(collection)) {}

    std::int32_t Count() const { return _size; }
    bool IsSynchronized() const { return false; }
    std::recursive_mutex& SyncRoot() const { return _syncRoot.Get(); }

    void Push(T item) {
        if (_size == static_cast<std::int32_t>(_array.size())) {
            std::vector<T> store(_array.empty() ? _defaultCapacity : _array.size() * 2);
            std::move(_array.begin(), _array.end(), store.begin());
            _array = std::move(store);
        }
        _array[static_cast<std::size_t>(_size++)] = std::move(item);
        ++_version;
    }
    // Count > 0.
    T Pop() {
        --_size;
        T item = std::move(_array[static_cast<std::size_t>(_size)]);
        _array[static_cast<std::size_t>(_size)] = T();
        ++_version;
        return item;
    }
    // Count > 0.
    T& Peek() { return _array[static_cast<std::size_t>(_size - 1)]; }
    const T& Peek() const { return _array[static_cast<std::size_t>(_size - 1)]; }
    void Clear() {
        detail::ClearSlots(_array.begin(), _array.begin() + _size);
        _size = 0;
        ++_version;
    }
    bool Contains(const T& item) const {
        return std::find(_array.rbegin() + (static_cast<std::ptrdiff_t>(_array.size()) - _size), _array.rend(), item) !=
               _array.rend();
    }
    // Top first; `array` holds arrayIndex + Count elements.
    void CopyTo(std::span<T> array, std::int32_t arrayIndex = 0) const {
        auto first = array.begin() + arrayIndex;
        std::copy(_array.begin(), _array.begin() + _size, first);
        std::reverse(first, first + _size);
    }
    // Top first.
    std::vector<T> ToArray() const {
        return std::vector<T>(_array.rbegin() + (static_cast<std::ptrdiff_t>(_array.size()) - _size), _array.rend());
    }
    void TrimExcess() {
        const auto threshold = static_cast<std::int32_t>(static_cast<double>(_array.size()) * 0.9);
        if (_size < threshold) {
            std::vector<T> store(static_cast<std::size_t>(_size));
            std::move(_array.begin(), _array.begin() + _size, store.begin());
            _array = std::move(store);
            ++_version;
        }
    }

    Enumerator GetEnumerator() const { return Enumerator(*this); }
    // The stack as an untyped ICollection (UntypedCollections.h); a live view that must not outlive the stack.
    UntypedStack AsUntyped() const { return UntypedStack(*this); }

    using Iterator = detail::EnumeratorIterator<Enumerator, T>;
    Iterator begin() const { return Iterator(GetEnumerator()); }
    std::default_sentinel_t end() const { return {}; }

    // Top-down cursor. _index: -2 not started, -1 finished, otherwise the current slot.
    class Enumerator {
    public:
        Enumerator() = default;
        explicit Enumerator(const UncheckedStack& stack) : _stack(&stack), _version(stack._version) {}
        bool MoveNext() {
            if (_index == -1)
                return false;
            _index = _index == -2 ? _stack->_size - 1 : _index - 1;
            if (_index < 0 || _index >= static_cast<std::int32_t>(_stack->_array.size())) {
                _index = -1;
                currentElement = T();
                return false;
            }
            currentElement = _stack->_array[static_cast<std::size_t>(_index)];
            return true;
        }
        const T& Current() const { return currentElement; }
        void Reset() {
            _index = -2;
            currentElement = T();
        }
        void Dispose() { _index = -1; }

    private:
        const UncheckedStack* _stack = nullptr;
        std::int32_t _index = -2;
        [[maybe_unused]] std::uint32_t _version = 0; // kept, never compared
        T currentElement{};
    };

    // The untyped collection and enumerable over one stack: top first, each element as std::any; needs a copyable T.
    class UntypedStack final : public ICollection {
    public:
        explicit UntypedStack(const UncheckedStack& stack) : m_stack(&stack) {}
        std::int32_t Count() const override { return m_stack->Count(); }
        bool IsSynchronized() const override { return m_stack->IsSynchronized(); }
        std::recursive_mutex& SyncRoot() const override { return m_stack->SyncRoot(); }
        std::unique_ptr<IEnumerator> GetEnumerator() const override {
            return std::make_unique<detail::AnyEnumerator<Enumerator>>(m_stack->GetEnumerator());
        }
        void CopyTo(std::span<std::any> array, std::int32_t index) const override {
            detail::CopyWalk(*m_stack, array, index);
        }

    private:
        const UncheckedStack* m_stack;
    };

private:
    std::vector<T> _array; // the store; its length is the capacity
    std::int32_t _size = 0;
    std::uint32_t _version = 0; // wraps around
    detail::SyncRoot _syncRoot;
};

} // namespace Kavo::Shared
