// engine/render-features/FXAAFeature.h
//
// FXAAFeature — fast approximate anti-aliasing of the camera colour as a full-screen pass at event 499 (one
// before the after-transparents point), for the main game camera and the scene view while enabled. Nothing is
// queued until both shaders are assigned (logged once, "FXAAFeature: a shader is not assigned, no pass"); the
// two materials are made from them on first use and kept. The pass copies the colour target through the
// legacy or the main material (legacyMode read at each execution) into "_TemporaryColorTexture1" (the camera
// description without depth) and back.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/render/Material.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"

namespace Elvora {

struct FXAAsettings {
    bool enable = true;
    bool legacyMode = false;
};

class FXAAPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* kTemporaryName = "_TemporaryColorTexture1";
    static constexpr const char* kBufferName = "FXAA";

    void Setup(std::shared_ptr<Platform::RenderTexture> colorAttachment, std::shared_ptr<FXAAsettings> settings,
               std::shared_ptr<Platform::Material> materialOp, std::shared_ptr<Platform::Material> materialLegacy);
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;

    std::shared_ptr<Platform::Material> m_materialOp, m_materialLegacy;
    std::shared_ptr<FXAAsettings> m_settings;
    std::shared_ptr<Platform::RenderTexture> m_colorAttachment;
};

class FXAAFeature : public Platform::ScriptableRendererFeature {
public:
    static constexpr const char* kNoShader = "FXAAFeature: a shader is not assigned, no pass";

    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;

    std::shared_ptr<Platform::Shader> m_shaderOp, m_shaderLegacy;
    const std::shared_ptr<FXAAsettings>& settings() const { return _settings; }
    const std::shared_ptr<FXAAPass>& pass() const { return _postPass; }
    const std::shared_ptr<Platform::Material>& materialOp() const { return _materialOP; }

private:
    std::shared_ptr<FXAAPass> _postPass;
    std::shared_ptr<FXAAsettings> _settings = std::make_shared<FXAAsettings>();
    std::shared_ptr<Platform::Material> _materialOP, _materialLegacy;
    bool m_reported = false;
};

} // namespace Elvora
