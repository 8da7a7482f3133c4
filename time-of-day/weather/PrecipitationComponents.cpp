#include "time-of-day/weather/PrecipitationComponents.h"

namespace Elvora {

RainComponent::RainComponent() {
    SetDisplayName("RainComponent");
}

void RainComponent::ResetToDefault() {
    rippleTexture.SetValue(nullptr);
    rippleInverseSize.SetValue(1);
    rainSpeed.SetValue(0);
    rainNormalIntensity.SetValue(0);
    rainMetallic.SetValue(0);
    rainSmoothness.SetValue(0.7f);
    rainAlbedoFactor.SetValue(0.4f);
    rainPostProcess.SetValue(0);
    rainProgress.SetValue(0);
    heightThreshold.SetValue(0.5f);
    fadingWithNum.SetValue(0);
    vapourFadingWithNum.SetValue(0);
    waveDir.SetValue({0, 0.6f, 0.15f});
    widthRange.SetValue(30);
    distanceRange.SetValue(40);
    rainSplashLifeCycleTime.SetValue(0.6f);
    initialVelocity.SetValue(1.6f);
    noiseTex.SetValue(nullptr);
    noiseIntensity.value()->SetValue(0);
}

SnowComponent::SnowComponent() {
    SetDisplayName("SnowComponent");
}

void SnowComponent::ResetToDefault() {
    snowTiling.SetValue(1.2f);
    snowTopAmount.SetValue(0.5f);
    snowBottomAmount.SetValue(0.55f);
    snowRange.SetValue(0);
    heightThreshold.SetValue(0.5f);
    fadingWithNum.SetValue(0);
    vapourFadingWithNum.SetValue(0);
    waveDir.SetValue({0, 0, 0});
    snowProgress.SetValue(0);
}

AshComponent::AshComponent() {
    SetDisplayName("AshComponent");
}

void AshComponent::ResetToDefault() {
    fadingWithNum.SetValue(0);
    ashTextureParameter.SetValue(nullptr);
    ashColorParameter.SetValue(kAshColor);
    vapourFadingWithNum.SetValue(0);
    waveDir.SetValue({0, 0, 0});
}

FallenLeavesComponent::FallenLeavesComponent() {
    SetDisplayName("FallenLeavesComponent");
}

void FallenLeavesComponent::ResetToDefault() {
    progress.value()->SetValue(0.2f);
    color.SetValue({1, 1, 1, 1});
    size.SetValue(1);
    landSpeed.SetValue(3);
    landDir.SetValue({0, 1, 0.4f});
}

void RegisterPrecipitationComponents() {
    VolumeComponentUtility::EnsureBaseTypes();
    Platform::Reflection::TypeRegistry::EnsureModule(
        "Elvora.Precipitation", [](Platform::Reflection::ModuleBuilder& m) {
            using U = VolumeComponentUtility;
            U::RegisterComponentClass<RainComponent>(
                m, "Elvora.RainComponent",
                {ParameterField("rippleTexture", &RainComponent::rippleTexture),
                 ParameterField("rippleInverseSize", &RainComponent::rippleInverseSize),
                 ParameterField("rainSpeed", &RainComponent::rainSpeed),
                 ParameterField("rainNormalIntensity", &RainComponent::rainNormalIntensity),
                 ParameterField("rainMetallic", &RainComponent::rainMetallic),
                 ParameterField("rainSmoothness", &RainComponent::rainSmoothness),
                 ParameterField("rainAlbedoFactor", &RainComponent::rainAlbedoFactor),
                 ParameterField("rainPostProcess", &RainComponent::rainPostProcess),
                 ParameterField("rainProgress", &RainComponent::rainProgress),
                 ParameterField("heightThreshold", &RainComponent::heightThreshold),
                 ParameterField("fadingWithNum", &RainComponent::fadingWithNum),
                 ParameterField("vapourFadingWithNum", &RainComponent::vapourFadingWithNum),
                 ParameterField("waveDir", &RainComponent::waveDir),
                 ParameterField("widthRange", &RainComponent::widthRange),
                 ParameterField("distanceRange", &RainComponent::distanceRange),
                 ParameterField("rainSplashLifeCycleTime", &RainComponent::rainSplashLifeCycleTime),
                 ParameterField("initialVelocity", &RainComponent::initialVelocity),
                 ParameterField("noiseTex", &RainComponent::noiseTex),
                 ParameterField("noiseIntensity", &RainComponent::noiseIntensity)});
            U::RegisterComponentClass<SnowComponent>(
                m, "Elvora.SnowComponent",
                {ParameterField("snowTiling", &SnowComponent::snowTiling),
                 ParameterField("snowTopAmount", &SnowComponent::snowTopAmount),
                 ParameterField("snowBottomAmount", &SnowComponent::snowBottomAmount),
                 ParameterField("snowRange", &SnowComponent::snowRange),
                 ParameterField("heightThreshold", &SnowComponent::heightThreshold),
                 ParameterField("fadingWithNum", &SnowComponent::fadingWithNum),
                 ParameterField("vapourFadingWithNum", &SnowComponent::vapourFadingWithNum),
                 ParameterField("waveDir", &SnowComponent::waveDir),
                 ParameterField("snowProgress", &SnowComponent::snowProgress)});
            U::RegisterComponentClass<AshComponent>(
                m, "Elvora.AshComponent",
                {ParameterField("fadingWithNum", &AshComponent::fadingWithNum),
                 ParameterField("ashTextureParameter", &AshComponent::ashTextureParameter),
                 ParameterField("ashColorParameter", &AshComponent::ashColorParameter),
                 ParameterField("vapourFadingWithNum", &AshComponent::vapourFadingWithNum),
                 ParameterField("waveDir", &AshComponent::waveDir)});
            U::RegisterComponentClass<FallenLeavesComponent>(
                m, "Elvora.FallenLeavesComponent",
                {ParameterField("progress", &FallenLeavesComponent::progress),
                 ParameterField("color", &FallenLeavesComponent::color),
                 ParameterField("size", &FallenLeavesComponent::size),
                 ParameterField("landSpeed", &FallenLeavesComponent::landSpeed),
                 ParameterField("landDir", &FallenLeavesComponent::landDir)});
        });
}

} // namespace Elvora
