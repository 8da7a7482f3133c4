// engine/render-features/FeatureSupport.h
//
// What the engine layer's render features share: which camera kinds a feature serves (the main game camera,
// the editor's scene view, a preview), the frame-cleanup argument check, the camera-target check that keeps a
// feature from queueing a pass for a target without pixels, and property ids by name.
// Threads: main thread only.
#pragma once
#include <string_view>

#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"

namespace Elvora {

// The frame's main camera, and only when it is a game camera (a reflection camera tagged main is not).
inline bool IsMainCamera(const Platform::CameraData& d) {
    return d.isMainCamera && d.cameraType == Platform::CameraType::Game;
}
inline bool IsSceneViewCamera(const Platform::CameraData& d) {
    return d.cameraType == Platform::CameraType::SceneView;
}
inline bool IsPreviewCamera(const Platform::CameraData& d) {
    return d.cameraType == Platform::CameraType::Preview;
}

// Frame cleanup without a command list: an argument error naming "cmd".
void RequireCmd(const Platform::CommandBuffer* cmd);

// True when the camera target has pixels; otherwise logs "<feature>: camera target <w> x <h> has no pixels, no
// pass queued" and answers false.
bool HasUsableTarget(const Platform::CameraData& d, std::string_view feature);

inline int PropertyId(std::string_view name) {
    return Platform::Shader::PropertyToID(name);
}

} // namespace Elvora
