// time-of-day/environment/ComponentControllerUtility.h
//
// ComponentControllerUtility — the change-only writers of the controllers. Each takes a shader property id, the
// new value, the caller's cached value and an optional material (null: the global shader value), and writes
// only when the value differs from the cache: ints when unequal, floats outside cached ± 0.000001 (compared in
// double), textures when another object (destroyed objects count as none), colours and vectors when the
// squared distance is at least 9.9999994e-11, matrices when unequal. The cache is updated before the write.
// Caches start at zero, so a first value of zero is not written. The texture scale goes to a material only.
// Each writer returns whether it wrote. InverseRotationCache keeps the last InverseRotation for an unchanged rotation.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"

namespace Elvora {

class ComponentControllerUtility {
public:
    static constexpr float kSqrThreshold = 9.9999994e-11f;
    static constexpr double kFloatThreshold = 0.000001;

    static bool SetShaderInt(int id, int value, int& cached, Platform::Material* material = nullptr);
    static bool SetShaderFloat(int id, float value, float& cached, Platform::Material* material = nullptr);
    static bool SetShaderTexture(int id, const std::shared_ptr<Platform::Texture>& value,
                                 std::shared_ptr<Platform::Texture>& cached, Platform::Material* material = nullptr);
    static bool SetShaderColor(int id, Platform::Color value, Platform::Color& cached,
                               Platform::Material* material = nullptr);
    static bool SetShaderVector(int id, Platform::Vector3 value, Platform::Vector3& cached,
                                Platform::Material* material = nullptr);
    static bool SetShaderVector(int id, Platform::Vector4 value, Platform::Vector4& cached,
                                Platform::Material* material = nullptr);
    static bool SetShaderMatrix(int id, const Platform::Matrix4x4& value, Platform::Matrix4x4& cached,
                                Platform::Material* material = nullptr);
    static bool SetShaderTextureScale(int id, Platform::Vector2 value, Platform::Vector2& cached,
                                      Platform::Material* material);

    // The inverse of the transform with zero translation, unit scale and rotation `q` (normalised here): the
    // rotation by the opposite quaternion, with no general matrix inverse.
    static Platform::Matrix4x4 InverseRotation(Platform::Quaternion q);

    // InverseRotation of the last rotation asked, worked out again only when the rotation's bits change: most
    // applications ask the same rotation as the one before.
    class InverseRotationCache {
    public:
        const Platform::Matrix4x4& Of(Platform::Quaternion q);

    private:
        Platform::Quaternion _rotation{};
        Platform::Matrix4x4 _matrix = Platform::Matrix4x4::Identity();
        bool _valid = false;
    };
};

} // namespace Elvora
