// engine/render-features/TerrainBlendingFeature.h
//
// TerrainBlendingFeature — draws the terrain a second time, before the opaque objects, into offscreen albedo,
// normal and depth targets of the camera size shifted right by the settings' downsample level (at least one
// texel), and publishes them as "_TerrainAlbedo", "_TerrainNormal", "_TerrainDepth" with "_BlendDistance". Only
// the main game camera and the scene view get the pass. The grade Low (below 1) makes no normal target and
// leaves "_TerrainNormal" as it was. SetActive logs "Enable TerrainBlending True|False" and switches the global
// keyword "_TERRAIN_BLENDING" with the state. SwitchQuality: above 2 → Low with level 2; 0..2 → level 2 - grade;
// negative → stored as given, level unchanged. The settings object is shared with the pass, so a change shows
// at the next frame's set-up. TerrainBlendingVPMatrix keeps a top-down orthographic view around its position.
// Threads: main thread only.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/ScriptableRenderer.h"

namespace Elvora {

enum class TerrainBlendingGrade : int { Low = 0, Medium = 1, High = 2 };

struct TerrainBlendingSettings {
    std::string passTag = "Terrain Blending";
    Platform::RenderPassEvent Event = Platform::RenderPassEvent::BeforeRenderingOpaques;
    float blendDistance = 30;
    int downsampleLevel = 1;
    TerrainBlendingGrade qualityGrade = TerrainBlendingGrade::Medium;
};

class TerrainBlendingPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* m_ProfilerTag = "Terrain Blending Pass";
    static constexpr const char* m_ShaderTagId = "TerrainBlending";
    static constexpr const char* kKeyword = "_TERRAIN_BLENDING";

    explicit TerrainBlendingPass(std::shared_ptr<TerrainBlendingSettings> settings);
    void Setup(std::shared_ptr<TerrainBlendingSettings> settings) { m_settings = std::move(settings); }
    const std::shared_ptr<TerrainBlendingSettings>& settings() const { return m_settings; }

    void OnCameraSetup(Platform::CommandBuffer& cmd, Platform::RenderingData& renderingData) override;
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
    void FrameCleanup(Platform::CommandBuffer* cmd) override;

    static int m_DiffuseID();
    static int m_NormalID();
    static int m_DepthID();

    Platform::FilteringSettings m_FilteringSettings;

private:
    bool WithNormal() const { return static_cast<int>(m_settings->qualityGrade) > 0; }
    std::shared_ptr<TerrainBlendingSettings> m_settings;
};

class TerrainBlendingFeature : public Platform::ScriptableRendererFeature {
public:
    static constexpr const char* kEnableLog = "Enable TerrainBlending ";

    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;
    void SetActive(bool active) override;
    void SwitchQuality(int qualityGrade);

    const std::shared_ptr<TerrainBlendingSettings>& settings() const { return _settings; }
    const std::shared_ptr<TerrainBlendingPass>& pass() const { return m_TerrainBlendingPass; }

private:
    std::shared_ptr<TerrainBlendingPass> m_TerrainBlendingPass;
    std::shared_ptr<TerrainBlendingSettings> _settings = std::make_shared<TerrainBlendingSettings>();
};

// Plain record of an orthographic frustum.
struct FrustumData {
    Platform::Vector3 lightPosWS{}, right{}, up{}, forward{}, frusCenterPosWS{};
    float orthoWidth = 0, orthoHeight = 0, near = 0, far = 0;
    void UpdateData(Platform::Vector3 f, Platform::Vector3 r, Platform::Vector3 u, float width, float height, float n,
                    float fa, Platform::Vector3 lightPos, Platform::Vector3 centre) {
        forward = f;
        right = r;
        up = u;
        orthoWidth = width;
        orthoHeight = height;
        near = n;
        far = fa;
        lightPosWS = lightPos;
        frusCenterPosWS = centre;
    }
};

class TerrainBlendingVPMatrix : public Platform::Behaviour {
public:
    static std::shared_ptr<TerrainBlendingVPMatrix> GetInstance();
    Platform::Matrix4x4 GetMatrixVP() const { return vMatrix; }
    Platform::Rect GetViewPort() const { return ViewPortRect; }
    void UpdateMatrix() {}

    void Awake() override;
    void Update() override;

    float maxTerrainHeight = 15;
    float m_ZSize = 50;
    float m_HalfSize = 128;
    float axislength = 10;
    Platform::Vector3 forward{};
    Platform::Vector3 cameraPosition{};
    Platform::Rect ViewPortRect{0, 0, 1, 1};
    Platform::Matrix4x4 vMatrix = Platform::Matrix4x4::Identity();
    Platform::Matrix4x4 pMatrix = Platform::Matrix4x4::Identity();
    std::array<Platform::Vector3, 8> m_Points{};
    Platform::Vector3 m_Extents{};
    std::array<Platform::Vector3, 3> m_Axis{};
    std::array<Platform::Vector3, 3> m_AxisExts{};
    FrustumData m_FrustumData;
};

} // namespace Elvora
