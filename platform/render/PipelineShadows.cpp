#include "platform/render/PipelineShadows.h"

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

} // namespace Platform
