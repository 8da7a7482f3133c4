#include "shadow-cache/Utility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/engine/SystemInfo.h"
#include "platform/render/ShaderGlobals.h"
#include "shadow-cache/LogManager.h"
#include "shadow-cache/ShadowObject.h"

namespace ShadowCache {

std::shared_ptr<Platform::RenderTexture> Utility::CreateRT(const std::string& name, int width, int height, int depth,
                                                           Platform::RenderTextureFormat format, int slices) {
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
    if (value >= 1 && value <= 4)
        return static_cast<EKeyword>(value + 2);
    return EKeyword::Soft_None;
}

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
    return std::fabs(a - b) < std::numeric_limits<float>::denorm_min();
}

void Utility::CalculateBoundPoint(Platform::Vector3 c, Platform::Vector3 e, std::vector<Platform::Vector3>& points) {
    if (points.size() != BOUND_POINT_NUM)
        return;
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
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", byte(colour.r), byte(colour.g), byte(colour.b));
    return text;
}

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
