// water/runtime/DepthFetch.h
//
// DepthFetch — the one-shot capture of the sea floor's depth that content tools bake into the water: a hidden
// orthographic camera "depthCamera" looking straight down from `position` raised by `deltaHeight` (its up vector
// world forward), near 0.1 and far `waterMaxVisibility`, no HDR, no MSAA, drawing only the "SeaFloor" layer with
// renderer 1, renders into a 1024 x 1024 24-bit depth target, which the copy shader turns into a 16-bit
// single-channel target; that is read back into a new 1024 x 1024 R16 texture (no mipmaps, linear) and returned.
// On OpenGL ES devices both targets use point filtering and clamped addressing. The temporaries go back to the pool
// and the camera object is destroyed (at frame end during play, at once otherwise). Nothing in the frame loop
// calls it.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Math.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"

namespace WaterSystem {

class DepthFetch {
public:
    static constexpr int kSize = 1024;
    static constexpr const char* kCameraName = "depthCamera";
    static constexpr const char* kLayer = "SeaFloor";

    static std::shared_ptr<Platform::Texture2D> GetDepth(Platform::Vector3 position, float deltaHeight,
                                                         float orthographicSize, float waterMaxVisibility,
                                                         const std::shared_ptr<Platform::Shader>& depthCopyShader);
};

} // namespace WaterSystem
