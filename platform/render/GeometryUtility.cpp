#include "platform/render/GeometryUtility.h"

#include <cmath>

namespace Platform {

namespace {
Plane Normalised(float a, float b, float c, float d) {
    const float length = std::sqrt(a * a + b * b + c * c);
    if (length == 0)
        return {{a, b, c}, d};
    return {{a / length, b / length, c / length}, d / length};
}
} // namespace

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& m) {
    auto row = [&](int r, int c) { return m.At(r, c); };
    std::array<Plane, 6> planes;
    // Clip-space inequalities -w <= x, y, z <= w, each a row combination of the matrix.
    const int axes[3] = {0, 1, 2};
    for (int axis : axes) {
        planes[axis * 2] = Normalised(row(3, 0) + row(axis, 0), row(3, 1) + row(axis, 1), row(3, 2) + row(axis, 2),
                                      row(3, 3) + row(axis, 3));
        planes[axis * 2 + 1] = Normalised(row(3, 0) - row(axis, 0), row(3, 1) - row(axis, 1), row(3, 2) - row(axis, 2),
                                          row(3, 3) - row(axis, 3));
    }
    return planes;
}

bool GeometryUtility::TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds) {
    const Vector3 c = bounds.center, e = bounds.extents;
    for (const Plane& p : planes) {
        // The box corner farthest along the normal; when even it is outside, the whole box is.
        const float reach = std::fabs(p.normal.x) * e.x + std::fabs(p.normal.y) * e.y + std::fabs(p.normal.z) * e.z;
        if (p.GetDistanceToPoint(c) + reach < 0)
            return false;
    }
    return true;
}

} // namespace Platform
