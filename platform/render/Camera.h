// platform/render/Camera.h
//
// Camera — a camera as the UI and rendering layers drive it: the layers it renders (culling mask), its depth,
// and the render pipeline's per-camera list of overlay cameras drawn on top of it, in order. Nothing is drawn
// headless; tests read the state. The main camera is the first enabled camera, on an object active in the
// hierarchy, whose object is tagged "MainCamera".
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace Platform {

class Camera : public Behaviour {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";
    // Every layer.
    static constexpr std::int32_t kEverything = -1;

    static std::shared_ptr<Camera> Main();

    std::int32_t CullingMask() const { return m_cullingMask; }
    void SetCullingMask(std::int32_t mask) { m_cullingMask = mask; }
    float Depth() const { return m_depth; }
    void SetDepth(float depth) { m_depth = depth; }

    // The overlay camera stack; the caller edits it in place, as the pipeline's per-camera data allows.
    std::vector<std::shared_ptr<Camera>>& CameraStack() { return m_stack; }
    const std::vector<std::shared_ptr<Camera>>& CameraStack() const { return m_stack; }

    void OnEnable() override;
    void OnDisable() override;

private:
    std::int32_t m_cullingMask = kEverything;
    float m_depth = 0;
    std::vector<std::shared_ptr<Camera>> m_stack;
};

} // namespace Platform
