/*
 * Waits for the blur pass to run, copies the camera target into the given texture and then shows
 * it in the raw image. Do subscribes to the pass, and Capture unsubscribes after one successful
 * copy. The enabled flag and m_handler change together, so each path that ends a pending capture
 * clears both.
 */
#include "client/ui/panels/UIStaticBg.h"

#include "client/ui/panels/GlassBlurRenderPass.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/CommandBuffer.h"
#include "platform/ui/Graphic.h"

namespace Vorex::Client::UI {

void UIStaticBg::Awake() {
    if (!_rawImage)
        _rawImage = GetSceneObject()->GetComponent<Platform::RawImage>();
    if (_rawImage)
        _rawImage->SetColor(hideColor);
    // Do returns early on an enabled component, so one left enabled here would never subscribe.
    SetEnabled(false);
}

void UIStaticBg::OnDestroy() {
    Unsubscribe();
}

void UIStaticBg::Do(Platform::Color color, std::shared_ptr<Platform::RenderTexture> mainTexture) {
    _color = color;
    _mainTexture = std::move(mainTexture);
    if (IsEnabled())
        return; // a capture is pending: it takes the texture and colour given last
    SetEnabled(true);
    std::weak_ptr<UIStaticBg> self = std::static_pointer_cast<UIStaticBg>(shared_from_this());
    m_handler = GlassBlurRenderPass::onExcute.Add(
        [self](Platform::ScriptableRenderContext& context, Platform::RenderingData& data) {
            if (auto background = self.lock())
                background->Capture(context, data);
        });
}

void UIStaticBg::Set(Platform::Color color, std::shared_ptr<Platform::RenderTexture> mainTexture) {
    // Must precede the assignments, because Reset drops _mainTexture. It also cancels a pending
    // capture that would otherwise copy over the texture shown here.
    Reset();
    _color = color;
    _mainTexture = std::move(mainTexture);
    if (_rawImage) {
        _rawImage->SetTexture(_mainTexture);
        _rawImage->SetColor(_color);
    }
}

void UIStaticBg::Reset() {
    _mainTexture.reset();
    if (_rawImage) {
        _rawImage->SetTexture(nullptr);
        _rawImage->SetColor(hideColor);
    }
    if (IsEnabled()) {
        SetEnabled(false);
        Unsubscribe();
    }
}

void UIStaticBg::Unsubscribe() {
    // Zero stands for no subscription, which makes a repeated call do nothing.
    if (m_handler != 0)
        GlassBlurRenderPass::onExcute.Remove(m_handler);
    m_handler = 0;
}

void UIStaticBg::Capture(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) {
    // When a texture is missing, the component stays enabled and subscribed, so the next run of
    // the pass tries again.
    if (!IsEnabled() || !_mainTexture || !renderingData.cameraData.targetTexture)
        return;
    auto buffer = Platform::CommandBufferPool::Get(kCommandBufferName);
    buffer->Blit(renderingData.cameraData.targetTexture, _mainTexture);
    context.ExecuteCommandBuffer(*buffer);
    Platform::CommandBufferPool::Release(buffer);
    if (_rawImage) {
        _rawImage->SetTexture(_mainTexture);
        _rawImage->SetColor(_color);
    }
    SetEnabled(false);
    Unsubscribe();
}

} // namespace Vorex::Client::UI
