// Sprite atlases through the asset manager (a recording loader answers): late-bound requests, sprites that hold
// their atlas, the sprite-to-atlas map and the atlas folder setting file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/asset/atlas/AtlasAssetHelper.h"
#include "framework/asset/catalogue/AssetUtils.h"
#include "framework/asset/tests/AssetFixture.h"
#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "platform/json/JsonException.h"

namespace Vorex::Testing::AssetTest {
namespace {

using Core::FileSystem::VFileSystem;

// Gives each test a running asset manager over a recording loader that knows one atlas, weapons,
// holding one sprite, sword. The members keep shared ownership, so a test can compare returned
// objects and read the reference count after a release.
class AtlasAssetHelperTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        StartPackages();
        loader = InitWith(AssetLoaderType::AssetBundle);
        sword = std::make_shared<Platform::Sprite>("sword");
        atlasRef = std::make_shared<TestAssetRef>(
            std::make_shared<Platform::SpriteAtlas>("weapons", std::vector<std::shared_ptr<Platform::Sprite>>{sword}),
            "weapons.spriteatlas");
        loader->Add("weapons.spriteatlas", atlasRef);
    }
    std::shared_ptr<RecordingLoader> loader;
    std::shared_ptr<Platform::Sprite> sword;
    std::shared_ptr<TestAssetRef> atlasRef;
};

TEST_F(AtlasAssetHelperTest, LateBindingRequestsLoadTheNameWithTheExtensionAndOnlyTheCurrentHandlerAnswers) {
    std::vector<std::shared_ptr<Platform::SpriteAtlas>> handed;
    auto action = [&](const std::shared_ptr<Platform::SpriteAtlas>& atlas) { handed.push_back(atlas); };
    AssetManager::Init(); // a second Init: a second handler replaces the first
    EXPECT_EQ(Platform::SpriteAtlasManager::SubscriberCount(), 1u);
    // The second Init built a new loader, so the atlas is registered again before the request.
    loader = builders.Last();
    loader->Add("weapons.spriteatlas", atlasRef);
    loader->calls.clear();
    // The folder part is dropped and the extension appended, so UI/weapons finds
    // weapons.spriteatlas. Two live handlers would have answered twice.
    Platform::SpriteAtlasManager::RequestAtlas("UI/weapons", action);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], atlasRef->AssetObject());
    EXPECT_EQ(atlasRef->RefCount(), 1); // kept loaded

    // A name that already has the extension gets it again. The loader knows no such asset, so
    // action is not called and handed stays at one.
    Platform::SpriteAtlasManager::RequestAtlas("weapons.spriteatlas", action);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error,
                        std::string(AtlasRequestHandler::kAtlasNotExist) + "weapons.spriteatlas.spriteatlas"));
    EXPECT_EQ(handed.size(), 1u);
}

TEST_F(AtlasAssetHelperTest, ASpriteHoldsItsAtlasUntilReleasedOnce) {
    std::vector<std::string> called;
    auto callBack = [&](const std::string& name, const std::shared_ptr<Platform::Sprite>& sprite) {
        called.push_back(name);
        EXPECT_EQ(sprite, sword);
    };
    AtlasAssetHelper::LoadAtlasSpriteAsync("weapons.spriteatlas", "sword", callBack);
    AtlasAssetHelper::LoadAtlasSpriteAsync("weapons.spriteatlas", "shield", callBack); // not in the atlas: silent
    while (!loader->pendingAssets.empty())
        loader->CompleteAsset();
    EXPECT_EQ(called, (std::vector<std::string>{"sword"}));
    // Two loads took the atlas, but the shield lookup found no sprite to hold it, so only sword's
    // reference is left.
    EXPECT_EQ(atlasRef->RefCount(), 1);
    AtlasAssetHelper::ReleaseAtlasSprite(std::make_shared<Platform::Sprite>("stranger"));
    EXPECT_EQ(atlasRef->RefCount(), 1);
    // The first release takes the count from 1 to 0; the second finds nothing held for sword, so
    // the count does not drop below zero.
    AtlasAssetHelper::ReleaseAtlasSprite(sword);
    AtlasAssetHelper::ReleaseAtlasSprite(sword);
    EXPECT_EQ(atlasRef->RefCount(), 0);
}

TEST_F(AtlasAssetHelperTest, MapLooksUpByHashBeforeNameAndIsRequired) {
    // Without a map the forms that take only a sprite name cannot find the atlas and throw at the
    // call, the asynchronous one too.
    EXPECT_THROW(AtlasAssetHelper::LoadAtlasSprite("sword"), VorexException);
    EXPECT_THROW(AtlasAssetHelper::LoadAtlasSpriteAsync("sword", {}), VorexException);
    EXPECT_EQ(AtlasAssetHelper::LoadAtlasSprite("weapons.spriteatlas", "sword"), nullptr);

    auto map = std::make_shared<SpriteAtlasMap>();
    EXPECT_EQ(map->GetAtlasPath("sword"), std::nullopt);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, SpriteAtlasMap::kNotLoaded));
    map->spriteHashAtlasMap = std::make_unique<std::unordered_map<std::uint32_t, std::string>>();
    (*map->spriteHashAtlasMap)[Framework::Asset::AssetUtils::GetHashCode("sword")] = "weapons.spriteatlas";
    // The two tables disagree on sword on purpose: the hash entry must win. Only the name table
    // knows shield, which proves the fallback, and bow is in neither, so it gives no path and an
    // error.
    map->spriteNameAtlasMap = std::make_unique<std::unordered_map<std::string, std::string>>();
    (*map->spriteNameAtlasMap)["sword"] = "other.spriteatlas";
    (*map->spriteNameAtlasMap)["shield"] = "armour.spriteatlas";
    EXPECT_EQ(map->GetAtlasPath("sword"), "weapons.spriteatlas");
    EXPECT_EQ(map->GetAtlasPath("shield"), "armour.spriteatlas");
    EXPECT_EQ(map->GetAtlasPath("bow"), std::nullopt);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "bow is not in any atlas"));

    AtlasAssetHelper::SetSpriteAtlasMap(map);
    bool called = false;
    AtlasAssetHelper::LoadAtlasSpriteAsync("sword", [&](const auto&, const auto&) { called = true; });
    loader->CompleteAsset();
    EXPECT_TRUE(called);
}

TEST_F(AtlasAssetHelperTest, FolderSettingDefaultsSavesAndRefusesACorruptFile) {
    EXPECT_EQ(SpriteAtlasFolderSetting::AtlasFolderPath(), "");
    EXPECT_EQ(SpriteAtlasFolderSetting::AtlasFolderPath_Editor(), "");
    // The editor path comes first and the runtime path second, as the two getters below confirm.
    SpriteAtlasFolderSetting::Save("Assets/Atlas", "Atlas");
    const std::string real = VFileSystem::GetRealVorexSettingPath(SpriteAtlasFolderSetting::settingFileName);
    // json.tool exits with a non-zero code on malformed input, so 0 means the saved file parses.
    // This needs python3 on the PATH.
    EXPECT_EQ(std::system(("python3 -m json.tool " + real + " > /dev/null").c_str()), 0);
    // Drops the cached setting, so the getters below have to read the saved file and not memory.
    SpriteAtlasFolderSetting::ResetForTests();
    EXPECT_EQ(SpriteAtlasFolderSetting::AtlasFolderPath(), "Atlas");
    EXPECT_EQ(SpriteAtlasFolderSetting::AtlasFolderPath_Editor(), "Assets/Atlas");

    // The text stops after the colon, so parsing fails before a new setting can replace the cached
    // one.
    WriteFile(real, "{\"atlasFolderPath\": ");
    EXPECT_THROW(SpriteAtlasFolderSetting::LoadSetting(), Platform::JsonException);
    EXPECT_EQ(SpriteAtlasFolderSetting::AtlasFolderPath(), "Atlas"); // the cached setting stands
}

TEST_F(AtlasAssetHelperTest, AHandlerStillInstalledAtExitLeavesTheGoneRegistryAlone) {
    // The handler's state was made before the engine's atlas registry, so it is destroyed after it at exit; its
    // unsubscribe then must not reach into the destroyed registry (an address-sanitizer build catches that).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Makes sure a handler is installed, or the exit would prove nothing. The threadsafe style
    // runs the test again in a new process, SetUp included, and std::exit there runs the static
    // destructors whose order is under test.
    EXPECT_EQ(Platform::SpriteAtlasManager::SubscriberCount(), 1u);
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace Vorex::Testing::AssetTest
