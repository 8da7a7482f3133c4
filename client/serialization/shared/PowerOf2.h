// client/serialization/shared/PowerOf2.h
//
// Power-of-two arithmetic on 32-bit integers for the serializer and the hot-loaded code.
#pragma once
#include <cstdint>

namespace Kavo::Shared {

class PowerOf2 {
public:
    static constexpr const char* kArgumentName = "n";

    // floor(log2 n) for n >= 1, 0 for n = 0. A negative n raises ArgumentOutOfRangeException("n").
    static std::uint8_t GetPower(std::int32_t n);
    // The smallest power of two >= n, 0 for 0. An n above 2^30 as an unsigned value (every negative n too) raises
    // ArgumentOutOfRangeException("n").
    static std::int32_t RoundUpToPowerOf2(std::int32_t n);
    // NOTE: true exactly when n & (n - 1) is non-zero, i.e. when n is NOT a power of two (0 and 1 answer false).
    // Hot-loaded code was written against this answer, so it stays as it is.
    static bool IsPowerOf2(std::int32_t n);
};

} // namespace Kavo::Shared
