// The settings asset: what the default settings push, the argument errors, the generated waves and their mean,
// the colour ramp texel by texel, and the stored JSON form with its refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/render/CommandBuffer.h"
#include "platform/testing/TempFolder.h"
#include "water/data/WaterSettingsData.h"
#include "water/shared/WaterStatics.h"
#include "water/tests/WaterFixture.h"

namespace WaterSystem::Testing {
namespace {

using namespace WaterSystem::Data;
using Platform::Color;
using Platform::Material;

class Settings : public WaterTest {
protected:
    std::shared_ptr<Material> material = std::make_shared<Material>("Water", "water");
    std::shared_ptr<Platform::SceneObject> object;
    // The scene object is created after the base SetUp because it needs the running engine. The
    // material is a plain member and exists before that.
    void SetUp() override {
        WaterTest::SetUp();
        object = Platform::SceneObject::Create("sea");
    }
};

TEST_F(Settings, DefaultsPushTheDocumentedState) {
    WaterSettingsData data;
    data.Refresh(*object, material);
    data.SetMaterial(*material);
    // The whole list is compared, so an extra keyword fails the test too. Caustics are absent
    // because no texture has been given yet.
    EXPECT_EQ(material->GetShaderKeywords(),
              (std::vector<std::string>{"USE_FOAM_RIVER", "USE_NORMALMAP_WATERSURFACE", "_REFLECTION_PLANARREFLECTION",
                                        "_Shadow_Enable"}));
    EXPECT_EQ(material->GetVector("_ReflectionParam"), (Platform::Vector4{10, 1, 1, 0}));
    EXPECT_EQ(material->GetVector("_SubsurfaceParam"), (Platform::Vector4{1, 0, 0, 0}));
    EXPECT_EQ(material->GetVector("_SurfaceParam2"), (Platform::Vector4{1, 1024, 1, 1}));
    EXPECT_EQ(material->GetVector("_FoamParam"), (Platform::Vector4{1, 1, 1, 1}));
    EXPECT_EQ(material->GetTexture("_AbsorptionScatteringRamp"), data.surfaceSetting.RampTexture());

    // Caustics come on once a texture is given; SSPR at a quarter of the resolution scales by 0.25.
    data.causticsSetting.causticsTexture = std::make_shared<Platform::Texture>();
    data.reflectionSetting.refType = ReflectionType::SSPR;
    data.reflectionSetting.ssprResolution = ResolutionMulltiplier::Quarter;
    // The object is passed to Refresh and not to SetMaterial, so the water level of 3.5 checked
    // below is taken from its height during Refresh.
    object->GetTransform()->SetPosition({0, 3.5f, 0});
    data.Refresh(*object, material);
    data.SetMaterial(*material);
    EXPECT_TRUE(material->IsKeywordEnabled("USE_CAUSTICS"));
    EXPECT_TRUE(material->IsKeywordEnabled("_REFLECTION_SSPR"));
    // The same material is used for both rounds, so this checks that choosing a new reflection
    // type also clears the keyword of the old one.
    EXPECT_FALSE(material->IsKeywordEnabled("_REFLECTION_PLANARREFLECTION"));
    EXPECT_FLOAT_EQ(SSPlanarReflectionStatics::Scale, 0.25f);
    EXPECT_TRUE(SSPlanarReflectionStatics::Enable);
    EXPECT_FLOAT_EQ(SSPlanarReflectionStatics::WaterLevel, 3.5f);
}

TEST_F(Settings, OutOfRangeTypesRaiseArgumentErrors) {
    WaterSettingsData badReflection;
    // The cast makes a value outside the enumeration, as a damaged asset could hold. Both calls
    // look at the type, so both must refuse it.
    badReflection.reflectionSetting.refType = static_cast<ReflectionType>(5);
    EXPECT_THROW(badReflection.Refresh(*object, material), std::out_of_range);
    EXPECT_THROW(badReflection.SetMaterial(*material), std::out_of_range);
    // With reflection off, Refresh no longer looks at the type, so the same bad value is accepted.
    badReflection.reflectionSetting.reflectionEnable = false;
    EXPECT_NO_THROW(badReflection.Refresh(*object, material));

    WaterSettingsData badFoam;
    badFoam.foamSetting.foamType = static_cast<EFoamType>(3);
    EXPECT_THROW(badFoam.SetMaterial(*material), std::out_of_range);
}

TEST_F(Settings, FoamHidesOnlyForOpaqueBlack) {
    struct Case {
        Color color;
        bool shown;
    };
    // All four components have to match: black with an alpha of 0.99 still shows foam. Each case
    // uses a new material, so no keyword is carried over from the one before.
    for (const Case c : {Case{{0, 0, 0, 1}, false}, Case{{0, 0, 0, 0.99f}, true}, Case{{1, 1, 1, 1}, true}}) {
        FoamSetting foam;
        foam.foamColor = {c.color.r, c.color.g, c.color.b, c.color.a};
        Material m;
        foam.SetMaterial(m);
        EXPECT_EQ(m.IsKeywordEnabled("USE_FOAM_RIVER"), c.shown) << c.color.a;
    }
}

TEST_F(Settings, SameSeedGivesSameWavesAndLeavesTheGlobalSequence) {
    Platform::Random::InitState(77);
    // Peeks at the next global random value: the state is saved, one value is drawn and the state
    // is put back, so the sequence has not moved.
    const float expectedNext = [] {
        auto s = Platform::Random::GetState();
        const float v = Platform::Random::Value();
        Platform::Random::SetState(s);
        return v;
    }();
    WaveSetting a, b;
    a.SetupWaves(false);
    // Generating waves uses the seed of the setting, and the global sequence must continue as if
    // nothing had been drawn. Reading the value here moves the global sequence on, so b is
    // generated from a different global state than a and must still come out the same.
    EXPECT_FLOAT_EQ(Platform::Random::Value(), expectedNext);
    b.SetupWaves(false);
    ASSERT_EQ(a._waveArray.size(), 6u);
    EXPECT_EQ(a._waveArray, b._waveArray);
    for (std::size_t i = 0; i < 6; ++i) {
        // The factor rises from 0.5 for the first wave to 0.5 + 5 / 6, about 1.33, for the last.
        // Around 1.5 * p the amplitude may vary by 20 percent, so wave 0 lies between 0.6 and 0.9
        // and wave 5 between 1.6 and 2.4. The small margin absorbs rounding.
        const float p = 0.5f + static_cast<float>(i) / 6;
        const Wave& w = a._waveArray[i];
        EXPECT_GE(w.amplitude, 1.5f * p * 0.8f - 1e-5f);
        EXPECT_LE(w.amplitude, 1.5f * p * 1.2f + 1e-5f);
        EXPECT_GE(w.direction, 0);
        EXPECT_LE(w.direction, 90);
        EXPECT_FLOAT_EQ(w.speed, 1);
    }
    b.randomSeed = 1;
    b.SetupWaves(false);
    EXPECT_NE(a._waveArray, b._waveArray);
}

TEST_F(Settings, MaxWaveHeightIsTheMeanAmplitude) {
    WaveSetting waves;
    waves.SetWaves(0);
    float sum = 0;
    for (const Wave& w : waves._waveArray)
        sum += w.amplitude;
    // Despite the field's name, the value is the sum of the amplitudes divided by the 6 waves, not
    // the largest of them.
    EXPECT_FLOAT_EQ(waves._maxWaveHeight, sum / 6);
    EXPECT_TRUE(GerstnerWavesJobs::IsInitialized());
    EXPECT_EQ(GerstnerWavesJobs::WaveCount(), 6);

    // Optimized (the initial state): waves evaluated on the CPU, the shader keyword off.
    Material m;
    waves.SetMaterial(m);
    EXPECT_FALSE(m.IsKeywordEnabled("USE_GERSTNERWAVE"));
    // The flag is static and read again on each SetMaterial call, so the same waves and material
    // switch over without being set up again.
    WaterStatics::isOptimized = false;
    waves.SetMaterial(m);
    EXPECT_TRUE(m.IsKeywordEnabled("USE_GERSTNERWAVE"));
    EXPECT_FLOAT_EQ(m.GetFloat("_WaveCount"), 6);

    // With no waves there is nothing to average, and the height must be 0 rather than the result
    // of dividing by zero.
    waves._basicWaveSettings.numWaves = 0;
    waves.SetWaves(0);
    EXPECT_EQ(waves._maxWaveHeight, 0);
    waves.waveEnable = false;
    // The count goes back to 6 so that the 0 below can only come from waveEnable being off.
    waves._basicWaveSettings.numWaves = 6;
    waves.SetWaves(0);
    EXPECT_EQ(waves._maxWaveHeight, 0);
}

TEST_F(Settings, ColourRampIsWrittenTexelByTexel) {
    SurfaceSetting surface;
    FoamSetting foam;
    surface.GenerateColorRamp(&foam);
    const auto& ramp = *surface.RampTexture();
    // The texture is 128 texels wide with 4 rows: absorption in row 0, scattering in row 1, foam
    // in row 2, and row 3 left clear.
    ASSERT_EQ(ramp.Width(), 128);
    ASSERT_EQ(ramp.Height(), 4);
    EXPECT_EQ(ramp.GetPixel(0, 0), Color::White());
    // The last texel samples 127/128, just short of the black end key.
    const Color last = ramp.GetPixel(127, 0);
    EXPECT_GT(last.b, 0.0f);
    EXPECT_EQ(last, surface.absorptionRamp->Evaluate(127.0f / 128));
    EXPECT_EQ(ramp.GetPixel(0, 1), (Color{0, 0, 0, 1}));
    // Texel x samples the gradient at x / 128, so texel 64 falls exactly on 0.5.
    EXPECT_EQ(ramp.GetPixel(64, 1), surface.scatterRamp->Evaluate(0.5f));
    for (int row : {2, 3})
        EXPECT_EQ(ramp.GetPixel(40, row), Color::Clear()) << row; // river foam: row 2 untouched

    auto foamRamp = std::make_shared<Platform::Texture2D>(4, 1);
    // Red climbs from 0 to 1 across the four texels, so the sampled colour reveals the position at
    // which the foam ramp was read.
    for (int x = 0; x < 4; ++x)
        foamRamp->SetPixel(x, 0, {x / 3.0f, 0, 1, 1});
    foam.defaultFoamRamp = foamRamp;
    foam.foamType = EFoamType::SeaFoam;
    struct Case {
        int seaFoamType;
        float u; // where texel 40 samples the foam ramp, or < 0 for a fixed colour
        Color fixed;
    };
    // Type 0 reads the foam ramp at 40 / 128 = 0.3125, and type 1 first sends that position
    // through the basicFoam curve. Type 2 writes opaque black. The unknown type 7 runs after it
    // and must give a clear texel, which shows that the row is rewritten and does not keep the
    // earlier black.
    for (const Case c : {Case{0, 40.0f / 128, {}}, Case{1, Platform::EvaluateCurve(foam.basicFoam, 40.0f / 128), {}},
                         Case{2, -1, {0, 0, 0, 1}}, Case{7, -1, Color::Clear()}}) {
        foam.seaFoamType = c.seaFoamType;
        surface.GenerateColorRamp(&foam);
        const Color want =
            c.u >= 0 ? Platform::SampleTexture(*foamRamp, c.u, 0.5f, Platform::FilterMode::Bilinear) : c.fixed;
        EXPECT_EQ(surface.RampTexture()->GetPixel(40, 2), want) << c.seaFoamType;
        EXPECT_EQ(surface.RampTexture()->GetPixel(40, 3), Color::Clear());
    }
    EXPECT_EQ(surface.RampTexture().get(), &ramp); // built once, rewritten in place
}

TEST_F(Settings, StoredFormReadsBackAndBadFilesAreRefused) {
    Vorex::Testing::TempFolder dir;
    WaterSettingsData data;
    data.waveSetting.randomSeed = 99;
    data.foamSetting.foamType = EFoamType::SeaFoam;
    data.surfaceSetting.shallowColor = {0.1f, 0.2f, 0.3f, 1};
    const std::string text = ToJson(data);
    // The search text has no space after the colon, so this also fixes the compact form of the
    // output.
    EXPECT_NE(text.find("\"randomSeed\":99"), std::string::npos);
    const auto good = std::filesystem::path(dir.Path()) / "water.json";
    std::ofstream(good) << text;
    const auto read = LoadWaterSettings(good);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->waveSetting.randomSeed, 99);
    EXPECT_EQ(read->foamSetting.foamType, EFoamType::SeaFoam);
    EXPECT_EQ(read->surfaceSetting.shallowColor, data.surfaceSetting.shallowColor);

    struct Case {
        const char* name;
        std::string body;
        const char* mentions;
    };
    // The truncated text fails to parse, so its error can name only the file. The wrongly typed
    // value is found at a known place, so its error must give the path of the field as well as the
    // file.
    for (const Case& c : {Case{"truncated.json", text.substr(0, text.size() / 2), "truncated.json"},
                          Case{"typed.json", R"({"waveSetting":{"randomSeed":"x"}})", "waveSetting.randomSeed"}}) {
        const auto path = std::filesystem::path(dir.Path()) / c.name;
        std::ofstream(path) << c.body;
        Platform::LogCapture log;
        EXPECT_FALSE(LoadWaterSettings(path)) << c.name;
        // Each bad file gives an empty result and exactly one error, so a failure is neither
        // silent nor reported twice.
        ASSERT_EQ(log.Count(Platform::LogLevel::Error), 1u) << c.name;
        EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, c.mentions)) << c.name;
        EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, c.name)) << c.name;
    }
}

} // namespace
} // namespace WaterSystem::Testing
