/*
 * Runs the camera colour through an anti-aliasing material and copies the result back. The feature
 * builds the materials on demand and hands them, the colour target and the shared settings to the
 * pass through Setup before queueing it. The pass chooses between the materials only when it
 * executes.
 */
#include "engine/render-features/FXAAFeature.h"

#include "engine/render-features/FeatureSupport.h"
#include "platform/log/Log.h"

namespace Elvora {

using namespace Platform;

void FXAAPass::Setup(std::shared_ptr<RenderTexture> colorAttachment, std::shared_ptr<FXAAsettings> settings,
                     std::shared_ptr<Material> materialOp, std::shared_ptr<Material> materialLegacy) {
    m_colorAttachment = std::move(colorAttachment);
    m_settings = std::move(settings);
    m_materialOp = std::move(materialOp);
    m_materialLegacy = std::move(materialLegacy);
}

void FXAAPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
    const auto& material = m_settings->legacyMode ? m_materialLegacy : m_materialOp;
    // Leaves before a command list is taken from the pool, so there is nothing to release.
    if (!m_colorAttachment || !material)
        return;
    auto cmd = CommandBufferPool::Get(kBufferName);
    auto desc = renderingData.cameraData.cameraTargetDescriptor;
    // desc is a copy, so the camera's own description keeps its depth bits.
    desc.depthBufferBits = 0;
    static const int temporary = PropertyId(kTemporaryName);
    cmd->GetTemporaryRT(temporary, desc, FilterMode::Bilinear);
    // A texture cannot be read and written in the same blit, hence the detour through the
    // temporary one.
    cmd->Blit(RenderTargetIdentifier(m_colorAttachment), RenderTargetIdentifier(temporary), *material, 0);
    cmd->Blit(RenderTargetIdentifier(temporary), RenderTargetIdentifier(m_colorAttachment));
    cmd->ReleaseTemporaryRT(temporary);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void FXAAFeature::Create() {
    _postPass = std::make_shared<FXAAPass>();
    _postPass->renderPassEvent = static_cast<RenderPassEvent>(499);
}

void FXAAFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) {
    if (!m_shaderOp || !m_shaderLegacy) {
        if (!m_reported)
            Log::Warning(kNoShader);
        m_reported = true;
        return;
    }
    // Built once: a different shader assigned later does not change a material that already
    // exists.
    if (!_materialOP) {
        _materialOP = std::make_shared<Material>(m_shaderOp);
        _materialOP->SetHideFlags(HideFlags::HideAndDontSave);
    }
    if (!_materialLegacy) {
        _materialLegacy = std::make_shared<Material>(m_shaderLegacy);
        _materialLegacy->SetHideFlags(HideFlags::HideAndDontSave);
    }
    const auto& d = renderingData.cameraData;
    // The target check comes last because it logs an error, so cameras the feature does not serve
    // cause no message.
    if (!_postPass || !(IsMainCamera(d) || IsSceneViewCamera(d)) || !HasUsableTarget(d, "FXAAFeature"))
        return;
    _postPass->Setup(renderer.cameraColorTarget(), _settings, _materialOP, _materialLegacy);
    if (_settings->enable)
        renderer.EnqueuePass(_postPass);
}

} // namespace Elvora
