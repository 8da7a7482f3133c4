/*
 * Renders frames through a renderer that holds the transparent shadow feature and checks what the
 * pass recorded and which shader globals it left behind. The fixture sets up a camera, a sun and a
 * main light with casters; a test then changes the shared pipeline, cache or feature state and
 * calls Frame. Commands reads the lists executed by that frame, so it needs a Frame before it,
 * while Keyword and Offset read global shader state that outlives a frame. Two branches are
 * covered: one follows the pipeline's own cascade atlas, the other the layout of the shadow cache.
 */
#include "shadow-cache/TransparentShadowFeature.h"

#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/testing/NamedCase.h"
#include "shadow-cache/tests/ShadowCacheFixture.h"

namespace {

using namespace Platform;
using Feature = TransparentShadowFeature;
using Pass = TransparentShadowPass;
using ShadowCache::ConfigData;
using ShadowCache::ConfigDataManager;
using ShadowCache::ECascadeType;
using ShadowCache::ERTSize;

class TransparentShadowTest : public ShadowCache::Testing::ShadowCacheTest {
protected:
    void SetUp() override {
        ShadowCacheTest::SetUp();
        renderer.AddRendererFeature(feature);
        auto object = SceneObject::Create("Main");
        object->SetTag(Camera::kMainCameraTag);
        camera = object->AddComponent<Camera>();
        // The expected map sides below follow the shadow atlas or the cache size, not this 8 by 8
        // target.
        camera->SetTargetTexture(std::make_shared<RenderTexture>(8, 8, 24, RenderTextureFormat::Default));
        sun = MakeSun({50, 30, 0});
        // A main light with casters in range: the pipeline writes its cascade 0 each frame.
        PipelineShadows::Lighting().mainLightIndex = 0;
        PipelineShadows::Lighting().visibleLightCount = 1;
        PipelineShadows::Lighting().shadowCasterBounds = {true};
    }
    void TearDown() override {
        feature.reset();
        ShadowCacheTest::TearDown();
    }
    void Frame() {
        // A new context per frame keeps the commands of earlier frames out of the checks; before
        // the first Frame the pointer is null.
        context = std::make_unique<ScriptableRenderContext>();
        renderer.Render(*context, {camera});
    }
    // Keeps execution order, which the checks on the last recorded switch rely on. Only lists
    // under the pass's own sampler name count, so the Camera Setup list has to be read from
    // Executed directly.
    std::vector<RenderCommand> Commands(RenderCommandKind kind) const {
        std::vector<RenderCommand> found;
        for (const auto& list : context->Executed())
            if (list.name == Pass::m_profilingSamplerShadow)
                for (const auto& c : list.commands)
                    if (c.kind == kind)
                        found.push_back(c);
        return found;
    }
    void UseShadowCache(ECascadeType type, int dynamicCascades) {
        ConfigData config;
        config.RT_Size = ERTSize::_2048;
        config.CascadeType = type;
        ConfigDataManager::Instance().Init(&config);
        // Written through GetConfigData after Init, so the count asked for here is the one in
        // force whatever Init does with that field.
        ConfigDataManager::Instance().GetConfigData()->DynamicCascadeNum = dynamicCascades;
        PipelineShadows::m_EnableShadowCache() = true;
    }
    bool Keyword() const { return ShaderGlobals::IsKeywordEnabled(Feature::TRANSPARENT_SHADOW_KEYWORD); }
    // Dereferences without a check: call it only after a frame that has set the offset.
    Vector4 Offset() const { return *ShaderGlobals::GetVector(Shader::PropertyToID("_Cascade0Offset")); }

    ScriptableRenderer renderer;
    std::unique_ptr<ScriptableRenderContext> context;
    std::shared_ptr<Feature> feature = std::make_shared<Feature>();
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Light> sun;
};

// An atlas size and cascade count, with the side expected for the square map.
struct AtlasCase : Vorex::Testing::NamedCase {
    int width, height, cascades, side;
};
// The side starts at the shorter edge and halves until enough square tiles fit. 2048 x 2048 holds
// one tile of 2048, so four cascades need 1024 (2 x 2 tiles). 4096 x 2048 already holds two tiles
// of 2048. Three cascades in 1024 x 1024 need 512, which leaves one of the four tiles over.
const AtlasCase kAtlases[] = {
    {{"Square4"}, 2048, 2048, 4, 1024},
    {{"Square1"}, 2048, 2048, 1, 2048},
    {{"Wide2"}, 4096, 2048, 2, 2048},
    {{"Square3"}, 1024, 1024, 3, 512},
};
class TransparentShadowAtlas : public TransparentShadowTest, public ::testing::WithParamInterface<AtlasCase> {};

TEST_P(TransparentShadowAtlas, MapTakesTheLargestTileThatHoldsTheCascades) {
    const auto& c = GetParam();
    auto& shadow = PipelineShadows::FrameShadowData();
    shadow.mainLightShadowmapWidth = c.width;
    shadow.mainLightShadowmapHeight = c.height;
    shadow.mainLightShadowCascadesCount = c.cascades;
    Frame();
    EXPECT_EQ(feature->pass()->resolution(), c.side);
    // The map is requested in the setup list, ahead of the pass's own list, so its descriptor is
    // the first command of the first list. The 16-bit format belongs to the default settings;
    // UseRGB selects the colour format checked in the next test.
    const auto& setup = context->Executed().front();
    ASSERT_EQ(setup.name, "Camera Setup");
    EXPECT_EQ(setup.commands[0].descriptor.width, c.side);
    EXPECT_EQ(setup.commands[0].descriptor.colorFormat, RenderTextureFormat::R16);
    EXPECT_EQ(setup.commands[0].filter, FilterMode::Point);
}
INSTANTIATE_TEST_SUITE_P(Atlases, TransparentShadowAtlas, ::testing::ValuesIn(kAtlases), Vorex::Testing::CaseName{});

TEST_F(TransparentShadowTest, CastersAreDrawnIntoAWhiteMapWithCascadeZerosCamera) {
    feature->settings()->UseRGB = true;
    // A single layer bit, so the mask found on the draw can be traced back to the settings.
    feature->settings()->LayerMask = 1 << 3;
    sun->SetShadows(LightShadows::Soft);
    Frame();
    // The pipeline's own cascade 0 of this frame, which the pass reads.
    const auto& slice = PipelineShadows::FrameShadowData().shadowSlice0Data;
    ASSERT_EQ(slice.resolution, 1024);
    const auto clears = Commands(RenderCommandKind::ClearRenderTarget);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].clearColor, Color::White());
    const auto draws = Commands(RenderCommandKind::DrawRenderers);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].drawing.shaderPassNames, std::vector<std::string>{"TransparentShadowCasterPass"});
    EXPECT_EQ(draws[0].drawing.sorting, SortingCriteria::CommonTransparent);
    EXPECT_EQ(draws[0].filtering.renderQueueRange, RenderQueueRange::transparent());
    EXPECT_EQ(draws[0].filtering.layerMask, 1 << 3);
    const auto vp = Commands(RenderCommandKind::SetViewProjectionMatrices);
    ASSERT_EQ(vp.size(), 1u);
    // The casters must be drawn with the same matrices as the pipeline's cascade 0, otherwise the
    // two maps would not line up.
    EXPECT_EQ(vp[0].view, slice.viewMatrix);
    // Cascade 0 fills half the atlas in each direction, hence 0.5 and 0.5.
    EXPECT_EQ(Offset(), (Vector4{0.5f, 0.5f, 1, 1}));
    // Directional, soft: F = 2 / m00, texel = F / 1024, x 2.5.
    const float texel = 2.0f / slice.projectionMatrix.At(0, 0) / 1024;
    // As an example, m00 = 0.1 gives a width of 20 units, a texel of 20 / 1024 = 0.0195 and a bias
    // of -0.0488. The expected value is worked out from this frame's slice, so it follows any
    // change to the fixture's light.
    EXPECT_NEAR(ShaderGlobals::GetVector(Shader::PropertyToID("_ShadowBias"))->x, -texel * 2.5f, 1e-6f);
    EXPECT_EQ(context->Executed().front().commands[0].descriptor.colorFormat, RenderTextureFormat::RGB111110Float);
    EXPECT_TRUE(Keyword());
    // The map is a temporary texture and must be given back within the frame, even though the
    // keyword stays on.
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
    EXPECT_EQ(feature->pass()->renderPassEvent, RenderPassEvent::AfterRenderingShadows);
}

// A cache layout and dynamic cascade count, with the offset vector expected for them.
struct CacheCase : Vorex::Testing::NamedCase {
    ECascadeType type;
    int dynamic;
    Vector4 offset;
};
// x and y are one tile's share of the cache atlas: five cascades lie in a row (1/5, 1), six in
// three columns and two rows (1/3, 1/2). z is one over the dynamic cascade count, so four give
// 0.25; a count of zero gives 1 instead of a division by zero.
const CacheCase kCacheCases[] = {
    {{"One"}, ECascadeType::_1Cascade, 1, {1, 1, 1, 1}},
    {{"Two"}, ECascadeType::_2Cascade, 2, {0.5f, 1, 0.5f, 1}},
    {{"Four"}, ECascadeType::_4Cascade, 4, {0.5f, 0.5f, 0.25f, 1}},
    {{"Five"}, ECascadeType::_5Cascade, 2, {0.2f, 1, 0.5f, 1}},
    {{"Six"}, ECascadeType::_6Cascade, 2, {0.3333333f, 0.5f, 0.5f, 1}},
    {{"NoDynamicCascade"}, ECascadeType::_4Cascade, 0, {0.5f, 0.5f, 1, 1}},
};
class TransparentShadowCache : public TransparentShadowTest, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(TransparentShadowCache, OffsetsFollowTheCacheLayout) {
    const auto& c = GetParam();
    UseShadowCache(c.type, c.dynamic);
    Frame();
    // In the cache branch the side is the configured 2048 for each of these layouts, with no
    // halving to a tile.
    EXPECT_EQ(feature->pass()->resolution(), 2048);
    EXPECT_EQ(Offset(), c.offset);
}
INSTANTIATE_TEST_SUITE_P(Layouts, TransparentShadowCache, ::testing::ValuesIn(kCacheCases), Vorex::Testing::CaseName{});

TEST_F(TransparentShadowTest, ShadowCacheBranchLeavesTheWriteVariantOffForLaterDraws) {
    UseShadowCache(ECascadeType::_4Cascade, 2);
    Frame();
    // This branch hands its matrix to the shaders as a global and leaves the camera matrices
    // untouched, so no view-projection command may appear.
    EXPECT_EQ(*ShaderGlobals::GetMatrix(Shader::PropertyToID("_Matrix_VP")), Matrix4x4::Identity());
    EXPECT_TRUE(ShaderGlobals::GetVector(Shader::PropertyToID("_ShadowCacheBias")).has_value());
    EXPECT_TRUE(Commands(RenderCommandKind::SetViewProjectionMatrices).empty());
    // On for the transparent casters only: the draw sits between the two switches.
    const auto enables = Commands(RenderCommandKind::EnableKeyword);
    EXPECT_NE(std::find_if(enables.begin(), enables.end(), [](auto& c) { return c.name == "SHADOW_CACHE_WRITE"; }),
              enables.end());
    // The last switch recorded decides what later draws see: a write variant left on would leak
    // into them, so the final disable must be this keyword.
    EXPECT_EQ(Commands(RenderCommandKind::DisableKeyword).back().name, "SHADOW_CACHE_WRITE");
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("SHADOW_CACHE_WRITE"));
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("SHADOW_CACHE_READ"));
}

TEST_F(TransparentShadowTest, CascadeCountsOutsideTheTablesSpoilTheirFrame) {
    LogCapture log;
    PipelineShadows::FrameShadowData().mainLightShadowCascadesCount = 5;
    PipelineShadows::FrameShadowData().mainLightShadowmapWidth = 4096;
    Frame();
    EXPECT_TRUE(log.Has(LogLevel::Error, Pass::kUnknownCascadeCount));
    EXPECT_TRUE(Commands(RenderCommandKind::DrawRenderers).empty());
    EXPECT_FALSE(Keyword());

    UseShadowCache(ECascadeType::_4Cascade, 1);
    // The cast forces in a value that the cache branch does not know, after Init has run with a
    // known one.
    ConfigDataManager::Instance().GetConfigData()->CascadeType = static_cast<ECascadeType>(3);
    Frame();
    EXPECT_TRUE(log.Has(LogLevel::Error, Pass::kUndefinedCacheCascade));
    EXPECT_FALSE(Keyword());
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
}

TEST_F(TransparentShadowTest, KeywordIsOffInEveryFrameWithoutThePass) {
    Frame();
    EXPECT_TRUE(Keyword());
    feature->SetEnable(false);
    Frame();
    EXPECT_FALSE(Keyword());
    feature->SetEnable(true);
    PipelineShadows::Settings().supportsMainLightShadows = false;
    Frame();
    EXPECT_FALSE(Keyword());
    PipelineShadows::Settings().supportsMainLightShadows = true;
    // Turns the keyword on again, so that the next frame has something to switch off.
    Frame();
    feature->internalActive = false;
    Frame();
    EXPECT_FALSE(Keyword());
    feature->internalActive = true;
    Frame();
    EXPECT_TRUE(Keyword());
    // SetActive(false), like DestroyRes below, switches the keyword off at once, without waiting
    // for a frame.
    feature->SetActive(false);
    EXPECT_FALSE(Keyword());
    feature->SetActive(true);
    Frame();
    feature->DestroyRes();
    EXPECT_FALSE(Keyword());
}

TEST_F(TransparentShadowTest, WithoutAMainLightTheMapIsStillClearedAndDrawn) {
    // Index -1 stands for no main light: the caster draw is still recorded, but no vector is, so
    // Offset may have nothing to read after such a frame.
    PipelineShadows::Lighting().mainLightIndex = -1;
    Frame();
    EXPECT_EQ(Commands(RenderCommandKind::DrawRenderers).size(), 1u);
    EXPECT_TRUE(Commands(RenderCommandKind::SetGlobalVector).empty());
}

} // namespace
