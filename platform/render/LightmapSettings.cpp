/*
 * Holds the lightmap table and its mode as process-wide values, built on first use and put back to
 * their defaults by a process reset.
 */
#include "platform/render/LightmapSettings.h"

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {
std::vector<LightmapData>& Table() {
    static std::vector<LightmapData> table;
    return table;
}
LightmapsMode& Mode() {
    // The same default is written out in the reset below, so change both together.
    static LightmapsMode mode = LightmapsMode::CombinedDirectional;
    return mode;
}
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "LightmapSettings", [] {
        Table().clear();
        Mode() = LightmapsMode::CombinedDirectional;
    });
} // namespace

const std::vector<LightmapData>& LightmapSettings::Lightmaps() {
    return Table();
}
LightmapsMode LightmapSettings::GetLightmapsMode() {
    return Mode();
}
void LightmapSettings::SetLightmapsMode(LightmapsMode mode) {
    Mode() = mode;
}
// Replaces the whole table, so indices held elsewhere now refer to the new entries.
void LightmapSettings::SetLightmaps(std::vector<LightmapData> lightmaps) {
    Table() = std::move(lightmaps);
}

} // namespace Platform
