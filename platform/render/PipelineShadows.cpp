#include "platform/render/PipelineShadows.h"

#include <cmath>

#include "platform/log/Log.h"
#include "platform/render/Light.h"
#include "platform/render/ShaderGlobals.h"

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

struct State {
    PipelineShadowSettings settings;
    ShadowmaskMode shadowmaskMode = ShadowmaskMode::Shadowmask;
    ShadowData frame;
    FrameLighting lighting;
    bool enableShadowCache = false;
    PipelineShadows::FrameEvent begin;
    PipelineShadows::FrameEvent end;
};

State& TheState() {
    static State state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "PipelineShadows", [] {
        auto& s = TheState();
        s.settings = {};
        s.shadowmaskMode = ShadowmaskMode::Shadowmask;
        s.frame = {};
        s.lighting = {};
        s.enableShadowCache = false;
        s.begin = {};
        s.end = {};
    });

} // namespace

PipelineShadowSettings& PipelineShadows::Settings() {
    return TheState().settings;
}
ShadowmaskMode PipelineShadows::GetShadowmaskMode() {
    return TheState().shadowmaskMode;
}
void PipelineShadows::SetShadowmaskMode(ShadowmaskMode mode) {
    TheState().shadowmaskMode = mode;
}
ShadowData& PipelineShadows::FrameShadowData() {
    return TheState().frame;
}
FrameLighting& PipelineShadows::Lighting() {
    return TheState().lighting;
}
bool& PipelineShadows::m_EnableShadowCache() {
    return TheState().enableShadowCache;
}
PipelineShadows::FrameEvent& PipelineShadows::BeginFrameRendering() {
    return TheState().begin;
}
PipelineShadows::FrameEvent& PipelineShadows::EndFrameRendering() {
    return TheState().end;
}

Vector4 PipelineShadows::GetShadowBias(const Light& light, const Matrix4x4& projection, float resolution,
                                       float depthBias, float normalBias) {
    float frustumSize = 0;
    switch (light.GetType()) {
    case LightType::Directional:
        frustumSize = 2.0f / projection.At(0, 0);
        break;
    case LightType::Spot:
        frustumSize = std::tan(light.GetSpotAngle() * 0.5f * 0.017453292f) * light.GetRange();
        break;
    default:
        Log::Warning(kUnsupportedShadowLight);
        break;
    }
    const float texel = frustumSize / resolution;
    float x = -depthBias * texel;
    float y = -normalBias * texel;
    if (light.GetShadows() == LightShadows::Soft) {
        x *= 2.5f;
        y *= 2.5f;
    }
    return {x, y, 0, 0};
}

FrameKeywordReset::~FrameKeywordReset() {
    if (m_handler)
        PipelineShadows::BeginFrameRendering().Remove(m_handler);
}

void FrameKeywordReset::Own(std::vector<std::string> keywords) {
    *m_keywords = std::move(keywords);
    if (m_handler)
        return;
    m_handler = PipelineShadows::BeginFrameRendering().Add(
        [owned = m_keywords](ScriptableRenderContext&, const std::vector<std::shared_ptr<Camera>>&) {
            for (const auto& keyword : *owned)
                ShaderGlobals::DisableKeyword(keyword);
        });
}

} // namespace Platform
