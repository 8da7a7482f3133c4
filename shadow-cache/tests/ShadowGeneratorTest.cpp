// The generator's start and finish, a start that fails part way, the per-frame sun and pipeline window, the
// frame's scheduling flags and the debug per-frame regeneration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "shadow-cache/tests/ShadowCacheFixture.h"

namespace ShadowCache::Testing {
namespace {

using Platform::LightShadows;
using Platform::PipelineShadows;

// Drives the generator directly, without the shell. The values set here differ from those expected
// inside the frame window (distance 80 against 500, main light shadows off against on), so each
// check shows whether the window is open or closed.
class Generator : public ShadowCacheTest {
protected:
    void SetUp() override {
        ShadowCacheTest::SetUp();
        Platform::Shader::Register(ConfigData::kBlitToCornerShaderName);
        root = Platform::SceneObject::Create("ShadowCacheRoot");
        generator = root->AddComponent<ShadowGenerator>();
        auto sunObject = Platform::SceneObject::Create("sun");
        sunObject->GetTransform()->SetLocalEulerAngles({50, 30, 0});
        sun = sunObject->AddComponent<Platform::Light>();
        // Shares no bit with the dynamic layer mask 0x10 below, so the mask seen on the sun tells
        // which of the two is in force.
        sun->SetCullingMask(0x7);
        asset = std::make_shared<ConfigData>();
        asset->RT_Size = ERTSize::_512;
        asset->CascadeType = ECascadeType::_4Cascade;
        asset->DynamicCascadeNum = 2;
        // A mask other than zero gives the generator a dynamic pass; with zero it leaves the sun
        // and pipeline alone during a frame.
        asset->dynamicLayermask = 0x10;
        asset->shaders =
            std::make_shared<std::vector<std::string>>(std::vector<std::string>{ConfigData::kBlitToCornerShaderName});
        PipelineShadows::Settings().shadowDistance = 80;
        PipelineShadows::Settings().supportsMainLightShadows = false;
    }
    // One rendered frame with a look at the sun and pipeline inside its begin/end window.
    void RenderFrame() {
        Platform::ScriptableRenderer renderer;
        Platform::ScriptableRenderContext context;
        // The probe is added for this frame only, after the test has started the generator, so it
        // reads what the start of the frame has already changed. Removing it by id keeps probes
        // from piling up over several frames.
        int id = PipelineShadows::BeginFrameRendering().Add(
            [this](Platform::ScriptableRenderContext&, const std::vector<std::shared_ptr<Platform::Camera>>&) {
                inside = {sun->GetShadows(), sun->GetCullingMask(), PipelineShadows::Settings().shadowDistance,
                          PipelineShadows::Settings().supportsMainLightShadows};
            });
        renderer.Render(context, {});
        PipelineShadows::BeginFrameRendering().Remove(id);
    }
    // None of the defaults equals a value the tests expect inside the window, so a probe that
    // never ran fails the checks.
    struct Seen {
        LightShadows shadows = LightShadows::Soft;
        int mask = 0;
        float distance = 0;
        bool mainShadows = false;
    };

    std::shared_ptr<Platform::SceneObject> root;
    std::shared_ptr<ShadowGenerator> generator;
    std::shared_ptr<Platform::Light> sun;
    std::shared_ptr<ConfigData> asset;
    // Keeps the values of the last rendered frame until the next one overwrites them.
    Seen inside;
};

TEST_F(Generator, StartsOnceAndPublishesItsState) {
    ASSERT_TRUE(generator->StartShadowCache(sun, asset));
    EXPECT_TRUE(PipelineShadows::m_EnableShadowCache());
    EXPECT_EQ(LightShadows::None, sun->GetShadows());
    EXPECT_EQ(Platform::ShadowmaskMode::DistanceShadowmask, PipelineShadows::GetShadowmaskMode());
    EXPECT_TRUE(Platform::ShaderGlobals::IsKeywordEnabled("SHADOW_CACHE_READ"));
    EXPECT_TRUE(Platform::ShaderGlobals::IsKeywordEnabled("SHADOW_CACHE_SEPARATE_RT"));
    // The counts come from the asset: 4 from `_4Cascade` and 2 from `DynamicCascadeNum`.
    EXPECT_EQ(4, Platform::ShaderGlobals::GetInt(ShaderID::_StaticCascadeCount).value());
    EXPECT_EQ(2, Platform::ShaderGlobals::GetInt(ShaderID::_DynamicCascadeCount).value());
    ASSERT_TRUE(CameraManager::Instance().GetCamera());
    EXPECT_EQ(root->GetTransform(), CameraManager::Instance().GetCamera()->GetTransform()->GetParent());
    for (int i = 0; i < 4; ++i) // every enabled cascade is drawn in the first frame
        EXPECT_TRUE(PipelineHelper::Instance().IsCascadeNeedToDraw(i)) << i;

    // A refused second start returns false but leaves the running cache as it was, unlike a start
    // that fails part way.
    EXPECT_FALSE(generator->StartShadowCache(sun, asset));
    EXPECT_EQ(ShadowGenerator::kAlreadyInited, generator->ErrorMsg());
    EXPECT_TRUE(generator->IsInited());

    // Finishing undoes what the start published: the pipeline flag, the sun's shadows, the
    // shadowmask mode, the read keyword and the camera manager.
    generator->FinishShadowCache();
    EXPECT_FALSE(PipelineShadows::m_EnableShadowCache());
    EXPECT_EQ(LightShadows::Soft, sun->GetShadows());
    EXPECT_EQ(Platform::ShadowmaskMode::Shadowmask, PipelineShadows::GetShadowmaskMode());
    EXPECT_EQ(80, PipelineShadows::Settings().shadowDistance);
    EXPECT_FALSE(Platform::ShaderGlobals::IsKeywordEnabled("SHADOW_CACHE_READ"));
    EXPECT_FALSE(CameraManager::HasInstance());
}

// Each case breaks one thing: a day of length 0, then a missing shader list with a valid day of
// 22. Both must end with the sun as it was and no static target left.
TEST_F(Generator, AFailedStartGivesTheSunItsShadowsBackAndFreesTheTargets) {
    struct Case {
        const char* what;
        float sunMoveDuration;
        bool shaders;
    };
    for (Case c : {Case{"no day", 0, true}, Case{"no shader list", 22, false}}) {
        // The same generator is used for both cases. The second must report `kInitFailed` and not
        // `kAlreadyInited`, which shows that a failed start does not count as started.
        ResetAllManagers();
        asset->SunMoveDuration = c.sunMoveDuration;
        // The list is not put back, so this case has to come last.
        if (!c.shaders)
            asset->shaders.reset();
        sun->SetShadows(LightShadows::Soft);
        EXPECT_FALSE(generator->StartShadowCache(sun, asset)) << c.what;
        EXPECT_EQ(ShadowGenerator::kInitFailed, generator->ErrorMsg()) << c.what;
        EXPECT_EQ(LightShadows::Soft, sun->GetShadows()) << c.what;
        EXPECT_EQ(0x7, sun->GetCullingMask()) << c.what;
        EXPECT_FALSE(LightManager::Instance().Light()) << c.what;
        EXPECT_FALSE(RTManager::Instance().GetStaticShadowRT()) << c.what;
        EXPECT_FALSE(PipelineShadows::m_EnableShadowCache()) << c.what;
    }
}

TEST_F(Generator, EveryFrameChangesTheSunAndPipelineOnlyInsideItsWindow) {
    ASSERT_TRUE(generator->StartShadowCache(sun, asset));
    // Several frames, because each one has to save and restore the original values: a frame that
    // left 500 or 0x10 behind would pass that on to the next.
    for (int frame = 0; frame < 3; ++frame) {
        RenderFrame();
        EXPECT_EQ(LightShadows::Hard, inside.shadows);
        EXPECT_EQ(0x10, inside.mask);
        EXPECT_EQ(500, inside.distance);
        EXPECT_TRUE(inside.mainShadows);
        EXPECT_EQ(LightShadows::None, sun->GetShadows());
        EXPECT_EQ(0x7, sun->GetCullingMask());
        EXPECT_EQ(80, PipelineShadows::Settings().shadowDistance);
        EXPECT_FALSE(PipelineShadows::Settings().supportsMainLightShadows);
    }
    generator->FinishShadowCache();

    // Changed between finish and start. `inside` still holds Hard, 0x10 and 500 from the last
    // frame, so the checks below also prove that the probe ran again.
    asset->dynamicLayermask = 0; // no dynamic pass: nothing is touched per frame
    ASSERT_TRUE(generator->StartShadowCache(sun, asset));
    RenderFrame();
    EXPECT_EQ(LightShadows::None, inside.shadows);
    EXPECT_EQ(0x7, inside.mask);
    EXPECT_EQ(80, inside.distance);
}

// Zero counts as a real saved distance, not as "nothing saved". The value goes 0, 0 after a frame,
// 33 by hand, and back to 0 at the finish, which restores what the start saw and not the latest
// setting.
TEST_F(Generator, AZeroShadowDistanceAtStartIsWhatFinishPutsBack) {
    PipelineShadows::Settings().shadowDistance = 0;
    ASSERT_TRUE(generator->StartShadowCache(sun, asset));
    RenderFrame();
    EXPECT_EQ(0, PipelineShadows::Settings().shadowDistance);
    PipelineShadows::Settings().shadowDistance = 33;
    generator->FinishShadowCache();
    EXPECT_EQ(0, PipelineShadows::Settings().shadowDistance);
}

TEST_F(Generator, TheFrameStartFindsTheHighestFlaggedCascade) {
    ASSERT_TRUE(generator->StartShadowCache(sun, asset));
    auto& helper = PipelineHelper::Instance();
    struct Case {
        int flagged;
        bool offScreen;
    };
    // With two dynamic cascades, flagging only index 3 gives a highest index of 3 and no
    // off-screen pass; flagging only index 1 gives 1 and needs the pass.
    for (Case c : {Case{3, false}, Case{1, true}}) {
        // All six flags are written, since the start flagged cascades 0 to 3 and a leftover 3
        // would hide the 1 of the second case.
        for (int i = 0; i < 6; ++i)
            helper.SetCascadeNeedToDraw(i, i == c.flagged);
        RenderFrame();
        EXPECT_EQ(c.flagged, helper.maxCascadeIndex);
        EXPECT_EQ(c.offScreen, helper.NeedExecuteOffScreenPass());
        EXPECT_FALSE(helper.cullingExecuted);
    }
    // With nothing flagged the highest index must fall back to -1 and not keep the 1 of the case
    // before.
    for (int i = 0; i < 6; ++i)
        helper.SetCascadeNeedToDraw(i, false);
    RenderFrame();
    EXPECT_EQ(-1, helper.maxCascadeIndex);
}

TEST_F(Generator, DebugPerFrameGenerationMarksTheActiveCascades) {
    asset->CascadeType = ECascadeType::_5Cascade;
    asset->Debug_GeneratePerFrame = true;
    ASSERT_TRUE(generator->StartShadowCache(sun, asset));
    auto& helper = PipelineHelper::Instance();
    // Clears the flags set by the start, so those found afterwards come from `LateUpdate` alone.
    // It is called directly, without an engine frame: indices 0 to 4 are marked and 5, outside the
    // five cascades, stays clear.
    for (int i = 0; i < 6; ++i)
        helper.SetCascadeNeedToDraw(i, false);
    generator->LateUpdate();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i < 5, helper.IsCascadeNeedToDraw(i)) << i;
}

TEST_F(Generator, TheClockDrivesTheSunDayAndRestartsAtItsEnd) {
    asset->SimulateSunMove = true;
    // A day of one second, so the 30 frames of 0.0625 s (1.875 s) pass its end once.
    asset->SunMoveDuration = 1;
    ASSERT_TRUE(generator->StartShadowCache(sun, asset));
    // Exact steps: the clock is 1 (not past the day) at frame 16, past it at 17, which restarts it at 0.
    engine->RunFrames(30, 0.0625f);
    // Frame 17 sets the clock to 0 and the 13 frames left add 13 x 0.0625 = 0.8125. The heading is
    // that share of a full turn, 0.8125 x 360 = 292.5 degrees; the 30 degrees set in `SetUp` are
    // not added.
    EXPECT_FLOAT_EQ(0.8125f, generator->TimeElapsed());
    EXPECT_NEAR(292.5f, sun->GetTransform()->GetLocalEulerAngles().y, 1e-3f);
}

} // namespace
} // namespace ShadowCache::Testing
