// platform/engine/Matrix4x4.h
//
// Matrix4x4 — a 4x4 float matrix as the engine stores transforms: column-major (m[column * 4 + row]), acting on
// column vectors, so M * p transforms the point p and A * B applies B first. Equal only when every element is
// exactly equal. Projection follows the engine's convention: a view space looking down -z, clip z from -w to w.
// Threads: a plain value.
#pragma once
#include <array>
#include <cmath>
#include <utility>

#include "platform/engine/Math.h"

namespace Platform {

struct Matrix4x4 {
    std::array<float, 16> m{};

    static constexpr Matrix4x4 Zero() { return {}; }
    static constexpr Matrix4x4 Identity() {
        Matrix4x4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
    float& At(int row, int column) { return m[column * 4 + row]; }
    float At(int row, int column) const { return m[column * 4 + row]; }

    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b) { return a.m == b.m; }
    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
        Matrix4x4 r;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += a.At(row, k) * b.At(k, column);
                r.At(row, column) = sum;
            }
        return r;
    }
    Vector4 operator*(Vector4 v) const {
        return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z + At(0, 3) * v.w,
                At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z + At(1, 3) * v.w,
                At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z + At(2, 3) * v.w,
                At(3, 0) * v.x + At(3, 1) * v.y + At(3, 2) * v.z + At(3, 3) * v.w};
    }
    // The point p transformed, divided by w (affine matrices leave w at 1).
    Vector3 MultiplyPoint(Vector3 p) const {
        Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
        return r.w != 0 && r.w != 1 ? Vector3{r.x / r.w, r.y / r.w, r.z / r.w} : Vector3{r.x, r.y, r.z};
    }

    static Matrix4x4 Translate(Vector3 t) {
        Matrix4x4 r = Identity();
        r.At(0, 3) = t.x;
        r.At(1, 3) = t.y;
        r.At(2, 3) = t.z;
        return r;
    }
    static Matrix4x4 Scale(Vector3 s) {
        Matrix4x4 r;
        r.At(0, 0) = s.x;
        r.At(1, 1) = s.y;
        r.At(2, 2) = s.z;
        r.At(3, 3) = 1;
        return r;
    }
    static Matrix4x4 Rotate(Quaternion q) {
        const float x = q.x, y = q.y, z = q.z, w = q.w;
        Matrix4x4 r = Identity();
        r.At(0, 0) = 1 - 2 * (y * y + z * z);
        r.At(0, 1) = 2 * (x * y - z * w);
        r.At(0, 2) = 2 * (x * z + y * w);
        r.At(1, 0) = 2 * (x * y + z * w);
        r.At(1, 1) = 1 - 2 * (x * x + z * z);
        r.At(1, 2) = 2 * (y * z - x * w);
        r.At(2, 0) = 2 * (x * z - y * w);
        r.At(2, 1) = 2 * (y * z + x * w);
        r.At(2, 2) = 1 - 2 * (x * x + y * y);
        return r;
    }
    // Translate(t) * Rotate(q) * Scale(s), written out (each rotation column scaled, the translation beside them):
    // the same values without two full products, as transforms and cameras ask for it many times a frame.
    static Matrix4x4 TRS(Vector3 t, Quaternion q, Vector3 s) {
        Matrix4x4 r = Rotate(q);
        const float scale[3] = {s.x, s.y, s.z};
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                r.At(row, column) *= scale[column];
        r.At(0, 3) = t.x;
        r.At(1, 3) = t.y;
        r.At(2, 3) = t.z;
        return r;
    }
    // Perspective projection: vertical field of view in degrees, width / height, near and far distances.
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
        const float f = 1.0f / std::tan(fovDegrees * 3.14159265358979f / 360.0f);
        Matrix4x4 r;
        r.At(0, 0) = f / aspect;
        r.At(1, 1) = f;
        r.At(2, 2) = (zFar + zNear) / (zNear - zFar);
        r.At(2, 3) = 2 * zFar * zNear / (zNear - zFar);
        r.At(3, 2) = -1;
        return r;
    }
    // The general inverse (cofactors over the determinant, in double); the zero matrix for a singular one, as
    // the engine answers.
    Matrix4x4 Inverse() const {
        double a[16];
        for (int i = 0; i < 16; ++i)
            a[i] = m[static_cast<std::size_t>(i)];
        double inv[16];
        inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
                 a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
        inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
                 a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
        inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
                 a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
        inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
                  a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
        inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
                 a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
        inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
                 a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
        inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
                 a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
        inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
                  a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
        inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
                 a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
        inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
                 a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
        inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
                  a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
        inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
                  a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
        inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
                 a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
        inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
                 a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
        inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
                  a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
        inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
                  a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
        const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
        Matrix4x4 r;
        if (det == 0)
            return r;
        for (int i = 0; i < 16; ++i)
            r.m[static_cast<std::size_t>(i)] = static_cast<float>(inv[i] / det);
        return r;
    }
    // Inverse of a rigid transform (rotation and translation only), as view matrices need.
    Matrix4x4 InverseRigid() const {
        Matrix4x4 r = Identity();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                r.At(row, column) = At(column, row);
        for (int row = 0; row < 3; ++row)
            r.At(row, 3) = -(r.At(row, 0) * At(0, 3) + r.At(row, 1) * At(1, 3) + r.At(row, 2) * At(2, 3));
        return r;
    }
};

} // namespace Platform
