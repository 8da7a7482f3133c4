/*
 * Turns a set of water settings into material properties and shader keywords. It works in two
 * stages: Refresh builds derived state (reflection hookup, colour ramp texture, generated waves,
 * ripples), and SetMaterial then pushes each item into the material. The push reads what Refresh
 * left behind, namely the ramp texture and the wave array, so a freshly loaded asset needs Refresh
 * first. A feature that is off mostly just loses its keyword while its old property values stay on
 * the material. The screen-space reflection values go through shared statics instead, and the CPU
 * wave evaluation is started from here during play.
 */
#include "water/data/WaterSettingsData.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Application.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/RenderSettings.h"
#include "water/shared/GerstnerWavesJobs.h"
#include "water/shared/WaterJsonFile.h"
#include "water/shared/WaterStatics.h"

namespace WaterSystem::Data {
namespace {

using Platform::Material;
using Platform::Vector4;

// Sets the keyword to match the flag in both directions, because keywords persist on the material
// and one left from an earlier push would keep its shader variant active.
void Keyword(Material& m, const char* keyword, bool on) {
    if (on)
        m.EnableKeyword(keyword);
    else
        m.DisableKeyword(keyword);
}

void SetTexture(Material& m, const char* name, const std::shared_ptr<Platform::Texture>& texture) {
    m.SetTexture(name, texture);
}

// Declared noreturn, so callers can use the value after the check without a further branch. A
// refType of 7 gives the message "refType out of range: 7".
[[noreturn]] void OutOfRange(const char* what, int value) {
    throw std::out_of_range(std::string(what) + " out of range: " + std::to_string(value));
}

// The single alpha key, alpha 1 at time 0, makes the gradient opaque along its whole length; only
// the colours vary.
Platform::Gradient MakeGradient(std::initializer_list<Platform::GradientColorKey> keys) {
    Platform::Gradient g;
    g.SetKeys(keys, {{1, 0}});
    return g;
}

} // namespace

// ---- surface ----

void SurfaceSetting::SetMaterial(Material& m) const {
    // Shared by the flow map and bump map cases, which both need the first normal layer. Size and
    // bump scale travel in x and y, the scroll speed in z and w; the default settings give (1,
    // 0.2, 1, 1).
    const auto normalBlock = [&] {
        Keyword(m, "USE_TOVEKFLOWMAP_WATERSURFACE", false);
        SetTexture(m, "_SurfaceMap", surfaceMap);
        m.SetVector("_SurfaceParam", {surfaceSize, bumpScale, speed.x, speed.y});
    };
    switch (bumpType) {
    case EBumpType::Flowmap:
        // The competing keyword is cleared before this one is set, so switching bumpType on a live
        // material does not leave both variants enabled.
        Keyword(m, "USE_NORMALMAP_WATERSURFACE", false);
        Keyword(m, "USE_FLOWMAP_WATERSURFACE", true);
        normalBlock();
        SetTexture(m, "_FlowMap", flowMap);
        SetTexture(m, "_FlowNormal", flowNormal);
        m.SetFloat("_FlowMapScale", flowMapScale);
        m.SetFloat("_FlowNormalSize", flowNormalSize);
        m.SetFloat("_FlowSpeed", flowSpeed);
        // The names ending in 2 keep this flow map foam apart from _FoamColor and _FoamParam,
        // which FoamSetting writes to the same material later in the push.
        SetTexture(m, "_FoamMap2", foamMap);
        m.SetFloat("_FoamMetallic", foamMetallic);
        m.SetFloat("_FoamSpecular", foamSpecular);
        m.SetFloat("_FoamSmoothness", foamSmoothness);
        m.SetFloat("_FoamIntensity2", foamIntensity);
        m.SetColor("_FoamColor2", foamColor);
        break;
    case EBumpType::Bumpmap:
        Keyword(m, "USE_NORMALMAP_WATERSURFACE", true);
        Keyword(m, "USE_FLOWMAP_WATERSURFACE", false);
        normalBlock();
        m.SetVector("_SurfaceParam4", {surfaceSize2, bumpScale2, speed2.x, speed2.y});
        // The third layer's values are pushed only when in use; the keyword below is written
        // either way, so turning the layer off takes effect even though _SurfaceParam5 keeps its
        // old value.
        if (tripleNormalMap)
            m.SetVector("_SurfaceParam5", {surfaceSize3, bumpScale3, speed3.x, speed3.y});
        Keyword(m, "_TRIPLE_NORMAL", tripleNormalMap);
        break;
    default:
        break;
    }
    // Only the simple mode needs the two flat colours. The detail mode just drops the keyword.
    if (scartterType == EScartterType::Detail) {
        Keyword(m, "_SIMPLE_SCATTER", false);
    } else if (scartterType == EScartterType::Simple) {
        m.SetColor("_ShallowColor", shallowColor);
        m.SetColor("_DeepColor", deepColor);
        Keyword(m, "_SIMPLE_SCATTER", true);
    }
    if (subSurfaceEnable) {
        m.SetColor("_SubSurfaceColor", subSurfaceColor);
        m.SetVector("_SubsurfaceParam", {subSurfaceSunFallOff, subSurfaceBase, subSurfaceSun, subSurfaceScale});
    } else {
        // There is no keyword for this feature, so it is switched off through its values: the
        // base, sun and scale terms become 0 and the fall-off gets a neutral 1.
        m.SetVector("_SubsurfaceParam", {1, 0, 0, 0});
    }
    // Null until GenerateColorRamp has run. Later ramp rebuilds write into the same texture
    // object, so its identity stays the same between refreshes.
    m.SetTexture("_AbsorptionScatteringRamp", m_ramp);
    m.SetVector("_SurfaceParam2", {edge, specularClamp, specularIntensity, distort});
    m.SetFloat("_HModifier", specularRange);
    if (additionColor) {
        m.SetFloat("_AdditionRange", additionRange);
        m.SetColor("_AdditionColor1", additionColor1);
        m.SetColor("_AdditionColor2", additionColor2);
    }
    Keyword(m, "_ADDITION_COLOR", additionColor);
}

// Supplies default gradients. Both start at time 0 and end at time 1; absorption runs from white
// to black, scatter from black to a pale teal. It assigns both ramps, replacing whatever was
// there.
void SurfaceSetting::Setup() {
    absorptionRamp = std::make_shared<Platform::Gradient>(MakeGradient({{{1, 1, 1, 1}, 0},
                                                                        {{0.22f, 0.87f, 0.87f, 1}, 0.082f},
                                                                        {{0, 0.47f, 0.49f, 1}, 0.318f},
                                                                        {{0, 0.275f, 0.44f, 1}, 0.665f},
                                                                        {{0, 0, 0, 1}, 1}}));
    scatterRamp = std::make_shared<Platform::Gradient>(MakeGradient({{{0, 0, 0, 1}, 0},
                                                                     {{0.08f, 0.41f, 0.34f, 1}, 0.15f},
                                                                     {{0.13f, 0.55f, 0.45f, 1}, 0.42f},
                                                                     {{0.21f, 0.62f, 0.6f, 1}, 1}}));
}

// Bakes the gradients into one 128 x 4 texture, one row per lookup: texels 0 to 127 hold
// absorption, 128 to 255 scatter, 256 to 383 sea foam, and the last row stays clear. A null foam
// pointer simply leaves the foam row clear too.
void SurfaceSetting::GenerateColorRamp(const FoamSetting* foam) {
    // The texture is created once and reused, so materials already holding it see the new contents
    // after Apply.
    if (!m_ramp) {
        m_ramp = std::make_shared<Platform::Texture2D>(kRampWidth, kRampHeight, Platform::TextureFormat::RGBA32, false);
        m_ramp->SetName("WaterColorRamp");
    }
    // One missing gradient is enough to trigger the defaults, and Setup then replaces the other
    // one as well.
    if (!absorptionRamp || !scatterRamp)
        Setup();
    auto texels = m_ramp->GetRawTextureData();
    // Clearing first matters because the texture is reused: after a change from sea foam to
    // another type, the foam row would otherwise keep its old colours.
    std::fill(texels.begin(), texels.end(), Platform::Color::Clear());
    // Samples fall at i / 128, so the last texel is taken at 127 / 128, about 0.992, just short of
    // the gradient's end.
    const float step = 1.0f / kRampWidth;
    for (int i = 0; i < kRampWidth; ++i) {
        texels[static_cast<std::size_t>(i)] = absorptionRamp->Evaluate(i * step);
        texels[static_cast<std::size_t>(kRampWidth + i)] = scatterRamp->Evaluate(i * step);
    }
    // Only sea foam uses the third row, and it needs a source ramp to sample; without one the row
    // stays transparent.
    if (foam && foam->defaultFoamRamp && foam->foamType == EFoamType::SeaFoam) {
        const auto& ramp = *foam->defaultFoamRamp;
        for (int i = 0; i < kRampWidth; ++i) {
            Platform::Color c = Platform::Color::Clear();
            // Type 2 writes opaque black, type 1 bends the position through the basicFoam curve
            // before sampling, and type 0 samples the ramp straight. Other values leave the texel
            // clear. Both sampling cases read along the middle of the source, at v = 0.5.
            switch (foam->seaFoamType) {
            case 2:
                c = {0, 0, 0, 1};
                break;
            case 1:
                c = Platform::SampleTexture(ramp, Platform::EvaluateCurve(foam->basicFoam, i * step), 0.5f,
                                            Platform::FilterMode::Bilinear);
                break;
            case 0:
                c = Platform::SampleTexture(ramp, i * step, 0.5f, Platform::FilterMode::Bilinear);
                break;
            default:
                break;
            }
            texels[static_cast<std::size_t>(2 * kRampWidth + i)] = c;
        }
    }
    // The loops above only changed the CPU copy; Apply uploads it, so it has to come last.
    m_ramp->Apply();
}

// ---- reflection ----

void ReflectionSetting::SetReflection(Platform::SceneObject& object, const std::shared_ptr<Material>& material) const {
    const auto type = static_cast<int>(refType);
    if (reflectionEnable) {
        // The range is checked only while reflection is enabled, so a bad stored refType does no
        // harm to a water with reflection off.
        if (type < 0 || type > 4)
            OutOfRange("refType", type);
        if (refType == ReflectionType::PlanarReflection) {
            // The planar renderer is reached through a replaceable hook; when none is installed,
            // planar reflection is skipped without an error.
            if (PlanarReflectionBinding::apply)
                PlanarReflectionBinding::apply(object, &planarSettings, material, true);
        } else if (refType == ReflectionType::SSPR) {
            SSPlanarReflectionStatics::Enable = true;
            // The screen-space pass mirrors about a horizontal plane, so it needs the height of
            // this water object. The matching resolution scale is set in SetMaterial.
            SSPlanarReflectionStatics::WaterLevel = object.GetTransform()->GetPosition().y;
        }
    }
    // Covers disabled reflection as well as every other refType: the hook is told to switch off
    // with null settings, so a planar reflection set up by an earlier refresh does not linger.
    if (!(reflectionEnable && refType == ReflectionType::PlanarReflection) && PlanarReflectionBinding::apply)
        PlanarReflectionBinding::apply(object, nullptr, material, false);
}

void ReflectionSetting::SetMaterial(Material& m) const {
    // Indexed by the numeric value of ReflectionType, so the order here must follow the enum. A
    // new type needs an entry here and new limits in the range checks and the loop.
    static constexpr const char* kKeywords[] = {"_REFLECTION_CUBEMAP", "_REFLECTION_PROBES",
                                                "_REFLECTION_PLANARREFLECTION", "_REFLECTION_SSPR",
                                                "_REFLECTION_TD_SSPR"};
    // Zero intensity counts as off. This return comes before the range check, so refType is not
    // validated in that case.
    if (!(reflectionEnable && reflectIntensity > 0)) {
        for (const char* k : kKeywords)
            m.DisableKeyword(k);
        return;
    }
    const auto type = static_cast<int>(refType);
    if (type < 0 || type > 4)
        OutOfRange("refType", type);
    m.SetVector("_ReflectionParam", {static_cast<float>(fresnelPower), reflectDistort, reflectIntensity, 0});
    // Writes all five keywords, so exactly one is on afterwards: for SSPR, index 3, only
    // _REFLECTION_SSPR is enabled.
    for (int i = 0; i < 5; ++i)
        Keyword(m, kKeywords[i], i == type);
    switch (refType) {
    case ReflectionType::Cubemap:
        SetTexture(m, "_CubemapTexture", cubemapTexture);
        break;
    case ReflectionType::SSPR: {
        static constexpr float kScales[] = {1, 0.5f, 0.25f, 0.125f};
        const int r = static_cast<int>(ssprResolution);
        // Each step halves the resolution: Quarter, value 2, gives 0.25. A value outside the table
        // falls back to one half instead of throwing. The static is shared, so the last water
        // pushed decides the scale.
        SSPlanarReflectionStatics::Scale = (r >= 0 && r < 4) ? kScales[r] : 0.5f;
        break;
    }
    case ReflectionType::TD_SSPR:
        m.SetVector("_MarchParam", {MarchParam.x, MarchParam.y, 0, 0});
        // Either the item's own cubemap or the scene's custom reflection goes into the same
        // texture slot.
        if (useCustomReflectionTexture)
            SetTexture(m, "_CubemapTexture", cubemapTexture);
        else
            m.SetTexture("_CubemapTexture", Platform::RenderSettings::CustomReflection());
        break;
    default:
        break;
    }
}

// ---- shadow ----

void ShadowSetting::SetMaterial(Material& m) const {
    m.SetVector("_ShadowParam", {shadowIntensity, shadowJitter, 0, 0});
    if (shadowEnable && shadowIntensity > 0.01f) {
        // Jitter needs both a strength above 0.01 and a dither texture; if either is missing,
        // plain shadows are used. The two keywords exclude each other.
        const bool jitter = shadowJitter > 0.01f && ditherTexture;
        Keyword(m, "_Shadow_Enable", !jitter);
        Keyword(m, "_ShadowJitter_Enable", jitter);
    } else {
        Keyword(m, "_Shadow_Enable", false);
        Keyword(m, "_ShadowJitter_Enable", false);
    }
}

// ---- foam ----

void FoamSetting::SetMaterial(Material& m) const {
    // Scratch vector whose z and w end up in _FoamParam below. For stylized foam they carry
    // _EdgeFoam_Back_Speed and _EdgeFoam_Back_Power; the other two types overwrite them after
    // their own push.
    Vector4 v{};
    switch (foamType) {
    case EFoamType::StylizedFoam:
        m.SetVector("_EdgeFoamParam1",
                    {_EdgeFoam_Breath, _EdgeFoam_SinFreq, _EdgeFoam_Tilling, _EdgeFoam_Back_Tilling});
        m.SetVector("_EdgeFoamParam2", {_EdgeFoam_Step, _EdgeFoam_DepthMax, _EdgeFoam_Intensity, _EdgeFoam_Brightness});
        m.SetVector("_EdgeFoamParam3",
                    {_EdgeFoam_StepMin, _EdgeFoam_StepMax, _EdgeFoam_Back_StepMin, _EdgeFoam_Back_StepMax});
        v = {_EdgeFoam_Speed, _EdgeFoam_Strength, _EdgeFoam_Back_Speed, _EdgeFoam_Back_Power};
        m.SetVector("_EdgeFoamParam4", v);
        m.SetFloat("_EdgeFoam_FadeDistance", _EdgeFoam_FadeDistance);
        break;
    case EFoamType::RiverFoam:
        m.SetVector("_FoamParam2", {foamParam1, foamParam2, 1 / foamParam3, foamParam4});
        v = {foamParam7, foamParam8, foamParam9, foamParam10};
        m.SetVector("_FoamParam3", v);
        break;
    case EFoamType::SeaFoam:
        SetTexture(m, "_WaterDepthMap", bakedDepthTex);
        v = {foamParam1, foamParam2, 0, 0};
        m.SetVector("_FoamParam2", v);
        break;
    default:
        // Thrown before this item has written anything, but reflection, shadow and surface have
        // already been pushed when the call comes through WaterSettingsData::SetMaterial.
        OutOfRange("foamType", static_cast<int>(foamType));
    }
    if (foamType != EFoamType::StylizedFoam) {
        // Must follow the switch, because river foam has by then sent its original z and w as
        // _FoamParam3. The parameter is passed as a reciprocal: 4 becomes 0.25.
        v.z = 1 / foamParam5;
        v.w = foamParam6;
    }
    m.SetVector("_FoamParam", {foamIntensity, shallowsHeight, v.z, v.w});
    m.SetColor("_FoamColor", foamColor);
    const float dr = foamColor.r, dg = foamColor.g, db = foamColor.b, da = foamColor.a - 1;
    // Measures the squared distance from opaque black (0, 0, 0, 1), with a tolerance of about
    // 0.00001. Opaque black foam counts as off, while fully transparent black does not: its alpha
    // difference of -1 gives a distance of 1.
    const bool black = dr * dr + dg * dg + db * db + da * da < 1e-10f;
    if (foamEnable && foamIntensity > 0.01f && !black) {
        switch (foamType) {
        case EFoamType::StylizedFoam:
            SetTexture(m, "_FoamTexture", foamTexture);
            SetTexture(m, "_FoamNoiseMap", foamNoiseMap);
            break;
        case EFoamType::RiverFoam:
            SetTexture(m, "_FoamNoiseMap", foamNoiseMap);
            break;
        // Only sea foam gets here, since the first switch has already thrown for unknown types.
        default:
            SetTexture(m, "_FoamTexture", foamTexture);
            break;
        }
        Keyword(m, "USE_FOAM_SEA", foamType == EFoamType::SeaFoam);
        Keyword(m, "USE_FOAM_RIVER", foamType == EFoamType::RiverFoam);
        Keyword(m, "_STYLIZED_FOAM", foamType == EFoamType::StylizedFoam);
    } else {
        Keyword(m, "USE_FOAM_SEA", false);
        Keyword(m, "USE_FOAM_RIVER", false);
        Keyword(m, "_STYLIZED_FOAM", false);
    }
}

// ---- waves ----

void WaveSetting::SetWaves(float waterLevel) {
    if (!waveEnable) {
        // The mean is reset, but the wave array keeps its last contents; SetMaterial tests
        // waveEnable itself and does not use them.
        _maxWaveHeight = 0;
        return;
    }
    _customWaves = false;
    SetupWaves(false);
    float sum = 0;
    for (const Wave& w : _waveArray)
        sum += w.amplitude;
    // Despite the name, this is the mean amplitude, not the largest one. The empty test avoids
    // dividing by zero when numWaves is 0 or less.
    _maxWaveHeight = _waveArray.empty() ? 0 : sum / static_cast<float>(_waveArray.size());
    // Starts the CPU evaluation once, during play only. While it is initialised, later calls pass
    // nothing on from here.
    if (!GerstnerWavesJobs::IsInitialized() && Platform::Application::IsPlaying())
        GerstnerWavesJobs::Init(_waveArray, sharpness, waterLevel);
}

// With custom set, the authored list is copied as it stands; otherwise numWaves waves are
// generated from the basic settings and the seed.
void WaveSetting::SetupWaves(bool custom) {
    if (custom) {
        _waveArray = _waves;
        return;
    }
    // The waves come from a sequence of their own: other code's random sequence continues as if this never ran.
    const auto saved = Platform::Random::GetState();
    Platform::Random::InitState(randomSeed);
    // A negative count becomes 0, which leaves the array empty and skips the loop, so the division
    // by n cannot meet a zero.
    const int n = std::max(0, _basicWaveSettings.numWaves);
    _waveArray.assign(static_cast<std::size_t>(n), {});
    for (int i = 0; i < n; ++i) {
        // Later waves are larger and longer. With six waves the factor runs from 0.5 to 0.5 + 5/6,
        // about 1.33, so an amplitude of 1.5 is scaled to between 0.75 and 2.0 before the random
        // factor.
        const float p = 0.5f + std::clamp(static_cast<float>(i) / static_cast<float>(n), 0.0f, 1.0f);
        // The order of these four draws is part of the result: swapping them or adding one in
        // between gives existing assets different waves.
        const float r1 = Platform::Random::Range(0.8f, 1.2f);
        const float r2 = Platform::Random::Range(-45, 45);
        const float r3 = Platform::Random::Range(0.6f, 1.4f);
        const float r4 = Platform::Random::Range(1 - speedRandom, 1 + speedRandom);
        _waveArray[static_cast<std::size_t>(i)] = {_basicWaveSettings.amplitude * p * r1,
                                                   _basicWaveSettings.direction + r2,
                                                   _basicWaveSettings.wavelength * p * r3, waveSpeed * r4};
        // Reseeding makes wave i depend on randomSeed + i alone: with seed 3234, wave 2 draws from
        // 3236. Changing numWaves therefore keeps each wave's random factors and alters only its
        // size factor.
        Platform::Random::InitState(randomSeed + i + 1);
    }
    Platform::Random::SetState(saved);
}

std::array<Vector4, WaveSetting::MaxWaveCount> WaveSetting::GetWaveData() const {
    std::array<Vector4, MaxWaveCount> data{};
    // Waves beyond the 20 slots are dropped, and slots without a wave stay zero.
    const std::size_t n = std::min<std::size_t>(_waveArray.size(), MaxWaveCount);
    for (std::size_t i = 0; i < n; ++i) {
        const Wave& w = _waveArray[i];
        data[i] = {w.amplitude, w.direction, w.wavelength, w.speed};
    }
    return data;
}

void WaveSetting::SetMaterial(Material& m) const {
    if (!waveEnable || WaterStatics::isOptimized) {
        m.DisableKeyword("USE_GERSTNERWAVE");
        return;
    }
    m.SetVector("_GerstnerWaveParam", {0, sharpness, 0, 0});
    m.EnableKeyword("USE_GERSTNERWAVE");
    m.SetFloat("_WaveCount", static_cast<float>(_waveArray.size()));
    m_useBuffer = false;
    m.DisableKeyword("USE_STRUCTURED_BUFFER");
    const auto data = GetWaveData();
    // All 20 slots are written each time, so zeros replace entries left from a larger wave set.
    // The shader array is filled element by element, under names such as waveData[0].
    for (int i = 0; i < MaxWaveCount; ++i)
        m.SetVector("waveData[" + std::to_string(i) + "]", data[static_cast<std::size_t>(i)]);
}

void WaveSetting::Cleanup() {
    m_useBuffer = false;
}

// ---- caustics, shoreline, waterfall ----

void CausticsSetting::SetMaterial(Material& m) const {
    SetTexture(m, "_CausticMap", causticsTexture);
    m.SetVector("_CausticsParam1", {causticsIntensity, causticsSize, causticsOffset, causticsBlendDistance});
    m.SetFloat("_CausticsSpeed", causticsSpeed);
    // Without a texture the effect stays off whatever the intensity. The properties above are
    // pushed regardless, so only this keyword decides.
    Keyword(m, "USE_CAUSTICS", causticsEnable && causticsIntensity > 0.01f && causticsTexture);
}

void ShorelineWaveSetting::SetMaterial(Material& m) const {
    // When off, only the keyword is removed; the shoreline properties keep their last values and
    // are rewritten once the effect is enabled again.
    if (!(shorelineWaveEnable && shorelineWaveTotalIntensity > 0)) {
        m.DisableKeyword("USE_SHORELINEWAVE");
        return;
    }
    m.EnableKeyword("USE_SHORELINEWAVE");
    m.SetFloat("_ShorelineTotalIntensity", shorelineWaveTotalIntensity);
    m.SetFloat("_farDisappear", farDisappear);
    m.SetFloat("_WindIntensity", windIntensity);
    m.SetFloat("_shorelineWaveSpeed", shorelineWaveSpeed);
    m.SetVector("_WindDirection", {windDirection.x, windDirection.y, windDirection.z, 0});
    m.SetFloat("_shorelineWaterDepth", shorelineWaveWaterDepth);
    m.SetFloat("_shorelineWaveNoiseIntensity", shorelineWaveNoiseIntensity);
    m.SetFloat("_shorelineWaveParallax", shorelineWaveParallax);
    m.SetFloat("_shorelineSpecularPower", shorelineWaveSpecularPower);
    m.SetFloat("_shorelineSpecularIntensity", shorelineWaveSpecularIntensity);
    m.SetFloat("_shorelineLightHeight", shorelineWaveLightHeight);
    m.SetFloat("_shorelineFoamIntensity", shorelineWaveFoamIntensity);
    m.SetColor("_shorelineFoamColor", shorelineWaveFoamColor);
    m.SetFloat("_shorelineWaveRefIntensity", shorelineWaveRefIntensity);
    SetTexture(m, "_shorelineCubemapTexture", shorelineCubemapTexture);
    SetTexture(m, "_shorelineFoamTex", shorelineWaveFoamTex);
    SetTexture(m, "_shorelineNormalTex", shorelineWaveNormalTex);
    m.SetFloat("_shorelineDebug", shorelineDebug);
}

void WaterfallSetting::SetMaterial(Material& m) const {
    // One layer with a positive intensity is enough to keep the effect on. All three layers are
    // then pushed, so a layer at 0 has its old intensity overwritten.
    if (!(waterfallEnable &&
          (waterfallFoamIntensity1 > 0 || waterfallFoamIntensity2 > 0 || waterfallFoamIntensity3 > 0))) {
        m.DisableKeyword("USE_WATERFALL");
        return;
    }
    m.EnableKeyword("USE_WATERFALL");
    // The layer number is appended to each property name, for example _WaterfallFoamTex2, so the
    // three calls differ only in their values.
    const auto layer = [&](int n, const TexturePtr& tex, Vec4 st, float intensity, float contrast, Color4 add,
                           Vec2 speed) {
        const std::string k = std::to_string(n);
        m.SetTexture("_WaterfallFoamTex" + k, tex);
        m.SetVector("_WaterfallFoamTexSt" + k, st);
        m.SetFloat("_WaterfallFoamIntensity" + k, intensity);
        m.SetFloat("_WaterfallFoamContrast" + k, contrast);
        m.SetColor("_WaterfallFoamColorAdd" + k, add);
        m.SetVector("_WaterfallFoamSpeed" + k, {speed.x, speed.y, 0, 0});
    };
    layer(1, waterfallFoamTex1, waterfallFoamTexSt1, waterfallFoamIntensity1, waterfallFoamContrast1,
          waterfallFoamColorAdd1, waterfallFoamSpeed1);
    layer(2, waterfallFoamTex2, waterfallFoamTexSt2, waterfallFoamIntensity2, waterfallFoamContrast2,
          waterfallFoamColorAdd2, waterfallFoamSpeed2);
    layer(3, waterfallFoamTex3, waterfallFoamTexSt3, waterfallFoamIntensity3, waterfallFoamContrast3,
          waterfallFoamColorAdd3, waterfallFoamSpeed3);
}

// ---- the asset ----

void WaterSettingsData::SetMaterial(Material& m) {
    // Reflection goes first, so an invalid refType on an active reflection throws before the
    // material has been changed at all.
    reflectionSetting.SetMaterial(m);
    shadowSetting.SetMaterial(m);
    surfaceSetting.SetMaterial(m);
    foamSetting.SetMaterial(m);
    waveSetting.SetMaterial(m);
    causticsSetting.SetMaterial(m);
    rippleSetting.SetMaterial(m);
    shorelineWaveSetting.SetMaterial(m);
    waterfallSetting.SetMaterial(m);
}

void WaterSettingsData::Refresh(Platform::SceneObject& object, const std::shared_ptr<Material>& material,
                                const std::shared_ptr<Platform::Object>& water,
                                std::span<RippleSetting* const> liveRipples) {
    // This is the step that can throw for a bad refType; the ramp, waves and ripples then keep
    // their previous state.
    reflectionSetting.SetReflection(object, material);
    // The foam settings are passed along because sea foam takes a row of the ramp texture, so a
    // foam change also calls for a refresh.
    surfaceSetting.GenerateColorRamp(&foamSetting);
    waveSetting.SetWaves(object.GetTransform()->GetPosition().y);
    rippleSetting.Refresh(water, object.GetTransform()->GetPosition(), liveRipples);
}

void WaterSettingsData::UpdateSetting(Material* material) {
    // Only the ripples are advanced here; changes to the other items need SetMaterial, and Refresh
    // where derived state is involved.
    rippleSetting.UpdateRipple(material);
}

void WaterSettingsData::Cleanup() {
    // The ramp texture and the generated waves are left in place.
    waveSetting.Cleanup();
    rippleSetting.Cleanup();
}

std::optional<WaterSettingsData> LoadWaterSettings(const std::filesystem::path& path) {
    // A failed read passes through as nullopt, so the ripple correction runs only on a complete
    // record. The generated wave array and its mean are not stored and have to be rebuilt by
    // Refresh.
    auto data = LoadWaterRecord<WaterSettingsData>(path, "Water settings");
    if (data)
        data->rippleSetting.MakeSafe();
    return data;
}

std::optional<WaterSettingsData> ReadWaterSettings(std::string_view text, const std::string& source) {
    auto data = ParseWaterRecord<WaterSettingsData>(text, source, "Water settings");
    // Applies the same correction as the file path, so built-in text and files on disk yield
    // equally usable settings.
    if (data)
        data->rippleSetting.MakeSafe();
    return data;
}

std::string ToJson(const WaterSettingsData& data) {
    return Platform::JsonRecord::ToJson(data);
}

} // namespace WaterSystem::Data
