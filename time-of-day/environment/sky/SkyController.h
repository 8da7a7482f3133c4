// time-of-day/environment/sky/SkyController.h
//
// The sky. SkyComponent with SkyController drives the scene's skybox material (captured at Init): an authored
// cubemap that cross-fades between two cubemaps ("SKYBOX_CUBEMAP_INTERP" while the fade runs, "SKYBOX_CUBEMAP_ON"
// once it is done), a second cubemap blended over it ("BLEND_SKYBOX_ON"), exposure, tint, mask and a three-key
// vertical gradient. Every value is a property of that material, written change-only with its own cache; the
// global keywords "_QUALITY_GRADE_LOW" and "_QUALITY_GRADE_MEDIUM" force the authored and the blended cubemap
// paths. A gradient without exactly three colour keys logs its line and stops that application after the mask;
// End writes "_SkyExposure" 0 through its cache, so the next Apply writes the profile's exposure again.
// SkyConfig (global namespace) is the older scene-level sky: height fog or single-scattering fog written straight
// into global shader values, one live instance at a time.
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "time-of-day/environment/ComponentControllerBase.h"

namespace Elvora {

class SkyComponent : public VolumeComponent {
public:
    SkyComponent() { SetDisplayName("SkyComponent"); }
    int EnumIndex() const override { return static_cast<int>(ComponentEnum::SkyComponent); }
    void ResetToDefault() override;

    BoolParameter enableArtificialSkyboxMap{false, true};
    FloatParameter artificialRotation{0, true};
    FloatParameter rotationSpeed{0, true};
    ColorParameter artificialColor{Platform::Color::White(), true};
    TextureLerpParameter artificialSkyboxMap{nullptr, true};
    BoolParameter enableBlendSkyboxMap{false, true};
    TextureParameter blendSkyboxMap{nullptr, true};
    ColorParameter blendSkyBoxMapColor{Platform::Color::White(), true};
    GradientParameter skyGradient{std::make_shared<CachedGradient>(), true};
    FloatParameter skyExposure{1, true};
    ColorParameter skyTint{Platform::Color::White(), true};
    FloatParameter skyMaskIntenstiy{0.5f, true};

    // Shared by every sky component; empty (all zero) until first used.
    static std::shared_ptr<std::vector<Platform::GradientColorKey>> color3Keys, color2Keys;
    static std::shared_ptr<std::vector<Platform::GradientAlphaKey>> alpha3Keys, alpha2Keys;
};

class SkyController : public ComponentControllerBase {
public:
    static constexpr const char* kNoComponent = "SkyComponent is null";
    static constexpr const char* kNoSkybox = "SkyboxMat is null";
    static constexpr const char* kBadGradient = "Sky Gradient Doesn't Have Three Control Points!";
    static constexpr const char* kCubemapOn = "SKYBOX_CUBEMAP_ON";
    static constexpr const char* kCubemapInterp = "SKYBOX_CUBEMAP_INTERP";
    static constexpr const char* kBlendOn = "BLEND_SKYBOX_ON";

    void Init() override;
    void Begin() override {}
    void End() override;
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;

    std::shared_ptr<Platform::Material> skyboxMat;

private:
    static constexpr Platform::Color kZero{0, 0, 0, 0};
    Platform::Color _cachedArtificialColor = kZero;
    std::shared_ptr<Platform::Texture> _cachedArtificialSkyboxMap, _cachedArtificialSkyboxMapFrom;
    float _cachedInterp = 0;
    std::shared_ptr<Platform::Texture> _cachedBlendSkyboxMap;
    Platform::Color _cachedBlendSkyBoxMapColor = kZero;
    float _cachedSkyRotation = 0, _cachedSkyRotationSpeed = 0, _cachedSkyExposure = 0;
    Platform::Color _cachedSkyTint = kZero;
    float _cachedSkyMaskIntenstiy = 0;
    Platform::Color _cachedBottomColor = kZero, _cachedMiddleColor = kZero, _cachedTopColor = kZero;
    float _cachedMiddleTime = 0, _cachedTopTime = 0;
};

} // namespace Elvora

class SkyConfig : public Platform::Behaviour {
public:
    enum class Mode : std::int32_t { HeightFog = 0, ScatteringFog = 1 };
    static constexpr const char* kNoMainLight = "ApplySkyConfig encounter error: mainLight is null.";
    static constexpr const char* kOffsetLine =
        "SetHeightFogOffsetDistance. startDistance: {0}, offsetDistance: {1}, finalDistance: {2}";
    static constexpr Platform::Color defaultFogColor{0.5f, 0.5f, 0.5f, 1};

    Mode SkyMode() const { return mode; }
    void SetSkyMode(Mode value);
    std::shared_ptr<Platform::Light> MainLight() const { return mainLight; }
    void SetMainLight(std::shared_ptr<Platform::Light> value);
    static std::shared_ptr<SkyConfig> Instance();

    void ApplySkyConfig();
    // Without a main light: the brightest directional light of the scene (the first of equals).
    void InitSkyConfig();
    void ResetRuntimeParam() { fogOffsetDistance = 0; }
    // Only in height-fog mode and for an offset not approximately the stored one: stores it, re-applies and logs.
    static void SetHeightFogOffsetDistance(float offset);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    Mode mode = Mode::HeightFog;
    std::shared_ptr<Platform::Light> mainLight;
    float sunDiskIntensity = 3, mainLightIntensity = 1;
    Platform::Color mainLightColor = Platform::Color::White();
    Platform::Quaternion mainLightDirection, sunDiskDirection;
    Platform::Color sunColor = Platform::Color::White();
    float exposure = 1, nightIntensity = 1.5f, rayleigh = 1, mie = 1, scattering = 1;
    Platform::Color rayleighColor = Platform::Color::White(), mieColor = Platform::Color::White();
    float fogDistance = 5000, fogBlend = 0.25f, fogDensity = 1, heightFogBlend = 0.25f, heightFogDistance = 500,
          heightFogStart = 0, heightFogEnd = 753, heightFogDensity = 0.65f;
    float fogStartDistance = 0, distanceFogDensity = 0.1f, heightFogFallOff = 7;
    Platform::Color distanceFogColor = defaultFogColor, heightFogColor = defaultFogColor, sunFogColor = defaultFogColor;
    float fogOffsetDistance = 0;
};
