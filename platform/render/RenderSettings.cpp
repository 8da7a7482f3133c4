#include "platform/render/RenderSettings.h"

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {
std::shared_ptr<Material>& SkyboxSlot() {
    static std::shared_ptr<Material> skybox;
    return skybox;
}
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "RenderSettings", [] { SkyboxSlot().reset(); });
} // namespace

std::shared_ptr<Material> RenderSettings::Skybox() {
    return SkyboxSlot();
}
void RenderSettings::SetSkybox(std::shared_ptr<Material> material) {
    SkyboxSlot() = std::move(material);
}

} // namespace Platform
