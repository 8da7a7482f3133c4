#include "platform/render/ScriptableRenderer.h"

#include <algorithm>

#include "platform/engine/Screen.h"
#include "platform/render/Camera.h"

namespace Platform {

bool ScriptableRenderContext::ExecuteCommandBuffer(const CommandBuffer& buffer) {
    m_executed.push_back({buffer.GetName(), buffer.Commands()});
    return buffer.Execute();
}

void ScriptableRenderer::AddRendererFeature(std::shared_ptr<ScriptableRendererFeature> feature) {
    feature->Create();
    m_features.push_back(std::move(feature));
}

void ScriptableRenderer::EnqueuePass(std::shared_ptr<ScriptableRenderPass> pass) {
    if (pass)
        m_queue.push_back(std::move(pass));
}

void ScriptableRenderer::Render(ScriptableRenderContext& context, const std::vector<std::shared_ptr<Camera>>& cameras) {
    for (const auto& camera : cameras)
        if (camera)
            RenderCamera(context, camera);
}

const std::shared_ptr<RenderTexture>& ScriptableRenderer::ScreenTarget() {
    const int width = std::max(1, Screen::Width());
    const int height = std::max(1, Screen::Height());
    if (!m_screenTarget || m_screenTarget->Width() != width || m_screenTarget->Height() != height)
        m_screenTarget = std::make_shared<RenderTexture>(width, height, 24, RenderTextureFormat::Default);
    return m_screenTarget;
}

void ScriptableRenderer::RenderCamera(ScriptableRenderContext& context, const std::shared_ptr<Camera>& camera) {
    RenderingData data;
    data.cameraData.camera = camera;
    data.cameraData.targetTexture = camera->TargetTexture() ? camera->TargetTexture() : ScreenTarget();
    m_queue.clear();
    for (const auto& feature : m_features)
        feature->AddRenderPasses(*this, data);
    auto queue = std::move(m_queue);
    m_queue.clear();
    std::stable_sort(queue.begin(), queue.end(),
                     [](const auto& a, const auto& b) { return a->renderPassEvent < b->renderPassEvent; });
    for (const auto& pass : queue)
        pass->Execute(context, data);
}

} // namespace Platform
