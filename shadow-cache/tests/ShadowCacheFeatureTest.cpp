// The caster passes on the recording pipeline: which passes run per mode and flags, the one submit, the exact
// commands of a cached cascade, a frame without casters, overlay cameras and the OpenGL ES-like depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SystemInfo.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "shadow-cache/ShadowCacheFeature.h"
#include "shadow-cache/tests/ShadowCacheFixture.h"

namespace ShadowCache::Testing {
namespace {

using Platform::RenderCommandKind;

// A renderer with the feature installed runs against a recording context. Tests adjust the asset,
// call Start, flag cascades and render, then read passes and commands back from the context. The
// asset must be changed before Start, since that is when the shell takes it.
class Feature : public ShadowCacheTest {
protected:
    void SetUp() override {
        ShadowCacheTest::SetUp();
        Platform::Application::SetPlaying(true);
        Platform::Shader::Register(ConfigData::kBlitToCornerShaderName);
        // One visible light that is also the main light and has casters in its bounds: the
        // smallest setup in which the passes draw anything.
        auto& lighting = Platform::PipelineShadows::Lighting();
        lighting.mainLightIndex = 0;
        lighting.visibleLightCount = 1;
        lighting.shadowCasterBounds = {true};
        auto cameraObject = Platform::SceneObject::Create("main camera");
        cameraObject->SetTag(Platform::Camera::kMainCameraTag);
        camera = cameraObject->AddComponent<Platform::Camera>();
        auto sunObject = Platform::SceneObject::Create("sun");
        sun = sunObject->AddComponent<Platform::Light>();
        asset = std::make_shared<ConfigData>();
        asset->RT_Size = ERTSize::_512;
        asset->CascadeType = ECascadeType::_6Cascade;
        asset->DynamicCascadeNum = 2;
        // The static and dynamic masks share no bit, so a layer belongs to one kind of caster
        // only.
        asset->staticLayermask = 0x1;
        asset->dynamicLayermask = 0x10;
        asset->shaders =
            std::make_shared<std::vector<std::string>>(std::vector<std::string>{ConfigData::kBlitToCornerShaderName});
        feature = std::make_shared<ShadowCacheFeature>();
        renderer.AddRendererFeature(feature);
    }
    void TearDown() override {
        // The playing flag is global and would reach into the next test, so it is put back before
        // the base class cleans up.
        Platform::Application::SetPlaying(false);
        ShadowCacheTest::TearDown();
    }
    void Start(bool separate) {
        // The mode, configuration and light are all in place before StartShadowCache, which builds
        // the cache from them.
        ShadowCacheShell::IsSeparateRT = separate;
        auto& shell = ShadowCacheShell::Instance();
        shell.InitConfigData(asset);
        shell.InitDirectionalLight(sun);
        shell.StartShadowCache();
        ASSERT_TRUE(shell.IsInited());
    }
    // All six flags are cleared first, so exactly the listed cascades are pending whatever
    // starting up or an earlier frame left behind.
    static void Flag(std::vector<int> cascades) {
        for (int i = 0; i < 6; ++i)
            PipelineHelper::Instance().SetCascadeNeedToDraw(i, false);
        for (int i : cascades)
            PipelineHelper::Instance().SetCascadeNeedToDraw(i, true);
    }
    // The cast drops passes that do not derive from the caster base class, so only the cache's own
    // passes are listed, in the order they ran.
    std::vector<std::string> PassesRun() const {
        std::vector<std::string> names;
        for (const auto& run : context.PassesRun())
            if (auto pass = std::dynamic_pointer_cast<ElvoraBaseShadowCasterPass>(run.pass))
                names.push_back(pass->PassName());
        return names;
    }
    // A pass may execute its list more than once. The pieces are joined in execution order, so
    // callers see one continuous sequence.
    std::vector<Platform::RenderCommand> Commands(const std::string& listName) const {
        std::vector<Platform::RenderCommand> all;
        for (const auto& list : context.Executed())
            if (list.name == listName)
                all.insert(all.end(), list.commands.begin(), list.commands.end());
        return all;
    }
    static int Count(const std::vector<Platform::RenderCommand>& commands, RenderCommandKind kind) {
        int n = 0;
        for (const auto& c : commands)
            n += c.kind == kind;
        return n;
    }

    std::shared_ptr<Platform::Camera> camera;
    std::shared_ptr<Platform::Light> sun;
    std::shared_ptr<ConfigData> asset;
    std::shared_ptr<ShadowCacheFeature> feature;
    Platform::ScriptableRenderer renderer;
    Platform::ScriptableRenderContext context;
};

TEST_F(Feature, AtlasModeSchedulesByTheFlaggedCascadesAndSubmitsOnce) {
    Start(false);
    struct Case {
        std::vector<int> flagged;
        std::vector<std::string> passes;
    };
    // Two cascades are dynamic, so 0 and 1 go through the off-screen pass and 4 and 5 through the
    // static pass. Flagging {1, 5} needs both. The dynamic pass runs in every case, flagged or
    // not.
    for (const Case& c :
         {Case{{4}, {"ShadowCache_Static_Pass", "ShadowCache_Dynamic_Pass"}},
          Case{{0}, {"ShadowCache_OffScreen_Pass", "ShadowCache_Dynamic_Pass"}},
          Case{{1, 5}, {"ShadowCache_OffScreen_Pass", "ShadowCache_Static_Pass", "ShadowCache_Dynamic_Pass"}}}) {
        // A new context drops the recorded passes and counters, so the counts checked below belong
        // to one frame.
        context = {};
        Flag(c.flagged);
        renderer.Render(context, {camera});
        EXPECT_EQ(c.passes, PassesRun());
        EXPECT_EQ(1, context.SubmitCount());
        // Drawing has to consume the flag; otherwise a cached cascade would be drawn again in
        // every frame.
        for (int i : c.flagged)
            EXPECT_FALSE(PipelineHelper::Instance().IsCascadeNeedToDraw(i)) << i;
    }
    // The static pass reused the off-screen pass's culling: one cull for the camera, one for the cache.
    EXPECT_EQ(2, context.CullCount());
}

TEST_F(Feature, WithoutDynamicLayersNothingSubmitsAndNoDynamicPassRuns) {
    // The mask is cleared before Start, so the cache comes up without dynamic layers.
    asset->dynamicLayermask = 0;
    Start(true);
    Flag({0, 3});
    renderer.Render(context, {camera});
    EXPECT_EQ(std::vector<std::string>{"ShadowCache_SeparateStatic_Pass"}, PassesRun());
    EXPECT_EQ(0, context.SubmitCount());
    // With neither a flagged cascade nor a dynamic layer, no pass of the cache is scheduled at
    // all.
    Flag({});
    context = {};
    renderer.Render(context, {camera});
    EXPECT_TRUE(PassesRun().empty());
}

TEST_F(Feature, ACachedCascadeRecordsItsCommandsInOrder) {
    Start(true);
    Flag({3});
    renderer.Render(context, {camera});
    auto commands = Commands("ShadowCache_SeparateStatic_Pass");
    std::vector<RenderCommandKind> kinds;
    for (const auto& c : commands)
        kinds.push_back(c.kind);
    using K = RenderCommandKind;
    // The first three commands are the pass setup and the fourth binds the target. From
    // SetGlobalMatrix to the first DisableScissorRect follows the block of one cascade, then the
    // receiver matrices and the cleanup. The scissor is enabled before the clear so that only this
    // cascade's tile is wiped and its neighbours keep their cached depth. The write keyword is
    // switched off again at the end so that later passes do not inherit it.
    const std::vector<K> expected = {K::EnableKeyword,   K::SetGlobalVector,    K::SetGlobalInt,
                                     K::SetRenderTarget, K::SetGlobalMatrix,    K::SetGlobalVector,
                                     K::SetViewport,     K::EnableScissorRect,  K::ClearRenderTarget,
                                     K::DrawShadows,     K::DisableScissorRect, K::SetGlobalMatrixArray,
                                     K::DisableKeyword,  K::SetGlobalInt,       K::DisableScissorRect};
    // An assertion, not an expectation, because the checks below index into the list by position.
    ASSERT_EQ(expected, kinds);
    EXPECT_EQ("SHADOW_CACHE_WRITE", commands[0].name);
    EXPECT_EQ(4, commands[2].value); // less-or-equal off OpenGL ES
    EXPECT_EQ(RTManager::Instance().GetStaticShadowRT(),
              commands[3].colors.empty() ? nullptr : commands[3].colors[0].texture);
    EXPECT_EQ(ShaderID::_Matrix_VP, commands[4].id);
    EXPECT_EQ(ShaderID::_ShadowCacheBias, commands[5].id);
    // In the grid of three columns, index 3 is column 0 of row 1, so its tile starts at (0, 512).
    EXPECT_EQ((Platform::Rect{0, 512, 512, 512}), commands[6].rect);
    EXPECT_EQ(1, commands[8].value); // far depth off OpenGL ES
    auto* object = ShadowObjectManager::Instance().GetShadowObject(3);
    // The w component of the draw's sphere is the cascade's radius.
    EXPECT_FLOAT_EQ(object->Radius(), commands[9].vector.w);
    EXPECT_EQ(ShaderID::_MatrixVPArray, commands[11].id);
    // The receiver array is indexed by cascade, so matrix 3 belongs to the cascade just drawn.
    EXPECT_EQ(ShadowObjectManager::Instance().GetForwardPassMatrixVP(3), commands[11].matrices[3]);
    EXPECT_FALSE(Platform::ShaderGlobals::IsKeywordEnabled("SHADOW_CACHE_WRITE"));
}

TEST_F(Feature, AFrameWithoutCastersDrawsNothingButClearsTheFlags) {
    // The light is still visible, but its caster bounds are reported as missing.
    Platform::PipelineShadows::Lighting().shadowCasterBounds = {false};
    Start(false);
    Flag({0, 4});
    renderer.Render(context, {camera});
    // Every executed list is searched, not only those of the caster passes.
    for (const auto& list : context.Executed())
        EXPECT_EQ(0, Count(list.commands, RenderCommandKind::DrawShadows)) << list.name;
    // The flags go even though nothing was drawn, so an empty scene does not leave cascades
    // pending for ever.
    EXPECT_FALSE(PipelineHelper::Instance().IsCascadeNeedToDraw(0));
    EXPECT_FALSE(PipelineHelper::Instance().IsCascadeNeedToDraw(4));
}

TEST_F(Feature, OverlayCamerasAndAFrameBeforeTheGeneratorScheduleNothing) {
    Flag({0});
    // The flag alone is not enough: before the shell is started, the feature must cope with a
    // frame in play mode and schedule nothing.
    renderer.Render(context, {camera}); // playing, no generator yet
    EXPECT_TRUE(PassesRun().empty());
    Start(false);
    auto overlayObject = Platform::SceneObject::Create("overlay");
    auto overlay = overlayObject->AddComponent<Platform::Camera>();
    // Being in the main camera's stack is what makes this camera an overlay here. Cascade 0 is
    // flagged again, so only the kind of camera can be the reason for an empty frame.
    camera->CameraStack().push_back(overlay);
    Flag({0});
    renderer.Render(context, {overlay});
    EXPECT_TRUE(PassesRun().empty());
}

TEST_F(Feature, OpenGLESLikeDevicesClearToZeroAndTestGreaterOrEqual) {
    // The device type is set before Start so that start-up and rendering see the same one.
    Platform::SystemInfo::SetGraphicsDeviceType(Platform::GraphicsDeviceType::OpenGLES3);
    Start(false);
    Flag({0});
    renderer.Render(context, {camera});
    auto commands = Commands("ShadowCache_OffScreen_Pass");
    // Without this flag the loop would pass on a list that has no clear in it.
    bool sawClear = false;
    for (const auto& c : commands)
        if (c.kind == RenderCommandKind::ClearRenderTarget) {
            EXPECT_EQ(0, c.value);
            sawClear = true;
        }
    EXPECT_TRUE(sawClear);
    ASSERT_GT(commands.size(), 2u);
    // Depth runs the other way on such devices: the clear value is 0 and the test is 7,
    // greater-or-equal, instead of 1 and 4.
    EXPECT_EQ(7, commands[2].value);
}

} // namespace
} // namespace ShadowCache::Testing

namespace ShadowCache::Testing {
namespace {

// 600 frames with the player walking, the sun turning and a quality change half way: every cascade announced
// before a frame is drawn in that frame exactly once, and no frame leaves the sun or the pipeline changed.
TEST_F(Feature, AWalkDrawsEveryAnnouncedCascadeOnceAndRestoresEveryFrame) {
    // A moving sun and a walking player are both reasons to redraw a cascade, and both are active
    // here.
    asset->SimulateSunMove = true;
    asset->SunMoveDuration = 4;
    for (int i = 0; i < 6; ++i)
        asset->GetShadowInfo(i)->interval = 0.5f;
    // 60 is a recognisable value: if a pass changed the distance and did not restore it, the check
    // at the end of the frame would see it.
    Platform::PipelineShadows::Settings().shadowDistance = 60;
    Start(true);
    auto& shell = ShadowCacheShell::Instance();
    int announced = 0;
    int drawn = 0;
    for (int frame = 0; frame < 600; ++frame) {
        // The quality change happens while frames are running, so the totals also cover cascades
        // announced around the switch.
        if (frame == 300) {
            shell.SetQuality(EShadowCacheQuality::Low);
            ASSERT_TRUE(shell.IsInited());
        }
        // The player moves half a unit in x and a quarter in z per frame and ends near (300, 0,
        // 150).
        shell.UpdatePlayerPos({0.5f * static_cast<float>(frame), 0, 0.25f * static_cast<float>(frame)});
        // At 30 steps a second the 600 frames last 20 seconds, and an interval of 0.5 s is 15
        // frames.
        engine->Step(1.0f / 30);
        // The flags are collected between the engine step and the render, because rendering clears
        // them.
        std::vector<int> flagged;
        for (int i = 0; i < 6; ++i)
            if (PipelineHelper::Instance().IsCascadeNeedToDraw(i))
                flagged.push_back(i);
        announced += static_cast<int>(flagged.size());
        context = {};
        renderer.Render(context, {camera});
        // One caster matrix per cached cascade drawn.
        const int drawnNow = Count(Commands("ShadowCache_SeparateStatic_Pass"), RenderCommandKind::SetGlobalMatrix);
        drawn += drawnNow;
        // An assertion stops at the first bad frame instead of repeating the failure for all that
        // follow.
        ASSERT_EQ(static_cast<int>(flagged.size()), drawnNow) << "frame " << frame;
        for (int i = 0; i < 6; ++i)
            ASSERT_FALSE(PipelineHelper::Instance().IsCascadeNeedToDraw(i)) << "frame " << frame;
        // While the cache runs, the sun's own shadows stay off between frames, its culling mask is
        // back to all layers and the pipeline's shadow distance is untouched.
        ASSERT_EQ(Platform::LightShadows::None, sun->GetShadows()) << "frame " << frame;
        ASSERT_EQ(-1, sun->GetCullingMask()) << "frame " << frame;
        ASSERT_EQ(60, Platform::PipelineShadows::Settings().shadowDistance) << "frame " << frame;
    }
    EXPECT_EQ(announced, drawn);
    EXPECT_LT(drawn, 600 * 4); // cached: far fewer than frames x cascades
    // Equal totals would also hold if nothing had ever been announced, so at least one draw is
    // required.
    EXPECT_GT(drawn, 0);
    shell.FinishShadowCache(false);
    // Finishing hands the sun its soft shadows back after they read as None in every frame.
    EXPECT_EQ(Platform::LightShadows::Soft, sun->GetShadows());
}

} // namespace
} // namespace ShadowCache::Testing
