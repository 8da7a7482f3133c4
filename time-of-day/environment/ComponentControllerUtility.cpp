/*
 * Forwards controller values to a material or to the shader globals, skipping those that have not
 * really changed. The writers share one path: compare with the caller's cache, return early on a
 * match, otherwise store and write. The cache remembers the value but not the target, so each
 * property on each target needs its own; reusing one for a second material would leave that
 * material unwritten. Because the cache holds the last accepted value, small steps add up until
 * they pass the threshold and are not lost.
 */
#include "time-of-day/environment/ComponentControllerUtility.h"

#include <cmath>
#include <cstring>

#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"

namespace Elvora {

using Platform::Shader;
using Platform::ShaderGlobals;

namespace {
float Sqr(float v) {
    return v * v;
}
} // namespace

// A material receives the int as a float, which is exact only up to 16777216 in magnitude.
bool ComponentControllerUtility::SetShaderInt(int id, int value, int& cached, Platform::Material* material) {
    if (value == cached)
        return false;
    cached = value;
    if (material)
        material->SetFloat(id, static_cast<float>(value));
    else
        ShaderGlobals::SetInt(id, value);
    return true;
}

bool ComponentControllerUtility::SetShaderFloat(int id, float value, float& cached, Platform::Material* material) {
    const double v = value, c = cached;
    // With 0.5 cached, 0.5000005 is skipped and 0.500002 is written. A NaN fails both comparisons,
    // so it counts as a change on each call.
    if (v >= c - kFloatThreshold && v <= c + kFloatThreshold)
        return false;
    cached = value;
    if (material)
        material->SetFloat(id, value);
    else
        ShaderGlobals::SetFloat(id, value);
    return true;
}

bool ComponentControllerUtility::SetShaderTexture(int id, const std::shared_ptr<Platform::Texture>& value,
                                                  std::shared_ptr<Platform::Texture>& cached,
                                                  Platform::Material* material) {
    // Destroyed and null textures both become null here, so going from one to the other writes
    // nothing, while losing a live texture does.
    const Platform::Texture* now = Platform::IsAlive(value) ? value.get() : nullptr;
    const Platform::Texture* was = Platform::IsAlive(cached) ? cached.get() : nullptr;
    if (now == was)
        return false;
    // Holding a shared reference keeps the old object's address from being reused, which the
    // pointer comparison above depends on.
    cached = value;
    if (material)
        material->SetTexture(Shader::PropertyName(id), value);
    else
        ShaderGlobals::SetTexture(id, std::dynamic_pointer_cast<Platform::Texture2D>(value));
    return true;
}

bool ComponentControllerUtility::SetShaderColor(int id, Platform::Color value, Platform::Color& cached,
                                                Platform::Material* material) {
    // The threshold is a squared distance, about 0.00001 in plain terms: a single channel moving
    // by 0.000005 gives 2.5e-11 and is skipped, by 0.00002 gives 4e-10 and is written.
    if (Sqr(value.r - cached.r) + Sqr(value.g - cached.g) + Sqr(value.b - cached.b) + Sqr(value.a - cached.a) <
        kSqrThreshold)
        return false;
    cached = value;
    if (material)
        material->SetColor(id, value);
    else
        ShaderGlobals::SetColor(id, value);
    return true;
}

bool ComponentControllerUtility::SetShaderVector(int id, Platform::Vector3 value, Platform::Vector3& cached,
                                                 Platform::Material* material) {
    if (Sqr(value.x - cached.x) + Sqr(value.y - cached.y) + Sqr(value.z - cached.z) < kSqrThreshold)
        return false;
    cached = value;
    // Shader vectors have four components; w is always 0 on this path.
    const Platform::Vector4 v{value.x, value.y, value.z, 0};
    if (material)
        material->SetVector(id, v);
    else
        ShaderGlobals::SetVector(id, v);
    return true;
}

bool ComponentControllerUtility::SetShaderVector(int id, Platform::Vector4 value, Platform::Vector4& cached,
                                                 Platform::Material* material) {
    if (Sqr(value.x - cached.x) + Sqr(value.y - cached.y) + Sqr(value.z - cached.z) + Sqr(value.w - cached.w) <
        kSqrThreshold)
        return false;
    cached = value;
    if (material)
        material->SetVector(id, value);
    else
        ShaderGlobals::SetVector(id, value);
    return true;
}

bool ComponentControllerUtility::SetShaderMatrix(int id, const Platform::Matrix4x4& value, Platform::Matrix4x4& cached,
                                                 Platform::Material* material) {
    if (value == cached)
        return false;
    cached = value;
    if (material)
        material->SetMatrix(Shader::PropertyName(id), value);
    else
        ShaderGlobals::SetMatrix(id, value);
    return true;
}

bool ComponentControllerUtility::SetShaderTextureScale(int id, Platform::Vector2 value, Platform::Vector2& cached,
                                                       Platform::Material* material) {
    if (Sqr(value.x - cached.x) + Sqr(value.y - cached.y) < kSqrThreshold)
        return false;
    cached = value;
    if (material)
        material->SetTextureScale(Shader::PropertyName(id), value);
    return true;
}

Platform::Matrix4x4 ComponentControllerUtility::InverseRotation(Platform::Quaternion q) {
    // Negating x, y and z inverts a rotation only at unit length, hence the division. (0, 2, 0,
    // 2), a quarter turn about y, becomes (0, -0.707, 0, 0.707), the quarter turn back. A zero
    // quaternion has no direction and yields identity.
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (n == 0)
        return Platform::Matrix4x4::Identity();
    return Platform::Matrix4x4::Rotate({-q.x / n, -q.y / n, -q.z / n, q.w / n});
}

// The reference points into the cache, so a later call with another rotation overwrites the matrix
// behind it; copy it to keep both.
const Platform::Matrix4x4& ComponentControllerUtility::InverseRotationCache::Of(Platform::Quaternion q) {
    // The flag forces the first calculation even if the first rotation equals the initial one.
    // Comparing bits means 0 and -0 count as different, which costs only a recalculation.
    if (!_valid || std::memcmp(&_rotation, &q, sizeof q) != 0) {
        _rotation = q;
        _matrix = InverseRotation(q);
        _valid = true;
    }
    return _matrix;
}

} // namespace Elvora
