// The shell: one root and generator per start, quality presets, the temporary near and story cascades, the
// player position without a generator, the test buttons and the component's start with an inactive sun.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/render/Shader.h"
#include "shadow-cache/tests/ShadowCacheFixture.h"

namespace ShadowCache::Testing {
namespace {

// Prepares a sun and a config asset but starts nothing: each test hands them to the shell itself.
// The sun is not made with `MakeSun`, so the light manager has not taken it before the shell does.
class Shell : public ShadowCacheTest {
protected:
    void SetUp() override {
        ShadowCacheTest::SetUp();
        Platform::Shader::Register(ConfigData::kBlitToCornerShaderName);
        auto sunObject = Platform::SceneObject::Create("sun");
        sun = sunObject->AddComponent<Platform::Light>();
        asset = std::make_shared<ConfigData>();
        asset->RT_Size = ERTSize::_512;
        asset->DynamicCascadeNum = 2;
        asset->CascadeType = ECascadeType::_4Cascade;
        // Differs from the 1 that the near cascade writes, so a restored bias can be told from an
        // overridden one.
        asset->Cascade1ShadowInfo->normalBias = 0.5f;
        asset->shaders =
            std::make_shared<std::vector<std::string>>(std::vector<std::string>{ConfigData::kBlitToCornerShaderName});
    }
    // Reads the config manager's working record, not the held asset. It needs `InitConfigData`
    // first, and the reference does not keep the record alive.
    static ShadowInfo& Working(int index) { return *ConfigDataManager::Instance().GetShadowInfo(index); }

    std::shared_ptr<Platform::Light> sun;
    std::shared_ptr<ConfigData> asset;
};

TEST_F(Shell, StartsOneRootAndOneGeneratorAndOffTearsThemDown) {
    auto& shell = ShadowCacheShell::Instance();
    // With no generator yet, the position reads as (-1, -1, -1).
    EXPECT_EQ((Platform::Vector3{-1, -1, -1}), shell.GetPlayerPos());
    shell.InitConfigData(asset);
    shell.InitDirectionalLight(sun);
    shell.StartShadowCache();
    ASSERT_TRUE(shell.IsInited());
    auto root = shell.Root();
    auto generator = shell.Generator();
    EXPECT_EQ(ShadowCacheShell::kRootName, root->GetName());
    // A second start keeps both objects and reaches the same generator, which refuses it and
    // records the reason in its error message.
    shell.StartShadowCache();
    EXPECT_EQ(root, shell.Root());
    EXPECT_EQ(generator, shell.Generator());
    EXPECT_EQ(ShadowGenerator::kAlreadyInited, generator->ErrorMsg());
    shell.UpdatePlayerPos({3, 0, 4});
    EXPECT_EQ((Platform::Vector3{3, 0, 4}), shell.GetPlayerPos());

    // Off is more than a preset: it removes the root and the generator and gives the sun its Soft
    // shadows back.
    shell.SetQuality(EShadowCacheQuality::Off);
    EXPECT_FALSE(shell.Root());
    EXPECT_FALSE(shell.Generator());
    EXPECT_FALSE(shell.IsInited());
    EXPECT_EQ(Platform::LightShadows::Soft, sun->GetShadows());
}

// Follows the first two radii through three states: 5 and 10 from the High preset, 1 and 4 while
// the near cascade is on, then 5 and 10 again. The bias of the first goes from 0.5 to 1 and back.
TEST_F(Shell, TheNearCascadeOverridesTheHighPresetAndPutsItBack) {
    auto& shell = ShadowCacheShell::Instance();
    shell.InitConfigData(asset);
    shell.InitDirectionalLight(sun);
    // Choosing a quality starts the cache by itself; `StartShadowCache` is not called in this
    // test.
    shell.SetQuality(EShadowCacheQuality::High);
    ASSERT_TRUE(shell.IsInited());
    EXPECT_EQ(ECascadeType::_6Cascade, asset->CascadeType); // the held asset takes the preset
    EXPECT_EQ(5, Working(0).radius);
    shell.EnableNearCascade();
    EXPECT_EQ(1, Working(0).radius);
    EXPECT_EQ(1, Working(0).normalBias);
    EXPECT_EQ(4, Working(1).radius);
    EXPECT_EQ(5, asset->Cascade1ShadowInfo->radius); // the held asset is not overridden
    shell.DisableNearCascade();
    // The preset saved its radii; the normal bias is the one InitConfigData saved.
    EXPECT_EQ(5, Working(0).radius);
    EXPECT_EQ(10, Working(1).radius);
    EXPECT_EQ(0.5f, Working(0).normalBias);
}

TEST_F(Shell, TheTestButtonsOverrideTheCascadesAndSwitchTheLayout) {
    auto& shell = ShadowCacheShell::Instance();
    shell.InitConfigData(asset);
    shell.InitDirectionalLight(sun);
    shell.SetQuality(EShadowCacheQuality::High);
    // The component is given no shell: its buttons act on the singleton set up above, so the radii
    // match those of `EnableNearCascade` and `DisableNearCascade`.
    auto buttons = Platform::SceneObject::Create("buttons")->AddComponent<TestShadowCache>();
    buttons->EnableCascade();
    EXPECT_EQ(1, Working(0).radius);
    EXPECT_EQ(4, Working(1).radius);
    buttons->DisableCascade();
    EXPECT_EQ(5, Working(0).radius);
    EXPECT_EQ(10, Working(1).radius);
    buttons->DisableSeparateRT();
    // The fixture's reset left the flag true, so false here can only come from the button.
    EXPECT_FALSE(ShadowCacheShell::IsSeparateRT);
    buttons->EnableSeparateRT();
    EXPECT_TRUE(ShadowCacheShell::IsSeparateRT);
}

TEST_F(Shell, TheStoryCascadeWithOneDynamicCascadeChangesOnlyTheFirst) {
    asset->DynamicCascadeNum = 1;
    // Set before `InitConfigData`, which fills the working records from the asset. The 7 must
    // survive the story cascade, because with one dynamic cascade only index 0 is overridden.
    asset->Cascade2ShadowInfo->radius = 7;
    auto& shell = ShadowCacheShell::Instance();
    shell.InitConfigData(asset);
    shell.InitDirectionalLight(sun);
    // Started directly, not through `SetQuality`, since a preset such as High would write its own
    // radii over the 7.
    shell.StartShadowCache();
    shell.EnableStoryCascade();
    EXPECT_EQ(3, Working(0).radius);
    EXPECT_EQ(7, Working(1).radius);
}

TEST_F(Shell, TheComponentReportsAnInactiveSun) {
    Platform::Application::SetPlaying(true);
    Platform::LogCapture log;
    // Named apart from the fixture's "sun", so `LightName` points at this inactive light and not
    // at the active one.
    auto sunObject = Platform::SceneObject::Create("level sun");
    sunObject->AddComponent<Platform::Light>();
    sunObject->SetActive(false);
    asset->LightName = "level sun";
    auto object = Platform::SceneObject::Create("component");
    // Inactive while the component is added, so that `config` is in place before the component is
    // enabled. `SetActive(true)` then triggers the start, and the error is expected at once,
    // without running an engine frame.
    object->SetActive(false);
    auto component = object->AddComponent<ShadowCacheComponent>();
    component->config = asset;
    object->SetActive(true);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "启用 ShadowCache 失败, False, True"));
    EXPECT_FALSE(ShadowCacheShell::Instance().IsInited());
    Platform::Application::SetPlaying(false);
}

} // namespace
} // namespace ShadowCache::Testing
