/*
 * Computes repeatable 2D gradient noise in 0..1. A point's cell picks four hashes from the
 * shuffled table, Grad turns each into a corner's contribution, and the faded offsets blend the
 * four, first along x and then along y.
 */
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/engine/Math.h"

namespace Platform {

namespace {

// A fixed shuffle of 0..255 (made once from a 32-bit LCG), so the noise never depends on the run.
const std::array<std::uint8_t, 512>& Lattice() {
    static const std::array<std::uint8_t, 512> table = [] {
        std::array<std::uint8_t, 512> t{};
        for (int i = 0; i < 256; ++i)
            t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        std::uint32_t state = 0x9E3779B9u;
        for (int i = 255; i > 0; --i) {
            state = state * 1664525u + 1013904223u;
            const auto j = static_cast<std::size_t>((state >> 8) % static_cast<std::uint32_t>(i + 1));
            std::swap(t[static_cast<std::size_t>(i)], t[j]);
        }
        // The second half repeats the first so that chained lookups need no wrap: the largest
        // index is 255 + 255 + 1 = 511.
        for (std::size_t i = 0; i < 256; ++i)
            t[i + 256] = t[i];
        return t;
    }();
    return table;
}

float Fade(float t) {
    // Runs from 0 to 1 with zero slope at both ends, so neighbouring cells join smoothly; 0.5
    // gives 0.125 * 4 = 0.5.
    return t * t * t * (t * (t * 6 - 15) + 10);
}

// Eight unit-length-ish gradients; the dot product with the corner offset.
float Grad(std::uint8_t hash, float x, float y) {
    switch (hash & 7) {
    case 0:
        return x + y;
    case 1:
        return -x + y;
    case 2:
        return x - y;
    case 3:
        return -x - y;
    case 4:
        return x;
    case 5:
        return -x;
    case 6:
        return y;
    default:
        return -y;
    }
}

} // namespace

float Mathf::PerlinNoise(float x, float y) {
    const auto& p = Lattice();
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    // The mask also wraps negative cells, so -1 becomes 255 and the pattern repeats every 256
    // units.
    const auto xi = static_cast<std::size_t>(static_cast<std::int64_t>(fx) & 255);
    const auto yi = static_cast<std::size_t>(static_cast<std::int64_t>(fy) & 255);
    const float dx = x - fx;
    const float dy = y - fy;
    const float u = Fade(dx);
    const float v = Fade(dy);
    const std::uint8_t aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1];
    const std::uint8_t ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
    const float x1 = Grad(aa, dx, dy) + u * (Grad(ba, dx - 1, dy) - Grad(aa, dx, dy));
    const float x2 = Grad(ab, dx, dy - 1) + u * (Grad(bb, dx - 1, dy - 1) - Grad(ab, dx, dy - 1));
    const float n = x1 + v * (x2 - x1); // about -1..1
    // Maps -1..1 to 0..1. At whole coordinates the offsets and blend weights are 0, so n is 0 and
    // the result is 0.5.
    const float r = (n + 1) * 0.5f;
    return r < 0 ? 0 : r > 1 ? 1 : r;
}

} // namespace Platform
