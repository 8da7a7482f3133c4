// native/core/memory/NativePtr.h
//
// NativePtr — an address of unmanaged memory as a pointer-sized value; null is the empty pointer.
// Differences from a raw pointer: comparisons order addresses as signed 64-bit numbers (an address with the top
// bit set sorts below one without it), the hash is the low 32 bits, and the text form is upper-case hexadecimal
// without prefix ("0" for null). It converts implicitly from a pointer-sized integer; every other conversion,
// and the one back to the integer, is explicit, so that mixed arithmetic and comparisons never turn ambiguous.
#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace framework::Native::core {

class NativePtr {
public:
    // The pointer width; every request is rounded to a multiple of it (AllocatorManager).
    static constexpr int Size = 8;
    static const NativePtr Zero;

    constexpr NativePtr() = default;
    explicit NativePtr(std::uint8_t* value) : _value(value) {}
    NativePtr(std::intptr_t value) : _value(reinterpret_cast<std::uint8_t*>(value)) {}
    explicit NativePtr(void* value) : _value(static_cast<std::uint8_t*>(value)) {}

    bool IsNull() const { return _value == nullptr; }
    std::uint8_t* ToPointer() const { return _value; }
    template <class T> T* ToPointer() const { return reinterpret_cast<T*>(_value); }

    static NativePtr Add(NativePtr pointer, int offset) { return NativePtr(pointer._value + offset); }
    static NativePtr Subtract(NativePtr pointer, int offset) { return NativePtr(pointer._value - offset); }
    friend NativePtr operator+(NativePtr pointer, int offset) { return Add(pointer, offset); }
    friend NativePtr operator-(NativePtr pointer, int offset) { return Subtract(pointer, offset); }

    std::int64_t ToInt64() const { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(_value)); }
    std::int32_t ToInt32() const { return static_cast<std::int32_t>(ToInt64()); }
    std::int32_t GetHashCode() const { return ToInt32(); }
    std::string ToString() const;

    bool Equals(NativePtr other) const { return _value == other._value; }
    friend bool operator==(NativePtr a, NativePtr b) { return a._value == b._value; }
    friend std::strong_ordering operator<=>(NativePtr a, NativePtr b) { return a.ToInt64() <=> b.ToInt64(); }

    explicit operator std::intptr_t() const { return reinterpret_cast<std::intptr_t>(_value); }
    explicit operator void*() const { return _value; }

private:
    std::uint8_t* _value = nullptr;
};

inline constexpr NativePtr NativePtr::Zero{};

static_assert(sizeof(NativePtr) == 8);

inline std::string FormatArgText(NativePtr pointer) {
    return pointer.ToString();
}

} // namespace framework::Native::core

template <> struct std::hash<framework::Native::core::NativePtr> {
    std::size_t operator()(framework::Native::core::NativePtr pointer) const noexcept {
        return std::hash<std::int64_t>{}(pointer.ToInt64());
    }
};
