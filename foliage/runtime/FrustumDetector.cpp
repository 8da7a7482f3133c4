/*
 * Answers whether boxes lie inside the view of one camera and within a given distance, using
 * planes kept in a single shared detector. Update compares the camera's pose with the one at its
 * last recompute and calls Recompute when they differ enough. The static overloads work on planes
 * passed in, so a caller can take one GetPlanes copy and test many boxes against the same frustum.
 */
#include "foliage/runtime/FrustumDetector.h"

#include <algorithm>
#include <cmath>

#include "foliage-camera/TempCameraManager.h"
#include "platform/engine/Transform.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Camera.h"

namespace Foliage {

namespace {
FrustumDetector& TheDetector() {
    static FrustumDetector detector;
    return detector;
}
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::Engine, "Foliage.FrustumDetector", [] { TheDetector().Reset(); });
} // namespace

void FrustumDetector::Reset() {
    m_Camera.reset();
    m_ForceUpdate = false;
    m_Position = m_LastPositon = {};
    // A zero quaternion gives a dot of 0 with any rotation, so the still check in Update cannot
    // pass and the first pose is computed even at the origin.
    m_LastRotation = {0, 0, 0, 0};
    m_HalfAngle = kDefaultHalfAngle;
    std::lock_guard lock(m_planeLock);
    m_Planes = {};
}

FrustumDetector& FrustumDetector::Instance() {
    return TheDetector();
}

bool FrustumDetector::Update() {
    if (!m_Camera)
        m_Camera = TempCameraManager::m_Instance->GetCullingCamera();
    if (!m_Camera)
        return false;
    auto transform = m_Camera->GetTransform();
    const Platform::Vector3 position = transform ? transform->GetPosition() : Platform::Vector3{};
    const Platform::Quaternion rotation = transform ? transform->GetRotation() : Platform::Quaternion::Identity();
    m_Position = position;
    // The comparison is with the pose of the last recompute, not of the last call, so slow drift
    // adds up. Steps of 4e-6 give squared distances of 1.6e-11, 6.4e-11 and then 1.44e-10, which
    // passes the limit on the third step.
    const Platform::Vector3 d = position - m_LastPositon;
    const float distanceSq = d.x * d.x + d.y * d.y + d.z * d.z;
    const float dot = rotation.x * m_LastRotation.x + rotation.y * m_LastRotation.y + rotation.z * m_LastRotation.z +
                      rotation.w * m_LastRotation.w;
    if (distanceSq < kStillDistanceSq && dot > kStillRotationDot && !m_ForceUpdate)
        return false;
    m_ForceUpdate = false;
    m_LastPositon = position;
    m_LastRotation = rotation;
    Recompute(*m_Camera);
    return true;
}

// Recomputes without looking at movement. The stored pose and m_ForceUpdate stay as they are, so
// the next Update may recompute again.
void FrustumDetector::UpdateFrustumPlanes() {
    if (m_Camera)
        Recompute(*m_Camera);
}

void FrustumDetector::Recompute(const Platform::Camera& camera) {
    const Planes planes = Platform::GeometryUtility::CalculateFrustumPlanes(camera.CullingMatrix());
    {
        // The planes are calculated before the lock is taken, so tests on other threads wait only
        // for the copy.
        std::lock_guard lock(m_planeLock);
        m_Planes = planes;
    }
    // Despite its name the field holds a tangent: a field of view of 60 degrees gives tan(30°),
    // about 0.577, the same as kDefaultHalfAngle.
    m_HalfAngle = std::tan(camera.FieldOfView() * 0.017453292f * 0.5f);
}

void FrustumDetector::OnEnable() {
    m_Camera = TempCameraManager::m_Instance->GetCullingCamera();
}

void FrustumDetector::OnDisable() {
    m_Camera = TempCameraManager::m_Instance->GetCullingCamera();
}

FrustumDetector::Planes FrustumDetector::GetPlanes() const {
    std::lock_guard lock(m_planeLock);
    return m_Planes;
}

bool FrustumDetector::Intersects(const Platform::Bounds& bounds) const {
    return Platform::GeometryUtility::TestPlanesAABB(GetPlanes(), bounds);
}

bool FrustumDetector::IntersectAABBFrustum(Platform::Vector3 center, Platform::Vector3 extent) const {
    std::lock_guard lock(m_planeLock);
    // The static overload takes no lock, which matters because std::mutex must not be locked twice
    // by one thread.
    return IntersectAABBFrustum(m_Planes, center, extent);
}

bool FrustumDetector::IntersectAABBFrustum(const Planes& planes, Platform::Vector3 center, Platform::Vector3 extent) {
    for (const Platform::Plane& plane : planes) {
        const Platform::Vector3 n = plane.normal;
        const float d = n.x * center.x + n.y * center.y + n.z * center.z + plane.distance;
        // The box's reach along the normal. For extent (1, 2, 3) and normal (0, -1, 0) it is 2, so
        // a centre at d = -1.5 is kept and one at d = -2.5 is rejected.
        const float r = extent.x * std::fabs(n.x) + extent.y * std::fabs(n.y) + extent.z * std::fabs(n.z);
        if (d + r < 0)
            return false;
    }
    return true;
}

bool FrustumDetector::Intersect_Sphere_AABB(Platform::Vector3 sphereCenter, float radius, const Platform::Vector3& vMin,
                                            const Platform::Vector3& vMax) {
    const auto axis = [](float c, float lo, float hi) {
        // A coordinate already between lo and hi adds 0. With c = 5 and a range of 0 to 3 the
        // result is 4, so a radius of 2 just touches.
        const float clamped = std::max(std::min(c, hi), lo);
        return (clamped - c) * (clamped - c);
    };
    const float sum = axis(sphereCenter.x, vMin.x, vMax.x) + axis(sphereCenter.y, vMin.y, vMax.y) +
                      axis(sphereCenter.z, vMin.z, vMax.z);
    return sum <= radius * radius;
}

bool FrustumDetector::Intersects(Platform::Vector3 origin, Platform::Vector3 center, Platform::Vector3 extent,
                                 Platform::Vector3 vMin, Platform::Vector3 vMax, float dis) const {
    return IntersectAABBFrustum(center, extent) && Intersect_Sphere_AABB(origin, dis, vMin, vMax);
}

bool FrustumDetector::Intersects(const Planes& planes, Platform::Vector3 origin, Platform::Vector3 center,
                                 Platform::Vector3 extent, Platform::Vector3 vMin, Platform::Vector3 vMax, float dis) {
    return IntersectAABBFrustum(planes, center, extent) && Intersect_Sphere_AABB(origin, dis, vMin, vMax);
}

} // namespace Foliage
