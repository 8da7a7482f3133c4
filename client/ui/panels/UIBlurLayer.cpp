/*
 * Takes one blurred picture of a camera's target on request and shows it in a raw image. DoBlur
 * only subscribes to the render pass event; the work happens later in Capture, when a pass raises
 * that event, and Capture unsubscribes once it has shown the picture or found no shader. A nonzero
 * m_handler marks a subscription, so requests cannot stack up. _mainTexture is a pooled texture
 * that the layer holds until the next capture or OnDestroy gives it back.
 */
#include "client/ui/panels/UIBlurLayer.h"

#include <cmath>

#include "client/ui/panels/GlassBlurRenderPass.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/text/FormatText.h"
#include "platform/ui/Graphic.h"

namespace Vorex::Framework::UI {
namespace {

// Drops the shared material on a process reset, so the next capture builds a new one.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::ClientUI, "UIBlurLayer", [] { UIBlurLayer::_material.reset(); });

} // namespace

void UIBlurLayer::Awake() {
    if (!_rawImage)
        _rawImage = GetSceneObject()->GetComponent<Platform::RawImage>();
    if (_rawImage)
        _rawImage->SetEnabled(false);
    // Capture requests its blur targets in _rtFormat, so an unsupported format is swapped here,
    // before Start can subscribe.
    if (!Platform::RenderTexture::SupportsRenderTextureFormat(_rtFormat))
        _rtFormat = Platform::RenderTextureFormat::DefaultHDR;
}

void UIBlurLayer::Start() {
    DoBlur();
}

void UIBlurLayer::OnDestroy() {
    Unsubscribe();
    if (_mainTexture)
        Platform::RenderTexture::ReleaseTemporary(_mainTexture);
    _mainTexture.reset();
    // The texture it shows has gone back to the pool and may be reused, so the image must not stay
    // visible.
    if (_rawImage)
        _rawImage->SetEnabled(false);
}

void UIBlurLayer::DoBlur() {
    SetEnabled(true);
    if (_rawImage)
        _rawImage->SetEnabled(false);
    if (m_handler != 0)
        return; // already pending: one capture serves both requests
    // The event holds only a weak pointer, so a pending request does not keep the layer alive.
    std::weak_ptr<UIBlurLayer> self = std::static_pointer_cast<UIBlurLayer>(shared_from_this());
    m_handler = Client::UI::GlassBlurRenderPass::onExcute.Add(
        [self](Platform::ScriptableRenderContext& context, Platform::RenderingData& data) {
            if (auto layer = self.lock())
                layer->Capture(context, data);
        });
}

void UIBlurLayer::Unsubscribe() {
    if (m_handler != 0)
        Client::UI::GlassBlurRenderPass::onExcute.Remove(m_handler);
    m_handler = 0;
}

const std::shared_ptr<Platform::Material>& UIBlurLayer::SharedMaterial() const {
    // A failed load leaves _material null, so the next call tries again with the calling layer's
    // shaderPath; once it is set, shaderPath is no longer consulted.
    if (!_material) {
        const auto asset = Asset::AssetManager::LoadAsset(shaderPath);
        auto shader = asset ? std::dynamic_pointer_cast<Platform::Shader>(asset->AssetObject()) : nullptr;
        if (shader && shader->PassCount() >= kShaderPasses) { // fewer passes would record blits that cannot run
            asset->Retain();                                  // held for the life of the process, with the material
            _material = std::make_shared<Platform::Material>(std::move(shader));
            _material->SetHideFlags(Platform::HideFlags::HideAndDontSave);
        }
    }
    return _material;
}

void UIBlurLayer::Capture(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) {
    // Returning here keeps the subscription, so the request waits for a later pass whose camera
    // has a target texture.
    if (!IsEnabled() || !renderingData.cameraData.targetTexture)
        return;
    const auto& material = SharedMaterial();
    if (!material) {
        Platform::Log::Error(Platform::FormatText(kShaderNotLoaded, {shaderPath}));
        SetEnabled(false);
        Unsubscribe();
        return;
    }
    const int width = Platform::Screen::Width();
    const int height = Platform::Screen::Height();
    auto buffer = Platform::CommandBufferPool::Get(kCommandBufferName);
    auto screenCopy = Platform::RenderTexture::GetTemporary(width, height, 0);
    buffer->Blit(renderingData.cameraData.targetTexture, screenCopy);

    // With the default shift of 2, a 1920x1080 screen gives 480x270. The floor of 1 keeps a small
    // screen from asking for a texture of size zero.
    const int w = std::max(1, width >> downSampleNum);
    const int h = std::max(1, height >> downSampleNum);
    if (_mainTexture)
        Platform::RenderTexture::ReleaseTemporary(_mainTexture); // a repeated capture replaces the shown image
    _mainTexture = Platform::RenderTexture::GetTemporary(w, h, 0, _rtFormat);
    _mainTexture->SetFilterMode(Platform::FilterMode::Bilinear);

    // With the defaults this is 0.25 * 5 = 1.25.
    const float spread = std::ldexp(1.0f, -downSampleNum) * blurSpreadSize;
    material->SetFloat(kDownSampleValue, spread);
    buffer->Blit(screenCopy, _mainTexture, *material, 0);
    for (int i = 0; i < blurIterations; ++i) {
        material->SetFloat(kDownSampleValue, spread + static_cast<float>(i));
        for (int pass = 1; pass <= 2; ++pass) {
            // A pass reads one texture and writes another. The source is released only after the
            // next one is taken, so the pool cannot hand out the same texture as the target.
            auto next = Platform::RenderTexture::GetTemporary(w, h, 0, _rtFormat);
            buffer->Blit(_mainTexture, next, *material, pass);
            Platform::RenderTexture::ReleaseTemporary(_mainTexture);
            _mainTexture = std::move(next);
        }
    }
    context.ExecuteCommandBuffer(*buffer);
    Platform::CommandBufferPool::Release(buffer);

    if (_rawImage) {
        _rawImage->SetTexture(_mainTexture);
        _rawImage->SetColor(blurColor);
        _rawImage->SetEnabled(true);
    }
    SetEnabled(false);
    _mainTexture->SetName(Platform::FormatText(kTextureName, {std::to_string(Platform::Time::FrameCount())}));
    Platform::RenderTexture::ReleaseTemporary(screenCopy);
    Unsubscribe();
}

} // namespace Vorex::Framework::UI
