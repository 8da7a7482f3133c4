#include "platform/render/RenderSettings.h"

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {
RenderSettings::Values& State() {
    static RenderSettings::Values values;
    return values;
}
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "RenderSettings", [] { State() = {}; });
} // namespace

const RenderSettings::Values& RenderSettings::Current() {
    return State();
}

void RenderSettings::Set(Values values) {
    State() = std::move(values);
}

void RenderSettings::SetSkybox(std::shared_ptr<Material> material) {
    State().skybox = std::move(material);
}

void RenderSettings::SetCustomReflection(std::shared_ptr<Object> cubemap) {
    State().customReflection = std::move(cubemap);
}

} // namespace Platform
