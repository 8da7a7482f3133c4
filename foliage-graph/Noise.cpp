/*
 * Produces repeatable noise from a seeded table of small integers. CreatePermutation fills the
 * table and sets the count and mask that the sampling methods use, so it must run before them.
 * Linear, Perlin and Simplex find the lattice cell around a point, hash its corners and blend
 * their contributions. LegacyFractal sums octaves of one of these, or of the platform's own Perlin
 * noise, each finer than the last.
 */
#include "foliage-graph/Noise.h"

#include <cmath>

#include "platform/engine/Math.h"

namespace FoliageGraph {

namespace {

struct Cell {
    std::int32_t i;
    float f;
};

// Splits a coordinate into lattice cell and offset. The cast truncates toward zero, so values at
// or below 0 step down one: -0.5 gives cell -1, offset 0.5. Exactly 0 gives cell -1, offset 1, the
// far edge of the cell below.
Cell CellOf(float c) {
    auto i = static_cast<std::int32_t>(c);
    if (c <= 0)
        i -= 1;
    return {i, c - static_cast<float>(i)};
}

// Maps 0 to 0 and 1 to 1 with zero slope at both ends, so blends meet at cell borders without a
// crease; 0.25 becomes 0.15625.
float Smooth(float f) {
    return 3 * f * f - 2 * f * f * f;
}

} // namespace

Noise::Noise(std::int32_t seed, std::int32_t count) {
    CreatePermutation(seed, count);
}

// `count` should be a power of two, because coordinates are wrapped with `& (count - 1)`. Entries
// are independent draws, so values can repeat.
void Noise::CreatePermutation(std::int32_t seed, std::int32_t count) {
    permutation.assign(static_cast<std::size_t>(2 * count), 0);
    permutationCount = count;
    permutationCountMinusOne = count - 1;
    auto state = static_cast<std::uint32_t>(seed);
    for (std::int32_t i = 0; i < count; ++i) {
        // Unsigned arithmetic makes the overflow wrap, which keeps the sequence defined and
        // repeatable for a seed.
        state = state * 214013u + 2531011u;
        const auto r = static_cast<std::int32_t>((state >> 16) & 0x7FFF);
        // r is at most 32767, so the scaled value stays below `count`. Seed 0 with count 256 draws
        // 38 and 7719, stored as 0 and 60.
        permutation[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(static_cast<double>(r) * (1.0 / 32768.0) * static_cast<double>(count));
    }
    // The second copy lets a wrapped coordinate plus a table value be used as an index without
    // wrapping again: for 256 entries, 255 + 255 + 1 = 511 is the last index.
    for (std::int32_t i = 0; i < count; ++i)
        permutation[static_cast<std::size_t>(count + i)] = permutation[static_cast<std::size_t>(i)];
}

float Noise::Random(std::int32_t x) const {
    // Reads no table, so the seed has no effect: this is a ramp repeating every `count` steps,
    // where 1 and 257 both give 1/256.
    return static_cast<float>(x & permutationCountMinusOne) / static_cast<float>(permutationCount);
}

float Noise::Random(std::int32_t x, std::int32_t z) const {
    const std::int32_t m = permutationCountMinusOne;
    // The mask also turns negative coordinates into valid ones: -1 & 255 is 255.
    return static_cast<float>(P((x & m) + P(z & m))) / static_cast<float>(permutationCount);
}

float Noise::Random(std::int32_t x, std::int32_t y, std::int32_t z) const {
    const std::int32_t m = permutationCountMinusOne;
    return static_cast<float>(P((x & m) + P((z & m) + P(y & m)))) / static_cast<float>(permutationCount);
}

float Noise::Linear(float x, float z) const {
    const std::int32_t m = permutationCountMinusOne;
    const Cell cx = CellOf(x), cz = CellOf(z);
    const std::int32_t jm = cz.i & m, im = cx.i & m;
    // The first digit is the step in x, the second the step in z; the blend below must keep that
    // pairing.
    const auto h00 = static_cast<float>(P(jm + P(im)));
    const auto h01 = static_cast<float>(P(jm + P(im) + 1));
    const auto h10 = static_cast<float>(P(jm + P(im + 1)));
    const auto h11 = static_cast<float>(P(jm + P(im + 1) + 1));
    const float sx = Smooth(cx.f), sz = Smooth(cz.f);
    return ((1 - sz) * ((1 - sx) * h00 + sx * h10) + sz * ((1 - sx) * h01 + sx * h11)) /
           static_cast<float>(permutationCount);
}

float Noise::Perlin(float x, float z) const {
    const std::int32_t m = permutationCountMinusOne;
    const Cell cx = CellOf(x), cz = CellOf(z);
    const std::int32_t jm = cz.i & m, im = cx.i & m;
    const std::int32_t g00 = P(jm + P(im)) & 7, g01 = P(jm + P(im) + 1) & 7;
    const std::int32_t g10 = P(jm + P(im + 1)) & 7, g11 = P(jm + P(im + 1) + 1) & 7;
    const float fx = cx.f, fz = cz.f;
    auto gx = [&](std::int32_t g) { return static_cast<float>(gradX[static_cast<std::size_t>(g)]); };
    auto gz = [&](std::int32_t g) { return static_cast<float>(gradZ[static_cast<std::size_t>(g)]); };
    // Each corner contributes the dot product of its gradient with the offset from that corner. At
    // a lattice point the one corner with weight has a zero offset, so the result is 0.5.
    const float d00 = fx * gx(g00) + fz * gz(g00);
    const float d10 = (fx - 1) * gx(g10) + fz * gz(g10);
    const float d01 = fx * gx(g01) + (fz - 1) * gz(g01);
    const float d11 = (fx - 1) * gx(g11) + (fz - 1) * gz(g11);
    const float sx = Smooth(fx), sz = Smooth(fz);
    const float w = (1 - sz) * ((1 - sx) * d00 + sx * d10) + sz * ((1 - sx) * d01 + sx * d11);
    return (w + 1) * 0.5f;
}

float Noise::Simplex(float x, float z) const {
    const std::int32_t m = permutationCountMinusOne;
    // Skewing shears the plane so that a pair of triangles fills a square cell; `t` undoes it to
    // give the offset from the cell's origin.
    const float skew = (x + z) * 0.36602540f;
    const std::int32_t i = CellOf(x + skew).i, j = CellOf(z + skew).i;
    const float t = static_cast<float>(i + j) * 0.21132487f;
    const float x0 = x - (static_cast<float>(i) - t), z0 = z - (static_cast<float>(j) - t);
    // Picks the triangle holding the point, and so the middle corner: offsets (0.5, 0.2) step in x
    // first.
    const std::int32_t i1 = x0 > z0 ? 1 : 0, j1 = x0 > z0 ? 0 : 1;
    const float x1 = x0 - static_cast<float>(i1) + 0.21132487f, z1 = z0 - static_cast<float>(j1) + 0.21132487f;
    const float x2 = x0 - 1 + 0.42264974f, z2 = z0 - 1 + 0.42264974f;
    const std::int32_t im = i & m, jm = j & m;
    const std::int32_t h0 = P(im + P(jm)), h1 = P(im + i1 + P(jm + j1)), h2 = P(im + 1 + P(jm + 1));
    auto corner = [&](std::int32_t hash, float cx, float cz) -> double {
        const float tk = 0.5f - cx * cx - cz * cz;
        // Past this radius a corner adds nothing; without the return, the fourth power would turn
        // the negative value positive again.
        if (tk < 0)
            return 0.0;
        const auto g = static_cast<std::size_t>(hash % 8);
        const float t2 = tk * tk;
        return static_cast<double>(t2 * t2 * (static_cast<float>(gradX[g]) * cx + static_cast<float>(gradZ[g]) * cz));
    };
    const double sum = corner(h0, x0, z0) + corner(h1, x1, z1) + corner(h2, x2, z2);
    return static_cast<float>((sum * 70.0 + 1.0) * 0.5);
}

float Noise::LegacyFractal(std::int32_t x, std::int32_t z, float size, std::int32_t iterations, float detail,
                           float turbulence, std::int32_t type) const {
    if (iterations < 0) {
        // A scale whose logarithm is not a finite number gives no octaves (its conversion would be undefined).
        const double l = std::log2(static_cast<double>(size));
        // A size of 200 has logarithm 7.64 and gets 8 octaves; 0.25 gives -1, so the loop is
        // skipped and the result is 0.
        iterations = std::isfinite(l) && std::fabs(l) < 1e9 ? static_cast<std::int32_t>(l) + 1 : 0;
    }
    float result = 0;
    float amplitude = 1;
    const float a = std::fabs(turbulence);
    for (std::int32_t it = 0; it < iterations; ++it) {
        // The + 1 keeps the divisor above zero as a positive size halves: 200 gives 201, 101, 51.
        const float u = static_cast<float>(x) / (size + 1);
        const float v = static_cast<float>(z) / (size + 1);
        float value = 0;
        switch (type) {
        case -1:
            value = Platform::Mathf::PerlinNoise(u + static_cast<float>(P(0) + P(1)) / 1000.0f,
                                                 v + static_cast<float>(P(2) + P(3)) / 1000.0f);
            break;
        case 0:
            value =
                Platform::Mathf::PerlinNoise(u + static_cast<float>(P(0) + P(1)), v + static_cast<float>(P(2) + P(3)));
            break;
        case 1:
            value = Linear(u, v);
            break;
        case 2:
            value = Perlin(u, v);
            break;
        case 3:
            value = Simplex(u, v);
            break;
        default:
            value = 0;
            break;
        }
        if (a > 0.001f) {
            // Folds the value around 0.5, making valleys there, or ridges when turbulence is
            // positive. For value 0.6, turbulence 0.5 gives 0.7 and -0.5 gives 0.4.
            float w = std::fabs(2 * value - 1);
            if (turbulence > 0)
                w = 1 - w;
            value = (1 - a) * value + a * w;
        }
        result += amplitude * value;
        amplitude *= detail;
        size = size / 2;
    }
    // Offsets the growing amplitude sum for detail between 0 and 1: three octaves of value 1 at
    // detail 0.5 add up to 1.75 and return 0.875.
    return (1 - detail) * result;
}

} // namespace FoliageGraph
