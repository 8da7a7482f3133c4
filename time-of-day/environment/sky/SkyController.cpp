/*
 * Copies sky settings into shader state along two separate routes. The SkyController route
 * captures the skybox material once in Init; Apply then writes component values to it through
 * per-property caches, and End fades it out through the exposure cache alone. The SkyConfig route
 * keeps its settings in its own fields and pushes them to shader globals without caches, each time
 * a setter, OnEnable or an accepted fog offset calls ApplySkyConfig. A single static holder tracks
 * the live SkyConfig, which the static offset call reaches through Instance.
 */
#include "time-of-day/environment/sky/SkyController.h"

#include <cmath>
#include <limits>

#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/text/FormatText.h"
#include "time-of-day/environment/ComponentControllerUtility.h"

namespace Elvora {

using Platform::Shader;
using Platform::ShaderGlobals;
using U = ComponentControllerUtility;

// These are sized up front so that ResetToDefault can overwrite the entries in place. Code that
// runs during another source file's static initialisation may still find these pointers null.
std::shared_ptr<std::vector<Platform::GradientColorKey>> SkyComponent::color3Keys =
    std::make_shared<std::vector<Platform::GradientColorKey>>(3);
std::shared_ptr<std::vector<Platform::GradientColorKey>> SkyComponent::color2Keys =
    std::make_shared<std::vector<Platform::GradientColorKey>>(2);
std::shared_ptr<std::vector<Platform::GradientAlphaKey>> SkyComponent::alpha3Keys =
    std::make_shared<std::vector<Platform::GradientAlphaKey>>(3);
std::shared_ptr<std::vector<Platform::GradientAlphaKey>> SkyComponent::alpha2Keys =
    std::make_shared<std::vector<Platform::GradientAlphaKey>>(2);

// Puts every parameter back to a neutral value. The key vectors are shared by all sky components,
// so the loops below also wipe anything another user stored in them.
void SkyComponent::ResetToDefault() {
    enableArtificialSkyboxMap.SetValue(false);
    artificialSkyboxMap.SetValue(nullptr);
    artificialColor.SetValue(Platform::Color::White());
    enableBlendSkyboxMap.SetValue(false);
    blendSkyboxMap.SetValue(nullptr);
    blendSkyBoxMapColor.SetValue(Platform::Color::White());
    for (auto& key : *color3Keys)
        key = {Platform::Color::Clear(), 0};
    for (auto& key : *alpha2Keys)
        key = {0, 0};
    // An existing gradient object is kept and refilled, so any other holder of that object sees
    // the cleared keys too.
    if (!skyGradient.value())
        skyGradient.SetValue(std::make_shared<CachedGradient>());
    // Three colour keys are needed to pass the count check in Apply. With every key clear at time
    // 0, that call then sends clear colours and 0 for both times.
    skyGradient.value()->SetKeys(color3Keys, alpha2Keys);
    artificialRotation.SetValue(0);
    rotationSpeed.SetValue(0);
    skyExposure.SetValue(1);
    skyTint.SetValue(Platform::Color::White());
    skyMaskIntenstiy.SetValue(0.5f);
}

namespace {
// The keyword names as strings made once: the material and global keyword calls take strings, and these names
// are longer than a string keeps without allocating.
struct SkyKeywords {
    std::string cubemapOn = SkyController::kCubemapOn, cubemapInterp = SkyController::kCubemapInterp,
                blendOn = SkyController::kBlendOn, low = "_QUALITY_GRADE_LOW", medium = "_QUALITY_GRADE_MEDIUM";
};
// Built on the first call and kept for the life of the process, so later Apply calls hand out
// references without building strings.
const SkyKeywords& Keywords() {
    static const SkyKeywords keywords;
    return keywords;
}
// The member initialisers do the name lookups, so constructing one object resolves every id.
struct SkyIds {
    int artificialColor = Shader::PropertyToID("_ArtificialColor");
    int artificialSkyboxMap = Shader::PropertyToID("_ArtificialSkyboxMap");
    int artificialSkyboxMapFrom = Shader::PropertyToID("_ArtificialSkyboxMapFrom");
    int interp = Shader::PropertyToID("_Interp");
    int blendSkyboxMap = Shader::PropertyToID("_BlendSkyboxMap");
    int blendSkyBoxMapColor = Shader::PropertyToID("_BlendSkyBoxMapColor");
    int skyRotation = Shader::PropertyToID("_SkyRotation");
    int skyRotationSpeed = Shader::PropertyToID("_SkyRotationSpeed");
    int skyExposure = Shader::PropertyToID("_SkyExposure");
    int skyTint = Shader::PropertyToID("_SkyTint");
    int skyMaskIntensity = Shader::PropertyToID("_SkyMaskIntensity");
    int bottomColor = Shader::PropertyToID("_BottomColor");
    int middleColor = Shader::PropertyToID("_MiddleColor");
    int topColor = Shader::PropertyToID("_TopColor");
    int middleTime = Shader::PropertyToID("_MiddleTime");
    int topTime = Shader::PropertyToID("_TopTime");
};
const SkyIds& Ids() {
    static const SkyIds ids;
    return ids;
}
} // namespace

// Takes whichever skybox is set at this moment; a skybox set later is not seen until Init runs
// again. A null skybox is accepted silently here and reported by Apply. The blend keyword is left
// alone, since Apply sets or clears it each time it gets that far.
void SkyController::Init() {
    skyboxMat = Platform::RenderSettings::Skybox();
    if (skyboxMat) {
        skyboxMat->DisableKeyword(kCubemapOn);
        skyboxMat->DisableKeyword(kCubemapInterp);
    }
}

// Checks the component and the material before the first write, so either failure leaves the
// material as it was. The gradient is checked last, so its failure comes after the other
// properties are already written.
void SkyController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    auto* sky = FirstComponentAs<SkyComponent>(components);
    if (!sky) {
        Platform::Log::Error(kNoComponent);
        return;
    }
    // Read before the check but used only after it, so a missing material is never dereferenced.
    Platform::Material* mat = skyboxMat.get();
    if (!Platform::IsAlive(skyboxMat)) {
        Platform::Log::Error(kNoSkybox);
        return;
    }
    const auto& ids = Ids();
    const auto& k = Keywords();
    // The global keyword is read on every call, so a quality change takes effect at the next
    // Apply. When it forces this path, the component's own map, colour and rotation are used even
    // though its switch is off.
    if (sky->enableArtificialSkyboxMap.value() || ShaderGlobals::IsKeywordEnabled(k.low)) {
        U::SetShaderColor(ids.artificialColor, sky->artificialColor.value(), _cachedArtificialColor, mat);
        U::SetShaderFloat(ids.skyRotation, sky->artificialRotation.value(), _cachedSkyRotation, mat);
        U::SetShaderFloat(ids.skyRotationSpeed, sky->rotationSpeed.value(), _cachedSkyRotationSpeed, mat);
        const auto& map = sky->artificialSkyboxMap;
        // Exactly one of the two cubemap keywords is on after either branch. At 0.3 the fade
        // keyword is on and both maps plus 0.3 are sent; at 1 only the final map is sent, and the
        // "from" map and "_Interp" keep their last fade values.
        if (map.interpValue < 1) {
            mat->EnableKeyword(k.cubemapInterp);
            mat->DisableKeyword(k.cubemapOn);
            // The fade target uses the same slot and cache as the finished map, so the end of a
            // fade needs no new texture write when value() is already that target.
            U::SetShaderTexture(ids.artificialSkyboxMap, map.to, _cachedArtificialSkyboxMap, mat);
            U::SetShaderTexture(ids.artificialSkyboxMapFrom, map.from, _cachedArtificialSkyboxMapFrom, mat);
            U::SetShaderFloat(ids.interp, map.interpValue, _cachedInterp, mat);
        } else {
            mat->EnableKeyword(k.cubemapOn);
            mat->DisableKeyword(k.cubemapInterp);
            U::SetShaderTexture(ids.artificialSkyboxMap, map.value(), _cachedArtificialSkyboxMap, mat);
        }
    } else {
        // Only the keywords are cleared. Textures and colours stay on the material and still match
        // their caches, so switching back on rewrites just what changed.
        mat->DisableKeyword(k.cubemapOn);
        mat->DisableKeyword(k.cubemapInterp);
    }
    if (sky->enableBlendSkyboxMap.value() || ShaderGlobals::IsKeywordEnabled(k.medium)) {
        mat->EnableKeyword(k.blendOn);
        U::SetShaderTexture(ids.blendSkyboxMap, sky->blendSkyboxMap.value(), _cachedBlendSkyboxMap, mat);
        U::SetShaderColor(ids.blendSkyBoxMapColor, sky->blendSkyBoxMapColor.value(), _cachedBlendSkyBoxMapColor, mat);
    } else {
        mat->DisableKeyword(k.blendOn);
    }
    U::SetShaderFloat(ids.skyExposure, sky->skyExposure.value(), _cachedSkyExposure, mat);
    U::SetShaderColor(ids.skyTint, sky->skyTint.value(), _cachedSkyTint, mat);
    U::SetShaderFloat(ids.skyMaskIntensity, sky->skyMaskIntenstiy.value(), _cachedSkyMaskIntenstiy, mat);

    const auto& gradient = sky->skyGradient.value();
    // The null test must come first, because the count is read through the pointer. On failure the
    // colours and times of the last good gradient stay on the material.
    if (!gradient || gradient->colorKeys().size() != 3) {
        Platform::Log::Error(kBadGradient);
        return;
    }
    const auto& keys = gradient->colorKeys();
    // Slots follow the array order, with no sorting here: 0 is bottom, 1 middle, 2 top. For keys
    // at 0, 0.4 and 0.9, the times sent are 0.4 and 0.9; the bottom key's time is not sent.
    U::SetShaderColor(ids.bottomColor, keys[0].color, _cachedBottomColor, mat);
    U::SetShaderColor(ids.middleColor, keys[1].color, _cachedMiddleColor, mat);
    U::SetShaderColor(ids.topColor, keys[2].color, _cachedTopColor, mat);
    U::SetShaderFloat(ids.middleTime, keys[1].time, _cachedMiddleTime, mat);
    U::SetShaderFloat(ids.topTime, keys[2].time, _cachedTopTime, mat);
}

// The material can be gone by now, in which case neither it nor the cache is touched.
void SkyController::End() {
    if (Platform::IsAlive(skyboxMat))
        U::SetShaderFloat(Ids().skyExposure, 0, _cachedSkyExposure, skyboxMat.get());
}

} // namespace Elvora

// ---------------------------------------------------------------------------------------------------------------

namespace {
// Returns a reference so callers can assign or reset the holder. The holder shares ownership, so
// it keeps the component alive until OnDestroy, a process reset or a newer instance releases it.
std::shared_ptr<SkyConfig>& LiveSkyConfig() {
    static std::shared_ptr<SkyConfig> instance;
    return instance;
}
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::TimeOfDay, "SkyConfig", [] { LiveSkyConfig().reset(); });

// Looks the id up on each call, unlike Ids(), which keeps its results.
int Global(const char* name) {
    return Platform::Shader::PropertyToID(name);
}
Platform::Vector4 Vec(Platform::Color c) {
    return {c.r, c.g, c.b, c.a};
}
} // namespace

// Applies even when the mode is unchanged. Writing the public fields directly pushes nothing until
// the next ApplySkyConfig.
void SkyConfig::SetSkyMode(Mode value) {
    mode = value;
    ApplySkyConfig();
}

void SkyConfig::SetMainLight(std::shared_ptr<Platform::Light> value) {
    mainLight = std::move(value);
    ApplySkyConfig();
}

// Null before the first Awake and after the live instance is destroyed or reset, so callers must
// check it.
std::shared_ptr<SkyConfig> SkyConfig::Instance() {
    return LiveSkyConfig();
}

// The light is chosen here so that it is ready when OnEnable applies the settings. The last
// component to wake replaces the previous live instance.
void SkyConfig::Awake() {
    InitSkyConfig();
    fogOffsetDistance = 0;
    LiveSkyConfig() = std::static_pointer_cast<SkyConfig>(shared_from_this());
}

void SkyConfig::OnEnable() {
    ApplySkyConfig();
}

// The holder is cleared only by its current owner. If A wakes, then B, destroying A leaves B live.
void SkyConfig::OnDestroy() {
    fogOffsetDistance = 0;
    if (LiveSkyConfig().get() == this)
        LiveSkyConfig().reset();
}

// A light that is already assigned is kept, whatever its type or intensity. With no directional
// light in the scene, mainLight stays null.
void SkyConfig::InitSkyConfig() {
    if (mainLight)
        return;
    for (const auto& light : Platform::Light::AllLights()) {
        if (light->GetType() != Platform::LightType::Directional)
            continue;
        if (!mainLight || light->Intensity() > mainLight->Intensity())
            mainLight = light;
    }
}

// Each mode turns its own keyword on and the others off, then writes only its own globals, so
// values from the other mode linger unchanged. Any mode other than HeightFog takes the scattering
// path.
void SkyConfig::ApplySkyConfig() {
    using Platform::ShaderGlobals;
    if (mode == Mode::HeightFog) {
        ShaderGlobals::EnableKeyword("HEIGHT_FOG");
        ShaderGlobals::DisableKeyword("ATMOSPHERIC_FOG_DAY");
        ShaderGlobals::DisableKeyword("ATMOSPHERIC_FOG_NIGHT");
        // The only place the offset enters the fog: a start of 0 with an offset of 25 sends 25,
        // and fogStartDistance itself is not altered.
        ShaderGlobals::SetVector(Global("_FogInfo"),
                                 {fogStartDistance + fogOffsetDistance, distanceFogDensity, heightFogFallOff, 0});
        ShaderGlobals::SetVector(Global("_FogColor0"), Vec(distanceFogColor));
        ShaderGlobals::SetVector(Global("_FogColor1"), Vec(heightFogColor));
        ShaderGlobals::SetVector(Global("_FogColor2"), Vec(sunFogColor));
        return;
    }
    ShaderGlobals::EnableKeyword("ATMOSPHERIC_FOG_DAY");
    ShaderGlobals::DisableKeyword("ATMOSPHERIC_FOG_NIGHT");
    ShaderGlobals::DisableKeyword("HEIGHT_FOG");
    ShaderGlobals::SetVector(Global("_MieG"), {0.4375f, 1.5625f, 1.5f, 0});
    if (mainLight) {
        const auto transform = mainLight->GetTransform();
        const Platform::Quaternion rotation = transform ? transform->GetRotation() : Platform::Quaternion::Identity();
        mainLightDirection = rotation;
        sunDiskDirection = rotation;
        // The values held before this call: the global lags the light by one application.
        ShaderGlobals::SetVector(Global("_GlobalMainLightColor"),
                                 {mainLightColor.r * mainLightIntensity, mainLightColor.g * mainLightIntensity,
                                  mainLightColor.b * mainLightIntensity, mainLightColor.a * mainLightIntensity});
        // Stored after the global write above, which is what creates the lag. With fields at 1 and
        // white and a white light of intensity 4, the first call sends 1 per channel and the
        // second sends 4.
        mainLightIntensity = mainLight->Intensity();
        mainLightColor = mainLight->GetColor();
        ShaderGlobals::SetFloat(Global("_SunDiskIntensity"), sunDiskIntensity);
        ShaderGlobals::SetVector(Global("_SunDiskColor"), Vec(sunColor));
        // Rotates the +Z axis by the light's rotation and negates it, giving the direction back
        // towards the light. An identity rotation yields (0, 0, -1).
        const Platform::Vector3 d = sunDiskDirection * Platform::Vector3{0, 0, 1};
        ShaderGlobals::SetVector(Global("_SunDirection"), {-d.x, -d.y, -d.z, 0});
        ShaderGlobals::SetMatrix(Global("_SunMatrix"),
                                 Elvora::ComponentControllerUtility::InverseRotation(mainLightDirection));
    } else {
        // Not fatal: the light-dependent globals keep their previous values and everything below
        // is still written.
        Platform::Log::Error(kNoMainLight);
    }
    ShaderGlobals::SetFloat(Global("_Exposure"), exposure);
    ShaderGlobals::SetFloat(Global("_NightIntensity"), nightIntensity);
    ShaderGlobals::SetVector(Global("_Br"), {rayleigh * 0.00519673f, rayleigh * 0.0121427f, rayleigh * 0.0296453f, 0});
    ShaderGlobals::SetVector(Global("_Bm"), {mie * 0.005721017f, mie * 0.004451339f, mie * 0.003146905f, 0});
    ShaderGlobals::SetVector(Global("_RayleighColor"), Vec(rayleighColor));
    ShaderGlobals::SetVector(Global("_MieColor"), Vec(mieColor));
    ShaderGlobals::SetFloat(Global("_Scattering"), scattering * 60);
    ShaderGlobals::SetFloat(Global("_FogDistance"), fogDistance);
    ShaderGlobals::SetFloat(Global("_FogBlend"), fogBlend);
    ShaderGlobals::SetFloat(Global("_FogDensity"), fogDensity);
    ShaderGlobals::SetFloat(Global("_HeightFogBlend"), heightFogBlend);
    ShaderGlobals::SetFloat(Global("_HeightFogDistance"), heightFogDistance);
    ShaderGlobals::SetFloat(Global("_HeightFogStart"), heightFogStart);
    ShaderGlobals::SetFloat(Global("_HeightFogEnd"), heightFogEnd);
    ShaderGlobals::SetFloat(Global("_HeightFogDensity"), heightFogDensity);
}

// Compares against the stored offset, so repeating a value costs neither a global write nor a log
// line. The local pointer keeps the instance alive for the whole call.
void SkyConfig::SetHeightFogOffsetDistance(float offset) {
    const auto instance = Instance();
    if (!instance || instance->mode != Mode::HeightFog ||
        Platform::Mathf::Approximately(offset, instance->fogOffsetDistance))
        return;
    instance->fogOffsetDistance = offset;
    instance->ApplySkyConfig();
    // Shortens the six decimals of to_string: "25.000000" becomes "25." and then "25", while
    // "0.500000" becomes "0.5". The decimal point stops the trimming, so the zero in "30"
    // survives.
    auto text = [](float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        return s;
    };
    Platform::Log::Info(Platform::FormatText(
        kOffsetLine, {text(instance->fogStartDistance), text(offset), text(instance->fogStartDistance + offset)}));
}
