// client/ui/panels/UIBlurLayer.h
//
// UIBlurLayer — a blurred still of the frame behind a panel. DoBlur subscribes a capture to GlassBlurRenderPass;
// the next camera that runs the pass gets its target copied, downsampled by downSampleNum bits and blurred
// (pass 0, then blurIterations rounds of passes 1 and 2 of the blur shader), and the result is shown in the raw
// image tinted by blurColor. The component's enabled state is its capture-pending flag; after the capture it is
// disabled. The blur material is made once per process from the first shaderPath that loads as a shader through
// the asset manager and is shared by every layer. When no shader of at least three passes loads, the capture
// records nothing and shows nothing: the failure is logged once (kShaderNotLoaded) and the request is dropped
// (component disabled, raw image left hidden), so a missing asset is neither retried nor logged every frame; a
// later DoBlur tries the load again.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/render/BlurShader.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ScriptableRenderer.h"

namespace Platform {
class Material;
class RawImage;
} // namespace Platform

namespace Vorex::Framework::UI {

class UIBlurLayer : public Platform::Behaviour {
public:
    static constexpr const char* kDefaultShaderPath = "UIBlurLayer";
    static constexpr const char* kCommandBufferName = "BlurLayer";
    // {0} the frame count.
    static constexpr const char* kTextureName = "BlurRT-{0}";
    static constexpr const char* kDownSampleValue = Platform::kDownSampleValue;
    // {0} the shaderPath asked for.
    static constexpr const char* kShaderNotLoaded = "UIBlurLayer: no blur shader of three passes loads from {0}";
    static constexpr int kShaderPasses = 3;

    std::string shaderPath = kDefaultShaderPath;
    std::int32_t downSampleNum = 2;
    float blurSpreadSize = 5;
    std::int32_t blurIterations = 1;
    Platform::Color blurColor{0.6f, 0.6f, 0.6f, 1};
    std::shared_ptr<Platform::RawImage> _rawImage;
    std::shared_ptr<Platform::RenderTexture> _mainTexture;
    Platform::RenderTextureFormat _rtFormat = Platform::RenderTextureFormat::RGB111110Float;
    // The blur material of every layer; null until the first capture that loads the shader.
    static inline std::shared_ptr<Platform::Material> _material;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void DoBlur();

private:
    void Capture(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData);
    void Unsubscribe();
    const std::shared_ptr<Platform::Material>& SharedMaterial() const;

    std::uint64_t m_handler = 0;
};

} // namespace Vorex::Framework::UI
