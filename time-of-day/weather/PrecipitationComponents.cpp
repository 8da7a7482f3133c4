/*
 * Builds the parameter field list of each of the four precipitation components and puts the
 * classes into the type registry. Each list is a function-local static, made on the first call and
 * returned by reference, so a caller may keep the reference while the program runs. Rain and snow
 * also extend the inherited reset so that their progress ends at zero, while ash and leaves use it
 * unchanged.
 */
#include "time-of-day/weather/PrecipitationComponents.h"

namespace Elvora {

const std::vector<ComponentParameterField>& RainComponent::Fields() {
    using C = RainComponent;
    // The entries follow the declaration order of the class. A parameter added to the class must
    // be added here too, at its place in the blend order, or users of the list do not see it.
    static const std::vector<ComponentParameterField> fields = {
        ELVORA_FIELD(C, rippleTexture),    ELVORA_FIELD(C, rippleInverseSize),
        ELVORA_FIELD(C, rainSpeed),        ELVORA_FIELD(C, rainNormalIntensity),
        ELVORA_FIELD(C, rainMetallic),     ELVORA_FIELD(C, rainSmoothness),
        ELVORA_FIELD(C, rainAlbedoFactor), ELVORA_FIELD(C, rainPostProcess),
        ELVORA_FIELD(C, rainProgress),     ELVORA_FIELD(C, heightThreshold),
        ELVORA_FIELD(C, fadingWithNum),    ELVORA_FIELD(C, vapourFadingWithNum),
        ELVORA_FIELD(C, waveDir),          ELVORA_FIELD(C, widthRange),
        ELVORA_FIELD(C, distanceRange),    ELVORA_FIELD(C, rainSplashLifeCycleTime),
        ELVORA_FIELD(C, initialVelocity),  ELVORA_FIELD(C, noiseTex),
        ELVORA_FIELD(C, noiseIntensity)};
    return fields;
}

void RainComponent::ResetToDefault() {
    // The base reset has to run first: it writes the defaults, such as 0.15 for rainProgress, and
    // would undo the zeros below if it came after them.
    WeatherComponent::ResetToDefault();
    // The values whose reset differs from their default.
    rainSpeed.SetValue(0);
    rainNormalIntensity.SetValue(0);
    rainPostProcess.SetValue(0);
    rainProgress.SetValue(0);
}

const std::vector<ComponentParameterField>& SnowComponent::Fields() {
    using C = SnowComponent;
    static const std::vector<ComponentParameterField> fields = {
        ELVORA_FIELD(C, snowTiling),          ELVORA_FIELD(C, snowTopAmount),   ELVORA_FIELD(C, snowBottomAmount),
        ELVORA_FIELD(C, snowRange),           ELVORA_FIELD(C, heightThreshold), ELVORA_FIELD(C, fadingWithNum),
        ELVORA_FIELD(C, vapourFadingWithNum), ELVORA_FIELD(C, waveDir),         ELVORA_FIELD(C, snowProgress)};
    return fields;
}

void SnowComponent::ResetToDefault() {
    // The same order as for rain: the base writes 0.1 to snowProgress before it is set to 0.
    WeatherComponent::ResetToDefault();
    snowProgress.SetValue(0);
}

const std::vector<ComponentParameterField>& AshComponent::Fields() {
    using C = AshComponent;
    static const std::vector<ComponentParameterField> fields = {
        ELVORA_FIELD(C, fadingWithNum), ELVORA_FIELD(C, ashTextureParameter), ELVORA_FIELD(C, ashColorParameter),
        ELVORA_FIELD(C, vapourFadingWithNum), ELVORA_FIELD(C, waveDir)};
    return fields;
}

const std::vector<ComponentParameterField>& FallenLeavesComponent::Fields() {
    using C = FallenLeavesComponent;
    static const std::vector<ComponentParameterField> fields = {ELVORA_FIELD(C, progress), ELVORA_FIELD(C, color),
                                                                ELVORA_FIELD(C, size), ELVORA_FIELD(C, landSpeed),
                                                                ELVORA_FIELD(C, landDir)};
    return fields;
}

void RegisterPrecipitationComponents() {
    // The base types come first because the module below describes classes derived from them.
    VolumeComponentUtility::EnsureBaseTypes();
    Platform::Reflection::TypeRegistry::EnsureModule("Elvora.Precipitation",
                                                     [](Platform::Reflection::ModuleBuilder& m) {
                                                         RegisterWithFields<RainComponent>(m);
                                                         RegisterWithFields<SnowComponent>(m);
                                                         RegisterWithFields<AshComponent>(m);
                                                         RegisterWithFields<FallenLeavesComponent>(m);
                                                     });
}

} // namespace Elvora
