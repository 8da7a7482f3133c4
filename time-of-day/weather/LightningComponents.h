// time-of-day/weather/LightningComponents.h
//
// The volume components of the single lightning and of multiple lightnings: boxes (scene objects) the bolts run
// between, timing, colours, thickness and the curves the bolt shader follows, with their defaults; every
// parameter overrides. ResetToDefault writes the defaults back (new curves). RegisterLightningComponents
// describes both classes once in the type registry under their kind names.
// Threads: main thread only.
#pragma once
#include "time-of-day/weather/ComponentDefaults.h"

namespace Elvora {

// A straight curve from (t0, v0) to (t1, v1).
std::shared_ptr<Platform::AnimationCurve> StraightCurve(float t0, float v0, float t1, float v1);

class LightningComponent : public WeatherComponent<LightningComponent, ComponentEnum::LightningComponent> {
public:
    SceneObjectParameter sourceBox{nullptr, true};
    SceneObjectParameter targetBox{nullptr, true};
    FloatParameter singlelightningTime{0.5f, true};
    FloatParameter lightningPeriod{12, true};
    ColorParameter boltColor{{1, 1, 1, 1}, true};
    ColorParameter branchColor{{1, 1, 1, 1}, true};
    FloatParameter thicknessFactor{20, true};
    FloatParameter boltThicknessScale{0.4f, true};
    FloatParameter branchThicknessScale{0.24f, true};
    FloatParameter lightningMainLightIntensity{3, true};
    FloatParameter lightningSkyExposure{3, true};
    FloatParameter defaultSkyExposure{1, true};
    FloatParameter beginLightingBoltBrightness{9, true};
    AnimationCurveParameter boltProcessCurve{StraightCurve(0, 0, 1, 1), true};
    AnimationCurveParameter boltBrightnessScaleCurve{StraightCurve(0, 0, 1, 1), true};
    AnimationCurveParameter branchInProcessCurve{StraightCurve(0, 0, 1, 1), true};
    AnimationCurveParameter branchBrightnessScaleCurve{StraightCurve(0, 1, 1, 0), true};
    static const std::vector<ComponentParameterField>& Fields();
};

class MultiLightningsComponent
    : public WeatherComponent<MultiLightningsComponent, ComponentEnum::MultiLightningsComponent> {
public:
    SceneObjectParameter startPosParent{nullptr, true};
    SceneObjectParameter endPosParent{nullptr, true};
    IntParameter minNumber{1, true};
    IntParameter maxNumber{5, true};
    FloatParameter singleLightningTime{4, true};
    FloatParameter lightningPeriod{6, true};
    ColorParameter boltColor{{1, 0, 0, 1}, true};
    ColorParameter branchColor{{1, 0, 0, 1}, true};
    FloatParameter thicknessFactor{20, true};
    FloatParameter boltThicknessScale{0.4f, true};
    FloatParameter branchThicknessScale{0.24f, true};
    AnimationCurveParameter boltProcessCurve{StraightCurve(0, 0, 1, 1), true};
    AnimationCurveParameter boltBrightnessScaleCurve{StraightCurve(0, 0, 1, 1), true};
    AnimationCurveParameter branchBrightnessScaleCurve{StraightCurve(0, 1, 1, 0), true};
    AnimationCurveParameter fallBackCurve{StraightCurve(0, 0, 0.8f, 1), true};
    FloatParameter fallbackThicknessFactor{0.5f, true};
    FloatParameter beginLightningBrightness{3.3f, true};
    FloatParameter lightningMainLightIntensity{3, true};
    BoolParameter DontaffectWholeSky{false, true};
    FloatParameter lightningSkyExposure{3, true};
    static const std::vector<ComponentParameterField>& Fields();
};

void RegisterLightningComponents();

} // namespace Elvora
