// Start-up of the asset manager: the settings file through the real virtual file system, the loader of the
// configured kind, the asset level, the redundant-file marker, replacing the loader on a second Init, and what
// the facade does before it has a loader.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/asset/loader/AssetLoaderBuilders.h"
#include "framework/asset/tests/AssetFixture.h"
#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/utility/PathUtil.h"
#include "platform/async/Routine.h"
#include "platform/testing/NamedCase.h"

namespace Vorex::Testing::AssetTest {
namespace {

using Core::FileSystem::VFileSystem;
using Platform::LogLevel;

class AssetManagerInit : public AssetFixture {
protected:
    std::string Marker() const { return Outer(VFileSystem::AssetModuleDeleteRedundantFileMarkFilePath); }
};

// A settings file that cannot give a record: the stated error, then the defaults, never a crash.
struct BadSettingsCase : NamedCase {
    const char* text; // null: no file at all
    const char* logged;
};

const BadSettingsCase kBadSettings[] = {
    {{"NoFile"}, nullptr, AssetManagerSetting::kFileMissing},
    {{"EmptyFile"}, "", AssetManagerSetting::kFileMissing},
    {{"TruncatedJson"}, R"({"assetLoaderType":1,"bundleLoaderSetting":{"useSub)", AssetManagerSetting::kFileError},
    {{"WrongValueType"}, R"({"assetLoaderType":"Resources"})", AssetManagerSetting::kFileError},
    {{"NestedWrongValueType"},
     R"({"bundleLoaderSetting":{"remoteURL":"http://cdn"}})",
     AssetManagerSetting::kFileError},
    {{"NullDocument"}, "null", AssetManagerSetting::kFileError},
    {{"NotJson"}, "assetLoaderType=1", AssetManagerSetting::kFileError},
    {{"ByteOrderMarkBeforeTruncatedJson"}, "\xEF\xBB\xBF{\"assetLoaderType\":", AssetManagerSetting::kFileError},
};

class BadSettings : public AssetManagerInit, public ::testing::WithParamInterface<BadSettingsCase> {};

TEST_P(BadSettings, EndInTheStatedErrorAndTheDefaults) {
    StartPackages();
    if (GetParam().text)
        WriteSettings(GetParam().text);
    AssetManager::Init();

    EXPECT_TRUE(log.HasContaining(LogLevel::Error, GetParam().logged));
    const std::string other = GetParam().logged == std::string(AssetManagerSetting::kFileError)
                                  ? AssetManagerSetting::kFileMissing
                                  : AssetManagerSetting::kFileError;
    EXPECT_FALSE(log.HasContaining(LogLevel::Error, other));
    const auto& setting = AssetManager::AssetSetting();
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->assetLoaderType, AssetLoaderType::AssetBundle);
    ASSERT_TRUE(setting->bundleLoaderSetting) << "the defaults hold bundle settings";
    EXPECT_FALSE(setting->bundleLoaderSetting->useSubPackage);
    EXPECT_TRUE(setting->bundleLoaderSetting->remoteURL.empty());
    EXPECT_EQ(setting->resourceLoaderSetting.MaxLoadingNum, 10);
    EXPECT_TRUE(setting->editorAssetSetting.AddAssetPathPrefix);
    ASSERT_EQ(builders.built.size(), 1u);
    EXPECT_EQ(builders.Last()->name, "bundle");
}

INSTANTIATE_TEST_SUITE_P(Files, BadSettings, ::testing::ValuesIn(kBadSettings), CaseName{});

TEST_F(AssetManagerInit, AFileWithAByteOrderMarkReads) {
    StartPackages();
    WriteSettings("\xEF\xBB\xBF" + SettingsText(AssetLoaderType::Resources));
    AssetManager::Init();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(builders.Last()->name, "resources");
}

TEST_F(AssetManagerInit, TheBuiltInFileIsReadAndAWritableCopyWins) {
    StartPackages(SettingsText(AssetLoaderType::EditorAssets));
    AssetManager::Init();
    EXPECT_EQ(builders.Last()->name, "editor");

    WriteSettings(SettingsText(AssetLoaderType::Resources));
    AssetManager::Init();
    EXPECT_EQ(builders.Last()->name, "resources");
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Bundle mode: one object is both loaders. Resources mode: no subpackage loader. Editor mode: a subpackage
// loader of its own, for the level given.
TEST_F(AssetManagerInit, EachKindGetsItsSubpackageLoader) {
    StartPackages();
    auto bundle = InitWith(AssetLoaderType::AssetBundle, true);
    EXPECT_EQ(AssetManager::GetTagSize("t"), 7);
    EXPECT_EQ(bundle->Last(), Call("GetTagSize", "t"));

    auto resources = InitWith(AssetLoaderType::Resources);
    EXPECT_EQ(AssetManager::GetTagSize("t"), 0);
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, AssetManager::kSubPackageNotOpen));
    EXPECT_TRUE(resources->calls.empty());

    auto editor = InitWith(AssetLoaderType::EditorAssets, false, "High");
    ASSERT_EQ(builders.subpackageLoaders.size(), 1u);
    EXPECT_EQ(builders.subpackageLevels[0], AssetLevel("High"));
    EXPECT_EQ(AssetManager::GetTagSize("t"), 7);
    EXPECT_EQ(builders.subpackageLoaders[0]->Last(), Call("GetTagSize", "t"));
    EXPECT_TRUE(editor->calls.empty());
    EXPECT_TRUE(AssetManager::IsInited());
}

struct AssetLevelCase : NamedCase {
    AssetLoaderType type;
    // enableAssetLevel of the resources, bundle and editor settings.
    bool resources;
    bool bundle;
    bool editor;
    bool expectSet;
};

const AssetLevelCase kAssetLevels[] = {
    {{"BundleOwnFlag"}, AssetLoaderType::AssetBundle, false, true, false, true},
    {{"BundleOthersFlags"}, AssetLoaderType::AssetBundle, true, false, true, false},
    {{"ResourcesOwnFlag"}, AssetLoaderType::Resources, true, false, false, true},
    {{"ResourcesOthersFlags"}, AssetLoaderType::Resources, false, true, true, false},
    {{"EditorOwnFlag"}, AssetLoaderType::EditorAssets, false, false, true, true},
    {{"EditorOthersFlags"}, AssetLoaderType::EditorAssets, true, true, false, false},
};

class AssetLevelFlag : public AssetManagerInit, public ::testing::WithParamInterface<AssetLevelCase> {};

// Only the chosen mode's own enableAssetLevel sets the loader's level at Init.
TEST_P(AssetLevelFlag, OnlyTheModesOwnFlagSetsTheLevel) {
    const auto& c = GetParam();
    auto flag = [](bool on) { return on ? "true" : "false"; };
    StartPackages();
    WriteSettings(std::string(R"({"assetLoaderType":)") + std::to_string(static_cast<int>(c.type)) +
                  R"(,"resourceLoaderSetting":{"enableAssetLevel":)" + flag(c.resources) +
                  R"(},"bundleLoaderSetting":{"enableAssetLevel":)" + flag(c.bundle) +
                  R"(},"editorAssetSetting":{"enableAssetLevel":)" + flag(c.editor) + "}}");
    AssetManager::Init("Low");
    EXPECT_EQ(builders.Last()->Called(Call("SetAssetLevel", AssetLevel("Low"))), c.expectSet);
}

INSTANTIATE_TEST_SUITE_P(Modes, AssetLevelFlag, ::testing::ValuesIn(kAssetLevels), CaseName{});

TEST_F(AssetManagerInit, TheRedundantFileMarkerRunsTheCleanUpOnceAndGoes) {
    StartPackages();
    WriteFile(Marker(), "");
    auto first = InitWith(AssetLoaderType::AssetBundle, true);
    EXPECT_TRUE(first->Called(Call("OnDeleteRedundantFile")));
    EXPECT_FALSE(std::filesystem::exists(Marker()));

    auto second = InitWith(AssetLoaderType::AssetBundle, true);
    EXPECT_FALSE(second->Called(Call("OnDeleteRedundantFile")));
}

// A second Init unloads and disposes the old loader before it builds the new one: the old loader's frame
// callbacks stop, and when it was the subpackage loader too, nothing reaches it any more.
TEST_F(AssetManagerInit, ASecondInitDisposesTheOldLoader) {
    StartPackages();
    auto first = InitWith(AssetLoaderType::AssetBundle, true);
    engine->Step(0.02f);
    EXPECT_EQ(first->updates, 1);

    auto second = InitWith(AssetLoaderType::AssetBundle, true);
    ASSERT_GE(first->calls.size(), 2u);
    EXPECT_EQ(first->calls[first->calls.size() - 2], Call("UnloadAll", true));
    EXPECT_EQ(first->calls.back(), Call("Dispose"));
    engine->Step(0.02f);
    EXPECT_EQ(first->updates, 1);
    EXPECT_EQ(second->updates, 1);

    // Resources mode builds no subpackage loader; the disposed bundle loader must not stay in that slot.
    WriteFile(Marker(), "");
    const std::size_t secondCalls = second->calls.size() + 2; // its UnloadAll(true) and Dispose
    InitWith(AssetLoaderType::Resources);
    EXPECT_EQ(second->calls.size(), secondCalls);
    EXPECT_EQ(second->calls.back(), Call("Dispose"));
    EXPECT_FALSE(std::filesystem::exists(Marker()));
}

// A subpackage loader of its own (editor mode) is not the loader being disposed: resources mode keeps it.
TEST_F(AssetManagerInit, AnEditorSubpackageLoaderStaysThroughAResourcesInit) {
    StartPackages();
    InitWith(AssetLoaderType::EditorAssets, false, "High");
    WriteFile(Marker(), "");
    InitWith(AssetLoaderType::Resources);
    ASSERT_EQ(builders.subpackageLoaders.size(), 1u);
    EXPECT_TRUE(builders.subpackageLoaders[0]->Called(Call("OnDeleteRedundantFile")));
}

TEST_F(AssetManagerInit, AKindWithoutABuilderIsNotInitialised) {
    StartPackages();
    AssetLoaderBuilders::Clear();
    WriteSettings(SettingsText(AssetLoaderType::Resources));
    AssetManager::Init();
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, AssetManager::kNoLoader));
    EXPECT_FALSE(AssetManager::IsInited());
}

// Before Init: calls that need the loader raise a clear error; the ones that test for it do nothing.
TEST_F(AssetManagerInit, BeforeInit) {
    StartPackages();
    try {
        AssetManager::LoadAsset("a.png");
        ADD_FAILURE() << "no error before Init";
    } catch (const VorexException& e) {
        EXPECT_STREQ(e.what(), AssetManager::kNotInited);
    }
    EXPECT_THROW(AssetManager::GetAsset("a.png"), VorexException);
    AssetManager::Dump();
    AssetManager::SetCacheCapacity(3);
    AssetManager::SetBundleSubstitute("a", "b");
    AssetManager::SwitchAssetLevel("High");
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, AssetManager::kSwitchLevelNotInited));
    // No settings yet: the guard names the missing record.
    EXPECT_EQ(AssetManager::GetTagSize("t"), 0);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, AssetManager::kSettingNull));
    EXPECT_FALSE(AssetManager::IsSupportBackgroundDownload());
    // The addresses read the settings first.
    WriteSettings(R"({"bundleLoaderSetting":{"remoteURL":["http://cdn/a"]}})");
    EXPECT_EQ(AssetManager::GetCdnUrls(), std::vector<std::string>{"http://cdn/a"});
    EXPECT_TRUE(builders.built.empty());
}

TEST_F(AssetManagerInit, InitAsyncInitialisesOnlyOnce) {
    StartPackages();
    WriteSettings(SettingsText(AssetLoaderType::Resources));
    Platform::StartRoutine(Core::VorexCore::InstancePtr(), AssetManager::InitAsync());
    EXPECT_TRUE(AssetManager::IsInited());
    Platform::StartRoutine(Core::VorexCore::InstancePtr(), AssetManager::InitAsync());
    EXPECT_EQ(builders.built.size(), 1u);
}

TEST_F(AssetManagerInit, SwitchAssetLevel) {
    StartPackages();
    auto editor = InitWith(AssetLoaderType::EditorAssets, false, "Low");
    AssetManager::SwitchAssetLevel("High");
    ASSERT_EQ(builders.subpackageLoaders.size(), 2u);
    EXPECT_EQ(builders.subpackageLoaders[0]->Last(), Call("PauseDownloading"));
    EXPECT_EQ(builders.subpackageLevels[1], AssetLevel("High"));
    EXPECT_EQ(editor->Last(), Call("SetAssetLevel", AssetLevel("High")));

    auto resources = InitWith(AssetLoaderType::Resources);
    log.Clear();
    AssetManager::SwitchAssetLevel("Low");
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, AssetManager::kSubPackageNotOpen));
    EXPECT_EQ(resources->Last(), Call("SetAssetLevel", AssetLevel("Low")));
}

TEST_F(AssetManagerInit, UnloadBundleAndReInitKeepsTheLoader) {
    StartPackages();
    auto resources = InitWith(AssetLoaderType::Resources);
    WriteSettings(R"({"assetLoaderType":1,"resourceLoaderSetting":{"MaxLoadingNum":3}})");
    AssetManager::UnloadBundleAndReInit();
    EXPECT_EQ(resources->calls, std::vector<std::string>{Call("UnloadAll", false)});
    EXPECT_EQ(AssetManager::AssetSetting()->resourceLoaderSetting.MaxLoadingNum, 3);

    // In bundle mode the catalogue reader loads again too (this package has no asset map: it says so).
    Framework::PathUtil::SetGetPlatformName([] { return std::string("Android"); });
    auto bundle = InitWith(AssetLoaderType::AssetBundle);
    AssetManager::UnloadBundleAndReInit();
    EXPECT_EQ(bundle->calls, (std::vector<std::string>{Call("UnloadAll", false), Call("ReInit")}));
    EXPECT_EQ(builders.built.size(), 2u);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "Bundles/Android/assetMapName.txt is missing or damaged"));
}

TEST_F(AssetManagerInit, TheSceneShortNames) {
    const auto& table = AssetManager::s_ScenePathDict();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at(AssetManager::kLoginSceneName),
              std::string(AssetManager::kLoginScenePath) + Platform::SceneManager::kSceneFileExtension);
    EXPECT_EQ(table.at(AssetManager::kGameHallSceneName),
              std::string(AssetManager::kGameHallScenePath) + Platform::SceneManager::kSceneFileExtension);
}

} // namespace
} // namespace Vorex::Testing::AssetTest
