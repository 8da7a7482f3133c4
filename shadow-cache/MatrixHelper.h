// shadow-cache/MatrixHelper.h
//
// MatrixHelper — the light-space matrices of the shadow cache: per cascade an orthographic view-projection that
// looks along the sun at the cascade's sphere (the light 250 units behind the centre, depth reaching 30 beyond
// the sphere, near plane 0.01), and the fix-ups that turn a clip-space matrix into a texture lookup (Y flip, XY
// and Z remaps to 0..1, reversed depth, atlas corner), each applied as fix-up x matrix. Matrices are column-vector
// (Platform::Matrix4x4); the light looks down its negative Z axis. A sun parallel to world up takes world
// forward (0, 0, 1) as the reference axis, so the view stays a proper basis at noon; a zero direction gives
// zero axes. MathHelper — small 2D comparisons.
// Threads: main thread only.
#pragma once
#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "shadow-cache/ConfigData.h"
#include "shadow-cache/Singleton.h"

namespace Platform {
class Transform;
}

namespace ShadowCache {

class FrustumData;

class MatrixHelper : public Singleton<MatrixHelper> {
public:
    static constexpr float kLightDistance = 250;
    static constexpr float kDepthBeyondSphere = 30;
    static constexpr float kNear = 0.01f;

    static Platform::Vector3 Normalize(Platform::Vector3 v);
    static Platform::Matrix4x4 GetLightMatrix_BaseAxis(Platform::Vector3& forward, Platform::Vector3& right,
                                                       Platform::Vector3& up);
    static Platform::Matrix4x4 GetMatrix_Translate(Platform::Vector3 translation);
    static Platform::Matrix4x4 CalculateMatrix_V(Platform::Vector3 lightPos, Platform::Vector3& forward,
                                                 Platform::Vector3& right, Platform::Vector3& up);
    static Platform::Matrix4x4 CalculateMatrix_P(float width, float height, float near, float far);
    static Platform::Matrix4x4 CalculateMatrix_Trans_Rot(const Platform::Transform* transform);
    // The projection as the graphics interface renders into a texture: unchanged on OpenGL ES; elsewhere Y
    // flipped where texture coordinates start at the top, and depth mapped from -1..1 to a reversed 1..0.
    static Platform::Matrix4x4 GPUProjectionForTexture(const Platform::Matrix4x4& projection);
    static void CalculateMatrix(Platform::Vector3 forward, Platform::Vector3 sphereCenter, float sphereRadius,
                                Platform::Matrix4x4& matrix_V, Platform::Matrix4x4& matrix_P, FrustumData* frustumData);
    // The zero matrix when the pool manager is not initialised (the stored frustum is left as it was).
    static Platform::Matrix4x4 UpdateMatrixVP(ETerrainTileType tileType, Platform::Vector3 forward,
                                              Platform::Vector3 center, float radius, bool showGizmos);

    static void FlipPosY(Platform::Matrix4x4& matrix);
    static void RemapToCascadeCorner(int cascadeType, Platform::Matrix4x4& matrix);
    static void RemapXYTo01(Platform::Matrix4x4& matrix);
    static void RemapZTo01(Platform::Matrix4x4& matrix);
    static void ReverseZ(Platform::Matrix4x4& matrix);
};

class MathHelper : public Singleton<MathHelper> {
public:
    static bool FloatEqual(float a, float b);
    static bool Vector3Equal(Platform::Vector3 a, Platform::Vector3 b);
    static bool Vector2LessEqual(Platform::Vector2 a, Platform::Vector2 b) { return a.x <= b.x && a.y <= b.y; }
    static bool Vector2GreaterEqual(Platform::Vector2 a, Platform::Vector2 b) { return a.x >= b.x && a.y >= b.y; }
    static Platform::Vector2 Vector2Add(Platform::Vector2 a, Platform::Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    static float CalculateCrossResult(Platform::Vector2 v1, Platform::Vector2 v2) { return v1.x * v2.y - v1.y * v2.x; }
};

} // namespace ShadowCache
