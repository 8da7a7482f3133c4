/*
 * Extracts frustum planes, watches the culling camera for movement and tests boxes against the
 * planes and a distance sphere. Update refreshes the matrix and half angle only when it returns
 * true, so callers rebuild their frustum from a snapshot that changes with that result.
 */
#include "engine/culling/Frustum.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "foliage-camera/TempCameraManager.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"

namespace ElvoraEngine {

Frustum::Frustum(const Platform::Matrix4x4& m) : m_planes(Platform::GeometryUtility::CalculateFrustumPlanes(m)) {}

const Platform::Plane& Frustum::operator[](int index) const {
    if (index < 0 || index > 5)
        throw std::out_of_range(kInvalidPlaneIndex);
    return m_planes[static_cast<std::size_t>(index)];
}

Platform::Plane Frustum::Calculate(float a, float b, float c, float d) {
    // Dividing d as well keeps the plane in place: (0, 3, 4, 10) has length 5 and becomes normal
    // (0, 0.6, 0.8) with distance 2. The normal must not be zero.
    const float length = std::sqrt(a * a + b * b + c * c);
    return {{a / length, b / length, c / length}, d / length};
}

FrustumDetector& FrustumDetector::Instance() {
    static FrustumDetector detector;
    return detector;
}

void FrustumDetector::OnEnable() {
    m_Camera = Foliage::TempCameraManager::m_Instance->GetCullingCamera();
}

bool FrustumDetector::Update() {
    if (!m_Camera || m_Camera->IsDestroyed())
        OnEnable();
    if (!m_Camera)
        return false;
    auto transform = m_Camera->GetTransform();
    const Platform::Vector3 p = transform ? transform->GetPosition() : Platform::Vector3{};
    const Platform::Quaternion q = transform ? transform->GetRotation() : Platform::Quaternion::Identity();
    // Written on every call that has a camera, while m_LastPositon moves only on a report. Slow
    // drift thus adds up against the last reported position until it passes about 0.00001 units.
    m_Position = p;
    const Platform::Vector3 d = p - m_LastPositon;
    const float moved = d.x * d.x + d.y * d.y + d.z * d.z;
    const float dot = q.x * m_LastRotation.x + q.y * m_LastRotation.y + q.z * m_LastRotation.z + q.w * m_LastRotation.w;
    if (moved < 9.9999994e-11f && dot > 0.999999f)
        return false;
    m_LastPositon = p;
    m_LastRotation = q;
    m_WorldToProjectionMatrix = m_Camera->ProjectionMatrix() * m_Camera->WorldToCameraMatrix();
    // Converts degrees to radians and halves: a 60 degree view gives tan 30, about 0.577, the
    // field's initial value.
    m_HalfAngle = std::tan(m_Camera->FieldOfView() * 0.017453292f * 0.5f);
    return true;
}

bool FrustumDetector::IntersectAABBFrustum(const Frustum& frustum, Platform::Vector3 center, Platform::Vector3 extent) {
    return Platform::GeometryUtility::TestPlanesAABB(frustum.Planes(), {center, extent});
}

bool FrustumDetector::Intersect_Sphere_AABB(Platform::Vector3 sphere, float radius, Platform::Vector3 vMin,
                                            Platform::Vector3 vMax) {
    // The box point nearest the center; a center inside the box is its own nearest point, giving
    // distance 0. vMin must not exceed vMax on any axis, as std::clamp requires. Touching counts
    // as a hit.
    const Platform::Vector3 closest{std::clamp(sphere.x, vMin.x, vMax.x), std::clamp(sphere.y, vMin.y, vMax.y),
                                    std::clamp(sphere.z, vMin.z, vMax.z)};
    const Platform::Vector3 d = closest - sphere;
    return d.x * d.x + d.y * d.y + d.z * d.z <= radius * radius;
}

bool FrustumDetector::Intersects(const Frustum& frustum, Platform::Vector3 origin, Platform::Vector3 center,
                                 Platform::Vector3 extent, Platform::Vector3 vMin, Platform::Vector3 vMax, float dist) {
    // The box arrives in two forms, center and extent for the planes and corners for the sphere,
    // and both must describe the same box.
    return IntersectAABBFrustum(frustum, center, extent) && Intersect_Sphere_AABB(origin, dist, vMin, vMax);
}

} // namespace ElvoraEngine
