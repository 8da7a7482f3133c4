/*
 * Pure calculations for drawing a mirrored view: how large its texture is, which plane it mirrors
 * at, and where points and the camera land. The plane from ReflectionPlane is the input of
 * ReflectionMatrix.
 */
#include "water/runtime/PlanarReflectionMath.h"

#include <cmath>

namespace WaterSystem::PlanarReflectionMath {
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
    // Fractions are dropped: a width of 1919 at scale 1 and Quarter is 479.75 and gives 479.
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
        // For the plane y = 2, n is (0, 1, 0) and d is -2, so the y row becomes -y + 4 and a point
        // at height 5 lands at -1. MirrorCameraPosition gives the same result for a horizontal
        // plane.
        r.At(row, 3) = -2 * plane.w * n[row];
    }
    return r;
}

Platform::Vector3 MirrorCameraPosition(Platform::Vector3 cameraPosition, float planeY) {
    return {cameraPosition.x, 2 * planeY - cameraPosition.y, cameraPosition.z};
}

} // namespace WaterSystem::PlanarReflectionMath
