/*
 * Records two depth-related draws and decides which cameras get them. The foliage feature owns a
 * settings object and a pass that share it; the pass also carries the list of foliage materials.
 * Create builds the pass and then runs Switch, which collects materials and sets their depth state
 * to match the enable flag, while AddRenderPasses reads the same flag before queueing. The
 * transparent feature has no material state to switch: it hands its renderer to the pass and
 * queues it.
 */
#include "engine/render-features/DepthPrePassFeatures.h"

#include <algorithm>

#include "engine/render-features/FeatureSupport.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace Elvora {

using namespace Platform;

namespace {

// A function-local static is built on first use, so a source can be set from other static
// initialisers. It is shared by all instances of the feature.
DepthPrePassRenderFeature::RendererSource& Source() {
    static DepthPrePassRenderFeature::RendererSource source;
    return source;
}

std::vector<std::shared_ptr<Renderer>> LoadedRenderers() {
    std::vector<std::shared_ptr<Renderer>> found;
    for (int i = 0; i < SceneManager::SceneCount(); ++i)
        for (const auto& root : SceneManager::GetSceneAt(i).GetRootSceneObjects())
            for (auto& r : root->GetComponentsInChildren<Renderer>(true))
                found.push_back(std::move(r));
    return found;
}

bool IsFoliage(const Material& m) {
    // A material without a shader object is still recognised by its stored shader name.
    const std::string& name = m.GetShader() ? m.GetShader()->GetName() : m.GetShaderName();
    return name == DepthPrePassRenderFeature::kGrassShader || name == DepthPrePassRenderFeature::kLeavesShader;
}

constexpr float kEqual = 3;
constexpr float kLessEqual = 4;

} // namespace

DepthPrePass::DepthPrePass(std::shared_ptr<DepthPrePassSettings> settings) : m_Setting(std::move(settings)) {
    // The parameter has been moved from by now, so the body has to read m_Setting. Event and
    // layerMask are copied here: a later change to the settings reaches the drawing once Create
    // builds a new pass.
    renderPassEvent = m_Setting->Event;
    m_FilteringSettings.renderQueueRange = RenderQueueRange::opaque();
    m_FilteringSettings.layerMask = m_Setting->layerMask;
}

void DepthPrePass::Execute(ScriptableRenderContext& context, RenderingData&) {
    auto cmd = CommandBufferPool::Get(m_ProfilerTag);
    cmd->BeginSample(m_ProfilerTag);
    cmd->DrawRenderers(m_ShaderTagId, SortingCriteria::CommonOpaque, PerObjectData::Default, m_FilteringSettings);
    cmd->EndSample(m_ProfilerTag);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void DepthPrePass::FrameCleanup(CommandBuffer* cmd) {
    RequireCmd(cmd);
}

void DepthPrePassRenderFeature::SetRendererSource(RendererSource source) {
    // An empty function brings back the scan of the loaded scenes, because Switch tests the source
    // before calling it.
    Source() = std::move(source);
}

void DepthPrePassRenderFeature::Create() {
    m_DepthPrePass = std::make_shared<DepthPrePass>(m_Settings);
    Switch();
}

void DepthPrePassRenderFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) {
    const auto& d = renderingData.cameraData;
    if (!(IsMainCamera(d) || IsSceneViewCamera(d) || IsPreviewCamera(d)) || !m_Settings->enable || !m_DepthPrePass)
        return;
    renderer.EnqueuePass(m_DepthPrePass);
}

void DepthPrePassRenderFeature::Switch(bool enable) {
    // The flag is stored first because the overload without arguments reads it. Writing enable
    // through settings() alone leaves the materials in their previous depth state.
    m_Settings->enable = enable;
    Switch();
}

void DepthPrePassRenderFeature::Switch() {
    if (!isActive() || !m_DepthPrePass)
        return;
    // The list belongs to the pass, so a new pass from Create starts with an empty one.
    auto& list = m_DepthPrePass->m_materials;
    for (const auto& r : Source() ? Source()() : LoadedRenderers()) {
        if (!IsAlive(r))
            continue;
        auto m = r->GetSharedMaterial();
        // Materials are compared by pointer: ten renderers sharing one grass material add one
        // entry.
        if (m && IsFoliage(*m) && std::find(list.begin(), list.end(), m) == list.end())
            list.push_back(m);
    }
    // Walks the whole list, so materials found by earlier calls are switched too, even if their
    // renderer no longer turns up.
    for (const auto& m : list) {
        if (m_Settings->enable) {
            m->DisableKeyword("_ALPHATEST_ON");
            if (m->HasProperty("_Is_GeoGrass")) {
                const float geo = m->GetFloat("_Is_GeoGrass");
                if (geo == 0) {
                    // An equal test passes only where the same depth is already in the buffer, so
                    // this state depends on the pre-pass having drawn the material first.
                    m->SetFloat("_ZTest", kEqual);
                    m->SetFloat("_ZWrite", 0);
                } else if (geo == 1) {
                    m->SetFloat("_ZTest", kLessEqual);
                    m->SetFloat("_ZWrite", 1);
                }
            } else {
                m->SetFloat("_ZTest", kEqual);
                m->SetFloat("_ZWrite", 0);
            }
        } else {
            m->EnableKeyword("_ALPHATEST_ON");
            m->SetFloat("_ZWrite", 1);
            m->SetFloat("_ZTest", kLessEqual);
        }
    }
}

TransparentDepthPass::TransparentDepthPass(std::shared_ptr<TransparentDepthSettings> settings)
    : m_Setting(std::move(settings)), depthId(PropertyId("_CameraDepthTexture")) {
    renderPassEvent = m_Setting->Event;
}

void TransparentDepthPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
    auto cmd = CommandBufferPool::Get(m_ProfilerTag);
    cmd->BeginSample(m_ProfilerTag);
    // From here the draws go to the depth texture, so the camera target has to be bound again
    // before the list ends.
    cmd->SetRenderTarget(RenderTargetIdentifier(depthId));
    FilteringSettings filtering;
    filtering.renderQueueRange = RenderQueueRange::transparent();
    // Read at execution, so unlike the event, a changed layerMask applies from the next frame.
    filtering.layerMask = m_Setting->layerMask;
    cmd->DrawRenderers(m_ShaderTagId, SortingCriteria::CommonTransparent, PerObjectData::Default, filtering);
    // Without a renderer from Setup, the camera's own target texture is used.
    const auto& colour = _renderer ? _renderer->cameraColorTarget() : renderingData.cameraData.targetTexture;
    cmd->SetRenderTarget(RenderTargetIdentifier(colour), RenderTargetIdentifier(colour));
    cmd->EndSample(m_ProfilerTag);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void TransparentDepthPass::FrameCleanup(CommandBuffer* cmd) {
    RequireCmd(cmd);
}

void TransparentDepth::Create() {
    m_TransparentDepthPass = std::make_shared<TransparentDepthPass>(m_Settings);
}

void TransparentDepth::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) {
    const auto& d = renderingData.cameraData;
    if (!(IsMainCamera(d) || IsSceneViewCamera(d)) || !m_Settings->enable || !m_TransparentDepthPass)
        return;
    // The pass keeps a plain pointer, so the renderer must stay alive until the pass has executed.
    m_TransparentDepthPass->Setup(&renderer);
    renderer.EnqueuePass(m_TransparentDepthPass);
}

} // namespace Elvora
