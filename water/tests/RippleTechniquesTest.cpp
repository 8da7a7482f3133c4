// Ripple techniques: normal-mapping droplets that start, grow and fade; circle rings fired by triggers below the
// water; the wave-profile texture and its cache.
#include <gtest/gtest.h>

#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "water/data/RippleTechniques.h"
#include "water/data/WaterSettingsData.h"
#include "water/shared/RippleTrigger.h"
#include "water/tests/WaterFixture.h"

namespace WaterSystem::Testing {
namespace {

using namespace WaterSystem::Data;

// Runs the normal-mapping and circle ripples through a real water, then checks a single droplet
// and the wave-profile builder on their own. Control flows from a trigger component through engine
// steps into the technique's droplet slots, and from there to the water material's keywords and
// arrays. The tests read both ends, so a droplet that never reaches the shader also fails.
// Settings go into the data before the water is made; later changes need a Refresh.
class RippleTechniques : public WaterTest {
protected:
    std::shared_ptr<Water> MakeRippleWater(RippleType type) {
        auto data = std::make_shared<WaterSettingsData>();
        data->rippleSetting.rippleType = type;
        data->rippleSetting.rippleEnable = true;
        return MakeWater("water", data);
    }
    static std::shared_ptr<RippleTrigger> MakeTrigger(Platform::Vector3 at, float radius) {
        auto object = Platform::SceneObject::Create("trigger");
        object->GetTransform()->SetPosition(at);
        auto trigger = object->AddComponent<RippleTrigger>();
        trigger->radius = radius;
        return trigger;
    }
};

TEST_F(RippleTechniques, NormalMappingStartsADropletWhereATriggerWaitsAndGrowsItWhileItStays) {
    auto water = MakeRippleWater(RippleType::NormalMapping);
    EXPECT_TRUE(water->waterMaterial->IsKeywordEnabled("USE_RIPPLE_NORMALMAPPING"));
    EXPECT_FLOAT_EQ(water->waterMaterial->GetFloat("_RadiusOutter"), 3.0f);
    // A reference to the technique inside the water's own settings, so the checks below see its
    // live state after each step.
    auto& technique = water->settingsData->rippleSetting.NormalMapping();
    auto trigger = MakeTrigger({3, 0.2f, 0}, 0.5f);
    // Waiting beyond 1 / mergingSpeed = 0.5 s starts one droplet at the spot; standing on it starts no other.
    for (int i = 0; i < 6; ++i)
        engine->Step(0.1f);
    // Six steps give only 0.5 s of waiting, because the trigger's first update just records its
    // position. The trigger is already in the set, but the wait is not yet beyond the limit.
    EXPECT_TRUE(technique.triggers().contains(trigger.get()));
    EXPECT_EQ(technique.dropCount(), 0);
    for (int i = 0; i < 5; ++i)
        engine->Step(0.1f);
    ASSERT_EQ(technique.dropCount(), 1);
    // The first droplet goes into slot 1, not slot 0, and the uploaded array uses the same index.
    const auto& droplet = technique.droplets()[1];
    EXPECT_EQ(droplet._position, (Platform::Vector3{3, 0.2f, 0}));
    EXPECT_GT(droplet._frameTime, 0.0f);
    EXPECT_EQ(droplet._relatedRadius, 0.5f);
    const auto data = water->waterMaterial->GetVectorArray("rippleData");
    ASSERT_EQ(data.size(), 15u);
    // Packed as x, z, time, radius: the second value is the trigger's z of 0, and its height of
    // 0.2 is not sent.
    EXPECT_EQ(data[1], (Platform::Vector4{3, 0, droplet._frameTime, 0.5f}));

    // A trigger whose radius does not reach the water leaves the set.
    trigger->radius = 0.1f;
    // At height 0.2 a radius of 0.5 reaches down to the water, while 0.1 stops short of it. The
    // set is corrected on the next update.
    engine->Step(0.1f);
    EXPECT_FALSE(technique.triggers().contains(trigger.get()));

    Platform::LogCapture log;
    // A missing material is reported as an error by both calls, each with its own message.
    technique.SetMaterial(nullptr);
    technique.UpdateRipple(nullptr);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, RippleNormalMapping::kNoMaterialSet));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, RippleNormalMapping::kNoMaterialUpdate));
}

TEST(RippleDroplet, AFadingDropletShrinksOnePointFivePercentAFrameAndEmptiesBelowPointThree) {
    RippleNormalMapping::Droplet d;
    d._position = {1, 0, 1};
    d._frameTime = 10;
    d.Update(false, 0.5f);
    EXPECT_FLOAT_EQ(d._frameTime, 9.85f); // the frame time does not matter while fading
    // Starts at 1 because the update above already counts as a fading frame.
    int frames = 1;
    while (d._frameTime > 0) {
        d.Update(false, 0.1f);
        ++frames;
    }
    // ln(0.03) / ln(0.985) is about 232.01. After 232 frames the value is still just above 0.3,
    // and the 233rd takes it below and empties the slot, position included.
    EXPECT_EQ(frames, static_cast<int>(std::ceil(std::log(0.3 / 10) / std::log(0.985))));
    EXPECT_EQ(d._position, (Platform::Vector3{}));
    d._frameTime = 9.9f;
    d.Update(true, 1);
    EXPECT_FLOAT_EQ(d._frameTime, 10.0f); // held at _maxTime
}

TEST_F(RippleTechniques, CircleFiresARingForATriggerBelowTheWaterAndKeepsTheKeywordOnForItsLifetime) {
    auto water = MakeRippleWater(RippleType::Circle);
    auto& setting = water->settingsData->rippleSetting;
    setting.waveShape = RippleValues::WaveShape::GravityWave;
    setting.lifeTime = 0.35f;
    // Far longer than the 0.8 s this test simulates, so the trigger that stays below the water
    // cannot fire a second ring and keep the technique active.
    setting.intervalTime = 10;
    water->Refresh();
    ASSERT_TRUE(setting.Circle().waveTexture());
    EXPECT_EQ(water->waterMaterial->GetTexture("_CircleRippleHeightMap"), setting.Circle().waveTexture());
    EXPECT_FALSE(water->waterMaterial->IsKeywordEnabled("_CustomWave"));

    auto above = MakeTrigger({5, 1, 5}, 1);
    engine->Step(0.1f);
    EXPECT_FALSE(setting.Circle().active());
    auto below = MakeTrigger({2, -0.5f, 1}, 1);
    engine->Step(0.1f);
    engine->Step(0.1f);
    EXPECT_TRUE(setting.Circle().active());
    EXPECT_TRUE(water->waterMaterial->IsKeywordEnabled("USE_RIPPLE_CIRCLE"));
    EXPECT_EQ(setting.Circle().droplets()[1].position, (Platform::Vector3{2, -0.5f, 1}));
    // Another 0.5 s outlasts the 0.35 s lifetime, so the ring ends and takes the keyword with it.
    for (int i = 0; i < 5; ++i)
        engine->Step(0.1f);
    EXPECT_FALSE(setting.Circle().active());
    EXPECT_FALSE(water->waterMaterial->IsKeywordEnabled("USE_RIPPLE_CIRCLE"));
    setting.Cleanup();
    EXPECT_EQ(setting.Circle().droplets()[1].time, RippleCircle::kIdle);
}

TEST_F(RippleTechniques, WaveProfileIsBuiltOncePerDistinctInputAndNormalised) {
    // Deliberately the wrong way round, so the checks below fail unless the call writes both
    // values.
    float min = 1, max = -1;
    // The build count is static and may already include other builds, so only differences from
    // here are compared.
    const int before = RippleGenerateTex::BuildCount();
    const auto texture = RippleGenerateTex::ProduceWaveTexture(nullptr, 16, 2, 3, 1, 1, min, max);
    ASSERT_EQ(texture->Width(), 16);
    EXPECT_LE(min, 0.0f);
    EXPECT_GE(max, 0.0f);
    // Both start outside 0 to 1, so the first pixel replaces them. The texture is stretched to
    // that full range; the real wave range comes back through min and max.
    float lo = 2, hi = -1;
    for (int v = 0; v < 16; ++v)
        for (int u = 0; u < 16; ++u) {
            lo = std::min(lo, texture->GetPixel(u, v).r);
            hi = std::max(hi, texture->GetPixel(u, v).r);
        }
    EXPECT_NEAR(lo, 0.0f, 1e-6);
    EXPECT_NEAR(hi, 1.0f, 1e-6);

    // On a cache hit the texture is returned as it is, yet the range must still be filled in, or a
    // caller could not undo the normalisation.
    float min2 = 0, max2 = 0;
    EXPECT_EQ(RippleGenerateTex::ProduceWaveTexture(texture, 16, 2, 3, 1, 1, min2, max2), texture);
    EXPECT_EQ(RippleGenerateTex::BuildCount(), before + 1);
    EXPECT_EQ(min2, min);
    EXPECT_EQ(max2, max);
    RippleGenerateTex::ProduceWaveTexture(texture, 16, 2, 3, 1, 3, min2, max2); // trochoid: other input
    EXPECT_EQ(RippleGenerateTex::BuildCount(), before + 2);
    // The last argument selects the wave: 1 is gravity and 3 trochoid, while 2 has no profile and
    // throws.
    EXPECT_THROW(RippleGenerateTex::wavecore(0, 1, 1, 0, 2), std::out_of_range);
    // One gravity harmonic at t = 0 is sin(kx) exp(-x^2).
    EXPECT_FLOAT_EQ(RippleGenerateTex::wavecore(0.5f, 2, 1, 0, 1), std::sin(1.0f) * std::exp(-0.25f));

    RippleValues values;
    // Texel 64 of 128 is compared with the curve at 64 / 128 = 0.5.
    const auto custom = RippleGenerateTex::ProduceCustomWaveTexture(nullptr, 128, values.waveform);
    ASSERT_EQ(custom->Width(), 128);
    EXPECT_EQ(custom->Height(), 1);
    EXPECT_EQ(custom->Format(), Platform::TextureFormat::Alpha8);
    EXPECT_EQ(custom->GetWrapMode(), Platform::TextureWrapMode::Clamp);
    // An alpha-only texture holds 8 bits: the curve's value comes back quantised.
    EXPECT_FLOAT_EQ(custom->GetPixel(64, 0).a,
                    std::round(Platform::EvaluateCurve(values.waveform, 0.5f) * 255.0f) / 255.0f);
}

} // namespace
} // namespace WaterSystem::Testing
