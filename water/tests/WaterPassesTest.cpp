/*
 * Runs the water's renderer features against a real renderer and checks what they recorded, rather
 * than any picture. A test adds a feature to the shared renderer, calls Render for some cameras,
 * then reads the executed command lists, the passes that ran and the global shader values. Render
 * replaces the context, so these readers describe only the latest call, while the features keep
 * their textures, buffers and meshes from one call to the next. Several switches are static
 * members of the features, so their values hold across cameras and frames within a test. The depth
 * capture and the settings file are tested by direct calls without a renderer feature.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Transform.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/PipelineAsset.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/TempFolder.h"
#include "water/runtime/DepthFetch.h"
#include "water/runtime/RippleHeightFeature.h"
#include "water/runtime/SSPlanarReflectionFeature.h"
#include "water/runtime/UnderWaterFeature.h"
#include "water/runtime/WaterRendererFeature.h"

namespace WaterSystem::Testing {
namespace {

using namespace Platform;
using Kind = RenderCommandKind;

// A fresh engine with a main camera and a second game camera drawing into their own targets, a renderer, and
// readers of what the executed lists held.
class WaterPasses : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Engine>();
        main = MakeCamera("main", true, 64, 32);
        other = MakeCamera("other", false, 64, 32);
    }
    // The renderer, and with it the test's added features, is let go while the engine still
    // exists; the process state is reset last.
    void TearDown() override {
        renderer.reset();
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    static std::shared_ptr<Camera> MakeCamera(const char* name, bool isMain, int w, int h) {
        auto object = SceneObject::Create(name);
        if (isMain)
            object->SetTag(Camera::kMainCameraTag);
        auto camera = object->AddComponent<Camera>();
        camera->SetTargetTexture(std::make_shared<RenderTexture>(w, h, 24, RenderTextureFormat::Default));
        return camera;
    }
    // The new context drops the previous record, so anything a test wants to compare across frames
    // must be copied out before the next call.
    void Render(const std::vector<std::shared_ptr<Camera>>& cameras) {
        context = std::make_unique<ScriptableRenderContext>();
        renderer->Render(*context, cameras);
    }
    // Lists of the same name are joined in execution order. When two cameras both record under one
    // name, the result holds the commands of both and does not tell them apart.
    std::vector<RenderCommand> Commands(const std::string& list, std::optional<Kind> kind = {}) const {
        std::vector<RenderCommand> out;
        for (const auto& executed : context->Executed())
            if (executed.name == list)
                for (const auto& c : executed.commands)
                    if (!kind || c.kind == *kind)
                        out.push_back(c);
        return out;
    }
    // The comparison yields 0 or 1, so the sum is the number of passes run for this camera.
    std::size_t PassCount(const std::shared_ptr<Camera>& camera) const {
        std::size_t n = 0;
        for (const auto& run : context->PassesRun())
            n += run.camera == camera;
        return n;
    }

    std::unique_ptr<Engine> engine;
    std::shared_ptr<ScriptableRenderer> renderer = std::make_shared<ScriptableRenderer>();
    std::unique_ptr<ScriptableRenderContext> context;
    std::shared_ptr<Camera> main, other;
};

// ---- screen-space planar reflection ----

class SSPR : public WaterPasses {
protected:
    // The base runs first because it builds the engine and the cameras. The setting and its
    // compute shader are in place before the renderer receives the feature.
    void SetUp() override {
        WaterPasses::SetUp();
        feature = std::make_shared<SSPlanarReflectionFeature>();
        feature->setting = std::make_shared<SSRPSetting>();
        feature->setting->ssrpCS = shader;
        renderer->AddRendererFeature(feature);
    }
    std::shared_ptr<ComputeShader> shader = std::make_shared<ComputeShader>("SSPR");
    std::shared_ptr<SSPlanarReflectionFeature> feature;
};

TEST_F(SSPR, HalfScaleOnAFullHdTargetSizesTextureGroupsAndBufferAndRunsTheThreeKernels) {
    // The target is swapped before the first frame, so the sizes below come from 1920 by 1080 and
    // not from the fixture's 64 by 32.
    main->SetTargetTexture(std::make_shared<RenderTexture>(1920, 1080, 24, RenderTextureFormat::Default));
    ASSERT_TRUE(SSPlanarReflectionFeature::Enable); // from the setting's isEnable
    SSPlanarReflectionFeature::Scale = 0.5f;
    SSPlanarReflectionFeature::WaterLevel = 2.5f;
    Render({main});

    const auto& data = feature->cameraData().at(main);
    ASSERT_TRUE(data.reflTexture);
    // Half of 1920 by 1080 is 960 by 540. The texture keeps that exact height, while the buffer
    // and the dispatch work with a padded one.
    EXPECT_EQ(data.reflTexture->Width(), 960);
    EXPECT_EQ(data.reflTexture->Height(), 540);
    EXPECT_EQ(data.reflTexture->Format(), RenderTextureFormat::ARGB32);
    EXPECT_EQ(data.reflTexture->Depth(), 0);
    EXPECT_TRUE(data.reflTexture->EnableRandomWrite());
    EXPECT_EQ(data.reflTexture->GetName(), "_SSPlanarReflectionTexture");
    // The height 540 is padded to the next multiple of 8, which is 544, and 960 * 544 = 522240
    // elements. Counting 540 rows instead would leave the last row of groups writing past the end.
    EXPECT_EQ(data.computeBuffer->Count(), 522240);
    EXPECT_EQ(data.computeBuffer->Stride(), 4);

    const auto vectors = Commands(SSPlanarReflectionPass::kProfilerTag, Kind::SetComputeVectorParam);
    ASSERT_EQ(vectors.size(), 2u);
    EXPECT_EQ(vectors[0].id, Shader::PropertyToID("_Param1"));
    // The shader is told the padded height 544, matching the buffer, and not the texture's 540.
    EXPECT_EQ(vectors[0].vector, (Vector4{960, 544, 2.5f, 0.5f}));
    EXPECT_EQ(shader->GetVector(Shader::PropertyToID("_Param1")), (Vector4{960, 544, 2.5f, 0.5f}));

    // Per kernel, in the order clear, project, fill hole: texture, buffer, then the dispatch.
    std::vector<Kind> order;
    for (const auto& c : Commands(SSPlanarReflectionPass::kProfilerTag))
        if (c.kind == Kind::SetComputeTextureParam || c.kind == Kind::SetComputeBufferParam ||
            c.kind == Kind::DispatchCompute)
            order.push_back(c.kind);
    // Three kernels with three commands each make 9 entries, so kernel k ends at index 3k + 2: 2,
    // 5 and 8. The loop below checks that the dispatch is last in each group; it does not tell the
    // texture and buffer binds before it apart.
    ASSERT_EQ(order.size(), 9u);
    const auto dispatches = Commands(SSPlanarReflectionPass::kProfilerTag, Kind::DispatchCompute);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(order[3 * k + 2], Kind::DispatchCompute);
        EXPECT_EQ(dispatches[k].pass, k);
        // With 8 by 8 threads covered per group, 960 / 8 = 120 and 544 / 8 = 68.
        EXPECT_EQ(dispatches[k].groupsX, 120);
        EXPECT_EQ(dispatches[k].groupsY, 68);
        EXPECT_EQ(dispatches[k].groupsZ, 1);
        EXPECT_EQ(shader->GetTexture(k, Shader::PropertyToID("_SSPlanarReflectionTexture")), data.reflTexture);
        EXPECT_EQ(shader->GetBuffer(k, Shader::PropertyToID("_ReflectBuffer")), data.computeBuffer);
    }
    EXPECT_EQ(ShaderGlobals::GetTexture(Shader::PropertyToID("_SSPlanarReflectionTexture")), data.reflTexture);
    // The list binds a render target once, the camera's own.
    const auto binds = Commands(SSPlanarReflectionPass::kProfilerTag, Kind::SetRenderTarget);
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].colors[0].texture, main->TargetTexture());

    // The next frame reuses both; a smaller scale makes a new texture but keeps the larger buffer.
    const auto texture = data.reflTexture;
    // These are copies of the shared pointers. They keep the first texture and buffer alive, so
    // the later frames can be compared with them and the release count can still be read.
    const auto buffer = data.computeBuffer;
    Render({main});
    EXPECT_EQ(feature->cameraData().at(main).reflTexture, texture);
    EXPECT_EQ(feature->cameraData().at(main).computeBuffer, buffer);
    // A quarter of 1920 by 1080 is 480 by 270. Padded to 272 rows that needs 130560 elements,
    // which fits in the 522240 already allocated, so only the texture has to change.
    SSPlanarReflectionFeature::Scale = 0.25f;
    Render({main});
    EXPECT_NE(feature->cameraData().at(main).reflTexture, texture);
    // The replaced texture is released exactly once, by the feature and not by the test's own
    // pointer.
    EXPECT_EQ(texture->ReleaseCount(), 1);
    EXPECT_EQ(feature->cameraData().at(main).reflTexture->Width(), 480);
    EXPECT_EQ(feature->cameraData().at(main).computeBuffer, buffer);
}

TEST_F(SSPR, PitchIsMappedToPlusMinus180AndStandardReflectFollowsTheCamera) {
    struct Case {
        float pitch;
        float degrees;
    };
    // A pitch of 350 must read as 350 - 360 = -10, so looking slightly up and slightly down give
    // small values of opposite sign. An angle that is already negative, such as -30, must come
    // through unchanged.
    for (const Case c : {Case{350, -10}, Case{10, 10}, Case{0, 0}, Case{-30, -30}}) {
        main->GetTransform()->SetLocalEulerAngles({c.pitch, 25, 0});
        Render({main});
        const auto vectors = Commands(SSPlanarReflectionPass::kProfilerTag, Kind::SetComputeVectorParam);
        ASSERT_EQ(vectors.size(), 2u) << c.pitch;
        // The angle is pushed scaled by 0.00001, so 10 degrees arrive as 0.0001. The tolerance has
        // to be far below that for a wrong sign or angle to show.
        EXPECT_NEAR(vectors[1].vector.z, c.degrees * 0.00001f, 1e-8f) << c.pitch;
        EXPECT_FLOAT_EQ(vectors[1].vector.x, 4.5f);
        EXPECT_FLOAT_EQ(vectors[1].vector.y, 0.2f);
    }
    // The level of 1 and the camera height of 7 differ on purpose of the check: with
    // standardReflect on, the third component must be 7, the camera's height, in place of the
    // static water level.
    SSPlanarReflectionFeature::WaterLevel = 1;
    main->GetTransform()->SetPosition({0, 7, 0});
    feature->setting->standardReflect = true;
    Render({main});
    EXPECT_FLOAT_EQ(Commands(SSPlanarReflectionPass::kProfilerTag, Kind::SetComputeVectorParam)[0].vector.z, 7.0f);
}

TEST_F(SSPR, OnlyTheMainAndSceneCamerasReflectAndNoComputeSupportSwitchesItOff) {
    auto scene = MakeCamera("scene", false, 16, 16);
    scene->SetCameraType(CameraType::SceneView);
    // The second game camera and the scene view are rendered together. One set of three dispatches
    // shows that only one of the two reflects.
    Render({other, scene});
    EXPECT_EQ(Commands(SSPlanarReflectionPass::kProfilerTag, Kind::DispatchCompute).size(), 3u); // the scene view

    // Without a compute shader nothing is recorded; nor while switched off.
    feature->setting->ssrpCS = nullptr;
    // The check here is on recorded commands. With the switch off, further down, the pass is not
    // run for the camera at all.
    Render({main});
    EXPECT_TRUE(Commands(SSPlanarReflectionPass::kProfilerTag).empty());
    feature->setting->ssrpCS = shader;
    SSPlanarReflectionFeature::SetSSPREnable(false);
    Render({main});
    EXPECT_EQ(PassCount(main), 0u);

    // The feature is switched on again first, so that Enable being false at the end can only come
    // from the failed compute support check.
    SSPlanarReflectionFeature::SetSSPREnable(true);
    SystemInfo::SetSupportsComputeShaders(false);
    SystemInfo::SetDeviceName("phone");
    LogCapture log;
    Render({main});
    // The error names the device, and the feature clears its own static switch, so later frames
    // need no further check to stay off.
    EXPECT_TRUE(log.Has(LogLevel::Error, "当前设备phone不支持ComputeShader"));
    EXPECT_FALSE(SSPlanarReflectionFeature::Enable);
    EXPECT_TRUE(Commands(SSPlanarReflectionPass::kProfilerTag).empty());
}

TEST_F(SSPR, DisablingTheFeatureReleasesEveryCamerasTextureAndBuffer) {
    // The second camera dispatches nothing, yet it has an entry with a buffer, so the release must
    // cover cameras that never reflect as well.
    Render({main, other});
    const auto texture = feature->cameraData().at(main).reflTexture;
    const auto buffer = feature->cameraData().at(other).computeBuffer;
    // Texture and buffer are held from here on by the test alone, because deactivating empties the
    // per-camera map.
    feature->SetActive(false);
    EXPECT_TRUE(feature->cameraData().empty());
    EXPECT_EQ(texture->ReleaseCount(), 1);
    EXPECT_FALSE(buffer->IsValid());
}

// ---- underwater ----

TEST(UnderWaterHelper, StripHasTwoRowsOfAtLeastTwoColumns) {
    struct Case {
        int count;
        std::size_t vertices, indices;
    };
    // Counts below 2 are raised to 2, the smallest strip with a quad: 4 vertices and 6 indices.
    // Five columns give 2 * 5 = 10 vertices and 4 quads of 6 indices, 24 in all.
    for (const Case c : {Case{0, 4, 6}, Case{1, 4, 6}, Case{2, 4, 6}, Case{5, 10, 24}}) {
        const auto mesh = UnderWaterHelper::GetMesh(c.count);
        EXPECT_EQ(mesh->GetVertices().size(), c.vertices) << c.count;
        EXPECT_EQ(mesh->GetTriangles().size(), c.indices) << c.count;
    }
    const auto mesh = UnderWaterHelper::GetMesh(5);
    // Vertices run along the lower row first, with a step of 1 / (5 - 1) = 0.25. The upper row
    // starts at index 5, so index 9 is its last column, at (1, 1).
    EXPECT_EQ(mesh->GetVertices()[1], (Vector3{0.25f, 0, 0}));
    EXPECT_EQ(mesh->GetVertices()[9], (Vector3{1, 1, 0}));
    const std::vector<int> lastQuad(mesh->GetTriangles().end() - 6, mesh->GetTriangles().end());
    // The last quad lies between columns 3 and 4, with lower corners 3 and 4 and upper corners 8
    // and 9. Its two triangles share the diagonal from 3 to 9.
    EXPECT_EQ(lastQuad, (std::vector<int>{3, 8, 9, 3, 9, 4}));
}

class UnderWater : public WaterPasses {
protected:
    // The configure object is filled but not given to the feature. Each test attaches it when it
    // wants to, which leaves room to check the feature without one.
    void SetUp() override {
        WaterPasses::SetUp();
        renderer->AddRendererFeature(feature);
        configure->material = std::make_shared<Material>("UnderWater", "UnderWater");
        configure->WaterHeight = 3;
        configure->ClipOffset = 0.5f;
        configure->meshCount = 5;
        configure->UnderWaterShallowColor = {0, 1, 0, 1};
        configure->underWaterCausticsStrength = 0.7f;
        configure->lineColor = {1, 0, 0, 1};
    }
    std::shared_ptr<UnderWaterFeature> feature = std::make_shared<UnderWaterFeature>();
    std::shared_ptr<UnderWaterConfigure> configure = std::make_shared<UnderWaterConfigure>();
};

TEST_F(UnderWater, WithAMaterialBothPassesDrawTheStripAndTheKeywordIsOn) {
    // A leftover value of 9 is planted so that the 0 read below proves the feature resets the
    // offset when it has no configuration, and does not merely leave it alone.
    ShaderGlobals::SetFloat(Shader::PropertyToID("_UnderWaterClipOffset"), 9);
    Render({main});
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled(UnderWaterFeature::kKeyword));
    EXPECT_EQ(ShaderGlobals::GetFloat(Shader::PropertyToID("_UnderWaterClipOffset")), 0.0f);
    EXPECT_EQ(PassCount(main), 0u);

    feature->underWaterConfigure = configure;
    Render({main, other});
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled(UnderWaterFeature::kKeyword));
    // Only the main camera gets the two passes, even though both cameras are rendered in the same
    // call.
    EXPECT_EQ(PassCount(other), 0u);
    EXPECT_EQ(feature->underWaterPass()->renderPassEvent, RenderPassEvent::BeforeRenderingTransparents);
    EXPECT_EQ(feature->waterLinePass()->renderPassEvent, RenderPassEvent::AfterRenderingTransparents);
    const auto under = Commands(UnderWaterPass::kSampler, Kind::DrawMesh);
    const auto line = Commands(WaterLinePass::kSampler, Kind::DrawMesh);
    ASSERT_EQ(under.size(), 1u);
    ASSERT_EQ(line.size(), 1u);
    // Both passes draw with the same material and differ in the shader pass: 0 for the underwater
    // area, before transparents, and 1 for the water line, after them.
    EXPECT_EQ(under[0].pass, 0);
    EXPECT_EQ(line[0].pass, 1);
    EXPECT_EQ(under[0].mesh->GetVertices().size(), 10u);
    EXPECT_EQ(ShaderGlobals::GetFloat(Shader::PropertyToID("_UnderWaterHeight")), 3.0f);
    EXPECT_EQ(ShaderGlobals::GetFloat(Shader::PropertyToID("_UnderWaterClipOffset")), 0.5f);
    EXPECT_EQ(ShaderGlobals::GetFloat(Shader::PropertyToID("_UnderWaterCausticsIntensity")), 0.7f);
    EXPECT_EQ(ShaderGlobals::GetVector(Shader::PropertyToID("_LineColor")), (Vector4{1, 0, 0, 1}));
    // This colour is set on the material, while the values checked above are shader globals.
    EXPECT_EQ(configure->material->GetColor("_UnderWaterShallowColor"), (Color{0, 1, 0, 1}));

    // The strip is kept until it is asked for again.
    const auto mesh = feature->underWaterPass()->mesh();
    // Changing the column count alone has no effect on the next frame: the same mesh object is
    // still in use.
    configure->meshCount = 3;
    Render({main});
    EXPECT_EQ(feature->underWaterPass()->mesh(), mesh);
    // Only this call makes the passes build again, and the new count is picked up by the next
    // Render: 2 * 3 = 6 vertices in each of the two strips.
    feature->ReCreateMesh();
    Render({main});
    EXPECT_EQ(feature->underWaterPass()->mesh()->GetVertices().size(), 6u);
    EXPECT_EQ(feature->waterLinePass()->mesh()->GetVertices().size(), 6u);
}

TEST(UnderWaterConfigureFile, ReadsTheStoredFieldsAndRefusesBadFiles) {
    Vorex::Testing::TempFolder dir;
    UnderWaterConfigure stored;
    stored.WaterHeight = 4.5f;
    stored.meshCount = 7;
    stored.lineColor = {0.5f, 0.25f, 0, 1};
    const std::string text = JsonRecord::ToJson(stored);
    const auto good = std::filesystem::path(dir.Path()) / "under.json";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(good) << text;
    const auto read = LoadUnderWaterConfigure(good);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->WaterHeight, 4.5f);
    EXPECT_EQ(read->meshCount, 7);
    EXPECT_EQ(read->lineColor, stored.lineColor);
    // This field was never assigned in the test, so it shows that a default survives the round
    // trip.
    EXPECT_EQ(read->UnderWaterAddLightRange, 1.0f);

    // The first body is valid text cut after 20 characters, so parsing fails. The second parses
    // but holds a string where a number belongs. Both must give an empty result and one error that
    // names the file, not an exception.
    for (const auto& [name, body] : {std::pair<const char*, std::string>{"cut.json", text.substr(0, 20)},
                                     {"typed.json", R"({"meshCount":"many"})"}}) {
        const auto path = std::filesystem::path(dir.Path()) / name;
        std::ofstream(path) << body;
        LogCapture log;
        EXPECT_FALSE(LoadUnderWaterConfigure(path)) << name;
        ASSERT_EQ(log.Count(LogLevel::Error), 1u) << name;
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, name)) << name;
    }
}

// ---- water pass and depth copy ----

class WaterDraw : public WaterPasses {
protected:
    // The shader and the default pipeline are set before the feature is added, because the copy
    // pass already exists once AddFeature returns, before any frame is rendered. Setting them
    // later would come too late for it.
    void AddFeature(bool withCopyShader, bool needCopyDepth) {
        auto pipeline = std::make_shared<ScriptablePipelineAsset>("Pipeline");
        pipeline->renderers.push_back(renderer);
        if (withCopyShader)
            renderer->copyDepthShader = std::make_shared<Shader>("CopyDepth", std::vector<ShaderPass>{});
        RenderPipelineSettings::SetDefaultPipeline(pipeline);
        // The mask holds only bit 4, the value 16, and the same mask is expected in the filtering
        // of the draw.
        feature->layerMask = 1 << 4;
        feature->needCopyDepth = needCopyDepth;
        renderer->AddRendererFeature(feature);
    }
    std::shared_ptr<WaterRendererFeature> feature = std::make_shared<WaterRendererFeature>();
};

TEST_F(WaterDraw, DrawsTheWaterRenderTagInTheTransparentRangeWithTheProjectionsScaleBias) {
    AddFeature(false, true); // no copy shader: no copy pass even when asked
    // The same feature is rendered under both texture origins, so the scale-bias vector must be
    // worked out per frame and not kept from the first one.
    for (const bool flipped : {true, false}) {
        SystemInfo::SetGraphicsUVStartsAtTop(flipped);
        Render({main});
        // A count of one is the water draw alone, which confirms that the requested depth copy was
        // left out.
        EXPECT_EQ(PassCount(main), 1u);
        const auto draws = Commands(WaterPass::kProfilerTag, Kind::DrawRenderers);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].drawing.shaderPassNames, std::vector<std::string>{"WaterRender"});
        EXPECT_EQ(draws[0].drawing.sorting, SortingCriteria::CommonTransparent);
        EXPECT_EQ(draws[0].filtering.renderQueueRange, RenderQueueRange::transparent());
        EXPECT_EQ(draws[0].filtering.layerMask, 1 << 4);
        EXPECT_EQ(ShaderGlobals::GetVector(Shader::PropertyToID("_DrawObjectPassData")), (Vector4{0, 0, 0, 0}));
        EXPECT_EQ(ShaderGlobals::GetVector(Shader::PropertyToID("_ScaleBiasRt")),
                  flipped ? Vector4(-1, 1, -1, 1) : Vector4(1, 0, 1, 1))
            << flipped;
    }
}

TEST_F(WaterDraw, DepthCopyTurnsOnOnlyTheKeywordOfTheTargetsSampleCount) {
    AddFeature(true, true);
    ASSERT_TRUE(feature->copyDepthPass());
    EXPECT_FALSE(feature->copyDepthPass()->AllocateRT);
    struct Case {
        int samples;
        int on; // index into the keywords, -1 for none
    };
    // The index -1 matches no keyword, so all three must be off for 1 sample and for the
    // unsupported count of 3. The keywords are global and stay set between cases, so going from 2
    // to 4 samples also checks that keyword 0 is switched off again, and the final 3 that keyword
    // 2 is.
    for (const Case c : {Case{1, -1}, Case{2, 0}, Case{4, 1}, Case{8, 2}, Case{3, -1}}) {
        main->TargetTexture()->SetAntiAliasing(c.samples);
        Render({main});
        // The depth copy and the water draw each run once.
        ASSERT_EQ(PassCount(main), 2u);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(ShaderGlobals::IsKeywordEnabled(WaterCopyDepthPass::kMsaaKeywords[k]), k == c.on)
                << c.samples << " " << k;
        const auto draws = Commands(WaterCopyDepthPass::kSampler, Kind::DrawMesh);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(ShaderGlobals::GetTexture(Shader::PropertyToID("_CameraDepthAttachment")), main->TargetTexture());
    }
    // The copy draws into the renderer's depth texture, allocating nothing of its own.
    EXPECT_EQ(feature->copyDepthPass()->colorAttachments()[0], ScriptableRenderer::depthTexture());
    EXPECT_TRUE(Commands("Camera Setup", Kind::GetTemporaryRT).empty());
}

TEST_F(WaterDraw, AMissingCopyMaterialIsLoggedAndACleanupWithoutAListIsRefused) {
    // The pass is built by hand with a null material, outside any renderer, to reach its error
    // path directly.
    WaterCopyDepthPass pass(RenderPassEvent::BeforeRenderingTransparents, nullptr);
    LogCapture log;
    RenderingData data;
    ScriptableRenderContext ctx;
    pass.Execute(ctx, data);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Missing . WaterCopyDepthPass render pass will not execute. Check for "
                                         "missing reference in the renderer resources."));
    // After logging, Execute returns without submitting a command list.
    EXPECT_TRUE(ctx.Executed().empty());
    // Cleanup needs a command buffer to record into, so a null one raises an exception instead of
    // being ignored.
    EXPECT_THROW(pass.FrameCleanup(nullptr), std::invalid_argument);
}

// ---- ripple height ----

TEST_F(WaterPasses, RippleHeightRunsOnlyWhenSwitchedOnAndNeedsItsWaveShader) {
    auto feature = std::make_shared<RippleHeightFeature>();
    renderer->AddRendererFeature(feature);
    // The switch is static and starts off. While it is off, the feature neither runs a pass nor
    // allocates its height texture.
    ASSERT_FALSE(RippleHeightFeature::Enable);
    Render({main});
    EXPECT_EQ(PassCount(main), 0u);
    EXPECT_FALSE(feature->data()->heightRt);

    RippleHeightFeature::SetFeatureEnable(true);
    LogCapture log;
    // The missing shader is an error, but the height texture is created all the same, at the
    // camera target's size of 64 by 32.
    Render({main});
    EXPECT_TRUE(log.Has(LogLevel::Error, RippleHeightFeature::RippleHeightPass::kNoShader));
    const auto rt = feature->data()->heightRt;
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->Width(), 64);
    EXPECT_EQ(rt->Height(), 32);
    EXPECT_TRUE(rt->EnableRandomWrite());

    feature->setting->waveShader = std::make_shared<Shader>("Wave", std::vector<ShaderPass>{});
    // The trigger list is shared through a pointer, and its contents must turn up in the
    // material's vector array after the next frame.
    feature->data()->_triggers = std::make_shared<std::vector<Vector4>>(std::vector<Vector4>{{1, 2, 3, 4}});
    Render({main});
    const auto executed = Commands(RippleHeightFeature::RippleHeightPass::kProfilerTag);
    EXPECT_TRUE(executed.empty()); // run, drawing nothing
    ASSERT_EQ(context->Executed().back().name, RippleHeightFeature::RippleHeightPass::kProfilerTag);
    // The cast gives null when the last pass run is of another type, so the assertion below covers
    // both the type and the material.
    const auto* pass = dynamic_cast<RippleHeightFeature::RippleHeightPass*>(context->PassesRun().back().pass.get());
    ASSERT_TRUE(pass && pass->material());
    EXPECT_EQ(pass->material()->GetVectorArray("_RippleTriggers"), (std::vector<Vector4>{{1, 2, 3, 4}}));
    EXPECT_EQ(feature->data()->heightRt, rt); // same size: kept

    // There is one height texture for the feature, not one per camera. Rendering a camera with an
    // 8 by 8 target therefore replaces the 64 by 32 texture and releases it.
    other->SetTargetTexture(std::make_shared<RenderTexture>(8, 8, 24, RenderTextureFormat::Default));
    Render({other});
    EXPECT_EQ(rt->ReleaseCount(), 1);
    const auto resized = feature->data()->heightRt;
    // The pointer taken above keeps the texture readable after the feature has let go of it, so
    // the single release can be counted.
    feature->SetActive(false);
    EXPECT_EQ(resized->ReleaseCount(), 1);
    // The switch belongs to the class, so it would otherwise stay on after this feature is gone.
    RippleHeightFeature::SetFeatureEnable(false);
}

// ---- sea-floor depth capture ----

TEST_F(WaterPasses, DepthFetchLooksStraightDownAndReturnsTheCopiedDepthAsANewTexture) {
    // The red values are 0, 0.25, 0.5 and 0.75, a different one for each texel, so a flipped or
    // shifted copy would show up in the corners.
    auto floor = std::make_shared<Texture2D>(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            floor->SetPixel(x, y, {0.25f * static_cast<float>(x + 2 * y), 0, 0, 1});
    Camera::SetRenderAnswer(floor);
    // The two flags start out as the opposite of what is expected, so the checks fail if the copy
    // shader never ran.
    struct Seen {
        Vector3 position, forward;
        bool orthographic = false, hdr = true;
        float size = 0, nearClip = 0, farClip = 0;
        std::int32_t mask = 0;
    } seen;
    // The copy shader halves the depth; it also reads the capture camera while it exists.
    auto shader = std::make_shared<Shader>(
        "CopyDepth", std::vector<ShaderPass>{[&seen](const Texture2D& s, Texture2D& t, const Material&) {
            // The camera can be inspected only from inside the copy, as this is the point where
            // its settings are final and it still exists. The result goes into a local captured by
            // reference, which is sound because the copy runs before GetDepth returns.
            const auto camera = SceneObject::Find(DepthFetch::kCameraName)->GetComponent<Camera>();
            seen = {camera->GetTransform()->GetPosition(),
                    camera->GetTransform()->Forward(),
                    camera->Orthographic(),
                    camera->allowHDR,
                    camera->OrthographicSize(),
                    camera->NearClipPlane(),
                    camera->FarClipPlane(),
                    camera->CullingMask()};
            for (int y = 0; y < t.Height(); ++y)
                for (int x = 0; x < t.Width(); ++x)
                    t.SetPixel(x, y, {s.GetPixel(x, y).r * 0.5f, 0, 0, 1});
        }});
    // The count is taken before the capture, and finding it unchanged afterwards means that every
    // temporary texture was given back.
    const int pooled = RenderTexture::TemporaryCount();
    const auto depth = DepthFetch::GetDepth({3, 1, 4}, 50, 120, 30, shader);
    ASSERT_TRUE(depth);
    EXPECT_EQ(depth->Width(), 1024);
    EXPECT_EQ(depth->Height(), 1024);
    EXPECT_EQ(depth->Format(), TextureFormat::R16);
    EXPECT_FALSE(depth->HasMipChain());
    // The far corner holds 0.75 in the source and the shader halves it, giving 0.375. The near
    // corner stays at 0.
    EXPECT_FLOAT_EQ(depth->GetPixel(1023, 1023).r, 0.375f);
    EXPECT_FLOAT_EQ(depth->GetPixel(0, 0).r, 0.0f);
    // The height argument is added to the given position: 1 + 50 = 51, with x and z unchanged.
    EXPECT_EQ(seen.position, (Vector3{3, 51, 4}));
    EXPECT_NEAR(seen.forward.y, -1, 1e-6f);
    EXPECT_TRUE(seen.orthographic);
    EXPECT_FALSE(seen.hdr);
    EXPECT_EQ(seen.size, 120);
    EXPECT_FLOAT_EQ(seen.nearClip, 0.1f);
    EXPECT_EQ(seen.farClip, 30);
    const int layer = LayerMask::NameToLayer(DepthFetch::kLayer);
    // A layer name that is not defined gives a negative index. Shifting by it would be undefined,
    // so the mask expected then is 0.
    EXPECT_EQ(seen.mask, layer < 0 ? 0 : 1 << layer);
    EXPECT_EQ(RenderTexture::TemporaryCount(), pooled);
    // During play the capture camera goes at the end of the frame; outside play at once.
    const auto camera = SceneObject::Find(DepthFetch::kCameraName);
    // The pointer is held across the step, since a destroyed object can no longer be looked up by
    // name.
    ASSERT_TRUE(camera);
    engine->Step(0.02f);
    EXPECT_TRUE(camera->IsDestroyed());
    Application::SetPlaying(false);
    // Outside play no frame end follows to collect the camera, so it must be gone as soon as the
    // call returns.
    DepthFetch::GetDepth({}, 1, 1, 1, shader);
    EXPECT_FALSE(SceneObject::Find(DepthFetch::kCameraName));
}

} // namespace
} // namespace WaterSystem::Testing
