/*
 * Checks the volumetric fog by rendering frames and reading the recorded commands, the shader
 * globals and the record kept for each camera. A frame draws the fog into a reduced target,
 * filters it, possibly against the previous result, and composes it over the camera's colour. The
 * record holds two history textures used in turn, a depth copy and a frame count, so many tests
 * need two or more frames before history or depth clamping can appear. The last test covers the
 * height capture, which works without the fog pass.
 */
#include "rendering/effects/VolumetricFogFeature.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/GL.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/testing/NamedCase.h"
#include "rendering/effects/GTAORenderFeature.h"
#include "rendering/effects/tests/EffectsFixture.h"
#include "rendering/effects/tests/GlmReference.h"

namespace {

using namespace Platform;
using Elvora::EFilterMode;
using Elvora::VolumetricFogFeature;
using Elvora::VolumetricFogPass;
using FogData = VolumetricFogPass::FogCameraData;

using Elvora::Testing::ExpectNear;
using Elvora::Testing::ToGlm;

// The main camera has a 20 x 10 target, from which the expected texture sizes follow. The three
// shaders are set here because the pass draws nothing when one cannot be found.
class FogTest : public Elvora::Testing::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        feature->settings.filterShader = KeepShader(VolumetricFogFeature::kFilterShader, 1);
        feature->settings.composeShader = KeepShader(VolumetricFogFeature::kComposeShader, 1);
        feature->settings.copyDepthShader = KeepShader(VolumetricFogFeature::kCopyDepthShader, 1);
        renderer->AddRendererFeature(feature);
        main = MakeCamera("Main", true, 20, 10);
    }
    void TearDown() override {
        // Released first, so that the feature and its camera records do not outlive what the base
        // tears down.
        feature.reset();
        EffectsFixture::TearDown();
    }

    const FogData* Record(const std::shared_ptr<Camera>& camera) const {
        // Records are keyed by the camera's address; the result is null for a camera that has
        // none, which the tests use to see that a record was dropped.
        return feature->pass()->perCameraData().Find(camera.get());
    }
    // The filter step's blit of this frame (the material as it was recorded).
    std::shared_ptr<const Material> FilterMaterial() const {
        // The pass records other material blits too, such as the compose step, so the shader name
        // picks the right one. The first match is returned, and null means the filter step was not
        // recorded.
        for (const auto& c : OfKind(CommandsOf(VolumetricFogPass::_profilingSampler), RenderCommandKind::MaterialBlit))
            if (c.material->GetShaderName() == VolumetricFogFeature::kFilterShader)
                return c.material;
        return nullptr;
    }
    // A global shared by the cameras, so it holds what the last one rendered has set.
    Vector4 FogParam() const { return *ShaderGlobals::GetVector(Shader::PropertyToID("_FogParam")); }

    std::shared_ptr<VolumetricFogFeature> feature = std::make_shared<VolumetricFogFeature>();
    std::shared_ptr<Camera> main;
};

TEST_F(FogTest, JitterFollowsTheRadicalInverseAndFrameCount) {
    feature->settings.jitterScale = 0.5f;
    // The radical inverse in base 2 mirrors the binary digits of the index behind the point: 1
    // gives 0.5, 2 gives 0.25, 3 (binary 11) gives 0.75 and 4 gives 0.125. The index is the frame
    // count before it is raised, so the first frame has no jitter, and the fourth gets 0.75 * 0.5
    // = 0.375.
    const float halton[] = {0, 0.5f, 0.25f, 0.75f, 0.125f};
    for (int k = 0; k < 5; ++k) {
        Frame({main});
        EXPECT_FLOAT_EQ(FogParam().x, halton[k] * 0.5f) << k;
        EXPECT_EQ(FogParam().y, 8);
        EXPECT_EQ(FogParam().w, static_cast<float>(k + 1));
    }
    // 6 is 110 in binary, mirrored to 0.011, that is 0.25 + 0.125.
    EXPECT_EQ(VolumetricFogPass::Halton(6), 0.375f);
}

TEST_F(FogTest, EveryCameraGetsFogComposedOverItsColour) {
    auto other = MakeCamera("Other");
    Frame({main, other});
    EXPECT_EQ(PassCount<VolumetricFogPass>(main), 1);
    EXPECT_EQ(PassCount<VolumetricFogPass>(other), 1);
    ASSERT_NE(Record(other), nullptr);
    // Reduced at 0.6: 20 x 10 -> 12 x 6.
    const auto takes = OfKind(CommandsOf("Camera Setup"), RenderCommandKind::GetTemporaryRT);
    ASSERT_FALSE(takes.empty());
    EXPECT_EQ(takes[0].descriptor.width, 12);
    EXPECT_EQ(takes[0].descriptor.height, 6);
    EXPECT_EQ(takes[0].filter, FilterMode::Point);
    EXPECT_EQ(Record(main)->rts[0]->Format(), RenderTextureFormat::ARGBHalf);
    // The depth copy keeps the full width of the camera, 20, while the fog itself is reduced to
    // 12.
    EXPECT_EQ(Record(main)->lastDepth->Width(), 20);
    EXPECT_EQ(Record(main)->lastDepth->Format(), RenderTextureFormat::Depth);
    const auto draws = OfKind(CommandsOf(VolumetricFogPass::_profilingSampler), RenderCommandKind::DrawRenderers);
    // One draw for each of the two cameras.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].drawing.shaderPassNames, std::vector<std::string>{"VolumetricFog"});
    EXPECT_EQ(draws[0].filtering.renderQueueRange, RenderQueueRange::transparent());
    const auto blits = OfKind(CommandsOf(VolumetricFogPass::_profilingSampler), RenderCommandKind::MaterialBlit);
    // The other camera is rendered second, so the last blit is its compose step and must end in
    // its own target.
    EXPECT_EQ(blits.back().target, other->TargetTexture());
    // Two cameras, each with two history entries... only the current one is made yet, plus the depth copy.
    EXPECT_EQ(RenderTexture::TemporaryCount(), 4);
}

TEST_F(FogTest, HistoryBlendsFromTheSecondTemporalFrameReprojected) {
    main->GetTransform()->SetPosition({1, 2, 3});
    Frame({main});
    // Without a previous result the blend weight is 0, and there is no depth copy to clamp
    // against.
    EXPECT_EQ(FilterMaterial()->GetVector("_TemporalFilterParam"), (Vector4{0, 0, 0, 0}));
    EXPECT_FALSE(FilterMaterial()->IsKeywordEnabled("_DepthClamp"));
    // Taken before the camera moves, because the second frame needs the matrix under which the
    // history was drawn.
    const Matrix4x4 first = GL::GetGPUProjectionMatrix(main->ProjectionMatrix(), false) * main->WorldToCameraMatrix();
    const auto firstRt = Record(main)->rts[0];

    main->GetTransform()->SetPosition({2, 2, 5});
    main->GetTransform()->SetRotation(Quaternion::AngleAxis(20, {0, 1, 0}));
    Frame({main});
    const auto filter = FilterMaterial();
    // The last three numbers are the camera's position in the previous frame, (1, 2, 3), not its
    // present one.
    EXPECT_EQ(filter->GetVector("_TemporalFilterParam"), (Vector4{0.91f, 1, 2, 3}));
    // The first frame wrote entry 0; the second reads it and writes entry 1, so a texture is never
    // source and target at once.
    EXPECT_EQ(filter->GetTexture("_HistoryFogTexture"), firstRt);
    EXPECT_TRUE(filter->IsKeywordEnabled("_DepthClamp"));
    EXPECT_FALSE(filter->IsKeywordEnabled("_DepthClamp_Neighbor"));
    const Matrix4x4 second = GL::GetGPUProjectionMatrix(main->ProjectionMatrix(), false) * main->WorldToCameraMatrix();
    // Read from right to left: the inverse takes present clip space back to the world, and the
    // first matrix takes that into the clip space of the previous frame.
    const glm::mat4 expected = ToGlm(first) * glm::inverse(ToGlm(second));
    ExpectNear(ToGlm(filter->GetMatrix("_ClipToLastClip")), expected, 1e-4f);
    ExpectNear(ToGlm(*ShaderGlobals::GetMatrix(Shader::PropertyToID("_MyInvViewProjMatrix"))),
               glm::inverse(ToGlm(second)), 1e-4f);
    // The index flips after each temporal frame, 0 to 1 to 0, and names the entry to be written
    // next.
    EXPECT_EQ(Record(main)->curRtIndex, 0);
}

TEST_F(FogTest, WithoutTheTemporalFilterNothingIsCarriedOver) {
    feature->settings.temporalFilter = false;
    // Three frames, since a history kept by mistake would show from the second one on. With the
    // filter off, the jitter value is fixed at 1, the frame count stays 0 and the index does not
    // flip.
    for (int k = 0; k < 3; ++k) {
        Frame({main});
        EXPECT_EQ(FogParam().x, 1);
        EXPECT_EQ(FogParam().w, 0);
        EXPECT_EQ(FilterMaterial()->GetVector("_TemporalFilterParam"), (Vector4{0, 0, 0, 0}));
        EXPECT_EQ(Record(main)->curRtIndex, 0);
        EXPECT_FALSE(Record(main)->hasLastColor);
        EXPECT_FALSE(Record(main)->hasLastDepth);
    }
}

struct FilterCase : Vorex::Testing::NamedCase {
    bool spatialFilter;
    EFilterMode mode;
    const char* on; // null: all three off
};
// Point filtering has no keyword of its own, so it expects the same as a disabled spatial filter.
const FilterCase kFilterCases[] = {
    {{"Gaussian"}, true, EFilterMode::Gaussian, "_FilterMode_Gaussian"},
    {{"Bilateral"}, true, EFilterMode::Bilateral, "_FilterMode_Bilateral"},
    {{"Box"}, true, EFilterMode::Box4X4, "_FilterMode_Box4x4"},
    {{"Point"}, true, EFilterMode::Point, nullptr},
    {{"SpatialOff"}, false, EFilterMode::Gaussian, nullptr},
};

class FogFilterKeywords : public FogTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FogFilterKeywords, AtMostOneIsOn) {
    const auto& c = GetParam();
    feature->settings.spatialFilter = c.spatialFilter;
    feature->settings.spatialFilterMode = c.mode;
    Frame({main});
    // Each keyword is checked, not just the expected one, so one left on beside it is caught. The
    // null test comes first because comparing a string with a null pointer is undefined.
    for (const char* k : {"_FilterMode_Gaussian", "_FilterMode_Bilateral", "_FilterMode_Box4x4"})
        EXPECT_EQ(FilterMaterial()->IsKeywordEnabled(k), c.on && std::string(k) == c.on) << k;
    // Follows the spatial filter switch and not the mode, so it is on for Point although no mode
    // keyword is.
    EXPECT_EQ(ShaderGlobals::IsKeywordEnabled("_NoiseEnable"), c.spatialFilter);
}
INSTANTIATE_TEST_SUITE_P(Modes, FogFilterKeywords, ::testing::ValuesIn(kFilterCases), Vorex::Testing::CaseName{});

struct ClampCase : Vorex::Testing::NamedCase {
    bool enable;
    bool spread;
    bool clamp, neighbor;
};
// The two keywords exclude each other: spread replaces the plain clamp with the neighbour one. In
// the last row spread is set but has no effect, as the clamp is disabled.
const ClampCase kClampCases[] = {
    {{"Plain"}, true, false, true, false},
    {{"Spread"}, true, true, false, true},
    {{"Off"}, false, true, false, false},
};
class FogDepthClamp : public FogTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(FogDepthClamp, KeywordsOnTheSecondFrame) {
    const auto& c = GetParam();
    feature->settings.depthClampEnable = c.enable;
    feature->settings.depthClampSpread = c.spread;
    // The first frame only makes the depth copy; the second is the first that can clamp against
    // it.
    Frame({main});
    Frame({main});
    EXPECT_EQ(FilterMaterial()->IsKeywordEnabled("_DepthClamp"), c.clamp);
    EXPECT_EQ(FilterMaterial()->IsKeywordEnabled("_DepthClamp_Neighbor"), c.neighbor);
    // The depth copy is kept just when clamping is enabled.
    EXPECT_EQ(Record(main)->hasLastDepth, c.enable);
    if (c.enable) {
        EXPECT_EQ(FilterMaterial()->GetVector("_DepthClampParam"), (Vector4{0.2f, 2, 30, 0}));
    }
}
INSTANTIATE_TEST_SUITE_P(Settings, FogDepthClamp, ::testing::ValuesIn(kClampCases), Vorex::Testing::CaseName{});

TEST_F(FogTest, AResizeRecreatesTheDepthCopyAndTheCurrentEntry) {
    // Two frames fill both history entries at width 12 and bring the index back to 0, so the frame
    // after the resize writes entry 0.
    Frame({main});
    Frame({main});
    const auto oldDepth = Record(main)->lastDepth;
    main->SetTargetTexture(std::make_shared<RenderTexture>(40, 20, 24, RenderTextureFormat::Default));
    Frame({main});
    const auto* record = Record(main);
    EXPECT_NE(record->lastDepth, oldDepth);
    EXPECT_EQ(record->lastDepth->Width(), 40);
    // No clamp against a depth copy of another size; the entry drawn this frame has the new size.
    EXPECT_FALSE(FilterMaterial()->IsKeywordEnabled("_DepthClamp"));
    // 40 * 0.6 = 24 for the entry just written. Entry 1 still has 12, because an entry is remade
    // only when its turn to be written comes.
    EXPECT_EQ(record->rts[0]->Width(), 24);
    EXPECT_EQ(record->rts[1]->Width(), 12);
}

TEST_F(FogTest, CameraRecordsGoWithTheirCameraForEveryFeatureOnIt) {
    auto gtao = std::make_shared<Elvota::GTAO::GTAORenderFeature>();
    gtao->settings().s = KeepShader("GTAO", 5);
    renderer->AddRendererFeature(gtao);
    auto other = MakeCamera("Other");
    Frame({main, other});
    Frame({main, other});
    ASSERT_NE(gtao->pass()->perCameraData().Find(main.get()), nullptr);
    // Deactivating the camera must drop its record in both features, while the other camera keeps
    // its own.
    main->GetSceneObject()->SetActive(false);
    EXPECT_EQ(Record(main), nullptr);
    EXPECT_EQ(gtao->pass()->perCameraData().Find(main.get()), nullptr);
    EXPECT_NE(Record(other), nullptr);

    main->GetSceneObject()->SetActive(true);
    Frame({main});
    EXPECT_EQ(FogParam().w, 1); // starts afresh
    // The GTAO feature goes with its last owners, but the fixture still holds the fog feature,
    // which accounts for the one callback that remains.
    gtao.reset();
    renderer.reset(); // features gone: no helper keeps a callback into them
    EXPECT_EQ(main->GetComponent<CameraEventHelper>()->CallbackCount(), 1);
    // Destroying the fog feature removes its callback and returns the textures of the records
    // still left, the other camera's included.
    feature.reset();
    EXPECT_EQ(main->GetComponent<CameraEventHelper>()->CallbackCount(), 0);
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
}

TEST_F(FogTest, AMissingShaderIsLoggedAndDrawsNothing) {
    feature->settings.composeShader = nullptr;
    LogCapture log;
    Frame({main});
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        std::string(VolumetricFogPass::kMissingShader) + VolumetricFogFeature::kComposeShader));
    // One shader that cannot be found stops the whole pass before it records a command or takes a
    // texture, even though the other two are set.
    EXPECT_TRUE(CommandsOf(VolumetricFogPass::_profilingSampler).empty());
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
    // Registered later, it is found by name.
    Shader::Register(VolumetricFogFeature::kComposeShader);
    // The setting is still null here, so the shader can only come from the lookup by name.
    Frame({main});
    EXPECT_FALSE(OfKind(CommandsOf(VolumetricFogPass::_profilingSampler), RenderCommandKind::MaterialBlit).empty());
}

TEST_F(FogTest, AnUnknownFilterModeSpoilsOnlyItsFrame) {
    LogCapture log;
    // A value outside the enum makes the pass throw. The frame logs the exception and records no
    // blit, and the unchanged count after the next frame shows that the feature has recovered.
    feature->settings.spatialFilterMode = static_cast<EFilterMode>(9);
    Frame({main});
    EXPECT_EQ(log.Count(LogLevel::Exception), 1u);
    EXPECT_TRUE(OfKind(CommandsOf(VolumetricFogPass::_profilingSampler), RenderCommandKind::MaterialBlit).empty());
    feature->settings.spatialFilterMode = EFilterMode::Point;
    Frame({main});
    EXPECT_EQ(log.Count(LogLevel::Exception), 1u);
    EXPECT_NE(FilterMaterial(), nullptr);
}

TEST_F(FogTest, HeightCaptureRendersCopiesBlursAndReadsBack) {
    // The scene's answer: depth 0.5 everywhere; copy takes red, each blur pass adds 0.1.
    auto answer = std::make_shared<Texture2D>(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            answer->SetPixel(x, y, {0.5f, 0, 0, 1});
    Camera::SetRenderAnswer(answer);
    auto copy = [](const Texture2D& s, Texture2D& t, const Material&) {
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x)
                t.SetPixel(x, y, {s.GetPixel(x, y).r, 0, 0, 1});
    };
    auto add = [](const Texture2D& s, Texture2D& t, const Material&) {
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x)
                t.SetPixel(x, y, {s.GetPixel(x, y).r + 0.1f, 0, 0, 1});
    };
    auto shader = std::make_shared<Shader>("HeightCopy", std::vector<ShaderPass>{copy, add, add});
    // As a shader is passed in, the name in the last argument plays no part.
    auto height = Elvora::HeightTexFetch::GetDepth({0, 50, 0}, 64, 100, 2, -1, 4, shader, "unused");
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(height->Width(), 4);
    EXPECT_EQ(height->Format(), TextureFormat::RGBAFloat);
    EXPECT_FALSE(height->HasMipChain());
    // The copy gives 0.5, and two rounds of the two blur passes add 4 * 0.1, which makes 0.9.
    EXPECT_NEAR(height->GetPixel(3, 3).r, 0.9f, 1e-5f);
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
    // The capture camera is removed only when the engine steps, so the search by name has to come
    // after this; the temporary textures are already back before it.
    engine->Step(0.02f);
    EXPECT_EQ(SceneObject::Find(Elvora::HeightTexFetch::kCameraName), nullptr);
}

} // namespace
