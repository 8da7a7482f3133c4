// water/runtime/WaterRendererFeature.h
//
// WaterRendererFeature — draws every object whose shader has a "WaterRender" pass, in the transparent queue range of
// the water layers, at its injection point (before transparents unless set), and with needCopyDepth first copies
// the camera's depth attachment into the forward renderer's depth texture. It also carries the three shaders of the
// wave-equation ripples, which the ripple settings copy from the pipeline's default renderer.
// WaterPass — "_DrawObjectPassData" (0, 0, 0, opaque) and "_ScaleBiasRt" for the camera's projection, then the culled
// renderers of its filter drawn with the "WaterRender" tag (transparent sorting unless opaque).
// WaterCopyDepthPass — the copy-depth material drawn full screen into `destination` with "_CameraDepthAttachment" =
// `source` and the depth-resolve keyword of the target's sample count. Without a material the formatted error
// "Missing {0}. {1} render pass will not execute. ..." is logged and nothing drawn. A null cleanup list is an
// argument error ("cmd").
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>

#include "platform/render/Material.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"

namespace WaterSystem {

// (-1, 1, -1, 1) for a flipped projection, else (1, 0, 1, 1): the shaders' y scale and bias of the render target.
Platform::Vector4 ScaleBiasRt(const Platform::CameraData& cameraData);

class WaterPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* kProfilerTag = "Water Pass";
    static constexpr const char* kShaderTag = "WaterRender";
    static constexpr const char* kSampler = "WaterPass";

    WaterPass(bool opaque, Platform::RenderPassEvent event, Platform::RenderQueueRange range, std::int32_t layerMask);
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;

    const Platform::FilteringSettings& filteringSettings() const { return m_FilteringSettings; }
    bool isOpaque() const { return m_IsOpaque; }

private:
    Platform::FilteringSettings m_FilteringSettings;
    bool m_IsOpaque;
};

class WaterCopyDepthPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* kSampler = "Water Copy Depth Pass";
    static constexpr const char* kMissingMaterial =
        "Missing {0}. {1} render pass will not execute. Check for missing reference in the renderer resources.";
    static constexpr const char* kTypeName = "WaterCopyDepthPass";
    static constexpr const char* kMsaaKeywords[] = {"_DEPTH_MSAA_2", "_DEPTH_MSAA_4", "_DEPTH_MSAA_8"};

    WaterCopyDepthPass(Platform::RenderPassEvent event, std::shared_ptr<Platform::Material> copyDepthMaterial);
    void Setup(Platform::RenderTargetIdentifier sourceId, Platform::RenderTargetIdentifier destinationId);
    void OnCameraSetup(Platform::CommandBuffer& cmd, Platform::RenderingData& renderingData) override;
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
    void FrameCleanup(Platform::CommandBuffer* cmd) override;

    Platform::RenderTargetIdentifier source, destination;
    bool AllocateRT = true;
    std::shared_ptr<Platform::Material> m_CopyDepthMaterial;
};

class WaterRendererFeature : public Platform::ScriptableRendererFeature {
public:
    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;

    bool needCopyDepth = false;
    std::int32_t layerMask = -1;
    Platform::RenderPassEvent renderPassEvent = Platform::RenderPassEvent::BeforeRenderingTransparents;
    std::shared_ptr<Platform::Shader> rippleHeightShader, rippleCurHeightShader, rippleNormalShader;

    // The ripple shaders of the first water feature of the current pipeline's default renderer, overwriting the
    // three given; false, nothing written, without one (what RippleShaderBinding::find is).
    static bool FindRippleShaders(std::shared_ptr<Platform::Shader>& height,
                                  std::shared_ptr<Platform::Shader>& curHeight,
                                  std::shared_ptr<Platform::Shader>& normal);

    const std::shared_ptr<WaterPass>& waterPass() const { return m_WaterPass; }
    const std::shared_ptr<WaterCopyDepthPass>& copyDepthPass() const { return m_CopyDepthPass; }

private:
    std::shared_ptr<WaterPass> m_WaterPass;
    std::shared_ptr<WaterCopyDepthPass> m_CopyDepthPass;
    std::shared_ptr<Platform::Material> m_CopyDepthMaterial;
};

} // namespace WaterSystem
