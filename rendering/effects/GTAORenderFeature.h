// rendering/effects/GTAORenderFeature.h
//
// GTAORenderFeature — ground-truth ambient occlusion for the frame's main game camera only. The pass reads the
// depth (or depth-normals) pre-pass, draws the occlusion at ScreenScale of the camera target (and of the
// dynamic-resolution factors for a target that follows them), blurs it horizontally then vertically, blends it
// over time with a per-camera pair of history textures, and publishes "_ScreenSpaceOcclusionTexture",
// "_AmbientOcclusionParam" and "_GTAOGlobalScale"; "_SCREEN_SPACE_OCCLUSION" is on while opaques may sample it
// and off after the frame. The sample pattern turns through 60, 300, 180, 240, 120, 0 degrees and offsets 0,
// 0.5, 0.25, 0.75 (period 24 frames). Postprocess mode runs before the transparents, switches the keyword off
// after the pass and multiplies the occlusion into the camera colour (OpaqueBlit). A history pair is replaced
// when the size changes and is dropped, with the material, when the camera's object is disabled.
// With NeedBentNormal the occlusion and bent-normal targets are drawn together (one multi-target draw) before
// the blurs read them.
// Errors: no shader logs kMissingMaterial every frame and draws nothing; an out-of-range Source or
// normalQuality is logged as an exception for that frame, which then gets no occlusion.
// Threads: main thread only.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "platform/json/JsonFields.h"
#include "platform/render/Material.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"
#include "rendering/effects/PerCameraDataManager.h"

namespace Elvota::GTAO {

enum class DepthSource : int { Depth = 0, DepthNormals = 1 };
enum class NormalQuality : int { Low = 0, Medium = 1, High = 2 };
enum class GTAOMode : int { Normal = 0, Postprocess = 1 };

template <class PerCameraData> using PerCameraDataManager = Elvora::PerCameraDataManager<PerCameraData>;
using Platform::CameraEventHelper;

struct GTAOSettings {
    std::shared_ptr<Platform::Shader> s;
    DepthSource Source = DepthSource::Depth;
    NormalQuality normalQuality = NormalQuality::Medium;
    int DirSampler = 2;
    int SliceSampler = 2;
    float Radius = 2.5f;
    float Power = 2.5f;
    bool MultiBounce = false;
    bool NeedBentNormal = false;
    float ScreenScale = 1;
    float Sharpeness = 0.25f;
    float TemporalScale = 1;
    float TemporalResponse = 1;
    GTAOMode mode = GTAOMode::Normal;
    float GTAOScale = 1;

    static constexpr auto Fields() {
        return std::make_tuple(
            PLATFORM_JSON_FIELD(GTAOSettings, Source), PLATFORM_JSON_FIELD(GTAOSettings, normalQuality),
            PLATFORM_JSON_FIELD(GTAOSettings, DirSampler), PLATFORM_JSON_FIELD(GTAOSettings, SliceSampler),
            PLATFORM_JSON_FIELD(GTAOSettings, Radius), PLATFORM_JSON_FIELD(GTAOSettings, Power),
            PLATFORM_JSON_FIELD(GTAOSettings, MultiBounce), PLATFORM_JSON_FIELD(GTAOSettings, NeedBentNormal),
            PLATFORM_JSON_FIELD(GTAOSettings, ScreenScale), PLATFORM_JSON_FIELD(GTAOSettings, Sharpeness),
            PLATFORM_JSON_FIELD(GTAOSettings, TemporalScale), PLATFORM_JSON_FIELD(GTAOSettings, TemporalResponse),
            PLATFORM_JSON_FIELD(GTAOSettings, mode), PLATFORM_JSON_FIELD(GTAOSettings, GTAOScale));
    }
};

class GTAOPass : public Platform::ScriptableRenderPass {
public:
    enum class ShaderPasses : int { AO = 0, BlurHorizontal = 1, BlurVertical = 2, TemporalFilter = 3, OpaqueBlit = 4 };
    enum class SSAOProfileId : int { GTAO = 10000 };

    static constexpr const char* kMissingMaterial = "{0}.Execute(): Missing material. {1} render pass will not "
                                                    "execute. Check for missing reference in the renderer resources.";
    static constexpr const char* kCommandListName = "GroundTruthAmbientOcclusion Pass";
    static constexpr const char* kKeyword = "_SCREEN_SPACE_OCCLUSION";
    static constexpr const char* kMultiBounceKeyword = "_SCREEN_SPACE_OCCLUSION_GTAO_MB";
    static constexpr std::array<float, 6> kTemporalRotations{60, 300, 180, 240, 120, 0};
    static constexpr std::array<float, 4> kSpatialOffsets{0, 0.5f, 0.25f, 0.75f};
    static constexpr std::array<const char*, 2> kHistoryNames{"AOPhingPhongTex1", "AOPhingPhongTex2"};

    struct PerCameraData {
        std::array<std::shared_ptr<Platform::RenderTexture>, 2> phingphongRT;
        int index = 0;
        int m_sampleStep = 0;
        std::shared_ptr<Platform::Material> material;
        // Returns the history and destroys the material (a record's material is its own).
        void Dispose();
    };

    GTAOPass();
    ~GTAOPass() override { Dispose(); }

    // Requests the pre-pass of `Source` and takes the event of `mode`; false for no settings. A Source other
    // than Depth or DepthNormals throws std::out_of_range.
    bool Setup(const GTAOSettings* settings);
    void OnCameraSetup(Platform::CommandBuffer& cmd, Platform::RenderingData& renderingData) override;
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
    void FrameCleanup(Platform::CommandBuffer* cmd) override;
    // Drops every per-camera record and switches both global keywords off.
    void Dispose();

    const PerCameraDataManager<PerCameraData>& perCameraData() const { return _perCameraDataManager; }
    const Platform::RenderTextureDescriptor& descriptor() const { return m_Descriptor; }

    static int AOTextureId();
    static int BentNormalTextureId();
    static int GTAOTextureId();

private:
    void PrepareMaterial(Platform::Material& material, const Platform::Camera& camera) const;

    std::array<Platform::RenderTargetIdentifier, 2> m_GTAOAOBentNoramlTargets;
    Platform::RenderTextureDescriptor m_Descriptor;
    PerCameraDataManager<PerCameraData> _perCameraDataManager;
    std::string profilerTag;
    const GTAOSettings* m_settings = nullptr;
};

class GTAORenderFeature : public Platform::ScriptableRendererFeature {
public:
    ~GTAORenderFeature() override;
    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;
    void DestroyRes() override;
    // true: Postprocess, false: Normal; seen at the next set-up.
    void Switch(bool enable);

    GTAOSettings& settings() { return *gTAOSettings; }
    const std::shared_ptr<GTAOPass>& pass() const { return m_ScriptablePass; }

private:
    std::shared_ptr<GTAOPass> m_ScriptablePass;
    std::unique_ptr<GTAOSettings> gTAOSettings = std::make_unique<GTAOSettings>();
    Platform::FrameKeywordReset m_frameKeywords;
};

} // namespace Elvota::GTAO
