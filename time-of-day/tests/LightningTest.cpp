/*
 * Drives the single-bolt LightningController and the MultiLightningsController through the weather
 * fixture and checks what they publish. Most tests call Init and Begin, then Apply repeatedly with
 * a component, then End. Results are read from shared state: the main light, the skybox material,
 * the shader globals and the static fields of RainFeature and MultiLightningsController. The
 * single bolt moves on by the fixed time step with each apply, while the multiple bolts take their
 * cycles from a device clock that the tests set and advance by hand. A flash overwrites the light,
 * fog and sky values, so much of the checking is that the earlier values come back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>

#include "platform/engine/DeviceClock.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "time-of-day/tests/WeatherFixture.h"
#include "time-of-day/weather/LightningComponents.h"
#include "time-of-day/weather/LightningControllers.h"
#include "time-of-day/weather/RainFeature.h"

using namespace Elvora;
using Platform::ShaderGlobals;
using TimeOfDayTests::Global;
using TimeOfDayTests::WeatherFixture;

namespace {

std::shared_ptr<Platform::SceneObject> Box(const std::string& name, Platform::Vector3 position,
                                           const std::shared_ptr<Platform::SceneObject>& parent = nullptr) {
    auto box = Platform::SceneObject::Create(name);
    if (parent)
        box->GetTransform()->SetParent(parent->GetTransform());
    box->GetTransform()->SetPosition(position);
    // An edge of 2 puts each face 1 away from the centre. The height and span limits in the
    // published-bolt test are worked out from this size.
    box->AddComponent<Platform::BoxCollider>()->size = {2, 2, 2};
    return box;
}

// Supplies what a flash touches: a main light at intensity 1 and a skybox, plus a bolt material
// and two meshes in the rain record. The multiple-bolt fixture builds on the same setup.
class LightningTest : public WeatherFixture {
protected:
    void SetUp() override {
        WeatherFixture::SetUp();
        // A fixed seed makes the random picks repeat from run to run, so a failure can be
        // reproduced.
        Platform::Random::InitState(7);
        skybox = std::make_shared<Platform::Material>("Sky", "Skybox");
        Platform::RenderSettings::SetSkybox(skybox);
        auto sun = Platform::SceneObject::Create("sun");
        light = sun->AddComponent<Platform::Light>();
        // Set before a test calls Init, because the controller remembers the light's intensity
        // there.
        light->SetIntensity(1);
        EnvironmentManager::SetMainLight(light);
        auto rain = EnvironmentManager::GetRainAssets();
        rain->lightningMaterial = std::make_shared<Platform::Material>("Bolt", "BoltMaterial");
        rain->lightningMeshs = {std::make_shared<Platform::Mesh>("Bolt0"), std::make_shared<Platform::Mesh>("Bolt1")};
    }
    // A bolt that is brighter than the flash threshold once its progress passes 0.96.
    std::shared_ptr<LightningComponent> BrightBolt(float period = 1) {
        auto c = std::make_shared<LightningComponent>();
        // A straight line from 0 to 20 makes the brightness easy to work out: position 0.5 gives
        // 10, and position 0.96 gives 19.2.
        c->boltBrightnessScaleCurve.SetValue(StraightCurve(0, 0, 1, 20));
        c->lightningPeriod.SetValue(period);
        // The box centres lie 100 apart in height and share x and z, so the span of a bolt stays
        // close to 100.
        c->sourceBox.SetValue(Box("Source", {0, 100, 0}));
        c->targetBox.SetValue(Box("Target", {0, 0, 0}));
        return c;
    }
    std::shared_ptr<Platform::Material> skybox;
    std::shared_ptr<Platform::Light> light;
};

// The brightness curve is left at its default here, so the light and the sky exposure must still
// hold their starting value of 1 after 120 applies.
TEST_F(LightningTest, DefaultCurvesNeverFlash) {
    LightningController lightning;
    lightning.Init();
    lightning.Begin();
    auto c = std::make_shared<LightningComponent>();
    c->lightningPeriod.SetValue(1);
    for (int i = 0; i < 120; ++i) {
        lightning.Apply({c});
        ASSERT_FALSE(lightning.flashing());
    }
    EXPECT_FLOAT_EQ(light->Intensity(), 1);
    EXPECT_FLOAT_EQ(skybox->GetFloat("_SkyExposure"), 1);
    lightning.End();
}

TEST_F(LightningTest, BrightBoltFlashesPastTheThresholdAndRestoresTheLightFromBeforeTheFlash) {
    LightningController lightning;
    lightning.Init();
    lightning.Begin();
    EXPECT_TRUE(RainFeature::LightningActive);
    // 0.7 differs from the light's own intensity of 2, so a restore that copied one value into the
    // other would be caught.
    ShaderGlobals::SetFloat(Platform::Shader::PropertyToID("_RoleMainLightIntensity"), 0.7f);
    light->SetIntensity(2); // not the default the controller remembered at Init
    auto c = BrightBolt();
    bool flashed = false, restored = false;
    for (int i = 0; i < 120; ++i) {
        // Read before Apply because the call judges the flash at the current curve time and moves
        // the time on afterwards. Reading it later would compare the flash with the next position.
        const float before = lightning.curveTime();
        lightning.Apply({c});
        // The default bolt duration is taken as 0.5 s. A curve time of 0.2 gives position 0.4 and
        // no flash; 0.495 gives 0.99 and a flash.
        const float t = before / 0.5f;
        // Positions within 0.02 of the threshold are not judged, since rounding in the accumulated
        // time could put them on either side.
        if (std::fabs(t - 0.96f) > 0.02f) {
            ASSERT_EQ(lightning.flashing(), t > 0.96f) << "curve position " << t;
        }
        if (lightning.flashing()) {
            flashed = true;
            EXPECT_FLOAT_EQ(light->Intensity(), 3);
            EXPECT_FLOAT_EQ(Global("_RoleMainLightIntensity"), 3);
            // The fog limit was 1 and grows by the ratio of flash intensity to earlier intensity:
            // 1 x 3 / 2 = 1.5. The sky exposure goes to 3 without that ratio.
            EXPECT_FLOAT_EQ(Global("_FogMaxIntensity"), 1.5f);
            EXPECT_FLOAT_EQ(skybox->GetFloat("_SkyExposure"), 3);
        } else if (flashed) {
            // Reached only on applies after a flash has been seen, so the values from before the
            // first flash are not mistaken for restored ones.
            restored = true;
            EXPECT_FLOAT_EQ(light->Intensity(), 2);
            EXPECT_FLOAT_EQ(Global("_RoleMainLightIntensity"), 0.7f);
            EXPECT_FLOAT_EQ(Global("_FogMaxIntensity"), 1);
            EXPECT_FLOAT_EQ(skybox->GetFloat("_SkyExposure"), 1);
        }
    }
    // Without these two flags the test would pass even if no flash occurred, because the checks
    // inside the loop are conditional.
    EXPECT_TRUE(flashed);
    EXPECT_TRUE(restored);
    lightning.End();
    EXPECT_FALSE(RainFeature::LightningActive);
}

// End during a flash gives back the light, the globals and the sky from before it.
TEST_F(LightningTest, EndDuringAFlashRestores) {
    LightningController single;
    single.Init();
    single.Begin();
    ShaderGlobals::SetFloat(Platform::Shader::PropertyToID("_RoleMainLightIntensity"), 0.7f);
    auto c = BrightBolt(12);
    // Stops on the first apply that flashes, so End runs while the raised values are still in
    // place. The loop has no limit of its own and relies on the curve passing the threshold.
    while (!single.flashing())
        single.Apply({c});
    single.End();
    EXPECT_FLOAT_EQ(light->Intensity(), 1);
    EXPECT_FLOAT_EQ(Global("_RoleMainLightIntensity"), 0.7f);
    EXPECT_FLOAT_EQ(Global("_FogMaxIntensity"), 1);
    EXPECT_FLOAT_EQ(skybox->GetFloat("_SkyExposure"), 1);
}

// A zero duration or a dark main light is never divided by: nothing infinite reaches the shaders.
TEST_F(LightningTest, ZeroDivisorsAreSkipped) {
    LightningController lightning;
    lightning.Init();
    lightning.Begin();
    auto c = BrightBolt();
    // Progress is curve time over duration, so a zero duration would give an infinite or undefined
    // number. The bolt must not flash, and the progress written to the material must stay finite.
    c->singlelightningTime.SetValue(0);
    auto material = EnvironmentManager::GetRainAssets()->lightningMaterial;
    for (int i = 0; i < 60; ++i) {
        lightning.Apply({c});
        ASSERT_FALSE(lightning.flashing());
        ASSERT_TRUE(std::isfinite(material->GetFloat("_BoltProgress")));
    }
    lightning.End();

    // The light is darkened before the second controller's Init, so both the remembered intensity
    // and the one from before the flash are 0. The fog ratio would then be 3 / 0.
    light->SetIntensity(0);
    ShaderGlobals::SetFloat(Platform::Shader::PropertyToID("_FogMaxIntensity"), 0.5f);
    LightningController dark;
    dark.Init();
    dark.Begin();
    auto bright = BrightBolt(12);
    while (!dark.flashing())
        dark.Apply({bright});
    EXPECT_TRUE(std::isfinite(Global("_FogMaxIntensity")));
    // Only the division is skipped: the light itself still rises to 3, and End takes it back to 0.
    EXPECT_FLOAT_EQ(light->Intensity(), 3);
    dark.End();
    EXPECT_FLOAT_EQ(light->Intensity(), 0);
}

TEST_F(LightningTest, BoltTimeAdvancesByTheFixedStepAndANewBoltIsPublished) {
    LightningController lightning;
    lightning.Init();
    lightning.Begin();
    auto c = BrightBolt(1);
    lightning.Apply({c});
    // One apply moves the curve time by exactly one fixed step.
    EXPECT_FLOAT_EQ(lightning.curveTime(), Platform::Time::FixedDeltaTime());
    EXPECT_EQ(RainFeature::lightningMesh, EnvironmentManager::GetRainAssets()->lightningMeshs[0]);
    // The first apply has already moved the time off zero, so this loop runs until the time
    // returns to zero, which is when a new bolt is made.
    while (lightning.curveTime() != 0)
        lightning.Apply({c});
    // The new bolt spans from a point of the target box to one of the source box: translation in the target box,
    // uniform scale of the span.
    const auto& m = RainFeature::LightningMatrix;
    EXPECT_EQ(m, lightning.modelMatrix());
    // Element (1, 3) is the height of the translation. The target box is centred on height 0 and
    // reaches 1 up and down, which gives the limit.
    EXPECT_LE(std::fabs(m.At(1, 3)), 1.0f);
    // With a uniform scale, the length of the first column is the scale, whatever the rotation.
    const float scale = std::hypot(m.At(0, 0), m.At(1, 0), m.At(2, 0));
    // The height difference lies between 99 - 1 = 98 and 101 + 1 = 102. Sideways offsets of up to
    // 2 in x and z stretch the longest span to sqrt(102² + 2² + 2²), about 102.04, so both limits
    // leave a little room for rounding.
    EXPECT_GT(scale, 97.9f);
    EXPECT_LT(scale, 102.1f);
    EXPECT_EQ(RainFeature::lightningMesh,
              EnvironmentManager::GetRainAssets()->lightningMeshs[static_cast<std::size_t>(lightning.meshIndex())]);
    EXPECT_EQ(RainFeature::LightningMat, EnvironmentManager::GetRainAssets()->lightningMaterial);
    lightning.End();
}

// ---------------------------------------------------------------------------------------------------------------

class MultiLightningsTest : public LightningTest {
protected:
    // Adds a record with three bolt templates and stops the clock at a fixed moment, so cycles
    // begin only when a test advances the time.
    void SetUp() override {
        LightningTest::SetUp();
        auto record = std::make_shared<MultiLightningAssets>("Multi");
        record->lightningShader = std::make_shared<Platform::Shader>("Bolt");
        for (int i = 0; i < 3; ++i)
            record->LightningList.push_back(Template("BoltTemplate" + std::to_string(i)));
        EnvironmentManager::SetMultiLightningsAssets(record);
        Platform::DeviceClock::SetManualUtc(Platform::DeviceClock::TimePoint{std::chrono::seconds(1'000'000'002)});
    }
    void TearDown() override {
        // The manual clock is global state; without this call it would stay in force for tests
        // that run later.
        Platform::DeviceClock::UseRealUtc();
        LightningTest::TearDown();
    }
    // Builds two parents with the same number of child boxes. Box i of each stands at x = 10 x i,
    // sources at height 100 and targets at height 0, so a box index can be read back from a
    // position.
    std::shared_ptr<MultiLightningsComponent> Pairs(int boxes) {
        auto c = std::make_shared<MultiLightningsComponent>();
        auto start = Platform::SceneObject::Create("Start"), end = Platform::SceneObject::Create("End");
        for (int i = 0; i < boxes; ++i) {
            Box("S" + std::to_string(i), {static_cast<float>(i) * 10, 100, 0}, start);
            Box("E" + std::to_string(i), {static_cast<float>(i) * 10, 0, 0}, end);
        }
        c->startPosParent.SetValue(start);
        c->endPosParent.SetValue(end);
        return c;
    }
    // Applies until the clock wraps into a new cycle (the clock moves 0.5 s per apply).
    void UntilNewCycle(MultiLightningsController& multi, const std::shared_ptr<MultiLightningsComponent>& c) {
        const int cycles = multi.cycles();
        // Gives up after 40 x 0.5 = 20 s of clock time, more than three of the default 6 s
        // periods, so a clock that fails to wrap cannot hang the test.
        for (int i = 0; i < 40 && multi.cycles() == cycles; ++i) {
            Platform::DeviceClock::AdvanceUtc(std::chrono::milliseconds(500));
            multi.Apply({c});
        }
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its
        // own checks.
        ASSERT_GT(multi.cycles(), cycles);
    }
};

TEST_F(MultiLightningsTest, EveryTemplateIsUsedWhenThereAreFewerThanBolts) {
    MultiLightningsController multi;
    multi.Init();
    multi.Begin();
    auto c = Pairs(6);
    // Equal minimum and maximum take the randomness out of the bolt count.
    c->minNumber.SetValue(5);
    c->maxNumber.SetValue(5);
    UntilNewCycle(multi, c);
    ASSERT_EQ(multi.bolts().size(), 5u);
    // The set drops repeats: five bolts share three templates, so indices must recur, yet each of
    // 0, 1 and 2 has to appear.
    const std::set<int> used(multi.templateIndices().begin(), multi.templateIndices().end());
    EXPECT_EQ(used, (std::set<int>{0, 1, 2}));
    const std::set<int> sources(multi.sourceIndices().begin(), multi.sourceIndices().end());
    EXPECT_EQ(sources.size(), 5u) << "distinct source boxes";
    // Counts the boxes, six here, and not the five bolts.
    EXPECT_EQ(MultiLightningsController::CurrentMaxNum, 6);
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(MultiLightningsController::randomSourcePosArray[k], static_cast<float>(multi.sourceIndices()[k]));
    // Positions are stored by box index, not by bolt: box 2 stands at x = 2 x 10 = 20. The arrays
    // of picks checked above hold the indices into it.
    EXPECT_EQ(MultiLightningsController::sourcePos[2], (Platform::Vector4{20, 100, 0, 1}));
    multi.End();
    EXPECT_TRUE(multi.bolts().empty());
}

// Equal clocks start their cycles on the same apply; the first cycle starts at the first wrap.
TEST_F(MultiLightningsTest, CyclesFollowTheUtcClock) {
    MultiLightningsController a, b;
    a.Init();
    b.Init();
    a.Begin();
    b.Begin();
    auto c = Pairs(2);
    // The two controllers are compared after each half-second step, so a cycle that began one
    // apply late in either would fail even if the totals agreed at the end.
    for (int i = 0; i < 30; ++i) {
        Platform::DeviceClock::AdvanceUtc(std::chrono::milliseconds(500));
        a.Apply({c});
        b.Apply({c});
        ASSERT_EQ(a.cycles(), b.cycles()) << i;
    }
    // 15 s on a 6 s period from 2 s past a multiple of the period: wraps at 4 s, 10 s.
    EXPECT_EQ(a.cycles(), 2);
    a.End();
    b.End();
}

// More bolts than boxes, more than ten boxes, or no template: the count is clamped and nothing loops or overruns.
TEST_F(MultiLightningsTest, BoltCountIsClampedToBoxesEntriesAndTemplates) {
    {
        MultiLightningsController multi;
        multi.Init();
        multi.Begin();
        auto c = Pairs(3);
        c->minNumber.SetValue(8);
        c->maxNumber.SetValue(8);
        UntilNewCycle(multi, c);
        // Eight bolts are asked for but only three box pairs exist, so three are made.
        EXPECT_EQ(multi.bolts().size(), 3u);
        multi.End();
    }
    {
        Platform::LogCapture log;
        MultiLightningsController multi;
        multi.Init();
        multi.Begin();
        auto c = Pairs(14);
        c->minNumber.SetValue(12);
        c->maxNumber.SetValue(12);
        UntilNewCycle(multi, c);
        EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, MultiLightningsController::kTooManyBoxes));
        // Neither the 14 boxes nor the 12 requested bolts win: both counts stop at ten, and the
        // warning reports the surplus boxes.
        EXPECT_EQ(multi.bolts().size(), 10u);
        EXPECT_EQ(MultiLightningsController::CurrentMaxNum, 10);
        multi.End();
    }
    {
        EnvironmentManager::GetMultiLightningsAssets()->LightningList.clear();
        MultiLightningsController multi;
        multi.Init();
        multi.Begin();
        auto c = Pairs(3);
        // The cycle count must still advance without templates, or this helper would fail; only
        // the bolts are absent.
        UntilNewCycle(multi, c);
        EXPECT_TRUE(multi.bolts().empty());
        multi.End();
    }
}

TEST_F(MultiLightningsTest, EmptyBoxListsKeepTheBoltsAndAMismatchDestroysThem) {
    MultiLightningsController multi;
    multi.Init();
    multi.Begin();
    auto c = Pairs(3);
    UntilNewCycle(multi, c);
    // A copy of the list, so the handles outlive the controller's own list and can be examined
    // after it is emptied.
    const auto bolts = multi.bolts();
    ASSERT_FALSE(bolts.empty());
    auto empty = std::make_shared<MultiLightningsComponent>();
    empty->startPosParent.SetValue(Platform::SceneObject::Create("NoChildren"));
    empty->endPosParent.SetValue(c->endPosParent.value());
    // The clock has not moved since the cycle began, so no new cycle can replace the bolts between
    // these applies.
    multi.Apply({empty});
    EXPECT_EQ(multi.bolts(), bolts);
    // Makes four source boxes against three targets.
    Box("Extra", {0, 100, 0}, c->startPosParent.value());
    multi.Apply({c});
    EXPECT_TRUE(multi.bolts().empty());
    // The copied handles still hold the objects in memory, so destruction shows through IsAlive
    // and not through a null pointer.
    for (const auto& bolt : bolts)
        EXPECT_FALSE(Platform::IsAlive(bolt));
    multi.End();
}

TEST_F(MultiLightningsTest, FlashRaisesTheLightAndEndRestoresIt) {
    MultiLightningsController multi;
    multi.Init();
    multi.Begin();
    auto c = Pairs(2);
    c->singleLightningTime.SetValue(0.5f);
    c->boltBrightnessScaleCurve.SetValue(StraightCurve(0, 0, 1, 10));
    UntilNewCycle(multi, c);
    for (int i = 0; i < 200 && !multi.flashing(); ++i) {
        // Steps of 0.1 s sample a 0.5 s bolt several times; the helper's 0.5 s step could pass
        // over its bright part.
        Platform::DeviceClock::AdvanceUtc(std::chrono::milliseconds(100));
        multi.Apply({c});
    }
    ASSERT_TRUE(multi.flashing());
    EXPECT_FLOAT_EQ(light->Intensity(), 3);
    EXPECT_FLOAT_EQ(skybox->GetFloat("_SkyExposure"), 3);
    // The two entries belong to the two box pairs. Their sum is tested so that it does not matter
    // which of them carries the brightness.
    EXPECT_GT(MultiLightningsController::interactBrightnessArray[0] +
                  MultiLightningsController::interactBrightnessArray[1],
              3.3f);
    multi.End();
    EXPECT_FLOAT_EQ(light->Intensity(), 1);
    EXPECT_FLOAT_EQ(Global("_FogMaxIntensity"), 1);
}

TEST_F(MultiLightningsTest, WrongComponentIsLogged) {
    Platform::LogCapture log;
    MultiLightningsController multi;
    LightningController single;
    // Neither controller has had Init or Begin, so the component check must work without any
    // prepared state.
    multi.Apply({std::make_shared<LightningComponent>()});
    single.Apply({std::make_shared<MultiLightningsComponent>()});
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, MultiLightningsController::kWrongComponent));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, LightningController::kWrongComponent));
}

} // namespace
