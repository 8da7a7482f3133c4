// engine/culling/Frustum.h
//
// Frustum — the six planes a world-to-projection matrix sees, in the order left, right, bottom, top, near, far,
// each with a unit normal pointing inside (points transform as column vectors, clip z from -w to w). Index 0 to
// 5; any other index raises std::out_of_range("Invalid Plane index!").
// FrustumDetector — follows the culling camera on the main thread and reports (Update true) only when it moved
// (squared distance from the last reported position at least 9.9999994e-11) or turned (the four-component dot
// product with the last rotation at most 0.999999; a negated rotation counts as a turn). It then holds the camera
// position, the tangent of half the vertical field of view and the world-to-projection matrix of that moment.
// Threads: Update on the main thread; the worker reads the snapshot through the culling command's copy.
#pragma once
#include <array>
#include <memory>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/GeometryUtility.h"

namespace Platform {
class Camera;
}

namespace ElvoraEngine {

class Frustum {
public:
    static constexpr const char* kInvalidPlaneIndex = "Invalid Plane index!";

    Frustum() = default;
    explicit Frustum(const Platform::Matrix4x4& worldToProjection);
    const Platform::Plane& operator[](int index) const;
    static Platform::Plane Calculate(float a, float b, float c, float d);
    const std::array<Platform::Plane, 6>& Planes() const { return m_planes; }

private:
    std::array<Platform::Plane, 6> m_planes{};
};

class FrustumDetector {
public:
    static FrustumDetector& Instance();

    bool Update();
    void OnEnable();
    void OnDisable() { OnEnable(); }

    const Platform::Vector3& Position() const { return m_Position; }
    float HalfAngle() const { return m_HalfAngle; }
    bool ForceShow() const { return m_ForceShow; }
    void SetForceShow(bool value) { m_ForceShow = value; }
    const Platform::Matrix4x4& WorldToProjectionMatrix() const { return m_WorldToProjectionMatrix; }

    static bool IntersectAABBFrustum(const Frustum& frustum, Platform::Vector3 center, Platform::Vector3 extent);
    static bool Intersect_Sphere_AABB(Platform::Vector3 sphere, float radius, Platform::Vector3 vMin,
                                      Platform::Vector3 vMax);
    static bool Intersects(const Frustum& frustum, Platform::Vector3 origin, Platform::Vector3 center,
                           Platform::Vector3 extent, Platform::Vector3 vMin, Platform::Vector3 vMax, float dist);

    std::shared_ptr<Platform::Camera> m_Camera;
    Platform::Vector3 m_Position{};
    float m_HalfAngle = 0.57735026f;
    Platform::Vector3 m_LastPositon{};
    Platform::Quaternion m_LastRotation{};
    bool m_ForceShow = false;
    Platform::Matrix4x4 m_WorldToProjectionMatrix{};
};

} // namespace ElvoraEngine
