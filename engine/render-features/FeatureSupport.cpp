/*
 * Holds the argument check and the camera target check that the render features call before they
 * touch a command list or queue a pass.
 */
#include "engine/render-features/FeatureSupport.h"

#include <stdexcept>
#include <string>

#include "platform/log/Log.h"

namespace Elvora {

void RequireCmd(const Platform::CommandBuffer* cmd) {
    if (!cmd)
        throw std::invalid_argument("cmd");
}

bool HasUsableTarget(const Platform::CameraData& d, std::string_view feature) {
    const auto& desc = d.cameraTargetDescriptor;
    // A missing texture fails too, whatever size the description gives.
    if (d.targetTexture && desc.width > 0 && desc.height > 0)
        return true;
    Platform::Log::Error(std::string(feature) + ": camera target " + std::to_string(desc.width) + " x " +
                         std::to_string(desc.height) + " has no pixels, no pass queued");
    return false;
}

} // namespace Elvora
