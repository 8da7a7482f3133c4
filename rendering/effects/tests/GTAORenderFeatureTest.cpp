/*
 * These tests render single frames with the GTAO feature on small cameras and read back what was
 * recorded: draws, target binds, global shader values, keywords and the number of pooled textures
 * still out. The shader's passes do nothing, so the subject is the order and wiring of the work,
 * not the image. State that lives across frames, namely the history pair, the index and the sample
 * pattern, sits in a per-camera record, and several tests render repeatedly to see it advance, be
 * replaced or be dropped.
 */
#include "rendering/effects/GTAORenderFeature.h"

#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/render/ShaderGlobals.h"
#include "rendering/effects/tests/EffectsFixture.h"

namespace {

using namespace Platform;
using Elvota::GTAO::GTAOMode;
using Elvota::GTAO::GTAOPass;
using Elvota::GTAO::GTAORenderFeature;
using Passes = GTAOPass::ShaderPasses;

class GTAOTest : public Elvora::Testing::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        feature->settings().s = KeepShader("GTAO", 5);
        renderer->AddRendererFeature(feature);
        main = MakeCamera("Main", true);
    }
    // The feature is released before the base class takes down the renderer and the engine; as a
    // member it would otherwise outlive them.
    void TearDown() override {
        feature.reset();
        EffectsFixture::TearDown();
    }

    // Reads the latest frame only, because Frame replaces the context each time.
    std::vector<RenderCommand> Draws() const {
        return OfKind(CommandsOf(GTAOPass::kCommandListName), RenderCommandKind::DrawMesh);
    }
    // Null when the camera has no record, which the tests use as proof that nothing is kept for
    // it. The pointer must be fetched again after a camera is disabled, since its record goes away
    // then.
    const GTAOPass::PerCameraData* Record(const std::shared_ptr<Camera>& camera) const {
        return feature->pass()->perCameraData().Find(camera.get());
    }

    std::shared_ptr<GTAORenderFeature> feature = std::make_shared<GTAORenderFeature>();
    std::shared_ptr<Camera> main;
};

TEST_F(GTAOTest, OnlyTheMainCameraGetsThePassAndItsGlobals) {
    auto other = MakeCamera("Other");
    // The other camera is rendered alone first, while nothing has yet written the global, so a
    // write count of 0 can be tested.
    Frame({other});
    EXPECT_EQ(PassCount<GTAOPass>(other), 0);
    EXPECT_EQ(ShaderGlobals::WriteCount(Shader::PropertyToID("_ScreenSpaceOcclusionTexture")), 0);
    EXPECT_EQ(Record(other), nullptr);

    Frame({main, other});
    EXPECT_EQ(PassCount<GTAOPass>(main), 1);
    EXPECT_EQ(PassCount<GTAOPass>(other), 0);
    // AO, both blurs and the temporal step, in that order.
    std::vector<int> passes;
    for (const auto& d : Draws())
        passes.push_back(d.pass);
    EXPECT_EQ(passes, (std::vector<int>{0, 1, 2, 3}));
    const auto* record = Record(main);
    ASSERT_NE(record, nullptr);
    // The first frame publishes history slot 0, and the index then moves to 1 for the next frame.
    EXPECT_EQ(ShaderGlobals::GetTexture(Shader::PropertyToID("_ScreenSpaceOcclusionTexture")), record->phingphongRT[0]);
    EXPECT_EQ(ShaderGlobals::GetVector(Shader::PropertyToID("_AmbientOcclusionParam"))->w, 0.25f);
    // Off again once the camera is done; the frame temporaries are back, the history pair stays.
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled(GTAOPass::kKeyword));
    EXPECT_EQ(RenderTexture::TemporaryCount(), 2);
    EXPECT_EQ(record->index, 1);
}

// The rotation advances every frame through six values and the offset once every six frames
// through four, which gives 6 * 4 = 24 combinations. Frame 7 has step 7: rotation entry 7 % 6 = 1,
// so 300 / 360, and offset entry 7 / 6 = 1, so 0.5. Running 26 frames takes the check past the
// wrap, where frames 24 and 25 must repeat 0 and 1.
TEST_F(GTAOTest, SamplePatternTurnsWithAPeriodOf24Frames) {
    const float rotations[] = {60, 300, 180, 240, 120, 0};
    const float offsets[] = {0, 0.5f, 0.25f, 0.75f};
    for (int frame = 0; frame < 26; ++frame) {
        Frame({main});
        const auto draws = Draws();
        ASSERT_FALSE(draws.empty());
        const int step = frame % 24;
        EXPECT_FLOAT_EQ(draws[0].material->GetFloat("_AO_TemporalDirections"), rotations[step % 6] / 360.0f) << frame;
        EXPECT_FLOAT_EQ(draws[0].material->GetFloat("_AO_TemporalOffsets"), offsets[step / 6]) << frame;
    }
}

TEST_F(GTAOTest, TargetsFollowScreenScaleAndTheDynamicResolutionFactors) {
    feature->settings().ScreenScale = 0.5f;
    main->TargetTexture()->SetUseDynamicScale(true);
    ScalableBufferManager::ResizeBuffers(0.5f, 1.0f);
    Frame({main});
    const auto takes = OfKind(CommandsOf("Camera Setup"), RenderCommandKind::GetTemporaryRT);
    ASSERT_EQ(takes.size(), 2u);
    for (const auto& t : takes) {
        EXPECT_EQ(t.descriptor.width, 8);
        EXPECT_EQ(t.descriptor.height, 4);
        EXPECT_EQ(t.descriptor.colorFormat, RenderTextureFormat::RG16);
        EXPECT_EQ(t.descriptor.depthBufferBits, 0);
    }
    const auto size = ShaderGlobals::GetVector(Shader::PropertyToID("_SourceSize"));
    EXPECT_EQ(size->x, 4);
    EXPECT_EQ(size->y, 4);
    EXPECT_EQ(size->w, 0.25f);
    EXPECT_EQ(Record(main)->phingphongRT[0]->Width(), 8);
    EXPECT_EQ(Record(main)->phingphongRT[0]->Format(), RenderTextureFormat::R8);
    // H = 8 (full target), fov 60.
    EXPECT_NEAR(Draws()[0].material->GetFloat("_AO_HalfProjScale"), 8 / (2 * std::tan(0.5235988f)) * 0.5f, 1e-4);
}

TEST_F(GTAOTest, HistoryPingPongsAndIsReplacedOnASizeChange) {
    Frame({main});
    const auto first = Record(main)->phingphongRT;
    Frame({main});
    // Second frame: the blur writes history[1] and the temporal step blends with history[0].
    EXPECT_EQ(Record(main)->phingphongRT, first);
    // The slots have swapped roles: slot 0, written in the first frame, is now read as the
    // previous result, and slot 1 is published.
    EXPECT_EQ(ShaderGlobals::GetTexture(Shader::PropertyToID("_PrevRT")), first[0]);
    EXPECT_EQ(ShaderGlobals::GetTexture(Shader::PropertyToID("_ScreenSpaceOcclusionTexture")), first[1]);

    feature->settings().ScreenScale = 0.5f;
    Frame({main});
    const auto replaced = Record(main)->phingphongRT;
    EXPECT_EQ(replaced[0]->Width(), 8);
    EXPECT_EQ(replaced[1]->Width(), 8);
    // Two, not four: the 16-wide pair went back to the pool when the 8-wide pair replaced it.
    EXPECT_EQ(RenderTexture::TemporaryCount(), 2);
}

TEST_F(GTAOTest, DisablingTheCameraDropsItsRecordAndRestartsThePattern) {
    // Three frames move the pattern on to step 3, whose rotation is 240 / 360. Seeing 60 / 360
    // after the camera returns therefore proves a restart and not a continuation.
    for (int k = 0; k < 3; ++k)
        Frame({main});
    // Taken now because Record gives null once the camera is disabled.
    auto material = Record(main)->material;
    main->GetSceneObject()->SetActive(false);
    // The record goes at the moment of disabling, without another frame being rendered.
    EXPECT_EQ(Record(main), nullptr);
    engine->Step(0.02f); // in play the material goes at the end of the frame
    EXPECT_TRUE(material->IsDestroyed());
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);

    main->GetSceneObject()->SetActive(true);
    Frame({main});
    EXPECT_FLOAT_EQ(Draws()[0].material->GetFloat("_AO_TemporalDirections"), 60 / 360.0f);
    EXPECT_EQ(Record(main)->index, 1);
}

// In this mode the occlusion is not left to the lit shaders through the keyword. The last keyword
// command turns it off, and a final OpaqueBlit draw goes to the camera's own target. The pass also
// moves from before the opaques to before the transparents, and Switch(false) must undo both.
TEST_F(GTAOTest, PostprocessSwitchesTheKeywordOffAndMultipliesIntoTheCameraColour) {
    feature->Switch(true);
    Frame({main});
    EXPECT_EQ(feature->pass()->renderPassEvent, RenderPassEvent::BeforeRenderingTransparents);
    const auto commands = CommandsOf(GTAOPass::kCommandListName);
    const auto disables = OfKind(commands, RenderCommandKind::DisableKeyword);
    ASSERT_FALSE(disables.empty());
    EXPECT_EQ(disables.back().name, GTAOPass::kKeyword);
    const auto draws = Draws();
    EXPECT_EQ(draws.back().pass, static_cast<int>(Passes::OpaqueBlit));
    const auto binds = OfKind(commands, RenderCommandKind::SetRenderTarget);
    EXPECT_EQ(binds.back().target, main->TargetTexture());

    feature->Switch(false);
    Frame({main});
    EXPECT_EQ(feature->pass()->renderPassEvent, RenderPassEvent::BeforeRenderingOpaques);
    EXPECT_NE(Draws().back().pass, static_cast<int>(Passes::OpaqueBlit));
}

TEST_F(GTAOTest, BentNormalsAreDrawnTogetherWithTheOcclusionBeforeTheBlurs) {
    feature->settings().NeedBentNormal = true;
    Frame({main});
    const auto commands = CommandsOf(GTAOPass::kCommandListName);
    const auto binds = OfKind(commands, RenderCommandKind::SetRenderTarget);
    ASSERT_FALSE(binds.empty());
    // Two colour targets in the first bind mean that the single AO draw fills occlusion and bent
    // normals together.
    ASSERT_EQ(binds[0].colors.size(), 2u);
    EXPECT_EQ(binds[0].colors[1].nameId, GTAOPass::BentNormalTextureId());
    EXPECT_EQ(Draws()[0].pass, static_cast<int>(Passes::AO));
    EXPECT_EQ(feature->pass()->colorAttachments().size(), 2u);
    // Bent normals are released with the rest.
    EXPECT_EQ(RenderTexture::TemporaryCount(), 2);
}

TEST_F(GTAOTest, MissingShaderIsLoggedEveryFrameAndDrawsNothing) {
    feature->settings().s = nullptr;
    LogCapture log;
    Frame({main});
    Frame({main});
    // One error for each of the two frames: the message is repeated for as long as the shader is
    // missing.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.Has(LogLevel::Error, "GTAOPass.Execute(): Missing material.  render pass will not execute. Check "
                                         "for missing reference in the renderer resources."));
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
}

TEST_F(GTAOTest, OutOfRangeSettingsSpoilOnlyTheirFrame) {
    LogCapture log;
    feature->settings().Source = static_cast<Elvota::GTAO::DepthSource>(7);
    Frame({main});
    // A bad Source keeps the pass from being queued at all, while the bad normalQuality below is
    // checked only by the absence of draws.
    EXPECT_EQ(PassCount<GTAOPass>(main), 0);
    feature->settings().Source = Elvota::GTAO::DepthSource::DepthNormals;
    feature->settings().normalQuality = static_cast<Elvota::GTAO::NormalQuality>(3);
    Frame({main});
    EXPECT_TRUE(Draws().empty());
    // One exception logged per bad frame, and neither of them escapes from rendering to the
    // caller.
    EXPECT_EQ(log.Count(LogLevel::Exception), 2u);
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);

    feature->settings().normalQuality = Elvota::GTAO::NormalQuality::High;
    // Source is still DepthNormals from above, so with the quality repaired this frame must ask
    // for normals and make its usual four draws, with no trace of the failed ones.
    Frame({main});
    EXPECT_EQ(feature->pass()->input(), ScriptableRenderPassInput::Normal);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_TRUE(draws[0].material->IsKeywordEnabled("_RECONSTRUCT_NORMAL_HIGH"));
    EXPECT_FALSE(draws[0].material->IsKeywordEnabled("_RECONSTRUCT_NORMAL_MEDIUM"));
    EXPECT_TRUE(draws[0].material->IsKeywordEnabled("_SOURCE_DEPTH_NORMALS"));
}

TEST_F(GTAOTest, SwitchingOffDisposesRecordsAndKeywords) {
    feature->settings().MultiBounce = true;
    Frame({main});
    // Unlike kKeyword, which is off again after the camera, this keyword outlasts the frame, so
    // switching the feature off has to clear it.
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled(GTAOPass::kMultiBounceKeyword));
    auto material = Record(main)->material;
    feature->SetActive(false);
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled(GTAOPass::kMultiBounceKeyword));
    // The material's destruction is deferred to the end of an engine frame, so the step is needed
    // before it can be seen.
    engine->Step(0.02f);
    EXPECT_TRUE(material->IsDestroyed());
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
    Frame({main});
    EXPECT_EQ(PassCount<GTAOPass>(main), 0);
    feature->SetActive(true);
    // Switching on again must bring the pass back after its records were disposed of.
    Frame({main});
    EXPECT_EQ(PassCount<GTAOPass>(main), 1);
}

} // namespace
