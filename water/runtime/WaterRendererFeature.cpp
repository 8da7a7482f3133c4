/*
 * Queues the water draw and, on request, a copy of the camera depth. Create builds the passes from
 * the feature's settings and the current pipeline; AddRenderPasses enqueues them for each camera
 * and gives the copy pass its source and destination anew, because FrameCleanup clears the
 * destination. The copy pass exists only when the pipeline's first renderer supplies a copy-depth
 * shader. FindRippleShaders reads the same renderer to pass on the ripple shaders stored in its
 * water feature.
 */
#include "water/runtime/WaterRendererFeature.h"

#include <stdexcept>

#include "platform/log/Log.h"
#include "platform/render/PipelineAsset.h"
#include "platform/text/FormatText.h"

namespace WaterSystem {
namespace {

int Id(const char* name) {
    return Platform::Shader::PropertyToID(name);
}

} // namespace

// Both passes publish this value under the same global name, so the water draw and the depth copy
// agree on the orientation.
Platform::Vector4 ScaleBiasRt(const Platform::CameraData& cameraData) {
    return cameraData.projectionFlipped ? Platform::Vector4{-1, 1, -1, 1} : Platform::Vector4{1, 0, 1, 1};
}

WaterPass::WaterPass(bool opaque, Platform::RenderPassEvent event, Platform::RenderQueueRange range,
                     std::int32_t layerMask)
    : m_IsOpaque(opaque) {
    renderPassEvent = event;
    m_FilteringSettings.renderQueueRange = range;
    m_FilteringSettings.layerMask = layerMask;
    // All bits set, so rendering layers exclude nothing and the queue range and layerMask alone do
    // the filtering.
    m_FilteringSettings.renderingLayerMask = 0xffffffffu;
    m_FilteringSettings.excludeMotionVectorObjects = false;
}

void WaterPass::Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) {
    static const int drawObjectPassData = Id("_DrawObjectPassData");
    static const int scaleBiasRt = Id("_ScaleBiasRt");
    auto cmd = Platform::CommandBufferPool::Get(kProfilerTag);
    cmd->BeginSample(kSampler);
    cmd->SetGlobalVector(drawObjectPassData, {0, 0, 0, m_IsOpaque ? 1.0f : 0.0f});
    cmd->SetGlobalVector(scaleBiasRt, ScaleBiasRt(renderingData.cameraData));
    // The globals are submitted before the draw is recorded. Clear then empties the buffer, since
    // the second submission would otherwise repeat them.
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
    Platform::DrawingSettings drawing;
    drawing.shaderPassNames = {kShaderTag};
    drawing.sorting =
        m_IsOpaque ? Platform::SortingCriteria::CommonOpaque : Platform::SortingCriteria::CommonTransparent;
    cmd->BeginSample(kShaderTag);
    cmd->DrawRenderers(std::move(drawing), m_FilteringSettings);
    cmd->EndSample(kShaderTag);
    // Closes the sample opened before the first submission, so both submissions have to stay, in
    // this order, for the pair to match.
    cmd->EndSample(kSampler);
    context.ExecuteCommandBuffer(*cmd);
    Platform::CommandBufferPool::Release(cmd);
}

WaterCopyDepthPass::WaterCopyDepthPass(Platform::RenderPassEvent event,
                                       std::shared_ptr<Platform::Material> copyDepthMaterial)
    : m_CopyDepthMaterial(std::move(copyDepthMaterial)) {
    renderPassEvent = event;
}

void WaterCopyDepthPass::Setup(Platform::RenderTargetIdentifier sourceId,
                               Platform::RenderTargetIdentifier destinationId) {
    source = std::move(sourceId);
    destination = std::move(destinationId);
    // A destination that already is a texture needs no temporary target of its own.
    AllocateRT = AllocateRT && destination.texture == nullptr;
}

void WaterCopyDepthPass::OnCameraSetup(Platform::CommandBuffer& cmd, Platform::RenderingData& renderingData) {
    // A copy of the camera's descriptor, so the changes below do not reach the camera's own
    // target.
    auto descriptor = renderingData.cameraData.cameraTargetDescriptor;
    descriptor.colorFormat = Platform::RenderTextureFormat::Depth;
    descriptor.depthBufferBits = 32;
    // The destination has one sample; the sample count of the source is handled through the
    // keywords in Execute.
    descriptor.msaaSamples = 1;
    // Must stay under the same flag as the release in FrameCleanup, so that each temporary target
    // taken is given back.
    if (AllocateRT)
        cmd.GetTemporaryRT(destination.nameId, descriptor, Platform::FilterMode::Point);
    ConfigureTarget({destination});
    ConfigureClear(Platform::ClearFlag::None, {0, 0, 0, 0});
}

void WaterCopyDepthPass::Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) {
    // Checked before a command buffer is taken from the pool, so the early return has nothing to
    // release.
    if (!m_CopyDepthMaterial) {
        Platform::Log::Error(Platform::FormatText(kMissingMaterial, {"", kTypeName}));
        return;
    }
    static const int depthAttachment = Id("_CameraDepthAttachment");
    static const int scaleBiasRt = Id("_ScaleBiasRt");
    auto cmd = Platform::CommandBufferPool::Get(kSampler);
    cmd->BeginSample(kSampler);
    const int samples = renderingData.cameraData.cameraTargetDescriptor.msaaSamples;
    // Index of the keyword to enable: 4 samples give 1, which is _DEPTH_MSAA_4. Any other count
    // than 2, 4 or 8 gives -1 and turns all three off.
    const int on = samples == 2 ? 0 : samples == 4 ? 1 : samples == 8 ? 2 : -1;
    for (int i = 0; i < 3; ++i) {
        if (i == on)
            cmd->EnableShaderKeyword(kMsaaKeywords[i]);
        else
            cmd->DisableShaderKeyword(kMsaaKeywords[i]);
    }
    cmd->SetGlobalTexture(depthAttachment, source);
    cmd->SetGlobalVector(scaleBiasRt, ScaleBiasRt(renderingData.cameraData));
    cmd->DrawFullScreenMesh(Platform::Matrix4x4::Identity(), *m_CopyDepthMaterial);
    cmd->EndSample(kSampler);
    context.ExecuteCommandBuffer(*cmd);
    Platform::CommandBufferPool::Release(cmd);
}

void WaterCopyDepthPass::FrameCleanup(Platform::CommandBuffer* cmd) {
    if (!cmd)
        throw std::invalid_argument("cmd");
    if (AllocateRT)
        cmd->ReleaseTemporaryRT(destination.nameId);
    // Cleared only after the release, which needs the nameId. Setup has to run again before the
    // pass is next used.
    destination = {};
}

void WaterRendererFeature::Create() {
    m_WaterPass =
        std::make_shared<WaterPass>(false, renderPassEvent, Platform::RenderQueueRange::transparent(), layerMask);
    // Dropped before the early returns, so a repeated Create without a usable pipeline or shader
    // does not keep the old copy pass.
    m_CopyDepthPass.reset();
    m_CopyDepthMaterial.reset();
    const auto pipeline = Platform::ScriptablePipelineAsset::CurrentScriptablePipeline();
    if (!pipeline || pipeline->renderers.empty() || !pipeline->renderers.front())
        return;
    if (const auto& shader = pipeline->renderers.front()->copyDepthShader)
        m_CopyDepthMaterial = std::make_shared<Platform::Material>(shader);
    if (m_CopyDepthMaterial) {
        m_CopyDepthPass = std::make_shared<WaterCopyDepthPass>(renderPassEvent, m_CopyDepthMaterial);
        // The feature copies into the renderer's own depth texture, so the pass must not request a
        // temporary target.
        m_CopyDepthPass->AllocateRT = false;
    }
}

bool WaterRendererFeature::FindRippleShaders(std::shared_ptr<Platform::Shader>& height,
                                             std::shared_ptr<Platform::Shader>& curHeight,
                                             std::shared_ptr<Platform::Shader>& normal) {
    const auto pipeline = Platform::ScriptablePipelineAsset::CurrentScriptablePipeline();
    if (!pipeline || pipeline->renderers.empty() || !pipeline->renderers.front())
        return false;
    // The search stops at the first water feature, even if its shaders are null; the caller's
    // pointers are then overwritten with null.
    for (const auto& feature : pipeline->renderers.front()->rendererFeatures())
        if (const auto water = std::dynamic_pointer_cast<WaterRendererFeature>(feature)) {
            height = water->rippleHeightShader;
            curHeight = water->rippleCurHeightShader;
            normal = water->rippleNormalShader;
            return true;
        }
    return false;
}

void WaterRendererFeature::AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData&) {
    renderer.EnqueuePass(m_WaterPass);
    // The copy pass is null when Create found no copy-depth shader, in which case needCopyDepth
    // has no effect.
    if (!needCopyDepth || !m_CopyDepthPass)
        return;
    // The cast is unchecked, so the renderer's camera depth target has to be a Texture2D.
    m_CopyDepthPass->Setup(
        Platform::RenderTargetIdentifier(std::static_pointer_cast<Platform::Texture2D>(renderer.cameraDepthTarget())),
        Platform::ScriptableRenderer::depthTexture());
    renderer.EnqueuePass(m_CopyDepthPass);
}

} // namespace WaterSystem
