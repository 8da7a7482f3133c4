#include "time-of-day/weather/CloudComponents.h"

namespace Elvora {

namespace {
void Reset(RangeParameter& p, float value) {
    p.value()->SetValue(value);
}
} // namespace

const std::shared_ptr<Platform::Texture2D>& BlackTexture() {
    static const std::shared_ptr<Platform::Texture2D> black = [] {
        auto t = std::make_shared<Platform::Texture2D>(1, 1);
        t->SetName("Black");
        t->SetPixel(0, 0, Platform::Color::Black());
        return t;
    }();
    return black;
}

AgileCloudComponent::AgileCloudComponent() {
    SetDisplayName("AgileCloudComponent");
}

void AgileCloudComponent::ResetToDefault() {
    agileCloudMainTex.SetValue(nullptr);
    agileCloudNoiseTex.SetValue(nullptr);
    agileCloudMaskTex.SetValue(nullptr);
    for (auto* c : {&agileMainCloudColor, &agileBrightCloudColor, &agileDarkCloudColor, &agileSecondCloudColor,
                    &agileRimCloudColor})
        c->SetValue(defaultAgileColor);
    agileCloudMoveSpeed.SetValue(1);
    agileCloudUScale.SetValue(1);
    agileCloudVScale.SetValue(1);
    agileCloudRimColorCoe.SetValue(1.87f);
    agileCloudLuminance.SetValue(0.1f);
    agileCloudHeight.SetValue(1);
    agileCloudPower.SetValue(0.2f);
}

XenCloudComponent::XenCloudComponent() {
    SetDisplayName("XenCloudComponent");
}

void XenCloudComponent::ResetToDefault() {
    xenCloudAltitude.SetValue(0.4f);
    xenCloudDirection.SetValue(0);
    xenCloudMainTex.SetValue(nullptr);
    xenCloudMainTexScale.SetValue({4, 4});
    xenCloudDetailTex.SetValue(nullptr);
    xenCloudDetailTexScale.SetValue({4, 4});
    detailTexDistribution.SetValue(0.5f);
    detailTexNormalDistribution.SetValue(0.5f);
    normalScale.SetValue(40);
    normalSampleBlur.SetValue(10);
    cloudIntensity.SetValue(0);
    cloudRimRange.SetValue(0);
    cloudColorRampTexture.SetValue(nullptr);
    rampTextureFocus.SetValue(1);
    sunColor.SetValue({1, 1, 1, 1});
    baseColor.SetValue({0.9f, 0.9f, 0.9f, 1});
    darkColor.SetValue({0.8f, 0.8f, 0.8f, 1});
    moveSpeedU.SetValue(0);
    moveSpeedV.SetValue(0);
    detailSpeedScale.SetValue(0);
    rimLightThreshold.SetValue(5);
    rimLightRange.SetValue(0.7f);
}

SixDirLightCloudsComponent::SixDirLightCloudsComponent() {
    SetDisplayName("SixDirLightCloudsComponent");
}

void SixDirLightCloudsComponent::ResetToDefault() {
    cloudsRotation.SetValue(0);
    rotationSpeed.SetValue(0);
    cloudsSkyboxMapXY.SetValue(nullptr);
    cloudsSkyboxMapZDA.SetValue(nullptr);
    openFlowLayer.SetValue(false);
    cloudsFlowLayers.SetValue(nullptr);
    layerOneRotSpeed.SetValue(0);
    layerTwoRotSpeed.SetValue(0);
    layerThreeRotSpeed.SetValue(0);
    Reset(horizonRange, 0);
    Reset(horizonSoftness, 0.01f);
    cloudsDarkColor.SetValue({0, 0, 0, 1});
    Reset(darkColorStart, 0);
    Reset(darkColorEnd, 1);
    cloudsLightColor.SetValue({0, 0, 1, 1});
    Reset(lightColorStart, 0);
    Reset(lightColorEnd, 1);
    Reset(erosion, 0);
    openCirrusTex.SetValue(false);
    cirrusMap.SetValue(nullptr);
    cirrusColor.SetValue({0, 1, 1, 1});
    cirrusTexRotSpeed.SetValue(0);
    Reset(cirrusAdjustY, 0);
    Reset(edgeNoiseTiling, 10);
    Reset(edgeNoiseInt, 0.3f);
    Reset(edgeStartPt, 0.02f);
    Reset(edgeHardness, 0.5f);
    edgeNoiseRotSpeed.SetValue(1);
    Reset(cirrusFogFactor, 0);
}

SixDirTiledCloudsComponent::SixDirTiledCloudsComponent() {
    SetDisplayName("SixDirTiledCloudsComponent");
}

void SixDirTiledCloudsComponent::ResetToDefault() {
    tiledCloudsXZ.SetValue(nullptr);
    tiledCloudsA4Channels.SetValue(nullptr);
    tiledCloudsY.SetValue(nullptr);
    indexTiling.SetValue(1);
    skyUVFlowDirSpeed.SetValue({0, 0, 0, 1});
    noiseTiling.SetValue(1);
    noiseFlowDirSpeed.SetValue({0, 0, 0, 1});
    Reset(edgeNoiseInt, 0.5f);
    Reset(edgeStartPt, 0.02f);
    Reset(edgeHardness, 0.5f);
    Reset(horizonRange, 0);
    Reset(horizonSoftness, 0.01f);
    cloudsDarkColor.SetValue({0, 0, 0, 1});
    Reset(darkColorStart, 0);
    Reset(darkColorEnd, 1);
    cloudsLightColor.SetValue({0, 0, 1, 1});
    Reset(lightColorStart, 0);
    Reset(lightColorEnd, 1);
    period.SetValue(20);
    Reset(startTrans, 0.2f);
    Reset(erosion, 0);
}

FakeSkyShadowComponent::FakeSkyShadowComponent() {
    SetDisplayName("FakeSkyShadowComponent");
}

void FakeSkyShadowComponent::ResetToDefault() {
    fakeSkyShadowMap.SetValue(BlackTexture());
    fakeShadowTillingOffset.SetValue({1, 1, 0, 0});
    fakeSkyShadowSpeed.SetValue({0, 0, 0});
    fakeSkyShadowStrength.SetValue(0);
    fakeSkyShadowEdgeIn.SetValue(0);
    fakeSkyShadowEdgeOut.SetValue(1);
}

#define FIELD(C, name) ParameterField(#name, &C::name)

void RegisterCloudComponents() {
    VolumeComponentUtility::EnsureBaseTypes();
    Platform::Reflection::TypeRegistry::EnsureModule("Elvora.Clouds", [](Platform::Reflection::ModuleBuilder& m) {
        using U = VolumeComponentUtility;
        using A = AgileCloudComponent;
        U::RegisterComponentClass<A>(
            m, "Elvora.AgileCloudComponent",
            {FIELD(A, agileCloudMainTex), FIELD(A, agileCloudNoiseTex), FIELD(A, agileCloudMaskTex),
             FIELD(A, agileMainCloudColor), FIELD(A, agileBrightCloudColor), FIELD(A, agileDarkCloudColor),
             FIELD(A, agileSecondCloudColor), FIELD(A, agileRimCloudColor), FIELD(A, agileCloudMoveSpeed),
             FIELD(A, agileCloudUScale), FIELD(A, agileCloudVScale), FIELD(A, agileCloudRimColorCoe),
             FIELD(A, agileCloudLuminance), FIELD(A, agileCloudHeight), FIELD(A, agileCloudPower)});
        using X = XenCloudComponent;
        U::RegisterComponentClass<X>(m, "Elvora.XenCloudComponent",
                                     {FIELD(X, xenCloudAltitude),
                                      FIELD(X, xenCloudDirection),
                                      FIELD(X, xenCloudMainTex),
                                      FIELD(X, xenCloudMainTexScale),
                                      FIELD(X, xenCloudDetailTex),
                                      FIELD(X, xenCloudDetailTexScale),
                                      FIELD(X, detailTexDistribution),
                                      FIELD(X, detailTexNormalDistribution),
                                      FIELD(X, normalScale),
                                      FIELD(X, normalSampleBlur),
                                      FIELD(X, cloudIntensity),
                                      FIELD(X, cloudRimRange),
                                      FIELD(X, cloudColorRampTexture),
                                      FIELD(X, rampTextureFocus),
                                      FIELD(X, sunColor),
                                      FIELD(X, baseColor),
                                      FIELD(X, darkColor),
                                      FIELD(X, moveSpeedU),
                                      FIELD(X, moveSpeedV),
                                      FIELD(X, detailSpeedScale),
                                      FIELD(X, rimLightThreshold),
                                      FIELD(X, rimLightRange)});
        using L = SixDirLightCloudsComponent;
        U::RegisterComponentClass<L>(
            m, "Elvora.SixDirLightCloudsComponent",
            {FIELD(L, cloudsRotation),     FIELD(L, rotationSpeed),    FIELD(L, cloudsSkyboxMapXY),
             FIELD(L, cloudsSkyboxMapZDA), FIELD(L, openFlowLayer),    FIELD(L, cloudsFlowLayers),
             FIELD(L, layerOneRotSpeed),   FIELD(L, layerTwoRotSpeed), FIELD(L, layerThreeRotSpeed),
             FIELD(L, horizonRange),       FIELD(L, horizonSoftness),  FIELD(L, cloudsDarkColor),
             FIELD(L, darkColorStart),     FIELD(L, darkColorEnd),     FIELD(L, cloudsLightColor),
             FIELD(L, lightColorStart),    FIELD(L, lightColorEnd),    FIELD(L, erosion),
             FIELD(L, openCirrusTex),      FIELD(L, cirrusMap),        FIELD(L, cirrusColor),
             FIELD(L, cirrusTexRotSpeed),  FIELD(L, cirrusAdjustY),    FIELD(L, edgeNoiseTiling),
             FIELD(L, edgeNoiseInt),       FIELD(L, edgeStartPt),      FIELD(L, edgeHardness),
             FIELD(L, edgeNoiseRotSpeed),  FIELD(L, cirrusFogFactor)});
        using T = SixDirTiledCloudsComponent;
        U::RegisterComponentClass<T>(m, "Elvora.SixDirTiledCloudsComponent",
                                     {FIELD(T, tiledCloudsXZ),
                                      FIELD(T, tiledCloudsA4Channels),
                                      FIELD(T, tiledCloudsY),
                                      FIELD(T, tiledCloudsTiling),
                                      FIELD(T, skyUVBendFactor),
                                      FIELD(T, indexTiling),
                                      FIELD(T, skyUVFlowDirSpeed),
                                      FIELD(T, noiseTiling),
                                      FIELD(T, noiseFlowDirSpeed),
                                      FIELD(T, edgeNoiseInt),
                                      FIELD(T, edgeStartPt),
                                      FIELD(T, edgeHardness),
                                      FIELD(T, horizonRange),
                                      FIELD(T, horizonSoftness),
                                      FIELD(T, cloudsDarkColor),
                                      FIELD(T, darkColorStart),
                                      FIELD(T, darkColorEnd),
                                      FIELD(T, cloudsLightColor),
                                      FIELD(T, lightColorStart),
                                      FIELD(T, lightColorEnd),
                                      FIELD(T, period),
                                      FIELD(T, startTrans),
                                      FIELD(T, erosion)});
        using F = FakeSkyShadowComponent;
        U::RegisterComponentClass<F>(m, "Elvora.FakeSkyShadowComponent",
                                     {FIELD(F, fakeSkyShadowMap), FIELD(F, fakeShadowTillingOffset),
                                      FIELD(F, fakeSkyShadowSpeed), FIELD(F, fakeSkyShadowStrength),
                                      FIELD(F, fakeSkyShadowEdgeIn), FIELD(F, fakeSkyShadowEdgeOut)});
    });
}

#undef FIELD

} // namespace Elvora
