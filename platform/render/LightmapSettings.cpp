#include "platform/render/LightmapSettings.h"

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {
std::vector<LightmapData>& Table() {
    static std::vector<LightmapData> table;
    return table;
}
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "LightmapSettings", [] { Table().clear(); });
} // namespace

const std::vector<LightmapData>& LightmapSettings::Lightmaps() {
    return Table();
}
void LightmapSettings::SetLightmaps(std::vector<LightmapData> lightmaps) {
    Table() = std::move(lightmaps);
}

} // namespace Platform
