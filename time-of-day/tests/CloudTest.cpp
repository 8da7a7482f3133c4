/*
 * Drives the cloud, sky-shadow and cumulus classes directly, with no environment manager in
 * between, and checks what reaches the skybox material and the shader globals. The usual path is
 * to set parameters on a component, hand it to a controller in the list given to Apply, and read
 * the result back by property name. Controllers that write to the skybox take it from
 * RenderSettings, where the fixture has put its own material. Globals, keywords and render
 * settings are process-wide, so FreshProcess runs on both sides of each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/testing/FreshProcess.h"
#include "time-of-day/weather/CloudComponents.h"
#include "time-of-day/weather/CloudControllers.h"
#include "time-of-day/weather/LightningControllers.h"

using namespace Elvora;
using Platform::ShaderGlobals;
using Platform::Vector4;

namespace {

class CloudTest : public testing::Test {
protected:
    // The skybox is installed last, after FreshProcess and the new engine, so that neither step
    // can take it out of RenderSettings again.
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>();
        Platform::RenderSettings::SetSkybox(skybox);
    }
    // Undoes SetUp in reverse: the engine is destroyed while the state it was made in still
    // stands, and only then is the process state renewed.
    void TearDown() override {
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    std::unique_ptr<Platform::Engine> engine;
    // The fixture keeps its own reference, so a test can read the material back, or set the render
    // setting to null, without losing it.
    std::shared_ptr<Platform::Material> skybox = std::make_shared<Platform::Material>("Sky", "Skybox");
};

// The property caches find each name's own slot whatever the order of the calls, and by content for a name
// spelled in another place: a value written once is not written again, a changed one is.
TEST_F(CloudTest, PropertyCachesKeepOneSlotPerNameInAnyCallOrder) {
    CachedProperties cache;
    const auto id = [](const char* n) { return Platform::Shader::PropertyToID(n); };
    // Adds up the writes to both names, so a write under either one moves the total. Which name
    // took which value is settled by the two reads at the end.
    const auto writes = [&] {
        return ShaderGlobals::WriteCount(id("_CacheA")) + ShaderGlobals::WriteCount(id("_CacheB"));
    };
    // With a null material the values go to the shader globals, which is where the counts and the
    // final reads look.
    cache.Float("_CacheA", 1, nullptr);
    cache.Float("_CacheB", 2, nullptr);
    // The baseline is taken after each name has had its first value, so the table counts only the
    // writes that follow.
    const int first = writes();
    // Holds the same characters at another address, so a cache that compared pointers instead of
    // text would miss the slot.
    const std::string spelled = "_CacheA";
    struct Call {
        const char* name;
        float value;
        bool written;
    };
    // A null name stands for the spelled copy. Starting from A = 1 and B = 2, the first three
    // calls repeat known values and write nothing. B = 5 and the spelled A = 7 each write once,
    // and the last call finds 7 already stored through the other spelling, so the total ends at
    // first + 2.
    const Call calls[] = {{"_CacheB", 2, false}, {"_CacheA", 1, false}, {nullptr, 1, false},
                          {"_CacheB", 5, true},  {nullptr, 7, true},    {"_CacheA", 7, false}};
    int expected = first;
    for (const auto& c : calls) {
        cache.Float(c.name ? std::string_view(c.name) : std::string_view(spelled), c.value, nullptr);
        expected += c.written ? 1 : 0;
        EXPECT_EQ(writes(), expected) << (c.name ? c.name : "spelled _CacheA") << " = " << c.value;
    }
    EXPECT_EQ(ShaderGlobals::GetFloat(id("_CacheA")), 7.0f);
    EXPECT_EQ(ShaderGlobals::GetFloat(id("_CacheB")), 5.0f);
}

// Each technique switches its own keyword: off at Init, on at Begin, off at End (xen clouds as a global).
TEST_F(CloudTest, KeywordsFollowInitBeginAndEnd) {
    struct Case {
        std::shared_ptr<SkyCloudController> controller;
        const char* keyword;
        bool global;
    };
    const Case cases[] = {{std::make_shared<AgileCloudController>(), "_AGILECLOUD_ON", false},
                          {std::make_shared<XenCloudController>(), "_XENCLOUD_ON", true},
                          {std::make_shared<SixDirLightCloudsController>(), "_SIXCLOUD_ON", false},
                          {std::make_shared<SixDirTiledCloudsController>(), "_SIXCLOUD_TILED_ON", false}};
    for (const auto& c : cases) {
        // The keyword is switched on beforehand, otherwise the check after Init would also pass if
        // Init did nothing.
        skybox->EnableKeyword(c.keyword);
        c.controller->Init();
        EXPECT_FALSE(skybox->IsKeywordEnabled(c.keyword)) << c.keyword;
        c.controller->Begin();
        EXPECT_EQ(c.global ? ShaderGlobals::IsKeywordEnabled(c.keyword) : skybox->IsKeywordEnabled(c.keyword), true)
            << c.keyword;
        c.controller->End();
        // Both places are checked for each technique, so a keyword left on where it does not
        // belong fails as well.
        EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled(c.keyword));
        EXPECT_FALSE(skybox->IsKeywordEnabled(c.keyword));
    }
}

TEST_F(CloudTest, XenCloudsScrollByTheFrameStepPerApplication) {
    XenCloudController xen;
    xen.Init();
    xen.Begin();
    auto c = std::make_shared<XenCloudComponent>();
    c->moveSpeedU.SetValue(1);
    c->moveSpeedV.SetValue(0);
    c->detailSpeedScale.SetValue(2);
    engine->Step(0.5f);
    // One step of 0.5 at speed 1 moves the main offset by 0.005, a factor of 0.01. The detail
    // layer with its scale of 2 moves by 0.01.
    xen.Apply({c});
    EXPECT_FLOAT_EQ(xen.mainOffsetUV().x, 0.005f);
    EXPECT_FLOAT_EQ(xen.detailOffsetUV().x, 0.01f);
    // No engine step lies between the two calls, yet the offsets advance again by the same amount.
    // Applying twice in one frame therefore doubles the scroll.
    xen.Apply({c});
    EXPECT_FLOAT_EQ(xen.mainOffsetUV().x, 0.01f);
    EXPECT_FLOAT_EQ(xen.detailOffsetUV().x, 0.02f);
    // The main offset is packed into x and y and the detail offset into z and w. V stays 0 because
    // its speed is 0.
    EXPECT_EQ(skybox->GetVector("_XenCloudOffsetUV"), (Vector4{0.01f, 0, 0.02f, 0}));
    // Tiling, normal scale and base colour were not set above, so these are the values that an
    // otherwise untouched component puts on the material.
    EXPECT_EQ(skybox->GetTextureScale("_XenCloudMainTex"), (Platform::Vector2{4, 4}));
    EXPECT_FLOAT_EQ(skybox->GetFloat("_NormalScale"), 40);
    EXPECT_EQ(skybox->GetColor("_BaseColor"), (Platform::Color{0.9f, 0.9f, 0.9f, 1}));
    xen.End();
}

TEST_F(CloudTest, SixDirectionColourRangesAndSwitches) {
    SixDirLightCloudsController lit;
    SixDirTiledCloudsController tiled;
    lit.Init();
    tiled.Init();
    auto l = std::make_shared<SixDirLightCloudsComponent>();
    l->openFlowLayer.SetValue(true);
    // The parameter's value is itself a pointer to a parameter, so the number is set one level
    // further in.
    l->darkColorStart.value()->SetValue(0.25f);
    lit.Apply({l});
    EXPECT_FLOAT_EQ(skybox->GetFloat("_OpenFlowLayer"), 1);
    EXPECT_TRUE(skybox->IsKeywordEnabled("_CLOUDSLAYER"));
    // The range start goes to x and the end to y. The light range was left alone and shows the
    // default 0 to 1.
    EXPECT_EQ(skybox->GetVector("_DarkColorRange"), (Vector4{0.25f, 1, 0, 0}));
    EXPECT_EQ(skybox->GetVector("_LightColorRange"), (Vector4{0, 1, 0, 0}));
    // Switching off has to write 0 and disable the keyword; an Apply that skipped a false value
    // would leave the layer on from the call before.
    l->openFlowLayer.SetValue(false);
    lit.Apply({l});
    EXPECT_FLOAT_EQ(skybox->GetFloat("_OpenFlowLayer"), 0);
    EXPECT_FALSE(skybox->IsKeywordEnabled("_CLOUDSLAYER"));

    auto t = std::make_shared<SixDirTiledCloudsComponent>();
    tiled.Apply({t});
    // The tiled technique fills z and w with 1 where the other one uses 0, and it has its own
    // property names, so both can write to one skybox.
    EXPECT_EQ(skybox->GetVector("_TiledDarkColorRange"), (Vector4{0, 1, 1, 1}));
    EXPECT_EQ(skybox->GetVector("_TiledLightColorRange"), (Vector4{0, 1, 1, 1}));
    EXPECT_EQ(skybox->GetVector("_EdgeEffectParam"), (Vector4{0.5f, 0.02f, 0.5f, 1}));
    EXPECT_FLOAT_EQ(skybox->GetFloat("_TiledCloudsPeriod"), 20);
}

TEST_F(CloudTest, TiledResetSetsIndexTilingAndKeepsTheUnresetFields) {
    SixDirTiledCloudsComponent t;
    t.tiledCloudsTiling.SetValue(3);
    t.skyUVBendFactor.SetValue(4);
    t.period.SetValue(5);
    // The constructed value and the reset value differ here: 0 before the reset, 1 after it.
    // Period does go back, from 5 to 20, while tiling and bend factor keep the 3 and 4 set above.
    EXPECT_EQ(t.indexTiling.value(), 0);
    t.ResetToDefault();
    EXPECT_EQ(t.indexTiling.value(), 1);
    EXPECT_EQ(t.tiledCloudsTiling.value(), 3);
    EXPECT_EQ(t.skyUVBendFactor.value(), 4);
    EXPECT_EQ(t.period.value(), 20);
    FakeSkyShadowComponent f;
    f.ResetToDefault();
    EXPECT_EQ(f.fakeSkyShadowMap.value(), BlackTexture());
}

TEST_F(CloudTest, FakeSkyShadowEndZeroesOnlyTheStrength) {
    FakeSkyShadowController shadow;
    auto c = std::make_shared<FakeSkyShadowComponent>();
    auto map = std::make_shared<Platform::Texture2D>(2, 2);
    c->fakeSkyShadowMap.SetValue(map);
    c->fakeSkyShadowStrength.SetValue(0.6f);
    c->fakeSkyShadowSpeed.SetValue({1, 0, 2});
    shadow.Apply({c});
    const auto id = [](const char* n) { return Platform::Shader::PropertyToID(n); };
    EXPECT_FLOAT_EQ(*ShaderGlobals::GetFloat(id("_FakeSkyShadowStrength")), 0.6f);
    EXPECT_EQ(*ShaderGlobals::GetVector(id("_FakeSkyShadowMap_ST")), (Vector4{1, 1, 0, 0}));
    // The map and speed stay in the globals after End; a strength of 0 is the only change checked
    // here.
    shadow.End();
    EXPECT_FLOAT_EQ(*ShaderGlobals::GetFloat(id("_FakeSkyShadowStrength")), 0);
    EXPECT_EQ(ShaderGlobals::GetTexture(id("_FakeSkyShadowMap")), map);
    EXPECT_EQ(*ShaderGlobals::GetVector(id("_FakeSkyShadowSpeed")), (Vector4{1, 0, 2, 0}));
    // Back again with the same values: the strength is written anew.
    shadow.Apply({c});
    // This holds only if End also brings the remembered strength to 0. With 0.6 still remembered,
    // the second Apply would see no change and leave the global at 0.
    EXPECT_FLOAT_EQ(*ShaderGlobals::GetFloat(id("_FakeSkyShadowStrength")), 0.6f);
}

TEST_F(CloudTest, MissingSkyboxOrWrongComponentIsLogged) {
    Platform::LogCapture log;
    AgileCloudController agile;
    // A skybox is still set at this point, so it is the component's class that raises the error.
    // The next case turns this round, with the right class and no skybox.
    agile.Apply({std::make_shared<XenCloudComponent>()});
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, AgileCloudController::kWrongComponent));
    Platform::RenderSettings::SetSkybox(nullptr);
    agile.Apply({std::make_shared<AgileCloudComponent>()});
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, SkyCloudController::kNoSkybox));
    FakeSkyShadowController shadow;
    shadow.Apply({std::make_shared<AgileCloudComponent>()});
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, FakeSkyShadowController::kWrongComponent));
}

TEST_F(CloudTest, CumulusMaterialTakesTheLightningArrays) {
    auto cloud = Platform::SceneObject::Create("Cumulus");
    auto material = std::make_shared<Platform::Material>("Cumulus", "CumulusMaterial");
    cloud->AddComponent<Platform::MeshRenderer>()->SetSharedMaterial(material);
    auto cumulus = cloud->AddComponent<SetCumulusMaterial>();
    cumulus->OnEnable();
    // The lightning data travels through static fields of MultiLightningsController, which Update
    // copies to the material. Different indices are filled in the two arrays, so a mix-up between
    // them would show.
    MultiLightningsController::CurrentMaxNum = 3;
    MultiLightningsController::sourcePos[1] = {1, 2, 3, 1};
    MultiLightningsController::interactBrightnessArray[2] = 4;
    cumulus->Update();
    EXPECT_EQ(material->GetInt("_CurrentMaxNum"), 3);
    EXPECT_EQ(material->GetVectorArray("sourcePosArray").at(1), (Vector4{1, 2, 3, 1}));
    EXPECT_EQ(material->GetFloatArray("brightnessArray").at(2), 4);
    // All ten elements are passed on, although CurrentMaxNum is only 3.
    EXPECT_EQ(material->GetFloatArray("randomPosIndexArray").size(), 10u);
}

} // namespace
