/*
 * Exercises static path functions that turn a suffix into an engine type, a type into its
 * extension table, and a path into one with its extension dropped or the settings prefix added.
 * The first three tests need no fixture and compare plain results or table addresses. The prefix
 * cases run on the asset fixture, because there the answer depends on the asset settings. A case
 * with settings text starts the packages, writes the file and initialises the settings before
 * asking; a case without leaves the defaults in force.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <typeindex>

#include "framework/asset/editor/AssetExtHelper.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/tests/AssetFixture.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/AudioClip.h"
#include "platform/bundles/SpriteAtlas.h"
#include "platform/engine/Animation.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"
#include "platform/testing/NamedCase.h"

namespace Vorex::Framework::Asset {
namespace {

using Type = AssetExtHelper::Type;

TEST(AssetExtHelperTest, PathsGetTheTypeOfTheFirstTableWhoseSuffixMatchesCaseSensitively) {
    // Rows that expect Object are paths whose suffix gets no specific type. "icons/A.PNG" is a
    // Texture but "icons/A.Png" is Object, so upper and lower case are not folded.
    const std::pair<const char*, Type> cases[] = {
        {"ui/Panel.template", typeid(Platform::SceneObject)},
        {"sound/hit.ogg", typeid(Platform::AudioClip)},
        {"anim/run.anim", typeid(Platform::AnimationClip)},
        {"m/skin.mat", typeid(Platform::Material)},
        {"s/water.shader", typeid(Platform::Shader)},
        {"icons/A.PNG", typeid(Platform::Texture)},
        {"sky/box.cubemap", typeid(Platform::Texture)},
        {"icons/A.Png", typeid(Platform::Object)},
        {"timeline/intro.playable", typeid(Platform::ScriptableObject)},
        {"atlas/ui.spriteatlas", typeid(Platform::SpriteAtlas)},
        {"s/all.shadervariants", typeid(Platform::Object)},
        {"a/b.controller", typeid(Platform::Object)},
        {"a/b.txt", typeid(Platform::Object)},
    };
    // One loop covers the whole table, so the path is printed to tell which row failed.
    for (const auto& [path, type] : cases)
        EXPECT_EQ(AssetExtHelper::GetAssetType(std::string(path)), type) << path;
    // An absent path stays absent, which differs from the Object answer for an unknown suffix.
    EXPECT_EQ(AssetExtHelper::GetAssetType(std::nullopt), std::nullopt);

    EXPECT_TRUE(AssetExtHelper::IsEngineAsset("s/all.shadervariants")) << "an engine asset without a type";
    EXPECT_TRUE(AssetExtHelper::IsEngineAsset(std::string("levels/a") + Platform::SceneManager::kSceneFileExtension));
    EXPECT_FALSE(AssetExtHelper::IsEngineAsset("data/config.json"));
    EXPECT_FALSE(AssetExtHelper::IsEngineAsset("icons/A.Png"));
    // The full list is four longer than the asset list, 29 against 25. A new extension changes
    // these sizes on purpose, so update them with the tables.
    EXPECT_EQ(AssetExtHelper::assetExt().size(), 25u);
    EXPECT_EQ(AssetExtHelper::allExt().size(), 29u);
}

TEST(AssetExtHelperTest, TypesGetTheirStoredTableAndOthersAllExtensions) {
    // Addresses are compared, so returning an equal copy of the table would fail here.
    EXPECT_EQ(&AssetExtHelper::GetFileExtArray(typeid(Platform::Texture2D)), &AssetExtHelper::textureExt());
    EXPECT_EQ(&AssetExtHelper::GetFileExtArray(typeid(Platform::Cubemap)), &AssetExtHelper::textureExt());
    EXPECT_EQ(&AssetExtHelper::GetFileExtArray(typeid(Platform::AnimatorOverrideController)),
              &AssetExtHelper::overrideController())
        << "the override controller before the run-time controller it is one of";
    EXPECT_EQ(&AssetExtHelper::GetFileExtArray(typeid(Platform::RuntimeAnimatorController)),
              &AssetExtHelper::animationControllerExt());
    EXPECT_EQ(&AssetExtHelper::GetFileExtArray(typeid(Platform::SceneObject)), &AssetExtHelper::templateExt());
    const auto& other = AssetExtHelper::GetFileExtArray(typeid(Platform::TextAsset));
    // Stops the test on a mismatch, since the loop below reads through this reference.
    ASSERT_EQ(&other, &AssetExtHelper::allExt());
    for (const char* ext : {".bytes", ".json", ".xml", ".txt"})
        EXPECT_TRUE(AssetExtHelper::CheckExt(std::string("f") + ext, other)) << ext;
    // With no match the two lookups differ: the full path is nullopt, the extension an empty
    // string. Callers have to test each in its own way.
    EXPECT_EQ(AssetExtHelper::GetFullPathByType("a.png", typeid(Platform::Texture)), std::nullopt);
    EXPECT_EQ(AssetExtHelper::GetFileExt("a.png", typeid(Platform::Texture), true), "");
}

TEST(AssetExtHelperTest, RemoveExtDropsOnlyTheLastExtensionOfTheFileName) {
    // The dot in "icons.v2" belongs to a folder, so the name has no extension to drop. Cutting at
    // the last dot of the whole path would give "ui/icons".
    EXPECT_EQ(AssetExtHelper::RemoveExt(std::string("ui/icons.v2/Panel")), "ui/icons.v2/Panel");
    EXPECT_EQ(AssetExtHelper::RemoveExt(std::string("ui/hero.lod1.template")), "ui/hero.lod1");
    EXPECT_EQ(AssetExtHelper::RemoveExt(std::string("a.png")), "a");
    EXPECT_EQ(AssetExtHelper::RemoveExt(std::nullopt), std::nullopt);
}

// An aggregate with a base class, so the inner braces in the case list below fill the NamedCase
// part.
struct PrefixCase : Vorex::Testing::NamedCase {
    std::optional<std::string> settings; // the writable settings file, none for no setting at all
    std::string path;
    std::string expected;
};
// Found by googletest through argument-dependent lookup, so it has to stay in the namespace of
// PrefixCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PrefixCase& c, std::ostream* os) {
    *os << c.name;
}

class AssetExtHelperPrefix : public Vorex::Testing::AssetTest::AssetFixture,
                             public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(AssetExtHelperPrefix, TheSettingsPrefixGoesBeforePathsThatStartWithNeitherWord) {
    const auto& c = GetParam();
    if (c.settings) {
        StartPackages();
        WriteSettings(*c.settings);
        // Comes after WriteSettings, so that the prefix asked for below is the one just written.
        AssetManager::InitSetting();
    }
    EXPECT_EQ(AssetExtHelper::TryAddPrefixPath(c.path), c.expected);
}

// The prefix has no trailing slash, yet "ui/a.template" becomes "Editor/ui/a.template": the
// separator comes from joining.
const std::string kEditorPrefix = R"({"editorAssetSetting":{"AddAssetPathPrefix":true,"AssetPathPrefix":"Editor"}})";
// Carries a usable prefix with the flag off, so an unchanged path shows that the flag decides.
const std::string kPrefixOff = R"({"editorAssetSetting":{"AddAssetPathPrefix":false,"AssetPathPrefix":"Editor/"}})";

// "AssetsOld/a.png" stays as it is because the test looks at how the text starts, not at a whole
// folder name.
INSTANTIATE_TEST_SUITE_P(
    Paths, AssetExtHelperPrefix,
    ::testing::Values(
        PrefixCase{{"NoSettingGivesTheRecordDefaults"}, std::nullopt, "ui/a.template", "Resources/ui/a.template"},
        PrefixCase{{"AssetsAsPartOfALongerWord"}, std::nullopt, "AssetsOld/a.png", "AssetsOld/a.png"},
        PrefixCase{{"Packages"}, std::nullopt, "Packages/x/a.png", "Packages/x/a.png"},
        PrefixCase{{"JoinedAsPathParts"}, kEditorPrefix, "ui/a.template", "Editor/ui/a.template"},
        PrefixCase{{"PrefixOff"}, kPrefixOff, "ui/a.template", "ui/a.template"}),
    Vorex::Testing::CaseName());

} // namespace
} // namespace Vorex::Framework::Asset
