// client/ui/panels/GlassBlurRenderPassFeature.h
//
// GlassBlurRenderPassFeature — the renderer feature that puts GlassBlurRenderPass into every camera's frame,
// before post-processing unless renderPassEvent is changed before Create.
// Threads: main thread.
#pragma once
#include <memory>

#include "client/ui/panels/GlassBlurRenderPass.h"
#include "platform/render/ScriptableRenderer.h"

namespace Vorex::Client::UI {

class GlassBlurRenderPassFeature : public Platform::ScriptableRendererFeature {
public:
    Platform::RenderPassEvent renderPassEvent = Platform::RenderPassEvent::BeforeRenderingPostProcessing;

    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;

private:
    std::shared_ptr<GlassBlurRenderPass> glassBlurPass;
};

} // namespace Vorex::Client::UI
