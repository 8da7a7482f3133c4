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

float Length(Vector3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Matrix4x4 Ortho(float left, float right, float bottom, float top, float near, float far) {
    Matrix4x4 r = Matrix4x4::Identity();
    r.At(0, 0) = 2 / (right - left);
    r.At(1, 1) = 2 / (top - bottom);
    r.At(2, 2) = -2 / (far - near);
    r.At(0, 3) = -(right + left) / (right - left);
    r.At(1, 3) = -(top + bottom) / (top - bottom);
    r.At(2, 3) = -(far + near) / (far - near);
    return r;
}

void ApplyFixUp(const Matrix4x4& fixUp, Matrix4x4& matrix) {
    matrix = fixUp * matrix;
}

} // namespace

Vector3 MatrixHelper::Normalize(Vector3 v) {
    const float length = Length(v);
    return length > kNormalizeEpsilon ? v * (1 / length) : Vector3::Zero();
}

Matrix4x4 MatrixHelper::GetLightMatrix_BaseAxis(Vector3& forward, Vector3& right, Vector3& up) {
    forward = Normalize(forward);
    right = Normalize(Vector3{forward.z, 0, -forward.x}); // world up x forward
    if (right == Vector3::Zero() && forward != Vector3::Zero())
        right = Normalize(Cross(Vector3{0, 0, 1}, forward)); // straight up or down: world forward is the reference
    up = Normalize(Cross(forward, right));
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
    return GetLightMatrix_BaseAxis(forward, right, up) * GetMatrix_Translate(lightPos);
}

Matrix4x4 MatrixHelper::GPUProjectionForTexture(const Matrix4x4& projection) {
    if (Platform::SystemInfo::GetGraphicsDeviceType() == Platform::GraphicsDeviceType::OpenGLES3)
        return projection;
    Matrix4x4 fixUp = Matrix4x4::Identity();
    if (Platform::SystemInfo::GetGraphicsUVStartsAtTop())
        fixUp.At(1, 1) = -1;
    fixUp.At(2, 2) = -0.5f; // z -> 0.5 (w - z): -1..1 becomes a reversed 1..0
    fixUp.At(2, 3) = 0.5f;
    return fixUp * projection;
}

Matrix4x4 MatrixHelper::CalculateMatrix_P(float width, float height, float near, float far) {
    return GPUProjectionForTexture(Ortho(-width / 2, width / 2, -height / 2, height / 2, near, far));
}

Matrix4x4 MatrixHelper::CalculateMatrix_Trans_Rot(const Platform::Transform* transform) {
    if (!transform)
        return Matrix4x4::Identity();
    return Matrix4x4::Translate(transform->GetPosition()) * Matrix4x4::Rotate(transform->GetRotation());
}

void MatrixHelper::CalculateMatrix(Vector3 forward, Vector3 sphereCenter, float r, Matrix4x4& matrix_V,
                                   Matrix4x4& matrix_P, FrustumData* frustumData) {
    Vector3 direction = forward;
    Vector3 right{};
    Vector3 up{};
    const Vector3 lightPos = sphereCenter - forward * kLightDistance;
    matrix_V = CalculateMatrix_V(lightPos, direction, right, up);
    const float far = (r + kLightDistance) + kDepthBeyondSphere;
    matrix_P = GPUProjectionForTexture(Ortho(-r, r, -r, r, kNear, far + kNear));
    if (frustumData)
        frustumData->UpdateData(direction, right, up, 2 * r, 2 * r, kNear, far + kNear, lightPos,
                                lightPos + direction * (far / 2));
}

Matrix4x4 MatrixHelper::UpdateMatrixVP(ETerrainTileType tileType, Vector3 forward, Vector3 center, float radius,
                                       bool /*showGizmos*/) {
    auto record = PoolManager::Instance().Alloc<FrustumData>();
    if (!record)
        return Matrix4x4::Zero();
    Matrix4x4 view = Matrix4x4::Identity();
    Matrix4x4 projection = Matrix4x4::Identity();
    CalculateMatrix(forward, center, radius, view, projection, record.get());
    FrustumInfoManager::Instance().UpdateFrustumData(tileType, *record);
    const Matrix4x4 vp = projection * view;
    PoolManager::Instance().Free(std::move(record));
    return vp;
}

void MatrixHelper::FlipPosY(Matrix4x4& matrix) {
    Matrix4x4 fixUp = Matrix4x4::Identity();
    if (Platform::SystemInfo::GetGraphicsUVStartsAtTop())
        fixUp.At(1, 1) = -1;
    ApplyFixUp(fixUp, matrix);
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
    Matrix4x4 fixUp = Matrix4x4::Identity();
    fixUp.At(0, 0) = bx, fixUp.At(0, 3) = bx, fixUp.At(1, 1) = by, fixUp.At(1, 3) = by;
    ApplyFixUp(fixUp, matrix);
}

void MatrixHelper::RemapXYTo01(Matrix4x4& matrix) {
    Matrix4x4 fixUp = Matrix4x4::Identity();
    fixUp.At(0, 0) = 0.5f, fixUp.At(0, 3) = 0.5f, fixUp.At(1, 1) = 0.5f, fixUp.At(1, 3) = 0.5f;
    ApplyFixUp(fixUp, matrix);
}

void MatrixHelper::RemapZTo01(Matrix4x4& matrix) {
    Matrix4x4 fixUp = Matrix4x4::Identity();
    fixUp.At(2, 2) = 0.5f, fixUp.At(2, 3) = 0.5f;
    ApplyFixUp(fixUp, matrix);
}

void MatrixHelper::ReverseZ(Matrix4x4& matrix) {
    Matrix4x4 fixUp = Matrix4x4::Identity();
    fixUp.At(2, 2) = -1;
    ApplyFixUp(fixUp, matrix);
}

bool MathHelper::FloatEqual(float a, float b) {
    return std::abs(a - b) < std::numeric_limits<float>::denorm_min();
}

bool MathHelper::Vector3Equal(Vector3 a, Vector3 b) {
    return FloatEqual(a.x, b.x) && FloatEqual(a.y, b.y) && FloatEqual(a.z, b.z);
}

} // namespace ShadowCache
