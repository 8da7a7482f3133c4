// ecs/AccelHelper.h
//
// AccelHelper — the pure functions behind archetype and flag matching, the record copies of the chunk storage,
// an index search, a small random step and number scaling. No allocation, no lock, no state: callable from any
// thread, the engine's job workers included.
// Bitmaps and records are raw memory given by pointer; records pack their fields without alignment, so every
// word is read and written through memcpy (never a cast pointer), which compiles to plain loads.
// Lengths are in words of the width the function works on: a native bitmap of n 64-bit words is tested as
// 2n 32-bit words.
#pragma once
#include <cstdint>
#include <cstring>

namespace ECS {

class AccelHelper {
public:
    // The value every To1000-style scaling gives for a product that is not a finite int32 (+/-infinity, NaN,
    // beyond the int32 range).
    static constexpr std::int32_t kScaleInvalid = -2147483647 - 1;

    // True when some 32-bit word i < len has src[i] & target[i] != 0; false for len 0.
    static bool BitmapContainsAnyOf(const void* src, const void* target, std::uint32_t len);
    // True when every bit of elem[0, length) is set in src (32-bit words); true for length 0.
    static bool BitmapContainsAll(const void* src, const void* elem, std::uint32_t length);
    // The same all-of test over 64-bit words.
    static bool BitmapContains(const void* src, const void* elem, std::uint32_t length);
    // The any-of test over 64-bit words.
    static bool BitmapContainsAnyOf64(const void* src, const void* target, std::uint32_t length);

    // For each component block of the target record in order, the first live block (clear byte 0) of the
    // source record with the same type id is copied over it, header and source data size; target blocks
    // without a match stay as they are.
    static void UnmanagedComponentCopy(const std::uint8_t* src, std::uint8_t* target);
    // Copies record tempChunks[i] (size bytes) to mainChunks + (startIndex + i) * size, i < count.
    static void CombineDelayEntity(std::uint8_t* const* tempChunks, std::uint8_t* mainChunks, int startIndex, int size,
                                   int count);

    // The first i < count with array[i] == findTarget, else -1.
    static int AccelIndexOfIntArray(const std::int32_t* array, int count, std::int32_t findTarget);
    // -1 when count < 1, else AccelIndexOfIntArray.
    static int IndexOfIntArray(const std::int32_t* array, int count, std::int32_t findTarget);

    // One multiply-with-carry step: ((seed * 0x90690001) & ~0xFFFF) + 0x0C21492A, wrapping 32-bit.
    static std::int32_t SimpleRNG(std::int32_t seed);
    // x + w * (y + z * h), wrapping 32-bit.
    static std::int32_t ThreeToOneIndex(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t w, std::int32_t h);
    // True when all len bytes equal value; true for len <= 0.
    static bool MemEqual(const std::uint8_t* mem, int len, std::uint8_t value);
    // abs(value - target) <= 1e-5.
    static bool IsEqual(float value, float target);

    // value x 1,000 (10,000, ...) as a float product, truncated toward zero; kScaleInvalid when the product is
    // not a finite value inside the int32 range (checked, never a conversion of an out-of-range float).
    static std::int32_t To1000(float value);
    static std::int32_t To10000(float value);
    static std::int32_t To100000(float value);
    static std::int32_t To1000000(float value);
    // value x 0.1 (0.01, ..., 0.000001) multiplied as 32-bit floats.
    static float To(std::int32_t value);
    static float To0(std::int32_t value);
    static float To00(std::int32_t value);
    static float To000(std::int32_t value);
    static float To0000(std::int32_t value);
    static float To00000(std::int32_t value);
    // value x 0.1 (0.0001) multiplied as doubles, then rounded to float.
    static float To(double value);
    static float To000(double value);
};

namespace detail {
template <class W> inline W LoadWord(const void* base, std::uint32_t i) {
    W w;
    std::memcpy(&w, static_cast<const std::uint8_t*>(base) + i * sizeof(W), sizeof(W));
    return w;
}
} // namespace detail

// Inline: the matching loops run per archetype and per entity, and a call costs as much as the few words.
inline bool AccelHelper::BitmapContainsAnyOf(const void* src, const void* target, std::uint32_t len) {
    std::uint32_t acc = 0;
    for (std::uint32_t i = 0; i < len; ++i)
        acc |= detail::LoadWord<std::uint32_t>(src, i) & detail::LoadWord<std::uint32_t>(target, i);
    return acc != 0;
}

inline bool AccelHelper::BitmapContainsAll(const void* src, const void* elem, std::uint32_t length) {
    std::uint32_t acc = 0;
    for (std::uint32_t i = 0; i < length; ++i)
        acc |= detail::LoadWord<std::uint32_t>(elem, i) & ~detail::LoadWord<std::uint32_t>(src, i);
    return acc == 0;
}

inline bool AccelHelper::BitmapContains(const void* src, const void* elem, std::uint32_t length) {
    std::uint64_t acc = 0;
    for (std::uint32_t i = 0; i < length; ++i)
        acc |= detail::LoadWord<std::uint64_t>(elem, i) & ~detail::LoadWord<std::uint64_t>(src, i);
    return acc == 0;
}

inline bool AccelHelper::BitmapContainsAnyOf64(const void* src, const void* target, std::uint32_t length) {
    std::uint64_t acc = 0;
    for (std::uint32_t i = 0; i < length; ++i)
        acc |= detail::LoadWord<std::uint64_t>(src, i) & detail::LoadWord<std::uint64_t>(target, i);
    return acc != 0;
}

} // namespace ECS
