/*
 * Turns ambient colours, extra directional lights and baked probes into spherical-harmonics
 * coefficients, and turns coefficients back into one light plus ambient. For the scene, the
 * ambient settings fill a probe, the listed lights can be added on top, and the result is packed
 * into shader vectors. The ambient update overwrites the probe, so extra lights have to be added
 * after it. The light list and its two switches are static, so every caller shares them.
 * Extraction runs the other way: regroup by coefficient, undo the layout's factors, pick a
 * direction, then fit a light along it.
 */
#include "time-of-day/environment/lighting/SHTools.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/culling/FloatLanes.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Light.h"
#include "platform/render/LightProbes.h"
#include "platform/render/RenderSettings.h"

namespace Elvora {

using Platform::Color;
using Platform::Vector3;

// Alpha is copied as it is, and LinearTrilight::Update has to do the same for both routes to give
// equal colours.
Color SHTools::GammaToLinearSpace(Color colour) {
    return {Platform::Mathf::GammaToLinearSpace(colour.r), Platform::Mathf::GammaToLinearSpace(colour.g),
            Platform::Mathf::GammaToLinearSpace(colour.b), colour.a};
}

namespace {
// Compared by bits, since -0 and +0 convert to different zeros.
bool SameBits(float a, float b) {
    // A NaN that repeats bit for bit also counts as unchanged, where == would have it converted
    // again on each call.
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
// Leaves `linear` alone when the bits match, so on entry it must already hold the converted form
// of `kept`.
void Convert(float gamma, float kept, float& linear) {
    if (!SameBits(gamma, kept))
        linear = Platform::Mathf::GammaToLinearSpace(gamma);
}
} // namespace

// Brings one slot up to date and returns a reference into _entries, which the next Update of the
// same slot overwrites. The slot must be 0, 1 or 2, as the index is not checked. Going from (0.5,
// 0.2, 0.1) to (0.5, 0.3, 0.1) converts green alone.
const Color& SHTools::LinearTrilight::Update(int slot, Color colour) {
    auto& entry = _entries[static_cast<std::size_t>(slot)];
    // A fresh entry has no linear form that belongs to its gamma colour, so the first call
    // converts everything. Without the flag, a first colour equal to the default one would return
    // a linear value that was never computed.
    if (!entry.valid) {
        entry.linear = GammaToLinearSpace(colour);
        entry.valid = true;
    } else {
        Convert(colour.r, entry.gamma.r, entry.linear.r);
        Convert(colour.g, entry.gamma.g, entry.linear.g);
        Convert(colour.b, entry.gamma.b, entry.linear.b);
        entry.linear.a = colour.a;
    }
    // Stored last, because the conversions above compare against the previous colour.
    entry.gamma = colour;
    return entry.linear;
}

// Returns a copy, so the result stays as it is when the slot is updated later.
Color SHTools::LinearTrilight::Linear(int slot, Color colour) {
    return Update(slot, colour);
}

void SHTools::LinearTrilight::Add(Color sky, Color equator, Color ground, SphericalHarmonicsL2& probe) {
    using ElvoraEngine::FloatLanes;
    using ElvoraEngine::LoadLanes;
    // The three references can live side by side because each call writes a different slot.
    const Color &s = Update(0, sky), &e = Update(1, equator), &g = Update(2, ground);
    const float rs[3] = {s.r, s.g, s.b}, re[3] = {e.r, e.g, e.b}, rg[3] = {g.r, g.g, g.b};
    const auto& ts = TricolorToSHCoeff9_Sky;
    const auto& te = TricolorToSHCoeff9_Equater;
    const auto& tg = TricolorToSHCoeff9_Ground;
    // Each coefficient takes the sky, equator and ground products in that order, as the three separate passes
    // would; four coefficients a lane at a time (no fused multiply-add, so every lane rounds as the scalar does).
    for (int c = 0; c < 3; ++c) {
        const FloatLanes ls = {rs[c], rs[c], rs[c], rs[c]}, le = {re[c], re[c], re[c], re[c]},
                         lg = {rg[c], rg[c], rg[c], rg[c]};
        // The lane loads and stores below walk this pointer, so the nine coefficients of a channel
        // must lie next to each other in memory.
        float* row = &probe(c, 0);
        // Two rounds cover coefficients 0 to 3 and 4 to 7; the ninth does not fill a lane and is
        // done on its own below.
        for (std::size_t i = 0; i < 8; i += 4) {
            FloatLanes v = LoadLanes(row + i);
            v += ls * LoadLanes(&ts[i]);
            v += le * LoadLanes(&te[i]);
            v += lg * LoadLanes(&tg[i]);
            std::memcpy(row + i, &v, sizeof v);
        }
        // Same order of additions as in the lanes: sky, equator, ground. Another order could round
        // differently and break the bit-for-bit match with AddToCoefficients.
        float v = row[8];
        v += rs[c] * ts[8];
        v += re[c] * te[8];
        v += rg[c] * tg[8];
        row[8] = v;
    }
}

namespace {
Color Linear(SHTools::LinearTrilight* linear, int slot, Color colour) {
    return linear ? linear->Linear(slot, colour) : SHTools::GammaToLinearSpace(colour);
}
// Adds to whatever the probe holds and does not clear it. The tables nearly cancel for equal
// colours: with white in all three, coefficient 0 gains 0.166667 + 0.666667 + 0.166667, about 1,
// while coefficients 1, 6 and 8 gain about 0, which leaves a constant light.
void AddTrilight(SHTools::LinearTrilight* linear, Color sky, Color equator, Color ground, SphericalHarmonicsL2& probe) {
    if (linear) {
        linear->Add(sky, equator, ground, probe);
        return;
    }
    SHTools::AddToCoefficients(SHTools::GammaToLinearSpace(sky), probe, SHTools::TricolorToSHCoeff9_Sky);
    SHTools::AddToCoefficients(SHTools::GammaToLinearSpace(equator), probe, SHTools::TricolorToSHCoeff9_Equater);
    SHTools::AddToCoefficients(SHTools::GammaToLinearSpace(ground), probe, SHTools::TricolorToSHCoeff9_Ground);
}
} // namespace

void SHTools::AddToCoefficients(Color colour, SphericalHarmonicsL2& probe, const std::array<float, 9>& table) {
    const float rgb[3] = {colour.r, colour.g, colour.b};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 9; ++i)
            probe(c, i) += rgb[c] * table[static_cast<std::size_t>(i)];
}

// Accumulates, so the caller clears the probe first when it wants a plain scaled copy, as
// UpdateFinalAmbientProbe does.
void SHTools::AddWeighted(SphericalHarmonicsL2& probe, const SphericalHarmonicsL2& source, float weight) {
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 9; ++i)
            probe(c, i) += source(c, i) * weight;
}

void SHTools::UpdateFinalAmbientProbe(SphericalHarmonicsL2& probe, LinearTrilight* linear) {
    const auto& scene = Platform::RenderSettings::Current();
    using Platform::AmbientMode;
    // Skybox mode without a material fails this test, is not Custom either, and so ends in the
    // constant branch below with the sky colour.
    if (scene.ambientMode == AmbientMode::Skybox && scene.skybox) {
        probe.Clear();
        AddWeighted(probe, scene.ambientProbe, Platform::Mathf::GammaToLinearSpace(scene.ambientIntensity));
        return;
    }
    if (scene.ambientMode == AmbientMode::Custom) {
        probe = scene.ambientProbe;
        return;
    }
    // AddTrilight accumulates, so the coefficients of the previous update have to go first.
    probe.Clear();
    if (scene.ambientMode != AmbientMode::Trilight) {
        // Uses slot 0, the same one the trilight gives its sky colour, so a switch between the two
        // modes can reuse that conversion.
        probe.AddAmbientLight(Linear(linear, 0, scene.ambientSkyColor));
        return;
    }
    AddTrilight(linear, scene.ambientSkyColor, scene.ambientEquatorColor, scene.ambientGroundColor, probe);
}

// Unlike the scene version this does not clear the probe, so a probe used again must be cleared by
// the caller or the colours pile up.
void SHTools::UpdateFinalRoleAmbientProbe(SphericalHarmonicsL2& probe, Color sky, Color equator, Color ground,
                                          LinearTrilight* linear) {
    AddTrilight(linear, sky, equator, ground, probe);
}

// Coefficient 6 belongs to the term 3z² - 1, so it is split: 3 * p6 goes with z² and -p6 joins the
// constant. With p6 = 0.1 and z = 1 the parts give 0.3 - 0.1 = 0.2, the same as 0.1 * (3 - 1).
// Coefficients 3, 1 and 2 come in that order to line up with x, y and z.
void SHTools::GetShaderConstantsFromNormalizedSH(const SphericalHarmonicsL2& p, ShaderVectors& vectors) {
    for (int c = 0; c < 3; ++c) {
        vectors[static_cast<std::size_t>(c)] = {p(c, 3), p(c, 1), p(c, 2), p(c, 0) - p(c, 6)};
        vectors[static_cast<std::size_t>(3 + c)] = {p(c, 4), p(c, 5), 3 * p(c, 6), p(c, 7)};
    }
    vectors[6] = {p(0, 8), p(1, 8), p(2, 8), 1};
}

// ---------------------------------------------------------------------------------------------------------------

bool SHAdditionalLight::enableSHAdditionalLight = true;
bool SHAdditionalLight::autoCollectSHLightsEveryFrame = false;
std::shared_ptr<SHAdditionalLightData> SHAdditionalLight::shAdditionalLightData;

namespace {
// Registered while the program's statics are initialised; the variable exists just to run that
// call. The reset drops this class's hold on the list, so lights from an earlier session do not
// reach the next ambient probe.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::TimeOfDay, "SHAdditionalLight", [] {
        SHAdditionalLight::enableSHAdditionalLight = true;
        SHAdditionalLight::SetupAdditionalSHLight(nullptr);
        SHAdditionalLight::ResetAutoCollect();
    });
} // namespace

// Rebuilds the list from scratch, so repeated calls do not add the same light twice.
void SHAdditionalLightData::AutoCollectData() {
    items.clear();
    for (const auto& object : Platform::SceneObject::FindGameObjectsWithTag(SHLightTag)) {
        const auto light = object->GetComponent<Platform::Light>();
        // There is no test for an enabled light: the objects made by
        // CreateLightObjectsForRuntimeModify are disabled and still have to be found here.
        if (!light || light->GetType() != Platform::LightType::Directional)
            continue;
        items.push_back({light->Forward(), light->GetColor(), light->Intensity()});
    }
}

// `forward` is the way the light travels, while the probe takes the direction towards the light. A
// light shining down, (0, -1, 0), therefore goes in as (0, 1, 0).
void SHAdditionalLightData::ApplyToSH(SphericalHarmonicsL2& probe) const {
    for (const auto& item : items)
        probe.AddDirectionalLight(item.forward * -1.0f, item.color, item.intensity);
}

void SHAdditionalLight::AddAdditionalLights(SphericalHarmonicsL2& probe) {
    if (!enableSHAdditionalLight)
        return;
    if (autoCollectSHLightsEveryFrame) {
        if (!shAdditionalLightData)
            shAdditionalLightData = std::make_shared<SHAdditionalLightData>();
        // Refills whichever list is set, so items handed in through SetupAdditionalSHLight are
        // replaced while collecting is on, for every holder of that shared list.
        shAdditionalLightData->AutoCollectData();
    }
    if (shAdditionalLightData)
        shAdditionalLightData->ApplyToSH(probe);
}

// Shares ownership of the list with the caller; null removes it, and then no extra light is added
// unless collecting makes a new one.
void SHAdditionalLight::SetupAdditionalSHLight(std::shared_ptr<SHAdditionalLightData> data) {
    shAdditionalLightData = std::move(data);
}

void SHAdditionalLight::ResetAutoCollect() {
    autoCollectSHLightsEveryFrame = false;
}

bool SHAdditionalLight::AutoCollectSHLightsEveryFrame() {
    return autoCollectSHLightsEveryFrame;
}

void SHAdditionalLight::SetAutoCollectSHLightsEveryFrame(bool value) {
    if (value == autoCollectSHLightsEveryFrame)
        return;
    autoCollectSHLightsEveryFrame = value;
    // The old root is looked up by name and destroyed for both new values, so switching on again
    // does not leave two sets of lights.
    if (auto root = Platform::SceneObject::Find(kRootName))
        Platform::Object::Destroy(root);
    // The list is tested here because the function called next dereferences it unchecked.
    if (autoCollectSHLightsEveryFrame && shAdditionalLightData)
        CreateLightObjectsForRuntimeModify();
}

// Mirrors the list as tagged scene objects. AutoCollectData then reads them back, so a change to
// an object's rotation, colour or intensity reaches the probe.
void SHAdditionalLight::CreateLightObjectsForRuntimeModify() {
    auto root = Platform::SceneObject::Create(kRootName);
    for (const auto& item : shAdditionalLightData->items) {
        auto child = Platform::SceneObject::Create(SHAdditionalLightData::SHLightTag);
        child->SetTag(SHAdditionalLightData::SHLightTag);
        child->GetTransform()->SetParent(root->GetTransform(), false);
        // Facing `forward`: the rotation that takes +Z onto it.
        const Vector3 f = item.forward;
        const float length = f.Magnitude();
        // A zero direction cannot be normalised, so such an object keeps the rotation it was
        // created with.
        if (length > 0) {
            const Vector3 d = f * (1 / length);
            const Vector3 axis{-d.y, d.x, 0}; // +Z x d
            // Rounding can push d.z just past 1 or -1, where acos gives NaN, hence the clamp; the
            // factor turns radians into degrees. For d = (1, 0, 0) the axis is (0, 1, 0) and the
            // angle 90.
            const float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, d.z))) * 57.29578f;
            // The axis vanishes when d lies along Z. Then d is either +Z already, which needs no
            // turn, or -Z, which takes a half turn about Y.
            child->GetTransform()->SetRotation(axis.Magnitude() > 1e-6f ? Platform::Quaternion::AngleAxis(angle, axis)
                                               : d.z < 0 ? Platform::Quaternion::AngleAxis(180, {0, 1, 0})
                                                         : Platform::Quaternion::Identity());
        }
        auto light = child->AddComponent<Platform::Light>();
        light->SetType(Platform::LightType::Directional);
        light->SetColor(item.color);
        light->SetIntensity(item.intensity);
        light->SetCullingMask(0);
        light->SetEnabled(false);
    }
}

// ---------------------------------------------------------------------------------------------------------------

Vector3 SphericalHarmonicsUtility::SH9Data::Get(int index) const {
    // The coefficients are nine separate members, so the index is mapped by hand; Set must keep
    // the same mapping.
    switch (index) {
    case 0:
        return SH9Data0;
    case 1:
        return SH9Data1;
    case 2:
        return SH9Data2;
    case 3:
        return SH9Data3;
    case 4:
        return SH9Data4;
    case 5:
        return SH9Data5;
    case 6:
        return SH9Data6;
    case 7:
        return SH9Data7;
    case 8:
        return SH9Data8;
    default:
        Platform::Log::Error(kInvalidIndex);
        return {};
    }
}

void SphericalHarmonicsUtility::SH9Data::Set(int index, Vector3 value) {
    switch (index) {
    case 0:
        SH9Data0 = value;
        break;
    case 1:
        SH9Data1 = value;
        break;
    case 2:
        SH9Data2 = value;
        break;
    case 3:
        SH9Data3 = value;
        break;
    case 4:
        SH9Data4 = value;
        break;
    case 5:
        SH9Data5 = value;
        break;
    case 6:
        SH9Data6 = value;
        break;
    case 7:
        SH9Data7 = value;
        break;
    case 8:
        SH9Data8 = value;
        break;
    default:
        Platform::Log::Error(kInvalidIndex);
        break;
    }
}

Vector3 SphericalHarmonicsUtility::SH9Data::Dot(const SH9Data& a, const SH9Data& b) {
    Vector3 sum{};
    for (int i = 0; i < 9; ++i)
        sum = sum + Vector3Extensions::Multi(a.Get(i), b.Get(i));
    return sum;
}

// Regroups from channel first to one RGB vector per coefficient; values and coefficient order stay
// the same.
SphericalHarmonicsUtility::SHL2ScaledData SphericalHarmonicsUtility::Scaled(const SphericalHarmonicsL2& probe) {
    SHL2ScaledData out;
    for (int i = 0; i < 9; ++i)
        out.scaledSHData[static_cast<std::size_t>(i)] = {probe(0, i), probe(1, i), probe(2, i)};
    return out;
}

std::optional<std::vector<SphericalHarmonicsUtility::SHL2ScaledData>> SphericalHarmonicsUtility::ParsingKeldarSHData() {
    const auto& probes = Platform::LightProbes::BakedProbes();
    if (probes.empty())
        return std::nullopt;
    std::vector<SHL2ScaledData> out;
    out.reserve(probes.size());
    for (const auto& probe : probes)
        out.push_back(Scaled(probe));
    return out;
}

// Coefficients 1, 3, 5 and 7 change sign here: a scaled 0.325735 at index 1 becomes -1.
// ExtractOneDirectionByLuminance relies on these signs.
SphericalHarmonicsUtility::SHL2Data SphericalHarmonicsUtility::Reconstruct(const SHL2ScaledData& scaled) {
    // The premultiplied layout divided back by its basis-and-band factors (and signs).
    static constexpr float kDivisors[9] = {BAND0_FACTOR,    -BAND1_FACTOR,        BAND1_FACTOR,
                                           -BAND1_FACTOR,   BAND2_FACTOR_COMMON,  -BAND2_FACTOR_COMMON,
                                           BAND2_FACTOR_MO, -BAND2_FACTOR_COMMON, BAND2_FACTOR_COMMON / 2};
    SHL2Data out;
    for (int i = 0; i < 9; ++i)
        out.sh9Data.Set(i, scaled.scaledSHData[static_cast<std::size_t>(i)] * (1 / kDivisors[i]));
    return out;
}

SphericalHarmonicsUtility::SHl2DataLuminance
SphericalHarmonicsUtility::SHl2DataLuminance::ToLuminance(const SHL2Data& data) {
    SHl2DataLuminance out;
    for (int i = 0; i < 9; ++i)
        out.sh9Data[static_cast<std::size_t>(i)] = Luminance(data.sh9Data.Get(i));
    return out;
}

// Sends a white light of intensity 1 through the same steps as a real probe, so its coefficients
// share the basis and signs of the data they are fitted to.
SphericalHarmonicsUtility::SH9Data SphericalHarmonicsUtility::DirectionalProject(Vector3 dir, Color /*colour*/) {
    SphericalHarmonicsL2 probe;
    probe.AddDirectionalLight(dir, Color::White(), 1);
    return Reconstruct(Scaled(probe)).sh9Data;
}

Vector3 SphericalHarmonicsUtility::ExtractOneDirectionByLuminance(const SHL2Data& data) {
    const auto l = SHl2DataLuminance::ToLuminance(data).sh9Data;
    // Coefficients 3, 1 and 2 carry x, y and z, and the minus signs undo those of Reconstruct.
    // With l[1] = -2 and the others 0, d is (0, 2, 0) and the result (0, 1, 0).
    const Vector3 d{-l[3], -l[1], l[2]};
    const float length = d.Magnitude();
    return length <= 0.00001f ? Vector3{} : d * (1 / length);
}

// Reads info.mainLightDir, which must be set beforehand. Each colour channel is fitted separately
// along that one direction.
void SphericalHarmonicsUtility::ExtractDirectionLight(ExtractSHLightInfo& info, const SHL2Data& data) {
    const SH9Data y = DirectionalProject(info.mainLightDir);
    const Vector3 d = SH9Data::Dot(y, y), p = SH9Data::Dot(data.sh9Data, y);
    const Vector3 s = data.sh9Data.SH9Data0 * AMBIENT;
    // Solves D * col + B * ambient = P and B * col + A * ambient = S. With D = 4, A = 3, B = 2, P
    // = 8 and S = 8, col is (24 - 16) / (12 - 4) = 1 and ambient (16 - 32) / (4 - 12) = 2.
    // Negative results become 0 one by one; the other value is not solved again.
    auto fit = [](float D, float P, float S, float A, float B, float& col, float& ambient) {
        col = std::fmax((P * A - S * B) / (D * A - B * B), 0.0f);
        ambient = std::fmax((P * B - D * S) / (B * B - D * A), 0.0f);
    };
    fit(d.x, p.x, s.x, AA.x, AD.x, info.mainLightCol.x, info.ambient.x);
    fit(d.y, p.y, s.y, AA.y, AD.y, info.mainLightCol.y, info.ambient.y);
    fit(d.z, p.z, s.z, AA.z, AD.z, info.mainLightCol.z, info.ambient.z);
}

SphericalHarmonicsUtility::ExtractSHLightInfo SphericalHarmonicsUtility::Extract(const SphericalHarmonicsL2& probe) {
    const SHL2Data data = Reconstruct(Scaled(probe));
    ExtractSHLightInfo info;
    // Has to come before the fit, which projects its reference light along this direction.
    info.mainLightDir = ExtractOneDirectionByLuminance(data);
    ExtractDirectionLight(info, data);
    return info;
}

SphericalHarmonicsUtility::ExtractSHLightInfo
SphericalHarmonicsUtility::ExtractObjectSH(Vector3 position, const Platform::Renderer* /*renderer*/) {
    return Extract(Platform::LightProbes::GetInterpolatedProbe(position));
}

// Results keep the order of the baked probes, so an index is valid for both.
std::optional<std::vector<SphericalHarmonicsUtility::ExtractSHLightInfo>> SphericalHarmonicsUtility::ExtractSceneSH() {
    const auto& probes = Platform::LightProbes::BakedProbes();
    if (probes.empty())
        return std::nullopt;
    std::vector<ExtractSHLightInfo> out;
    out.reserve(probes.size());
    for (const auto& probe : probes)
        out.push_back(Extract(probe));
    return out;
}

} // namespace Elvora
