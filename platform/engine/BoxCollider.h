// platform/engine/BoxCollider.h
//
// BoxCollider — a box-shaped collider: a centre and size in its object's local space. Its world bounds are the
// axis-aligned box around the transformed corners; ClosestPoint answers the point of the box nearest a world point
// (the point itself when it lies inside), for an object without rotation as the engine's voxel helpers use it.
// Threads: main thread only.
#pragma once
#include <algorithm>

#include "platform/engine/Math.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Transform.h"

namespace Platform {

class BoxCollider : public Collider {
public:
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};

    Bounds WorldBounds() const {
        const auto t = GetTransform();
        const Vector3 h = size * 0.5f;
        Bounds b{t->TransformPoint(center), {0, 0, 0}};
        for (int i = 0; i < 8; ++i)
            b.Encapsulate(t->TransformPoint(
                {center.x + (i & 1 ? h.x : -h.x), center.y + (i & 2 ? h.y : -h.y), center.z + (i & 4 ? h.z : -h.z)}));
        return b;
    }
    Vector3 ClosestPoint(Vector3 world) const {
        const Bounds b = WorldBounds();
        const Vector3 lo = b.Min(), hi = b.Max();
        return {std::clamp(world.x, lo.x, hi.x), std::clamp(world.y, lo.y, hi.y), std::clamp(world.z, lo.z, hi.z)};
    }
};

} // namespace Platform
