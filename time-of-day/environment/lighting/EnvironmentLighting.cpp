/*
 * Carries the values of the environment and fog components to the render settings and the global
 * shader properties. For the ambient light, Init must come first, since it records the colours
 * that End gives back; each Apply then compares the component with the scene or with cached values
 * and sends on what differs. The spherical harmonics follow from the six ambient colours and pass
 * through one static array that ApplySpecialMaterials also fills. The two fog controllers share
 * one table of property ids and pack several floats into one vector, so a change in one of them
 * sends the whole vector again.
 */
#include "time-of-day/environment/lighting/EnvironmentLighting.h"

#include <cmath>
#include <cstring>

#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/render/Texture2D.h"
#include "time-of-day/environment/ComponentControllerUtility.h"

namespace Elvora {

using Platform::Color;
using Platform::RenderSettings;
using Platform::Shader;
using Platform::ShaderGlobals;
using U = ComponentControllerUtility;

namespace {
// Compares the squared distance over all four channels with a squared threshold, which spares the
// square root; a change in alpha alone can count. A NaN channel makes the comparison false, so
// such a colour is taken as unchanged.
bool ColorDiffers(Color a, Color b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da >= ComponentControllerUtility::kSqrThreshold;
}

// Resolves the property names to ids once, so that the per-frame code in Apply handles integers
// only.
struct EnvironmentIds {
    int dayNightLevel = Shader::PropertyToID("_DayNightLevel");
    int indirectSpecularFactor = Shader::PropertyToID("_IndirectSpecularFactor");
    int bakeSpecularIntensity = Shader::PropertyToID("_BakeSpecularIntensity");
    int bakeMainIndirectIntensity = Shader::PropertyToID("_BakeMainIndirectIntensity");
    int bakeSkyOcclusion = Shader::PropertyToID("_BakeSkyOcclusion");
    int shadowIntensity = Shader::PropertyToID("_ElvoraShadowIntensity");
    int fillLightStrength = Shader::PropertyToID("_FillLightStrength");
    int fillLightMatrix = Shader::PropertyToID("_FillLightMatrix");
    int fillLightDarkSideColor = Shader::PropertyToID("_FillLightDarkSideColor");
    int fillLightBrightSideColor = Shader::PropertyToID("_FillLightBrightSideColor");
    int roleSpecCube = Shader::PropertyToID("_Role_SpecCube0");
    int roleReflectionIntensity = Shader::PropertyToID("_RoleReflectionIntensity");
    int indoor = Shader::PropertyToID("_Indoor");
    // Position i in both lists must name the same quantity as position i of the vectors from
    // GetShaderConstantsFromNormalizedSH, because the upload loops pair them by index. For example
    // sh[3] is "skylight_SHBr" and roleSh[6] is "skylight_Role_SHC". Reordering kNames would send
    // coefficients to the wrong property.
    std::array<int, 7> sh{}, roleSh{};
    EnvironmentIds() {
        static constexpr const char* kNames[7] = {"SHAr", "SHAg", "SHAb", "SHBr", "SHBg", "SHBb", "SHC"};
        for (std::size_t i = 0; i < 7; ++i) {
            sh[i] = Shader::PropertyToID(std::string("skylight_") + kNames[i]);
            roleSh[i] = Shader::PropertyToID(std::string("skylight_Role_") + kNames[i]);
        }
    }
};
// The table is built on the first call, not during static initialisation, so no property id is
// requested before the program is running.
const EnvironmentIds& EnvIds() {
    static const EnvironmentIds ids;
    return ids;
}

// Quaternion::Slerp, without its trigonometry at the weights 0 and 1 (the fill light's usual ones): there its
// weights come out as exactly (1, 0) and (0, 1) on either of its paths, so this is the same to the bit.
Platform::Quaternion SlerpOf(Platform::Quaternion a, Platform::Quaternion b, float t) {
    // Weights strictly between 0 and 1 need the real interpolation; what follows handles the two
    // end points only.
    if (t != 0 && t != 1)
        return Platform::Quaternion::Slerp(a, b, t);
    // A quaternion and its negative are the same rotation. Flipping b when the dot product is
    // negative keeps the sign that the shorter arc would give, so at weight 1 the result may be
    // -b.
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0)
        b = {-b.x, -b.y, -b.z, -b.w};
    const float wa = 1 - t, wb = t;
    const Platform::Quaternion q{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
    // The result is brought to unit length even at the end points, since the inputs may not be
    // normalised. A zero quaternion has no direction to scale and becomes the identity instead of
    // a division by zero.
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return n > 0 ? Platform::Quaternion{q.x / n, q.y / n, q.z / n, q.w / n} : Platform::Quaternion::Identity();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

void EnvironmentComponent::ResetToDefault() {
    dayNightLevel.SetValue(1);
    // With the same colour in sky, equator and ground, a reset component has no vertical gradient,
    // neither for the scene nor for the characters.
    for (auto* c : {&ambientSkyColor, &ambientEquatorColor, &ambientGroundColor, &ambientRoleSkyColor,
                    &ambientRoleEquatorColor, &ambientRoleGroundColor})
        c->SetValue(kAmbient);
    reflection.SetValue(nullptr);
    reflectionIntensity.SetValue(1);
    bakeSpecularIntensity.SetValue(0.1f);
    bakeMainIndirectIntensity.SetValue(1);
    bakeSkyOcclusion.SetValue(1);
    shadowIntensity.SetValue(1);
    fillLightStrength.SetValue(0);
    fillLightDirectionOffset.SetValue(Platform::Quaternion::Identity());
    fillLightStrengthCloseUp.SetValue(1);
    // Takes its value from the same function as the field's initialiser, so the two cannot drift
    // apart.
    fillLightDirectionOffsetCloseUp.SetValue(DefaultCloseUpOffset());
    fillLightDarkSideColor.SetValue(Color::Black());
    fillLightBrightSideColor.SetValue(Color::Black());
    roleReflection.SetValue(nullptr);
    roleReflectionIntensity.SetValue(1);
    indoor.SetValue(0);
}

void FogComponent::ResetToDefault() {
    start.SetValue(0);
    end.SetValue(100);
    density.SetValue(1);
    color.SetValue(Color::White());
}

void BilinearFogComponent::ResetToDefault() {
    firstDistanceColor.SetValue(defaultFogColor);
    secondDistanceColor.SetValue(defaultFogColor);
    sunFogColor.SetValue(defaultFogColor);
    colorChangeDistance.SetValue(100);
    colorChangeInterval.SetValue(100);
    fogStartDistance.SetValue(0);
    distanceDensity.SetValue(0.1f);
    densityRate.SetValue(2);
    heightStart.SetValue(0);
    heightFallOff.SetValue(7);
    farHeightStart.SetValue(0);
    farHeightFallOff.SetValue(0);
    heightChangeDistance.SetValue(0);
    heightChangeInterval.SetValue(0);
    skyboxHeightFogDistance.SetValue(3000);
}

// ---------------------------------------------------------------------------------------------------------------

float EnvironmentController::FillLightCloseUpWeight = 0;
// Shared scratch space as well as a public result: after CalculateSH or ApplySpecialMaterials it
// holds the character vectors, not those of the scene.
SHTools::ShaderVectors EnvironmentController::normalizedSHCoefficients{};
bool BilinearFogController::VolumetricFogEnable = true;

namespace {
// The constant exists for the side effect of its initialiser, which registers the reset during
// static initialisation. The SH array is not reset, because the methods here fill it before they
// read it.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::TimeOfDay, "EnvironmentLighting", [] {
        EnvironmentController::FillLightCloseUpWeight = 0;
        BilinearFogController::VolumetricFogEnable = true;
    });
} // namespace

// Must run before the first Apply, which overwrites the very colours recorded here. A later call
// would record whatever ambient colours are set at that moment as the ones to restore.
void EnvironmentController::Init() {
    RenderSettings::SetAmbientMode(Platform::AmbientMode::Trilight);
    const auto& scene = RenderSettings::Current();
    _defaultSky = scene.ambientSkyColor;
    _defaultEquator = scene.ambientEquatorColor;
    _defaultGround = scene.ambientGroundColor;
}

void EnvironmentController::Begin() {
    ShaderGlobals::EnableKeyword(kKeyword);
}

void EnvironmentController::End() {
    ShaderGlobals::DisableKeyword(kKeyword);
    RevertSettings();
}

// Only the three scene colours and the day/night level go back. The other globals keep their last
// values and their caches stay with them; clearing one of those caches here would make it disagree
// with the value last sent.
void EnvironmentController::RevertSettings() {
    RenderSettings::SetAmbientSkyColor(_defaultSky);
    RenderSettings::SetAmbientEquatorColor(_defaultEquator);
    RenderSettings::SetAmbientGroundColor(_defaultGround);
    // Goes through the cached setter so that _cachedDayNightLevel follows the restored value and
    // the next Apply compares against what was really sent.
    U::SetShaderFloat(EnvIds().dayNightLevel, defaultDayNightLevel, _cachedDayNightLevel);
}

// The factor is 1 except for a dip over levels above 0.4 up to and including 0.5, where it falls
// linearly: just above 0.4 it is about 1, at 0.45 it is 3.8 - 3.15 = 0.65, and at 0.5 it is 0.3.
// Just above 0.5 it jumps back to 1.
float EnvironmentController::IndirectSpecularFactor(float d) {
    if (d > 0.5f)
        return 1;
    if (d > 0.4f)
        return 3.8f - 7 * d;
    return 1;
}

void EnvironmentController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    auto* env = FirstComponentAs<EnvironmentComponent>(components);
    // Without an environment component nothing is touched and nothing is logged, whereas the fog
    // controllers report the same case as an error.
    if (!env)
        return;
    const auto& ids = EnvIds();
    // Set on every application and not just at Init, so the three colours below still apply if the
    // ambient mode was changed in between.
    RenderSettings::SetAmbientMode(Platform::AmbientMode::Trilight);
    U::SetShaderFloat(ids.dayNightLevel, env->dayNightLevel.value(), _cachedDayNightLevel);

    // The scene colours are compared with the render settings themselves, so a change made there
    // by other code is noticed. The character colours have no place in the render settings and are
    // compared with private caches. In both cases the reference is the last accepted value, so
    // small steps below the threshold add up until they are sent.
    bool lightingChanged = false;
    const auto& scene = RenderSettings::Current();
    if (ColorDiffers(env->ambientSkyColor.value(), scene.ambientSkyColor)) {
        RenderSettings::SetAmbientSkyColor(env->ambientSkyColor.value());
        lightingChanged = true;
    }
    if (ColorDiffers(env->ambientEquatorColor.value(), scene.ambientEquatorColor)) {
        RenderSettings::SetAmbientEquatorColor(env->ambientEquatorColor.value());
        lightingChanged = true;
    }
    if (ColorDiffers(env->ambientGroundColor.value(), scene.ambientGroundColor)) {
        RenderSettings::SetAmbientGroundColor(env->ambientGroundColor.value());
        lightingChanged = true;
    }
    if (ColorDiffers(env->ambientRoleSkyColor.value(), _cachedRoleSky)) {
        _cachedRoleSky = env->ambientRoleSkyColor.value();
        lightingChanged = true;
    }
    if (ColorDiffers(env->ambientRoleEquatorColor.value(), _cachedRoleEquator)) {
        _cachedRoleEquator = env->ambientRoleEquatorColor.value();
        lightingChanged = true;
    }
    if (ColorDiffers(env->ambientRoleGroundColor.value(), _cachedRoleGround)) {
        _cachedRoleGround = env->ambientRoleGroundColor.value();
        lightingChanged = true;
    }
    // Has to follow the setters above: only the character colours are passed in, and the scene's
    // are not. One changed colour is enough to work out both probes again.
    if (lightingChanged)
        CalculateSH(_cachedRoleSky, _cachedRoleEquator, _cachedRoleGround);

    // A missing or destroyed cubemap falls back to the skybox. The cache is kept in that case, so
    // when the same cubemap returns only the mode has to be switched back; this relies on no other
    // code setting the custom reflection meanwhile.
    if (const auto& cube = env->reflection.value(); Platform::IsAlive(cube)) {
        RenderSettings::SetDefaultReflectionMode(Platform::DefaultReflectionMode::Custom);
        if (cube != _cachedReflection) {
            RenderSettings::SetCustomReflection(cube);
            _cachedReflection = cube;
        }
    } else {
        RenderSettings::SetDefaultReflectionMode(Platform::DefaultReflectionMode::Skybox);
    }
    if (!Platform::Mathf::Approximately(env->reflectionIntensity.value(), _cachedReflectionIntensity)) {
        RenderSettings::SetReflectionIntensity(env->reflectionIntensity.value());
        _cachedReflectionIntensity = env->reflectionIntensity.value();
    }

    U::SetShaderFloat(ids.bakeSpecularIntensity, env->bakeSpecularIntensity.value(), _cachedBakeSpecularIntensity);
    U::SetShaderFloat(ids.bakeMainIndirectIntensity, env->bakeMainIndirectIntensity.value(),
                      _cachedBakeMainIndirectIntensity);
    U::SetShaderFloat(ids.bakeSkyOcclusion, env->bakeSkyOcclusion.value(), _cachedBakeSkyOcclusion);
    U::SetShaderFloat(ids.shadowIntensity, env->shadowIntensity.value(), _cachedShadowIntensity);

    // The weight is a public static that can be set to any number, so it is clamped before it
    // blends the normal and the close-up fill light. With strength 0, close-up strength 1 and
    // weight 0.25, the strength sent is 0 + (1 - 0) * 0.25 = 0.25.
    const float w = Platform::Mathf::Clamp01(FillLightCloseUpWeight);
    const float strength =
        env->fillLightStrength.value() + (env->fillLightStrengthCloseUp.value() - env->fillLightStrength.value()) * w;
    U::SetShaderFloat(ids.fillLightStrength, strength, _cachedFillLightStrength);
    const FillLightRotation from{env->fillLightDirectionOffset.value(), env->fillLightDirectionOffsetCloseUp.value(),
                                 w};
    // The inputs are compared byte by byte, so 0 and -0 count as different, which costs only a
    // recalculation. Keep FillLightRotation free of padding, whose bytes need not match between
    // equal values. The flag is needed because the stored inputs start as zeros and could match a
    // real input before any rotation was worked out.
    if (!_fillLightRotationValid || std::memcmp(&from, &_fillLightFrom, sizeof from) != 0) {
        _fillLightFrom = from;
        _fillLightRotation = SlerpOf(from.from, from.to, w);
        _fillLightRotationValid = true;
    }
    // The shader receives the inverse of the blended rotation, which the cache object works out
    // again only when the rotation changes.
    U::SetShaderMatrix(ids.fillLightMatrix, _fillLightMatrix.Of(_fillLightRotation), _cachedFillLightMatrix);
    U::SetShaderColor(ids.fillLightBrightSideColor, env->fillLightBrightSideColor.value(),
                      _cachedFillLightBrightSideColor);
    U::SetShaderColor(ids.fillLightDarkSideColor, env->fillLightDarkSideColor.value(), _cachedFillLightDarkSideColor);

    U::SetShaderTexture(ids.roleSpecCube, env->roleReflection.value(), _cachedRoleReflection);
    U::SetShaderFloat(ids.roleReflectionIntensity, env->roleReflectionIntensity.value(),
                      _cachedRoleReflectionIntensity);
    U::SetShaderFloat(ids.indoor, env->indoor.value(), _cachedIndoor);
    // Derived from the component's level directly and cached separately, because different levels
    // can give the same factor: a move from 0.6 to 0.9 sends a new level but leaves the factor at
    // 1.
    U::SetShaderFloat(ids.indirectSpecularFactor, IndirectSpecularFactor(env->dayNightLevel.value()),
                      _cachedIndirectSpecularFactor);
}

// Works out and uploads the scene's seven vectors and then the characters' seven, without a change
// check of its own. Apply decides when that is needed.
void EnvironmentController::CalculateSH(Color roleSky, Color roleEquator, Color roleGround) {
    const auto& ids = EnvIds();
    SphericalHarmonicsL2 probe;
    SHTools::UpdateFinalAmbientProbe(probe, &_sceneLinear);
    // Additional lights enter the scene probe only; the character probe below is built from its
    // three colours alone.
    SHAdditionalLight::AddAdditionalLights(probe);
    SHTools::GetShaderConstantsFromNormalizedSH(probe, normalizedSHCoefficients);
    // The upload must finish before the second conversion, which overwrites the same static array.
    for (std::size_t i = 0; i < 7; ++i)
        ShaderGlobals::SetVector(ids.sh[i], normalizedSHCoefficients[i]);

    SphericalHarmonicsL2 role;
    SHTools::UpdateFinalRoleAmbientProbe(role, roleSky, roleEquator, roleGround, &_roleLinear);
    SHTools::GetShaderConstantsFromNormalizedSH(role, normalizedSHCoefficients);
    for (std::size_t i = 0; i < 7; ++i)
        ShaderGlobals::SetVector(ids.roleSh[i], normalizedSHCoefficients[i]);
}

// Writes the character lighting of one component straight into the given materials and leaves the
// globals alone. It uses the normal fill light strength and direction, not the close-up ones, and
// ignores FillLightCloseUpWeight. There is no change check, so every call writes every live
// material. Being static, it has no linear-colour cache to pass and works out the probe afresh.
void EnvironmentController::ApplySpecialMaterials(const EnvironmentComponent& component,
                                                  const std::vector<std::shared_ptr<Platform::Material>>& materials) {
    const auto& ids = EnvIds();
    SphericalHarmonicsL2 role;
    SHTools::UpdateFinalRoleAmbientProbe(role, component.ambientRoleSkyColor.value(),
                                         component.ambientRoleEquatorColor.value(),
                                         component.ambientRoleGroundColor.value());
    SHTools::GetShaderConstantsFromNormalizedSH(role, normalizedSHCoefficients);
    // The vectors and the matrix are the same for all materials, so they are computed once before
    // the loop.
    const auto matrix = U::InverseRotation(component.fillLightDirectionOffset.value());
    for (const auto& material : materials) {
        if (!Platform::IsAlive(material))
            continue;
        for (std::size_t i = 0; i < 7; ++i)
            material->SetVector(ids.roleSh[i], normalizedSHCoefficients[i]);
        material->SetFloat(ids.fillLightStrength, component.fillLightStrength.value());
        material->SetMatrix(Shader::PropertyName(ids.fillLightMatrix), matrix);
        material->SetColor(ids.fillLightBrightSideColor, component.fillLightBrightSideColor.value());
        material->SetColor(ids.fillLightDarkSideColor, component.fillLightDarkSideColor.value());
        material->SetTexture(Shader::PropertyName(ids.roleSpecCube), component.roleReflection.value());
        material->SetFloat(ids.roleReflectionIntensity, component.roleReflectionIntensity.value());
    }
}

void EnvironmentController::SetLightmapDatas(std::vector<Platform::LightmapData>* dayDatas,
                                             std::vector<Platform::LightmapData>* nightDatas) {
    // Either list may be null and is then skipped. The entries are edited in place, and their
    // shadow masks are left as they are.
    for (auto* list : {dayDatas, nightDatas}) {
        if (!list)
            continue;
        for (auto& entry : *list) {
            if (!Platform::IsAlive(entry.lightmapColor))
                entry.lightmapColor = Platform::Texture2D::blackTexture();
            if (!Platform::IsAlive(entry.lightmapDir))
                entry.lightmapDir = Platform::Texture2D::blackTexture();
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------

namespace {
// Used by both fog controllers, each of which writes its own subset of these properties.
struct FogIds {
    int linearFogInfo = Shader::PropertyToID("_LinearFogInfo");
    int fogColor = Shader::PropertyToID("_FogColor");
    int fogInfo = Shader::PropertyToID("_FogInfo");
    int fogInfo2 = Shader::PropertyToID("_FogInfo2");
    int colorChangeDistance = Shader::PropertyToID("_ColorChangeDistance");
    int colorChangeInterval = Shader::PropertyToID("_ColorChangeInterval");
    int firstFogColor = Shader::PropertyToID("_FirstFogColor");
    int secondFogColor = Shader::PropertyToID("_SecondFogColor");
    int sunFogColor = Shader::PropertyToID("_SunFogColor");
    int skyboxHeightFogDistance = Shader::PropertyToID("_SkyboxHeightFogDistance");
};
const FogIds& Fog() {
    static const FogIds ids;
    return ids;
}
} // namespace

void FogController::Begin() {
    ShaderGlobals::EnableKeyword(kKeyword);
}

void FogController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    auto* fog = FirstComponentAs<FogComponent>(components);
    if (!fog) {
        Platform::Log::Error(kNoComponent);
        return;
    }
    using Platform::Mathf;
    const float start = fog->start.value(), end = fog->end.value(), density = fog->density.value();
    // The three floats travel in one vector, so a change in one sends all three, and all three
    // caches are updated together to match what was sent.
    if (!Mathf::Approximately(start, _cachedStart) || !Mathf::Approximately(end, _cachedEnd) ||
        !Mathf::Approximately(density, _cachedDensity)) {
        _cachedStart = start;
        _cachedEnd = end;
        _cachedDensity = density;
        ShaderGlobals::SetVector(Fog().linearFogInfo, {start, end, density, 0});
    }
    U::SetShaderColor(Fog().fogColor, fog->color.value(), _cachedColor);
}

void FogController::End() {
    ShaderGlobals::DisableKeyword(kKeyword);
    // The vector goes out with density 0 and the last distances, and the cache must say the same.
    // After start 0, end 100, density 1, End sends (0, 100, 0, 0); the next Apply finds 1 against
    // 0 and sends (0, 100, 1, 0) although the distances never changed.
    _cachedDensity = 0;
    ShaderGlobals::SetVector(Fog().linearFogInfo, {_cachedStart, _cachedEnd, 0, 0});
}

// ---------------------------------------------------------------------------------------------------------------

void BilinearFogController::Begin() {
    ShaderGlobals::EnableKeyword(kKeyword);
}

void BilinearFogController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    auto* fog = FirstComponentAs<BilinearFogComponent>(components);
    if (!fog) {
        Platform::Log::Error(kNoComponent);
        return;
    }
    using Platform::Mathf;
    const auto& ids = Fog();
    const float a = fog->fogStartDistance.value(), b = fog->heightStart.value(), f = fog->heightFallOff.value();
    float density = fog->distanceDensity.value();
    // With volumetric fog off, the distance fog is scaled by densityRate. The scaled value is the
    // one compared and cached, so flipping the switch is itself seen as a change on the next
    // Apply.
    if (!VolumetricFogEnable)
        density *= fog->densityRate.value();
    if (!Mathf::Approximately(a, _cachedFogStart) || !Mathf::Approximately(b, _cachedHeightStart) ||
        !Mathf::Approximately(density, _cachedDensity) || !Mathf::Approximately(f, _cachedHeightFallOff)) {
        _cachedFogStart = a;
        _cachedHeightStart = b;
        _cachedDensity = density;
        _cachedHeightFallOff = f;
        // Density and falloff are divided only on the way out, while the caches hold the undivided
        // values. With distanceDensity 0.1, densityRate 2 and volumetric fog off, the density is
        // 0.2 and goes out as 0.04; a falloff of 7 goes out as 0.7.
        ShaderGlobals::SetVector(ids.fogInfo, {a, b, density / 5, f / 10});
    }
    // Change-only like every other value here, so an unchanged profile writes nothing.
    U::SetShaderVector(ids.fogInfo2,
                       Platform::Vector4{fog->farHeightStart.value(), fog->farHeightFallOff.value(),
                                         fog->heightChangeDistance.value(), fog->heightChangeInterval.value()},
                       _cachedFogInfo2);
    U::SetShaderFloat(ids.colorChangeInterval, fog->colorChangeInterval.value(), _cachedColorChangeInterval);
    U::SetShaderColor(ids.firstFogColor, fog->firstDistanceColor.value(), _cachedFirstFogColor);
    U::SetShaderColor(ids.secondFogColor, fog->secondDistanceColor.value(), _cachedSecondFogColor);
    U::SetShaderColor(ids.sunFogColor, fog->sunFogColor.value(), _cachedSunFogColor);
    // The distance is scaled before it is compared, so the cache is in shader units: 3000 becomes
    // about 10.
    U::SetShaderFloat(ids.skyboxHeightFogDistance, fog->skyboxHeightFogDistance.value() * DistanceMultiplier,
                      _cachedSkyboxHeightFogDistance);
    U::SetShaderFloat(ids.colorChangeDistance, fog->colorChangeDistance.value(), _cachedColorChangeDistance);
}

void BilinearFogController::End() {
    ShaderGlobals::DisableKeyword(kKeyword);
    // The falloff goes out undivided here, as the shaders have always received it at the end.
    ShaderGlobals::SetVector(Fog().fogInfo, {_cachedFogStart, _cachedHeightStart, 0, _cachedHeightFallOff});
    // Cleared only after the vector above has read them. The next Apply then compares with zeros,
    // so a non-zero density or falloff sends the vector again. The fog colours and the far-height
    // vector are not written by End, so their caches stay valid.
    _cachedColorChangeDistance = 0;
    _cachedHeightStart = 0;
    _cachedHeightFallOff = 0;
    _cachedFogStart = 0;
    _cachedDensity = 0;
}

} // namespace Elvora
