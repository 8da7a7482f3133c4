// platform/render/ScriptableRenderer.h
//
// The scriptable renderer as render features see it. A ScriptableRenderer holds render features; rendering a
// camera asks every feature to enqueue its passes for that camera (AddRenderPasses), then executes the queued
// passes ordered by their pipeline point (RenderPassEvent; equal points keep their queue order). A pass gets
// the render context, which executes command lists, and the frame's rendering data: the camera and its target
// texture (the camera's own target texture, else the renderer's screen target, a render texture of the screen's
// size that stands for the back buffer). Nothing is drawn headless: the screen target holds what a test or the
// host put into it.
// The host renders a frame by calling Render with the frame's cameras, as the engine's pipeline does after the
// player loop's update phases.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/render/CommandBuffer.h"
#include "platform/render/RenderTexture.h"

namespace Platform {

class Camera;

enum class RenderPassEvent {
    BeforeRendering = 0,
    BeforeRenderingOpaques = 250,
    AfterRenderingTransparents = 500,
    BeforeRenderingPostProcessing = 550,
    AfterRenderingPostProcessing = 600,
    AfterRendering = 1000,
};

struct CameraData {
    std::shared_ptr<Camera> camera;
    std::shared_ptr<RenderTexture> targetTexture;
};

struct RenderingData {
    CameraData cameraData;
};

class ScriptableRenderContext {
public:
    struct ExecutedList {
        std::string name;
        std::vector<RenderCommand> commands;
    };

    // Runs the list now (see CommandBuffer::Execute) and keeps what it held, so a test sees what ran after the
    // list went back to its pool.
    bool ExecuteCommandBuffer(const CommandBuffer& buffer);
    const std::vector<ExecutedList>& Executed() const { return m_executed; }

private:
    std::vector<ExecutedList> m_executed;
};

class ScriptableRenderPass {
public:
    virtual ~ScriptableRenderPass() = default;
    virtual void Execute(ScriptableRenderContext& context, RenderingData& renderingData) = 0;

    RenderPassEvent renderPassEvent = RenderPassEvent::AfterRenderingTransparents;
};

class ScriptableRenderer;

class ScriptableRendererFeature {
public:
    virtual ~ScriptableRendererFeature() = default;
    // Called once when the feature is added to a renderer.
    virtual void Create() = 0;
    // Called for every camera the renderer draws, every frame.
    virtual void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) = 0;
};

class ScriptableRenderer {
public:
    // Creates the feature and keeps it for every later camera.
    void AddRendererFeature(std::shared_ptr<ScriptableRendererFeature> feature);
    // Only while a camera is being rendered (from AddRenderPasses); the pass runs in that camera's frame.
    void EnqueuePass(std::shared_ptr<ScriptableRenderPass> pass);

    // One frame: every camera in order, each with its own queue of passes.
    void Render(ScriptableRenderContext& context, const std::vector<std::shared_ptr<Camera>>& cameras);
    // The back buffer of the screen's current size (made again when the size changed).
    const std::shared_ptr<RenderTexture>& ScreenTarget();

private:
    void RenderCamera(ScriptableRenderContext& context, const std::shared_ptr<Camera>& camera);

    std::vector<std::shared_ptr<ScriptableRendererFeature>> m_features;
    std::vector<std::shared_ptr<ScriptableRenderPass>> m_queue;
    std::shared_ptr<RenderTexture> m_screenTarget;
};

} // namespace Platform
