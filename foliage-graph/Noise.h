// foliage-graph/Noise.h
//
// Noise — the seeded noise source the noise node samples: a table of 2 x permutationCount values drawn by the
// 32-bit LCG (state x 214013 + 2531011, r = (state >> 16) & 0x7FFF, value = trunc(r / 32768 x count)), the second
// half repeating the first (values may repeat: it is a random table, not a permutation). Lattice coordinates are
// masked with permutationCount - 1, so callers use a power of two (the noise node: 16384).
//  - Linear, Perlin and Simplex: value, gradient and simplex noise about 0..1. The cell of c is trunc(c) - 1 when
//    c <= 0, so 0 and negative whole numbers fall into the cell below (fraction 1).
//  - LegacyFractal: the octave sum at an integer grid position (iterations < 0: trunc(log2 size) + 1); types -1
//    and 0 read the platform's 2D Perlin noise at seed-shifted coordinates, 1..3 the noises above, any other 0.
// Threads: read-only after creation; any thread.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace FoliageGraph {

class Noise {
public:
    Noise(std::int32_t seed, std::int32_t permutationCount);

    void CreatePermutation(std::int32_t seed, std::int32_t count);
    float Random(std::int32_t x) const;
    float Random(std::int32_t x, std::int32_t z) const;
    float Random(std::int32_t x, std::int32_t y, std::int32_t z) const;
    float Linear(float x, float z) const;
    float Perlin(float x, float z) const;
    float Simplex(float x, float z) const;
    float LegacyFractal(std::int32_t x, std::int32_t z, float size, std::int32_t iterations, float detail,
                        float turbulence, std::int32_t type) const;

    std::vector<std::int16_t> permutation;
    std::int32_t permutationCount = 1024;
    std::int32_t permutationCountMinusOne = 1023;
    std::array<std::int32_t, 8> gradX{1, -1, 1, -1, 1, -1, 0, 0};
    std::array<std::int32_t, 8> gradZ{0, 0, 1, 1, -1, -1, 1, -1};

private:
    std::int32_t P(std::int32_t i) const { return permutation[static_cast<std::size_t>(i)]; }
};

} // namespace FoliageGraph
