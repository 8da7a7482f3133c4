// app-core/util/ColorUtils.h
//
// ColorUtils — colours packed into 32-bit integers, red in the low byte: r | g << 8 | b << 16 | a << 24.
// ConvertFrom divides each byte (taken unsigned) by 255; ConvertTo clamps each channel to 0..1, scales by 255
// and rounds to the nearest integer, ties to even (so 0.5 gives 128). An alpha of 128 or more makes the packed
// value negative.
// Threads: any thread.
#pragma once
#include <cstdint>

#include "platform/engine/Math.h"

namespace OrbCore {

class ColorUtils {
public:
    static Platform::Color ConvertFrom(std::int32_t value);
    static std::int32_t ConvertTo(Platform::Color c);
};

} // namespace OrbCore
