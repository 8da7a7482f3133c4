// platform/render/GeometryUtility.h
//
// Plane and GeometryUtility — the camera frustum as six planes and the plane-versus-box test, as culling asks for
// them. A plane keeps the points p with Dot(normal, p) + distance >= 0 on its inner side; frustum planes have unit
// normals pointing into the frustum, in the order left, right, bottom, top, near, far.
// Threads: plain functions of their arguments.
#pragma once
#include <array>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"

namespace Platform {

struct Plane {
    Vector3 normal;
    float distance = 0;
    float GetDistanceToPoint(Vector3 p) const { return normal.x * p.x + normal.y * p.y + normal.z * p.z + distance; }
};

class GeometryUtility {
public:
    // The planes of the frustum that the world-to-clip matrix `worldToProjection` sees (clip z from -w to w).
    static std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& worldToProjection);
    // True when the box is inside or crosses every plane (false only when wholly outside one of them).
    static bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);
};

} // namespace Platform
