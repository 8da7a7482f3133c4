// rendering/effects/VolumetricFogFeature.h
//
// VolumetricFogFeature — volumetric fog for every camera while `enable` is set. Fog volumes are renderers with a
// "VolumetricFog" pass drawn into "FogTexture" (scale of the camera target, 8-bit, cleared to (0, 0, 0, 1)); the
// pass filters it in space (a filter keyword by spatialFilterMode) and over time against the camera's history
// pair ("FogFinalTexture1/2", half-float), keeps a full-size copy of the depth ("FogDepthTexture") for the next
// frame's depth clamp, and composes the result over the camera colour. With the temporal filter the samples
// jitter along the base-2 radical inverse of the record's frame counter (0, 0.5, 0.25, 0.75, 0.125, ...) and
// history is blended from the second consecutive temporal frame, reprojected by "_ClipToLastClip". A size change
// recreates the depth copy (no clamp that frame) and the current history entry. Records go with the camera's
// object (disable notice) or the pass, destroying their three materials.
// Errors: a fog shader neither assigned nor found by name logs kMissingShader with its name and draws nothing
// that frame; an unknown spatialFilterMode is logged as an exception and that frame composes nothing.
// HeightTexFetch — the authoring capture of a top-down height texture: an orthographic camera looking straight
// down renders depth once into a pooled target, which a copy shader turns into a float texture and blurs; the
// result is read back into a new single-channel float texture.
// Threads: main thread only.
#pragma once
#include <tuple>

#include "platform/json/JsonFields.h"
#include <array>
#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/Material.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"
#include "rendering/effects/PerCameraDataManager.h"

namespace Elvora {

enum class EFilterMode : int { Point = 0, Gaussian = 1, Bilateral = 2, Box4X4 = 3 };

struct VolumetricFogSetting;

class VolumetricFogPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* _shaderTagId = "VolumetricFog";
    static constexpr const char* _profilingSampler = "VolumetricFogPass";
    static constexpr const char* kFogTexture = "FogTexture";
    static constexpr std::array<const char*, 2> kHistoryNames{"FogFinalTexture1", "FogFinalTexture2"};
    static constexpr const char* kDepthTexture = "FogDepthTexture";
    static constexpr const char* kMissingShader = "VolumetricFogPass: no fog shader assigned or found: ";

    struct FogCameraData {
        std::array<std::shared_ptr<Platform::RenderTexture>, 2> rts;
        std::shared_ptr<Platform::RenderTexture> lastDepth;
        int curRtIndex = -1;
        Platform::Matrix4x4 lastViewProj = Platform::Matrix4x4::Zero();
        Platform::Vector3 lastCameraPos{};
        bool hasLastDepth = false;
        bool hasLastColor = false;
        int frameCount = 0;
        std::shared_ptr<Platform::Material> composeMaterial, filterMaterial, copyDepthMaterial;
        void Dispose();
    };

    VolumetricFogPass();
    ~VolumetricFogPass() override { Dispose(); }

    void Setup(const VolumetricFogSetting* settings, Platform::ScriptableRenderer* renderer);
    void OnCameraSetup(Platform::CommandBuffer& cmd, Platform::RenderingData& renderingData) override;
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
    void FrameCleanup(Platform::CommandBuffer* cmd) override;
    void Dispose();

    // The base-2 radical inverse of a non-negative index.
    static float Halton(int index);
    static int FogTextureId();

    const PerCameraDataManager<FogCameraData>& perCameraData() const { return _perCameraDataManager; }
    Platform::FilteringSettings _filteringSettings;

private:
    void Prepare(FogCameraData& data, const Platform::RenderingData& renderingData);
    void RayMarch(Platform::CommandBuffer& cmd, FogCameraData& data);
    void Filter(Platform::CommandBuffer& cmd, FogCameraData& data, const Platform::Matrix4x4& viewProj);
    void CopyDepth(Platform::CommandBuffer& cmd, FogCameraData& data, const Platform::Camera& camera);
    void Compose(Platform::CommandBuffer& cmd, FogCameraData& data, const Platform::RenderingData& renderingData);

    Platform::ScriptableRenderer* _renderer = nullptr;
    const VolumetricFogSetting* _settings = nullptr;
    Platform::RenderTextureDescriptor m_fogDescriptor;
    PerCameraDataManager<FogCameraData> _perCameraDataManager;
};

struct VolumetricFogSetting {
    bool enable = true;
    float scale = 0.6f;
    int stepCount = 8;
    Platform::RenderPassEvent Event = Platform::RenderPassEvent::AfterRenderingTransparents;
    bool spatialFilter = true;
    EFilterMode spatialFilterMode = EFilterMode::Bilateral;
    std::shared_ptr<Platform::Texture2D> noiseTexture;
    float noiseScale = 1;
    bool temporalFilter = true;
    float jitterScale = 1;
    float historyWeight = 0.91f;
    bool depthClampEnable = true;
    float depthClampThresholdMin = 0.2f;
    float depthClampThresholdMax = 2;
    float depthClampMaxDistance = 30;
    bool depthClampSpread = false;
    bool highQuality = false;
    std::shared_ptr<Platform::Shader> filterShader;
    std::shared_ptr<Platform::Shader> composeShader;
    std::shared_ptr<Platform::Shader> copyDepthShader;
    std::shared_ptr<Platform::Texture2D> depthThresholdTex;
    int texSize = 128;

    static constexpr auto Fields() {
        return std::make_tuple(
            PLATFORM_JSON_FIELD(VolumetricFogSetting, enable), PLATFORM_JSON_FIELD(VolumetricFogSetting, scale),
            PLATFORM_JSON_FIELD(VolumetricFogSetting, stepCount), PLATFORM_JSON_FIELD(VolumetricFogSetting, Event),
            PLATFORM_JSON_FIELD(VolumetricFogSetting, spatialFilter),
            PLATFORM_JSON_FIELD(VolumetricFogSetting, spatialFilterMode),
            PLATFORM_JSON_FIELD(VolumetricFogSetting, noiseScale),
            PLATFORM_JSON_FIELD(VolumetricFogSetting, temporalFilter),
            PLATFORM_JSON_FIELD(VolumetricFogSetting, jitterScale),
            PLATFORM_JSON_FIELD(VolumetricFogSetting, historyWeight),
            PLATFORM_JSON_FIELD(VolumetricFogSetting, depthClampEnable),
            PLATFORM_JSON_FIELD(VolumetricFogSetting, depthClampThresholdMin),
            PLATFORM_JSON_FIELD(VolumetricFogSetting, depthClampThresholdMax),
            PLATFORM_JSON_FIELD(VolumetricFogSetting, depthClampMaxDistance),
            PLATFORM_JSON_FIELD(VolumetricFogSetting, depthClampSpread),
            PLATFORM_JSON_FIELD(VolumetricFogSetting, highQuality), PLATFORM_JSON_FIELD(VolumetricFogSetting, texSize));
    }
};

class VolumetricFogFeature : public Platform::ScriptableRendererFeature {
public:
    using EFilterMode = Elvora::EFilterMode;
    using VolumetricFogSetting = Elvora::VolumetricFogSetting;
    static constexpr const char* kFilterShader = "Elvora/VolumetricFog/Filter";
    static constexpr const char* kComposeShader = "Elvora/VolumetricFog/Compose";
    static constexpr const char* kCopyDepthShader = "Elvora/VolumetricFog/CopyDepth";

    ~VolumetricFogFeature() override;
    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;
    void DestroyRes() override;
    // Destroys at once outside play, at the end of the frame in play; nothing for none.
    static void SafeDestroy(std::shared_ptr<Platform::Object> object);

    VolumetricFogSetting settings;
    const std::shared_ptr<VolumetricFogPass>& pass() const { return _volumetricFogPass; }

private:
    std::shared_ptr<VolumetricFogPass> _volumetricFogPass;
};

class HeightTexFetch : public Platform::Behaviour {
public:
    static constexpr int MaxHeightTextureSize = 2048;
    static constexpr const char* kCameraName = "depthCamera";

    static std::shared_ptr<Platform::Texture2D> GetDepth(Platform::Vector3 pos, float orthographicSize,
                                                         float maxDistance, int blurCount, std::int32_t layerMask,
                                                         int texSize, std::shared_ptr<Platform::Shader> depthCopyShader,
                                                         const std::string& savePath);

    std::int32_t layerMask = -1;
    float meterPerPix = 1;
    int blurCount = 1;
    std::shared_ptr<Platform::Texture2D> bakedHeightMap;
};

} // namespace Elvora
