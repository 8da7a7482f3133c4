/*
 * Gives the wind, water, rim-light and post-processing components their defaults and sends their
 * values to the renderer. Each controller's Apply takes the first component of its type from the
 * list; if there is none it logs an error and leaves the earlier output in place. Wind, water and
 * rim light end in global shader properties, each written together with a cached member of the
 * controller. Post-processing instead hands a profile to one volume on the weather resources root.
 * Pooled profiles have a single owner each, which DeepCopy maintains.
 */
#include "time-of-day/environment/lighting/WindWaterControllers.h"

#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "time-of-day/environment/ComponentControllerUtility.h"
#include "time-of-day/environment/EnvironmentManager.h"

namespace Elvora {

using Platform::Shader;
using U = ComponentControllerUtility;

namespace {

// Each name is turned into its id once, when the struct is built, so the Apply calls do no string
// lookups.
struct Ids {
    int windDir = Shader::PropertyToID("_Global_WindDir");
    int grassSpeed = Shader::PropertyToID("_Global_GrassSpeed");
    int treeSpeed = Shader::PropertyToID("_Global_TreeSpeed");
    int ambientMap = Shader::PropertyToID("_Global_AmbientMap");
    int noiseH = Shader::PropertyToID("_Global_Tree_DetailNoiseMap_H");
    int noiseL = Shader::PropertyToID("_Global_Tree_DetailNoiseMap_L");
    int stormParams = Shader::PropertyToID("_StormParams");
    int stormStrength = Shader::PropertyToID("_StormStrength");
    int spec2D = Shader::PropertyToID("_Spec2D");
    int specCube = Shader::PropertyToID("_SpecCube");
    int rimScreenSpace = Shader::PropertyToID("_RimlightUseScreenSpaceDirection");
    int rimMask = Shader::PropertyToID("_RimLightUseMask");
    int rimCut = Shader::PropertyToID("_RimlightCutPosition");
    int rimSharpness = Shader::PropertyToID("_RimlightSharpness");
    int rimAdditive = Shader::PropertyToID("_RimlightBlendToAdditive");
    int rimLightColor = Shader::PropertyToID("_RimLightMultiplyLightColor");
    int rimColor = Shader::PropertyToID("_RimlightColor");
};
const Ids& Id() {
    // Built on the first call rather than during static initialisation, so no shader lookup runs
    // before a controller needs one.
    static const Ids ids;
    return ids;
}
} // namespace

void WindComponent::ResetToDefault() {
    // Need not have unit length, since WindController normalises it: the length is about 1.118, so
    // the shader gets about (0.894, 0.447, 0).
    windDirection.SetValue({1, 0.5f, 0});
    global_TurbulenceMap.SetValue(nullptr);
    detailNoiseH.SetValue(nullptr);
    detailNoiseL.SetValue(nullptr);
    global_TreeSpeed.SetValue(0.5f);
    global_GrassSpeed.SetValue(0.5f);
    for (auto* p : {&stormFrontTime, &stormMiddleTime, &stormBackTime, &stormSlientTime, &stormStrength})
        p->SetValue(0);
}

void WaterComponent::ResetToDefault() {
    reflection2D.SetValue(nullptr);
    reflectionCube.SetValue(nullptr);
}

void PSRimLightComponent::ResetToDefault() {
    RimlightUseScreenSpaceDirection.SetValue(0);
    RimLightUseMask.SetValue(1);
    RimlightCutPosition.SetValue(0.7f);
    RimlightSharpness.SetValue(10);
    RimlightBlendToAdditive.SetValue(1);
    RimLightMultiplyLightColor.SetValue(1);
    // Black is also what PSRimLightController::End sends, so a reset component and an ended
    // controller give the same rim colour.
    RimlightColor.SetValue(Platform::Color::Black());
}

bool PostProcessComponent::IsRecyclableProfile(const std::shared_ptr<Platform::VolumeProfile>& profile) {
    return PostProcessProfilePool::IsRecyclable(profile);
}

std::shared_ptr<Platform::VolumeProfile> PostProcessComponent::SpawnPostProcessProfile() {
    return PostProcessProfilePool::Spawn();
}

void PostProcessComponent::RecyclePostProcessProfile(const std::shared_ptr<Platform::VolumeProfile>& profile) {
    PostProcessProfilePool::Recycle(profile);
}

// A pooled profile gets its components switched off before it is let go; any other profile is
// released without being changed. The loop has to run before SetValue(nullptr), after which this
// component no longer leads to the profile.
void PostProcessComponent::ResetToDefault() {
    const auto& profile = postProcessProfile.value();
    if (profile && IsRecyclableProfile(profile))
        for (const auto& component : profile->components)
            if (component)
                component->active = false;
    postProcessProfile.SetValue(nullptr);
}

// Makes sure two components do not hold the same pooled profile. If they did, recycling it through
// one would take it away from the other.
void PostProcessComponent::DeepCopy(VolumeComponent& copyTo) const {
    auto* target = dynamic_cast<PostProcessComponent*>(&copyTo);
    // Must come before the base copy, which can overwrite the target's reference and so lose the
    // pooled profile without returning it.
    if (target && IsRecyclableProfile(target->postProcessProfile.value()))
        RecyclePostProcessProfile(target->postProcessProfile.value());
    VolumeComponent::DeepCopy(copyTo);
    // A target of another type gets the base copy and nothing more.
    if (!target)
        return;
    const auto& source = postProcessProfile.value();
    // A pooled source is duplicated into a fresh profile for the target. For any other source the
    // target keeps what the base copy gave it.
    if (IsRecyclableProfile(source)) {
        auto own = SpawnPostProcessProfile();
        own->CopyFrom(source.get());
        target->postProcessProfile.SetValue(own);
    }
}

// ---------------------------------------------------------------------------------------------------------------

void WindController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    auto* wind = FirstComponentAs<WindComponent>(components);
    if (!wind) {
        Platform::Log::Error(kNoComponent);
        return;
    }
    const auto& ids = Id();
    const Platform::Vector3 d = wind->windDirection.value();
    const float length = d.Magnitude();
    // A direction of almost no length is sent as zero, which avoids dividing by zero.
    U::SetShaderVector(ids.windDir, length <= 0.00001f ? Platform::Vector3{} : d * (1 / length), _cachedWindDir);
    const float grass = wind->global_GrassSpeed.value();
    U::SetShaderFloat(ids.grassSpeed, grass, _cachedGrassSpeed);
    // The tree speed is scaled down on the way out: a component value of 0.5 reaches the shader as
    // about 0.033.
    U::SetShaderFloat(ids.treeSpeed, wind->global_TreeSpeed.value() / 15, _cachedTreeSpeed);
    U::SetShaderTexture(ids.ambientMap, wind->global_TurbulenceMap.value(), _cachedAmbientMap);
    U::SetShaderTexture(ids.noiseH, wind->detailNoiseH.value(), _cachedDetailNoiseH);
    U::SetShaderTexture(ids.noiseL, wind->detailNoiseL.value(), _cachedDetailNoiseL);
    // Grass speed and storm strength together scale all four storm times. With grass 0.5, strength
    // 1.5 and a front time of 2, the first parameter is 4. At zero strength the times are still
    // scaled by the grass speed.
    const float s = grass + wind->stormStrength.value();
    curStormParams = {s * wind->stormFrontTime.value(), s * wind->stormMiddleTime.value(),
                      s * wind->stormBackTime.value(), s * wind->stormSlientTime.value()};
    U::SetShaderVector(ids.stormParams, curStormParams, _cachedStormParams);
    U::SetShaderFloat(ids.stormStrength, wind->stormStrength.value(), _cachedStormStrength);
}

void WaterController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    auto* water = FirstComponentAs<WaterComponent>(components);
    if (!water) {
        Platform::Log::Error(kNoComponent);
        return;
    }
    U::SetShaderTexture(Id().spec2D, water->reflection2D.value(), _cachedSpec2D);
    U::SetShaderTexture(Id().specCube, water->reflectionCube.value(), _cachedSpecCube);
}

void PSRimLightController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    auto* rim = FirstComponentAs<PSRimLightComponent>(components);
    if (!rim) {
        Platform::Log::Error(kNoComponent);
        return;
    }
    const auto& ids = Id();
    U::SetShaderInt(ids.rimScreenSpace, rim->RimlightUseScreenSpaceDirection.value(), _cachedUseScreenSpaceDirection);
    U::SetShaderInt(ids.rimMask, rim->RimLightUseMask.value(), _cachedUseMask);
    U::SetShaderFloat(ids.rimCut, rim->RimlightCutPosition.value(), _cachedCutPosition);
    U::SetShaderFloat(ids.rimSharpness, rim->RimlightSharpness.value(), _cachedSharpness);
    U::SetShaderFloat(ids.rimAdditive, rim->RimlightBlendToAdditive.value(), _cachedBlendToAdditive);
    U::SetShaderFloat(ids.rimLightColor, rim->RimLightMultiplyLightColor.value(), _cachedMultiplyLightColor);
    U::SetShaderColor(ids.rimColor, rim->RimlightColor.value(), _cachedColor);
}

// Turns the rim light black and leaves the other rim properties as last applied. It passes the
// same cached colour as Apply, so both writes of this property share one record.
void PSRimLightController::End() {
    U::SetShaderColor(Id().rimColor, Platform::Color::Black(), _cachedColor);
}

// ---------------------------------------------------------------------------------------------------------------

void PostProcessVolumeHost::OnEnable() {
    Platform::VolumeManager::instance().AddVolume(volume);
}

void PostProcessVolumeHost::OnDisable() {
    Platform::VolumeManager::instance().RemoveVolume(volume);
}

void PostProcessController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    const auto assets = EnvironmentManager::Assets();
    if (!assets)
        return;
    // Tested for being alive rather than for null, because the host belongs to a scene object that
    // may be destroyed while this pointer remains.
    if (!Platform::IsAlive(globalPostProcessVolume)) {
        if (auto root = assets->GetWeatherResourcesRoot()) {
            // Looks for a host already on the root before adding one, so a new controller takes
            // over the existing volume instead of creating a second.
            globalPostProcessVolume = root->GetComponent<PostProcessVolumeHost>();
            if (!globalPostProcessVolume)
                globalPostProcessVolume = root->AddComponent<PostProcessVolumeHost>();
        }
    }
    auto* post = FirstComponentAs<PostProcessComponent>(components);
    if (!post) {
        Platform::Log::Error(kNoComponent);
        return;
    }
    const auto& profile = post->postProcessProfile.value();
    // Without a profile the volume keeps the one it had; End is what puts the default back.
    if (!Platform::IsAlive(globalPostProcessVolume) || !profile)
        return;
    auto& volume = *globalPostProcessVolume->volume;
    // ReplaceData runs just when the profile differs, and before the new one is assigned, so
    // applying the same profile again does not trigger it.
    if (volume.sharedProfile != profile)
        Platform::VolumeManager::instance().ReplaceData();
    volume.sharedProfile = profile;
}

// Restores the default profile but keeps the host and its volume, which the next Apply can use
// again. A host that is already gone needs nothing.
void PostProcessController::End() {
    if (Platform::IsAlive(globalPostProcessVolume))
        globalPostProcessVolume->volume->sharedProfile = defaultPostProcessProfile;
}

} // namespace Elvora
