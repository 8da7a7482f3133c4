// client/ui/panels/UIStaticBg.h
//
// UIStaticBg — an unblurred still of the frame behind a panel, copied into a render texture the caller gives
// (and keeps: the component never releases it). Do asks for a capture at the next run of GlassBlurRenderPass;
// Set shows a texture at once; Reset hides the image and cancels a pending capture. The component's enabled
// state is its capture-pending flag.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ScriptableRenderer.h"

namespace Platform {
class RawImage;
} // namespace Platform

namespace Vorex::Client::UI {

class UIStaticBg : public Platform::Behaviour {
public:
    static constexpr const char* kCommandBufferName = "UIStaticBg";

    std::shared_ptr<Platform::RawImage> _rawImage;
    std::shared_ptr<Platform::RenderTexture> _mainTexture;
    Platform::Color _color;
    const Platform::Color hideColor{1, 1, 1, 0};

    const std::shared_ptr<Platform::RawImage>& RawImage() const { return _rawImage; }

    void Awake() override;
    void OnDestroy() override;

    void Do(Platform::Color color, std::shared_ptr<Platform::RenderTexture> mainTexture);
    void Set(Platform::Color color, std::shared_ptr<Platform::RenderTexture> mainTexture);
    void Reset();

private:
    void Capture(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData);
    void Unsubscribe();

    std::uint64_t m_handler = 0;
};

} // namespace Vorex::Client::UI
