/*
 * Renders small test cameras through a ScriptableRenderer that records its work, then checks which
 * passes ran for which camera and which commands their lists hold. Most tests configure a feature,
 * add it to a renderer, call Render with a context and read that context back through the
 * fixture's helpers. Some drive a feature, pass or component directly instead. Shader globals,
 * keywords and temporary targets are shared by the whole process, so exact counts hold only
 * because the fixture starts afresh for each test. Settings that shape a pass or its materials
 * usually have to be in place before the feature is added.
 */
#include <gtest/gtest.h>

#include "engine/render-features/DepthPrePassFeatures.h"
#include "engine/render-features/FXAAFeature.h"
#include "engine/render-features/OutlineFeatures.h"
#include "engine/render-features/TerrainBlendingFeature.h"
#include "engine/render-features/tests/RenderFixture.h"
#include "platform/log/Log.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShaderGlobals.h"

namespace {

using namespace Platform;
using namespace Elvora;
using Kind = RenderCommandKind;

// Holds one camera per role. Both main and ui are Game cameras and only main carries the
// main-camera tag, so a feature that filters by camera type alone would wrongly show up on ui.
class FeaturesTest : public Testing::RenderFixture {
protected:
    void SetUp() override {
        // The base goes first because it creates the engine, and the cameras below are components
        // on scene objects that need it.
        RenderFixture::SetUp();
        main = MakeCamera("main", CameraType::Game, true);
        scene = MakeCamera("scene", CameraType::SceneView);
        preview = MakeCamera("preview", CameraType::Preview);
        reflection = MakeCamera("reflection", CameraType::Reflection);
        ui = MakeCamera("ui", CameraType::Game);
        // Render receives the cameras in this order, so tests that index into joined command lists
        // find the commands of main ahead of those of scene.
        all = {main, scene, preview, reflection, ui};
    }
    std::shared_ptr<Camera> main, scene, preview, reflection, ui;
    std::vector<std::shared_ptr<Camera>> all;

    // Every temporary-target command of `name` lists, by target name.
    static std::vector<std::string> TemporaryNames(const std::vector<RenderCommand>& commands) {
        // Ids are turned back into names in the order of allocation, so a comparison checks both
        // which targets were requested and their sequence.
        std::vector<std::string> names;
        for (const auto& c : OfKind(commands, Kind::GetTemporaryRT))
            names.push_back(Shader::PropertyName(c.id));
        return names;
    }
};

// ---- terrain blending ----

TEST_F(FeaturesTest, TerrainSwitchQualityGrades) {
    // One row gives the grade passed in, the downsample level beforehand, and the grade and level
    // expected afterwards.
    struct Case {
        int grade;
        int before;
        TerrainBlendingGrade stored;
        int level;
    };
    // Grade 5 lies above the range and ends like grade 0, as Low with level 2, while grade 2 gives
    // High with level 0. A grade of -1 is stored unchanged and matches no level, so the level
    // stays at 1.
    for (const Case& c :
         {Case{5, 1, TerrainBlendingGrade::Low, 2}, Case{2, 1, TerrainBlendingGrade::High, 0},
          Case{0, 1, TerrainBlendingGrade::Low, 2}, Case{-1, 1, static_cast<TerrainBlendingGrade>(-1), 1}}) {
        // A new feature for each row keeps the grade and level of the previous row from leaking
        // into the next.
        TerrainBlendingFeature f;
        f.Create();
        // The starting level 1 differs from the 2 and 0 that the valid grades set, so a level left
        // untouched can be told from one that was written.
        f.settings()->downsampleLevel = c.before;
        f.SwitchQuality(c.grade);
        EXPECT_EQ(f.settings()->qualityGrade, c.stored) << c.grade;
        EXPECT_EQ(f.settings()->downsampleLevel, c.level) << c.grade;
    }
}

// Uses the default settings, which halve the 16 x 8 camera target. The pass must run for the
// tagged game camera and the scene view, and be absent for preview, reflection and the untagged
// game camera.
TEST_F(FeaturesTest, TerrainTargetsAreShiftedAndOnlyMainAndSceneViewGetThem) {
    ScriptableRenderer renderer;
    auto f = std::make_shared<TerrainBlendingFeature>();
    renderer.AddRendererFeature(f);
    ScriptableRenderContext context;
    renderer.Render(context, all);
    for (auto& cam : {main, scene})
        EXPECT_EQ(CountOf<TerrainBlendingPass>(context, cam), 1);
    for (auto& cam : {preview, reflection, ui})
        EXPECT_EQ(CountOf<TerrainBlendingPass>(context, cam), 0);

    // Both cameras record a list of this name and CommandsOf joins them, so entries 0 to 2 of the
    // temporaries belong to main and 3 to 5 to the scene view.
    const auto setup = CommandsOf(context, "Camera Setup");
    const auto temps = OfKind(setup, Kind::GetTemporaryRT);
    ASSERT_EQ(temps.size(), 6u); // three targets, two cameras
    // The level is a right shift: 16 >> 1 = 8 and 8 >> 1 = 4. The colour target has no depth bits,
    // while the third target below is depth only with 24.
    EXPECT_EQ(temps[0].descriptor, (RenderTextureDescriptor{8, 4, 0, RenderTextureFormat::ARGB32, 1}));
    EXPECT_EQ(temps[2].descriptor, (RenderTextureDescriptor{8, 4, 24, RenderTextureFormat::Depth, 1}));
    // Two colour targets are bound together here. The low grade in the next test binds just one.
    EXPECT_EQ(OfKind(setup, Kind::SetRenderTarget)[0].colors.size(), 2u);
    EXPECT_EQ(OfKind(setup, Kind::ClearRenderTarget)[0].clearColor.r, 1);
    // One write for each of the two cameras that ran the pass. A third would mean that another
    // camera got through the filter.
    EXPECT_EQ(ShaderGlobals::WriteCount(Shader::PropertyToID("_TerrainNormal")), 2);
    EXPECT_FLOAT_EQ(*ShaderGlobals::GetFloat(Shader::PropertyToID("_BlendDistance")), 30);
    // The six temporaries taken above must have been given back by the time Render returns, or
    // they would pile up frame after frame.
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
    const auto draws = OfKind(CommandsOf(context, TerrainBlendingPass::m_ProfilerTag), Kind::DrawRenderers);
    // Fatal on purpose, as the lines after it read element 0.
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].drawing.shaderPassNames, std::vector<std::string>{"TerrainBlending"});
    EXPECT_EQ(draws[0].drawing.perObjectData, PerObjectData::None);
}

TEST_F(FeaturesTest, TerrainLowGradeMakesNoNormalTargetAndLeavesTheNormalGlobal) {
    ScriptableRenderer renderer;
    auto f = std::make_shared<TerrainBlendingFeature>();
    renderer.AddRendererFeature(f);
    // The grade changes after the feature was added and still applies to the next Render, as the
    // width of 4 below shows.
    f->SwitchQuality(0);
    ScriptableRenderContext context;
    renderer.Render(context, {main});
    const auto setup = CommandsOf(context, "Camera Setup");
    EXPECT_EQ(TemporaryNames(setup), (std::vector<std::string>{"_BlendDiffuse", "_BlendDepth"}));
    EXPECT_EQ(OfKind(setup, Kind::GetTemporaryRT)[0].descriptor.width, 4); // 16 >> 2
    EXPECT_EQ(OfKind(setup, Kind::SetRenderTarget)[0].colors.size(), 1u);
    // Without a normal target there is nothing to publish, so the global must keep whatever it
    // held. The albedo global is still written, once for the single camera.
    EXPECT_EQ(ShaderGlobals::WriteCount(Shader::PropertyToID("_TerrainNormal")), 0);
    EXPECT_EQ(ShaderGlobals::WriteCount(Shader::PropertyToID("_TerrainAlbedo")), 1);
}

TEST_F(FeaturesTest, TerrainKeywordFollowsSetActiveAndIsLogged) {
    // Declared before the SetActive calls, because it can only report messages logged during its
    // lifetime.
    LogCapture log;
    TerrainBlendingFeature f;
    f.Create();
    f.SetActive(true);
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("_TERRAIN_BLENDING"));
    f.SetActive(false);
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("_TERRAIN_BLENDING"));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Enable TerrainBlending True"));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Enable TerrainBlending False"));
}

TEST_F(FeaturesTest, PassesRefuseAMissingCleanupListAndATargetWithoutPixels) {
    TerrainBlendingPass terrain(std::make_shared<TerrainBlendingSettings>());
    DepthPrePass prepass(std::make_shared<DepthPrePassSettings>());
    TransparentDepthPass transparent(std::make_shared<TransparentDepthSettings>());
    BlitRenderPass blit(RenderPassEvent::AfterRendering, TwoPassShader("blit"));
    // The list holds plain base pointers to the locals above, so one loop checks the same argument
    // contract on four unrelated passes.
    for (ScriptableRenderPass* pass :
         std::initializer_list<ScriptableRenderPass*>{&terrain, &prepass, &transparent, &blit}) {
        try {
            // Has to throw std::invalid_argument with the text "cmd". If it returns normally, the
            // next line records the failure, and any other exception type leaves the loop and
            // fails the test.
            pass->FrameCleanup(nullptr);
            ADD_FAILURE() << "no argument error";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "cmd");
        }
    }

    LogCapture log;
    ScriptableRenderer renderer;
    TerrainBlendingFeature f;
    f.Create();
    // The frame data is filled in by hand because a camera made by the fixture has a real target
    // and could not offer a size of 0 x -3.
    RenderingData data;
    data.cameraData.camera = main;
    // Marks the camera as one the feature serves, so that the refusal comes from the size and not
    // from the camera filter.
    data.cameraData.isMainCamera = true;
    data.cameraData.targetTexture = main->TargetTexture();
    data.cameraData.cameraTargetDescriptor = {0, -3, 0, RenderTextureFormat::Default, 1};
    f.AddRenderPasses(renderer, data); // nothing queued, nothing thrown
    EXPECT_TRUE(log.Has(LogLevel::Error, "TerrainBlending: camera target 0 x -3 has no pixels, no pass queued"));
}

// ---- depth pre-pass and transparent depth ----

class DepthPrePassTest : public FeaturesTest {
protected:
    // Puts a grass material into the scene on a renderer, where the feature has to find it by
    // itself. The start values 7 and 5 differ from anything the feature writes (3 or 4, 0 or 1),
    // so untouched states stay visible. Passing nullopt leaves _Is_GeoGrass unset, which is a
    // different case from setting it to 0.
    std::shared_ptr<Material> Foliage(const std::string& name, std::optional<float> geoGrass) {
        auto m = std::make_shared<Material>(DepthPrePassRenderFeature::kGrassShader, name);
        m->EnableKeyword("_ALPHATEST_ON");
        m->SetFloat("_ZTest", 7);
        m->SetFloat("_ZWrite", 5);
        if (geoGrass)
            m->SetFloat("_Is_GeoGrass", *geoGrass);
        auto r = SceneObject::Create(name)->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(m);
        return m;
    }
};

// With the pre-pass on, alpha testing goes off for all four materials and the depth states depend
// on _Is_GeoGrass. Unset or 0 gives 3 and 0, and 1 gives 4 and 1. The value 0.5 matches neither
// case and keeps 7 and 5.
TEST_F(DepthPrePassTest, SwitchSetsTheFoliageDepthStatesByGeoGrass) {
    auto plain = Foliage("plain", std::nullopt);
    auto geo1 = Foliage("geo1", 1.0f);
    auto geoHalf = Foliage("geoHalf", 0.5f);
    auto geo0 = Foliage("geo0", 0.0f);
    // A second renderer with the same material, which must not lead to a second entry in the
    // collected list.
    SceneObject::Create("twin")->AddComponent<MeshRenderer>()->SetSharedMaterial(plain);
    auto other = std::make_shared<Material>("Standard", "other");
    SceneObject::Create("other")->AddComponent<MeshRenderer>()->SetSharedMaterial(other);

    DepthPrePassRenderFeature f;
    // Create collects the materials, so the scene has to be populated before this call.
    f.Create();
    EXPECT_EQ(f.pass()->m_materials.size(), 4u); // the shared one once, the non-foliage one not at all
    struct Want {
        std::shared_ptr<Material> m;
        float ztest, zwrite;
    };
    for (const Want& w : {Want{plain, 3, 0}, Want{geo1, 4, 1}, Want{geoHalf, 7, 5}, Want{geo0, 3, 0}}) {
        EXPECT_FALSE(w.m->IsKeywordEnabled("_ALPHATEST_ON")) << w.m->GetName();
        EXPECT_EQ(w.m->GetFloat("_ZTest"), w.ztest) << w.m->GetName();
        EXPECT_EQ(w.m->GetFloat("_ZWrite"), w.zwrite) << w.m->GetName();
    }
    // Switching off writes fixed values instead of restoring the earlier ones: geoHalf, which had
    // kept 7 and 5, ends at 4 and 1 like the rest.
    f.SetEnable(false);
    for (const auto& m : {plain, geo1, geoHalf, geo0}) {
        EXPECT_TRUE(m->IsKeywordEnabled("_ALPHATEST_ON"));
        EXPECT_EQ(m->GetFloat("_ZTest"), 4);
        EXPECT_EQ(m->GetFloat("_ZWrite"), 1);
    }
}

TEST_F(DepthPrePassTest, InactiveFeatureIgnoresSwitch) {
    auto m = Foliage("grass", std::nullopt);
    DepthPrePassRenderFeature f;
    // Cleared before Create, so that neither Create nor Switch may collect or alter materials. The
    // keyword set by Foliage has to survive both.
    f.internalActive = false;
    f.Create();
    f.Switch(true);
    EXPECT_TRUE(f.pass()->m_materials.empty());
    EXPECT_TRUE(m->IsKeywordEnabled("_ALPHATEST_ON"));
    EXPECT_TRUE(f.Enable()); // the setting is still written
}

// The two features filter cameras differently: the preview camera gets the depth pre-pass but no
// transparent depth, while the reflection and untagged game cameras get neither.
TEST_F(DepthPrePassTest, CamerasAndRecordedDraws) {
    ScriptableRenderer renderer;
    renderer.AddRendererFeature(std::make_shared<DepthPrePassRenderFeature>());
    renderer.AddRendererFeature(std::make_shared<TransparentDepth>());
    ScriptableRenderContext context;
    renderer.Render(context, all);
    EXPECT_EQ(CountOf<DepthPrePass>(context, main) + CountOf<TransparentDepthPass>(context, main), 2);
    EXPECT_EQ(CountOf<DepthPrePass>(context, scene) + CountOf<TransparentDepthPass>(context, scene), 2);
    EXPECT_EQ(CountOf<DepthPrePass>(context, preview), 1);
    EXPECT_EQ(CountOf<TransparentDepthPass>(context, preview), 0);
    EXPECT_TRUE(PassesOf(context, reflection).empty());
    EXPECT_TRUE(PassesOf(context, ui).empty());
    EXPECT_EQ(static_cast<int>(PassesOf(context, main)[0]->renderPassEvent), 350);

    const auto pre = OfKind(CommandsOf(context, "EarlyZPrepass"), Kind::DrawRenderers);
    EXPECT_EQ(pre[0].drawing.shaderPassNames, std::vector<std::string>{"DepthPrepass"});
    EXPECT_EQ(pre[0].filtering.renderQueueRange, RenderQueueRange::opaque());
    const auto trans = CommandsOf(context, "TransparentDepth");
    const auto binds = OfKind(trans, Kind::SetRenderTarget);
    // Two binds per camera: first the depth texture, then the camera's own target again, so that
    // later passes do not draw into the depth texture.
    ASSERT_EQ(binds.size(), 4u); // main, then the scene view
    EXPECT_EQ(binds[0].colors[0].nameId, Shader::PropertyToID("_CameraDepthTexture"));
    EXPECT_EQ(binds[1].colors[0].texture, main->TargetTexture());
    const auto draw = OfKind(trans, Kind::DrawRenderers)[0];
    EXPECT_EQ(draw.drawing.sorting, SortingCriteria::CommonTransparent);
    EXPECT_EQ(draw.filtering.renderQueueRange, RenderQueueRange::transparent());
}

// ---- FXAA ----

TEST_F(FeaturesTest, FxaaNeedsBothShadersAndServesMainAndSceneView) {
    LogCapture log;
    ScriptableRenderer renderer;
    auto f = std::make_shared<FXAAFeature>();
    // Only one of the two shaders is set, which must keep the pass out entirely instead of running
    // it half configured.
    f->m_shaderOp = TwoPassShader("fxaa");
    renderer.AddRendererFeature(f);
    ScriptableRenderContext before;
    renderer.Render(before, all);
    // Rendering a second frame shows that the warning is given once, and not again for each frame
    // or camera.
    renderer.Render(before, all);
    EXPECT_TRUE(before.PassesRun().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);

    // The missing shader arrives after the feature was added, and the next Render picks it up
    // without adding the feature again.
    f->m_shaderLegacy = TwoPassShader("fxaa legacy");
    ScriptableRenderContext context;
    renderer.Render(context, all);
    EXPECT_EQ(CountOf<FXAAPass>(context, main), 1);
    EXPECT_EQ(CountOf<FXAAPass>(context, scene), 1);
    EXPECT_EQ(PassesOf(context, preview).size() + PassesOf(context, reflection).size(), 0u);
    EXPECT_EQ(static_cast<int>(f->pass()->renderPassEvent), 499);
}

// Legacy mode is read anew for each frame. Flipping it changes which shader the blit uses, but
// must not rebuild the materials.
TEST_F(FeaturesTest, FxaaLegacySwitchTakesEffectNextFrameWithTheSameMaterials) {
    ScriptableRenderer renderer;
    auto f = std::make_shared<FXAAFeature>();
    f->m_shaderOp = TwoPassShader("fxaa");
    f->m_shaderLegacy = TwoPassShader("fxaa legacy");
    renderer.AddRendererFeature(f);
    ScriptableRenderContext first;
    renderer.Render(first, {main});
    // Kept to compare identity after the second frame: an equal pointer means that the material
    // was reused.
    auto made = f->materialOp();
    f->settings()->legacyMode = true;
    ScriptableRenderContext second;
    renderer.Render(second, {main});
    EXPECT_EQ(f->materialOp(), made);
    // Names the shader of the first blit in a frame. Each frame has its own context, so both can
    // still be read after the switch, and at(0) throws if a frame recorded no blit.
    auto shaderOf = [](const ScriptableRenderContext& c) {
        return OfKind(CommandsOf(c, FXAAPass::kBufferName), Kind::MaterialBlit).at(0).material->GetShader()->GetName();
    };
    EXPECT_EQ(shaderOf(first), "fxaa");
    EXPECT_EQ(shaderOf(second), "fxaa legacy");
    const auto temps = OfKind(CommandsOf(second, FXAAPass::kBufferName), Kind::GetTemporaryRT);
    EXPECT_EQ(Shader::PropertyName(temps.at(0).id), "_TemporaryColorTexture1");
    // The camera target has 24 depth bits, so the copied descriptor must have had them cleared for
    // this colour-only target.
    EXPECT_EQ(temps[0].descriptor.depthBufferBits, 0);
}

// ---- outline blur ----

class OutlineTest : public FeaturesTest {
protected:
    // Assigns shaders and iteration count before the feature reaches a renderer, because the pass
    // and its materials are made at that moment.
    std::shared_ptr<OutlineBlurFeature> Feature(int iterations) {
        auto f = std::make_shared<OutlineBlurFeature>();
        f->BlurSettings.dualKawaseBlurShader = TwoPassShader("blur");
        f->BlurSettings.DualIterations = iterations;
        f->blitSettings.BlitShader = TwoPassShader("blit");
        return f;
    }
    // Renders one frame for one camera with a renderer of its own. The commands are returned as
    // copies, so they outlive the local renderer and context.
    std::vector<RenderCommand> Run(const std::shared_ptr<OutlineBlurFeature>& f, std::shared_ptr<Camera> camera) {
        ScriptableRenderer renderer;
        renderer.AddRendererFeature(f);
        ScriptableRenderContext context;
        renderer.Render(context, {camera});
        return CommandsOf(context, OutlineBlurPass::kProfilingName);
    }
    // Reduces each blit to shader name and pass index, which lets a whole blur chain be compared
    // as one short list.
    static std::vector<std::pair<std::string, int>> BlurBlits(const std::vector<RenderCommand>& commands) {
        std::vector<std::pair<std::string, int>> blits;
        for (const auto& c : OfKind(commands, Kind::MaterialBlit))
            blits.emplace_back(c.material->GetShader()->GetName(), c.pass);
        return blits;
    }
};

// Integer halving takes 3 to 1 and then to 0, so the chain has to hold its size at one texel.
// Three iterations take two temporaries each, six in all, and blit three times with blur pass 0
// and three times with pass 1 before the two final blits.
TEST_F(OutlineTest, ChainOnAThreeByThreeTargetStartsAtOneTexel) {
    auto small = MakeCamera("small", CameraType::Game, false, 3, 3);
    const auto commands = Run(Feature(3), small);
    const auto temps = OfKind(commands, Kind::GetTemporaryRT);
    ASSERT_EQ(temps.size(), 6u);
    for (const auto& t : temps)
        EXPECT_EQ(t.descriptor.width * t.descriptor.height, 1);
    using B = std::pair<std::string, int>;
    EXPECT_EQ(
        BlurBlits(commands),
        (std::vector<B>{
            {"blur", 0}, {"blur", 0}, {"blur", 0}, {"blur", 1}, {"blur", 1}, {"blur", 1}, {"blit", 0}, {"blit", 1}}));
}

// A single iteration leaves one blit of each blur pass, against three of each in the chain above.
// At the other end, 25 iterations are cut to 10, which makes 2 x 10 = 20 temporaries.
TEST_F(OutlineTest, OneIterationDoesNoUpsampleAndTooManyAreClamped) {
    auto one = Feature(1);
    const auto commands = Run(one, main);
    using B = std::pair<std::string, int>;
    EXPECT_EQ(BlurBlits(commands), (std::vector<B>{{"blur", 0}, {"blur", 1}, {"blit", 0}, {"blit", 1}}));
    EXPECT_EQ(one->BlurSettings.DualIterations, 2); // raised after the pass was made

    auto many = Feature(25);
    const auto clamped = Run(many, MakeCamera("big", CameraType::Game, false, 64, 64));
    EXPECT_EQ(many->pass()->dualBlurIteration, 10);
    EXPECT_EQ(OfKind(clamped, Kind::GetTemporaryRT).size(), 20u);
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
}

TEST_F(OutlineTest, ZeroIterationsDrawNothingAndMissingMaterialsAreReported) {
    // With zero iterations the blur list must hold no commands at all, not even the two closing
    // blits.
    EXPECT_TRUE(Run(Feature(0), main).empty());

    LogCapture log;
    auto late = std::make_shared<OutlineBlurFeature>();
    ScriptableRenderer renderer;
    renderer.AddRendererFeature(late); // made before its shaders were assigned: no materials
    late->BlurSettings.dualKawaseBlurShader = TwoPassShader("blur");
    late->blitSettings.BlitShader = TwoPassShader("blit");
    ScriptableRenderContext context;
    renderer.Render(context, {main});
    // Assigning the shaders afterwards does not create the materials, so the pass reports an error
    // when it runs.
    EXPECT_TRUE(log.Has(LogLevel::Error, OutlineBlurPass::kNoMaterial));

    // No materials were ever made here, so this covers releasing resources when there are none.
    late->DestroyRes();
    EXPECT_EQ(late->pass()->_BlurMaterial, nullptr);
}

// ---- depth peeling, depth outline, blit, albedo ----

class PeelingTest : public FeaturesTest {
protected:
    // The settings are filled in before the feature is added to the shared renderer. The returned
    // pointer gives tests access to the pass and its layer textures.
    std::shared_ptr<DepthPeelingPassFeature> Peeling(int layers) {
        auto f = std::make_shared<DepthPeelingPassFeature>();
        f->Settings.Layer = layers;
        f->Settings.BlitShader = TwoPassShader("peel");
        renderer.AddRendererFeature(f);
        return f;
    }
    // A member, so that a test can render several frames with the same pass and see what it keeps
    // between them.
    ScriptableRenderer renderer;
};

// Zero layers is a valid setting: two renderer draws remain, nothing is blitted, and the clip
// alpha global is still published as 0.
TEST_F(PeelingTest, WithoutLayersDrawsOnlyTheDepthWrite) {
    Peeling(0);
    ScriptableRenderContext context;
    renderer.Render(context, {main});
    const auto commands = CommandsOf(context, MyDepthPeelingRenderPass::profilerTag);
    EXPECT_EQ(OfKind(commands, Kind::DrawRenderers).size(), 2u);
    EXPECT_TRUE(OfKind(commands, Kind::MaterialBlit).empty());
    EXPECT_FLOAT_EQ(*ShaderGlobals::GetFloat(Shader::PropertyToID("_DepthPeelingClipAlpha")), 0);
}

// The layer textures live across frames, so they must be remade when the camera target changes
// size. Two layers record 6 draws, four more than with no layers.
TEST_F(PeelingTest, LayersFollowAResize) {
    auto f = Peeling(2);
    ScriptableRenderContext first;
    renderer.Render(first, {main});
    ASSERT_EQ(f->pass()->colorRTs.size(), 2u);
    EXPECT_EQ(f->pass()->depthRTs[1]->GetName(), "_DepthPeelingDepth1");
    EXPECT_EQ(OfKind(CommandsOf(first, "Depth Peeling"), Kind::DrawRenderers).size(), 6u);

    // Goes from 16 x 8 to 32 x 20 between two frames of the same pass, so textures kept from the
    // first frame would have the wrong size.
    main->SetTargetTexture(std::make_shared<RenderTexture>(32, 20, 24, RenderTextureFormat::Default));
    ScriptableRenderContext second;
    renderer.Render(second, {main});
    for (const auto& rt : f->pass()->colorRTs)
        EXPECT_EQ(std::make_pair(rt->Width(), rt->Height()), std::make_pair(32, 20));
    const auto binds = OfKind(CommandsOf(second, "Depth Peeling"), Kind::SetRenderTarget);
    // Checks the recorded command too, since it could still refer to a texture from before the
    // resize.
    EXPECT_EQ(binds[0].target->Width(), 32);
}

TEST_F(FeaturesTest, DepthOutlineDrawsOnceWithItsVectorsAndRestoresTheCamera) {
    ScriptableRenderer renderer;
    auto f = std::make_shared<DepthOutlineFeature>();
    renderer.AddRendererFeature(f);
    // Without a shader the feature queues no pass, so this first context stays empty.
    ScriptableRenderContext none;
    renderer.Render(none, {main});
    EXPECT_TRUE(none.PassesRun().empty());
    f->DepthOutlineShader = TwoPassShader("outline");
    ScriptableRenderContext context;
    // The reflection camera is used on purpose: unlike the features tested above, this one serves
    // it.
    renderer.Render(context, {reflection});
    const auto commands = CommandsOf(context, DepthOutlinePass::kProfilingName);
    const auto draw = OfKind(commands, Kind::DrawMesh).at(0);
    EXPECT_EQ(draw.material->GetVector("_OutlineVector2").y, 20);
    EXPECT_EQ(draw.material->GetVector("_OutlineVector1").x, 0.1f);
    // The pass sets its own matrices for the mesh and then puts the camera's back. Without the
    // second command, later draws would use the wrong projection.
    const auto matrices = OfKind(commands, Kind::SetViewProjectionMatrices);
    ASSERT_EQ(matrices.size(), 2u);
    EXPECT_EQ(matrices[1].projection, reflection->ProjectionMatrix());
}

TEST_F(FeaturesTest, BlitPassReportsAMissingShaderAndRunsOnlyWithPostProcessing) {
    LogCapture log;
    // A null shader does not stop construction. It is logged here as information and becomes an
    // error only when the pass executes.
    BlitRenderPass broken(RenderPassEvent::AfterRendering, nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Info, "No Shader"));
    ScriptableRenderContext context;
    RenderingData data;
    broken.Execute(context, data);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Material not Created"));

    BlitRenderPass blit(RenderPassEvent::AfterRendering, TwoPassShader("blit"));
    blit.Setup(main->TargetTexture());
    data.cameraData.camera = main;
    blit.Execute(context, data);
    // The context is shared with the broken pass, so an empty result shows that neither it nor a
    // camera without post-processing submitted a list.
    EXPECT_TRUE(context.Executed().empty());
    data.cameraData.postProcessEnabled = true;
    blit.Execute(context, data);
    ASSERT_EQ(context.Executed().size(), 1u);
    EXPECT_EQ(context.Executed()[0].name, "Blit Stages");
    EXPECT_EQ(OfKind(context.Executed()[0].commands, Kind::MaterialBlit).size(), 1u);
}

// The add colour and brightness are published as set, the multiply colour inverted. The test
// leaves that one at its default and expects components that sum to 0, as {1, 1, 1, 1} gives under
// 1 - c.
TEST_F(FeaturesTest, AlbedoMultiplyColourIsPublishedInverted) {
    auto tool = SceneObject::Create("albedo")->AddComponent<AlbedoBrightnessTool>();
    tool->AddColor = {0.25f, 0, 0, 1};
    tool->ChangeBrightness = 0.5f;
    // Called by hand after the fields are set, since the globals read below are expected to hold
    // the edited values.
    tool->OnValidate();
    const auto multi = *ShaderGlobals::GetColor(Shader::PropertyToID("_AlbedoMultiColor"));
    EXPECT_EQ(multi.r + multi.g + multi.b + multi.a, 0);
    EXPECT_EQ(ShaderGlobals::GetColor(Shader::PropertyToID("_AlbedoAddColor"))->r, 0.25f);
    EXPECT_EQ(*ShaderGlobals::GetFloat(Shader::PropertyToID("_AlbedoBrightnessOffset")), 0.5f);
}

} // namespace

namespace {

using namespace Platform;
using namespace Elvora;

// Derives from the base fixture directly because these checks render nothing and need no cameras.
class TerrainViewTest : public Testing::RenderFixture {};

TEST_F(TerrainViewTest, TopDownViewAroundTheComponentAndTheFirstInstanceKept) {
    auto object = SceneObject::Create("view");
    object->GetTransform()->SetPosition({10, 5, 20});
    auto view = object->AddComponent<TerrainBlendingVPMatrix>();
    // Added later and never used again: its only role is to show that it does not replace the
    // first instance.
    SceneObject::Create("second")->AddComponent<TerrainBlendingVPMatrix>();
    EXPECT_EQ(TerrainBlendingVPMatrix::GetInstance(), view);
    view->Update();
    // The offset (3, -1, 2) from the component becomes (3, 2, -1): world x stays x, world z turns
    // into view y, and height turns into view z, negative below the viewer. The results are in
    // world units, so this matrix applies no projection scaling.
    const Vector4 below = view->GetMatrixVP() * Vector4{13, 4, 22, 1}; // x + 3, one below, z + 2
    EXPECT_FLOAT_EQ(below.x, 3);
    EXPECT_FLOAT_EQ(below.y, 2);
    EXPECT_FLOAT_EQ(below.z, -1);
    EXPECT_FLOAT_EQ(view->forward.y, -1);
    // Half of the 49.99 depth below the component: 5 - 24.995 = -19.995.
    EXPECT_FLOAT_EQ(view->m_FrustumData.frusCenterPosWS.y, 5 - (50 - 0.01f) / 2);
    // Corner 0 is -right -up -forward; corner 6 the opposite one.
    EXPECT_FLOAT_EQ(view->m_Points[0].x, 10 - 128);
    // The view's up axis is world z, so -up moves the corner from 20 to -108, just as -right moves
    // x from 10 to -118.
    EXPECT_FLOAT_EQ(view->m_Points[0].z, 20 - 128);
    // Equal to the centre height above, so the corners are laid out around the component's
    // position. Laid out around frusCenterPosWS, this one would sit at 5 - 49.99 = -44.99.
    EXPECT_FLOAT_EQ(view->m_Points[6].y, 5 - (50 - 0.01f) / 2);
}

} // namespace
