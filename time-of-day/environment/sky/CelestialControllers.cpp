/*
 * Turns the sun, moon and star components into shader globals, skybox material values and main
 * light settings. Sun and moon share one routine, Run: the subclass supplies a name table, a Read
 * that flattens its component into a Body, and a WriteDirection, and Run does the rest. Init has
 * to come before Apply, because it fetches the skybox material and Apply logs an error and stops
 * without it. Most values go through setters that compare with a cached copy, so a cache must be
 * kept in step with what the shaders hold. Stars follow the same pattern in a smaller controller
 * of their own.
 */
#include "time-of-day/environment/sky/CelestialControllers.h"

#include <typeinfo>

#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "time-of-day/environment/ComponentControllerUtility.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/environment/lighting/EnvironmentLighting.h"

namespace Elvora {

using Platform::Color;
using Platform::Shader;
using U = ComponentControllerUtility;

// Puts the five light parameters back to the values they are declared with; both bodies call it
// first in their own reset.
void CelestialBodyComponent::ResetLight() {
    mainLightIntensity.SetValue(1);
    mainLightColor.SetValue(Color::White());
    mainLightDirection.SetValue(Platform::Quaternion::Identity());
    roleMainLightIntensity.SetValue(1);
    roleMainLightColor.SetValue(Color::White());
}

// A reset sun is not the same as a new one: sunSize goes to 0 here but starts at 0.04. The other
// sun values return to their initial ones, so the light intensity stays at 0.3.
void SunComponent::ResetToDefault() {
    ResetLight();
    enableSunDisk.SetValue(false);
    sunDiskDirection.SetValue(Platform::Quaternion::Identity());
    sunTex.SetValue(nullptr);
    sunColor.SetValue(Color::White());
    sunSize.SetValue(0);
    sunDiskIntensity.SetValue(1);
    sunLightColor.SetValue(Color::White());
    sunLightIntensity.SetValue(0.3f);
    sunLightAttenuationFactor.SetValue(0.2f);
}

// Goes further than the sun's reset: size, disk intensity, light intensity and attenuation all
// drop to 0, although a new moon starts with 0.04, 1, 0.3 and 0.2.
void MoonComponent::ResetToDefault() {
    ResetLight();
    enableMoonDisk.SetValue(false);
    moonDiskDirection.SetValue(Platform::Quaternion::Identity());
    moonTex.SetValue(nullptr);
    moonColor.SetValue(defaultMoonColor);
    moonSize.SetValue(0);
    moonDiskIntensity.SetValue(0);
    moonLightColor.SetValue(Color::White());
    moonLightIntensity.SetValue(0);
    moonLightAttenuationFactor.SetValue(0);
}

// ---------------------------------------------------------------------------------------------------------------

namespace {
// The entries are positional and must follow the field order of Names; since all are strings, a
// swap would still compile. The controller keeps a reference to the table, so it needs static
// lifetime.
const CelestialController::Names kSunNames{SunController::kNoComponent,
                                           "SUNDISK",
                                           "_SunDir",
                                           "_SunMatrix",
                                           "_SunSize",
                                           "_SunTex",
                                           "_SunColor",
                                           "_SunDiskIntensity",
                                           "_SunLightColor",
                                           "_SunLightIntensity",
                                           "_SunLightAttenuationFactor"};
// Slot for slot the counterpart of the sun table. The role light names are in neither, because
// both bodies write the same two globals.
const CelestialController::Names kMoonNames{MoonController::kNoComponent,
                                            "MOONDISK",
                                            "_MoonDir",
                                            "_MoonMatrix",
                                            "_MoonSize",
                                            "_MoonTex",
                                            "_MoonColor",
                                            "_MoonDiskIntensity",
                                            "_MoonLightColor",
                                            "_MoonLightIntensity",
                                            "_MoonLightAttenuationFactor"};
// Looked up on the first call and kept. Being a free function, it also serves the static
// ApplySpecialMaterials, which has no controller and so no ids to read.
int RoleColorId() {
    static const int id = Shader::PropertyToID("_RoleMainLightColor");
    return id;
}
int RoleIntensityId() {
    static const int id = Shader::PropertyToID("_RoleMainLightIntensity");
    return id;
}
} // namespace

// The id list is positional too and follows Ids, with the two shared role ids first and then the
// names in table order.
CelestialController::CelestialController(const Names& n)
    : names(n), ids{RoleColorId(),
                    RoleIntensityId(),
                    Shader::PropertyToID(n.dir),
                    Shader::PropertyToID(n.matrix),
                    Shader::PropertyToID(n.size),
                    Shader::PropertyToID(n.tex),
                    Shader::PropertyToID(n.color),
                    Shader::PropertyToID(n.diskIntensity),
                    Shader::PropertyToID(n.lightColor),
                    Shader::PropertyToID(n.lightIntensity),
                    Shader::PropertyToID(n.attenuation)},
      _diskKeyword(n.diskKeyword) {}

// All three checks (own component, environment, living skybox) come before the first write, so a
// failed call leaves the light, the shaders, the caches and the ownership flag as they were.
void CelestialController::Run(const std::vector<std::shared_ptr<VolumeComponent>>& components, bool sun) {
    const VolumeComponent* own = nullptr;
    const EnvironmentComponent* env = nullptr;
    Body body{};
    for (const auto& c : components) {
        // The first matching component wins. Once own is set, Read is not called again, so a
        // duplicate further down the list cannot overwrite the body.
        if (!own && c && Read(*c, body)) {
            own = c.get();
            // The body's own class is no environment component: only a class derived from it needs the cast.
            const VolumeComponent& read = *c;
            if (typeid(read) == (sun ? typeid(SunComponent) : typeid(MoonComponent)))
                continue;
        }
        if (!env)
            env = ComponentAs<const EnvironmentComponent>(c.get());
    }
    if (!own) {
        Platform::Log::Error(names.noComponent);
        return;
    }
    if (!env) {
        Platform::Log::Error(kNoEnvironment);
        return;
    }
    if (!Platform::IsAlive(skyboxMat)) {
        Platform::Log::Error(kNoSkybox);
        return;
    }
    Platform::Material* mat = skyboxMat.get();
    const float level = env->dayNightLevel.value();
    // The two conditions are exact opposites, so for one level the bodies never both claim the
    // light: 0.5 gives it to the sun, 0.51 to the moon.
    const bool owner = sun ? level <= 0.5f : level > 0.5f;
    // True only on the step from not owning to owning. With levels 0.4, 0.6, 0.4 the sun loses the
    // light on the second call and comes through here on the third; while the level stays at 0.4
    // its caches are left alone.
    if (owner && !_ownsMainLight) {
        // The other body wrote the shared role globals meanwhile: this controller's caches no longer say what
        // the shaders hold, so its values go out again at the hand-over.
        _cachedRoleMainLightColor = {0, 0, 0, 0};
        _cachedRoleMainLightIntensity = 0;
    }
    // Recorded even if no living light is found below. After a hand-over the role caches then stay
    // cleared, so nonzero role values still go out once a light is there.
    _ownsMainLight = owner;
    if (owner) {
        if (const auto light = EnvironmentManager::MainLight(); Platform::IsAlive(light)) {
            // Intensity, colour and rotation are set on every call while this body owns the light.
            // They have no cache, so nothing needs clearing for them at a hand-over.
            light->SetIntensity(body.light->mainLightIntensity.value());
            light->SetColor(body.light->mainLightColor.value());
            if (const auto transform = light->GetTransform())
                transform->SetRotation(body.light->mainLightDirection.value());
            U::SetShaderColor(ids.roleColor, body.light->roleMainLightColor.value(), _cachedRoleMainLightColor);
            U::SetShaderFloat(ids.roleIntensity, body.light->roleMainLightIntensity.value(),
                              _cachedRoleMainLightIntensity);
        }
    }
    // Rotates the forward axis by the disk rotation and then flips it, so the identity rotation
    // gives (0, 0, -1). This sits outside the ownership test: the body without the main light
    // still needs its disk placed.
    WriteDirection(ids.dir, body.diskDirection * Platform::Vector3{0, 0, 1} * -1.0f);
    // No material is passed here, which makes the write global; the calls that end in mat go to
    // the skybox material instead.
    U::SetShaderMatrix(ids.matrix, _diskMatrix.Of(body.diskDirection), _cachedMatrix);
    if (body.diskOn)
        mat->EnableKeyword(_diskKeyword);
    else
        mat->DisableKeyword(_diskKeyword);
    U::SetShaderFloat(ids.size, body.size, _cachedSize, mat);
    // The pointer leads into the component itself, which stays alive because the caller's list
    // holds it during this call.
    U::SetShaderTexture(ids.tex, *body.tex, _cachedTex, mat);
    U::SetShaderColor(ids.color, body.color, _cachedColor, mat);
    U::SetShaderFloat(ids.diskIntensity, body.diskIntensity, _cachedDiskIntensity, mat);
    // Global, unlike the intensity and attenuation that follow, so adding mat here would move the
    // colour to another place.
    U::SetShaderColor(ids.lightColor, body.lightColor, _cachedLightColor);
    U::SetShaderFloat(ids.lightIntensity, body.lightIntensity, _cachedLightIntensity, mat);
    U::SetShaderFloat(ids.attenuation, body.attenuation, _cachedAttenuation, mat);
}

// Going through the caches matters: a size of 0.04 becomes 0 in both the material and the cache,
// so the next Apply sees a difference and sends 0.04 again. Direction, matrix, texture and colours
// are not touched and keep their cached values.
void CelestialController::End() {
    if (!Platform::IsAlive(skyboxMat))
        return;
    Platform::Material* mat = skyboxMat.get();
    mat->DisableKeyword(_diskKeyword);
    U::SetShaderFloat(ids.size, 0, _cachedSize, mat);
    U::SetShaderFloat(ids.diskIntensity, 0, _cachedDiskIntensity, mat);
    U::SetShaderFloat(ids.lightIntensity, 0, _cachedLightIntensity, mat);
    U::SetShaderFloat(ids.attenuation, 0, _cachedAttenuation, mat);
}

SunController::SunController() : CelestialController(kSunNames) {}

// The material is taken once. If the render settings get another skybox later, this controller
// goes on writing to the old one until Init runs again.
void SunController::Init() {
    skyboxMat = Platform::RenderSettings::Skybox();
    if (skyboxMat)
        skyboxMat->EnableKeyword("_SUNDISK_NONE");
}

// On a type mismatch it returns false and leaves body alone, which lets Run try it on each
// component in turn. The initialiser follows the field order of Body. The texture goes in by
// address, so a Body must not outlive its component.
bool SunController::Read(const VolumeComponent& component, Body& body) const {
    const auto* sun = ComponentAs<const SunComponent>(&component);
    if (!sun)
        return false;
    body = {sun,
            sun->enableSunDisk.value(),
            sun->sunDiskDirection.value(),
            &sun->sunTex.value(),
            sun->sunColor.value(),
            sun->sunSize.value(),
            sun->sunDiskIntensity.value(),
            sun->sunLightColor.value(),
            sun->sunLightIntensity.value(),
            sun->sunLightAttenuationFactor.value()};
    return true;
}

// The sun's global is a four-component vector with w = 0, and it has its own cache because the
// moon writes three components.
void SunController::WriteDirection(int id, Platform::Vector3 towards) {
    U::SetShaderVector(id, Platform::Vector4{towards.x, towards.y, towards.z, 0}, _cachedDiskPos4);
}

// Ignores the day/night level and the caches: each living material gets the sun's role values on
// every call, even when the moon owns the main light. Dead or null entries are skipped.
void SunController::ApplySpecialMaterials(const SunComponent& sun,
                                          const std::vector<std::shared_ptr<Platform::Material>>& materials) {
    for (const auto& material : materials) {
        if (!Platform::IsAlive(material))
            continue;
        material->SetColor(RoleColorId(), sun.roleMainLightColor.value());
        material->SetFloat(RoleIntensityId(), sun.roleMainLightIntensity.value());
    }
}

MoonController::MoonController() : CelestialController(kMoonNames) {}

// Besides selecting the moon's "none" keyword, it clears the high-quality one, so a setting left
// on the material does not carry over.
void MoonController::Init() {
    skyboxMat = Platform::RenderSettings::Skybox();
    if (skyboxMat) {
        skyboxMat->EnableKeyword("_MOONDISK_NONE");
        skyboxMat->DisableKeyword("_MOONDISK_HIGH_QUALITY");
    }
}

// Same contract and slot order as the sun's Read; the two must change together with Body.
bool MoonController::Read(const VolumeComponent& component, Body& body) const {
    const auto* moon = ComponentAs<const MoonComponent>(&component);
    if (!moon)
        return false;
    body = {moon,
            moon->enableMoonDisk.value(),
            moon->moonDiskDirection.value(),
            &moon->moonTex.value(),
            moon->moonColor.value(),
            moon->moonSize.value(),
            moon->moonDiskIntensity.value(),
            moon->moonLightColor.value(),
            moon->moonLightIntensity.value(),
            moon->moonLightAttenuationFactor.value()};
    return true;
}

void MoonController::WriteDirection(int id, Platform::Vector3 towards) {
    U::SetShaderVector(id, towards, _cachedDiskPos3);
}

// ---------------------------------------------------------------------------------------------------------------

namespace {
int StarDensityId() {
    static const int id = Shader::PropertyToID("_StarDensity");
    return id;
}
int StarIntensityId() {
    static const int id = Shader::PropertyToID("_StarIntensity");
    return id;
}
} // namespace

// Stars start switched off; the keyword comes on in Begin, not here.
void StarController::Init() {
    skyboxMat = Platform::RenderSettings::Skybox();
    if (skyboxMat)
        skyboxMat->DisableKeyword(kKeyword);
}

void StarController::Begin() {
    if (skyboxMat)
        skyboxMat->EnableKeyword(kKeyword);
}

// Writes values only and leaves the keyword to Begin and End. A missing component is reported
// before a missing skybox, and either one ends the call with nothing written.
void StarController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    auto* star = FirstComponentAs<StarComponent>(components);
    if (!star) {
        Platform::Log::Error(kNoComponent);
        return;
    }
    if (!Platform::IsAlive(skyboxMat)) {
        Platform::Log::Error(CelestialController::kNoSkybox);
        return;
    }
    U::SetShaderFloat(StarDensityId(), star->starDensity.value(), _cachedStarDensity, skyboxMat.get());
    U::SetShaderFloat(StarIntensityId(), star->starIntensity.value(), _cachedStarIntensity, skyboxMat.get());
}

// Only the intensity is zeroed. With density 3 and intensity 0.8, the caches hold 3 and 0
// afterwards, so applying the same component again sends just the intensity.
void StarController::End() {
    if (!Platform::IsAlive(skyboxMat))
        return;
    skyboxMat->DisableKeyword(kKeyword);
    U::SetShaderFloat(StarIntensityId(), 0, _cachedStarIntensity, skyboxMat.get());
}

} // namespace Elvora
