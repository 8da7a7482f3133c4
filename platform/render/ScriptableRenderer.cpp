/*
 * Drives a frame from cameras to executed passes. For each camera the renderer builds the
 * rendering data, lets its active features and then Setup enqueue passes, sorts them, and runs
 * them between a setup and a cleanup command list. The context executes those lists and keeps the
 * record of what ran. Queue and current target are members that each camera overwrites, so a
 * nested render has to save and restore them.
 */
#include "platform/render/ScriptableRenderer.h"

#include <algorithm>

#include "platform/engine/QualitySettings.h"
#include "platform/engine/Screen.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/detail/WalkCopy.h"
#include "platform/render/Camera.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/Shader.h"
#include "platform/render/Volume.h"

namespace Platform {

bool ScriptableRenderContext::ExecuteCommandBuffer(const CommandBuffer& buffer) {
    // A kind whose index lies beyond the counter array is left out of the counts, but its command
    // still runs with the list.
    for (const auto& command : buffer.Commands())
        if (const auto index = static_cast<std::size_t>(command.kind); index < m_commandCounts.size())
            ++m_commandCounts[index];
    // The copy is taken before execution, so the list is recorded even when Execute returns false.
    if (m_keepExecuted) {
        const auto commands = buffer.Commands();
        m_executed.push_back({buffer.GetName(), {commands.begin(), commands.end()}});
    }
    return buffer.Execute();
}

void ScriptableRenderContext::Clear() {
    m_executed.clear();
    m_passes.clear();
    m_commandCounts.fill(0);
    m_cullCount = 0;
    m_submitCount = 0;
}

CullingResults ScriptableRenderContext::Cull(const ScriptableCullingParameters& parameters) {
    ++m_cullCount;
    const auto& lighting = PipelineShadows::Lighting();
    CullingResults results{true, parameters, QualitySettings::lodBias(), lighting.visibleLightCount, {}};
    // Flags are copied for at most kMaxVisibleLights lights: with 300 entries the first 256 are
    // kept, while visibleLightCount still reports the full number.
    const std::size_t lights =
        std::min(lighting.shadowCasterBounds.size(), static_cast<std::size_t>(CullingResults::kMaxVisibleLights));
    for (std::size_t i = 0; i < lights; ++i)
        results.shadowCasterBounds[i] = lighting.shadowCasterBounds[i];
    return results;
}

void ScriptableRenderContext::RecordPass(std::shared_ptr<Camera> camera, std::shared_ptr<ScriptableRenderPass> pass) {
    m_passes.push_back({std::move(camera), std::move(pass)});
}

// Asks isActive() instead of trusting the argument, because it can be overridden and also depends
// on internalActive. SetActive(true) with internalActive false therefore ends in DestroyRes.
void ScriptableRendererFeature::SetActive(bool active) {
    m_Active = active;
    if (isActive())
        CreateRes();
    else
        DestroyRes();
}

void ScriptableRendererFeature::OnValidate() {
    if (isActive())
        CreateRes();
    else
        DestroyRes();
}

// The feature must not be null. Create runs before the feature is stored, so one whose Create
// throws is not added.
void ScriptableRenderer::AddRendererFeature(std::shared_ptr<ScriptableRendererFeature> feature) {
    feature->Create();
    m_features.push_back(std::move(feature));
}

void ScriptableRenderer::EnqueuePass(std::shared_ptr<ScriptableRenderPass> pass) {
    if (pass)
        m_queue.push_back(std::move(pass));
}

void ScriptableRenderer::Render(ScriptableRenderContext& context, const std::vector<std::shared_ptr<Camera>>& cameras) {
    PipelineShadows::BeginFrameRendering().Invoke(context, cameras);
    for (const auto& camera : cameras) {
        if (!camera)
            continue;
        // Raised before the renderer is chosen, so a handler that changes the camera's renderer
        // data affects this very render.
        PipelineShadows::BeginCameraRendering().Invoke(context, camera);
        // The conditional yields a shared_ptr copy, which keeps the renderer alive through the
        // call. Without renderer data, or if the data made no renderer, this renderer draws the
        // camera.
        const auto& own = camera->RendererData() ? camera->RendererData()->Renderer() : nullptr;
        if (own)
            own->RenderCamera(context, camera);
        else
            RenderCamera(context, camera);
    }
    PipelineShadows::EndFrameRendering().Invoke(context, cameras);
}

RenderTargetIdentifier ScriptableRenderer::depthTexture() {
    static const int id = Shader::PropertyToID("_CameraDepthTexture");
    return RenderTargetIdentifier(id);
}

void ScriptableRenderer::RenderSingleCamera(ScriptableRenderContext& context, const std::shared_ptr<Camera>& camera) {
    if (!camera)
        return;
    // The outer camera's queue and target are put back once the inner camera is done.
    auto queue = std::move(m_queue);
    // Copied, not moved, so the outer target can still be read while camera->Render() runs.
    // RenderCamera clears the member at its end, hence the restore below.
    auto target = m_cameraTarget;
    camera->Render();
    RenderCamera(context, camera);
    m_queue = std::move(queue);
    m_cameraTarget = std::move(target);
}

const std::shared_ptr<RenderTexture>& ScriptableRenderer::ScreenTarget() {
    const int width = std::max(1, Screen::Width());
    const int height = std::max(1, Screen::Height());
    // A size change replaces the texture instead of resizing it, so holders of the old pointer
    // keep the old texture.
    if (!m_screenTarget || m_screenTarget->Width() != width || m_screenTarget->Height() != height)
        m_screenTarget = std::make_shared<RenderTexture>(width, height, 24, RenderTextureFormat::Default);
    return m_screenTarget;
}

// Passes run by ascending event value, with ties in queue order: events 500, 300, 550, 300 run as
// 300, 300, 500, 550, the first-queued 300 going first. The camera must not be null; both callers
// check that.
void ScriptableRenderer::RenderCamera(ScriptableRenderContext& context, const std::shared_ptr<Camera>& camera) {
    RenderingData data;
    auto& cameraData = data.cameraData;
    cameraData.camera = camera;
    cameraData.targetTexture = camera->TargetTexture() ? camera->TargetTexture() : ScreenTarget();
    cameraData.cameraType = camera->GetCameraType();
    cameraData.postProcessEnabled = camera->RenderPostProcessing();
    cameraData.isMainCamera = camera == Camera::Main();
    cameraData.isOverlay = Camera::IsStacked(camera);
    // A camera that yields no parameters is not culled: its results keep valid = false and the
    // cull count doesn't rise.
    if (ScriptableCullingParameters parameters; camera->TryGetCullingParameters(parameters))
        data.cullResults = context.Cull(parameters);
    data.mainLightIndex = PipelineShadows::Lighting().mainLightIndex;
    // The pipeline's own main-light shadows, before any pass of this camera reads them.
    if (cameraData.cameraType == CameraType::Game && !cameraData.isOverlay)
        PipelineShadows::SetupMainLightShadows(*camera);
    const auto& target = *cameraData.targetTexture;
    cameraData.cameraTargetDescriptor = {target.Width(),  target.Height(),       target.Depth(),
                                         target.Format(), target.AntiAliasing(), target.UseDynamicScale()};
    // Tests the camera's own texture, not the resolved target, so a camera falling back to the
    // screen target is never flipped.
    cameraData.projectionFlipped = SystemInfo::GetGraphicsUVStartsAtTop() && camera->TargetTexture() != nullptr;
    // The target and an emptied queue must be in place before the features run, since they read
    // the target and enqueue through this same renderer.
    m_cameraTarget = cameraData.targetTexture;
    m_queue.clear();
    for (const auto& feature : m_features)
        if (feature->isActive())
            feature->AddRenderPasses(*this, data);
    Setup(context, data);
    if (cameraData.postProcessEnabled) {
        // Enqueued after the features and Setup, so at equal event values these two run last.
        EnqueuePass(CustomPostProcessPass::Before());
        EnqueuePass(CustomPostProcessPass::After());
    }
    // Kept storage (a pass that renders another camera gets storage of its own).
    detail::WalkCopy<std::shared_ptr<ScriptableRenderPass>> queue(m_running, m_queue);
    // From here on the passes live in the sorted copy. A pass enqueued while this camera's passes
    // run lands in m_queue and does not join them.
    m_queue.clear();
    // Stable insertion sort: a camera has a few passes, and std::stable_sort would take a buffer each frame.
    for (auto i = queue.begin(); i != queue.end(); ++i)
        for (auto j = i; j != queue.begin() &&
                         static_cast<int>((*(j - 1))->renderPassEvent) > static_cast<int>((*j)->renderPassEvent);
             --j)
            std::swap(*(j - 1), *j);
    auto setup = CommandBufferPool::Get("Camera Setup");
    // Every pass records its set-up before any pass executes, and the shared list runs first, so
    // targets taken there are ready for the first pass.
    for (const auto& pass : queue)
        pass->OnCameraSetup(*setup, data);
    if (!setup->Commands().empty())
        context.ExecuteCommandBuffer(*setup);
    // Returned to the pool only after execution, as the list may be handed out again from then on.
    CommandBufferPool::Release(setup);
    for (const auto& pass : queue) {
        // Recorded before Execute, so if the pass renders another camera, that camera's passes
        // follow it in the record.
        context.RecordPass(camera, pass);
        pass->Execute(context, data);
    }
    auto cleanup = CommandBufferPool::Get("Camera Cleanup");
    for (const auto& pass : queue)
        pass->FrameCleanup(cleanup.get());
    if (!cleanup->Commands().empty())
        context.ExecuteCommandBuffer(*cleanup);
    CommandBufferPool::Release(cleanup);
    // Comes after the cleanup list, whose commands may still refer to temporary targets.
    CommandBuffer::ReleaseAllTemporaryTargets();
    // Outside a camera the target reads as null again; RenderSingleCamera puts an outer camera's
    // target back afterwards.
    m_cameraTarget.reset();
}

} // namespace Platform
