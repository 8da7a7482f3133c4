// engine/render-features/OutlineFeatures.h
//
// OutlineBlurFeature — blurred outlines: objects with an "OutlineFill" pass are drawn into "_OutlineFillTexture",
// blurred by a dual Kawase chain (downsamples from half the camera size, halving to at least 1 x 1, then
// upsamples; one iteration does no upsample), and combined onto the camera colour with the blit shader. The
// level table has 10 entries, so an iteration count above 10 is clamped to 10; a pass made with fewer than one
// iteration draws nothing. Queued for every camera once both shaders are set; a pass without its materials
// logs "OutlineBlur: Material not Created" and draws nothing.
// DepthOutlineFeature — one full-screen draw of the depth-outline material with its depth, distance and curve
// values, under identity view and projection (the camera's restored after), for every camera once its shader
// is set.
// DepthPeelingPassFeature — peels the "DepthPeelingPass" objects into `Layer` colour and depth layers and
// composites them back to front onto the camera colour. The layers are made at the camera size and made again
// when that size changes.
// BlitRenderPass — one full-screen material over a target through "_BlitPass" for cameras with post-processing;
// "No Shader" is logged when made without a shader and the error "Material not Created" at each execution.
// AlbedoBrightnessTool — publishes "_AlbedoMultiColor" (inverted MultiColor), "_AlbedoAddColor" and
// "_AlbedoBrightnessOffset" on start and on each edit.
// Threads: main thread only.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/render/Material.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"

namespace Elvora {

struct myFilterSettings {
    Platform::RenderPassEvent renderPassEvent = Platform::RenderPassEvent::AfterRenderingTransparents;
    std::int32_t layerMask = -1;
    Platform::RenderQueueType renderQueueType = Platform::RenderQueueType::Opaque;
};

struct DualKawaseBlurSettings {
    std::shared_ptr<Platform::Shader> dualKawaseBlurShader;
    float dualblurRadius = 1;
    int DualIterations = 2;
};

struct BlitSettings {
    std::shared_ptr<Platform::Shader> BlitShader;
};

class OutlineBlurPass : public Platform::ScriptableRenderPass {
public:
    static constexpr int kLevels = 10;
    static constexpr const char* kProfilingName = "OutlineBlur";
    static constexpr const char* kNoMaterial = "OutlineBlur: Material not Created";
    struct Level {
        int down;
        int up;
    };

    OutlineBlurPass(const myFilterSettings& settings, const DualKawaseBlurSettings& blur, const BlitSettings& blit);
    void Setup(Platform::ScriptableRenderer* renderer) { _renderer = renderer; }
    void OnCameraSetup(Platform::CommandBuffer& cmd, Platform::RenderingData& renderingData) override;
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
    // Destroys the materials that exist.
    void DestoryRes();

    std::shared_ptr<Platform::Material> _OutlineFillMaterial, _BlurMaterial, _BlitMaterial;
    Platform::FilteringSettings m_FilteringSettings;
    int dualBlurIteration = 0;
    float dualBlurRadius = 0;
    Platform::RenderTextureDescriptor _descriptor;
    std::array<Level, kLevels> myLevels{};

private:
    Platform::ScriptableRenderer* _renderer = nullptr;
};

class OutlineBlurFeature : public Platform::ScriptableRendererFeature {
public:
    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;

    myFilterSettings Settings;
    DualKawaseBlurSettings BlurSettings;
    BlitSettings blitSettings;
    const std::shared_ptr<OutlineBlurPass>& pass() const { return _outlineBlurPass; }

protected:
    void Dispose(bool disposing) override;

private:
    std::shared_ptr<OutlineBlurPass> _outlineBlurPass;
};

struct DepthOutlineSettings {
    Platform::RenderPassEvent Event = Platform::RenderPassEvent::AfterRenderingTransparents;
    int Stecil = 0;
    float _OutlineDepthMultiplier = 0.1f;
    float _OutlineDepthBevelDamp = 2;
    float _OutlineNear = 1;
    float _OutlineFar = 40;
    float _OutlineStart = 10;
    float _OutlineEnd = 20;
    float _OutlineCurveMin = 2;
    float _OutlineCurveMax = 0.5f;
};

class DepthOutlinePass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* kProfilingName = "Depth Outline";
    DepthOutlinePass(std::shared_ptr<Platform::Material> material, std::shared_ptr<DepthOutlineSettings> settings);
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;

    std::shared_ptr<Platform::Material> _depthOutlineMaterial;
    std::shared_ptr<DepthOutlineSettings> _settings;
    Platform::Vector4 vector_1{}, vector_2{};
};

class DepthOutlineFeature : public Platform::ScriptableRendererFeature {
public:
    void Create() override {}
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;

    std::shared_ptr<Platform::Shader> DepthOutlineShader;
    const std::shared_ptr<DepthOutlineSettings>& settings() const { return _settings; }
    const std::shared_ptr<DepthOutlinePass>& pass() const { return _depthOutlinePass; }

private:
    std::shared_ptr<DepthOutlinePass> _depthOutlinePass;
    std::shared_ptr<DepthOutlineSettings> _settings = std::make_shared<DepthOutlineSettings>();
};

struct MyFeatureSettings {
    bool IsEnabled = true;
    int Layer = 4;
    std::int32_t _LayerMask = -1;
    float _ClipExtraDepth = 1e-6f;
    float _WriteDepthClipAlpha = 0.3f;
    std::shared_ptr<Platform::Shader> BlitShader;
    Platform::RenderPassEvent Event = Platform::RenderPassEvent::BeforeRenderingTransparents;
};

class MyDepthPeelingRenderPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* profilerTag = "Depth Peeling";
    static constexpr const char* kShaderTag = "DepthPeelingPass";

    explicit MyDepthPeelingRenderPass(const MyFeatureSettings& settings);
    void OnCameraSetup(Platform::CommandBuffer& cmd, Platform::RenderingData& renderingData) override;
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;

    int layer;
    bool isEnabled;
    float clipExtraDepth;
    float writeDepthClipAlpha;
    std::shared_ptr<Platform::Material> mat;
    Platform::FilteringSettings m_FilteringSettings;
    bool isFirst = true;
    std::vector<std::shared_ptr<Platform::RenderTexture>> colorRTs, depthRTs;
};

class DepthPeelingPassFeature : public Platform::ScriptableRendererFeature {
public:
    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;

    MyFeatureSettings Settings;
    const std::shared_ptr<MyDepthPeelingRenderPass>& pass() const { return myDepthPeelingRenderPass; }

private:
    std::shared_ptr<MyDepthPeelingRenderPass> myDepthPeelingRenderPass;
};

class BlitRenderPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* k_RenderTag = "Blit Stages";
    static constexpr const char* kNoShader = "No Shader";
    static constexpr const char* kNoMaterial = "Material not Created";
    static int TempTargetId();

    BlitRenderPass(Platform::RenderPassEvent event, const std::shared_ptr<Platform::Shader>& shader);
    void Setup(std::shared_ptr<Platform::RenderTexture> currentTarget) {
        this->currentTarget = std::move(currentTarget);
    }
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
    void FrameCleanup(Platform::CommandBuffer* cmd) override;

    std::shared_ptr<Platform::RenderTexture> currentTarget;
    std::shared_ptr<Platform::Material> blitRenderMaterial;
};

class AlbedoBrightnessTool : public Platform::Behaviour {
public:
    void Start() override { Publish(); }
    void OnValidate() { Publish(); }

    float ChangeBrightness = 0;
    Platform::Color MultiColor{1, 1, 1, 1};
    Platform::Color AddColor{0, 0, 0, 1};

private:
    void Publish() const;
};

} // namespace Elvora
