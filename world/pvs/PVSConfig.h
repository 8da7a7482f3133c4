// world/pvs/PVSConfig.h
//
// PVSConfig — the limits of the visibility runtime, and the small value types its formats share. Objects whose
// visibility id is kMaxObjectPerWorld or more take no part in the PVS; a file that declares more culled objects
// than that is refused by every reader.
#pragma once
#include <cstdint>

namespace PVS {

struct PVSConfig {
    static constexpr std::uint32_t kMaxObjectPerBlock = 1024;
    static constexpr std::uint32_t kMaxObjectPerWorld = 65536;
};

// A position or size in world units (x, y, z).
struct Float3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

// Axis-aligned box by centre and size; Contains is inclusive on all faces.
struct CellBounds {
    Float3 center;
    Float3 size;
    bool Contains(Float3 p) const {
        const float hx = size.x * 0.5f, hy = size.y * 0.5f, hz = size.z * 0.5f;
        return p.x >= center.x - hx && p.x <= center.x + hx && p.y >= center.y - hy && p.y <= center.y + hy &&
               p.z >= center.z - hz && p.z <= center.z + hz;
    }
};

} // namespace PVS
