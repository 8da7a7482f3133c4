// The spherical-harmonics utilities against an independent reference: the real orthonormal basis written out
// here and integrated over the sphere by quadrature (nothing shared with the code under test).
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "time-of-day/environment/lighting/SHTools.h"
#include "time-of-day/environment/lighting/tests/LightingFixture.h"

namespace LightingTests {
namespace {

using namespace Elvora;
using Platform::Color;
using Platform::Vector3;
using SHU = SphericalHarmonicsUtility;

constexpr double kPi = 3.14159265358979323846;

// The real orthonormal basis, in the engine's coefficient order and signs.
std::array<double, 9> Basis(double x, double y, double z) {
    return {0.5 * std::sqrt(1 / kPi),
            -std::sqrt(3 / (4 * kPi)) * y,
            std::sqrt(3 / (4 * kPi)) * z,
            -std::sqrt(3 / (4 * kPi)) * x,
            0.5 * std::sqrt(15 / kPi) * x * y,
            -0.5 * std::sqrt(15 / kPi) * y * z,
            0.25 * std::sqrt(5 / kPi) * (3 * z * z - 1),
            -0.5 * std::sqrt(15 / kPi) * x * z,
            0.25 * std::sqrt(15 / kPi) * (x * x - y * y)};
}

// The integral of f over the unit sphere: Gauss-Legendre-free midpoint rule in (cos theta, phi), fine enough
// for the smooth and the clamped-cosine integrands used here (error well below 1e-4).
double Integrate(const std::function<double(double, double, double)>& f) {
    constexpr int kRings = 400, kSegments = 800;
    double sum = 0;
    for (int i = 0; i < kRings; ++i) {
        const double z = -1 + (i + 0.5) * 2.0 / kRings, r = std::sqrt(1 - z * z);
        for (int j = 0; j < kSegments; ++j) {
            const double phi = (j + 0.5) * 2 * kPi / kSegments;
            sum += f(r * std::cos(phi), r * std::sin(phi), z);
        }
    }
    return sum * (2.0 / kRings) * (2 * kPi / kSegments);
}

// The band-limited diffuse light at normal n of a unit light from d, normalised as the engine does (16pi/17):
// sum_i [integral of max(w.n, 0) Y_i(w) dw] Y_i(d) x (16pi/17) / pi.
double ReferenceDirectional(Vector3 n, Vector3 d) {
    const auto yd = Basis(d.x, d.y, d.z);
    double total = 0;
    for (int i = 0; i < 9; ++i) {
        const double lobe = Integrate([&](double x, double y, double z) {
            return std::fmax(x * n.x + y * n.y + z * n.z, 0.0) * Basis(x, y, z)[static_cast<std::size_t>(i)];
        });
        total += lobe * yd[static_cast<std::size_t>(i)];
    }
    return total * (16 * kPi / 17) / kPi;
}

// The probe evaluated the way a shader evaluates the seven packed vectors.
Vector3 EvaluatePacked(const SHTools::ShaderVectors& v, Vector3 n) {
    const float x = n.x, y = n.y, z = n.z;
    auto channel = [&](int c) {
        const auto& a = v[static_cast<std::size_t>(c)];
        const auto& b = v[static_cast<std::size_t>(3 + c)];
        const float c8 = c == 0 ? v[6].x : c == 1 ? v[6].y : v[6].z;
        return a.x * x + a.y * y + a.z * z + a.w + b.x * x * y + b.y * y * z + b.z * z * z + b.w * x * z +
               c8 * (x * x - y * y);
    };
    return {channel(0), channel(1), channel(2)};
}

Vector3 Normalised(Vector3 v) {
    return v * (1 / v.Magnitude());
}

class SHToolsTest : public LightingFixture {};

TEST_F(SHToolsTest, AmbientColourReconstructsToTheIntegralOfAConstant) {
    SphericalHarmonicsL2 probe;
    probe.AddAmbientLight({0.2f, 0.5f, 0.8f, 1});
    const auto plain = SHU::Reconstruct(SHU::Scaled(probe)).sh9Data;
    const double rgb[3] = {0.2, 0.5, 0.8};
    for (int i = 0; i < 9; ++i) {
        const double integral =
            Integrate([&](double x, double y, double z) { return Basis(x, y, z)[static_cast<std::size_t>(i)]; });
        const Vector3 got = plain.Get(i);
        EXPECT_NEAR(got.x, rgb[0] * integral, 1e-4) << i;
        EXPECT_NEAR(got.y, rgb[1] * integral, 1e-4) << i;
        EXPECT_NEAR(got.z, rgb[2] * integral, 1e-4) << i;
    }
}

TEST_F(SHToolsTest, DirectionalLightAndItsPackingAgreeWithTheIntegral) {
    const Vector3 d = Normalised({0.3f, 0.8f, -0.5f});
    SphericalHarmonicsL2 probe;
    probe.AddDirectionalLight(d, {1, 0.5f, 0.25f, 1}, 2);
    probe.AddAmbientLight({0.1f, 0.1f, 0.1f, 1});
    SHTools::ShaderVectors packed;
    SHTools::GetShaderConstantsFromNormalizedSH(probe, packed);
    EXPECT_EQ(packed[6].w, 1);
    for (Vector3 n : {d, Normalised({1, 0, 0}), Normalised({0, -1, 0.2f}), Normalised({-0.3f, 0.1f, 0.9f})}) {
        const double reference = ReferenceDirectional(n, d) * 2;
        const Vector3 got = EvaluatePacked(packed, n);
        EXPECT_NEAR(got.x, reference * 1 + 0.1, 2e-4);
        EXPECT_NEAR(got.y, reference * 0.5 + 0.1, 2e-4);
        EXPECT_NEAR(got.z, reference * 0.25 + 0.1, 2e-4);
    }
    // Facing the light the band-limited light is the light's colour times its intensity.
    EXPECT_NEAR(EvaluatePacked(packed, d).x, 2 + 0.1, 1e-4);
}

TEST_F(SHToolsTest, LeastSquaresFitRecoversTheLightAndTheAmbient) {
    const Vector3 d = Normalised({-0.4f, 0.7f, 0.2f});
    SphericalHarmonicsL2 probe;
    probe.AddDirectionalLight(d, {0.9f, 0.6f, 0.3f, 1}, 1.5f);
    probe.AddAmbientLight({0.05f, 0.1f, 0.2f, 1});
    const auto info = SHU::Extract(probe);
    EXPECT_NEAR(info.mainLightDir.x, d.x, 1e-4);
    EXPECT_NEAR(info.mainLightDir.y, d.y, 1e-4);
    EXPECT_NEAR(info.mainLightDir.z, d.z, 1e-4);
    EXPECT_NEAR(info.mainLightCol.x, 1.35, 1e-3);
    EXPECT_NEAR(info.mainLightCol.y, 0.9, 1e-3);
    EXPECT_NEAR(info.mainLightCol.z, 0.45, 1e-3);
    EXPECT_NEAR(info.ambient.x, 0.05, 1e-3);
    EXPECT_NEAR(info.ambient.y, 0.1, 1e-3);
    EXPECT_NEAR(info.ambient.z, 0.2, 1e-3);
}

TEST_F(SHToolsTest, AdditionalLightsArriveFromAgainstTheirForward) {
    auto data = std::make_shared<SHAdditionalLightData>();
    data->items.push_back({{0, -1, 0}, {1, 1, 1, 1}, 0.5f});
    SHAdditionalLight::SetupAdditionalSHLight(data);
    SphericalHarmonicsL2 probe;
    SHAdditionalLight::AddAdditionalLights(probe);
    const Vector3 up{0, 1, 0};
    EXPECT_NEAR(probe.Evaluate(up).r, 0.5, 1e-4);
    EXPECT_NEAR(probe.Evaluate(up).r, ReferenceDirectional(up, up) * 0.5, 2e-4);
    SHAdditionalLight::enableSHAdditionalLight = false;
    SphericalHarmonicsL2 off;
    SHAdditionalLight::AddAdditionalLights(off);
    EXPECT_EQ(off, SphericalHarmonicsL2{});
}

// The kept conversions must change nothing: every probe, scene or role, is the same to the bit as one worked out
// afresh, as colours move one at a time, come back, or differ only in the sign of a zero.
TEST_F(SHToolsTest, KeptTrilightConversionsGiveTheSameProbesToTheBit) {
    const Color a{0.2f, 0.3f, 0.4f, 1}, b{0.9f, 0.01f, 0.6f, 1}, zero{0, 0, 0, 1}, negativeZero{-0.0f, 0, -0.0f, 1};
    const std::array<std::array<Color, 3>, 6> steps = {
        {{a, a, a}, {b, a, a}, {b, a, b}, {a, a, a}, {zero, b, negativeZero}, {negativeZero, b, zero}}};
    SHTools::LinearTrilight role, scene;
    Platform::RenderSettings::SetAmbientMode(Platform::AmbientMode::Trilight);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& [sky, equator, ground] = steps[i];
        SphericalHarmonicsL2 kept, fresh;
        SHTools::UpdateFinalRoleAmbientProbe(kept, sky, equator, ground, &role);
        SHTools::UpdateFinalRoleAmbientProbe(fresh, sky, equator, ground);
        EXPECT_EQ(std::memcmp(&kept, &fresh, sizeof kept), 0) << "role, step " << i;
        Platform::RenderSettings::SetAmbientSkyColor(sky);
        Platform::RenderSettings::SetAmbientEquatorColor(equator);
        Platform::RenderSettings::SetAmbientGroundColor(ground);
        SHTools::UpdateFinalAmbientProbe(kept, &scene);
        SHTools::UpdateFinalAmbientProbe(fresh);
        EXPECT_EQ(std::memcmp(&kept, &fresh, sizeof kept), 0) << "scene, step " << i;
    }
}

// Equal bits, any NaN matching any NaN: which NaN comes out of a sum of two depends on the operand order the
// compiler picks, not on the kept conversions.
bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}
bool SameBits(const SphericalHarmonicsL2& a, const SphericalHarmonicsL2& b) {
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 9; ++i)
            if (!SameBits(a(c, i), b(c, i)))
                return false;
    return true;
}

// The same over random walks in which each channel of each colour moves or stays on its own, through the
// straight-line part of the curve, both zeros, values above 1 and non-finite ones: a kept channel must be the one
// whose bits did not move.
TEST_F(SHToolsTest, KeptTrilightConversionsFollowEveryChannelToTheBitOverRandomWalks) {
    std::mt19937 random(69);
    std::uniform_real_distribution<float> uniform(-0.1f, 1.6f);
    const float specials[] = {0.0f, -0.0f, 0.04045f, 0.0404499993f, 1.0f, INFINITY, NAN};
    auto next = [&](float current) {
        switch (random() % 6) {
        case 0:
            return specials[random() % std::size(specials)];
        case 1:
        case 2:
            return uniform(random);
        default:
            return current;
        }
    };
    SHTools::LinearTrilight role, scene;
    Platform::RenderSettings::SetAmbientMode(Platform::AmbientMode::Trilight);
    std::array<Color, 3> colours{};
    for (int step = 0; step < 400; ++step) {
        for (auto& c : colours)
            c = {next(c.r), next(c.g), next(c.b), next(c.a)};
        const auto& [sky, equator, ground] = colours;
        SphericalHarmonicsL2 kept, fresh;
        SHTools::UpdateFinalRoleAmbientProbe(kept, sky, equator, ground, &role);
        SHTools::UpdateFinalRoleAmbientProbe(fresh, sky, equator, ground);
        ASSERT_TRUE(SameBits(kept, fresh)) << "role, step " << step;
        Platform::RenderSettings::SetAmbientSkyColor(sky);
        Platform::RenderSettings::SetAmbientEquatorColor(equator);
        Platform::RenderSettings::SetAmbientGroundColor(ground);
        SHTools::UpdateFinalAmbientProbe(kept, &scene);
        SHTools::UpdateFinalAmbientProbe(fresh);
        ASSERT_TRUE(SameBits(kept, fresh)) << "scene, step " << step;
        const Color linear = scene.Linear(0, sky), plain = SHTools::GammaToLinearSpace(sky);
        for (const auto& [a, b] :
             {std::pair{linear.r, plain.r}, {linear.g, plain.g}, {linear.b, plain.b}, {linear.a, plain.a}})
            ASSERT_TRUE(SameBits(a, b)) << "linear sky, step " << step;
    }
}

TEST_F(SHToolsTest, EqualTrilightColoursGiveTheLinearColourWithTheTablesResidue) {
    SphericalHarmonicsL2 probe;
    const Color c{0.5f, 0.25f, 1, 1};
    SHTools::UpdateFinalRoleAmbientProbe(probe, c, c, c);
    const Color linear = SHTools::GammaToLinearSpace(c);
    EXPECT_NEAR(probe(0, 0), linear.r, 1e-6);
    EXPECT_NEAR(probe(2, 0), linear.b, 1e-6);
    EXPECT_NEAR(probe(0, 6), -0.000001 * linear.r, 1e-9);
    for (int i : {1, 2, 3, 4, 5, 7, 8})
        EXPECT_NEAR(probe(1, i), 0, 1e-7) << i;
    // Sky and ground mirror each other through the horizon.
    SphericalHarmonicsL2 sky, ground;
    SHTools::AddToCoefficients(c, sky, SHTools::TricolorToSHCoeff9_Sky);
    SHTools::AddToCoefficients(c, ground, SHTools::TricolorToSHCoeff9_Ground);
    const Vector3 n = Normalised({0.3f, 0.6f, 0.2f});
    EXPECT_NEAR(sky.Evaluate(n).g, ground.Evaluate({n.x, -n.y, n.z}).g, 1e-6);
    EXPECT_GT(sky.Evaluate({0, 1, 0}).g, sky.Evaluate({0, -1, 0}).g);
}

TEST_F(SHToolsTest, SceneAmbientProbeFollowsTheAmbientMode) {
    using Platform::AmbientMode;
    using Platform::RenderSettings;
    auto values = RenderSettings::Current();
    values.ambientSkyColor = {0.5f, 0.5f, 0.5f, 1};
    values.ambientProbe.AddAmbientLight({0.3f, 0.3f, 0.3f, 1});
    values.ambientIntensity = 0.5f;
    struct Row {
        AmbientMode mode;
        bool skybox;
        float expected;
    };
    const float lin = Platform::Mathf::GammaToLinearSpace(0.5f);
    for (const Row& row : {Row{AmbientMode::Flat, false, lin}, Row{AmbientMode::Skybox, false, lin},
                           Row{AmbientMode::Skybox, true, 0.3f * lin}, Row{AmbientMode::Custom, false, 0.3f}}) {
        values.ambientMode = row.mode;
        values.skybox = row.skybox ? std::make_shared<Platform::Material>() : nullptr;
        RenderSettings::Set(values);
        SphericalHarmonicsL2 probe;
        probe(0, 3) = 99; // cleared or replaced, never added to
        SHTools::UpdateFinalAmbientProbe(probe);
        EXPECT_NEAR(probe(0, 0), row.expected, 1e-6) << static_cast<int>(row.mode) << row.skybox;
        EXPECT_EQ(probe(0, 3), 0);
    }
}

TEST_F(SHToolsTest, NoDirectionalPartGivesNoDirectionAndBadIndexesAreRefused) {
    SphericalHarmonicsL2 probe;
    probe.AddAmbientLight({1, 1, 1, 1});
    const auto data = SHU::Reconstruct(SHU::Scaled(probe));
    EXPECT_EQ(SHU::ExtractOneDirectionByLuminance(data), (Vector3{0, 0, 0}));
    Platform::LogCapture log;
    SHU::SH9Data sh{};
    sh.Set(9, {1, 1, 1});
    EXPECT_EQ(sh.Get(9), (Vector3{0, 0, 0}));
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 2u);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Invalid index!"));
    EXPECT_FALSE(SHU::ParsingKeldarSHData().has_value()); // no light probes in the scene
    EXPECT_FALSE(SHU::ExtractSceneSH().has_value());
}

TEST_F(SHToolsTest, AutoCollectTakesTaggedDirectionalLightsOnly) {
    Platform::Engine engine;
    auto data = std::make_shared<SHAdditionalLightData>();
    data->items.push_back({{0, 0, 1}, {1, 0, 0, 1}, 2});
    SHAdditionalLight::SetupAdditionalSHLight(data);
    SHAdditionalLight::SetAutoCollectSHLightsEveryFrame(true);
    auto root = Platform::SceneObject::Find(SHAdditionalLight::kRootName);
    ASSERT_TRUE(root);
    auto point = Platform::SceneObject::Create("point");
    point->SetTag(SHAdditionalLightData::SHLightTag);
    point->AddComponent<Platform::Light>()->SetType(Platform::LightType::Point);
    SHAdditionalLight::SetAutoCollectSHLightsEveryFrame(true); // the same value: not rebuilt
    EXPECT_EQ(Platform::SceneObject::Find(SHAdditionalLight::kRootName), root);
    SphericalHarmonicsL2 probe;
    SHAdditionalLight::AddAdditionalLights(probe);
    ASSERT_EQ(data->items.size(), 1u); // the made directional light, not the point light
    EXPECT_NEAR(data->items[0].forward.z, 1, 1e-5);
    EXPECT_FLOAT_EQ(data->items[0].intensity, 2);
    EXPECT_NEAR(probe.Evaluate({0, 0, -1}).r, 2, 1e-4);
}

} // namespace
} // namespace LightingTests
