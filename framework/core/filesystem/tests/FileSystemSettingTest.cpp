/*
 * Checks how the file system settings are loaded, completed and saved, and how the build setting
 * falls back when its text is absent or broken. Tests put their files into a built-in package and
 * initialise both packages, after which loading goes through the virtual file system and a
 * writable copy hides the built-in one. Broken settings end a load with an exception, while a
 * broken build setting only logs an error and yields None.
 */
#include "framework/core/filesystem/FileSystemSetting.h"

#include <gtest/gtest.h>

#include "framework/core/filesystem/InApkSetting.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "framework/core/filesystem/tests/FileSystemFixture.h"
#include "platform/io/IOException.h"
#include "platform/json/JsonException.h"
#include "platform/log/Log.h"
#include "platform/testing/NamedCase.h"

using namespace Vorex::Core::FileSystem;
using Platform::LogCapture;
using Platform::LogLevel;
using Vorex::Testing::ReadFile;
using Vorex::Testing::ToBytes;
using Vorex::Testing::WriteFile;

namespace {

using StringList = std::vector<std::string>;

class FileSystemSettingTest : public Vorex::Testing::FileSystemFixture {
protected:
    // An empty list builds a package without a settings file. Initialising does not parse the
    // settings, so a test can package broken ones and meet the failure only when it loads them.
    void Package(std::vector<std::pair<std::string, std::string>> files) {
        PackageDescription d;
        for (auto& [path, text] : files)
            d.files.push_back({path, ToBytes(text)});
        BuildPackage(d);
        InitPackages();
    }
};

} // namespace

TEST_F(FileSystemSettingTest, NoSettingsFileGivesTheDefaults) {
    Package({});
    const auto config = FileSystemSetting::LoadLocalConfig();
    EXPECT_TRUE(config.isCombineFile);
    EXPECT_EQ(config.CheckFileDirectoryList,
              (StringList{FileSystemSetting::kBundles, FileSystemSetting::kVorexSetting}));
    EXPECT_EQ(config.combinedDirs, (StringList{"LuaProject", "Bundles", "Vorex", "ToLua"}));
    EXPECT_TRUE(config.RetainFileList.empty());
    EXPECT_TRUE(config.InnerToOuterFileList.empty());
    EXPECT_FALSE(config.useOuterDict);
    // The settings path is listed for preloading even though this package does not contain the
    // file.
    EXPECT_EQ(FileSystemSetting::PreloadFilePathList(), StringList{FileSystemSetting::FileSystemSettingPath});
}

TEST_F(FileSystemSettingTest, LoadOrdersCheckFoldersAndAppendsRetainFiles) {
    Package({{FileSystemSetting::FileSystemSettingPath,
              R"({"CheckFileDirectoryList":["Lua","Bundles"],"RetainFileList":["b"],
                  "RetainFileJsonList":["retain.json"],"RetainDirJsonList":["dirs.json"]})"},
             {"VorexSetting/retain.json", R"({"PathList":["b","c"]})"},
             {"VorexSetting/dirs.json", R"({"PathList":["D"]})"}});
    const auto config = FileSystemSetting::LoadLocalConfig();
    // The two fixed folders come first and the file's own entries follow without repeating them:
    // Lua, Bundles becomes Bundles, VorexSetting, Lua.
    EXPECT_EQ(config.CheckFileDirectoryList,
              (StringList{FileSystemSetting::kBundles, FileSystemSetting::kVorexSetting, "Lua"}));
    EXPECT_TRUE(config.isCombineFile);
    // Entries from the listed JSON files, which are looked up under VorexSetting, go after the
    // file's own and duplicates stay: b followed by b, c gives b, b, c.
    EXPECT_EQ(config.RetainFileList, (StringList{"b", "b", "c"}));
    EXPECT_EQ(config.RetainDirList, StringList{"D"});

    // The writable copy wins over the built-in file.
    WriteFile(Outer(FileSystemSetting::FileSystemSettingPath),
              R"({"isCombineFile":false,"CheckFileDirectoryList":null})");
    // The file is read again on each load, so the new copy counts without a new launch. A null
    // folder list is accepted and still ends up with the two fixed folders.
    const auto writable = FileSystemSetting::LoadLocalConfig();
    EXPECT_FALSE(writable.isCombineFile);
    EXPECT_EQ(writable.CheckFileDirectoryList,
              (StringList{FileSystemSetting::kBundles, FileSystemSetting::kVorexSetting}));
}

namespace {

// A settings file whose retain entries cannot be read, and the failure that ends the load.
struct UnreadableCase : Vorex::Testing::NamedCase {
    const char* json;
    // EXPECT_THROW needs its exception type at compile time, so each case carries its own check as
    // a function instead of a type to compare.
    void (*expectFailure)();
};

// Each case fails for a different reason and so with a different exception. In the escaping one,
// the first ".." cancels the VorexSetting folder and the second leaves the root, so the path is
// refused rather than reported as missing.
const UnreadableCase kUnreadable[] = {
    {{"MissingRetainFileJson"},
     R"({"RetainFileJsonList":["missing.json"]})",
     [] { EXPECT_THROW(FileSystemSetting::LoadLocalConfig(), Platform::FileNotFoundException); }},
    {{"EscapingRetainDirJson"},
     R"({"RetainDirJsonList":["../../outside.json"]})",
     [] { EXPECT_THROW(FileSystemSetting::LoadLocalConfig(), VirtualPathRefused); }},
    {{"RetainFileListNotAList"},
     R"({"RetainFileList":3})",
     [] { EXPECT_THROW(FileSystemSetting::LoadLocalConfig(), Platform::JsonException); }},
};

// Uses WithParamInterface rather than TestWithParam because the base fixture already derives from
// testing::Test, and a second Test base would make the class ambiguous.
class FileSystemSettingUnreadableTest : public FileSystemSettingTest,
                                        public ::testing::WithParamInterface<UnreadableCase> {};

} // namespace

TEST_P(FileSystemSettingUnreadableTest, UnreadableRetainFilesFailTheLoad) {
    Package({{FileSystemSetting::FileSystemSettingPath, GetParam().json}});
    GetParam().expectFailure();
}

INSTANTIATE_TEST_SUITE_P(Settings, FileSystemSettingUnreadableTest, ::testing::ValuesIn(kUnreadable),
                         Vorex::Testing::CaseName{});

TEST_F(FileSystemSettingTest, SaveWritesTheWritableCopyWithoutEmptyEntries) {
    // The built-in settings are an empty object, so the values loaded at the end can only have
    // come from the saved writable copy or the defaults.
    Package({{FileSystemSetting::FileSystemSettingPath, "{}"}});
    {
        LogCapture log;
        // A null config is reported in the log and does not throw.
        FileSystemSetting::SaveLocalConfig(nullptr);
        EXPECT_TRUE(log.Has(LogLevel::Error, FileSystemSetting::kNullConfig));
    }
    FileSystemSettingConfig config;
    config.CheckFileDirectoryList = {"Bundles", "", "Extra"};
    // No fixed folders are added to this list, so after the empty entry is dropped only Lua is
    // left, whereas the check folders come back with VorexSetting added.
    config.combinedDirs = {"", "Lua"};
    config.useOuterDict = true;
    FileSystemSetting::SaveLocalConfig(&config);
    const std::string text = ReadFile(Outer(FileSystemSetting::FileSystemSettingPath));
    EXPECT_NE(text.find('\n'), std::string::npos); // indented
    const auto loaded = FileSystemSetting::LoadLocalConfig();
    EXPECT_EQ(loaded.CheckFileDirectoryList,
              (StringList{FileSystemSetting::kBundles, FileSystemSetting::kVorexSetting, "Extra"}));
    EXPECT_EQ(loaded.combinedDirs, StringList{"Lua"});
    EXPECT_TRUE(loaded.useOuterDict);
}

TEST_F(FileSystemSettingTest, InApkSettingFallsBackToNone) {
    {
        // No loader has been set yet, which counts as a failed load: None is returned and an error
        // is logged.
        LogCapture log;
        EXPECT_EQ(InApkSetting::LoadSetting().obbMode, VorexObbBuild::None);
        EXPECT_TRUE(log.Has(LogLevel::Error, InApkSetting::kLoadFailed));
    }
    std::string asked;
    std::string text = "{\"obbMode\":";
    // The loader captures both locals by reference, so assigning new text below changes what the
    // next load sees without registering again. It must not be called after this test body ends.
    InApkSetting::SetResourceTextLoader([&](std::string_view name) {
        asked = name;
        return std::optional<std::string>(text);
    });
    {
        LogCapture log;
        EXPECT_EQ(InApkSetting::LoadSetting().obbMode, VorexObbBuild::None);
        EXPECT_TRUE(log.Has(LogLevel::Error, InApkSetting::kLoadFailed));
    }
    EXPECT_EQ(asked, InApkSetting::kResourceName);
    // The earlier failure is not remembered: the next load asks the loader again and takes the
    // valid value, where 1 stands for Engine.
    text = "{\"obbMode\":1}";
    EXPECT_EQ(InApkSetting::LoadSetting().obbMode, VorexObbBuild::Engine);
}
