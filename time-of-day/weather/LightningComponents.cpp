#include "time-of-day/weather/LightningComponents.h"

namespace Elvora {

std::shared_ptr<Platform::AnimationCurve> StraightCurve(float t0, float v0, float t1, float v1) {
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    auto curve = std::make_shared<Platform::AnimationCurve>();
    curve->keys = {{t0, v0, slope, slope}, {t1, v1, slope, slope}};
    return curve;
}

LightningComponent::LightningComponent() {
    SetDisplayName("LightningComponent");
}

void LightningComponent::ResetToDefault() {
    sourceBox.SetValue(nullptr);
    targetBox.SetValue(nullptr);
    singlelightningTime.SetValue(0.5f);
    lightningPeriod.SetValue(12);
    boltColor.SetValue({1, 1, 1, 1});
    branchColor.SetValue({1, 1, 1, 1});
    thicknessFactor.SetValue(20);
    boltThicknessScale.SetValue(0.4f);
    branchThicknessScale.SetValue(0.24f);
    lightningMainLightIntensity.SetValue(3);
    lightningSkyExposure.SetValue(3);
    defaultSkyExposure.SetValue(1);
    beginLightingBoltBrightness.SetValue(9);
    boltProcessCurve.SetValue(StraightCurve(0, 0, 1, 1));
    boltBrightnessScaleCurve.SetValue(StraightCurve(0, 0, 1, 1));
    branchInProcessCurve.SetValue(StraightCurve(0, 0, 1, 1));
    branchBrightnessScaleCurve.SetValue(StraightCurve(0, 1, 1, 0));
}

MultiLightningsComponent::MultiLightningsComponent() {
    SetDisplayName("MultiLightningsComponent");
}

void MultiLightningsComponent::ResetToDefault() {
    startPosParent.SetValue(nullptr);
    endPosParent.SetValue(nullptr);
    minNumber.SetValue(1);
    maxNumber.SetValue(5);
    singleLightningTime.SetValue(4);
    lightningPeriod.SetValue(6);
    boltColor.SetValue({1, 0, 0, 1});
    branchColor.SetValue({1, 0, 0, 1});
    thicknessFactor.SetValue(20);
    boltThicknessScale.SetValue(0.4f);
    branchThicknessScale.SetValue(0.24f);
    boltProcessCurve.SetValue(StraightCurve(0, 0, 1, 1));
    boltBrightnessScaleCurve.SetValue(StraightCurve(0, 0, 1, 1));
    branchBrightnessScaleCurve.SetValue(StraightCurve(0, 1, 1, 0));
    fallBackCurve.SetValue(StraightCurve(0, 0, 0.8f, 1));
    fallbackThicknessFactor.SetValue(0.5f);
    beginLightningBrightness.SetValue(3.3f);
    lightningMainLightIntensity.SetValue(3);
    DontaffectWholeSky.SetValue(false);
    lightningSkyExposure.SetValue(3);
}

void RegisterLightningComponents() {
    VolumeComponentUtility::EnsureBaseTypes();
    Platform::Reflection::TypeRegistry::EnsureModule("Elvora.Lightning", [](Platform::Reflection::ModuleBuilder& m) {
        using L = LightningComponent;
        using M = MultiLightningsComponent;
        VolumeComponentUtility::RegisterComponentClass<L>(
            m, "Elvora.LightningComponent",
            {ParameterField("sourceBox", &L::sourceBox), ParameterField("targetBox", &L::targetBox),
             ParameterField("singlelightningTime", &L::singlelightningTime),
             ParameterField("lightningPeriod", &L::lightningPeriod), ParameterField("boltColor", &L::boltColor),
             ParameterField("branchColor", &L::branchColor), ParameterField("thicknessFactor", &L::thicknessFactor),
             ParameterField("boltThicknessScale", &L::boltThicknessScale),
             ParameterField("branchThicknessScale", &L::branchThicknessScale),
             ParameterField("lightningMainLightIntensity", &L::lightningMainLightIntensity),
             ParameterField("lightningSkyExposure", &L::lightningSkyExposure),
             ParameterField("defaultSkyExposure", &L::defaultSkyExposure),
             ParameterField("beginLightingBoltBrightness", &L::beginLightingBoltBrightness),
             ParameterField("boltProcessCurve", &L::boltProcessCurve),
             ParameterField("boltBrightnessScaleCurve", &L::boltBrightnessScaleCurve),
             ParameterField("branchInProcessCurve", &L::branchInProcessCurve),
             ParameterField("branchBrightnessScaleCurve", &L::branchBrightnessScaleCurve)});
        VolumeComponentUtility::RegisterComponentClass<M>(
            m, "Elvora.MultiLightningsComponent",
            {ParameterField("startPosParent", &M::startPosParent),
             ParameterField("endPosParent", &M::endPosParent),
             ParameterField("minNumber", &M::minNumber),
             ParameterField("maxNumber", &M::maxNumber),
             ParameterField("singleLightningTime", &M::singleLightningTime),
             ParameterField("lightningPeriod", &M::lightningPeriod),
             ParameterField("boltColor", &M::boltColor),
             ParameterField("branchColor", &M::branchColor),
             ParameterField("thicknessFactor", &M::thicknessFactor),
             ParameterField("boltThicknessScale", &M::boltThicknessScale),
             ParameterField("branchThicknessScale", &M::branchThicknessScale),
             ParameterField("boltProcessCurve", &M::boltProcessCurve),
             ParameterField("boltBrightnessScaleCurve", &M::boltBrightnessScaleCurve),
             ParameterField("branchBrightnessScaleCurve", &M::branchBrightnessScaleCurve),
             ParameterField("fallBackCurve", &M::fallBackCurve),
             ParameterField("fallbackThicknessFactor", &M::fallbackThicknessFactor),
             ParameterField("beginLightningBrightness", &M::beginLightningBrightness),
             ParameterField("lightningMainLightIntensity", &M::lightningMainLightIntensity),
             ParameterField("DontaffectWholeSky", &M::DontaffectWholeSky),
             ParameterField("lightningSkyExposure", &M::lightningSkyExposure)});
    });
}

} // namespace Elvora
