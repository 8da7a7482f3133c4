/*
 * Applies a scene's stored environment fields to the engine's render settings in a single Set call
 * when the object starts.
 */
#include "world/lightmap/EnvironmentBakeInfo.h"

#include "platform/render/Light.h"

namespace Elvora {

void EnvironmentBakeInfo::Start() {
    // A field not copied here would keep the default of Values, so a new setting has to be added
    // to this list too.
    Platform::RenderSettings::Values v;
    v.skybox = skybox;
    v.sun = sun;
    v.subtractiveShadowColor = realtimeShadowColor;
    v.ambientMode = ambientMode;
    v.ambientIntensity = ambientIntensity;
    v.ambientSkyColor = ambientSkyColor;
    v.ambientEquatorColor = ambientEquatorColor;
    v.ambientGroundColor = ambientGroundColor;
    v.defaultReflectionMode = reflectionMode;
    v.defaultReflectionResolution = defaultReflectionResolution;
    v.customReflection = customReflection;
    v.reflectionIntensity = reflectionIntensity;
    v.reflectionBounces = reflectionBounces;
    v.fog = fog;
    v.fogColor = fogColor;
    v.fogMode = fogMode;
    v.fogDensity = fogDensity;
    v.fogStartDistance = fogLinearStart;
    v.fogEndDistance = fogLinearEnd;
    v.haloStrength = haloStrength;
    v.flareStrength = flareStrength;
    v.flareFadeSpeed = flareFadeSpeed;
    Platform::RenderSettings::Set(std::move(v));
}

void EnvironmentBakeInfo::RemapReferences(const Platform::ObjectRemap& remap) {
    // Only the sun is remapped; skybox and customReflection keep pointing at the original's
    // objects.
    sun = remap.Map(sun);
}

} // namespace Elvora
