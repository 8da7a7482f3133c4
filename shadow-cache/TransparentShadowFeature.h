// shadow-cache/TransparentShadowFeature.h
//
// TransparentShadowFeature — transparent objects cast sun shadows: right after the pipeline's shadows (event 100)
// the pass draws every transparent renderer with the PassTag shader pass into a square colour-only map
// ("_MainLightTransparentShadowmapTexture", cleared to white; one 16-bit channel, or packed three-channel float
// with UseRGB) that covers the sun's first cascade. Side: the shadow cache's RTSize while the pipeline's
// shadow-cache flag is on, else the largest atlas tile that still fits the main light's cascades. With the
// cache on the casters take cascade 0's caster matrix, its bias and "SHADOW_CACHE_WRITE"/"SHADOW_CACHE_READ"
// (the write variant is switched off again after the caster draw, so later draws of the frame use their own);
// else the camera matrices of cascade 0. "_Cascade0Offset" scales cascade 0 within the atlas (z = 1 /
// DynamicCascadeNum, 1 while that count is 0). Receivers read the map under "_TRANSPARENT_SHADOW", which is on
// exactly in camera frames whose pass ran: off at the start of every frame, in every camera frame without the
// pass, and on SetActive(false) / DestroyRes(), so no receiver samples a released map.
// Errors: a cascade count outside the tables logs kUndefinedCacheCascade or kUnknownCascadeCount and that frame
// draws nothing. No main light: the map is still cleared and the casters drawn, without shadow parameters.
// Threads: main thread only.
#pragma once
#include <tuple>

#include "platform/json/JsonFields.h"
#include <memory>
#include <string>

#include "platform/render/PipelineShadows.h"
#include "platform/render/ScriptableRenderer.h"

struct TransparentShadowSetting {
    std::string PassTag = "TransparentShadowCasterPass";
    bool UseRGB = false;
    std::int32_t LayerMask = -1;
    bool Enable = true;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(TransparentShadowSetting, PassTag),
                               PLATFORM_JSON_FIELD(TransparentShadowSetting, UseRGB),
                               PLATFORM_JSON_FIELD(TransparentShadowSetting, LayerMask),
                               PLATFORM_JSON_FIELD(TransparentShadowSetting, Enable));
    }
};

struct TransparentShadowResources {
    Platform::RenderTargetIdentifier m_TransparentShadowmap;
};

class TransparentShadowPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* m_profilingSamplerShadow = "RenderingTransparentShadowCaster";
    static constexpr const char* kUndefinedCacheCascade = "Undefined Shadow Cache Static Cascade Count!";
    static constexpr const char* kUnknownCascadeCount = "Unknown cascade count";

    struct ShaderProperty {
        static int m_MainLightCascadeShadowMapTextureID();
        static int m_MainLightTransparentShadowMapTextureID();
        static int m_ShadowBiasID();
        static int m_ProjectionParamsID();
        static int m_Cascade0OffsetID();
    };

    explicit TransparentShadowPass(std::shared_ptr<TransparentShadowSetting> settings);
    void OnCameraSetup(Platform::CommandBuffer& cmd, Platform::RenderingData& renderingData) override;
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
    void FrameCleanup(Platform::CommandBuffer* cmd) override;

    static int CalculateTransparentShadowmapResolution(const Platform::RenderingData& renderingData);
    static void GetTempTransparentShadowRenderTexture(Platform::CommandBuffer& cmd, int nameID, int squareSize,
                                                      bool useRGB);
    int resolution() const { return m_transparentShadowmapResolution; }

private:
    // False (the error logged) for a cascade count outside the tables.
    bool SetupParameters(Platform::CommandBuffer& cmd, Platform::ScriptableRenderContext& context,
                         const Platform::RenderingData& renderingData);
    bool SetupCascadeOffset(Platform::CommandBuffer& cmd, const Platform::ShadowData& shadowData);

    std::string m_shaderTagId;
    Platform::FilteringSettings m_filteringSettings;
    Platform::DrawingSettings m_drawingSettings;
    std::shared_ptr<TransparentShadowSetting> m_settings;
    std::int32_t m_transparentShadowmapResolution = 0;
};

class TransparentShadowFeature : public Platform::ScriptableRendererFeature {
public:
    static constexpr const char* TRANSPARENT_SHADOW_KEYWORD = "_TRANSPARENT_SHADOW";

    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;
    void DestroyRes() override;
    void SetActive(bool active) override;

    bool Enable() const { return m_Settings->Enable; }
    void SetEnable(bool value) { m_Settings->Enable = value; }

    const std::shared_ptr<TransparentShadowSetting>& settings() const { return m_Settings; }
    const std::shared_ptr<TransparentShadowPass>& pass() const { return m_TransparentShadowPass; }

private:
    std::shared_ptr<TransparentShadowSetting> m_Settings = std::make_shared<TransparentShadowSetting>();
    std::shared_ptr<TransparentShadowPass> m_TransparentShadowPass;
    std::shared_ptr<TransparentShadowResources> m_resources;
    Platform::FrameKeywordReset m_frameKeywords;
};
