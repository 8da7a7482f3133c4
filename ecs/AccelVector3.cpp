#include "ecs/AccelVector3.h"

#include <algorithm>
#include <cmath>

namespace ECS {
namespace {

bool Within(float a, float b, float tolerance) {
    return std::fabs(b - a) <= tolerance;
}

bool Within3(const Vector3& a, const Vector3& b, float t) {
    return Within(a.x, b.x, t) && Within(a.y, b.y, t) && Within(a.z, b.z, t);
}

bool Within4(const Quaternion& a, const Quaternion& b, float t) {
    return Within(a.x, b.x, t) && Within(a.y, b.y, t) && Within(a.z, b.z, t) && Within(a.w, b.w, t);
}

template <class V> V CrossOf(const V& l, const V& r) {
    const auto d = [](float v) { return static_cast<double>(v); };
    return V{static_cast<float>(d(l.y) * d(r.z) - d(l.z) * d(r.y)),
             static_cast<float>(d(l.z) * d(r.x) - d(l.x) * d(r.z)),
             static_cast<float>(d(l.x) * d(r.y) - d(l.y) * d(r.x))};
}

float SinF(float v) {
    return static_cast<float>(std::sin(static_cast<double>(v)));
}
float CosF(float v) {
    return static_cast<float>(std::cos(static_cast<double>(v)));
}

} // namespace

bool AccelVector3::IsZero(const Vector3& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
bool AccelVector3::IsNaN(const Vector3& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}
float AccelVector3::SqrMagnitude(const Vector3& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
float AccelVector3::Magnitude(const Vector3& v) {
    return std::sqrt(SqrMagnitude(v));
}
float AccelVector3::Distance(const Vector3& a, const Vector3& b) {
    return Magnitude(Vector3{a.x - b.x, a.y - b.y, a.z - b.z});
}
float AccelVector3::Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float AccelVector3::Dot(const float3& a, const float3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector3 AccelVector3::Cross(const Vector3& lhs, const Vector3& rhs) {
    return CrossOf(lhs, rhs);
}
float3 AccelVector3::Cross(const float3& lhs, const float3& rhs) {
    return CrossOf(lhs, rhs);
}
Vector3 AccelVector3::Normalized(const Vector3& v) {
    const float sqr = SqrMagnitude(v);
    if (sqr < 9.9999994e-11f)
        return Vector3{};
    const float inv = 1.0f / std::sqrt(sqr);
    return Vector3{v.x * inv, v.y * inv, v.z * inv};
}
float3 AccelVector3::Normalized(const float3& v) {
    const float inv = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return float3{v.x * inv, v.y * inv, v.z * inv};
}
float3 AccelVector3::CrossAndNormalized(const float3& lhs, const float3& rhs) {
    return Normalized(Cross(lhs, rhs));
}
Vector3 AccelVector3::ProjectOnPlane(const Vector3& v, const Vector3& n) {
    const float d = Dot(n, n);
    if (d < 1.1920929e-7f)
        return v;
    const float k = Dot(v, n) / d;
    return Vector3{v.x - n.x * k, v.y - n.y * k, v.z - n.z * k};
}
float AccelVector3::Angle(const Vector3& from, const Vector3& to) {
    const float s = static_cast<float>(std::sqrt(static_cast<double>(SqrMagnitude(from)) * SqrMagnitude(to)));
    if (s < 2.220446e-16f)
        return 0.0f;
    float c = Dot(from, to) / s;
    c = std::isnan(c) ? 1.0f : std::clamp(c, -1.0f, 1.0f);
    return static_cast<float>(std::acos(c)) * 57.29578f;
}
bool AccelVector3::IsEqualLevel2(const Vector3& a, const Vector3& b) {
    return Within3(a, b, 1e-4f);
}
bool AccelVector3::IsEqualLevel2(float ax, float ay, float az, float bx, float by, float bz) {
    return Within3(Vector3{ax, ay, az}, Vector3{bx, by, bz}, 1e-4f);
}
bool AccelVector3::IsEqualLevel1(const Vector3& a, const Vector3& b) {
    return Within3(a, b, 0.01f);
}
bool AccelVector3::IsEqualLevel0(const Vector3& a, const Vector3& b) {
    return Within3(a, b, 1.0f);
}
bool AccelVector3::IsEqualLevel10(const Vector3& a, const Vector3& b) {
    return Within3(a, b, 10.0f);
}

Quaternion AccelQuaternion::LookRotation(const float3& forward, const float3& up) {
    const float3 right = AccelVector3::Normalized(AccelVector3::Cross(up, forward));
    const float3 newUp = AccelVector3::Cross(forward, right);
    // Columns right, newUp, forward: m(row, column).
    const float m00 = right.x, m10 = right.y, m20 = right.z;
    const float m01 = newUp.x, m11 = newUp.y, m21 = newUp.z;
    const float m02 = forward.x, m12 = forward.y, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q;
}
Quaternion AccelQuaternion::Euler(const Vector3& v) {
    const float hx = v.x * 0.017453292f * 0.5f;
    const float hy = v.y * 0.017453292f * 0.5f;
    const float hz = v.z * 0.017453292f * 0.5f;
    const float sx = SinF(hx), sy = SinF(hy), sz = SinF(hz);
    const float cx = CosF(hx), cy = CosF(hy), cz = CosF(hz);
    return Quaternion{sy * sz * cx + sx * cy * cz, sy * cx * cz - sx * sz * cy, cx * sz * cy - sx * sy * cz,
                      sx * sy * sz + cx * cy * cz};
}
Quaternion AccelQuaternion::AngleAxis(float angle, const Vector3& axis) {
    const float half = angle * 3.1415927f / 180.0f * 0.5f;
    const float s = SinF(half);
    return Quaternion{axis.x * s, axis.y * s, axis.z * s, CosF(half)};
}
bool AccelQuaternion::IsEqualLevel2(const Quaternion& a, const Quaternion& b) {
    return Within4(a, b, 1e-4f);
}
bool AccelQuaternion::IsEqualLevel2(float ax, float ay, float az, float aw, float bx, float by, float bz, float bw) {
    return Within4(Quaternion{ax, ay, az, aw}, Quaternion{bx, by, bz, bw}, 1e-4f);
}
bool AccelQuaternion::IsEqualLevel1(const Quaternion& a, const Quaternion& b) {
    return Within4(a, b, 0.001f);
}

} // namespace ECS
