// engine/render-features/DepthPrePassFeatures.h
//
// DepthPrePassRenderFeature — draws the foliage materials' "DepthPrepass" shader pass early (default event 350)
// for the main game camera, the scene view and previews while enabled, and switches those materials between
// two ways of drawing: with the pre-pass on, "_ALPHATEST_ON" off and depth tested equal without writing (a
// material with "_Is_GeoGrass" keeps less-equal depth writing at 1 and its authored depth state at any value
// but 0 and 1); with it off, alpha testing on, depth written and tested less-equal. Switch scans every renderer
// for the grass and leaves shaders and lists each shared material once (the list only grows); an inactive
// feature ignores it.
// TransparentDepth — draws the "DepthOnly" pass of transparent objects into "_CameraDepthTexture" after the
// transparent objects (event 500) for the main game camera and the scene view while enabled.
// Neither serves reflection cameras. Frame cleanup without a list is an argument error naming "cmd".
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScriptableRenderer.h"

namespace Elvora {

struct DepthPrePassSettings {
    std::string passTag = "EarlyZPrepass";
    Platform::RenderPassEvent Event = Platform::RenderPassEvent::BeforeRenderingSkybox;
    std::int32_t layerMask = -1;
    bool enable = true;
};

class DepthPrePass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* m_ProfilerTag = "EarlyZPrepass";
    static constexpr const char* m_ShaderTagId = "DepthPrepass";

    explicit DepthPrePass(std::shared_ptr<DepthPrePassSettings> settings);
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
    void FrameCleanup(Platform::CommandBuffer* cmd) override;

    Platform::FilteringSettings m_FilteringSettings;
    std::shared_ptr<DepthPrePassSettings> m_Setting;
    Platform::RenderQueueType renderQueueType = Platform::RenderQueueType::Opaque;
    std::vector<std::shared_ptr<Platform::Material>> m_materials;
};

class DepthPrePassRenderFeature : public Platform::ScriptableRendererFeature {
public:
    static constexpr const char* kGrassShader = "Elvora/2.0/Kestrun/Foliage/KR_FoliageGrass";
    static constexpr const char* kLeavesShader = "Elvora/2.0/Kestrun/Foliage/KR_FoliageLeaves";
    using RendererSource = std::function<std::vector<std::shared_ptr<Platform::Renderer>>()>;

    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;

    void Switch();
    void Switch(bool enable);
    bool Enable() const { return m_Settings->enable; }
    void SetEnable(bool enable) { Switch(enable); }

    // Where Switch finds the renderers that exist: every loaded scene's renderers unless set.
    static void SetRendererSource(RendererSource source);

    const std::shared_ptr<DepthPrePass>& pass() const { return m_DepthPrePass; }
    const std::shared_ptr<DepthPrePassSettings>& settings() const { return m_Settings; }

private:
    std::shared_ptr<DepthPrePass> m_DepthPrePass;
    std::shared_ptr<DepthPrePassSettings> m_Settings = std::make_shared<DepthPrePassSettings>();
};

struct TransparentDepthSettings {
    std::string passTag = "TransparentDepth";
    Platform::RenderPassEvent Event = Platform::RenderPassEvent::AfterRenderingTransparents;
    std::int32_t layerMask = -1;
    bool enable = true;
};

class TransparentDepthPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* m_ProfilerTag = "TransparentDepth";
    static constexpr const char* m_ShaderTagId = "DepthOnly";

    explicit TransparentDepthPass(std::shared_ptr<TransparentDepthSettings> settings);
    void Setup(Platform::ScriptableRenderer* renderer) { _renderer = renderer; }
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
    void FrameCleanup(Platform::CommandBuffer* cmd) override;

    std::shared_ptr<TransparentDepthSettings> m_Setting;
    Platform::RenderQueueType renderQueueType = Platform::RenderQueueType::Transparent;
    int depthId;

private:
    Platform::ScriptableRenderer* _renderer = nullptr;
};

class TransparentDepth : public Platform::ScriptableRendererFeature {
public:
    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;
    bool Enable() const { return m_Settings->enable; }
    void SetEnable(bool enable) { m_Settings->enable = enable; }

    const std::shared_ptr<TransparentDepthPass>& pass() const { return m_TransparentDepthPass; }
    const std::shared_ptr<TransparentDepthSettings>& settings() const { return m_Settings; }

private:
    std::shared_ptr<TransparentDepthPass> m_TransparentDepthPass;
    std::shared_ptr<TransparentDepthSettings> m_Settings = std::make_shared<TransparentDepthSettings>();
};

} // namespace Elvora
