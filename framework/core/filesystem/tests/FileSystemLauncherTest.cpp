/*
 * Runs the launcher's Execute against a real built-in package and writable folder on disk, then
 * checks the returned error flags and what is left in files and package state. A test builds its
 * package first and then launches; memory is cleared between launches while the disk keeps what
 * earlier ones wrote, so one launch can be seen handing work to the next. Tests that must register
 * something of their own before Execute spell out the launch steps instead of using the helper.
 */
#include "framework/core/filesystem/FileSystemLauncher.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/core/filesystem/FileSystemSetting.h"
#include "framework/core/filesystem/tests/FileSystemFixture.h"
#include "framework/core/kernel/Logger.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/prefs/VorexPlayerPrefs.h"
#include "framework/core/prefs/VorexPlayerPrefsKeyDefine.h"
#include "platform/engine/Engine.h"
#include "platform/json/JsonException.h"
#include "platform/json/JsonRecord.h"

namespace fs = std::filesystem;
using namespace Vorex::Core::FileSystem;
using Vorex::Framework::VorexLaunchErrorFlag;
using Vorex::Testing::ReadFile;
using Vorex::Testing::ToBytes;
using Vorex::Testing::WriteFile;

namespace {

class FileSystemLauncherTest : public Vorex::Testing::FileSystemFixture {
protected:
    // The settings travel as JSON inside the package, so the launcher reads them the way it would
    // from a real build. Cri/a is a packed entry and can be found only while the index is in use.
    PackageDescription Package(const FileSystemSettingConfig& settings) {
        PackageDescription d;
        d.files.push_back({FileSystemSetting::FileSystemSettingPath, ToBytes(Platform::JsonRecord::ToJson(settings))});
        d.files.push_back({"Cri/a", ToBytes("a"), true, 0});
        return d;
    }

    // The reset has to come first, because it drops registered functions along with the other
    // package state. The query function copies the version, so it stays valid after this method
    // returns.
    VorexLaunchErrorFlag Launch(const std::string& version) {
        NewProcess();
        OuterPackage::RegistInnerPackageVersionQueryFunc([version] { return version; });
        return FileSystemLauncher().Execute();
    }
};

} // namespace

TEST_F(FileSystemLauncherTest, FirstLaunchSetsUpBothPackagesAndTheLogFiles) {
    FileSystemSettingConfig settings;
    settings.InnerToOuterFileList = {{"Cri/a", true}};
    BuildPackage(Package(settings));
    EXPECT_EQ(Launch("v1"), VorexLaunchErrorFlag::None);
    EXPECT_TRUE(InnerPackage::IsCombineFile());
    EXPECT_EQ(OuterPackage::GetRootPath(), OuterRoot());
    EXPECT_EQ(ReadFile(Outer("Cri/a")), "a");
    EXPECT_EQ(Vorex::Core::VorexPlayerPrefs::GetString(Vorex::Core::VorexPlayerPrefsKeyDefine::PRE_BUILD_GUID), "v1");

    // Log files now open through the virtual file system, in the writable package.
    Vorex::Core::VorexCore::ResetForTests();
    {
        // The engine gets the same application paths as the fixture, so the log lands under the
        // writable folder that is checked below. The inner scope destroys the engine before the
        // log file is read.
        Platform::EngineOptions options;
        options.app = AppConfig(BasePath());
        Platform::Engine engine(options);
        Vorex::Core::Logger::LogToFile("Logs/run.log", "Tag", {"hello"});
        engine.Quit();
    }
    Vorex::Core::VorexCore::ResetForTests();
    EXPECT_NE(ReadFile(Outer("Logs/run.log")).find("[Tag] hello"), std::string::npos);
}

TEST_F(FileSystemLauncherTest, MovesDeferredInOneLaunchRunInTheNext) {
    BuildPackage(Package({}));
    ASSERT_EQ(Launch("v1"), VorexLaunchErrorFlag::None);
    WriteFile(Outer("Bundles/a.bundle.new"), "new");
    // This call only records the move, so the target is still absent on the next line. The second
    // launch uses the same version, which shows that a recorded move does not depend on a version
    // change.
    VFileSystem::MoveFileOnNextLanch(Outer("Bundles/a.bundle.new"), Outer("Bundles/a.bundle"));
    EXPECT_FALSE(fs::exists(Outer("Bundles/a.bundle")));
    ASSERT_EQ(Launch("v1"), VorexLaunchErrorFlag::None);
    EXPECT_EQ(ReadFile(Outer("Bundles/a.bundle")), "new");
    EXPECT_FALSE(fs::exists(Outer(VFileSystem::kMoveRecordFileName)));
}

// Both steps run whatever the other reports, and the bits are ORed; a successful launch after that clears
// them.
TEST_F(FileSystemLauncherTest, FailedCleanUpAndFailedCopyBothReport) {
    FileSystemSettingConfig settings;
    settings.InnerToOuterFileList = {{"Cri/a", true}};
    BuildPackage(Package(settings));
    ASSERT_EQ(Launch("v1"), VorexLaunchErrorFlag::None);

    // Writing a file below Cri/a turns that path into a folder, so the built-in file of the same
    // name cannot be copied there.
    fs::remove(Outer("Cri/a"));
    WriteFile(Outer("Cri/a/blocker"), "x");
    // Launch cannot be used here: its reset would drop the throwing function, which must be
    // registered between the reset and Execute. Going from the stored v1 to v2 is what starts the
    // clean-up, and its exception comes back as a flag instead of leaving Execute.
    NewProcess();
    OuterPackage::RegistInnerPackageVersionQueryFunc([] { return std::string("v2"); });
    OuterPackage::RegistDeleteRedundantForceDeleteFileFunc(OuterPackage::PathListFunc(
        []() -> std::optional<std::vector<std::string>> { throw std::runtime_error("subpackage side failed"); }));
    EXPECT_EQ(FileSystemLauncher().Execute(),
              VorexLaunchErrorFlag::COVERLY_INSTALLATION_ERROR | VorexLaunchErrorFlag::COPY_FILE_INNER_TO_OUTER_ERROR);
    EXPECT_TRUE(OuterPackage::IsOverrideInstall());

    // Without the failing function the version clean-up removes the blocker and the copy succeeds.
    EXPECT_EQ(Launch("v2"), VorexLaunchErrorFlag::None);
    EXPECT_EQ(ReadFile(Outer("Cri/a")), "a");
}

TEST_F(FileSystemLauncherTest, BuildSettingsSteerTheBuiltInPackage) {
    FileSystemSettingConfig settings;
    settings.isCombineFile = false;
    BuildPackage(Package(settings));
    // Set directly before Execute without going through Launch, since NewProcess puts the loader
    // back to null and the build setting would be lost.
    InApkSetting::SetResourceTextLoader([](std::string_view name) -> std::optional<std::string> {
        if (name == InApkSetting::kResourceName)
            return std::string("{\"obbMode\":3}");
        return std::nullopt;
    });
    OuterPackage::RegistInnerPackageVersionQueryFunc([] { return std::string("v1"); });
    EXPECT_EQ(FileSystemLauncher().Execute(), VorexLaunchErrorFlag::None);
    EXPECT_TRUE(InnerPackage::IsAAB());
    EXPECT_FALSE(InnerPackage::IsCombineFile());
    EXPECT_FALSE(VFileSystem::ExistsFile("Cri/a")); // packed, and the index is not in use
}

// The JSON stops after the colon. Unlike a failed clean-up or copy, this is not turned into an
// error flag: the exception passes out of Execute to the caller.
TEST_F(FileSystemLauncherTest, BrokenSettingsFileEndsTheStart) {
    PackageDescription d;
    d.files.push_back({FileSystemSetting::FileSystemSettingPath, ToBytes("{\"isCombineFile\":")});
    BuildPackage(d);
    EXPECT_THROW(Launch("v1"), Platform::JsonException);
}
