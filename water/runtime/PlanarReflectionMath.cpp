#include "water/runtime/PlanarReflectionMath.h"

#include <cmath>

namespace WaterSystem::PlanarReflectionMath {
namespace {

float Sign(float v) {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}
float Dot(Platform::Vector4 a, Platform::Vector4 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

} // namespace

float Multiplier(Data::ResolutionMulltiplier multiplier) {
    switch (multiplier) {
    case Data::ResolutionMulltiplier::Full:
        return 1;
    case Data::ResolutionMulltiplier::Half:
        return 0.5f;
    case Data::ResolutionMulltiplier::Quarter:
        return 0.25f;
    case Data::ResolutionMulltiplier::Eighth:
        return 0.125f;
    }
    return 0.5f;
}

std::pair<int, int> ReflectionResolution(int pixelWidth, int pixelHeight, float scale,
                                         Data::ResolutionMulltiplier multiplier) {
    const float m = Multiplier(multiplier);
    return {static_cast<int>(std::floor(pixelWidth * scale * m)),
            static_cast<int>(std::floor(pixelHeight * scale * m))};
}

Platform::Vector4 ReflectionPlane(Platform::Vector3 point, Platform::Vector3 normal, float clipPlaneOffset) {
    const float d = -(normal.x * point.x + normal.y * point.y + normal.z * point.z) - clipPlaneOffset;
    return {normal.x, normal.y, normal.z, d};
}

Platform::Matrix4x4 ReflectionMatrix(Platform::Vector4 plane) {
    const float n[3] = {plane.x, plane.y, plane.z};
    Platform::Matrix4x4 r = Platform::Matrix4x4::Identity();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            r.At(row, col) = (row == col ? 1.0f : 0.0f) - 2 * n[row] * n[col];
        r.At(row, 3) = -2 * plane.w * n[row];
    }
    return r;
}

Platform::Vector3 MirrorCameraPosition(Platform::Vector3 cameraPosition, float planeY) {
    return {cameraPosition.x, 2 * planeY - cameraPosition.y, cameraPosition.z};
}

Platform::Matrix4x4 CalculateObliqueMatrix(const Platform::Matrix4x4& projection, Platform::Vector4 clipPlane) {
    // The far corner of the view frustum opposite the plane, in clip space, pulled back into view space; scaling
    // the plane so that this corner maps to far (+1) keeps the far plane as close to the old one as possible.
    Platform::Matrix4x4 m = projection;
    const Platform::Vector4 corner{Sign(clipPlane.x), Sign(clipPlane.y), 1, 1};
    // Inverse of a standard perspective projection for that corner (the matrix's own entries).
    const Platform::Vector4 q{(corner.x + m.At(0, 2)) / m.At(0, 0), (corner.y + m.At(1, 2)) / m.At(1, 1), -1,
                              (1 + m.At(2, 2)) / m.At(2, 3)};
    const float scale = 2.0f / Dot(clipPlane, q);
    const Platform::Vector4 c{clipPlane.x * scale, clipPlane.y * scale, clipPlane.z * scale, clipPlane.w * scale};
    m.At(2, 0) = c.x - m.At(3, 0);
    m.At(2, 1) = c.y - m.At(3, 1);
    m.At(2, 2) = c.z - m.At(3, 2);
    m.At(2, 3) = c.w - m.At(3, 3);
    return m;
}

} // namespace WaterSystem::PlanarReflectionMath
