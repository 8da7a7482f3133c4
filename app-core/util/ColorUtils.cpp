/*
 * Converts between a colour of four float channels and one packed integer.
 */
#include "app-core/util/ColorUtils.h"

#include <algorithm>
#include <cmath>

namespace OrbCore {

namespace {

float Channel(std::uint32_t bits, int shift) {
    return static_cast<float>((bits >> shift) & 0xFFu) / 255.0f;
}

// Clamping first keeps the product within 0 to 255, so one channel cannot spill into its
// neighbour's bits; 0.25 gives 63.75, hence 64.
std::uint32_t Byte(float channel) {
    // nearbyint rounds ties to even in the default rounding mode.
    return static_cast<std::uint32_t>(std::nearbyint(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

} // namespace

Platform::Color ColorUtils::ConvertFrom(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return {Channel(bits, 0), Channel(bits, 8), Channel(bits, 16), Channel(bits, 24)};
}

std::int32_t ColorUtils::ConvertTo(Platform::Color c) {
    // The shifts work on unsigned values, where an alpha of 128 or more can move into the top bit
    // without signed overflow.
    return static_cast<std::int32_t>(Byte(c.r) | Byte(c.g) << 8 | Byte(c.b) << 16 | Byte(c.a) << 24);
}

} // namespace OrbCore
