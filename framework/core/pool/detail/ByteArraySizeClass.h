// framework/core/pool/detail/ByteArraySizeClass.h
//
// The size classes shared by the byte-array pools. With a step exponent S, counts below 2^S fall into
// power-of-two classes (0 for 0..15, then the bit length of count >> 4); counts of 2^S and more fall into
// classes of 2^S bytes each. The length of a class is the largest count of that class, so an array of the
// class length is long enough for every count of its class and falls back into the same class when returned.
#pragma once
#include <cstdint>

namespace Vorex::Core::detail {

inline constexpr int kByteArrayMinExponent = 4;

// Class of `count` (count >= 0).
constexpr int ByteArraySizeClass(std::int64_t count, int stepExponent) {
    std::int64_t m = count >> kByteArrayMinExponent;
    if (m < 1)
        return static_cast<int>(m);
    int halvings = 0;
    for (auto u = static_cast<std::uint64_t>(m); halvings < stepExponent - kByteArrayMinExponent && u != 0;
         ++halvings) {
        u >>= 1;
        m = static_cast<std::int64_t>(u);
    }
    return static_cast<int>(m + halvings);
}

// Length of the arrays made for class `sizeClass` (>= 0): the largest count of that class.
constexpr std::int64_t ByteArrayClassLength(int sizeClass, int stepExponent) {
    if (sizeClass <= stepExponent - kByteArrayMinExponent)
        return (std::int64_t{1} << (sizeClass + kByteArrayMinExponent)) - 1;
    return (static_cast<std::int64_t>(sizeClass + kByteArrayMinExponent - stepExponent + 1) << stepExponent) - 1;
}

// Class a returned array of `length` bytes is filed under: the highest class whose every count fits in it,
// or -1 when it is too short for any class (shorter than the class-0 length).
constexpr int ByteArrayFilingClass(std::int64_t length, int stepExponent) {
    if (length < ByteArrayClassLength(0, stepExponent))
        return -1;
    const int sizeClass = ByteArraySizeClass(length, stepExponent);
    return ByteArrayClassLength(sizeClass, stepExponent) > length ? sizeClass - 1 : sizeClass;
}

} // namespace Vorex::Core::detail
