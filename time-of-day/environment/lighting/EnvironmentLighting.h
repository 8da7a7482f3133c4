// time-of-day/environment/lighting/EnvironmentLighting.h
//
// The ambient lighting and fog of the environment: EnvironmentComponent with EnvironmentController (the scene's
// trilight ambient colours, spherical-harmonics ambient for the world and for characters, reflection cubemap,
// baked-lighting factors, fill light, day/night level), FogComponent with FogController (linear fog) and
// BilinearFogComponent with BilinearFogController (distance fog between two colours and two height falloffs).
// Each controller writes its global names only when a value changed (ComponentControllerUtility); the SH vectors
// go out whenever any of the six ambient colours changed, and only then. End restores: the environment controller
// puts back the scene's ambient colours found at Init and writes "_DayNightLevel" 0; the fog controllers switch
// their keyword off and zero the caches their next Apply must write again.
// EnvironmentController's FillLightCloseUpWeight and BilinearFogController's VolumetricFogEnable are class-wide
// switches of the game and the quality settings.
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/LightmapSettings.h"
#include "platform/render/Material.h"
#include "time-of-day/environment/ComponentControllerBase.h"
#include "time-of-day/environment/ComponentControllerUtility.h"
#include "time-of-day/environment/lighting/SHTools.h"

namespace Elvora {

class EnvironmentComponent : public VolumeComponent {
public:
    static constexpr Platform::Color kAmbient{0.28f, 0.47f, 0.75f, 1};
    EnvironmentComponent() { SetDisplayName("EnvironmentComponent"); }
    int EnumIndex() const override { return static_cast<int>(ComponentEnum::EnvironmentComponent); }
    void ResetToDefault() override;

    FloatParameter dayNightLevel{1, true};
    ColorParameter ambientSkyColor{kAmbient, true}, ambientEquatorColor{kAmbient, true},
        ambientGroundColor{kAmbient, true};
    ColorParameter ambientRoleSkyColor{kAmbient, true}, ambientRoleEquatorColor{kAmbient, true},
        ambientRoleGroundColor{kAmbient, true};
    CubemapParameter reflection{nullptr, true};
    FloatParameter reflectionIntensity{1, true};
    FloatParameter bakeSpecularIntensity{0.1f, true};
    FloatParameter bakeMainIndirectIntensity{1, true};
    FloatParameter bakeSkyOcclusion{1, true};
    FloatParameter shadowIntensity{1, true};
    FloatParameter fillLightStrength{0, true};
    QuaternionParameter fillLightDirectionOffset{Platform::Quaternion::Identity(), true};
    FloatParameter fillLightStrengthCloseUp{1, true};
    QuaternionParameter fillLightDirectionOffsetCloseUp{DefaultCloseUpOffset(), true};
    ColorParameter fillLightDarkSideColor{Platform::Color::Black(), true},
        fillLightBrightSideColor{Platform::Color::Black(), true};
    TextureParameter roleReflection{nullptr, true};
    FloatParameter roleReflectionIntensity{1, true};
    FloatParameter indoor{0, true};

    // 330 degrees (5.7595863 rad) about the vertical axis.
    static Platform::Quaternion DefaultCloseUpOffset() { return Platform::Quaternion::AngleAxis(330, {0, 1, 0}); }
};

class FogComponent : public VolumeComponent {
public:
    FogComponent() { SetDisplayName("FogComponent"); }
    int EnumIndex() const override { return static_cast<int>(ComponentEnum::FogComponent); }
    void ResetToDefault() override;

    FloatParameter start{0, true};
    FloatParameter end{100, true};
    FloatParameter density{1, true};
    ColorParameter color{Platform::Color::White(), true};
};

class BilinearFogComponent : public VolumeComponent {
public:
    static constexpr Platform::Color defaultFogColor{0.5f, 0.5f, 0.5f, 1};
    BilinearFogComponent() { SetDisplayName("BilinearFogComponent"); }
    int EnumIndex() const override { return static_cast<int>(ComponentEnum::BilinearFogComponent); }
    void ResetToDefault() override;

    ColorParameter firstDistanceColor{defaultFogColor, true}, secondDistanceColor{defaultFogColor, true},
        sunFogColor{defaultFogColor, true};
    FloatParameter colorChangeDistance{100, true};
    FloatParameter colorChangeInterval{100, true};
    FloatParameter fogStartDistance{0, true};
    FloatParameter distanceDensity{1, true};
    FloatParameter densityRate{2, true};
    FloatParameter heightStart{0, true};
    FloatParameter heightFallOff{7, true};
    FloatParameter farHeightStart{0, true};
    FloatParameter farHeightFallOff{7, true};
    FloatParameter heightChangeDistance{0, true};
    FloatParameter heightChangeInterval{0, true};
    FloatParameter skyboxHeightFogDistance{3000, true};
};

class EnvironmentController : public ComponentControllerBase {
public:
    static constexpr const char* kKeyword = "_ENVIRONMENT_ON";
    static float FillLightCloseUpWeight;
    static SHTools::ShaderVectors normalizedSHCoefficients;

    void Init() override;
    void Begin() override;
    void End() override;
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;

    void CalculateSH(Platform::Color roleSky, Platform::Color roleEquator, Platform::Color roleGround);
    void RevertSettings();
    static void ApplySpecialMaterials(const EnvironmentComponent& component,
                                      const std::vector<std::shared_ptr<Platform::Material>>& materials);
    // Fills the missing colour and direction maps of every entry with the engine's black texture.
    static void SetLightmapDatas(std::vector<Platform::LightmapData>* dayDatas,
                                 std::vector<Platform::LightmapData>* nightDatas);
    // "_IndirectSpecularFactor" for a day/night level.
    static float IndirectSpecularFactor(float dayNightLevel);

    float defaultDayNightLevel = 0;

private:
    static constexpr Platform::Color kZero{0, 0, 0, 0};
    Platform::Color _defaultSky, _defaultEquator, _defaultGround;
    float _cachedDayNightLevel = 0;
    Platform::Color _cachedRoleSky = kZero, _cachedRoleEquator = kZero, _cachedRoleGround = kZero;
    float _cachedIndirectSpecularFactor = 0;
    std::shared_ptr<Platform::Cubemap> _cachedReflection;
    float _cachedReflectionIntensity = 0;
    float _cachedBakeSpecularIntensity = 0, _cachedBakeMainIndirectIntensity = 0, _cachedBakeSkyOcclusion = 0,
          _cachedShadowIntensity = 0;
    float _cachedFillLightStrength = 0;
    Platform::Matrix4x4 _cachedFillLightMatrix = Platform::Matrix4x4::Zero();
    Platform::Color _cachedFillLightDarkSideColor = kZero, _cachedFillLightBrightSideColor = kZero;
    std::shared_ptr<Platform::Texture> _cachedRoleReflection;
    float _cachedRoleReflectionIntensity = 0, _cachedIndoor = 0;
    // Kept between applications: the linear forms of the scene's and the characters' ambient colours, and the
    // fill light's rotation with its inverse, each worked out again only when what it comes from changes.
    SHTools::LinearTrilight _sceneLinear, _roleLinear;
    struct FillLightRotation {
        Platform::Quaternion from, to;
        float weight;
    };
    FillLightRotation _fillLightFrom{};
    Platform::Quaternion _fillLightRotation{};
    bool _fillLightRotationValid = false;
    ComponentControllerUtility::InverseRotationCache _fillLightMatrix;
};

class FogController : public ComponentControllerBase {
public:
    static constexpr const char* kKeyword = "LINEAR_FOG";
    static constexpr const char* kNoComponent = "FogComponent is null";
    void Init() override {}
    void Begin() override;
    void End() override;
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;

private:
    float _cachedStart = 0, _cachedEnd = 0, _cachedDensity = 0;
    Platform::Color _cachedColor{0, 0, 0, 0};
};

class BilinearFogController : public ComponentControllerBase {
public:
    static constexpr const char* kKeyword = "_ENABLE_BILINEAR_FOG";
    static constexpr const char* kNoComponent = "BilinearFogComponent is null";
    static constexpr float DistanceMultiplier = 0.0033333334f;
    static bool VolumetricFogEnable;
    void Init() override {}
    void Begin() override;
    void End() override;
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;

private:
    float _cachedColorChangeDistance = 0, _cachedColorChangeInterval = 0;
    Platform::Color _cachedFirstFogColor{0, 0, 0, 0}, _cachedSecondFogColor{0, 0, 0, 0}, _cachedSunFogColor{0, 0, 0, 0};
    float _cachedFogStart = 0, _cachedDensity = 0, _cachedHeightStart = 0, _cachedHeightFallOff = 0;
    float _cachedSkyboxHeightFogDistance = 0;
    Platform::Vector4 _cachedFogInfo2{};
};

} // namespace Elvora
