// foliage/grass/GrassInstance.h
//
// The pieces of deterministic grass placement:
//  - InstanceRandom: xorshift128 seeded by SetSeed (each word = previous * 1812433253 + 1); GetValue maps the low
//    23 bits to [0, 1] with a factor just above 2^-23, so 0x7FFFFF gives exactly 1.0.
//  - PackInstance: the four packed 32-bit words of one instanced or indirect grass record, each with the marker
//    10 in bits 24-25 (so no word reads as a zero, denormal, infinite or NaN float); the bit pairs the marker
//    covers travel in the top bits of w.
//  - CombineMeshInfo: the combined-mesh path's record, an instance transform and two lightmap words carried as
//    float bits (CombineWords: without lightmaps L reads as 0xFFFFFFFF; bits 24-31 of L ride in bits 16-23 of the
//    shadow-mask word; both words carry the marker).
//  - NormalizeOrZero: unit length, or the zero vector for a length of 1e-5 or less.
//  - GetLODBand: the level band of an object of rank ratio q (2, 1, 0, or -1 for none).
// Threads: plain values; any thread.
#pragma once
#include <array>
#include <cstdint>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"

namespace Foliage {

class InstanceRandom {
public:
    void SetSeed(std::uint32_t seed) {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    std::uint32_t Get() {
        const std::uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    float GetValue();
    float RangedRandom(float inclusiveMin, float inclusiveMax) {
        const float v = GetValue();
        return v * inclusiveMin + (1 - v) * inclusiveMax;
    }

    std::uint32_t x = 0, y = 0, z = 0, w = 0;
};

struct PackedInputs {
    float u = 0, v = 0;      // position normalised to the area
    float height = 0;        // metres
    float sizeY = 1;         // the area's height range (m_FoliageSize.y)
    float size = 0;          // scale x factor
    float rotation = 0;      // the rotation draw, 0-1
    std::int32_t worldX = 0; // column and row in the streamed world, 0-63
    std::int32_t worldZ = 0;
    std::uint32_t lightmap = 0;
    std::uint32_t shadowMask = 0;
};

std::array<std::uint32_t, 4> PackInstance(const PackedInputs& in);

struct CombineMeshInfo {
    float lightmapdata = 0;
    float shadowmask = 0;
    Platform::Matrix4x4 transform = Platform::Matrix4x4::Identity();
};

// {lightmapdata, shadowmask} bits of a combined-mesh instance.
std::array<std::uint32_t, 2> CombineWords(std::uint32_t lightmap, std::uint32_t shadowMask, bool useLightmap);

inline Platform::Vector3 NormalizeOrZero(Platform::Vector3 v) {
    const float length = v.Magnitude();
    return length > 1e-5f ? Platform::Vector3{v.x / length, v.y / length, v.z / length} : Platform::Vector3{0, 0, 0};
}

// Band of rank ratio q against the level percentages p: 2 when q <= p.z, 1 when q <= p.y, 0 when q <= p.x.
inline std::int32_t GetLODBand(float q, Platform::Vector3 p) {
    if (q <= p.z)
        return 2;
    if (q <= p.y)
        return 1;
    if (q <= p.x)
        return 0;
    return -1;
}

} // namespace Foliage
