// foliage/runtime/FrustumDetector.h
//
// FrustumDetector — follows the culling camera (TempCameraManager::GetCullingCamera) and keeps its six frustum
// planes, recomputed only when the camera moved (squared distance of at least 1e-10) or turned (rotation dot of at
// most 0.999999), or when m_ForceUpdate asks; the first Update after a camera appears always recomputes. The box
// test keeps a box that touches a plane (d + r == 0) and one that straddles a corner; the sphere test clamps the
// centre into the box and compares squared distances (a touching sphere passes, NaN fails).
// Not the engine layer's detector of the same name: this one follows a camera and locks its plane array.
// Threads: Update runs on the main thread; the member box tests may run on the worker. Both hold the plane lock,
// so a test sees the old planes or the new ones, never a mixture.
#pragma once
#include <array>
#include <memory>
#include <mutex>

#include "platform/engine/Math.h"
#include "platform/render/GeometryUtility.h"

namespace Platform {
class Camera;
}

namespace Foliage {

class FrustumDetector {
public:
    using Planes = std::array<Platform::Plane, 6>;
    static constexpr float kStillDistanceSq = 1e-10f;
    static constexpr float kStillRotationDot = 0.999999f;

    static constexpr float kDefaultHalfAngle = 0.57735026f;

    static FrustumDetector& Instance();
    // Back to the state of a new detector (process reset).
    void Reset();

    bool Update();
    void UpdateFrustumPlanes();
    void OnEnable();
    void OnDisable();

    Platform::Vector3 Position() const { return m_Position; }
    float HalfAngle() const { return m_HalfAngle; }
    // A copy of the planes, taken under the lock.
    Planes GetPlanes() const;

    bool Intersects(const Platform::Bounds& bounds) const;
    bool IntersectAABBFrustum(Platform::Vector3 center, Platform::Vector3 extent) const;
    static bool IntersectAABBFrustum(const Planes& planes, Platform::Vector3 center, Platform::Vector3 extent);
    static bool Intersect_Sphere_AABB(Platform::Vector3 sphereCenter, float radius, const Platform::Vector3& vMin,
                                      const Platform::Vector3& vMax);
    bool Intersects(Platform::Vector3 origin, Platform::Vector3 center, Platform::Vector3 extent,
                    Platform::Vector3 vMin, Platform::Vector3 vMax, float dis) const;
    static bool Intersects(const Planes& planes, Platform::Vector3 origin, Platform::Vector3 center,
                           Platform::Vector3 extent, Platform::Vector3 vMin, Platform::Vector3 vMax, float dis);

    std::shared_ptr<Platform::Camera> m_Camera;
    bool m_ForceUpdate = false;

private:
    void Recompute(const Platform::Camera& camera);

    Platform::Vector3 m_Position{};
    float m_HalfAngle = kDefaultHalfAngle;
    mutable std::mutex m_planeLock; // guards m_Planes
    Planes m_Planes{};
    Platform::Vector3 m_LastPositon{};
    Platform::Quaternion m_LastRotation{0, 0, 0, 0};
};

} // namespace Foliage
