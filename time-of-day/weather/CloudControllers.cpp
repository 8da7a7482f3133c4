/*
 * Pushes cloud, sky shadow and lightning values into shaders. An Apply takes the first component
 * of its list, checks its type and writes its parameters through CachedProperties, which keeps an
 * id and a cached value per property name. The cloud controllers write to the skybox material that
 * SkyCloudController looks up and holds; its Begin and End switch the keyword of the technique, on
 * that material or globally. The sky shadow needs no skybox and clears its strength in End.
 * SetCumulusMaterial stands apart and copies the static lightning arrays to the material of its
 * renderer on each Update.
 */
#include "time-of-day/weather/CloudControllers.h"

#include <cmath>
#include <string>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "time-of-day/environment/ComponentControllerUtility.h"
#include "time-of-day/weather/CloudComponents.h"
#include "time-of-day/weather/LightningControllers.h"

namespace Elvora {

using U = ComponentControllerUtility;
using Platform::Vector4;

// Finds a slot by expecting calls in the same order as last time. The cursor next points at the
// expected entry, so a hit costs one comparison; on a miss the list is searched and the cursor
// moves behind the match. With three textures per Apply the cursor stands at 3 after the first
// run. The first call of the next run misses, finds entry 0 and sets the cursor to 1, and the
// other two hit directly.
template <class T> CachedProperties::Slot<T>& CachedProperties::Get(Slots<T>& slots, std::string_view name) {
    auto same = [name](const std::pair<std::string_view, Slot<T>*>& entry) {
        // Compares address and length, not characters, which is quick and suits string literals.
        // Equal text at another address fails here, is found through byName and gets a second
        // entry in order for the same slot.
        return entry.first.data() == name.data() && entry.first.size() == name.size();
    };
    auto& order = slots.order;
    if (slots.next < order.size() && same(order[slots.next]))
        return *order[slots.next++].second;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (same(order[i])) {
            slots.next = i + 1;
            return *order[i].second;
        }
    auto it = slots.byName.find(name);
    if (it == slots.byName.end())
        it = slots.byName.emplace(name, Slot<T>{Platform::Shader::PropertyToID(std::string(name))}).first;
    // Keeps the address of the slot inside byName, so byName must be a container that does not
    // move its elements as it grows. The view of the name is kept too, so its characters have to
    // outlive the cache.
    order.emplace_back(name, &it->second);
    slots.next = order.size();
    return it->second;
}

// The cached value belongs to the name and not to the material, so one CachedProperties should
// serve one target; with two materials, the value cached for one would be compared with the other.
void CachedProperties::Float(std::string_view name, float value, Platform::Material* material) {
    auto& s = Get(_floats, name);
    U::SetShaderFloat(s.id, value, s.cached, material);
}
void CachedProperties::Color(std::string_view name, Platform::Color value, Platform::Material* material) {
    auto& s = Get(_colors, name);
    U::SetShaderColor(s.id, value, s.cached, material);
}
void CachedProperties::Vector(std::string_view name, Vector4 value, Platform::Material* material) {
    auto& s = Get(_vectors, name);
    U::SetShaderVector(s.id, value, s.cached, material);
}
// Vector3 values have slots of their own, so a property should stay with one of the two overloads;
// otherwise each would remember a different last value for it.
void CachedProperties::Vector(std::string_view name, Platform::Vector3 value, Platform::Material* material) {
    auto& s = Get(_vectors3, name);
    U::SetShaderVector(s.id, value, s.cached, material);
}
void CachedProperties::Texture(std::string_view name, const std::shared_ptr<Platform::Texture>& value,
                               Platform::Material* material) {
    auto& s = Get(_textures, name);
    U::SetShaderTexture(s.id, value, s.cached, material);
}
// Scales are stored apart from textures, which lets _XenCloudMainTex be used for both without one
// cached value replacing the other.
void CachedProperties::TextureScale(std::string_view name, Platform::Vector2 value, Platform::Material* material) {
    auto& s = Get(_scales, name);
    U::SetShaderTextureScale(s.id, value, s.cached, material);
}

namespace {
// Looks at the first entry only. An empty list, a null entry and a component of another class all
// give null and a logged error; the caller then returns before it writes, so the shader keeps its
// earlier values.
template <class C> const C* First(const std::vector<std::shared_ptr<VolumeComponent>>& components, const char* error) {
    const C* c = components.empty() ? nullptr : dynamic_cast<const C*>(components[0].get());
    if (!c)
        Platform::Log::Error(error);
    return c;
}
// A parameter without a RangeValue counts as 0, whatever its bounds would be.
float V(const RangeParameter& p) {
    return p.value() ? p.value()->Value() : 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------

void SkyCloudController::Init() {
    _skybox = Platform::RenderSettings::Skybox();
    // Done on the material even when _globalKeyword is set, so a keyword left on in the skybox
    // material is off until Begin. If there is no skybox yet, Begin and Skybox() look for it
    // again.
    if (_skybox)
        _skybox->DisableKeyword(_keyword);
}

void SkyCloudController::Begin() {
    if (!_skybox)
        _skybox = Platform::RenderSettings::Skybox();
    // Without a skybox even a global keyword is left alone.
    if (!_skybox)
        return;
    if (_globalKeyword)
        Platform::ShaderGlobals::EnableKeyword(_keyword);
    else
        _skybox->EnableKeyword(_keyword);
}

// Has to take the same branch as Begin. Since _skybox is kept once found, the keyword goes off on
// the material where it was turned on, even if the render settings name another skybox by then.
void SkyCloudController::End() {
    if (!_skybox)
        return;
    if (_globalKeyword)
        Platform::ShaderGlobals::DisableKeyword(_keyword);
    else
        _skybox->DisableKeyword(_keyword);
}

// The pointer is owned by _skybox, so use it within the call and do not store it. A failed lookup
// is logged on each call, and the callers return on null.
Platform::Material* SkyCloudController::Skybox() {
    if (!_skybox)
        _skybox = Platform::RenderSettings::Skybox();
    if (!_skybox)
        Platform::Log::Error(kNoSkybox);
    return _skybox.get();
}

void AgileCloudController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    const auto* c = First<AgileCloudComponent>(components, kWrongComponent);
    if (!c)
        return;
    // Fetched only after the component has passed its check, so a wrong component logs one error
    // and not a second one about the skybox.
    auto* m = Skybox();
    if (!m)
        return;
    // The strings are the keys of the shader properties and do not always follow the fields:
    // agileMainCloudColor goes to _AgileCloudMainColor. Change one only together with the shader.
    _values.Texture("_AgileCloudMainTex", c->agileCloudMainTex.value(), m);
    _values.Texture("_AgileCloudNoiseTex", c->agileCloudNoiseTex.value(), m);
    _values.Texture("_AgileCloudMaskTex", c->agileCloudMaskTex.value(), m);
    _values.Color("_AgileCloudMainColor", c->agileMainCloudColor.value(), m);
    _values.Color("_AgileCloudBrightColor", c->agileBrightCloudColor.value(), m);
    _values.Color("_AgileCloudDarkColor", c->agileDarkCloudColor.value(), m);
    _values.Color("_AgileCloudSecondColor", c->agileSecondCloudColor.value(), m);
    _values.Color("_AgileCloudRimColor", c->agileRimCloudColor.value(), m);
    _values.Float("_AgileCloudMoveSpeed", c->agileCloudMoveSpeed.value(), m);
    _values.Float("_AgileCloudUScale", c->agileCloudUScale.value(), m);
    _values.Float("_AgileCloudVScale", c->agileCloudVScale.value(), m);
    _values.Float("_AgileCloudRimColorCoe", c->agileCloudRimColorCoe.value(), m);
    _values.Float("_AgileCloudLuminance", c->agileCloudLuminance.value(), m);
    _values.Float("_AgileCloudHeight", c->agileCloudHeight.value(), m);
    _values.Float("_AgileCloudPower", c->agileCloudPower.value(), m);
}

void XenCloudController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    const auto* c = First<XenCloudComponent>(components, kWrongComponent);
    if (!c)
        return;
    auto* m = Skybox();
    if (!m)
        return;
    _values.Texture("_XenCloudMainTex", c->xenCloudMainTex.value(), m);
    _values.TextureScale("_XenCloudMainTex", c->xenCloudMainTexScale.value(), m);
    _values.Texture("_XenCloudDetailTex", c->xenCloudDetailTex.value(), m);
    _values.TextureScale("_XenCloudDetailTex", c->xenCloudDetailTexScale.value(), m);
    // This name and the next do not resemble their fields, so search for the string when tracing
    // the altitude or the direction into the shader.
    _values.Float("_ProceduralCloudAltitude", c->xenCloudAltitude.value(), m);
    _values.Float("_WispyCloudDirection", c->xenCloudDirection.value(), m);
    _values.Float("_DetailTexDistribution", c->detailTexDistribution.value(), m);
    _values.Float("_DetailTexNormalDistribution", c->detailTexNormalDistribution.value(), m);
    _values.Float("_NormalScale", c->normalScale.value(), m);
    _values.Float("_NormalSampleBlur", c->normalSampleBlur.value(), m);
    _values.Float("_CloudIntensity", c->cloudIntensity.value(), m);
    _values.Float("_CloudRimRange", c->cloudRimRange.value(), m);
    _values.Texture("_CloudColorRampTexture", c->cloudColorRampTexture.value(), m);
    _values.Float("_RampTextureFocus", c->rampTextureFocus.value(), m);
    _values.Color("_XenCloudSunColor", c->sunColor.value(), m);
    _values.Color("_BaseColor", c->baseColor.value(), m);
    _values.Color("_DarkColor", c->darkColor.value(), m);
    // The offsets are running sums, so a NaN added once would stay in them for good. When
    // moveSpeedU is NaN the step is skipped and they keep their last position.
    if (!std::isnan(c->moveSpeedU.value())) {
        // With a frame of 0.02 seconds step is 0.0002, so speeds of 5 and 0 move the main offset
        // by 0.001 in x, and a detailSpeedScale of 0.5 moves the detail offset by 0.0005. Summing
        // per frame means that a new speed changes the drift without a jump. It also means one
        // Apply per frame: a second would double the movement.
        const float step = Platform::Time::DeltaTime() * 0.01f;
        const Platform::Vector2 speed{c->moveSpeedU.value(), c->moveSpeedV.value()};
        _mainOffsetUV = _mainOffsetUV + speed * step;
        _detailOffsetUV = _detailOffsetUV + speed * (step * c->detailSpeedScale.value());
    }
    _values.Vector("_XenCloudOffsetUV", Vector4{_mainOffsetUV.x, _mainOffsetUV.y, _detailOffsetUV.x, _detailOffsetUV.y},
                   m);
    _values.Float("_RimLightThreshold", c->rimLightThreshold.value(), m);
    _values.Float("_RimLightRange", c->rimLightRange.value(), m);
}

void SixDirLightCloudsController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    const auto* c = First<SixDirLightCloudsComponent>(components, kWrongComponent);
    if (!c)
        return;
    auto* m = Skybox();
    if (!m)
        return;
    _values.Texture("_CloudsXY", c->cloudsSkyboxMapXY.value(), m);
    _values.Texture("_CloudsZDA", c->cloudsSkyboxMapZDA.value(), m);
    _values.Texture("_CloudsFlowLayer", c->cloudsFlowLayers.value(), m);
    _values.Color("_CloudsDarkColor", c->cloudsDarkColor.value(), m);
    _values.Color("_CloudsLightColor", c->cloudsLightColor.value(), m);
    _values.Float("_DensitySilder", V(c->erosion), m);
    _values.Float("_CloudRotation", c->cloudsRotation.value(), m);
    _values.Float("_CloudRotationSpeed", c->rotationSpeed.value(), m);
    _values.Float("_CloudDisplayY", V(c->horizonRange), m);
    _values.Float("_HorizonSoftness", V(c->horizonSoftness), m);
    // These two ids are function statics, looked up on the first Apply and shared by all
    // controllers of this class, whereas the other ids live in _values.
    static const int openFlowLayer = Platform::Shader::PropertyToID("_OpenFlowLayer");
    static const int openCirrusTex = Platform::Shader::PropertyToID("_OpenCirrusTex");
    // The switch reaches the shader twice, as a float of 1 or 0 and as a keyword, and both come
    // from the same parameter so that they agree. The keyword is set on each Apply, so it also
    // goes off when the parameter turns false.
    U::SetShaderFloat(openFlowLayer, c->openFlowLayer.value() ? 1.0f : 0.0f, _cachedOpenFlowLayer, m);
    if (c->openFlowLayer.value())
        m->EnableKeyword("_CLOUDSLAYER");
    else
        m->DisableKeyword("_CLOUDSLAYER");
    U::SetShaderFloat(openCirrusTex, c->openCirrusTex.value() ? 1.0f : 0.0f, _cachedOpenCirrusTex, m);
    if (c->openCirrusTex.value())
        m->EnableKeyword("_EXTRA_CIRRUS");
    else
        m->DisableKeyword("_EXTRA_CIRRUS");
    _values.Float("_CirrusRotSpeed", c->cirrusTexRotSpeed.value(), m);
    _values.Float("_LayerOneRotSpeed", c->layerOneRotSpeed.value(), m);
    _values.Float("_LayerTwoRotSpeed", c->layerTwoRotSpeed.value(), m);
    _values.Float("_LayerThreeRotSpeed", c->layerThreeRotSpeed.value(), m);
    _values.Vector("_DarkColorRange", Vector4{V(c->darkColorStart), V(c->darkColorEnd), 0, 0}, m);
    _values.Vector("_LightColorRange", Vector4{V(c->lightColorStart), V(c->lightColorEnd), 0, 0}, m);
    _values.Texture("_CirrusMap", c->cirrusMap.value(), m);
    _values.Color("_CirrusColor", c->cirrusColor.value(), m);
    _values.Float("_CirrusAdjustY", V(c->cirrusAdjustY), m);
    _values.Float("_CirrusFogFactor", V(c->cirrusFogFactor), m);
}

void SixDirTiledCloudsController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    const auto* c = First<SixDirTiledCloudsComponent>(components, kWrongComponent);
    if (!c)
        return;
    auto* m = Skybox();
    if (!m)
        return;
    _values.Texture("_TiledCloudsXZ", c->tiledCloudsXZ.value(), m);
    _values.Texture("_TiledCloudsAlpha", c->tiledCloudsA4Channels.value(), m);
    _values.Texture("_TiledCloudsY", c->tiledCloudsY.value(), m);
    _values.Float("_TiledCloudsTiling", c->tiledCloudsTiling.value(), m);
    _values.Float("_SkyUVBendFactor", c->skyUVBendFactor.value(), m);
    _values.Float("_IndexTiling", c->indexTiling.value(), m);
    _values.Vector("_SkyUVFlowDirSpeed", c->skyUVFlowDirSpeed.value(), m);
    _values.Float("_EdgeNoiseTiling", c->noiseTiling.value(), m);
    _values.Vector("_EdgeNoiseFlowDirSpeed", c->noiseFlowDirSpeed.value(), m);
    // Three ranges share this vector; with the defaults it is (0.5, 0.02, 0.5, 1).
    _values.Vector("_EdgeEffectParam", Vector4{V(c->edgeNoiseInt), V(c->edgeStartPt), V(c->edgeHardness), 1}, m);
    // The 4Tiled suffix keeps these two properties apart from _CloudDisplayY and _HorizonSoftness,
    // which the six-direction lit clouds write to the skybox as well.
    _values.Float("_CloudDisplayY4Tiled", V(c->horizonRange), m);
    _values.Float("_HorizonSoftness4Tiled", V(c->horizonSoftness), m);
    _values.Color("_TiledCloudsDarkColor", c->cloudsDarkColor.value(), m);
    _values.Vector("_TiledDarkColorRange", Vector4{V(c->darkColorStart), V(c->darkColorEnd), 1, 1}, m);
    _values.Color("_TiledCloudsLightColor", c->cloudsLightColor.value(), m);
    _values.Vector("_TiledLightColorRange", Vector4{V(c->lightColorStart), V(c->lightColorEnd), 1, 1}, m);
    _values.Float("_TiledCloudsPeriod", c->period.value(), m);
    _values.Float("_TiledCloudsStartTrans", V(c->startTrans), m);
    _values.Float("_TiledCloudsDensitySlider", V(c->erosion), m);
}

void FakeSkyShadowController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    const auto* c = First<FakeSkyShadowComponent>(components, kWrongComponent);
    if (!c)
        return;
    // No material is involved, so this Apply works without a skybox. The speed is a Vector3 and
    // therefore uses the other Vector overload and its slots.
    _values.Texture("_FakeSkyShadowMap", c->fakeSkyShadowMap.value(), nullptr);
    _values.Vector("_FakeSkyShadowMap_ST", c->fakeShadowTillingOffset.value(), nullptr);
    _values.Vector("_FakeSkyShadowSpeed", c->fakeSkyShadowSpeed.value(), nullptr);
    _values.Float("_FakeSkyShadowStrength", c->fakeSkyShadowStrength.value(), nullptr);
    _values.Float("_FakeSkyShadowEdgeIn", c->fakeSkyShadowEdgeIn.value(), nullptr);
    _values.Float("_FakeSkyShadowEdgeOut", c->fakeSkyShadowEdgeOut.value(), nullptr);
}

void FakeSkyShadowController::End() {
    // Only the strength: the map and speeds stay as they were set.
    static const int strength = Platform::Shader::PropertyToID("_FakeSkyShadowStrength");
    Platform::ShaderGlobals::SetFloat(strength, 0);
    // The slots still remember the strength of the last Apply while the shader now holds 0.
    // Dropping them lets a strength that was 0.8 before End and is 0.8 again afterwards be sent
    // anew, not taken for unchanged.
    _values = CachedProperties{};
}

// ---------------------------------------------------------------------------------------------------------------

void SetCumulusMaterial::OnEnable() {
    auto object = GetSceneObject();
    auto renderer = object ? object->GetComponent<Platform::Renderer>() : nullptr;
    // Replaced only if the renderer has a material; otherwise the earlier one stays. It is the
    // shared material, so what Update writes shows on each renderer that uses it.
    if (renderer && renderer->GetSharedMaterial())
        _material = renderer->GetSharedMaterial();
}

void SetCumulusMaterial::Update() {
    if (!_material)
        return;
    using M = MultiLightningsController;
    // A count of 0 is not sent, so the material keeps the last other count, while the arrays below
    // are still refreshed.
    if (M::CurrentMaxNum != 0)
        _material->SetInt("_CurrentMaxNum", M::CurrentMaxNum);
    // The sources are static arrays shared by the whole program. They are copied into the vector
    // types that the setters take, so a later change reaches the material with the next Update.
    _material->SetFloatArray("randomPosIndexArray",
                             std::vector<float>(M::randomSourcePosArray.begin(), M::randomSourcePosArray.end()));
    _material->SetVectorArray("sourcePosArray", std::vector<Vector4>(M::sourcePos.begin(), M::sourcePos.end()));
    _material->SetFloatArray("brightnessArray",
                             std::vector<float>(M::interactBrightnessArray.begin(), M::interactBrightnessArray.end()));
}

} // namespace Elvora
