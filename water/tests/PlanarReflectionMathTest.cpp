// The reflection geometry: texture sizes per multiplier, the mirror matrix is its own inverse and maps plane
// points onto themselves, and points on the clip plane land on the oblique projection's near plane.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"

#include "platform/engine/Matrix4x4.h"
#include "water/runtime/PlanarReflectionMath.h"

namespace WaterSystem::Testing {
namespace {

using namespace WaterSystem::PlanarReflectionMath;
using Data::ResolutionMulltiplier;
using Platform::Vector3;
using Platform::Vector4;

TEST(PlanarReflectionMath, ResolutionPerMultiplier) {
    struct Case {
        ResolutionMulltiplier multiplier;
        int width, height;
    };
    for (const Case c : {Case{ResolutionMulltiplier::Full, 1920, 1080}, Case{ResolutionMulltiplier::Half, 960, 540},
                         Case{ResolutionMulltiplier::Quarter, 480, 270}, Case{ResolutionMulltiplier::Eighth, 240, 135},
                         Case{static_cast<ResolutionMulltiplier>(9), 960, 540}}) {
        const auto [w, h] = ReflectionResolution(1920, 1080, 1, c.multiplier);
        EXPECT_EQ(w, c.width) << static_cast<int>(c.multiplier);
        EXPECT_EQ(h, c.height) << static_cast<int>(c.multiplier);
    }
    EXPECT_EQ(ReflectionResolution(1921, 1081, 0.5f, ResolutionMulltiplier::Quarter), (std::pair{240, 135}));
}

TEST(PlanarReflectionMath, MirroringTwiceReturnsThePoint) {
    const float s = 1 / std::sqrt(3.0f);
    for (const Vector4 plane :
         {ReflectionPlane({0, 2, 0}, {0, 1, 0}, 0.07f), ReflectionPlane({1, -3, 4}, {s, s, s}, 0)}) {
        const auto r = ReflectionMatrix(plane);
        for (const Vector3 p : {Vector3{3, 7, -2}, Vector3{-1, 0.5f, 9}}) {
            const Vector3 back = r.MultiplyPoint(r.MultiplyPoint(p));
            EXPECT_NEAR(back.x, p.x, 1e-4);
            EXPECT_NEAR(back.y, p.y, 1e-4);
            EXPECT_NEAR(back.z, p.z, 1e-4);
        }
    }
    // A point on the horizontal plane stays; one above lands as far below, like the mirror camera.
    const auto r = ReflectionMatrix(ReflectionPlane({0, 2, 0}, {0, 1, 0}, 0));
    EXPECT_NEAR(r.MultiplyPoint({5, 2, 1}).y, 2, 1e-5);
    EXPECT_NEAR(r.MultiplyPoint({5, 6, 1}).y, -2, 1e-5);
    EXPECT_EQ(MirrorCameraPosition({5, 6, 1}, 2), (Vector3{5, -2, 1}));
}

TEST(PlanarReflectionMath, ClipPlanePointsLandOnTheObliqueNearPlane) {
    // A standard perspective projection: 60 degrees vertical, aspect 16:9, near 0.3, far 1000.
    const float f = 1 / std::tan(30 * 3.14159265f / 180), n = 0.3f, fa = 1000, aspect = 16.0f / 9;
    Platform::Matrix4x4 proj = Platform::Matrix4x4::Zero();
    proj.At(0, 0) = f / aspect;
    proj.At(1, 1) = f;
    proj.At(2, 2) = -(fa + n) / (fa - n);
    proj.At(2, 3) = -2 * fa * n / (fa - n);
    proj.At(3, 2) = -1;
    // The water plane y = -1.5 seen by a camera looking down -z, visible side above it.
    const Vector4 plane{0, 1, 0, 1.5f};
    const auto oblique = Platform::Camera::ObliqueMatrix(proj, plane);
    for (const Vector3 p : {Vector3{0, -1.5f, -5}, Vector3{2, -1.5f, -20}, Vector3{-7, -1.5f, -60}}) {
        const Vector4 clip = oblique * Vector4{p.x, p.y, p.z, 1};
        EXPECT_NEAR(clip.z / clip.w, -1, 1e-3) << p.z;
    }
    // Points above the water stay inside the depth range; points below fall in front of the near plane.
    const Vector4 above = oblique * Vector4{0, 0, -10, 1};
    EXPECT_GT(above.z / above.w, -1);
    EXPECT_LT(above.z / above.w, 1);
    const Vector4 below = oblique * Vector4{0, -3, -10, 1};
    EXPECT_LT(below.z / below.w, -1);
}

} // namespace
} // namespace WaterSystem::Testing
