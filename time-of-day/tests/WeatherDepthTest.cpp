/*
 * Checks how the weather renderer draws a depth image from the weather camera, combines it with a
 * mask belonging to the active scene, and publishes the result as a global shader texture. Placing
 * the camera makes the renderer active; the first active frame requests the mask, and a later
 * frame draws once the loader has answered. After that one draw the renderer rests until the next
 * placement. The tests therefore call Place first and then step single frames, looking at the
 * recorded command lists after each one.
 */
#include <gtest/gtest.h>

#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "time-of-day/tests/WeatherFixture.h"
#include "time-of-day/weather/WeatherRenderer.h"

using namespace Elvora;
using Platform::ShaderGlobals;
using TimeOfDayTests::WeatherFixture;

namespace {

constexpr const char* kMaskPath = "Maps/Harbor/Harbor_RainAndSnowMask.tga";

class WeatherDepthTest : public WeatherFixture {
protected:
    void SetUp() override {
        WeatherFixture::SetUp();
        Platform::Screen::SetSize(1920, 1080);
        // The mask path is derived from the path of the active scene, so the scene is registered
        // with a path and made active here.
        Platform::SceneManager::RegisterScenePath("Maps/Harbor.scene", [](Platform::Scene&) {});
        Platform::SceneManager::SetActiveScene(
            *Platform::SceneManager::LoadScene("Harbor", Platform::LoadSceneMode::Additive));
        // The weather camera template of the weather assets selects the weather renderer.
        auto object = Platform::SceneObject::Create("WeatherCamera");
        auto camera = object->AddComponent<Platform::Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(64);
        camera->SetRendererData(data);
        EnvironmentManager::Assets()->CameraObject = object;
        data->textureMultiplyingPowerSceneSize = 2;
        // Loads stay pending until the test delivers them, which makes the frames in between
        // observable. Tests that want another answer change the mode before the first frame.
        loader->mode = TimeOfDayTests::TestLoader::Mode::Later;
    }
    // Steps the engine, then renders into a fresh context, so DepthDrawn reports on the latest
    // frame and not on earlier ones. Without a weather camera nothing is rendered.
    void Frame() {
        engine->Step(1.0f / 30);
        context = {};
        Platform::ScriptableRenderer pipeline;
        if (weatherCamera)
            pipeline.Render(context, {weatherCamera});
    }
    // Recognises the depth pass by the name of its command list among those executed.
    bool DepthDrawn() const {
        for (const auto& list : context.Executed())
            if (list.name == WeatherDepthPass::kSamplerName)
                return true;
        return false;
    }
    // The environment manager places the weather camera (made from the template on first use).
    void Place() {
        EnvironmentManager::SetEnableWeather(true);
        weatherCamera = EnvironmentManager::WeatherCamera();
        ASSERT_NE(weatherCamera, nullptr);
        ASSERT_EQ(weatherCamera->RendererData(), data);
        ASSERT_GT(EnvironmentManager::WeatherCameraPlacements(), 0);
    }
    std::shared_ptr<Platform::Texture2D> Published() const {
        return ShaderGlobals::GetTexture(Platform::Shader::PropertyToID("_WeatherCameraTexture"));
    }

    std::shared_ptr<WeatherRendererData> data = std::make_shared<WeatherRendererData>("WeatherRendererData");
    std::shared_ptr<Platform::Camera> weatherCamera;
    Platform::ScriptableRenderContext context;
};

TEST_F(WeatherDepthTest, MaskPathFollowsTheScenePath) {
    // The scene path loses its extension and becomes the folder, and the scene name starts the
    // file name. If either is empty, so is the result.
    EXPECT_EQ(WeatherDepthPass::MaskPath("Maps/Harbor.scene", "Harbor"), kMaskPath);
    EXPECT_EQ(WeatherDepthPass::MaskPath("", "Harbor"), "");
    EXPECT_EQ(WeatherDepthPass::MaskPath("Maps/Harbor.scene", ""), "");
}

TEST_F(WeatherDepthTest, NothingIsEnqueuedWhileInactive) {
    // A camera of the weather renderer that the manager never placed.
    weatherCamera = EnvironmentManager::Assets()->CameraObject->GetComponent<Platform::Camera>();
    Frame();
    Frame();
    EXPECT_EQ(WeatherRenderer::depthPass(), nullptr);
    EXPECT_TRUE(context.PassesRun().empty());
}

// The first active frame only starts the mask load; the depth is drawn once it answered, then the renderer
// rests until the camera is placed again.
TEST_F(WeatherDepthTest, MaskLoadsFirstAndDepthIsDrawnOnALaterFrame) {
    auto mask = std::make_shared<Platform::Texture2D>(1024, 1024);
    loader->objects[kMaskPath] = mask;
    Place();
    Frame();
    ASSERT_NE(WeatherRenderer::depthTexture(), nullptr);
    // The height of 128 is twice the orthographic size of 64. The width follows the screen: 128 *
    // 1920 / 1080 is about 227.6, cut to 227.
    EXPECT_EQ(WeatherRenderer::depthTexture()->Width(), 227);
    EXPECT_EQ(WeatherRenderer::depthTexture()->Height(), 128);
    EXPECT_EQ(WeatherRenderer::destTexture()->Format(), Platform::RenderTextureFormat::RGHalf);
    // One request is out after the first frame.
    EXPECT_EQ(loader->objectPaths, std::vector<std::string>{kMaskPath});
    EXPECT_FALSE(DepthDrawn());
    Frame();
    EXPECT_FALSE(DepthDrawn()) << "still loading";
    loader->DeliverObjects();
    Frame();
    EXPECT_TRUE(DepthDrawn());
    EXPECT_EQ(Published(), WeatherRenderer::destTexture());
    // Drawing switches the renderer off again, which is why the next frame draws nothing while the
    // published texture remains.
    EXPECT_FALSE(WeatherRenderer::Active);
    Frame();
    EXPECT_FALSE(DepthDrawn()) << "one render per placement";
    EXPECT_EQ(Published(), WeatherRenderer::destTexture()) << "the last result stays";
}

TEST_F(WeatherDepthTest, MaskThatDoesNotLoadPublishesTheRawDepth) {
    loader->mode = TimeOfDayTests::TestLoader::Mode::Nothing;
    Place();
    Frame();
    Frame();
    EXPECT_TRUE(DepthDrawn());
    // Without a mask there is nothing to combine, so the depth texture itself is published in
    // place of the combined one.
    EXPECT_EQ(Published(), WeatherRenderer::depthTexture());
}

TEST_F(WeatherDepthTest, MaskScaleOffsetAsGiven) {
    struct Case {
        int maskWidth, maskHeight, screenWidth, screenHeight;
        Platform::Vector4 expected;
    };
    // Square: the documented example. Non-square (2048 x 1024): the width goes over the rows (th = 1024), the
    // height over the columns (tw = 2048), as the formula stands.
    const Case cases[] = {{1024, 1024, 1000, 1000, {0.0625f, 0.0625f, 0.017578125f, 0.115234375f}},
                          {2048, 1024, 1000, 1000, {0.0625f, 0.03125f, 0.017578125f, 0.0576171875f}}};
    for (const auto& c : cases) {
        WeatherRenderer::ReleseTemporaryDepthRT();
        Platform::Screen::SetSize(c.screenWidth, c.screenHeight);
        loader->mode = TimeOfDayTests::TestLoader::Mode::AtOnce;
        loader->objects[kMaskPath] = std::make_shared<Platform::Texture2D>(c.maskWidth, c.maskHeight);
        Place();
        // Set after Place, since placing moves the camera. The view is 128 units wide, so its
        // corner lies at x = 100 - 64 = 36 and z = 300 - 64 = 236. Halved, these give 18 / 1024 =
        // 0.017578125 and 118 / 1024 = 0.115234375, and the scale is 64 / 1024 = 0.0625. The
        // height of 50 plays no part.
        weatherCamera->GetTransform()->SetPosition({100, 50, 300});
        Frame();
        // Even when the loader answers at once, the drawing takes place in the second frame.
        Frame();
        ASSERT_TRUE(DepthDrawn());
        EXPECT_EQ(WeatherRenderer::depthPass()->material()->GetVector("_Mask_Scale_Offset"), c.expected);
    }
}

TEST_F(WeatherDepthTest, SceneWithoutPathIsRetried) {
    // Registered without a path, so no mask path can be formed.
    Platform::SceneManager::RegisterScene("Loose", [](Platform::Scene&) {});
    Platform::SceneManager::SetActiveScene(
        *Platform::SceneManager::LoadScene("Loose", Platform::LoadSceneMode::Additive));
    Place();
    Frame();
    Frame();
    EXPECT_EQ(loader->objectLoads, 0);
    // The state stays at Unload instead of counting as a failed load, so a later frame can try
    // again once the scene has a path.
    EXPECT_EQ(WeatherRenderer::depthPass()->loadState(), WeatherDepthPass::LoadState::Unload);
}

} // namespace
