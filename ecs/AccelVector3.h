// ecs/AccelVector3.h
//
// AccelVector3 and AccelQuaternion — small vector and rotation math with fixed tolerance levels, pure functions
// on plain values (any thread). Two vector value types meet here: Vector3, the engine's vector, and float3, the
// math library's; forms that differ between them (Normalized) are overloads.
// Tolerances: 1e-5; level 2 1e-4; level 1 0.01 for vectors, 0.001 for quaternions; level 0 1; level 10 10.
#pragma once

namespace ECS {

struct Vector3 {
    float x = 0, y = 0, z = 0;
};
struct float3 {
    float x = 0, y = 0, z = 0;
};
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

class AccelVector3 {
public:
    static bool IsZero(const Vector3& v);
    static bool IsNaN(const Vector3& v);
    static float Magnitude(const Vector3& v);
    static float SqrMagnitude(const Vector3& v);
    static float Distance(const Vector3& a, const Vector3& b);
    static float Dot(const Vector3& a, const Vector3& b);
    static float Dot(const float3& a, const float3& b);
    // Each product and difference in double, rounded to float.
    static Vector3 Cross(const Vector3& lhs, const Vector3& rhs);
    static float3 Cross(const float3& lhs, const float3& rhs);
    // The zero vector when |v|^2 < 9.9999994e-11, else v / |v|.
    static Vector3 Normalized(const Vector3& v);
    // v / |v| without a zero check.
    static float3 Normalized(const float3& v);
    static float3 CrossAndNormalized(const float3& lhs, const float3& rhs);
    // v when n.n < 2^-23, else v - n (v.n) / (n.n).
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& n);
    // Degrees; 0 when sqrt(|from|^2 |to|^2) < 2^-52.
    static float Angle(const Vector3& from, const Vector3& to);
    static bool IsEqualLevel2(const Vector3& a, const Vector3& b);
    static bool IsEqualLevel2(float ax, float ay, float az, float bx, float by, float bz);
    static bool IsEqualLevel1(const Vector3& a, const Vector3& b);
    static bool IsEqualLevel0(const Vector3& a, const Vector3& b);
    static bool IsEqualLevel10(const Vector3& a, const Vector3& b);
};

class AccelQuaternion {
public:
    // The rotation whose matrix columns are normalize(up x forward), forward x that, and forward as given.
    static Quaternion LookRotation(const float3& forward, const float3& up);
    // Degrees; rotation about z, then x, then y.
    static Quaternion Euler(const Vector3& v);
    // Degrees; the axis is used as given.
    static Quaternion AngleAxis(float angle, const Vector3& axis);
    static bool IsEqualLevel2(const Quaternion& a, const Quaternion& b);
    static bool IsEqualLevel2(float ax, float ay, float az, float aw, float bx, float by, float bz, float bw);
    static bool IsEqualLevel1(const Quaternion& a, const Quaternion& b);
};

} // namespace ECS
