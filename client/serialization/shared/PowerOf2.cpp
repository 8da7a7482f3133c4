#include "client/serialization/shared/PowerOf2.h"

#include "client/serialization/shared/Exceptions.h"

namespace Kavo::Shared {

std::uint8_t PowerOf2::GetPower(std::int32_t n) {
    // A negative n never reaches 0 by arithmetic shifting.
    if (n < 0)
        throw ArgumentOutOfRangeException(kArgumentName);
    std::uint8_t halvings = 0;
    for (; n != 0; n >>= 1)
        ++halvings;
    return halvings == 0 ? 0 : static_cast<std::uint8_t>(halvings - 1);
}

std::int32_t PowerOf2::RoundUpToPowerOf2(std::int32_t n) {
    auto v = static_cast<std::uint32_t>(n);
    if (v >= (1u << 30) + 1)
        throw ArgumentOutOfRangeException(kArgumentName);
    --v;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<std::int32_t>(v + 1);
}

bool PowerOf2::IsPowerOf2(std::int32_t n) {
    const auto v = static_cast<std::uint32_t>(n);
    return (v & (v - 1)) != 0;
}

} // namespace Kavo::Shared
