#include "shadow-cache/MatrixHelper.h"

#include <cmath>
#include <limits>

#include "platform/engine/SystemInfo.h"
#include "platform/engine/Transform.h"
#include "shadow-cache/FrustumInfoManager.h"
#include "shadow-cache/Pool.h"

namespace ShadowCache {
namespace {

using Platform::Matrix4x4;
using Platform::Vector3;

constexpr float kNormalizeEpsilon = 1e-5f;

// Normalising as the light matrices use it: a vector no longer than 1e-5 becomes zero. Inlined: it runs three
// times per light matrix.
[[gnu::always_inline]] inline Vector3 NormalizeOrZero(Vector3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > kNormalizeEpsilon ? v * (1 / length) : Vector3::Zero();
}

Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// An orthographic projection as the graphics interface renders it into a texture: a scale and an offset per
// axis (row i = scale[i] in column i, offset[i] in column 3), so products with it are row scalings.
struct AxisProjection {
    float scale[3];
    float offset[3];

    static AxisProjection Ortho(float left, float right, float bottom, float top, float near, float far) {
        AxisProjection p{
            {2 / (right - left), 2 / (top - bottom), -2 / (far - near)},
            {-(right + left) / (right - left), -(top + bottom) / (top - bottom), -(far + near) / (far - near)}};
        if (Platform::SystemInfo::GetGraphicsDeviceType() == Platform::GraphicsDeviceType::OpenGLES3)
            return p;
        if (Platform::SystemInfo::GetGraphicsUVStartsAtTop()) // y flipped
            p.scale[1] = -p.scale[1], p.offset[1] = -p.offset[1];
        // z -> 0.5 (w - z): -1..1 becomes a reversed 1..0
        p.scale[2] = -0.5f * p.scale[2];
        p.offset[2] = -0.5f * p.offset[2] + 0.5f;
        return p;
    }
    Matrix4x4 ToMatrix() const {
        Matrix4x4 r = Matrix4x4::Identity();
        for (int i = 0; i < 3; ++i)
            r.At(i, i) = scale[i], r.At(i, 3) = offset[i];
        return r;
    }
    // This x m, computed row by row (the same sums as the full product, without the zero terms).
    Matrix4x4 Times(const Matrix4x4& m) const {
        Matrix4x4 r = m;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                r.At(i, j) = scale[i] * m.At(i, j) + offset[i] * m.At(3, j);
        return r;
    }
};

// Row `row` of the matrix becomes a x row + b x row 3: every fix-up is one or two of these (fix-up x matrix).
void ScaleRow(Matrix4x4& matrix, int row, float a, float b) {
    for (int j = 0; j < 4; ++j)
        matrix.At(row, j) = a * matrix.At(row, j) + b * matrix.At(3, j);
}

} // namespace

Vector3 MatrixHelper::Normalize(Vector3 v) {
    return NormalizeOrZero(v);
}

Matrix4x4 MatrixHelper::GetLightMatrix_BaseAxis(Vector3& forward, Vector3& right, Vector3& up) {
    forward = NormalizeOrZero(forward);
    right = NormalizeOrZero(Vector3{forward.z, 0, -forward.x}); // world up x forward
    if (right == Vector3::Zero() && forward != Vector3::Zero())
        right =
            NormalizeOrZero(Cross(Vector3{0, 0, 1}, forward)); // straight up or down: world forward is the reference
    up = NormalizeOrZero(Cross(forward, right));
    Matrix4x4 r = Matrix4x4::Identity();
    const Vector3 rows[3] = {right, up, forward * -1};
    for (int row = 0; row < 3; ++row) {
        r.At(row, 0) = rows[row].x;
        r.At(row, 1) = rows[row].y;
        r.At(row, 2) = rows[row].z;
    }
    return r;
}

Matrix4x4 MatrixHelper::GetMatrix_Translate(Vector3 t) {
    Matrix4x4 r = Matrix4x4::Identity();
    r.At(0, 3) = -t.x;
    r.At(1, 3) = -t.y;
    r.At(2, 3) = -t.z;
    return r;
}

Matrix4x4 MatrixHelper::CalculateMatrix_V(Vector3 lightPos, Vector3& forward, Vector3& right, Vector3& up) {
    // basis x translation: the basis with column 3 = -(row . lightPos), summed as the product would.
    Matrix4x4 r = GetLightMatrix_BaseAxis(forward, right, up);
    for (int row = 0; row < 3; ++row)
        r.At(row, 3) = r.At(row, 0) * -lightPos.x + r.At(row, 1) * -lightPos.y + r.At(row, 2) * -lightPos.z;
    return r;
}

Matrix4x4 MatrixHelper::GPUProjectionForTexture(const Matrix4x4& projection) {
    if (Platform::SystemInfo::GetGraphicsDeviceType() == Platform::GraphicsDeviceType::OpenGLES3)
        return projection;
    Matrix4x4 r = projection;
    if (Platform::SystemInfo::GetGraphicsUVStartsAtTop())
        ScaleRow(r, 1, -1, 0);
    ScaleRow(r, 2, -0.5f, 0.5f); // z -> 0.5 (w - z): -1..1 becomes a reversed 1..0
    return r;
}

Matrix4x4 MatrixHelper::CalculateMatrix_P(float width, float height, float near, float far) {
    return AxisProjection::Ortho(-width / 2, width / 2, -height / 2, height / 2, near, far).ToMatrix();
}

Matrix4x4 MatrixHelper::CalculateMatrix_Trans_Rot(const Platform::Transform* transform) {
    if (!transform)
        return Matrix4x4::Identity();
    return Matrix4x4::Translate(transform->GetPosition()) * Matrix4x4::Rotate(transform->GetRotation());
}

namespace {

struct LightFrustum {
    Matrix4x4 view;
    AxisProjection projection;
};

LightFrustum ComputeLightFrustum(Vector3 forward, Vector3 sphereCenter, float r, FrustumData* frustumData) {
    Vector3 direction = forward;
    Vector3 right{};
    Vector3 up{};
    const Vector3 lightPos = sphereCenter - forward * MatrixHelper::kLightDistance; // the direction as given
    const Matrix4x4 view = MatrixHelper::CalculateMatrix_V(lightPos, direction, right, up);
    const float far = (r + MatrixHelper::kLightDistance) + MatrixHelper::kDepthBeyondSphere;
    const float near = MatrixHelper::kNear;
    const auto projection = AxisProjection::Ortho(-r, r, -r, r, near, far + near);
    if (frustumData)
        frustumData->UpdateData(direction, right, up, 2 * r, 2 * r, near, far + near, lightPos,
                                lightPos + direction * (far / 2));
    return {view, projection};
}

} // namespace

void MatrixHelper::CalculateMatrix(Vector3 forward, Vector3 sphereCenter, float r, Matrix4x4& matrix_V,
                                   Matrix4x4& matrix_P, FrustumData* frustumData) {
    const LightFrustum frustum = ComputeLightFrustum(forward, sphereCenter, r, frustumData);
    matrix_V = frustum.view;
    matrix_P = frustum.projection.ToMatrix();
}

Matrix4x4 MatrixHelper::UpdateMatrixVP(ETerrainTileType tileType, Vector3 forward, Vector3 center, float radius,
                                       bool /*showGizmos*/) {
    auto record = PoolManager::Instance().Alloc<FrustumData>();
    if (!record)
        return Matrix4x4::Zero();
    const LightFrustum frustum = ComputeLightFrustum(forward, center, radius, record.get());
    FrustumInfoManager::Instance().UpdateFrustumData(tileType, *record);
    const Matrix4x4 vp = frustum.projection.Times(frustum.view); // P x V as a row scaling
    PoolManager::Instance().Free(std::move(record));
    return vp;
}

void MatrixHelper::FlipPosY(Matrix4x4& matrix) {
    if (Platform::SystemInfo::GetGraphicsUVStartsAtTop())
        ScaleRow(matrix, 1, -1, 0);
}

void MatrixHelper::RemapToCascadeCorner(int cascadeType, Matrix4x4& matrix) {
    float bx = 1, by = 1;
    switch (cascadeType) {
    case 1:
        bx = 0.5f, by = 0.5f;
        break;
    case 2:
        bx = 0.25f, by = 0.5f;
        break;
    case 4:
        bx = 0.25f, by = 0.25f;
        break;
    case 5:
        bx = 0.1f, by = 0.5f;
        break;
    case 6:
        bx = 1.0f / 6.0f, by = 0.25f;
        break;
    default:
        break;
    }
    ScaleRow(matrix, 0, bx, bx);
    ScaleRow(matrix, 1, by, by);
}

void MatrixHelper::RemapXYTo01(Matrix4x4& matrix) {
    ScaleRow(matrix, 0, 0.5f, 0.5f);
    ScaleRow(matrix, 1, 0.5f, 0.5f);
}

void MatrixHelper::RemapZTo01(Matrix4x4& matrix) {
    ScaleRow(matrix, 2, 0.5f, 0.5f);
}

void MatrixHelper::ReverseZ(Matrix4x4& matrix) {
    ScaleRow(matrix, 2, -1, 0);
}

bool MathHelper::FloatEqual(float a, float b) {
    return std::abs(a - b) < std::numeric_limits<float>::denorm_min();
}

bool MathHelper::Vector3Equal(Vector3 a, Vector3 b) {
    return FloatEqual(a.x, b.x) && FloatEqual(a.y, b.y) && FloatEqual(a.z, b.z);
}

} // namespace ShadowCache
