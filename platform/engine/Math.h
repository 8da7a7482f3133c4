// platform/engine/Math.h
//
// The few value types the engine layer passes around: 2/3/4-component vectors, a rotation and a colour.
// Plain aggregates with the arithmetic callers need; no SIMD, no hidden state.
#pragma once
#include <algorithm>
#include <cmath>
#include <limits>

namespace Platform {

struct Vector2 {
    float x = 0;
    float y = 0;

    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vector2 a, Vector2 b) = default;
};

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }

    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    Vector3& operator+=(Vector3 b) { return *this = *this + b; }
    Vector3& operator-=(Vector3 b) { return *this = *this - b; }
    friend bool operator==(Vector3 a, Vector3 b) = default;

    // Component-wise product (used for scales).
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
};

struct Vector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;
    friend bool operator==(Vector4 a, Vector4 b) = default;
};

// A rotation as a unit quaternion (x, y, z the vector part, w the scalar part).
struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    // `degrees` about `axis` (normalised here; a zero axis gives the identity).
    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        const float length = axis.Magnitude();
        if (length == 0)
            return Identity();
        const float half = degrees * 3.14159265358979323846f / 360.0f;
        const float s = std::sin(half) / length;
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
    }
    // The opposite rotation of a unit quaternion.
    static constexpr Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
    // The spherical interpolation from a to b by t clamped to [0, 1], along the shorter arc; normalised.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) {
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        float cosTheta = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
        if (cosTheta < 0) {
            b = {-b.x, -b.y, -b.z, -b.w};
            cosTheta = -cosTheta;
        }
        float wa = 1 - t, wb = t;
        if (cosTheta < 0.9995f) {
            const float theta = std::acos(cosTheta), s = std::sin(theta);
            wa = std::sin((1 - t) * theta) / s;
            wb = std::sin(t * theta) / s;
        }
        Quaternion q{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        return n > 0 ? Quaternion{q.x / n, q.y / n, q.z / n, q.w / n} : Identity();
    }

    // `a` after `b`: rotating by the product is rotating by b, then by a.
    friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // `v` rotated by `q`. The identity leaves every vector exactly as it is.
    friend constexpr Vector3 operator*(Quaternion q, Vector3 v) {
        // v + 2w(u x v) + 2u x (u x v), with u the vector part.
        const Vector3 t{2 * (q.y * v.z - q.z * v.y), 2 * (q.z * v.x - q.x * v.z), 2 * (q.x * v.y - q.y * v.x)};
        return {v.x + q.w * t.x + (q.y * t.z - q.z * t.y), v.y + q.w * t.y + (q.z * t.x - q.x * t.z),
                v.z + q.w * t.z + (q.x * t.y - q.y * t.x)};
    }
    friend bool operator==(Quaternion a, Quaternion b) = default;
};

// A rectangle: its lower-left corner (x, y) and its size.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    friend bool operator==(Rect a, Rect b) = default;
};

struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    friend bool operator==(Color x, Color y) = default;
};

// An axis-aligned box: its centre and half its size.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    Vector3 Size() const { return extents * 2; }
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    void SetMinMax(Vector3 min, Vector3 max) {
        center = (min + max) * 0.5f;
        extents = (max - min) * 0.5f;
    }
    // Grows the box to hold `p`.
    void Encapsulate(Vector3 p) {
        Vector3 lo = Min(), hi = Max();
        SetMinMax({std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)},
                  {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)});
    }
    bool Contains(Vector3 p) const {
        Vector3 lo = Min(), hi = Max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    friend bool operator==(Bounds a, Bounds b) = default;
};

// A colour of four 8-bit channels, as meshes store it.
struct Color32 {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    unsigned char a = 255;
    friend bool operator==(Color32 x, Color32 y) = default;

    // Each channel clamped to [0, 1], times 255, rounded to the nearest integer (ties to even).
    static Color32 From(Color c) {
        auto channel = [](float v) {
            v = v < 0 ? 0 : v > 1 ? 1 : v;
            return static_cast<unsigned char>(std::nearbyint(v * 255.0f));
        };
        return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
    }
};

// The engine's scalar helpers that UI motion relies on.
struct Mathf {
    static float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
    // Smooth 2D gradient noise in 0..1 (0.5 at every whole-number point), defined for any real coordinates and
    // the same in every process: a fixed 256-entry lattice table, repeating every 256 units.
    static float PerlinNoise(float x, float y);
    // The engine's gamma-to-linear conversion of one colour channel (the sRGB curve; values at or below 0.04045
    // scale linearly, values above 1 follow the power part).
    static float GammaToLinearSpace(float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    }
    // Equal within a relative 1e-6 (and never closer than 8 times the smallest positive float).
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) <
               std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::min() * 8);
    }
    // One step of a critically damped spring from `current` towards `target` with smooth time `smoothTime`
    // (seconds, at least 0.0001) over `deltaTime`; `velocity` is carried between steps. Never passes the target:
    // a step that would lands on it with zero velocity.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                            float maxSpeed = std::numeric_limits<float>::infinity()) {
        smoothTime = std::max(0.0001f, smoothTime);
        const float omega = 2 / smoothTime;
        const float x = omega * deltaTime;
        const float k = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
        float change = current - target;
        const float originalTarget = target;
        const float maxChange = maxSpeed * smoothTime;
        change = std::clamp(change, -maxChange, maxChange);
        target = current - change;
        const float temp = (velocity + omega * change) * deltaTime;
        velocity = (velocity - omega * temp) * k;
        float result = target + (change + temp) * k;
        if ((originalTarget - current > 0) == (result > originalTarget)) {
            result = originalTarget;
            velocity = 0;
        }
        return result;
    }
};

} // namespace Platform
