// The client's start-up path on a real built-in package written by the content builder.
#include "client/shell/ShellStartup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/base/TextFormat.h"
#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/FileSystemSetting.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/core/start/CoreInjector.h"
#include "framework/core/start/VorexFramework.h"
#include "framework/core/utility/PathUtil.h"
#include "framework/http/web/HttpManager.h"
#include "platform/engine/Engine.h"
#include "platform/json/JsonRecord.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/PackageBuilder.h"

namespace fs = std::filesystem;
namespace FS = Vorex::Core::FileSystem;
using Vorex::Framework::VorexFramework;
using Vorex::Framework::VorexLaunchErrorFlag;
using Vorex::Shell::ShellStartup;
using Vorex::Testing::ToBytes;

namespace {

constexpr const char* kCopiedPath = "Config/startup.json";

// A built-in package with one packed file read in place and one file the launch copies to the writable
// package, and an engine over it; every process-wide state the start touches is reset around each test.
class ShellStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        FS::FileSystemSettingConfig settings;
        settings.InnerToOuterFileList = {{kCopiedPath, true}};
        Vorex::Tools::ContentBuilder::PackageDescription package;
        package.files.push_back(
            {FS::FileSystemSetting::FileSystemSettingPath, ToBytes(Platform::JsonRecord::ToJson(settings))});
        package.files.push_back({"sample/readme.txt", ToBytes("built-in text"), true, 0});
        package.files.push_back({kCopiedPath, ToBytes("copied text"), true, 0});
        Vorex::Tools::ContentBuilder::PackageOptions options;
        options.basePath = m_dir / "base.apk";
        Vorex::Tools::ContentBuilder::PackageBuilder::Build(package, options);

        Platform::EngineOptions engineOptions;
        engineOptions.app.dataPath = options.basePath;
        engineOptions.app.persistentDataPath = Persistent();
        m_engine = std::make_unique<Platform::Engine>(engineOptions);
    }

    void TearDown() override {
        m_engine.reset();
        Vorex::Testing::FreshProcess();
    }

    std::string Persistent() const { return m_dir / "persistent"; }

    Vorex::Testing::TempFolder m_dir;
    std::unique_ptr<Platform::Engine> m_engine;
};

} // namespace

TEST_F(ShellStartupTest, RegistersTheServicesAndStartsTheFileSystem) {
    EXPECT_EQ(ShellStartup::Init(), VorexLaunchErrorFlag::None);
    EXPECT_TRUE(VorexFramework::IsStarted());

    // The file system reads the package in place and the copy the launch made.
    EXPECT_EQ(FS::VFileSystem::ReadAllText("sample/readme.txt"), "built-in text");
    EXPECT_EQ(FS::VFileSystem::ReadAllText(kCopiedPath), "copied text");
    EXPECT_EQ(FS::VFileSystem::GetRealPath(kCopiedPath),
              Persistent() + "/" + FS::OuterPackage::kOuterFolderName + "/" + kCopiedPath);

    // The hooks and services registered before the start are in place.
    EXPECT_EQ(Vorex::Framework::PathUtil::GetPlatformName(), Vorex::Framework::CoreInjector::kAndroidPlatformName);
    EXPECT_EQ(Vorex::Core::Service::ServiceFactory::GetHttpWebRequestService(),
              Vorex::Framework::Http::HttpManager::Instance());
    EXPECT_NE(
        Vorex::Core::Service::ServiceFactory::GetHttpDownloadService([] { return std::vector<std::string>{}; }, {}, {}),
        nullptr);
}

TEST_F(ShellStartupTest, SecondInitIsRefusedAndKeepsTheFirstStart) {
    ASSERT_EQ(ShellStartup::Init(), VorexLaunchErrorFlag::None);
    try {
        ShellStartup::Init();
        FAIL() << "a second start-up was not refused";
    } catch (const Vorex::VorexException& e) {
        EXPECT_STREQ(e.what(), VorexFramework::kAlreadyStarted);
    }
    EXPECT_EQ(FS::VFileSystem::ReadAllText("sample/readme.txt"), "built-in text");
}

// A folder where the launch must copy a file makes the copy step fail: the start-up raises the flag's text.
TEST_F(ShellStartupTest, FailedLaunchRaisesTheFlagInItsText) {
    const auto blocker = fs::path(Persistent()) / FS::OuterPackage::kOuterFolderName / kCopiedPath / "blocker";
    fs::create_directories(blocker.parent_path());
    std::ofstream(blocker) << "x";
    try {
        ShellStartup::Init();
        FAIL() << "a failed launch was not raised";
    } catch (const Vorex::VorexException& e) {
        EXPECT_EQ(e.what(),
                  Vorex::Core::FormatNumbered(ShellStartup::kStartFailed, {"COPY_FILE_INNER_TO_OUTER_ERROR"}));
    }
    EXPECT_EQ(VorexFramework::GetVorexLaunchErrorFlag(), VorexLaunchErrorFlag::COPY_FILE_INNER_TO_OUTER_ERROR);
    EXPECT_TRUE(VorexFramework::IsStarted());
}
