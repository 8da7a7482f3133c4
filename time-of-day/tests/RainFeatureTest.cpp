#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Random.h"
#include "platform/render/Graphics.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"
#include "platform/testing/CountingNew.h"
#include "time-of-day/tests/WeatherFixture.h"
#include "time-of-day/weather/RainFeature.h"

using namespace Elvora;
using Platform::Graphics;
using TimeOfDayTests::WeatherFixture;

namespace {

class RainFeatureTest : public WeatherFixture {
protected:
    void SetUp() override {
        WeatherFixture::SetUp();
        Platform::Random::InitState(71);
        renderer.AddRendererFeature(feature);
        context.SetKeepExecuted(false);
        auto& data = RainFeature::rainSplashData();
        data = {};
        data.enable = true;
        data.lifeCycleTime = 0.6f;
        data.widthRange = 30;
        data.distanceRange = 40;
        data.initialVelocity = 1.6f;
        camera->GetTransform()->SetPosition({10, 5, -20});
    }
    void Frame(float dt = 1.0f / 60) {
        engine->Step(dt);
        Graphics::BeginFrame();
        renderer.Render(context, {camera});
    }
    const RainSplashPass& Pass() { return *feature->splashPass(); }
    const Platform::InstancedDrawRecord* Draw(const std::shared_ptr<Platform::Mesh>& mesh) {
        for (const auto& d : Graphics::Recording().instanced)
            if (d.mesh == mesh)
                return &d;
        return nullptr;
    }
    std::shared_ptr<RainFeature> feature = std::make_shared<RainFeature>();
    Platform::ScriptableRenderer renderer;
    Platform::ScriptableRenderContext context;
};

TEST_F(RainFeatureTest, PoolGrowsSpawnsAndShrinksOldestFirst) {
    RainFeature::rainSplashData().count = 100;
    Frame();
    const int first = Pass().LiveCount();
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 49);
    EXPECT_EQ(Pass().FreeCount() + first, 100);
    Frame();
    EXPECT_GT(Pass().LiveCount(), first) << "later frames keep spawning from what is free";
    while (Pass().FreeCount() > 5)
        Frame(0);
    // Five or fewer free: one spawn per frame (with no time passing, nothing expires).
    const int live = Pass().LiveCount();
    Frame(0);
    EXPECT_EQ(Pass().LiveCount(), live + 1);

    // Lowering the count below the live splashes drops the oldest at once.
    const RainSplashModel newest = Pass().Live(Pass().LiveCount() - 1);
    RainFeature::rainSplashData().count = 10;
    Frame(0);
    EXPECT_EQ(Pass().Capacity(), 10);
    EXPECT_EQ(Pass().FreeCount(), 0);
    ASSERT_EQ(Pass().LiveCount(), 10);
    EXPECT_EQ(Pass().Live(9).pos, newest.pos);

    RainFeature::rainSplashData().count = 0;
    Frame();
    EXPECT_EQ(Pass().LiveCount(), 0);
    EXPECT_EQ(Draw(EnvironmentManager::GetRainAssets()->rainSplashMesh), nullptr);
}

TEST_F(RainFeatureTest, SplashesSpawnInFrontOfTheCameraAndAgeIntoFlowers) {
    RainFeature::rainSplashData().count = 200;
    for (int f = 0; f < 40; ++f) {
        Frame();
        for (int i = 0; i < Pass().LiveCount(); ++i) {
            const auto& m = Pass().Live(i);
            EXPECT_GT(m.leftTime, 0);
            EXPECT_GE(m.scale, 0.4f);
            EXPECT_LE(m.scale, 1.0f);
            EXPECT_GE(m.pos.w, 0.4f);
            EXPECT_EQ(m.pos.y, 0);
            // Camera-local (x, 0, z) moved by the camera: x within the width, z within the distance.
            EXPECT_LE(std::fabs(m.pos.x - 10), 30.0f + 1e-3f);
            EXPECT_GE(m.pos.z, -20 - 1e-3f);
            EXPECT_LE(m.pos.z, 20 + 1e-3f);
            if (m.enableFlower) {
                EXPECT_GT(m.scale, 0.8f) << "a splash of scale 0.8 or less never flowers";
                EXPECT_LE(m.leftTime, m.flowerLeftTime);
            }
        }
    }
    EXPECT_GT(Pass().FlowerCount(), 0);
}

TEST_F(RainFeatureTest, InstancedDrawsCarryTheSplashMatricesAndArrays) {
    auto rain = EnvironmentManager::GetRainAssets();
    RainFeature::rainSplashData().count = 1023;
    feature->settings.scaleFactor = 1;
    const int originPos = Platform::Shader::PropertyToID("_OriginPos");
    const int t = Platform::Shader::PropertyToID("_T");
    const int uv = Platform::Shader::PropertyToID("_UVOffset");
    for (int f = 0; f < 120; ++f) {
        Frame();
        const auto* splash = Draw(rain->rainSplashMesh);
        ASSERT_NE(splash, nullptr);
        ASSERT_EQ(splash->count, Pass().LiveCount());
        ASSERT_LE(splash->count, Graphics::kMaxInstances);
        EXPECT_EQ(splash->material, rain->rainSplash);
        const auto& poses = splash->properties->GetVectorArray(originPos);
        ASSERT_EQ(static_cast<int>(poses.size()), splash->count);
        const auto* matrices = Graphics::Recording().MatricesOf(*splash);
        int flowers = 0;
        for (int i = 0; i < splash->count; ++i) {
            const auto& m = Pass().Live(i);
            EXPECT_EQ(poses[static_cast<std::size_t>(i)], m.pos);
            EXPECT_FLOAT_EQ(matrices[i].At(0, 3), m.pos.x);
            EXPECT_FLOAT_EQ(matrices[i].At(2, 3), m.pos.z);
            // Uniform scale g x 2 x scale, g = 1 - (a - 1)^2 of the age fraction a.
            const float a = (0.6f - m.leftTime) / 0.6f;
            const float s = (1 - (a - 1) * (a - 1)) * 2 * m.scale;
            const float column = std::hypot(matrices[i].At(0, 0), matrices[i].At(1, 0), matrices[i].At(2, 0));
            EXPECT_NEAR(column, s, 1e-4f);
            flowers += m.enableFlower ? 1 : 0;
        }
        const auto* flower = Draw(rain->rainFlowerMesh);
        if (flowers == 0) {
            EXPECT_EQ(flower, nullptr);
            continue;
        }
        ASSERT_NE(flower, nullptr);
        ASSERT_EQ(flower->count, flowers);
        EXPECT_EQ(static_cast<int>(flower->properties->GetFloatArray(t).size()), flowers);
        EXPECT_EQ(static_cast<int>(flower->properties->GetVectorArray(uv).size()), flowers);
        EXPECT_FLOAT_EQ(rain->rainFlower->GetFloat("_V0"), 1.6f);
        for (float time : flower->properties->GetFloatArray(t))
            EXPECT_GE(time, 0);
    }
}

TEST_F(RainFeatureTest, GrowthIsThreeQuartersAtHalfLife) {
    // With no frame time a new splash stays at birth (size 0); growth is 1 - (a - 1)^2 of the age fraction.
    RainFeature::rainSplashData().count = 1;
    Frame(0);
    ASSERT_EQ(Pass().LiveCount(), 1);
    auto rain = EnvironmentManager::GetRainAssets();
    EXPECT_NEAR(Graphics::Recording().MatricesOf(*Draw(rain->rainSplashMesh))[0].At(1, 1), 0, 1e-6f);
    Frame(0.3f);
    const auto& m = Pass().Live(0);
    const auto& matrix = Graphics::Recording().MatricesOf(*Draw(rain->rainSplashMesh))[0];
    EXPECT_NEAR(matrix.At(1, 1), 0.75f * 2 * m.scale, 1e-5f);
}

TEST_F(RainFeatureTest, SteadyRainAllocatesNothingPerFrame) {
    RainFeature::rainSplashData().count = 1023;
    for (int f = 0; f < 120; ++f)
        Frame();
    long worst = 0;
    Platform::RenderingData renderingData;
    for (int f = 0; f < 60; ++f) {
        engine->Step(1.0f / 60);
        Graphics::BeginFrame();
        Vorex::Testing::CountingNew::calls = 0;
        Vorex::Testing::CountingNew::counting = true;
        feature->splashPass()->Execute(context, renderingData);
        Vorex::Testing::CountingNew::counting = false;
        worst = std::max(worst, Vorex::Testing::CountingNew::calls.load());
    }
    EXPECT_EQ(worst, 0);
}

// A rain ramp keeps one array set of the pool's size, not one per live count, and frees it when the rain stops.
TEST_F(RainFeatureTest, RainRampKeepsOneArraySet) {
    for (int count = 0; count <= 1023; count += 31) {
        RainFeature::rainSplashData().count = count;
        Frame();
    }
    RainFeature::rainSplashData().count = 1023;
    Frame();
    const std::size_t full = Pass().ArraySetBytes();
    EXPECT_LE(full, 1023 * (2 * sizeof(Platform::Matrix4x4) + 3 * sizeof(Platform::Vector4) + sizeof(float)));
    for (int count = 1023; count >= 0; count -= 31) {
        RainFeature::rainSplashData().count = count;
        Frame();
    }
    RainFeature::rainSplashData().count = 0;
    Frame();
    EXPECT_EQ(Pass().ArraySetBytes(), 0u);
}

TEST_F(RainFeatureTest, NothingIsEnqueuedWhileDisabledAndLightningDrawsItsBolt) {
    RainFeature::rainSplashData().enable = false;
    RainFeature::rainSplashData().count = 50;
    Frame();
    EXPECT_EQ(feature->splashPass(), nullptr);
    EXPECT_EQ(Graphics::Recording().instanced.size(), 0u);

    context.SetKeepExecuted(true);
    RainFeature::LightningActive = true;
    Frame();
    ASSERT_NE(feature->lightningPass(), nullptr);
    ASSERT_FALSE(context.Executed().empty());
    const auto& empty = context.Executed().back();
    EXPECT_EQ(empty.name, LightningPass::kSamplerName);
    for (const auto& c : empty.commands)
        EXPECT_NE(c.kind, Platform::RenderCommandKind::DrawMesh) << "no mesh published yet: nothing drawn";

    RainFeature::lightningMesh = std::make_shared<Platform::Mesh>("Bolt");
    RainFeature::LightningMat = std::make_shared<Platform::Material>("Bolt", "BoltMaterial");
    RainFeature::LightningMatrix = Platform::Matrix4x4::Translate({1, 2, 3});
    Frame();
    const auto& drawn = context.Executed().back();
    int draws = 0;
    for (const auto& c : drawn.commands)
        if (c.kind == Platform::RenderCommandKind::DrawMesh) {
            ++draws;
            EXPECT_EQ(c.mesh, RainFeature::lightningMesh);
            EXPECT_EQ(c.view, RainFeature::LightningMatrix);
        }
    EXPECT_EQ(draws, 1);
}

} // namespace
