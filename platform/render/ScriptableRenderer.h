// platform/render/ScriptableRenderer.h
//
// The scriptable renderer as render features see it. A ScriptableRenderer holds render features; rendering a
// camera asks every feature to enqueue its passes for that camera (AddRenderPasses), then executes the queued
// passes ordered by their pipeline point (RenderPassEvent; equal points keep their queue order). A pass gets
// the render context, which executes command lists, and the frame's rendering data: the camera and its target
// texture (the camera's own target texture, else the renderer's screen target, a render texture of the screen's
// size that stands for the back buffer). Nothing is drawn headless: the screen target holds what a test or the
// host put into it. The target's description carries its samples per pixel.
// Passes run ordered by event value (any value, not only the named points). Before the passes of a camera run,
// each gets OnCameraSetup with one setup list; after them, FrameCleanup with one cleanup list (each list
// executed, as "Camera Setup" and "Camera Cleanup", only when something was recorded into it); temporary targets
// still held at the end of a camera are released. The context keeps, per camera, the passes that ran.
// Feature base: a feature adds passes only while isActive() (m_Active and the quality flag internalActive);
// SetActive sets m_Active and then re-creates (CreateRes) or frees (DestroyRes) its resources; writing
// internalActive creates and frees nothing. The pipeline's post-processing runs the volume stack's custom
// effects before and after its built-in stack (Volume.h) for cameras with post-processing on.
// The host renders a frame by calling Render with the frame's cameras, as the engine's pipeline does after the
// player loop's update phases. A camera with renderer data of its own (Camera::SetRendererData) is rendered by
// that data's renderer (made by the data once, kept), whose Setup adds its own passes after its features'.
// Threads: main thread only.
#pragma once
#include <array>
#include <bitset>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/detail/WalkCopy.h"
#include "platform/render/Camera.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/RenderTexture.h"

namespace Platform {

class ScriptableRenderPass;
class Shader;

enum class RenderPassEvent {
    BeforeRendering = 0,
    // The pipeline renders its own shadows at 50; passes that must precede them use 47..49.
    BeforeRenderingShadows = 50,
    AfterRenderingShadows = 100,
    BeforeRenderingPrePasses = 150,
    BeforeRenderingOpaques = 250,
    AfterRenderingOpaques = 300,
    BeforeRenderingSkybox = 350,
    BeforeRenderingTransparents = 450,
    AfterRenderingTransparents = 500,
    BeforeRenderingPostProcessing = 550,
    AfterRenderingPostProcessing = 600,
    AfterRendering = 1000,
};

struct CameraData {
    std::shared_ptr<Camera> camera;
    std::shared_ptr<RenderTexture> targetTexture;
    CameraType cameraType = CameraType::Game;
    // The camera target's description (size of the target, its depth bits and format).
    RenderTextureDescriptor cameraTargetDescriptor;
    bool postProcessEnabled = false;
    // Whether this is the main camera (Camera::Main) of the frame.
    bool isMainCamera = false;
    // A camera drawn over a base camera (in a base camera's stack) is an overlay camera.
    bool isOverlay = false;
    // Whether the camera's projection is flipped on this device: texture coordinates start at the top
    // (SystemInfo, settable) and the camera draws into a texture of its own.
    bool projectionFlipped = false;
};

// What a cull found: the parameters it ran with and the level-of-detail bias in force then, the visible lights
// and, per visible light, whether shadow casters lie in its range (headless nothing is gathered: a cull answers
// the frame lighting PipelineShadows holds; a default value is the empty result of a camera without parameters).
// The caster flags are held inline for the pipeline's visible lights (kMaxVisibleLights; a light past them has no
// casters in range), so a cull allocates nothing.
struct CullingResults {
    static constexpr int kMaxVisibleLights = 256;
    bool valid = false;
    ScriptableCullingParameters parameters;
    float lodBias = 0;
    int visibleLightCount = 0;
    std::bitset<kMaxVisibleLights> shadowCasterBounds;
    bool GetShadowCasterBounds(int lightIndex) const {
        return lightIndex >= 0 && lightIndex < kMaxVisibleLights &&
               shadowCasterBounds[static_cast<std::size_t>(lightIndex)];
    }
};

struct RenderingData {
    CameraData cameraData;
    // The camera's own culling of the frame and the main light's index in it (-1: none).
    CullingResults cullResults;
    int mainLightIndex = -1;
};

class ScriptableRenderContext {
public:
    CullingResults Cull(const ScriptableCullingParameters& parameters);
    int CullCount() const { return m_cullCount; }
    // Sends what was executed so far to the GPU (counted headless).
    void Submit() { ++m_submitCount; }
    int SubmitCount() const { return m_submitCount; }

    struct ExecutedList {
        std::string name;
        std::vector<RenderCommand> commands;
    };

    // Runs the list now (see CommandBuffer::Execute) and keeps what it held, so a test sees what ran after the
    // list went back to its pool.
    bool ExecuteCommandBuffer(const CommandBuffer& buffer);
    const std::vector<ExecutedList>& Executed() const { return m_executed; }
    // A context that keeps no lists only runs them, as a device would (a frame loop that needs no read-back pays
    // for no copies); either way it counts the commands it ran by kind.
    void SetKeepExecuted(bool keep) { m_keepExecuted = keep; }
    // Forgets what ran and what was counted (lists, passes, culls, submits), keeping its storage and the keep
    // switch, so one context can serve frame after frame without allocating.
    void Clear();
    int CommandCount(RenderCommandKind kind) const {
        const auto index = static_cast<std::size_t>(kind);
        return index < m_commandCounts.size() ? m_commandCounts[index] : 0;
    }
    // Every command run since the last Clear, of any kind.
    long CommandTotal() const {
        long total = 0;
        for (const int n : m_commandCounts)
            total += n;
        return total;
    }

    struct PassRun {
        std::shared_ptr<Camera> camera;
        std::shared_ptr<ScriptableRenderPass> pass;
    };
    // Every pass that ran, in order, with its camera.
    const std::vector<PassRun>& PassesRun() const { return m_passes; }
    void RecordPass(std::shared_ptr<Camera> camera, std::shared_ptr<ScriptableRenderPass> pass);

private:
    std::vector<ExecutedList> m_executed;
    std::vector<PassRun> m_passes;
    bool m_keepExecuted = true;
    std::array<int, 64> m_commandCounts{};
    int m_cullCount = 0;
    int m_submitCount = 0;
};

// What a pass reads of the pipeline's pre-passes: the renderer draws the depth (or depth-and-normals) texture of
// a camera one of whose passes asks for it (recorded only: headless nothing is drawn).
enum class ScriptableRenderPassInput : int { None = 0, Depth = 1, Normal = 2, Color = 4, Motion = 8 };

class ScriptableRenderPass {
public:
    virtual ~ScriptableRenderPass() = default;
    void ConfigureInput(ScriptableRenderPassInput passInput) { m_input = passInput; }
    ScriptableRenderPassInput input() const { return m_input; }
    // The colour targets the pass draws into (one or several) and their clear, bound by the renderer before
    // Execute; kept for tests to read.
    // Copied into the pass's kept list, so a pass configuring its targets each frame allocates nothing.
    void ConfigureTarget(std::initializer_list<RenderTargetIdentifier> colors) {
        m_colorAttachments.assign(colors.begin(), colors.end());
    }
    void ConfigureTarget(const std::vector<RenderTargetIdentifier>& colors) {
        m_colorAttachments.assign(colors.begin(), colors.end());
    }
    void ConfigureClear(ClearFlag flag, Color color) {
        m_clearFlag = flag;
        m_clearColor = color;
    }
    const std::vector<RenderTargetIdentifier>& colorAttachments() const { return m_colorAttachments; }
    ClearFlag clearFlag() const { return m_clearFlag; }
    Color clearColor() const { return m_clearColor; }

    virtual void Execute(ScriptableRenderContext& context, RenderingData& renderingData) = 0;
    // Before the camera's passes run: target set-up recorded into the camera's setup list.
    virtual void OnCameraSetup(CommandBuffer& /*cmd*/, RenderingData& /*renderingData*/) {}
    // After the camera's passes ran. Null throws std::invalid_argument naming "cmd" in the passes that check it.
    virtual void FrameCleanup(CommandBuffer* /*cmd*/) {}

    RenderPassEvent renderPassEvent = RenderPassEvent::AfterRenderingTransparents;

private:
    ScriptableRenderPassInput m_input = ScriptableRenderPassInput::None;
    std::vector<RenderTargetIdentifier> m_colorAttachments;
    ClearFlag m_clearFlag = ClearFlag::None;
    Color m_clearColor{0, 0, 0, 0};
};

class ScriptableRenderer;

class ScriptableRendererFeature {
public:
    virtual ~ScriptableRendererFeature() = default;
    // Public dispose: the dispose operation with disposing = true.
    void Dispose() { Dispose(true); }
    // A feature whose activity is decided by other state (what it has to draw) overrides this.
    virtual bool isActive() const { return m_Active && internalActive; }
    // Called once when the feature is added to a renderer (the feature asset enabled).
    virtual void Create() = 0;
    // Runs Create again (re-making passes and resources).
    virtual void CreateRes() { Create(); }
    // Disposes the feature. Overrides that add steps call this after their own.
    virtual void DestroyRes() { Dispose(true); }
    // Called for every camera the renderer draws, every frame, while isActive().
    virtual void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) = 0;
    // Sets m_Active, then CreateRes when isActive() holds, else DestroyRes.
    virtual void SetActive(bool active);
    // The settings were edited: CreateRes when active, else DestroyRes.
    void OnValidate();

    // The feature asset's name (what RenderFeatureMgr looks features up by).
    const std::string& name() const { return m_name; }
    void SetName(std::string n) { m_name = std::move(n); }

    // The quality settings' switch, written directly.
    bool internalActive = true;
    bool m_Active = true;

protected:
    virtual void Dispose(bool /*disposing*/) {}

private:
    std::string m_name;
};

class ScriptableRenderer {
public:
    virtual ~ScriptableRenderer() = default;
    // A renderer of its own adds its passes here, per camera, after its features (EnqueuePass).
    virtual void Setup(ScriptableRenderContext& /*context*/, RenderingData& /*renderingData*/) {}
    // Creates the feature and keeps it for every later camera.
    void AddRendererFeature(std::shared_ptr<ScriptableRendererFeature> feature);
    // Only while a camera is being rendered (from AddRenderPasses); the pass runs in that camera's frame.
    void EnqueuePass(std::shared_ptr<ScriptableRenderPass> pass);

    // One frame: every camera in order, each with its own queue of passes, each after the begin-camera event
    // (PipelineShadows::BeginCameraRendering).
    void Render(ScriptableRenderContext& context, const std::vector<std::shared_ptr<Camera>>& cameras);
    // One camera rendered by hand (a mirror camera from a begin-camera handler, say): the camera's manual render
    // (Camera::Render: counted, its target takes the scene's stand-in picture), then its passes, raising no event.
    // From a begin-camera handler the camera about to render keeps its queue; temporary targets are released at
    // the end as after every camera.
    void RenderSingleCamera(ScriptableRenderContext& context, const std::shared_ptr<Camera>& camera);
    // The back buffer of the screen's current size (made again when the size changed).
    const std::shared_ptr<RenderTexture>& ScreenTarget();
    const std::vector<std::shared_ptr<ScriptableRendererFeature>>& rendererFeatures() const { return m_features; }
    // The current camera's colour and depth targets (the camera target; null outside a camera).
    const std::shared_ptr<RenderTexture>& cameraColorTarget() const { return m_cameraTarget; }
    const std::shared_ptr<RenderTexture>& cameraDepthTarget() const { return m_cameraTarget; }
    // The renderer's depth texture, the temporary target "_CameraDepthTexture" its depth pre-pass fills.
    static RenderTargetIdentifier depthTexture();

    // The forward renderer's resources: the shader that copies a depth attachment (null: none assigned).
    std::shared_ptr<Shader> copyDepthShader;

private:
    void RenderCamera(ScriptableRenderContext& context, const std::shared_ptr<Camera>& camera);

    std::vector<std::shared_ptr<ScriptableRendererFeature>> m_features;
    std::vector<std::shared_ptr<ScriptableRenderPass>> m_queue;
    // The camera's passes while they run; kept, so a steady frame does not allocate it.
    detail::WalkCopy<std::shared_ptr<ScriptableRenderPass>>::Storage m_running;
    std::shared_ptr<RenderTexture> m_screenTarget;
    std::shared_ptr<RenderTexture> m_cameraTarget;
};

// The data asset of a renderer of its own, selected by a camera: Renderer() makes the renderer with Create on
// first use and keeps it.
class ScriptableRendererData : public ScriptableObject {
public:
    using ScriptableObject::ScriptableObject;
    const std::shared_ptr<ScriptableRenderer>& Renderer() {
        if (!m_renderer)
            m_renderer = Create();
        return m_renderer;
    }

protected:
    virtual std::shared_ptr<ScriptableRenderer> Create() = 0;

private:
    std::shared_ptr<ScriptableRenderer> m_renderer;
};

} // namespace Platform
