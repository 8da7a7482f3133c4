/*
 * Defines the parameter tables of the cloud and sky shadow components, their two special resets
 * and their registration. Each Fields() builds its table on the first call and hands out the same
 * vector from then on, so the order written here is fixed for the run. RegisterCloudComponents
 * makes sure the base types exist and then passes the five classes to the registry as one module.
 * The resets run the WeatherComponent reset first and put their own values on top, so the order of
 * their steps matters. BlackTexture supplies the map that the shadow reset ends with.
 */
#include "time-of-day/weather/CloudComponents.h"

namespace Elvora {

// The static holds its own reference, so the texture stays alive when the last component lets go
// of it. Callers share one object: painting or renaming it would change the map of each component
// that was reset to it. Nothing is created until the first call.
const std::shared_ptr<Platform::Texture2D>& BlackTexture() {
    static const std::shared_ptr<Platform::Texture2D> black = [] {
        auto t = std::make_shared<Platform::Texture2D>(1, 1);
        t->SetName("Black");
        // With a size of 1 by 1, texel (0, 0) is the whole image, so this one write fills it.
        t->SetPixel(0, 0, Platform::Color::Black());
        return t;
    }();
    return black;
}

// The table follows the order in which the class declares its fifteen parameters. One that is
// added to the class but not here stays out of the table with no compile error to show it, and
// code that walks the table passes it by.
const std::vector<ComponentParameterField>& AgileCloudComponent::Fields() {
    using C = AgileCloudComponent;
    static const std::vector<ComponentParameterField> fields = {
        ELVORA_FIELD(C, agileCloudMainTex),     ELVORA_FIELD(C, agileCloudNoiseTex),
        ELVORA_FIELD(C, agileCloudMaskTex),     ELVORA_FIELD(C, agileMainCloudColor),
        ELVORA_FIELD(C, agileBrightCloudColor), ELVORA_FIELD(C, agileDarkCloudColor),
        ELVORA_FIELD(C, agileSecondCloudColor), ELVORA_FIELD(C, agileRimCloudColor),
        ELVORA_FIELD(C, agileCloudMoveSpeed),   ELVORA_FIELD(C, agileCloudUScale),
        ELVORA_FIELD(C, agileCloudVScale),      ELVORA_FIELD(C, agileCloudRimColorCoe),
        ELVORA_FIELD(C, agileCloudLuminance),   ELVORA_FIELD(C, agileCloudHeight),
        ELVORA_FIELD(C, agileCloudPower)};
    return fields;
}

// The controller reads parameters by member name and does not use this table, so a new parameter
// needs a line here and another in XenCloudController::Apply to reach the shader.
const std::vector<ComponentParameterField>& XenCloudComponent::Fields() {
    using C = XenCloudComponent;
    static const std::vector<ComponentParameterField> fields = {ELVORA_FIELD(C, xenCloudAltitude),
                                                                ELVORA_FIELD(C, xenCloudDirection),
                                                                ELVORA_FIELD(C, xenCloudMainTex),
                                                                ELVORA_FIELD(C, xenCloudMainTexScale),
                                                                ELVORA_FIELD(C, xenCloudDetailTex),
                                                                ELVORA_FIELD(C, xenCloudDetailTexScale),
                                                                ELVORA_FIELD(C, detailTexDistribution),
                                                                ELVORA_FIELD(C, detailTexNormalDistribution),
                                                                ELVORA_FIELD(C, normalScale),
                                                                ELVORA_FIELD(C, normalSampleBlur),
                                                                ELVORA_FIELD(C, cloudIntensity),
                                                                ELVORA_FIELD(C, cloudRimRange),
                                                                ELVORA_FIELD(C, cloudColorRampTexture),
                                                                ELVORA_FIELD(C, rampTextureFocus),
                                                                ELVORA_FIELD(C, sunColor),
                                                                ELVORA_FIELD(C, baseColor),
                                                                ELVORA_FIELD(C, darkColor),
                                                                ELVORA_FIELD(C, moveSpeedU),
                                                                ELVORA_FIELD(C, moveSpeedV),
                                                                ELVORA_FIELD(C, detailSpeedScale),
                                                                ELVORA_FIELD(C, rimLightThreshold),
                                                                ELVORA_FIELD(C, rimLightRange)};
    return fields;
}

// Start and end parameters such as darkColorStart and darkColorEnd belong together, because the
// controller packs both into one vector. Keep both halves in the table, or a blended value would
// be paired with an unblended one.
const std::vector<ComponentParameterField>& SixDirLightCloudsComponent::Fields() {
    using C = SixDirLightCloudsComponent;
    static const std::vector<ComponentParameterField> fields = {
        ELVORA_FIELD(C, cloudsRotation),     ELVORA_FIELD(C, rotationSpeed),    ELVORA_FIELD(C, cloudsSkyboxMapXY),
        ELVORA_FIELD(C, cloudsSkyboxMapZDA), ELVORA_FIELD(C, openFlowLayer),    ELVORA_FIELD(C, cloudsFlowLayers),
        ELVORA_FIELD(C, layerOneRotSpeed),   ELVORA_FIELD(C, layerTwoRotSpeed), ELVORA_FIELD(C, layerThreeRotSpeed),
        ELVORA_FIELD(C, horizonRange),       ELVORA_FIELD(C, horizonSoftness),  ELVORA_FIELD(C, cloudsDarkColor),
        ELVORA_FIELD(C, darkColorStart),     ELVORA_FIELD(C, darkColorEnd),     ELVORA_FIELD(C, cloudsLightColor),
        ELVORA_FIELD(C, lightColorStart),    ELVORA_FIELD(C, lightColorEnd),    ELVORA_FIELD(C, erosion),
        ELVORA_FIELD(C, openCirrusTex),      ELVORA_FIELD(C, cirrusMap),        ELVORA_FIELD(C, cirrusColor),
        ELVORA_FIELD(C, cirrusTexRotSpeed),  ELVORA_FIELD(C, cirrusAdjustY),    ELVORA_FIELD(C, edgeNoiseTiling),
        ELVORA_FIELD(C, edgeNoiseInt),       ELVORA_FIELD(C, edgeStartPt),      ELVORA_FIELD(C, edgeHardness),
        ELVORA_FIELD(C, edgeNoiseRotSpeed),  ELVORA_FIELD(C, cirrusFogFactor)};
    return fields;
}

// Names such as erosion and horizonRange also occur in SixDirLightCloudsComponent, but C binds
// each entry to the member of this class, so the two tables share nothing.
const std::vector<ComponentParameterField>& SixDirTiledCloudsComponent::Fields() {
    using C = SixDirTiledCloudsComponent;
    static const std::vector<ComponentParameterField> fields = {ELVORA_FIELD(C, tiledCloudsXZ),
                                                                ELVORA_FIELD(C, tiledCloudsA4Channels),
                                                                ELVORA_FIELD(C, tiledCloudsY),
                                                                ELVORA_FIELD(C, tiledCloudsTiling),
                                                                ELVORA_FIELD(C, skyUVBendFactor),
                                                                ELVORA_FIELD(C, indexTiling),
                                                                ELVORA_FIELD(C, skyUVFlowDirSpeed),
                                                                ELVORA_FIELD(C, noiseTiling),
                                                                ELVORA_FIELD(C, noiseFlowDirSpeed),
                                                                ELVORA_FIELD(C, edgeNoiseInt),
                                                                ELVORA_FIELD(C, edgeStartPt),
                                                                ELVORA_FIELD(C, edgeHardness),
                                                                ELVORA_FIELD(C, horizonRange),
                                                                ELVORA_FIELD(C, horizonSoftness),
                                                                ELVORA_FIELD(C, cloudsDarkColor),
                                                                ELVORA_FIELD(C, darkColorStart),
                                                                ELVORA_FIELD(C, darkColorEnd),
                                                                ELVORA_FIELD(C, cloudsLightColor),
                                                                ELVORA_FIELD(C, lightColorStart),
                                                                ELVORA_FIELD(C, lightColorEnd),
                                                                ELVORA_FIELD(C, period),
                                                                ELVORA_FIELD(C, startTrans),
                                                                ELVORA_FIELD(C, erosion)};
    return fields;
}

void SixDirTiledCloudsComponent::ResetToDefault() {
    // The tiling and the bend are not reset; the index tiling resets to 1 although it is made 0.
    const float tiling = tiledCloudsTiling.value(), bend = skyUVBendFactor.value();
    // Both values are read before this call because it overwrites them. With a tiling of 3, a bend
    // of 0.2 and an index tiling of 5, the three pass through their declared default 0 and end as
    // 3, 0.2 and 1.
    WeatherComponent::ResetToDefault();
    tiledCloudsTiling.SetValue(tiling);
    skyUVBendFactor.SetValue(bend);
    // This has to follow the base reset, which would put the declared 0 back.
    indexTiling.SetValue(1);
}

const std::vector<ComponentParameterField>& FakeSkyShadowComponent::Fields() {
    using C = FakeSkyShadowComponent;
    static const std::vector<ComponentParameterField> fields = {
        ELVORA_FIELD(C, fakeSkyShadowMap),    ELVORA_FIELD(C, fakeShadowTillingOffset),
        ELVORA_FIELD(C, fakeSkyShadowSpeed),  ELVORA_FIELD(C, fakeSkyShadowStrength),
        ELVORA_FIELD(C, fakeSkyShadowEdgeIn), ELVORA_FIELD(C, fakeSkyShadowEdgeOut)};
    return fields;
}

// A new component starts with a null map, while a reset one holds a real texture. The base reset
// runs first, since it would otherwise write the null default over the black texture; the other
// five parameters keep what it gives them.
void FakeSkyShadowComponent::ResetToDefault() {
    WeatherComponent::ResetToDefault();
    fakeSkyShadowMap.SetValue(BlackTexture());
}

void RegisterCloudComponents() {
    // The classes below build on these base types, so the base types are ensured before the module
    // is described.
    VolumeComponentUtility::EnsureBaseTypes();
    // The lambda captures nothing and so depends on no state of this call. A new component of this
    // group needs its own line in it as well as a Fields() table.
    Platform::Reflection::TypeRegistry::EnsureModule("Elvora.Clouds", [](Platform::Reflection::ModuleBuilder& m) {
        RegisterWithFields<AgileCloudComponent>(m);
        RegisterWithFields<XenCloudComponent>(m);
        RegisterWithFields<SixDirLightCloudsComponent>(m);
        RegisterWithFields<SixDirTiledCloudsComponent>(m);
        RegisterWithFields<FakeSkyShadowComponent>(m);
    });
}

} // namespace Elvora
