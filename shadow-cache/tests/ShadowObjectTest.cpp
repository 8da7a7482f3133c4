// The cascade decisions: the safe sphere, the interval and the turning sun, disabled cascades, the published
// player position, the OpenGL ES matrix branches, the light hand-over, and a recorded 600-frame walk.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/engine/SystemInfo.h"
#include "platform/render/Shader.h"
#include "shadow-cache/MatrixHelper.h"
#include "shadow-cache/ShadowObject.h"
#include "shadow-cache/tests/ShadowCacheFixture.h"

namespace ShadowCache::Testing {
namespace {

using Platform::Matrix4x4;
using Platform::Vector3;

// Records every ReadyToRender push by cascade index.
struct RenderRequests {
    std::array<int, 6> perCascade{};
    std::vector<std::pair<int, int>> pushes;
    void OnReadyToRender(int index, int flag) {
        pushes.emplace_back(index, flag);
        if (index >= 0 && index < 6)
            ++perCascade[static_cast<std::size_t>(index)];
    }
};

class Cascades : public ShadowCacheTest {
protected:
    void SetUp() override {
        ShadowCacheTest::SetUp();
        PoolManager::Instance().Init();
        FrustumInfoManager::Instance().Init();
        EventManager::Instance().RegisterEvent(
            EEventType::ReadyToRender, EventManager::Callback2::Bind(&requests, &RenderRequests::OnReadyToRender));
        sun = MakeSun({50, 30, 0});
    }

    // Six records with the given radii and intervals; the working copy holds them.
    void StartCascades(int cascadeType, std::array<float, 6> radii, std::array<float, 6> intervals,
                       Vector3 playerPos = {}) {
        ConfigData asset;
        asset.CascadeType = static_cast<ECascadeType>(cascadeType);
        for (int i = 0; i < 6; ++i) {
            asset.GetShadowInfo(i)->radius = radii[static_cast<std::size_t>(i)];
            asset.GetShadowInfo(i)->interval = intervals[static_cast<std::size_t>(i)];
        }
        ASSERT_TRUE(ConfigDataManager::Instance().Init(&asset));
        std::vector<std::shared_ptr<ShadowInfo>> infos;
        for (int i = 0; i < 6; ++i)
            infos.push_back(ConfigDataManager::Instance().GetShadowInfo(i));
        ASSERT_TRUE(ShadowObjectManager::Instance().Init(cascadeType, &infos, playerPos));
    }
    static ShadowObject_Base& Cascade(int index) { return *ShadowObjectManager::Instance().GetShadowObject(index); }

    RenderRequests requests;
    std::shared_ptr<Platform::Light> sun;
};

TEST_F(Cascades, TheSphereKeepsItsMarkersAndItsSquaredRadii) {
    CascadeSphereData sphere;
    sphere.UpdateSphere({1, 2, 3}, 10);
    EXPECT_FLOAT_EQ(4, sphere.SafeSqrRadius());
    EXPECT_FLOAT_EQ(64, sphere.UnSafeSqrRadius());
    sphere.UpdateRadius(-1);
    sphere.UpdateCenter({-std::numeric_limits<float>::infinity(), 0, 0});
    sphere.UpdateCenter({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    EXPECT_EQ(10, sphere.Radius());
    EXPECT_EQ((Vector3{1, 2, 3}), sphere.Center());
}

TEST_F(Cascades, LeavingTheSafeRangeRecentresAndRegeneratesInTheSameUpdate) {
    StartCascades(1, {10, 10, 10, 10, 10, 10}, {100, 100, 100, 100, 100, 100});
    ShadowObjectManager::Instance().Update(0.1f, {2.0f, 0, 0}); // exactly 0.2 x radius: inside
    EXPECT_TRUE(requests.pushes.empty());
    ShadowObjectManager::Instance().Update(0.2f, {2.01f, 0, 0});
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 1}}), requests.pushes); // once, (index, 1)
    EXPECT_EQ((Vector3{2.01f, 0, 0}), Cascade(0).Center());
    EXPECT_TRUE(Cascade(0).IsPlayerInRange({2.01f, 0, 0}));
    FrustumData* frustum = FrustumInfoManager::Instance().GetFrustumData(0);
    EXPECT_EQ(20, frustum->orthoWidth); // the regeneration stored the cascade's frustum
    EXPECT_EQ((Platform::Vector4{2.01f, 0, 0, 0}), Platform::Shader::GetGlobalVector("_ShadowCachePlayerPos"));
}

TEST_F(Cascades, TheIntervalAndTheTurnedSunBothGateTimedRegeneration) {
    StartCascades(1, {10, 10, 10, 10, 10, 10}, {2, 2, 2, 2, 2, 2});
    auto& manager = ShadowObjectManager::Instance();
    manager.Update(2.0f, {}); // first check passes and the sun differs from the zero start: regenerate
    ASSERT_EQ(1, requests.perCascade[0]);
    for (float t = 2.5f; t < 60; t += 0.5f) // the sun stands still: never again, however long
        manager.Update(t, {});
    EXPECT_EQ(1, requests.perCascade[0]);
    const float lastCheck = Cascade(0).LastGenerateTime();
    TurnSun(sun, {50, 31, 0});
    manager.Update(lastCheck + 1.5f, {}); // turned, but the interval since the last check has not passed
    EXPECT_EQ(1, requests.perCascade[0]);
    manager.Update(lastCheck + 2.0f, {});
    EXPECT_EQ(2, requests.perCascade[0]);
    TurnSun(sun, {50, 32, 0});
    manager.Update(0.0f, {}); // the clock went back (a new day): passes at once
    EXPECT_EQ(3, requests.perCascade[0]);
    EXPECT_EQ(0.0f, Cascade(0).LastGenerateTime());
}

TEST_F(Cascades, DisabledCascadesFollowThePlayerButNeverRegenerate) {
    StartCascades(2, {10, 10, 10, 10, 10, 10}, {1, 1, 1, 1, 1, 1});
    auto& manager = ShadowObjectManager::Instance();
    for (int frame = 1; frame <= 50; ++frame) {
        TurnSun(sun, {50, 30.0f + frame, 0});
        manager.Update(frame * 0.5f, {frame * 3.0f, 0, 0});
    }
    EXPECT_GT(requests.perCascade[1], 0);
    for (int i = 2; i < 6; ++i) {
        EXPECT_EQ(0, requests.perCascade[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ((Vector3{150, 0, 0}), Cascade(i).Center()) << i;
        EXPECT_EQ(Matrix4x4::Identity(), manager.GetShadowCasterPassMatrixVP(i)) << i;
    }
    manager.OnCascadeTypeChanged(6);
    manager.RegenerateShadowmap(EReGenerateType::ParameterChanged);
    EXPECT_EQ(1, requests.perCascade[5]);
}

TEST_F(Cascades, DebugPerFrameRegeneratesEveryEnabledCascadeEveryFrame) {
    StartCascades(4, {10, 10, 10, 10, 10, 10}, {100, 100, 100, 100, 100, 100});
    ConfigDataManager::Instance().SetDebug_GeneratePerFrame(true);
    for (int frame = 0; frame < 3; ++frame)
        ShadowObjectManager::Instance().Update(0.1f * frame, {});
    EXPECT_EQ((std::array<int, 6>{3, 3, 3, 3, 0, 0}), requests.perCascade);
}

TEST_F(Cascades, TheLookupMatrixFollowsTheGraphicsInterface) {
    struct Case {
        Platform::GraphicsDeviceType device;
        bool uvAtTop;
    };
    for (const Case c :
         {Case{Platform::GraphicsDeviceType::Vulkan, true}, Case{Platform::GraphicsDeviceType::OpenGLES3, false}}) {
        Platform::SystemInfo::SetGraphicsDeviceType(c.device);
        Platform::SystemInfo::SetGraphicsUVStartsAtTop(c.uvAtTop);
        StartCascades(1, {10, 10, 10, 10, 10, 10}, {1, 1, 1, 1, 1, 1});
        Cascade(0).RegenerateShadow(EReGenerateType::Initialize);
        Matrix4x4 vp = MatrixHelper::UpdateMatrixVP(ETerrainTileType::Cascade1, sun->Forward(), {}, 10, false);
        const bool gles = c.device == Platform::GraphicsDeviceType::OpenGLES3;
        Matrix4x4 caster = vp;
        if (gles)
            caster.At(2, 0) *= -1, caster.At(2, 1) *= -1, caster.At(2, 2) *= -1, caster.At(2, 3) *= -1;
        EXPECT_EQ(caster, Cascade(0).ShadowCasterPassMatrixVP()) << gles;
        // A point at the sphere centre samples the middle of the map; its depth lies in 0..1 on both interfaces.
        const Platform::Vector4 lookup = Cascade(0).ForwardPassMatrixVP() * Platform::Vector4{0, 0, 0, 1};
        EXPECT_NEAR(0.5f, lookup.x, 1e-5f) << gles;
        EXPECT_NEAR(0.5f, lookup.y, 1e-5f) << gles;
        EXPECT_GT(lookup.z, 0) << gles;
        EXPECT_LT(lookup.z, 1) << gles;
        // Depth is reversed on both: by the projection elsewhere, by the caster matrix's own reversal on OpenGL ES.
        const Vector3 f = sun->Forward();
        const Platform::Vector4 deeper = Cascade(0).ForwardPassMatrixVP() * Platform::Vector4{f.x, f.y, f.z, 1};
        EXPECT_LT(deeper.z, lookup.z) << gles;
        ShadowObjectManager::Instance().OnDisable();
        ConfigDataManager::Instance().OnDisable();
    }
}

TEST_F(Cascades, InitRefusesAnythingButSixRecordsAndKeepsThePreviousObjects) {
    StartCascades(4, {10, 10, 10, 10, 10, 10}, {1, 1, 1, 1, 1, 1}, {7, 0, 0});
    ShadowObject_Base* before = ShadowObjectManager::Instance().GetShadowObject(0);
    std::vector<std::shared_ptr<ShadowInfo>> five(5, std::make_shared<ShadowInfo>());
    EXPECT_FALSE(ShadowObjectManager::Instance().Init(4, &five, {}));
    EXPECT_FALSE(ShadowObjectManager::Instance().Init(4, nullptr, {}));
    EXPECT_EQ(before, ShadowObjectManager::Instance().GetShadowObject(0));
    EXPECT_EQ((Vector3{7, 0, 0}), before->Center());
    EXPECT_EQ(nullptr, ShadowObjectManager::Instance().GetShadowObject(6));
    EXPECT_EQ(Matrix4x4::Identity(), ShadowObjectManager::Instance().GetForwardPassMatrixVP(-1));
    EXPECT_FALSE(ShadowObjectManager::Instance().IsShadowObjectEnable(6));
}

TEST_F(Cascades, TheLightManagerSwitchesTheSunsShadowsOffAndRestoresThem) {
    LightManager::Instance().OnDisable();
    sun->SetShadows(Platform::LightShadows::Hard);
    sun->SetCullingMask(0x0F);
    ASSERT_TRUE(LightManager::Instance().Init(sun));
    EXPECT_EQ(Platform::LightShadows::None, sun->GetShadows());
    LightManager::Instance().SetCullingMask(0x01);
    EXPECT_TRUE(LightManager::Instance().Init(sun)); // the same light again: nothing saved anew
    LightManager::Instance().OnDisable();
    EXPECT_EQ(Platform::LightShadows::Hard, sun->GetShadows());
    EXPECT_EQ(0x0F, sun->GetCullingMask());
    EXPECT_EQ(Vector3::Zero(), LightManager::Instance().ForwardDir());
    EXPECT_FALSE(LightManager::Instance().Init(nullptr));
}

// 600 frames at 1/16 s. Frames 1..256 (16 s): the player stands at the origin and the sun turns 0.05 degrees a
// frame, so each cascade regenerates at every passed interval check: 16 s / interval times. Frames 257..600 (344
// frames): the sun stands at its last heading (the checks still pass but find it unturned) and the player walks
// 0.5 units a frame along x, so a cascade regenerates each time the player is more than 0.2 x radius from its
// centre: every floor(0.2 r / 0.5) + 1 steps, floor(344 / steps) times.
TEST_F(Cascades, ARecordedWalkRegeneratesOnlyWhatTheRulePredicts) {
    const std::array<float, 6> radii = {8, 16, 32, 64, 100, 160};
    const std::array<float, 6> intervals = {1, 2, 4, 8, 8, 8};
    StartCascades(4, radii, intervals);
    constexpr float dt = 1.0f / 16;
    for (int frame = 1; frame <= 600; ++frame) {
        const bool walking = frame > 256;
        if (!walking)
            TurnSun(sun, {50, 30 + 0.05f * frame, 0});
        const Vector3 player = walking ? Vector3{0.5f * static_cast<float>(frame - 256), 0, 0} : Vector3{};
        ShadowObjectManager::Instance().Update(dt * static_cast<float>(frame), player);
    }
    //                                   turning (16 / interval)   walking (344 / steps)
    const std::array<int, 6> predicted = {16 + 86,     // steps 4
                                          8 + 49,      // steps 7
                                          4 + 26,      // steps 13
                                          2 + 13,      // steps 26
                                          0,       0}; // disabled
    EXPECT_EQ(predicted, requests.perCascade);
    int total = 0;
    for (int count : requests.perCascade)
        total += count;
    EXPECT_LT(total, 600 * 4 / 10); // against redrawing every enabled cascade every frame
}

} // namespace
} // namespace ShadowCache::Testing
