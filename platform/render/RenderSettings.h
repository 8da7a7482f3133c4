// platform/render/RenderSettings.h
//
// RenderSettings — the scene's lighting settings as the environment writes them: the skybox material (none until
// set). Grown as the lighting controllers need more of them.
// Threads: main thread only. The process reset clears them.
#pragma once
#include <memory>

#include "platform/render/Material.h"

namespace Platform {

class RenderSettings {
public:
    static std::shared_ptr<Material> Skybox();
    static void SetSkybox(std::shared_ptr<Material> material);
};

} // namespace Platform
