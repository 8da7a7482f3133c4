// native/core/containers/NativeArrayFixExt.h
//
// NativeArrayFixExt<T> — a growable array of container handles that owns them: each element is kept as its
// ToPtr in an inner NativeArrayFix<NativePtr> (same growth, same rules), and the array disposes the elements
// it holds on Clear, on Dispose, and on RemoveAt / RemoveAtSwapBack with autoFree.
// Differences from NativeArrayFix:
// - Reading an element rebuilds a handle with Convert on an empty T, so its kind is None until resolved.
// - IndexOf matches by buffer: two handles of one buffer are the same element.
// - CopyTo copies the pointers: both arrays then hold the same element buffers, and disposing one disposes the
//   other's elements.
// - An element removed with autoFree false belongs to the caller from then on.
// Count, Capacity, the kind, validity, equality, hash and the pointer conversions are the inner array's.
// Threads: none of its own (INative.h).
#pragma once
#include <any>
#include <concepts>
#include <cstdint>
#include <string>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/INative.h"
#include "native/core/containers/NativeArrayFix.h"
#include "native/core/containers/detail/ContainerText.h"

namespace framework::Native::core {

template <class T> class NativeArrayFixExt {
    static_assert(
        INative<T> && std::default_initializable<T> && requires(T t) { t.Dispose(); },
        "the elements are container handles");

public:
    static const NativeArrayFixExt Null;
    static constexpr const char* kNullText = "NativeArrayFixExt<T>.Null";

    constexpr NativeArrayFixExt() = default;
    // NativeArgumentOutOfRangeException ("capacity", "must be > 0"), nothing allocated, when `capacity` < 1.
    NativeArrayFixExt(int capacity, AllocatorType allocator) : _buffer(capacity, allocator) {}

    static NativeArrayFixExt ConvertFrom(NativePtr ptr) {
        NativeArrayFixExt array;
        array._buffer = NativeArrayFix<NativePtr>::ConvertFrom(ptr);
        return array;
    }

    int Count() const {
        NATIVE_CHECK(SafeCheck());
        return _buffer.Count();
    }
    int Capacity() const {
        NATIVE_CHECK(SafeCheck());
        return _buffer.Capacity();
    }
    AllocatorType allocator() const { return _buffer.allocator(); }
    bool isAllocated() const { return _buffer.isAllocated(); }

    // Element `index` as a handle rebuilt from its stored pointer.
    T operator[](int index) const {
        NATIVE_CHECK(SafeCheck());
        return Element(_buffer[index]);
    }
    void SetItem(int index, const T& value) {
        NATIVE_CHECK(SafeCheck());
        _buffer[index] = value.ToPtr();
    }
    int IndexOf(const T& t) const {
        NATIVE_CHECK(SafeCheck());
        return _buffer.IndexOf(t.ToPtr());
    }
    void Add(const T& t) {
        NATIVE_CHECK(SafeCheck());
        _buffer.Add(t.ToPtr());
    }
    void InsertAt(int index, const T& t) {
        NATIVE_CHECK(SafeCheck());
        _buffer.InsertAt(index, t.ToPtr());
    }
    // With `autoFree` the element is disposed first; without, the caller owns it from now on.
    void RemoveAt(int index, bool autoFree) {
        NATIVE_CHECK(SafeCheck());
        if (autoFree)
            DisposeAt(index);
        _buffer.RemoveAt(index);
    }
    int RemoveAtSwapBack(int index, bool autoFree) {
        NATIVE_CHECK(SafeCheck());
        if (autoFree)
            DisposeAt(index);
        return _buffer.RemoveAtSwapBack(index);
    }
    // Disposes every element, then Count = 0.
    void Clear() {
        NATIVE_CHECK(SafeCheck());
        InternalClear();
        _buffer.Clear(false);
    }
    void CopyTo(NativeArrayFixExt target) const {
        NATIVE_CHECK(SafeCheck());
        _buffer.CopyTo(target._buffer);
    }

    NativePtr ToPtr() const { return _buffer.ToPtr(); }
    void Convert(NativePtr ptr) {
        NATIVE_CHECK(NullCheck());
        _buffer.Convert(ptr);
    }
    // Disposes every element, then the inner array.
    void Dispose() {
        if (!isAllocated())
            return;
        InternalClear();
        _buffer.Dispose();
    }

    bool Equals(const NativeArrayFixExt& other) const { return _buffer.Equals(other._buffer); }
    bool Equals(const std::any& other) const { return detail::EqualsAny(*this, other); }
    friend bool operator==(const NativeArrayFixExt& a, const NativeArrayFixExt& b) { return a.Equals(b); }
    std::int32_t GetHashCode() const { return _buffer.GetHashCode(); }

    // "Length=" Count "\n", then one line per element with the element handle's own ToString.
    std::string ToString() const {
        if (!isAllocated())
            return kNullText;
        std::string text = detail::kLengthText + std::to_string(Count()) + "\n";
        detail::AppendElementLines(text, Count(), [this](int i) { return (*this)[i]; });
        return text;
    }

private:
    static T Element(NativePtr ptr) {
        T t{};
        t.Convert(ptr);
        return t;
    }
    void DisposeAt(int index) { Element(_buffer[index]).Dispose(); }
    // Disposes elements 0 to Count - 1; Count stays.
    void InternalClear() {
        const int count = _buffer.Count();
        for (int i = 0; i < count; ++i)
            DisposeAt(i);
    }

#ifdef NATIVE_DEBUG
    // The checks name this type; the inner array's would name NativeArrayFix<NativePtr>.
    void SafeCheck() const {
        if (!isAllocated())
            throw NativeNullReferenceException<NativeArrayFixExt>(*this);
    }
    void NullCheck() const {
        if (!_buffer.ToPtr().IsNull())
            throw NativeConvertException<NativeArrayFixExt>(*this);
    }
#endif

    NativeArrayFix<NativePtr> _buffer;
};

template <class T> const NativeArrayFixExt<T> NativeArrayFixExt<T>::Null{};

} // namespace framework::Native::core
