/*
 * Collects helpers that keep no state of their own: copying a cascade into the atlas, culling
 * casters, posing the light camera, creating render textures, and small conversions. Materials,
 * radii, sizes and logging come from the manager singletons. The quaternion helpers at the top
 * serve SetLightCameraFrustum alone: PointAxes turns three axes in sequence, PointAxis does one of
 * them, and FromTo supplies the turn.
 */
#include "shadow-cache/Utility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/engine/QualitySettings.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Transform.h"
#include "platform/render/ShaderGlobals.h"
#include "shadow-cache/FrustumInfoManager.h"
#include "shadow-cache/LogManager.h"
#include "shadow-cache/RenderResources.h"
#include "shadow-cache/ShadowObject.h"

namespace ShadowCache {
namespace {

using Platform::Quaternion;
using Platform::Vector3;

// A zero vector comes back as zero instead of dividing by 0; PointAxis relies on that to detect a
// missing direction.
Vector3 Normalised(Vector3 v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0 ? Vector3{v.x / len, v.y / len, v.z / len} : Vector3{};
}

// The shortest turn taking direction `from` onto `to` (both unit).
Quaternion FromTo(Vector3 from, Vector3 to) {
    // Cross product and 1 + dot form an unscaled quaternion of the half angle, so no trigonometry
    // is needed. From x to y: d = 0, c = (0, 0, 1), w = 1, and dividing by the square root of 2
    // gives (0, 0, 0.707, 0.707), a quarter turn about z.
    float d = from.x * to.x + from.y * to.y + from.z * to.z;
    Vector3 c{from.y * to.z - from.z * to.y, from.z * to.x - from.x * to.z, from.x * to.y - from.y * to.x};
    // Near this point both c and w shrink towards zero, and the general formula would divide by
    // almost nothing.
    if (d < -0.999999f) { // opposite: half a turn about any axis across `from`
        // The choice keeps the axis well away from zero length: at least about 0.43 in the first
        // case and 0.9 in the second.
        Vector3 axis = std::fabs(from.x) < 0.9f ? Vector3{0, -from.z, from.y} : Vector3{from.z, 0, -from.x};
        axis = Normalised(axis);
        return {axis.x, axis.y, axis.z, 0};
    }
    float w = 1 + d;
    float len = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z + w * w);
    return {c.x / len, c.y / len, c.z / len, w / len};
}

// Turns `rotation` so that its local `axis` points along `direction`; false (and `rotation` kept) for a zero
// direction.
bool PointAxis(Quaternion& rotation, Vector3 axis, Vector3 direction) {
    Vector3 target = Normalised(direction);
    if (target.x == 0 && target.y == 0 && target.z == 0)
        return false;
    // The new turn is multiplied on the left because it is measured in world space, between the
    // axis as currently rotated and the target.
    rotation = FromTo(Normalised(rotation * axis), target) * rotation;
    return true;
}

// Right, then up, then forward: the last turn decides the facing, as the engine's axis setters do. A root transform
// reads back the rotation it was given, so its three turns are made on a copy and set once; under a parent each
// turn goes through the transform, as its world rotation reads back through the parent's.
void PointAxes(Platform::Transform& transform, const FrustumData& frustum) {
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const Vector3 directions[3] = {frustum.right, frustum.up, frustum.forward};
    if (transform.GetParent()) {
        for (int i = 0; i < 3; ++i)
            if (Quaternion rotation = transform.GetRotation(); PointAxis(rotation, axes[i], directions[i]))
                transform.SetRotation(rotation);
        return;
    }
    Quaternion rotation = transform.GetRotation();
    bool turned = false;
    // PointAxis stands to the left of || so that it runs for all three axes; the other way round,
    // the first success would skip the rest.
    for (int i = 0; i < 3; ++i)
        turned = PointAxis(rotation, axes[i], directions[i]) || turned;
    if (turned)
        transform.SetRotation(rotation);
}

} // namespace

void Utility::AddCommand_BlitToCorner(Platform::CommandBuffer* cmd,
                                      const std::shared_ptr<Platform::RenderTexture>& source,
                                      const std::shared_ptr<Platform::RenderTexture>& atlas, int cascadeType,
                                      int cascadeIndex) {
    const auto& material = MaterialManager::Instance().BlitToCornerMat();
    // An index outside 0 to 5 or a missing object returns before the material or the command
    // buffer is touched.
    if (cascadeIndex < 0 || cascadeIndex > 5 || !cmd || !material || !source || !atlas)
        return;
    // Keywords persist on the shared material, so the previous call's choice has to be cleared
    // first. A cascade type not listed below leaves all four off.
    for (const char* k : {KeywordManager::_TWO_CASCADE, KeywordManager::_FOUR_CASCADE, KeywordManager::_FIVE_CASCADE,
                          KeywordManager::_SIX_CASCADE})
        material->DisableKeyword(k);
    switch (static_cast<ECascadeType>(cascadeType)) {
    case ECascadeType::_2Cascade:
        material->EnableKeyword(KeywordManager::_TWO_CASCADE);
        break;
    case ECascadeType::_4Cascade:
        material->EnableKeyword(KeywordManager::_FOUR_CASCADE);
        break;
    case ECascadeType::_5Cascade:
        material->EnableKeyword(KeywordManager::_FIVE_CASCADE);
        break;
    case ECascadeType::_6Cascade:
        material->EnableKeyword(KeywordManager::_SIX_CASCADE);
        break;
    default:
        break;
    }
    cmd->SetGlobalInt(ShaderID::_CascadeIndex, cascadeIndex);
    cmd->Blit(source, atlas, *material, 0);
}

Platform::CullingResults Utility::Cull(Platform::ScriptableRenderContext& context, const Platform::Camera* camera) {
    Platform::ScriptableCullingParameters parameters;
    if (!camera || !camera->TryGetCullingParameters(parameters))
        return {};
    parameters.cullingOptions |= Platform::ScriptableCullingParameters::kShadowCasters;
    parameters.cullingMask = camera->CullingMask();
    parameters.shadowDistance = kCullShadowDistance;
    // The LOD bias is a global quality setting, so it is changed only around the cull and then put
    // back for other rendering.
    const float saved = Platform::QualitySettings::lodBias();
    Platform::QualitySettings::SetLodBias(kCullLodBias);
    Platform::CullingResults results = context.Cull(parameters);
    Platform::QualitySettings::SetLodBias(saved);
    return results;
}

void Utility::SetLightCameraFrustum(Platform::Camera* camera, const FrustumData* frustum) {
    if (!camera || !frustum)
        return;
    auto transform = camera->GetTransform();
    transform->SetPosition(frustum->lightPosWS);
    PointAxes(*transform, *frustum);
    camera->SetOrthographic(true);
    // A height of 0 would divide by zero, so the aspect falls back to 1. Width 30 and height 20
    // give an aspect of 1.5 and, as the orthographic size is half the height, a size of 10.
    camera->SetAspect(frustum->orthoHeight != 0 ? frustum->orthoWidth / frustum->orthoHeight : 1);
    camera->SetOrthographicSize(frustum->orthoHeight * 0.5f);
    camera->SetNearClipPlane(frustum->near);
    camera->SetFarClipPlane(frustum->far);
    camera->SetBackgroundColor({0, 0, 0, 1});
}

std::shared_ptr<Platform::RenderTexture> Utility::CreateRT(const std::string& name, int width, int height, int depth,
                                                           Platform::RenderTextureFormat format, int slices) {
    // Callers must check for null: it is returned for a side below 1, for slices without array
    // support, and when Create fails.
    if (width < 1 || height < 1)
        return nullptr;
    if (slices > 1 && !Platform::SystemInfo::Supports2DArrayTextures()) {
        LogManager::Instance().LogError(kNoTexArray);
        return nullptr;
    }
    auto rt = std::make_shared<Platform::RenderTexture>(width, height, depth, format);
    rt->SetName(name);
    rt->SetUseMipMap(false);
    rt->SetFilterMode(Platform::FilterMode::Bilinear);
    if (slices > 1)
        rt->SetVolumeDepth(slices);
    return rt->Create() ? rt : nullptr;
}

// With a command buffer the switch happens when that buffer executes; without one the global state
// changes at once.
void Utility::SetKeywordState(const std::string& keyword, bool on, Platform::CommandBuffer* cmd) {
    if (keyword.empty())
        return;
    if (cmd) {
        if (on)
            cmd->EnableShaderKeyword(keyword);
        else
            cmd->DisableShaderKeyword(keyword);
    } else if (on) {
        Platform::ShaderGlobals::EnableKeyword(keyword);
    } else {
        Platform::ShaderGlobals::DisableKeyword(keyword);
    }
}

bool Utility::IsOpenGLESAPI() {
    auto type = Platform::SystemInfo::GetGraphicsDeviceType();
    return type == Platform::GraphicsDeviceType::OpenGLCore || type == Platform::GraphicsDeviceType::OpenGLES2 ||
           type == Platform::GraphicsDeviceType::OpenGLES3;
}

EKeyword Utility::ConvertToEKeyword(ESoftShadowType type) {
    int value = static_cast<int>(type);
    // Values 1 to 4 become keywords 3 to 6, so the numbering of both enums must stay in step.
    // Other values mean no soft shadow.
    if (value >= 1 && value <= 4)
        return static_cast<EKeyword>(value + 2);
    return EKeyword::Soft_None;
}

// Radii of 10, 20, 40 and 80 give {1, 0.5, 0.25, 0.125}. A cascade without an object keeps 1, and
// only the first four cascades fit in the vector.
Platform::Vector4 Utility::CalculateCascadeRadiusScaleFactor() {
    auto& objects = ShadowObjectManager::Instance();
    const ShadowObject_Base* first = objects.GetShadowObject(0);
    if (!first)
        return {1, 1, 1, 1};
    float r0 = first->Radius();
    float factor[4] = {1, 1, 1, 1};
    for (int k = 1; k < 4; ++k)
        if (const ShadowObject_Base* object = objects.GetShadowObject(k))
            factor[k] = r0 / object->Radius();
    return {factor[0], factor[1], factor[2], factor[3]};
}

float Utility::ReverseShadowIntensity(float intensity) {
    return 1.0f - std::clamp(intensity, 0.0f, 1.0f);
}

int Utility::GetRTSize() {
    return ConfigDataManager::Instance().RTSize();
}

bool Utility::FloatEqual(float a, float b) {
    // denorm_min is the smallest positive float, so only a difference of exactly 0 passes and
    // there is no tolerance. Two equal infinities subtract to NaN and compare as different.
    return std::fabs(a - b) < std::numeric_limits<float>::denorm_min();
}

void Utility::CalculateBoundPoint(Platform::Vector3 c, Platform::Vector3 e, std::vector<Platform::Vector3>& points) {
    // The caller sizes the vector; one of another size is left unchanged.
    if (points.size() != BOUND_POINT_NUM)
        return;
    // The low z face fills 0 to 3 and the high z face 4 to 7, so matching corners lie four apart.
    // For c = 0 and e = (1, 2, 3), point 0 is (-1, -2, -3) and point 6 is (1, 2, 3).
    for (int side = 0; side < 2; ++side) {
        float z = side == 0 ? c.z - e.z : c.z + e.z;
        points[side * 4 + 0] = {c.x - e.x, c.y - e.y, z};
        points[side * 4 + 1] = {c.x + e.x, c.y - e.y, z};
        points[side * 4 + 2] = {c.x + e.x, c.y + e.y, z};
        points[side * 4 + 3] = {c.x - e.x, c.y + e.y, z};
    }
}

std::string Utility::GetColorStrInHex(Platform::Color colour) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // Clamping keeps each channel to two digits, so six digits and the terminator fit. The colour
    // (0.5, 1, 0) becomes "80FF00", as 127.5 rounds up to 128; alpha is ignored.
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", byte(colour.r), byte(colour.g), byte(colour.b));
    return text;
}

// Returns columns, then rows. They must agree with the scales in
// TransparentShadowPass::SetupCascadeOffset, where five cascades use {0.2, 1}.
std::array<int, 2> Utility::AtlasGrid(int cascadeType) {
    switch (static_cast<ECascadeType>(cascadeType)) {
    case ECascadeType::_2Cascade:
        return {2, 1};
    case ECascadeType::_4Cascade:
        return {2, 2};
    case ECascadeType::_5Cascade:
        return {5, 1};
    case ECascadeType::_6Cascade:
        return {3, 2};
    default:
        return {1, 1};
    }
}

} // namespace ShadowCache
