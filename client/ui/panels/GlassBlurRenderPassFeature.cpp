/*
 * Creates one shared pass in Create and enqueues that same object on every AddRenderPasses call,
 * so Create must run first.
 */
#include "client/ui/panels/GlassBlurRenderPassFeature.h"

namespace Vorex::Client::UI {

void GlassBlurRenderPassFeature::Create() {
    glassBlurPass = std::make_shared<GlassBlurRenderPass>();
    glassBlurPass->renderPassEvent = renderPassEvent;
}

void GlassBlurRenderPassFeature::AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData&) {
    renderer.EnqueuePass(glassBlurPass);
}

} // namespace Vorex::Client::UI
