/*
 * Exercises the settings singleton through its file, against a package built for each test.
 * BuildPackage and InitPackages run before GetInstance, which loads the file or creates it on
 * first use. The tests then change public lists, call Save, and check either the file under Outer
 * or a freshly loaded instance.
 */
#include "framework/core/filesystem/VorexSetting.h"

#include <gtest/gtest.h>

#include "framework/core/filesystem/tests/FileSystemFixture.h"
#include "platform/json/JsonException.h"

using Vorex::Core::VorexSetting;
using Vorex::Testing::ReadFile;
using Vorex::Testing::ToBytes;
using Vorex::Testing::WriteFile;

namespace {

class VorexSettingTest : public Vorex::Testing::FileSystemFixture {};

} // namespace

TEST_F(VorexSettingTest, FirstUseCreatesTheFileAndSaveReachesTheNextProcess) {
    BuildPackage({});
    InitPackages();
    VorexSetting& setting = VorexSetting::GetInstance();
    EXPECT_EQ(&setting, &VorexSetting::GetInstance());
    EXPECT_TRUE(setting.includeBuildSourcePaths.empty());
    EXPECT_EQ(setting.FilePath(), VorexSetting::kFilePath);
    const std::string created = ReadFile(Outer(VorexSetting::kFilePath));
    std::string compact;
    // Strips spaces and newlines so that the comparison covers names, order and empty lists but
    // not indentation.
    for (char c : created)
        if (c != ' ' && c != '\n')
            compact += c;
    EXPECT_EQ(compact, R"({"includeBuildSourcePaths":[],"includeBuildTargetPaths":[],"excludeBuildSourcePaths":[]})");

    setting.excludeBuildSourcePaths.push_back("Assets/Editor");
    setting.Save();
    // Without the reset, GetInstance would return the object just changed, and the check would
    // pass even if Save had written nothing.
    VorexSetting::ResetForTests();
    EXPECT_EQ(VorexSetting::GetInstance().excludeBuildSourcePaths, std::vector<std::string>{"Assets/Editor"});
}

TEST_F(VorexSettingTest, BuiltInFileIsReadAndSavedAsAWritableCopy) {
    PackageDescription d;
    d.files.push_back({VorexSetting::kFilePath, ToBytes(R"({"includeBuildSourcePaths":["Src"]})")});
    BuildPackage(d);
    InitPackages();
    VorexSetting& setting = VorexSetting::GetInstance();
    EXPECT_EQ(setting.includeBuildSourcePaths, std::vector<std::string>{"Src"});
    setting.includeBuildTargetPaths.push_back("Dst");
    setting.Save();
    EXPECT_NE(ReadFile(Outer(VorexSetting::kFilePath)).find("Dst"), std::string::npos);
}

TEST_F(VorexSettingTest, InvalidFileCachesNothing) {
    BuildPackage({});
    InitPackages();
    WriteFile(Outer(VorexSetting::kFilePath), "{broken");
    EXPECT_THROW(VorexSetting::GetInstance(), Platform::JsonException);
    // The same process asks again after the failure, so seeing T proves that the failed load left
    // no instance behind.
    WriteFile(Outer(VorexSetting::kFilePath), R"({"includeBuildTargetPaths":["T"]})");
    EXPECT_EQ(VorexSetting::GetInstance().includeBuildTargetPaths, std::vector<std::string>{"T"});
}
