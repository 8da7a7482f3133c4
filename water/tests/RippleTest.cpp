// Ripples: the enable threshold and the global switch, one wave-equation simulation at a time, the texture size
// and precision downgrade, the liquid coefficients, load-time corrections and the trigger's waiting time.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/PipelineAsset.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/testing/TempFolder.h"
#include "water/data/WaterSettingsData.h"
#include "water/runtime/Water.h"
#include "water/runtime/WaterRendererFeature.h"
#include "water/shared/RippleTrigger.h"
#include "water/tests/WaterFixture.h"

namespace WaterSystem::Testing {
namespace {

using namespace WaterSystem::Data;

// Drives the wave-equation simulation from its settings to the commands it records, and checks the
// rules around it. Refreshing a water applies its settings and starts or stops the simulation;
// engine steps feed triggers into it, and the renderer's begin-frame event runs the height step.
// One simulation runs at a time, so refreshing one water switches another's ripple off. The
// remaining tests cover where the shaders come from, the trigger's waiting clock and the limits
// applied on loading.
class Ripple : public WaterTest {
protected:
    // Supplies the three shaders directly, so the simulation can start without a render pipeline.
    // Ripple type and enable flag stay at their defaults, which the tests rely on to get a running
    // wave equation.
    static std::shared_ptr<WaterSettingsData> WaveEquationAsset() {
        auto data = std::make_shared<WaterSettingsData>();
        auto& r = data->rippleSetting;
        r.rippleCurHeightShader = std::make_shared<Platform::Shader>("cur");
        r.rippleNormalShader = std::make_shared<Platform::Shader>("normal");
        r.rippleHeightShader = std::make_shared<Platform::Shader>("height");
        return data;
    }
};

TEST_F(Ripple, OnlyTheMostRecentlyRefreshedWaveEquationRuns) {
    // Created before the waters, because the texture warning checked below can be logged as soon
    // as one is set up.
    Platform::LogCapture log;
    auto a = MakeWater("a", WaveEquationAsset());
    auto b = MakeWater("b", WaveEquationAsset());
    a->Refresh();
    b->Refresh();
    // The loser's own enable flag is cleared in its settings, not just its simulation stopped.
    EXPECT_FALSE(a->settingsData->rippleSetting.rippleEnable);
    EXPECT_FALSE(a->settingsData->rippleSetting.WaveEquation().IsRunning());
    EXPECT_TRUE(b->settingsData->rippleSetting.rippleEnable);
    EXPECT_TRUE(b->settingsData->rippleSetting.WaveEquation().IsRunning());
    EXPECT_TRUE(b->waterMaterial->IsKeywordEnabled("USE_RIPPLE_WAVEEQUATION"));

    // Defaults (range 50, precision 10): 1000 texels is too large, so precision 5 and size 500, with the warning.
    const auto& r = b->settingsData->rippleSetting;
    // The texture size is 2 * range * precision: 2 * 50 * 10 = 1000, then 2 * 50 * 5 = 500. The
    // lower precision is written back to the settings.
    EXPECT_EQ(r.precision, 5);
    EXPECT_EQ(r.WaveEquation().TexSize(), 500);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, RippleWaveEquation::kTextureTooLarge));

    // Default viscosity and velocity at a fixed step of 0.02: stable, and the damped wave step's coefficients.
    ASSERT_FLOAT_EQ(Platform::Time::FixedDeltaTime(), 0.02f);
    const auto p = r.WaveEquation().HeightStepMaterial()->GetVector("_RippleLiquidParams");
    // About 1.497, with y about -0.997 and z 0.125. These satisfy x + y + 4z = 1, so weighing the
    // current height by x, the previous by y and four neighbours by z leaves a level surface
    // level.
    EXPECT_NEAR(p.x, 4 / 2.003 - 0.5, 1e-5);
    EXPECT_NEAR(p.y, (0.003 - 2) / 2.003, 1e-5);
    EXPECT_FLOAT_EQ(p.z, 0.125f);
    EXPECT_FLOAT_EQ(p.w, 0.001f);
    EXPECT_FALSE(log.Has(Platform::LogLevel::Error, RippleWaveEquation::kUnstable));

    struct Case {
        float velocity;
        bool unstable;
    };
    // The stability limit lies between the two velocities at this step and texel size. The log is
    // cleared for each case so that one result cannot leak into the next.
    for (const Case c : {Case{1, false}, Case{1.05f, true}}) {
        log.Clear();
        b->settingsData->rippleSetting.velocity = c.velocity;
        b->Refresh();
        EXPECT_EQ(log.Has(Platform::LogLevel::Error, RippleWaveEquation::kUnstable), c.unstable) << c.velocity;
    }
}

TEST_F(Ripple, GlobalSwitchAndIntensityThresholdTurnAllRippleKeywordsOff) {
    auto water = MakeWater("a", WaveEquationAsset());
    ASSERT_TRUE(water->waterMaterial->IsKeywordEnabled("USE_RIPPLE_WAVEEQUATION"));
    // The switch is static and shared by every ripple setting. It is set back to true below, or it
    // would stay off for whatever runs next in the process.
    RippleSetting::globalRippleToggle = false;
    water->Refresh();
    EXPECT_FALSE(water->waterMaterial->IsKeywordEnabled("USE_RIPPLE_WAVEEQUATION"));
    EXPECT_FALSE(water->settingsData->rippleSetting.WaveEquation().IsRunning());
    RippleSetting::globalRippleToggle = true;

    RippleSetting normal;
    normal.rippleType = RippleType::NormalMapping;
    normal.rippleEnable = true;
    // 0.01 still counts as off and 0.02 as on. CheckEnable needs no water, so a bare setting is
    // enough here.
    normal.intensity = 0.01f;
    EXPECT_FALSE(normal.CheckEnable());
    normal.intensity = 0.02f;
    EXPECT_TRUE(normal.CheckEnable());
}

TEST_F(Ripple, TriggersReachTheRunningSimulationUntilDisabled) {
    auto water = MakeWater("a", WaveEquationAsset());
    auto object = Platform::SceneObject::Create("boat");
    auto trigger = object->AddComponent<RippleTrigger>();
    trigger->radius = 0.5f;
    engine->Step(0.1f);
    const auto& technique = water->settingsData->rippleSetting.WaveEquation();
    EXPECT_TRUE(technique.Triggers().contains(trigger.get()));
    // No engine step follows, so the trigger has to leave the set during the disabling itself. The
    // set is looked up by raw pointer, and an entry left behind could outlive its trigger.
    trigger->SetEnabled(false);
    EXPECT_FALSE(technique.Triggers().contains(trigger.get()));
}

TEST_F(Ripple, WaveEquationStepsOncePerFrameStampingItsTriggersAndSwappingItsTargets) {
    auto water = MakeWater("a", WaveEquationAsset());
    auto& technique = water->settingsData->rippleSetting.WaveEquation();
    ASSERT_TRUE(technique.IsRunning());
    // Kept as a shared pointer so that its release count can still be read after Cleanup has
    // dropped the technique's own reference.
    const auto height = technique.HeightTexture();
    ASSERT_TRUE(height);
    EXPECT_EQ(height->Width(), 500);
    EXPECT_EQ(height->Format(), Platform::RenderTextureFormat::RHalf);
    EXPECT_EQ(height->GetName(), "waveEquation_heightTex");
    EXPECT_EQ(technique.NormalTexture()->Format(), Platform::RenderTextureFormat::RG16);
    // Of two triggers, the one of the default radius 0 never reaches the water.
    water->settingsData->rippleSetting.maxRippleCount = 3;
    auto a = Platform::SceneObject::Create("a")->AddComponent<RippleTrigger>();
    a->radius = 0.5f;
    a->GetTransform()->SetPosition({1, 0.2f, 2});
    auto b = Platform::SceneObject::Create("b")->AddComponent<RippleTrigger>();
    engine->Step(0.02f); // the triggers' first update: both seen as moved
    // Offers the trigger directly, so its absence from the set comes from being rejected and not
    // from never having been looked at.
    technique.CheckRipple(*b);
    ASSERT_TRUE(technique.Triggers().contains(a.get()));
    EXPECT_FALSE(technique.Triggers().contains(b.get()));

    // Both targets are captured before rendering because the step swaps them; asking afterwards
    // would return them in the opposite roles.
    const auto previous = technique.Previous();
    const auto current = technique.Current();
    Platform::ScriptableRenderer renderer;
    Platform::ScriptableRenderContext context;
    // No cameras are passed: the step belongs to the frame, not to a camera, so it runs once
    // however many cameras render.
    renderer.Render(context, {}); // the begin-frame event runs the step
    ASSERT_EQ(context.Executed().size(), 1u);
    const auto& list = context.Executed()[0];
    EXPECT_EQ(list.name, RippleWaveEquation::kBufferName);
    std::vector<Platform::RenderCommand> blits;
    for (const auto& c : list.commands)
        if (c.kind == Platform::RenderCommandKind::MaterialBlit)
            blits.push_back(c);
    ASSERT_EQ(blits.size(), 3u);
    // The three passes depend on their order. Stamping copies the height into the current target
    // with the triggers added, the wave step then reads current and previous to write the new
    // height, and the normals are drawn last. No pass checked here reads the texture it writes.
    EXPECT_EQ(blits[0].source, height); // stamp into the current height
    EXPECT_EQ(blits[0].target, current);
    // The count is the number of triggers in the set, 1, not the maximum of 3. The data starts at
    // slot 0 and holds the full position and then the radius.
    EXPECT_EQ(blits[0].material->GetFloat("_RippleCount"), 1.0f);
    EXPECT_EQ(blits[0].material->GetVectorArray("rippleData")[0], (Platform::Vector4{1, 0.2f, 2, 0.5f}));
    EXPECT_EQ(blits[1].source, current); // one step into the height, reading the previous one
    EXPECT_EQ(blits[1].target, height);
    EXPECT_EQ(blits[1].material->GetTexture("_PreRippleHeightTex"), previous);
    EXPECT_EQ(blits[2].target, technique.NormalTexture());
    // After the swap, the target just stamped serves as the previous height in the next frame, and
    // the older one is free to be overwritten by the next stamp.
    EXPECT_EQ(technique.Current(), previous); // swapped
    EXPECT_EQ(technique.Previous(), current);
    EXPECT_EQ(Platform::ShaderGlobals::GetTexture(Platform::Shader::PropertyToID("_RippleHeightTex")), height);

    water->settingsData->rippleSetting.Cleanup();
    EXPECT_FALSE(technique.HeightTexture());
    // Exactly one release: the texture is given back, and not twice.
    EXPECT_EQ(height->ReleaseCount(), 1);
    Platform::ScriptableRenderContext after;
    renderer.Render(after, {});
    EXPECT_TRUE(after.Executed().empty()); // unsubscribed
}

TEST_F(Ripple, WaveEquationTakesItsShadersFromThePipelinesWaterFeatureOrByName) {
    // An asset with no shaders at all. The same one goes through all three stages below, so each
    // stage starts with what the last one left in it.
    auto bare = [] {
        auto data = std::make_shared<WaterSettingsData>();
        data->rippleSetting.rippleType = RippleType::WaveEquation;
        return data;
    };
    // No render pipeline: the shaders stay missing and the simulation idle.
    auto idle = MakeWater("idle", bare());
    EXPECT_FALSE(idle->settingsData->rippleSetting.WaveEquation().IsRunning());

    // A pipeline without a water feature: the missing shaders are found by name.
    auto renderer = std::make_shared<Platform::ScriptableRenderer>();
    auto pipeline = std::make_shared<Platform::ScriptablePipelineAsset>("Pipeline");
    pipeline->renderers.push_back(renderer);
    Platform::RenderPipelineSettings::SetDefaultPipeline(pipeline);
    // Registering makes a shader findable by name. The refresh must come after this and after the
    // default pipeline is set, since the lookup happens there.
    const auto named = Platform::Shader::Register(RippleSetting::kHeightShaderName);
    Platform::Shader::Register(RippleSetting::kCurHeightShaderName);
    Platform::Shader::Register(RippleSetting::kNormalShaderName);
    idle->Refresh();
    EXPECT_EQ(idle->settingsData->rippleSetting.rippleHeightShader, named);
    EXPECT_TRUE(idle->settingsData->rippleSetting.WaveEquation().IsRunning());

    // With a water feature its three shaders win, overwriting.
    auto feature = std::make_shared<WaterRendererFeature>();
    feature->rippleHeightShader = std::make_shared<Platform::Shader>("height");
    feature->rippleCurHeightShader = std::make_shared<Platform::Shader>("cur");
    feature->rippleNormalShader = std::make_shared<Platform::Shader>("normal");
    // The feature is reached through the pipeline's renderer list. The fields already hold the
    // shaders found by name, so this stage shows that the feature's shaders replace them and do
    // not merely fill gaps.
    renderer->AddRendererFeature(feature);
    idle->Refresh();
    const auto& r = idle->settingsData->rippleSetting;
    EXPECT_EQ(r.rippleHeightShader, feature->rippleHeightShader);
    EXPECT_EQ(r.rippleCurHeightShader, feature->rippleCurHeightShader);
    EXPECT_EQ(r.rippleNormalShader, feature->rippleNormalShader);
    EXPECT_TRUE(r.WaveEquation().IsRunning());
}

TEST_F(Ripple, TriggerWaitingTimeGrowsUntilItMovesOneUnit) {
    auto object = Platform::SceneObject::Create("boat");
    auto trigger = object->AddComponent<RippleTrigger>();
    engine->Step(0.1f); // records the first position
    engine->Step(0.1f);
    engine->Step(0.1f);
    EXPECT_NEAR(trigger->GetWaitingTime(), 0.2f, 1e-5);
    // 0.9 from the recorded position is still under one unit, so the wait goes on from 0.2 to 0.3.
    object->GetTransform()->SetPosition({0.9f, 0, 0});
    engine->Step(0.1f);
    EXPECT_NEAR(trigger->GetWaitingTime(), 0.3f, 1e-5);
    // Only 0.1 further than the last step, but 1.0 from the recorded position. Distance is
    // measured from that position and not from frame to frame, so slow drifting also ends the
    // wait.
    object->GetTransform()->SetPosition({1.0f, 0, 0});
    engine->Step(0.1f);
    EXPECT_EQ(trigger->GetWaitingTime(), 0);
    // The new spot has become the reference; measured from the old one, the trigger would still
    // count as moved.
    EXPECT_TRUE(trigger->CheckSamePos());
}

TEST_F(Ripple, LoadingCorrectsValuesTheTechniquesCannotRunWith) {
    Vorex::Testing::TempFolder dir;
    const auto path = std::filesystem::path(dir.Path()) / "ripple.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is loaded.
    std::ofstream(path) << R"({"rippleSetting":{"rippleRange":400,"precision":0,"maxRippleCount":16}})";
    Platform::LogCapture log;
    const auto data = LoadWaterSettings(path);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->rippleSetting.rippleRange, 256);
    EXPECT_EQ(data->rippleSetting.precision, 1);
    EXPECT_EQ(data->rippleSetting.maxRippleCount, 15);
    // One warning for each corrected value: 400 to 256, 0 to 1 and 16 to 15.
    EXPECT_EQ(log.Count(Platform::LogLevel::Warning), 3u);

    // Opening the file again replaces its content. This covers the lower bound of the count, where
    // 0 becomes 1.
    std::ofstream(path) << R"({"rippleSetting":{"maxRippleCount":0}})";
    EXPECT_EQ(LoadWaterSettings(path)->rippleSetting.maxRippleCount, 1);
}

} // namespace
} // namespace WaterSystem::Testing
