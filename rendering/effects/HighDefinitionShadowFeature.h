// rendering/effects/HighDefinitionShadowFeature.h
//
// HighDefinitionShadowFeature — a separate, tightly fitted shadow map for the casters marked HighDefinitionShadow,
// lit by the light marked HighDefinitionLight, drawn for the main game camera. A hidden orthographic camera
// ("HDShadowCamera", never active, kept across scene loads) is placed along the light around the casters'
// bounds (fitted in world or light space); the casters' "ShadowCaster" pass is drawn into a square 16-bit depth
// map ("_HDShadowMap", side textureSize, re-made and re-published when the size changes), and "_HDShadowVP" with
// its inverse, "_HDShadowParam" (depth bias, normal bias, intensity, 0) and "_HDShadowLightDir" are published.
// "_HD_SHADOW_RECEIVER" is on exactly in frames whose main camera enqueued the pass: it is off at the start of
// every frame and stays off when the main camera gets no pass (no light marker, no light, switched off), so
// receivers never sample a stale or released map. "_HD_SHADOW_CASTER" is on only around the caster draw.
// Biases: texel = F / textureSize with F = 2 / m00 of the device projection for a directional light and
// tan(spot angle / 2) x range for a spot light; x = -DepthBias x texel, y = -NormalBias x texel, both x 2.5 for
// soft shadows. Any other light type logs kUnsupportedLight and gives zero biases.
// BoundHelper — world bounds of renderers (mesh bounds under the object's transform, a skinned renderer's world
// bounds) and the same fitted in the light's rotation. DebugShadow moves its object up and down (a test aid).
// Threads: main thread only; the static caster lists and light instance are not locked.
#pragma once
#include <tuple>

#include "platform/json/JsonFields.h"
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScriptableRenderer.h"

namespace Elvora {

enum class TextureSize : int {
    _32x32 = 32,
    _64x64 = 64,
    _128x128 = 128,
    _256x256 = 256,
    _512x512 = 512,
    _1024x1024 = 1024,
    _2048x2048 = 2048,
    _4096x4096 = 4096
};
enum class BoundsSpace : int { WorldSpace = 0, LightSpace = 1 };

struct HighDefinitionShadowSettings {
    bool EnableHDShadow = true;
    TextureSize textureSize = TextureSize::_512x512;
    std::int32_t layerMask = 0;
    float ShadowIntensity = 1;
    float DepthBias = 1;
    float NormalBias = 1;
    BoundsSpace boundsSpace = BoundsSpace::LightSpace;
    Platform::Vector3 boundsOffset{};
    float boundsSize = 0;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(HighDefinitionShadowSettings, EnableHDShadow),
                               PLATFORM_JSON_FIELD(HighDefinitionShadowSettings, textureSize),
                               PLATFORM_JSON_FIELD(HighDefinitionShadowSettings, layerMask),
                               PLATFORM_JSON_FIELD(HighDefinitionShadowSettings, ShadowIntensity),
                               PLATFORM_JSON_FIELD(HighDefinitionShadowSettings, DepthBias),
                               PLATFORM_JSON_FIELD(HighDefinitionShadowSettings, NormalBias),
                               PLATFORM_JSON_FIELD(HighDefinitionShadowSettings, boundsSpace),
                               PLATFORM_JSON_FIELD(HighDefinitionShadowSettings, boundsSize));
    }
};

using RendererList = std::vector<std::shared_ptr<Platform::Renderer>>;

class BoundHelper {
public:
    static Platform::Bounds BOUNDS(RendererList& renderers);
    // Drops null entries (walking from the last); zero bounds at the origin for an empty list.
    static void calculateBounds(RendererList& renderers, Platform::Bounds& bounds);
    static void ClosestBounds(RendererList& renderers, Platform::Quaternion lightRotation, Platform::Vector3 lightDir,
                              Platform::Vector3& centerWS, float& halfDis, float& size);
    static float GetBoundSize(const Platform::Bounds& bounds) { return bounds.extents.Magnitude(); }
};

class HighDefinitionShadow : public Platform::Behaviour {
public:
    static constexpr const char* kObjectsError = "Objects Error";
    // Every enabled caster component, and the active renderers under all of them (a new list on every change).
    static std::shared_ptr<std::vector<std::shared_ptr<HighDefinitionShadow>>>& objects();
    static std::shared_ptr<RendererList>& childs_renderer();
    static void FindChilds();

    void OnEnable() override;
    void OnDisable() override;

    bool showGizmos = false;
};

class HighDefinitionLight : public Platform::Behaviour {
public:
    // The most recently enabled marker, or none.
    static std::shared_ptr<HighDefinitionLight> _instance();
    void OnEnable() override;
    void OnDisable() override;
    bool enable = true;
};

class HighDefinitionShadowPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* _profilingSampler = "HDShadowPass";
    static constexpr const char* _shaderTagId = "ShadowCaster";
    static constexpr const char* kCameraObject = "HDShadowCamera";
    static constexpr const char* kUnsupportedLight = Platform::PipelineShadows::kUnsupportedShadowLight;
    static constexpr const char* kCasterKeyword = "_HD_SHADOW_CASTER";

    explicit HighDefinitionShadowPass(Platform::RenderPassEvent event);
    void SetUp(const HighDefinitionShadowSettings* settings, bool enable,
               std::shared_ptr<Platform::RenderTexture> targetRT);
    void OnCameraSetup(Platform::CommandBuffer& cmd, Platform::RenderingData& renderingData) override;
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;

    // Places the hidden camera around the casters (see the header).
    void SetCamera();
    Platform::Vector4 CalculateHDShadowParam() const;

    const std::shared_ptr<Platform::Camera>& shadowCamera() const { return camera; }
    const std::shared_ptr<Platform::Light>& light() const { return mainLight; }
    Platform::FilteringSettings _filteringSettings;

private:
    void RenderHDShadow(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd);

    bool enable = false;
    std::shared_ptr<Platform::Light> mainLight;
    std::weak_ptr<HighDefinitionLight> lastLight;
    std::shared_ptr<Platform::RenderTexture> targetRT;
    std::shared_ptr<Platform::SceneObject> cameraObject;
    const HighDefinitionShadowSettings* settings = nullptr;
    std::shared_ptr<Platform::Camera> camera;
    std::shared_ptr<RendererList> renderers;
    Platform::Vector4 _shadowParam{0, 0, 0, 0};
};

class HighDefinitionShadowFeature : public Platform::ScriptableRendererFeature {
public:
    static constexpr const char* kReceiverKeyword = "_HD_SHADOW_RECEIVER";
    static constexpr const char* kShadowMap = "_HDShadowMap";

    ~HighDefinitionShadowFeature() override;
    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;
    void DestroyRes() override;
    void SetActive(bool active) override;

    HighDefinitionShadowSettings settings;
    const std::shared_ptr<Platform::RenderTexture>& shadowMap() const { return targetRT; }
    const std::shared_ptr<HighDefinitionShadowPass>& pass() const { return m_SelfShadowPass; }

private:
    void ReleaseMap();
    void AllocateMap();

    std::shared_ptr<HighDefinitionShadowPass> m_SelfShadowPass;
    std::shared_ptr<Platform::RenderTexture> targetRT;
    int size = 0;
    Platform::FrameKeywordReset m_frameKeywords;
};

class DebugShadow : public Platform::Behaviour {
public:
    void Update() override;
};

} // namespace Elvora
