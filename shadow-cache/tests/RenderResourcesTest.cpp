// The cached maps per layout, the published per-cascade values, the soft keyword group and the target helper's
// refusals.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/engine/SystemInfo.h"
#include "platform/render/ShaderGlobals.h"
#include "shadow-cache/Utility.h"
#include "shadow-cache/tests/ShadowCacheFixture.h"

namespace ShadowCache::Testing {
namespace {

using Platform::ShaderGlobals;
using Platform::Vector4;

// The tests bring up the managers beneath the render resources with Start, then initialise the one
// under test themselves and read the outcome back from ShaderGlobals. Size and cascade count are
// passed again at that point, so they have to match what Start was given.
class RenderResources : public ShadowCacheTest {
protected:
    // A working copy with the given layout and radii; the cascade objects stand on it.
    void Start(ERTSize size, ECascadeType type, int dynamicNum, std::array<float, 6> radii = {1, 2, 3, 4, 5, 6},
               ESoftShadowType soft = ESoftShadowType::None) {
        // The asset is filled completely before Init, because everything after that works from the
        // config manager's data and not from this local.
        ConfigData asset;
        asset.RT_Size = size;
        asset.CascadeType = type;
        asset.DynamicCascadeNum = dynamicNum;
        asset.SoftShadowType = soft;
        for (int i = 0; i < 6; ++i)
            asset.GetShadowInfo(i)->radius = radii[static_cast<std::size_t>(i)];
        ASSERT_TRUE(ConfigDataManager::Instance().Init(&asset));
        // The infos come from the manager, not from the asset, so the cascade objects share the
        // very entries that the manager hands out.
        std::vector<std::shared_ptr<ShadowInfo>> infos;
        for (int i = 0; i < 6; ++i)
            infos.push_back(ConfigDataManager::Instance().GetShadowInfo(i));
        PoolManager::Instance().Init();
        FrustumInfoManager::Instance().Init();
        MakeSun({50, 30, 0});
        // The cascade objects come last, after the configuration, the pools, the frustum data and
        // the sun. The numeric value of the layout enum doubles as the cascade count.
        ASSERT_TRUE(ShadowObjectManager::Instance().Init(static_cast<int>(type), &infos, {}));
    }
    // Keywords are returned in the order of this list, so a comparison with a one-element vector
    // proves both that the keyword is on and that the rest of the group is off.
    static std::vector<std::string> SoftKeywordsOn() {
        std::vector<std::string> on;
        for (const char* k :
             {"SOFT_PCF_4TAP", "SOFT_PCF_9TAP", "SOFT_PCF_ROTATED_POISSON", "SOFT_TENT3X3", "SOFT_TENT5X5"})
            if (ShaderGlobals::IsKeywordEnabled(k))
                on.emplace_back(k);
        return on;
    }
};

TEST_F(RenderResources, AtlasModeMakesTheAtlasAndOneOffScreenMapPerDynamicCascade) {
    // The mode decides which maps Init creates, so it is set before the target manager starts.
    ShadowCacheShell::IsSeparateRT = false;
    Start(ERTSize::_512, ECascadeType::_6Cascade, 2);
    auto& rts = RTManager::Instance();
    ASSERT_TRUE(rts.Init(512, 6));
    ASSERT_TRUE(rts.GetOnScreenRT());
    EXPECT_EQ("_OnScreenRT", rts.GetOnScreenRT()->GetName());
    // Six tiles of 512 in three columns and two rows make 3 * 512 = 1536 by 2 * 512 = 1024.
    EXPECT_EQ(1536, rts.GetOnScreenRT()->Width());
    EXPECT_EQ(1024, rts.GetOnScreenRT()->Height());
    EXPECT_EQ(16, rts.GetOnScreenRT()->Depth());
    EXPECT_EQ(Platform::RenderTextureFormat::Shadowmap, rts.GetOnScreenRT()->Format());
    EXPECT_EQ(rts.GetOnScreenRT(), ShaderGlobals::GetTexture(ShaderID::_ShadowMapArray));
    ASSERT_TRUE(rts.GetOffScreenRT(1));
    // The name counts from one while the index counts from zero, so index 1 is called Cascade2.
    EXPECT_EQ("_OffScreenCascade2RT", rts.GetOffScreenRT(1)->GetName());
    EXPECT_EQ(512, rts.GetOffScreenRT(1)->Width());
    // With two dynamic cascades only indices 0 and 1 own an off-screen map. Index 2 is a static
    // cascade and 6 lies past the last one; both give null.
    EXPECT_FALSE(rts.GetOffScreenRT(2));
    EXPECT_FALSE(rts.GetOffScreenRT(6));

    // Fewer dynamic cascades: the maps past the count go.
    auto kept = rts.GetOffScreenRT(0);
    rts.OnDynamicCascadeNumChanged(1);
    // The surviving map must be the same object, as a new one would have lost its cached depth.
    EXPECT_EQ(kept, rts.GetOffScreenRT(0));
    EXPECT_FALSE(rts.GetOffScreenRT(1));
}

TEST_F(RenderResources, SeparateModeWithoutDynamicShadowsBindsTheClearedPlaceholder) {
    Start(ERTSize::_512, ECascadeType::_4Cascade, 0);
    auto& rts = RTManager::Instance();
    ASSERT_TRUE(rts.Init(512, 4));
    ASSERT_TRUE(rts.GetStaticShadowRT());
    // Four tiles of 512 lie two by two, so both sides are 1024.
    EXPECT_EQ(1024, rts.GetStaticShadowRT()->Width());
    EXPECT_EQ(1024, rts.GetStaticShadowRT()->Height());
    EXPECT_EQ(rts.GetStaticShadowRT(), ShaderGlobals::GetTexture(ShaderID::_StaticShadowmap));
    // The shader's dynamic slot must hold some texture even when there is nothing dynamic to draw,
    // and a 1 x 1 map fills it.
    ASSERT_TRUE(rts.GetDynamicShadowRT1x1());
    EXPECT_EQ(1, rts.GetDynamicShadowRT1x1()->Width());
    EXPECT_EQ(rts.GetDynamicShadowRT1x1(), ShaderGlobals::GetTexture(ShaderID::_DynamicShadowmap));
    EXPECT_FALSE(rts.GetDynamicShadowRT());
    // Any command buffer taken from the pool while the maps were set up has to be given back by
    // now.
    EXPECT_EQ(0, Platform::CommandBufferPool::OutCount());

    // Raising the count from 0 to 2 creates a strip of two tiles side by side, 1024 x 512, and the
    // global slot moves from the placeholder to it.
    rts.OnDynamicCascadeNumChanged(2);
    ASSERT_TRUE(rts.GetDynamicShadowRT());
    EXPECT_EQ(1024, rts.GetDynamicShadowRT()->Width());
    EXPECT_EQ(512, rts.GetDynamicShadowRT()->Height());
    EXPECT_EQ(rts.GetDynamicShadowRT(), ShaderGlobals::GetTexture(ShaderID::_DynamicShadowmap));
}

TEST_F(RenderResources, AFailedInitStaysUninitialisedAndTheNextMakesOnlyWhatIsMissing) {
    Start(ERTSize::_512, ECascadeType::_4Cascade, 2);
    auto& rts = RTManager::Instance();
    EXPECT_FALSE(rts.Init(0, 4)); // no size: the atlas and the strip cannot be made
    EXPECT_FALSE(rts.IsInited());
    // The placeholder has a fixed size, so it is created even though the size of 0 defeats the
    // other maps.
    auto placeholder = rts.GetDynamicShadowRT1x1();
    ASSERT_TRUE(placeholder);
    ASSERT_TRUE(rts.Init(512, 4));
    EXPECT_TRUE(rts.IsInited());
    // The second Init must keep what the failed one left behind. Making the placeholder again
    // would drop a live texture.
    EXPECT_EQ(placeholder, rts.GetDynamicShadowRT1x1());

    // This reference keeps the atlas object alive beyond OnDisable, so its release count can still
    // be read.
    auto atlas = rts.GetStaticShadowRT();
    rts.OnDisable();
    EXPECT_EQ(1, atlas->ReleaseCount());
    EXPECT_FALSE(RTManager::Instance().IsInited());
}

TEST_F(RenderResources, CreateRTRefusesEmptySizesAndArraysTheDeviceCannotMake) {
    // Errors are switched on so that the silence after an empty size means something. That refusal
    // logs nothing, while the missing array support below does.
    LogManager::Instance().EnableLogLevel(ELogLevel::Error);
    EXPECT_FALSE(Utility::CreateRT("a", 0, 4, 16, Platform::RenderTextureFormat::Shadowmap, 1));
    EXPECT_TRUE(LogManager::Instance().LastMessage().empty());

    auto array = Utility::CreateRT("a", 4, 4, 16, Platform::RenderTextureFormat::Shadowmap, 2);
    ASSERT_TRUE(array);
    EXPECT_EQ(2, array->VolumeDepth());
    // Support is withdrawn only after the first array was made, so the same arguments succeed once
    // and then fail because of the device alone.
    Platform::SystemInfo::SetSupports2DArrayTextures(false);
    EXPECT_FALSE(Utility::CreateRT("a", 4, 4, 16, Platform::RenderTextureFormat::Shadowmap, 2));
    EXPECT_NE(std::string::npos, LogManager::Instance().LastMessage().find("platform do not support tex2darray!!!"));
}

TEST_F(RenderResources, MapSizeAndSampleDistanceFollowTheAtlasGrid) {
    struct Case {
        ECascadeType type;
        float w, h;
    };
    // Width and height are columns and rows times 1024: 3 x 2 gives 3072 x 2048, and 5 x 1 gives
    // 5120 x 1024. The vector holds the reciprocals first and the sizes after them.
    for (Case c : {Case{ECascadeType::_6Cascade, 3072, 2048}, Case{ECascadeType::_5Cascade, 5120, 1024},
                   Case{ECascadeType::_4Cascade, 2048, 2048}, Case{ECascadeType::_1Cascade, 1024, 1024}}) {
        ShaderVariableManager::Instance().UpdateShadowmapSize(static_cast<int>(c.type), 1024);
        EXPECT_EQ((Vector4{1 / c.w, 1 / c.h, c.w, c.h}),
                  ShaderGlobals::GetVector(ShaderID::_ShadowCacheShadowmapSize).value())
            << static_cast<int>(c.type);
    }
    Start(ERTSize::_1024, ECascadeType::_4Cascade, 0, {10, 20, 40, 80, 100, 200});
    ShaderVariableManager::Instance().Init(4, 1024, 0.5f, 0.75f);
    Vector4 d = ShaderGlobals::GetVector(ShaderID::_SampleDistance).value();
    // The first distance is about 1 / 2048. Later cascades cover more ground per texel and shrink
    // by radius: 10 / 20 = 0.5 for the second and 10 / 80 = 0.125 for the fourth.
    EXPECT_NEAR(0.000488f, d.x, 1e-6f);
    EXPECT_FLOAT_EQ(d.x * 0.5f, d.y); // scaled by r0 / r1
    EXPECT_FLOAT_EQ(d.x * 0.125f, d.w);
    // Strength is published reversed, 1 - 0.75 = 0.25.
    EXPECT_FLOAT_EQ(0.25f, ShaderGlobals::GetFloat(ShaderID::_ShadowIntensity).value());
}

TEST_F(RenderResources, BiasScalesWithTheTexelAndWidensForSoftShadows) {
    for (auto [soft, scale] : {std::pair{ESoftShadowType::None, 1.0f}, std::pair{ESoftShadowType::PCF_9Tap, 2.5f}}) {
        // Start initialises every manager it needs from scratch, so the second round must not find
        // those of the first. The reference to the variable manager is taken after the reset for
        // the same reason.
        ResetAllManagers();
        Start(ERTSize::_1024, ECascadeType::_4Cascade, 0, {1, 2, 3, 4, 5, 6}, soft);
        auto& vars = ShaderVariableManager::Instance();
        vars.Init(4, 1024, 0.5f, 1);
        vars.UpdateBias(0, 1024, 50, 1, 2);
        // A texel spans 2 * 50 / 1024 = 0.09765625 units. The bias factors 1 and 2 scale it to
        // 0.0977 and 0.1953, and the nine-tap filter multiplies both by 2.5.
        EXPECT_FLOAT_EQ(0.09765625f * scale, vars.GetBias(0).x);
        EXPECT_FLOAT_EQ(0.1953125f * scale, vars.GetBias(0).y);
        // Index 6 is past the last cascade and reads as zero.
        EXPECT_EQ((Platform::Vector2{0, 0}), vars.GetBias(6));
    }
}

TEST_F(RenderResources, InactiveCascadesGetAFarRadiusAndNoShadow) {
    Start(ERTSize::_512, ECascadeType::_4Cascade, 0, {1, 2, 3, 4, 5, 6});
    auto& objects = ShadowObjectManager::Instance();
    ShaderVariableManager::Instance().Init(4, 512, 0.5f, 1);
    Vector4 near = ShaderGlobals::GetVector(ShaderID::_UnsafeSqrRadius1_4).value();
    Vector4 far = ShaderGlobals::GetVector(ShaderID::_UnsafeSqrRadius5_8).value();
    EXPECT_FLOAT_EQ(objects.GetShadowObject(3)->UnSafeSqrRadius(), near.w);
    // An inactive cascade gets eight times the squared radius of the one before it. Index 4 builds
    // on object 3 and index 5 on object 4, so that object exists although its cascade is not in
    // use.
    EXPECT_FLOAT_EQ(8 * objects.GetShadowObject(3)->UnSafeSqrRadius(), far.x);
    EXPECT_FLOAT_EQ(8 * objects.GetShadowObject(4)->UnSafeSqrRadius(), far.y);
    auto intensities = ShaderGlobals::GetFloatArray(ShaderID::_PerCascadeShadowIntensity).value();
    // The array has seven entries, one more than the six cascades.
    ASSERT_EQ(7u, intensities.size());
    EXPECT_FLOAT_EQ(0, intensities[3]); // stored reversed: full strength is 0
    EXPECT_FLOAT_EQ(1, intensities[4]);
    EXPECT_FLOAT_EQ(1, intensities[5]);
    Vector4 fade = ShaderGlobals::GetVector(ShaderID::_ShadowCacheFadeParam).value();
    EXPECT_FLOAT_EQ(near.w, fade.y);
    // The fade range is tied to the last active cascade: y is its squared radius and x is nine
    // tenths of that.
    EXPECT_FLOAT_EQ(0.9f * near.w, fade.x);
}

TEST_F(RenderResources, CascadeCountsAndTheReceiverMatrices) {
    ShaderVariableManager::SetDynamicCascadeCount(0);
    // A count of zero is published as 1; larger counts pass unchanged.
    EXPECT_EQ(1, ShaderGlobals::GetInt(ShaderID::_DynamicCascadeCount).value());
    ShaderVariableManager::SetDynamicCascadeCount(3);
    EXPECT_EQ(3, ShaderGlobals::GetInt(ShaderID::_DynamicCascadeCount).value());
    ShaderVariableManager::OnFeatureCreated();
    EXPECT_EQ(4, ShaderGlobals::GetInt(ShaderVariableManager::ShadowCasterZTestID).value());

    Start(ERTSize::_512, ECascadeType::_2Cascade, 0);
    auto& vars = ShaderVariableManager::Instance();
    vars.Init(2, 512, 0.5f, 1);
    Platform::Matrix4x4 m = Platform::Matrix4x4::Identity();
    // Slot 6 is the last of the seven, so 7 is the first index that must be dropped.
    vars.SetForwardPassMatrixVP(6, m);
    vars.SetForwardPassMatrixVP(7, m); // ignored
    Platform::CommandBuffer cmd("pass");
    vars.SetForwardPassMatrixVpToShader(&cmd);
    EXPECT_FALSE(ShaderGlobals::GetMatrixArray(ShaderID::_MatrixVPArray)); // only when the list runs
    cmd.Execute();
    auto sent = ShaderGlobals::GetMatrixArray(ShaderID::_MatrixVPArray).value();
    ASSERT_EQ(7u, sent.size());
    EXPECT_EQ(m, sent[6]);
    // Slots nobody wrote hold a default-constructed matrix, not the identity.
    EXPECT_EQ(Platform::Matrix4x4{}, sent[0]);
}

TEST_F(RenderResources, TheSoftGroupLeavesAtMostTheChosenKeywordOn) {
    auto& keywords = KeywordManager::Instance();
    ASSERT_TRUE(keywords.Init());
    // Two choices follow each other to prove that the second switches the first one off.
    keywords.SetSoftShadowKeyword(ESoftShadowType::PCF_4Tap);
    keywords.SetSoftShadowKeyword(ESoftShadowType::PCF_9Tap);
    EXPECT_EQ(std::vector<std::string>{"SOFT_PCF_9TAP"}, SoftKeywordsOn());
    keywords.SetSoftShadowKeyword(ESoftShadowType::TENT_5X5);
    // TENT_5X5 converts to Soft_None, so choosing it empties the group.
    EXPECT_TRUE(SoftKeywordsOn().empty());
    EXPECT_EQ(EKeyword::Soft_None, Utility::ConvertToEKeyword(ESoftShadowType::TENT_5X5));

    // Through a list the switch waits for the list to run.
    Platform::CommandBuffer cmd("pass");
    keywords.SetKeywordState(EKeyword::SHADOW_CACHE_WRITE, true, &cmd);
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("SHADOW_CACHE_WRITE"));
    cmd.Execute();
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("SHADOW_CACHE_WRITE"));
    keywords.SetKeywordState(EKeyword::SHADOW_CACHE_READ, true);
    keywords.OnDisable();
    // OnDisable works without a list and clears both keywords at once, including the one that was
    // enabled through a list.
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("SHADOW_CACHE_WRITE"));
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("SHADOW_CACHE_READ"));
}

TEST_F(RenderResources, TheBlitMaterialNeedsAShaderList) {
    ConfigData asset;
    // The pointer itself is null here, not just the list empty. The configuration still accepts
    // the asset; only the material manager refuses, and its material stays null.
    asset.shaders.reset();
    ASSERT_TRUE(ConfigDataManager::Instance().Init(&asset));
    EXPECT_FALSE(MaterialManager::Instance().Init());
    EXPECT_FALSE(MaterialManager::Instance().BlitToCornerMat());
}

} // namespace
} // namespace ShadowCache::Testing
