/*
 * Supplies the out-of-line parts of the two lightning components: the curve helper their default
 * values are built with, their field lists and their registration. Each field list serves two
 * users: RegisterWithFields describes the class from it, and ResetToConstructed walks it to copy
 * the values of a newly built component. A parameter missing from its list would therefore be
 * neither described nor reset. Registration can run before any component exists, since the lists
 * are built on first request.
 */
#include "time-of-day/weather/LightningComponents.h"

namespace Elvora {

// Both keys carry the slope of the line joining them, so the interpolation between them has no
// ease in or out: (0, 0) to (0.8, 1) gives 1.25 at either end. Two keys at the same time have no
// slope, and 0 stands in for the division by zero. Each call makes a new curve, so two components
// built from the defaults do not share one that could be edited through either.
std::shared_ptr<Platform::AnimationCurve> StraightCurve(float t0, float v0, float t1, float v1) {
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    auto curve = std::make_shared<Platform::AnimationCurve>();
    curve->keys = {{t0, v0, slope, slope}, {t1, v1, slope, slope}};
    return curve;
}

// The static list is built once and the returned reference stays valid afterwards, so callers may
// hold it.
const std::vector<ComponentParameterField>& LightningComponent::Fields() {
    using C = LightningComponent;
    // ELVORA_FIELD turns the member's name into the parameter's name, so renaming a member renames
    // the parameter as well. The order here is the blend order and does not follow from the order
    // of the declarations in the class: a new parameter has to be added in both places.
    static const std::vector<ComponentParameterField> fields = {ELVORA_FIELD(C, sourceBox),
                                                                ELVORA_FIELD(C, targetBox),
                                                                ELVORA_FIELD(C, singlelightningTime),
                                                                ELVORA_FIELD(C, lightningPeriod),
                                                                ELVORA_FIELD(C, boltColor),
                                                                ELVORA_FIELD(C, branchColor),
                                                                ELVORA_FIELD(C, thicknessFactor),
                                                                ELVORA_FIELD(C, boltThicknessScale),
                                                                ELVORA_FIELD(C, branchThicknessScale),
                                                                ELVORA_FIELD(C, lightningMainLightIntensity),
                                                                ELVORA_FIELD(C, lightningSkyExposure),
                                                                ELVORA_FIELD(C, defaultSkyExposure),
                                                                ELVORA_FIELD(C, beginLightingBoltBrightness),
                                                                ELVORA_FIELD(C, boltProcessCurve),
                                                                ELVORA_FIELD(C, boltBrightnessScaleCurve),
                                                                ELVORA_FIELD(C, branchInProcessCurve),
                                                                ELVORA_FIELD(C, branchBrightnessScaleCurve)};
    return fields;
}

const std::vector<ComponentParameterField>& MultiLightningsComponent::Fields() {
    using C = MultiLightningsComponent;
    // Several names differ from those of the single lightning by a letter's case or a word, such
    // as singleLightningTime against singlelightningTime. They are separate parameters, and a
    // lookup by name must use the spelling of its own class.
    static const std::vector<ComponentParameterField> fields = {ELVORA_FIELD(C, startPosParent),
                                                                ELVORA_FIELD(C, endPosParent),
                                                                ELVORA_FIELD(C, minNumber),
                                                                ELVORA_FIELD(C, maxNumber),
                                                                ELVORA_FIELD(C, singleLightningTime),
                                                                ELVORA_FIELD(C, lightningPeriod),
                                                                ELVORA_FIELD(C, boltColor),
                                                                ELVORA_FIELD(C, branchColor),
                                                                ELVORA_FIELD(C, thicknessFactor),
                                                                ELVORA_FIELD(C, boltThicknessScale),
                                                                ELVORA_FIELD(C, branchThicknessScale),
                                                                ELVORA_FIELD(C, boltProcessCurve),
                                                                ELVORA_FIELD(C, boltBrightnessScaleCurve),
                                                                ELVORA_FIELD(C, branchBrightnessScaleCurve),
                                                                ELVORA_FIELD(C, fallBackCurve),
                                                                ELVORA_FIELD(C, fallbackThicknessFactor),
                                                                ELVORA_FIELD(C, beginLightningBrightness),
                                                                ELVORA_FIELD(C, lightningMainLightIntensity),
                                                                ELVORA_FIELD(C, DontaffectWholeSky),
                                                                ELVORA_FIELD(C, lightningSkyExposure)};
    return fields;
}

// The base types come first because both classes derive from VolumeComponent and are described on
// top of it.
void RegisterLightningComponents() {
    VolumeComponentUtility::EnsureBaseTypes();
    Platform::Reflection::TypeRegistry::EnsureModule("Elvora.Lightning", [](Platform::Reflection::ModuleBuilder& m) {
        // Builds a temporary component to read its kind, from which the registered name is formed,
        // so both classes must stay default constructible.
        RegisterWithFields<LightningComponent>(m);
        RegisterWithFields<MultiLightningsComponent>(m);
    });
}

} // namespace Elvora
