// Blurred and frozen backgrounds: the capture pass in every camera's frame, the blur layer's recorded passes
// and its pixels against a blur computed here, its shader from a real bundle (and the shaders that do not load),
// the shared material, and the frozen background's requests with its copy checked by ImageMagick.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "client/ui/panels/GlassBlurRenderPass.h"
#include "client/ui/panels/GlassBlurRenderPassFeature.h"
#include "client/ui/panels/UIBlurLayer.h"
#include "client/ui/panels/UIStaticBg.h"
#include "framework/asset/bundle/AssetBundleLoader.h"
#include "framework/asset/catalogue/tests/CatalogueFixture.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/bundles/AssetFormat.h"
#include "platform/bundles/BundleFormat.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/render/BlurShader.h"
#include "platform/render/Camera.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/Material.h"
#include "platform/testing/Files.h"
#include "platform/testing/ImageTools.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/TempFolder.h"
#include "platform/ui/Graphic.h"
#include "tools/content-builder/BundleBuilder.h"

namespace Vorex::Client::UI {
namespace {

using Framework::UI::UIBlurLayer;
using Platform::Color;
using Platform::RenderCommandKind;
using Platform::RenderTexture;

// Plain doubles, row-major from the bottom, one channel per pixel (the test patterns are grey).
struct Grey {
    int w = 0;
    int h = 0;
    // Holds w * h values; pixel (x, y) is at y * w + x, so code that appends has to run through x
    // inside y.
    std::vector<double> v;
    // There is no bounds check, so callers clamp their coordinates first.
    double At(int x, int y) const { return v[static_cast<std::size_t>(y * w + x)]; }
};

// A pattern with sharp edges and gradients, so a wrong offset or axis shows in many pixels.
double Pattern(int x, int y) {
    // Integer division makes cells three pixels wide and two high. Pattern(1, 1) is in a bright
    // cell and gives 0.803, while Pattern(1, 2) is in a dark one and gives 0.105. The slopes
    // differ between x and y, so swapped axes change the values too.
    return ((x / 3 + y / 2) % 2 == 0 ? 0.8 : 0.1) + 0.001 * x + 0.002 * y;
}

void Fill(RenderTexture& texture) {
    for (int y = 0; y < texture.Height(); ++y)
        for (int x = 0; x < texture.Width(); ++x) {
            // The same value goes into all three colour channels, which lets a test compare one
            // channel with the single-channel Grey result.
            const float g = static_cast<float>(Pattern(x, y));
            texture.SetPixel(x, y, {g, g, g, 1});
        }
}

// Downsampling by 4 with bilinear taps at the small texel's centre: the mean of the four middle source pixels.
Grey Downsample4(int width, int height) {
    Grey out{width / 4, height / 4, {}};
    // For the small texel (0, 0) the source pixels are (1, 1), (2, 1), (1, 2) and (2, 2): (0.803 +
    // 0.804 + 0.105 + 0.106) / 4 = 0.4545. The outer ring of each 4x4 block does not contribute.
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x)
            out.v.push_back((Pattern(4 * x + 1, 4 * y + 1) + Pattern(4 * x + 2, 4 * y + 1) +
                             Pattern(4 * x + 1, 4 * y + 2) + Pattern(4 * x + 2, 4 * y + 2)) /
                            4);
    return out;
}

// 0.25 / 0.5 / 0.25 at -d, 0, +d along one axis, linear between texels, clamped at the edges.
Grey BlurAxis(const Grey& in, double d, bool alongX) {
    Grey out{in.w, in.h, {}};
    // With x = 5 and an offset of 1.25 the position is 6.25, so the result is three quarters of
    // texel 6 and one quarter of texel 7. With x = 0 and -1.25 both neighbours, -2 and -1, clamp
    // to texel 0 and the edge value comes back.
    auto sample = [&](int x, int y, double offset) {
        const int length = alongX ? in.w : in.h;
        const double p = (alongX ? x : y) + offset;
        // floor rather than a cast, because a cast rounds -1.25 towards zero to -1 and would make
        // the fraction p - lo negative.
        const double lo = std::floor(p);
        const int a = std::clamp(static_cast<int>(lo), 0, length - 1);
        const int b = std::clamp(static_cast<int>(lo) + 1, 0, length - 1);
        const double va = alongX ? in.At(a, y) : in.At(x, a);
        const double vb = alongX ? in.At(b, y) : in.At(x, b);
        // The fraction uses the unclamped lo; beyond an edge va equals vb, so it has no effect
        // there.
        return va + (vb - va) * (p - lo);
    };
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x)
            out.v.push_back(0.25 * sample(x, y, -d) + 0.5 * sample(x, y, 0) + 0.25 * sample(x, y, d));
    return out;
}

namespace CB = Tools::ContentBuilder;
namespace Format = Platform::BundleFormat;

// The shipped blur shader as the content builder writes it: the engine's three blur kernels.
CB::BundleAssetDescription BlurShaderAsset(const std::string& path, const std::string& name,
                                           std::vector<std::string> passes = {Platform::kBlurResampleKernel,
                                                                              Platform::kBlurHorizontalKernel,
                                                                              Platform::kBlurVerticalKernel}) {
    return {path, Format::WriteShader({name, std::move(passes)}), Format::kShaderAsset};
}

CB::BundleBuildDescription ShaderBuild(std::vector<CB::BundleAssetDescription> assets) {
    CB::BundleBuildDescription d;
    d.bundles = {{"shaders", std::move(assets), {}}};
    return d;
}

// The layer's shader comes the way a game gets it: from a bundle the content builder wrote into the built-in
// package, through the asset manager's bundle loader.
class BlurBackgroundTest : public Testing::AssetTest::CatalogueFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, because the scene objects and components created below need
        // its engine.
        CatalogueFixture::SetUp();
        // From here on, rendering a camera through `renderer` runs the capture pass and so any
        // handler subscribed to it.
        renderer.AddRendererFeature(std::make_shared<GlassBlurRenderPassFeature>());
        cameraObject = Platform::SceneObject::Create("Main Camera");
        camera = cameraObject->AddComponent<Platform::Camera>();
    }
    void TearDown() override {
        // The bundle loader leaves the hub's frame lists as it goes, so it goes while the engine is there.
        Framework::Asset::AssetManager::ResetForTests();
        CatalogueFixture::TearDown();
    }

    // Writes `build` into the built-in package and starts the asset manager over it.
    void StartAssets(const CB::BundleBuildDescription& build =
                         ShaderBuild({BlurShaderAsset("Assets/Shaders/UIBlurLayer", "Hidden/UIBlurLayer")})) {
        StartWith(build);
        Core::VorexCore::Instance();
        Framework::Asset::AssetBundleLoader::RegistBuilder();
        // The package, the bundle loader's builder and this settings file all have to be in place
        // before Init, which is why Init comes last.
        Testing::WriteFile(Outer(Framework::Asset::AssetManagerSetting::FilePath()), R"({"assetLoaderType":0})");
        Framework::Asset::AssetManager::Init();
    }

    // A camera target of the screen's size holding the pattern.
    void ScreenOf(int width, int height) {
        // A test that needs its own shaders calls StartAssets before ScreenOf, and this check
        // keeps its bundle; other tests get the default blur shader.
        if (!Framework::Asset::AssetManager::IsInited())
            StartAssets();
        // The screen gets the same size as the target, so sizes derived from either one agree.
        Platform::Screen::SetSize(width, height);
        target = std::make_shared<RenderTexture>(width, height, 24, Platform::RenderTextureFormat::Default);
        Fill(*target);
        camera->SetTargetTexture(target);
    }

    // A layer on its own object with a raw image; its Start (the request) runs in the next frame.
    std::shared_ptr<UIBlurLayer> Layer(std::int32_t iterations = 1) {
        auto object = Platform::SceneObject::Create("Blur");
        // The object stays inactive while it is assembled, so the layer has its raw image and its
        // iteration count before it starts.
        object->SetActive(false);
        rawImage = object->AddComponent<Platform::RawImage>();
        auto layer = object->AddComponent<UIBlurLayer>();
        layer->blurIterations = iterations;
        object->SetActive(true);
        // After this step the capture request is subscribed but nothing has been captured; that
        // takes a RenderFrame.
        engine->Step(0.02f);
        return layer;
    }

    void RenderFrame() { renderer.Render(context, {camera}); }

    Platform::ScriptableRenderer renderer;
    // Executed command lists add up over the frames of a test: a second capture makes the count 2,
    // and a frame that captures nothing leaves it as it was.
    Platform::ScriptableRenderContext context;
    std::shared_ptr<Platform::SceneObject> cameraObject;
    std::shared_ptr<Platform::Camera> camera;
    std::shared_ptr<RenderTexture> target;
    // The raw image of the object made last by Layer or Background; a test that makes several
    // objects and needs an earlier image must keep its own pointer.
    std::shared_ptr<Platform::RawImage> rawImage;
};

TEST_F(BlurBackgroundTest, FeatureRunsThePassForEveryCameraBeforePostProcessing) {
    Platform::Screen::SetSize(8, 4);
    // This instance is only asked for its event; the one registered in SetUp does the rendering
    // below.
    GlassBlurRenderPassFeature feature;
    EXPECT_EQ(feature.renderPassEvent, Platform::RenderPassEvent::BeforeRenderingPostProcessing);
    EXPECT_EQ(static_cast<int>(feature.renderPassEvent), 550);

    auto second = Platform::SceneObject::Create("Second")->AddComponent<Platform::Camera>();
    std::vector<std::shared_ptr<Platform::Camera>> seen;
    std::vector<std::shared_ptr<RenderTexture>> targets;
    // Declared before its handler, which captures it by reference; Add returns the id only after
    // the lambda exists.
    std::uint64_t once = 0;
    int onceCalls = 0;
    const auto all = GlassBlurRenderPass::onExcute.Add([&](auto&, Platform::RenderingData& data) {
        seen.push_back(data.cameraData.camera);
        targets.push_back(data.cameraData.targetTexture);
    });
    // Removes itself during the walk: the walk goes on, and the next camera no longer calls it.
    once = GlassBlurRenderPass::onExcute.Add([&](auto&, auto&) {
        ++onceCalls;
        GlassBlurRenderPass::onExcute.Remove(once);
    });
    // One camera has its own target and the other none, which covers both ways the pass data gets
    // its target texture.
    camera->SetTargetTexture(std::make_shared<RenderTexture>(8, 4, 0, Platform::RenderTextureFormat::ARGB32));
    renderer.Render(context, {camera, second});
    EXPECT_EQ(seen, (std::vector<std::shared_ptr<Platform::Camera>>{camera, second}));
    EXPECT_EQ(targets[0], camera->TargetTexture());
    EXPECT_EQ(targets[1], renderer.ScreenTarget()); // no target texture: the back buffer
    EXPECT_EQ(onceCalls, 1);
    // The handler list is static and this handler refers to locals of the test, so it has to be
    // removed before they go out of scope.
    GlassBlurRenderPass::onExcute.Remove(all);
    EXPECT_EQ(GlassBlurRenderPass::onExcute.Count(), 0);
}

TEST_F(BlurBackgroundTest, WideScreenDefaultsRecordOneRoundAtAQuarterSize) {
    ScreenOf(2400, 1080);
    auto layer = Layer();
    EXPECT_TRUE(layer->IsEnabled());
    // The image stays hidden until there is a capture to show.
    EXPECT_FALSE(rawImage->IsEnabled());
    RenderFrame();

    ASSERT_EQ(context.Executed().size(), 1u);
    const auto& list = context.Executed()[0];
    EXPECT_EQ(list.name, UIBlurLayer::kCommandBufferName);
    // One copy of the camera target, then three material blits: resample to a quarter, blur
    // horizontally and blur vertically.
    ASSERT_EQ(list.commands.size(), 4u);
    EXPECT_EQ(list.commands[0].kind, RenderCommandKind::Blit);
    EXPECT_EQ(list.commands[0].source, target);
    for (int pass = 0; pass < 3; ++pass) {
        const auto& blit = list.commands[static_cast<std::size_t>(pass) + 1];
        EXPECT_EQ(blit.kind, RenderCommandKind::MaterialBlit);
        EXPECT_EQ(blit.pass, pass);
        // The first offset is 1.25, and the resample blit carries it as well although it comes
        // before the first round.
        EXPECT_FLOAT_EQ(blit.material->GetFloat(UIBlurLayer::kDownSampleValue), 1.25f);
    }
    ASSERT_TRUE(layer->_mainTexture);
    // A quarter of the screen in each direction: 2400 / 4 = 600 and 1080 / 4 = 270.
    EXPECT_EQ(layer->_mainTexture->Width(), 600);
    EXPECT_EQ(layer->_mainTexture->Height(), 270);
    EXPECT_EQ(layer->_mainTexture->Format(), Platform::RenderTextureFormat::RGB111110Float);
    // The test makes no engine step between the request and this check, so the frame count is
    // still the one used in the name.
    EXPECT_EQ(layer->_mainTexture->GetName(), "BlurRT-" + std::to_string(Platform::Time::FrameCount()));
    EXPECT_EQ(rawImage->GetTexture(), layer->_mainTexture);
    EXPECT_TRUE(rawImage->IsEnabled());
    const Color tint = rawImage->GetColor();
    EXPECT_FLOAT_EQ(tint.r, 0.6f);
    EXPECT_FLOAT_EQ(tint.a, 1.0f);
    // A finished capture disables the layer and removes its subscription, so later frames cost
    // nothing until DoBlur is called again.
    EXPECT_FALSE(layer->IsEnabled());
    EXPECT_EQ(GlassBlurRenderPass::onExcute.Count(), 0);
    EXPECT_EQ(RenderTexture::TemporaryCount(), 1); // the shown image only
    EXPECT_EQ(Platform::CommandBufferPool::OutCount(), 0);

    RenderFrame(); // done: a later frame captures nothing
    EXPECT_EQ(context.Executed().size(), 1u);
}

struct RoundsCase : Testing::NamedCase {
    // Number of rounds, each a horizontal pass followed by a vertical one; 0 leaves the
    // downsampled image unblurred.
    std::int32_t iterations;
};

class BlurRounds : public BlurBackgroundTest, public ::testing::WithParamInterface<RoundsCase> {};

TEST_P(BlurRounds, PixelsMatchTheBlurComputedHere) {
    const std::int32_t rounds = GetParam().iterations;
    // Small enough to compare every pixel, and the pattern stays below 1: its highest possible
    // value at this size is 0.8 + 0.095 + 0.094 = 0.989.
    ScreenOf(96, 48);
    auto layer = Layer(rounds);
    RenderFrame();

    const auto& commands = context.Executed().at(0).commands;
    // The copy and the resample, then two blits per round: 2, 4 and 8 commands for 0, 1 and 3
    // rounds.
    ASSERT_EQ(commands.size(), 2u + 2u * static_cast<std::size_t>(rounds));
    Grey expected = Downsample4(96, 48);
    for (int i = 0; i < rounds; ++i) {
        // The offset grows by one texel per round: 1.25, 2.25, 3.25.
        const double d = 1.25 + i;
        for (int pass = 1; pass <= 2; ++pass) {
            // Skips the first two commands, then two per earlier round: for i = 1 and pass = 2 the
            // index is 2 + 2 + 2 - 1 = 5.
            const auto& blit = commands[2 + 2 * static_cast<std::size_t>(i) + static_cast<std::size_t>(pass) - 1];
            EXPECT_EQ(blit.pass, pass);
            // All rounds use one material, so finding a different value on each blit shows that a
            // recorded blit keeps the value it was given.
            EXPECT_FLOAT_EQ(blit.material->GetFloat(UIBlurLayer::kDownSampleValue), static_cast<float>(d));
            // Each pass takes the result of the one before, in the same order as the recorded
            // blits, because clamping and rounding build up along the way.
            expected = BlurAxis(expected, d, pass == 1);
        }
    }
    const auto& shown = *layer->_mainTexture;
    ASSERT_EQ(shown.Width(), 24);
    ASSERT_EQ(shown.Height(), 12);
    // The tolerance covers the texture's float storage against the doubles used here. ASSERT stops
    // at the first wrong pixel instead of reporting all 288.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_NEAR(shown.GetPixel(x, y).g, expected.At(x, y), 1e-5) << x << "," << y;
    // However many rounds ran, the intermediate textures are back in the pool and only the shown
    // one is out.
    EXPECT_EQ(RenderTexture::TemporaryCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Iterations, BlurRounds,
                         ::testing::Values(RoundsCase{{"None"}, 0}, RoundsCase{{"One"}, 1}, RoundsCase{{"Three"}, 3}),
                         Testing::CaseName{});

TEST_F(BlurBackgroundTest, MaterialIsLoadedOnceAndSharedByEveryLayer) {
    // The second shader is present and loadable, so its absence from the cache at the end means
    // that it was not requested, not that it failed to load.
    StartAssets(ShaderBuild({BlurShaderAsset("Assets/Shaders/UIBlurLayer", "Hidden/UIBlurLayer"),
                             BlurShaderAsset("Assets/Shaders/OtherBlur", "Hidden/OtherBlur")}));
    ScreenOf(16, 8);
    auto first = Layer();
    RenderFrame();
    ASSERT_TRUE(UIBlurLayer::_material);
    const auto asset = Framework::Asset::AssetManager::GetAssetInCache(UIBlurLayer::kDefaultShaderPath);
    ASSERT_TRUE(asset);
    EXPECT_EQ(UIBlurLayer::_material->GetShader(), asset->AssetObject()) << "the bundle's shader object";
    EXPECT_EQ(UIBlurLayer::_material->GetShader()->GetName(), "Hidden/UIBlurLayer");
    EXPECT_GE(asset->RefCount(), 1) << "held for the life of the process";
    EXPECT_EQ(UIBlurLayer::_material->GetHideFlags(), Platform::HideFlags::HideAndDontSave);

    auto second = Layer();
    // The path is changed after the shared material exists, so the new blur still uses the first
    // shader.
    second->shaderPath = "OtherBlur";
    second->DoBlur();
    RenderFrame();
    EXPECT_EQ(second->_mainTexture->Width(), 4);
    EXPECT_EQ(UIBlurLayer::_material->GetShader()->GetName(), "Hidden/UIBlurLayer");
    EXPECT_FALSE(Framework::Asset::AssetManager::IsAssetCached("OtherBlur")) << "never asked for";
}

// Shaders that cannot blur: each logs one error, records no blit (so no list runs with a missing material or
// pass), takes no texture and ends the request; a later request tries the load again.
struct UnloadableCase : Testing::NamedCase {
    // Contents of the single bundle; the layer looks in it for its default shader path.
    std::vector<CB::BundleAssetDescription> assets;
};

// The four rows fail at successive points: nothing at the path, an asset of another type, a shader
// with too few passes, and one with three passes of which one names a kernel that does not exist.
const UnloadableCase kUnloadable[] = {
    {{"Missing"}, {BlurShaderAsset("Assets/Shaders/Elsewhere", "Hidden/Elsewhere")}},
    {{"NotAShader"}, {{"Assets/Shaders/UIBlurLayer", {'b', 'l', 'u', 'r'}, Format::kTextAsset}}},
    {{"TwoPasses"},
     {BlurShaderAsset("Assets/Shaders/UIBlurLayer", "Hidden/UIBlurLayer",
                      {Platform::kBlurResampleKernel, Platform::kBlurHorizontalKernel})}},
    {{"UnknownKernel"},
     {BlurShaderAsset("Assets/Shaders/UIBlurLayer", "Hidden/UIBlurLayer",
                      {Platform::kBlurResampleKernel, "Nowhere/Blur", Platform::kBlurVerticalKernel})}},
};

class UnloadableShader : public BlurBackgroundTest, public ::testing::WithParamInterface<UnloadableCase> {};

TEST_P(UnloadableShader, IsLoggedOnceAndRecordsNothing) {
    StartAssets(ShaderBuild(GetParam().assets));
    ScreenOf(16, 8);
    std::string error = UIBlurLayer::kShaderNotLoaded;
    // The log message is a template with the path at {0}; the 3 is the length of that placeholder,
    // which has to be present because replace throws when find returns npos.
    error.replace(error.find("{0}"), 3, UIBlurLayer::kDefaultShaderPath);
    // Counts entries that match in both level and full text, so other log output does not disturb
    // the count.
    const auto errors = [&] {
        const auto entries = log.Entries();
        return std::count_if(entries.begin(), entries.end(), [&](const Platform::LogEntry& e) {
            return e.level == Platform::LogLevel::Error && e.message == error;
        });
    };
    auto layer = Layer();
    // Several frames, to show that the first failure ends the request rather than logging again in
    // each frame.
    for (int frame = 0; frame < 3; ++frame)
        RenderFrame();
    EXPECT_EQ(errors(), 1);
    EXPECT_FALSE(UIBlurLayer::_material);
    EXPECT_TRUE(context.Executed().empty());
    EXPECT_FALSE(layer->IsEnabled());
    EXPECT_FALSE(rawImage->IsEnabled());
    EXPECT_FALSE(layer->_mainTexture);
    EXPECT_EQ(GlassBlurRenderPass::onExcute.Count(), 0);
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
    EXPECT_EQ(Platform::CommandBufferPool::OutCount(), 0);

    // The failure is not remembered: a new request tries the load again and logs a second error.
    layer->DoBlur();
    RenderFrame();
    EXPECT_EQ(errors(), 2);
    EXPECT_TRUE(context.Executed().empty());
}

INSTANTIATE_TEST_SUITE_P(Shaders, UnloadableShader, ::testing::ValuesIn(kUnloadable), Testing::CaseName{});

TEST_F(BlurBackgroundTest, UnsupportedFormatFallsBackToTheDefaultHighRange) {
    ScreenOf(16, 8);
    // Support has to be switched off before the capture, which is when the texture is taken.
    RenderTexture::SetRenderTextureFormatSupported(Platform::RenderTextureFormat::RGB111110Float, false);
    auto layer = Layer();
    RenderFrame();
    EXPECT_EQ(layer->_mainTexture->Format(), Platform::RenderTextureFormat::DefaultHDR);
}

TEST_F(BlurBackgroundTest, DestroyBeforeOrAfterTheCaptureLeavesNothingBehind) {
    ScreenOf(16, 8);
    auto pending = Layer();
    // The engine step inside Layer has already run the layer's Start, so its request is waiting
    // here.
    EXPECT_EQ(GlassBlurRenderPass::onExcute.Count(), 1);
    // Destroying the layer has to unsubscribe it; otherwise the next frame would call a handler of
    // a destroyed component.
    Platform::Object::DestroyImmediate(pending->GetSceneObject());
    EXPECT_EQ(GlassBlurRenderPass::onExcute.Count(), 0);
    RenderFrame();
    EXPECT_TRUE(context.Executed().empty());

    auto shown = Layer();
    RenderFrame();
    ASSERT_EQ(RenderTexture::TemporaryCount(), 1);
    // The shared pointers keep the C++ objects alive after the scene object is destroyed, so their
    // final state can still be read below.
    auto image = rawImage;
    Platform::Object::DestroyImmediate(shown->GetSceneObject());
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
    EXPECT_FALSE(shown->_mainTexture);
    EXPECT_FALSE(image->IsEnabled());
}

TEST_F(BlurBackgroundTest, RepeatedBlurReplacesTheShownImage) {
    ScreenOf(16, 8);
    auto layer = Layer();
    RenderFrame();
    const auto firstImage = layer->_mainTexture;
    Fill(*target);
    target->SetPixel(1, 1, {1, 0, 0, 1}); // inside the taps of the first small texel
    layer->DoBlur();
    // A new request hides the old image at once, and it stays hidden until the next capture.
    EXPECT_FALSE(rawImage->IsEnabled());
    RenderFrame();
    EXPECT_EQ(context.Executed().size(), 2u);
    EXPECT_EQ(rawImage->GetTexture(), layer->_mainTexture);
    // The red pixel enters the mean of texel (0, 0): about 0.504 in red against 0.254 in green
    // before the blur. Everything else is grey and adds the same to both, so red can exceed green
    // only if the second capture is shown.
    EXPECT_GT(layer->_mainTexture->GetPixel(0, 0).r, layer->_mainTexture->GetPixel(0, 0).g);
    // The first temporary texture has been released, so repeated blurs do not pile up textures.
    EXPECT_EQ(RenderTexture::TemporaryCount(), 1);
}

class StaticBgTest : public BlurBackgroundTest {
protected:
    // Unlike Layer this runs no engine step: activation alone hides the image, and a capture
    // starts only when a test calls Do.
    std::shared_ptr<UIStaticBg> Background() {
        auto object = Platform::SceneObject::Create("Frozen");
        object->SetActive(false);
        rawImage = object->AddComponent<Platform::RawImage>();
        auto background = object->AddComponent<UIStaticBg>();
        object->SetActive(true);
        return background;
    }
    // The same size as the 16x8 screen of these tests, so the copy needs no scaling and can be
    // compared pixel by pixel.
    static std::shared_ptr<RenderTexture> Texture() {
        return std::make_shared<RenderTexture>(16, 8, 0, Platform::RenderTextureFormat::ARGB32);
    }

    // The camera's target and the frozen copy written as PNG files: valid for pngcheck, and ImageMagick counts
    // no differing pixel.
    void ExpectSameImageFiles(const RenderTexture& cameraTarget, const RenderTexture& copy) {
        // GTEST_SKIP returns from this helper only: the test is marked as skipped, but the caller
        // goes on with its remaining checks.
        if (const auto missing = Testing::MissingImageTool(); !missing.empty())
            GTEST_SKIP() << missing;
        const std::string targetFile = files / "target.png", copyFile = files / "copy.png";
        Testing::WriteFile(targetFile, Platform::ImageConversion::EncodeToPNG(cameraTarget));
        Testing::WriteFile(copyFile, Platform::ImageConversion::EncodeToPNG(copy));
        EXPECT_TRUE(Testing::IsValidPng(targetFile));
        EXPECT_TRUE(Testing::IsValidPng(copyFile));
        EXPECT_EQ(Testing::DifferingPixels(targetFile, copyFile), 0u);
    }

    Testing::TempFolder files;
};

TEST_F(StaticBgTest, CreationHidesAndTwoRequestsCaptureOnceIntoTheLastTexture) {
    ScreenOf(16, 8);
    auto background = Background();
    EXPECT_FALSE(background->IsEnabled());
    EXPECT_EQ(background->RawImage(), rawImage);
    // The image is hidden by a transparent colour until a capture or Set gives it a visible one.
    EXPECT_FLOAT_EQ(rawImage->GetColor().a, 0.0f);

    auto firstTexture = Texture();
    auto lastTexture = Texture();
    background->Do({1, 0, 0, 1}, firstTexture);
    // The second request replaces the colour and texture of the first but adds no second
    // subscription, so one frame makes one copy.
    background->Do({0, 0, 1, 0.5f}, lastTexture);
    EXPECT_EQ(GlassBlurRenderPass::onExcute.Count(), 1);
    RenderFrame();

    ASSERT_EQ(context.Executed().size(), 1u);
    EXPECT_EQ(context.Executed()[0].name, UIStaticBg::kCommandBufferName);
    // Exact equality is possible because the frozen background is a plain copy, without a blur or
    // a change of size.
    EXPECT_EQ(lastTexture->GetPixels32(), target->GetPixels32());
    EXPECT_EQ(firstTexture->GetPixels32(), Texture()->GetPixels32()); // never written
    ExpectSameImageFiles(*target, *lastTexture);
    EXPECT_EQ(rawImage->GetTexture(), lastTexture);
    EXPECT_FLOAT_EQ(rawImage->GetColor().b, 1.0f);
    EXPECT_FLOAT_EQ(rawImage->GetColor().a, 0.5f);
    EXPECT_FALSE(background->IsEnabled());
    EXPECT_EQ(GlassBlurRenderPass::onExcute.Count(), 0);
}

TEST_F(StaticBgTest, ResetCancelsAndSetShowsAtOnce) {
    ScreenOf(16, 8);
    auto background = Background();
    auto texture = Texture();
    background->Do({1, 1, 1, 1}, texture);
    // Reset drops the subscription before any camera has run the pass, so the texture is neither
    // filled nor shown.
    background->Reset();
    RenderFrame();
    EXPECT_TRUE(context.Executed().empty());
    EXPECT_FALSE(rawImage->GetTexture());
    EXPECT_EQ(GlassBlurRenderPass::onExcute.Count(), 0);

    background->Do({1, 1, 1, 1}, texture);
    background->Set({0.5f, 0.5f, 0.5f, 1}, texture); // cancels the pending capture too
    // Set needs no frame: texture and colour are on the image as soon as it returns.
    EXPECT_EQ(rawImage->GetTexture(), texture);
    EXPECT_FLOAT_EQ(rawImage->GetColor().r, 0.5f);
    EXPECT_EQ(GlassBlurRenderPass::onExcute.Count(), 0);
    RenderFrame();
    EXPECT_TRUE(context.Executed().empty());

    // With no camera running the pass the request stays pending; destroying the component unsubscribes it.
    background->Do({1, 1, 1, 1}, texture);
    // The component is enabled exactly while a capture is pending, as the disabled state after
    // creation and after a capture shows.
    EXPECT_TRUE(background->IsEnabled());
    Platform::Object::DestroyImmediate(background->GetSceneObject());
    EXPECT_EQ(GlassBlurRenderPass::onExcute.Count(), 0);
}

} // namespace
} // namespace Vorex::Client::UI
