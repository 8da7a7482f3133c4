// time-of-day/weather/CloudComponents.h
//
// The volume components of the four cloud techniques (agile, xen, six-direction lit, six-direction tiled) and of
// the fake sky shadow: their parameters in blend order with their defaults; every parameter overrides. Each
// names itself after its class. ResetToDefault writes the reset values: the defaults, except that tiled clouds
// reset indexTiling to 1 and leave tiledCloudsTiling and skyUVBendFactor alone, and the fake sky shadow map
// resets to the built-in black texture. RegisterCloudComponents describes the five classes once.
// Threads: main thread only.
#pragma once
#include "platform/render/Texture2D.h"
#include "time-of-day/weather/ComponentDefaults.h"

namespace Elvora {

// A range parameter holding `value` within [min, max].
inline RangeParameter Range(float value, float min, float max) {
    // Each call makes a new RangeValue, so two components never start out sharing one; with a
    // shared object, setting the erosion of one would change the other. The value comes first and
    // the bounds after it: Range(10, 0.001f, 30) starts at 10 and may go from 0.001 to 30.
    return RangeParameter(std::make_shared<RangeValue>(value, min, max), true);
}

// The three textures start as null and have to come from a profile, while the numbers and colours
// have usable starting values. AgileCloudController writes all fifteen parameters to the skybox
// material.
class AgileCloudComponent : public WeatherComponent<AgileCloudComponent, ComponentEnum::AgileCloudComponent> {
public:
    // The five colours below start from this one constant, so changing it changes all of them, and
    // the reset values with them.
    static constexpr Platform::Color defaultAgileColor{0.5f, 0.5f, 0.5f, 1};
    TextureParameter agileCloudMainTex{nullptr, true};
    TextureParameter agileCloudNoiseTex{nullptr, true};
    TextureParameter agileCloudMaskTex{nullptr, true};
    ColorParameter agileMainCloudColor{defaultAgileColor, true};
    ColorParameter agileBrightCloudColor{defaultAgileColor, true};
    ColorParameter agileDarkCloudColor{defaultAgileColor, true};
    ColorParameter agileSecondCloudColor{defaultAgileColor, true};
    ColorParameter agileRimCloudColor{defaultAgileColor, true};
    FloatParameter agileCloudMoveSpeed{1, true};
    FloatParameter agileCloudUScale{1, true};
    FloatParameter agileCloudVScale{1, true};
    FloatParameter agileCloudRimColorCoe{1.87f, true};
    FloatParameter agileCloudLuminance{0.1f, true};
    FloatParameter agileCloudHeight{1, true};
    FloatParameter agileCloudPower{0.2f, true};
    static const std::vector<ComponentParameterField>& Fields();
};

// A new component has no drift, because both move speeds are 0, and its cloudIntensity is 0 too. A
// profile has to raise them before they have an effect.
class XenCloudComponent : public WeatherComponent<XenCloudComponent, ComponentEnum::XenCloudComponent> {
public:
    FloatParameter xenCloudAltitude{0.4f, true};
    FloatParameter xenCloudDirection{0, true};
    TextureParameter xenCloudMainTex{nullptr, true};
    Vector2Parameter xenCloudMainTexScale{{4, 4}, true};
    TextureParameter xenCloudDetailTex{nullptr, true};
    Vector2Parameter xenCloudDetailTexScale{{4, 4}, true};
    FloatParameter detailTexDistribution{0.5f, true};
    FloatParameter detailTexNormalDistribution{0.5f, true};
    FloatParameter normalScale{40, true};
    FloatParameter normalSampleBlur{10, true};
    FloatParameter cloudIntensity{0, true};
    FloatParameter cloudRimRange{0, true};
    TextureParameter cloudColorRampTexture{nullptr, true};
    FloatParameter rampTextureFocus{1, true};
    ColorParameter sunColor{{1, 1, 1, 1}, true};
    ColorParameter baseColor{{0.9f, 0.9f, 0.9f, 1}, true};
    ColorParameter darkColor{{0.8f, 0.8f, 0.8f, 1}, true};
    // The controller multiplies the speed by the frame time and by 0.01, so a speed of 1 moves the
    // texture offset by 0.01 per second.
    FloatParameter moveSpeedU{0, true};
    FloatParameter moveSpeedV{0, true};
    // Factor on both move speeds for the detail texture only: at 1 it moves along with the main
    // texture, at 0.5 half as fast, and at the default 0 it stands still.
    FloatParameter detailSpeedScale{0, true};
    FloatParameter rimLightThreshold{5, true};
    FloatParameter rimLightRange{0.7f, true};
    static const std::vector<ComponentParameterField>& Fields();
};

// Two switches, openFlowLayer and openCirrusTex, turn on shader keywords for the optional layers.
// The textures and speeds of a layer are sent even while its switch is off, so they are in place
// when it goes on.
class SixDirLightCloudsComponent
    : public WeatherComponent<SixDirLightCloudsComponent, ComponentEnum::SixDirLightCloudsComponent> {
public:
    FloatParameter cloudsRotation{0, true};
    FloatParameter rotationSpeed{0, true};
    TextureLerpParameter cloudsSkyboxMapXY{nullptr, true};
    TextureLerpParameter cloudsSkyboxMapZDA{nullptr, true};
    BoolParameter openFlowLayer{false, true};
    TextureLerpParameter cloudsFlowLayers{nullptr, true};
    FloatParameter layerOneRotSpeed{0, true};
    FloatParameter layerTwoRotSpeed{0, true};
    FloatParameter layerThreeRotSpeed{0, true};
    RangeParameter horizonRange = Range(0, 0, 1);
    RangeParameter horizonSoftness = Range(0.01f, 0, 1);
    ColorParameter cloudsDarkColor{{0, 0, 0, 1}, true};
    // Start and end travel as x and y of a single shader vector; the defaults 0 and 1 span the
    // whole permitted range. Nothing here keeps the start below the end.
    RangeParameter darkColorStart = Range(0, 0, 1);
    RangeParameter darkColorEnd = Range(1, 0, 1);
    ColorParameter cloudsLightColor{{0, 0, 1, 1}, true};
    RangeParameter lightColorStart = Range(0, 0, 1);
    RangeParameter lightColorEnd = Range(1, 0, 1);
    RangeParameter erosion = Range(0, 0, 1);
    BoolParameter openCirrusTex{false, true};
    TextureLerpParameter cirrusMap{nullptr, true};
    ColorParameter cirrusColor{{0, 1, 1, 1}, true};
    FloatParameter cirrusTexRotSpeed{0, true};
    // The one range in this class that reaches below zero, with its default 0 in the middle.
    RangeParameter cirrusAdjustY = Range(0, -1, 1);
    // The lower bound is 0.001 and not 0, so a tiling within the range is never zero.
    RangeParameter edgeNoiseTiling = Range(10, 0.001f, 30);
    RangeParameter edgeNoiseInt = Range(0.3f, 0, 1);
    RangeParameter edgeStartPt = Range(0.02f, 0, 1);
    // The upper bound is 2 here but 1 for the parameter of the same name in the tiled clouds, so a
    // value of 1.5 fits this class and not the other.
    RangeParameter edgeHardness = Range(0.5f, 0, 2);
    FloatParameter edgeNoiseRotSpeed{1, true};
    RangeParameter cirrusFogFactor = Range(0, 0, 1);
    static const std::vector<ComponentParameterField>& Fields();
};

// Shares many parameter names with SixDirLightCloudsComponent, but the controller sends them to
// shader properties of its own, so values set on one component do not reach the other technique.
class SixDirTiledCloudsComponent
    : public WeatherComponent<SixDirTiledCloudsComponent, ComponentEnum::SixDirTiledCloudsComponent> {
public:
    TextureLerpParameter tiledCloudsXZ{nullptr, true};
    TextureLerpParameter tiledCloudsA4Channels{nullptr, true};
    TextureLerpParameter tiledCloudsY{nullptr, true};
    FloatParameter tiledCloudsTiling{0, true};
    FloatParameter skyUVBendFactor{0, true};
    FloatParameter indexTiling{0, true};
    Vector4Parameter skyUVFlowDirSpeed{{0, 0, 0, 1}, true};
    FloatParameter noiseTiling{1, true};
    Vector4Parameter noiseFlowDirSpeed{{0, 0, 0, 1}, true};
    // This and the next two go out together as x, y and z of _EdgeEffectParam, by default 0.5,
    // 0.02 and 0.5, with w fixed at 1.
    RangeParameter edgeNoiseInt = Range(0.5f, 0, 1);
    RangeParameter edgeStartPt = Range(0.02f, 0, 1);
    RangeParameter edgeHardness = Range(0.5f, 0, 1);
    RangeParameter horizonRange = Range(0, 0, 1);
    RangeParameter horizonSoftness = Range(0.01f, 0, 1);
    ColorParameter cloudsDarkColor{{0, 0, 0, 1}, true};
    RangeParameter darkColorStart = Range(0, 0, 1);
    RangeParameter darkColorEnd = Range(1, 0, 1);
    ColorParameter cloudsLightColor{{0, 0, 1, 1}, true};
    RangeParameter lightColorStart = Range(0, 0, 1);
    RangeParameter lightColorEnd = Range(1, 0, 1);
    // A plain float without bounds, unlike startTrans after it, so whatever a profile holds, 0
    // included, goes to the shader as it is.
    FloatParameter period{20, true};
    RangeParameter startTrans = Range(0.2f, 0, 1);
    RangeParameter erosion = Range(0, 0, 1);
    static const std::vector<ComponentParameterField>& Fields();
    // Needed because the base reset alone would set the tiling, the bend and the index tiling to
    // their declared 0.
    void ResetToDefault() override;
};

class FakeSkyShadowComponent : public WeatherComponent<FakeSkyShadowComponent, ComponentEnum::FakeSkyShadowComponent> {
public:
    TextureParameter fakeSkyShadowMap{nullptr, true};
    // Sent as _FakeSkyShadowMap_ST, which by the usual shader convention holds the scale in x and
    // y and the offset in z and w, so the default is scale 1 with no offset.
    Vector4Parameter fakeShadowTillingOffset{{1, 1, 0, 0}, true};
    Vector3Parameter fakeSkyShadowSpeed{{0, 0, 0}, true};
    // Starts at 0, the same value that FakeSkyShadowController::End writes, so a component left at
    // its default gives the strength that applies when the controller has ended.
    FloatParameter fakeSkyShadowStrength{0, true};
    FloatParameter fakeSkyShadowEdgeIn{0, true};
    FloatParameter fakeSkyShadowEdgeOut{1, true};
    static const std::vector<ComponentParameterField>& Fields();
    void ResetToDefault() override;
};

// The built-in opaque black texture (one texel).
const std::shared_ptr<Platform::Texture2D>& BlackTexture();

void RegisterCloudComponents();

} // namespace Elvora
