// native/core/memory/CopySmall.h
//
// CopySmall — memcpy for the short runs the layers above copy most (records of a few dozen bytes, strings,
// small byte runs), inline: fixed-width moves with the tail overlapping the last one, never a byte outside
// [from, from + n), in place of a library call per run. The ranges must not overlap. Long runs go to memcpy.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace framework::Native::core {

inline void CopySmall(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    if (n >= 16) {
        if (n > 128) {
            std::memcpy(to, from, n);
            return;
        }
        for (std::size_t i = 0; i + 16 < n; i += 16)
            std::memcpy(to + i, from + i, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            to[i] = from[i];
    }
}

} // namespace framework::Native::core
