// The client's start-up path on a real built-in package written by the content builder.
#include "client/shell/ShellStartup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/shell/foundation/Log.h"
#include "client/shell/tests/ShellTestSupport.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/asset/tests/RecordingLoader.h"
#include "framework/core/base/TextFormat.h"
#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/FileSystemSetting.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/core/start/CoreInjector.h"
#include "framework/core/start/VorexFramework.h"
#include "framework/core/utility/PathUtil.h"
#include "framework/hotfix/version/ResVersionData.h"
#include "framework/http/web/HttpManager.h"
#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/DefaultDebug.h"
#include "native/core/memory/QmDebug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/PackageBuilder.h"

namespace fs = std::filesystem;
namespace FS = Vorex::Core::FileSystem;
using VeRaze::DefaultDebug;
using VeRaze::QmDebug;
using Vorex::Framework::VorexFramework;
using Vorex::Framework::VorexLaunchErrorFlag;
using Vorex::Shell::Log;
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
        // The asset manager in editor mode: its loader is the recording one the tests put in place.
        package.files.push_back(
            {Vorex::Framework::Asset::AssetManagerSetting::FilePath(), ToBytes(R"({"assetLoaderType":2})")});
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

TEST_F(ShellStartupTest, OwnsTheNativeMemoryFromStartToQuit) {
    namespace NC = framework::Native::core;
    ASSERT_EQ(ShellStartup::Init(), VorexLaunchErrorFlag::None);
    ASSERT_TRUE(NC::AllocatorManager::IsInitialised());
    ShellStartup::InitNativeMemory(); // again: still one reset per frame
    const auto names = Platform::PlayerLoop::SystemNames(Platform::PlayerLoopPhase::Initialization);
    ASSERT_EQ(std::count(names.begin(), names.end(), std::string(ShellStartup::kClearTempSystem)), 1);
    EXPECT_EQ(names.front(), ShellStartup::kClearTempSystem);
    const auto block = NC::AllocatorManager::Alloc(64, NC::AllocatorType::Temp);
    const auto kept = NC::AllocatorManager::Alloc(64, NC::AllocatorType::Persistent);
    EXPECT_TRUE(NC::AllocatorManager::MemValidate(block.ToPointer()));
    m_engine->RunFrames(1, 1.0f / 30.0f);
    EXPECT_FALSE(NC::AllocatorManager::MemValidate(block.ToPointer())); // the frame reset the temporary heap
    EXPECT_TRUE(NC::AllocatorManager::MemValidate(kept.ToPointer()));
    NC::AllocatorManager::Free(kept);
    m_engine->Quit();
    EXPECT_FALSE(NC::AllocatorManager::IsInitialised());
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

namespace {

// The client run's path: the start-up, then the asset step twice (RunAssetSteps calls it whether or not the entry
// behaviour did): one loader, one after-clear hook however often the start-up's steps run.
TEST_F(ShellStartupTest, EveryRegistrationHoldsOnceHoweverOftenTheStepsRun) {
    Vorex::Testing::AssetTest::RecordedBuilders builders;
    Vorex::Testing::AssetTest::FillLoaderBuilders(builders);
    ASSERT_EQ(ShellStartup::Init(), VorexLaunchErrorFlag::None);
    ShellStartup::InitAssets();
    EXPECT_TRUE(Vorex::Framework::Asset::AssetManager::IsInited());
    ShellStartup::InitAssets();
    EXPECT_EQ(builders.built.size(), 1u);
    // A second start-up is refused by the framework's start, after its registrations were made again.
    EXPECT_THROW(ShellStartup::Init(), Vorex::VorexException);

    EXPECT_TRUE(Vorex::Shell::Testing::AfterClearHookRuns());
    FS::OuterPackage::UnregistAfterClearOuterPackageFunc(
        FS::OuterPackage::AfterClearFunc::From(&Vorex::Framework::Hotfix::ResVersionData::Delete));
    EXPECT_FALSE(Vorex::Shell::Testing::AfterClearHookRuns());
}

// What reaches the platform log, by which call.
struct RouteCase : Vorex::Testing::NamedCase {
    void (*call)();
    Platform::LogLevel level;
    std::string line; // contained in the platform log's entry
};

const RouteCase kRouteCases[] = {
    {{"ShellInfo"}, [] { Log::Info("shell", 1); }, Platform::LogLevel::Info, std::string(Log::kInfoLabel) + "shell\t1"},
    {{"ShellWarning"},
     [] { Log::Warning("careful"); },
     Platform::LogLevel::Info,
     std::string(Log::kWarningLabel) + "careful"},
    {{"ShellError"}, [] { Log::Error("broken"); }, Platform::LogLevel::Error, "][Exception]broken"},
    {{"NativeLog"},
     [] { QmDebug::Log("heap"); },
     Platform::LogLevel::Info,
     framework::Native::core::Format(DefaultDebug::kInfo, "heap")},
    {{"NativeWarning"},
     [] { QmDebug::LogWarningFormat("size {0}", 64); },
     Platform::LogLevel::Info,
     framework::Native::core::Format(DefaultDebug::kWarning, "size 64")},
    {{"NativeError"},
     [] { QmDebug::LogError("bad"); },
     Platform::LogLevel::Error,
     framework::Native::core::Format(DefaultDebug::kError, "bad")},
    {{"NativeException"},
     [] { QmDebug::LogException(std::runtime_error("boom")); },
     Platform::LogLevel::Error,
     framework::Native::core::Format(DefaultDebug::kException, "std::runtime_error: boom")},
    {{"NativeAssertion"},
     [] { QmDebug::AssertFormat(false, "cond"); },
     Platform::LogLevel::Error,
     framework::Native::core::Format(DefaultDebug::kError,
                                     std::string(DefaultDebug::kAssertPrefix) + "cond" + DefaultDebug::kAssertSuffix)},
};

class ShellStartupRouteTest : public ShellStartupTest, public ::testing::WithParamInterface<RouteCase> {};

// The shell log and, through it, the native layer's log facade write into the platform log once the start-up
// ran, and nothing goes to standard output any more.
TEST_P(ShellStartupRouteTest, LinesReachThePlatformLog) {
    ASSERT_EQ(ShellStartup::Init(), VorexLaunchErrorFlag::None);
    Platform::LogCapture log;
    ::testing::internal::CaptureStdout();
    GetParam().call();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(log.HasContaining(GetParam().level, GetParam().line));
    EXPECT_EQ(log.Entries().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Calls, ShellStartupRouteTest, ::testing::ValuesIn(kRouteCases), Vorex::Testing::CaseName{});

} // namespace
