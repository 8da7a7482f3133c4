/*
 * Runs the JNI attach counter, the memory profiler and the processor texts against a simulated
 * Android platform. The fixture gives each test its own writable folder, a reset process state and
 * a new engine. Tests then steer the Java side through registered host classes, forced call
 * failures or journal answers, and check results through log files, queue counts and open handle
 * counts. Since the code under test keeps static state, each test relies on the reset before and
 * after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "framework/core/device/AndroidJNIUtil.h"
#include "framework/core/device/AndroidMemoryProfiler.h"
#include "framework/core/device/CpuInfoUtil.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/android/AndroidJNI.h"
#include "platform/android/DeviceHostClasses.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/ScriptedHostClass.h"
#include "platform/engine/Engine.h"
#include "platform/journal/Journal.h"
#include "platform/log/Log.h"
#include "platform/testing/Files.h"
#include "platform/testing/FreshProcess.h"

using namespace Vorex::Core;
using Vorex::Testing::ReadFile;

namespace {

// Shared set-up for the probes. The folder name joins process id and test name, so parallel test
// processes don't delete each other's files.
class DeviceProbesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root =
            std::filesystem::temp_directory_path() / ("vorex-probes-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        // The reset comes before the new engine, so that the engine starts on cleared process
        // state.
        Vorex::Testing::FreshProcess();
        Platform::EngineOptions options;
        options.app.persistentDataPath = root.string();
        // Read here, once per test, so a derived fixture has to change the level in its
        // constructor; setting it in a test body would come too late for the engine.
        options.app.androidApiLevel = apiLevel;
        engine = std::make_unique<Platform::Engine>(options);
    }
    void TearDown() override {
        // The engine goes first, then the static state, and the folder last, when the engine
        // configured to use it no longer exists.
        engine.reset();
        Vorex::Testing::FreshProcess();
        std::filesystem::remove_all(root);
    }

    int apiLevel = 30;
    std::filesystem::path root;
    std::unique_ptr<Platform::Engine> engine;
};

} // namespace

TEST_F(DeviceProbesTest, AttachAndDetachNestPerWorkerThreadAndAreIgnoredOnTheMainThread) {
    VorexCore::Instance(); // the main thread becomes known
    AndroidJNIUtil::AttachCurrentThread();
    AndroidJNIUtil::DetachCurrentThread();
    EXPECT_EQ(Platform::AndroidJNI::AttachCount(), 0);
    EXPECT_EQ(AndroidJNIUtil::CountOfCurrentThread(), 0);

    std::vector<int> vmCounts;
    // The counts are collected in the worker and compared after join, so the vector is never
    // touched by two threads at once.
    std::thread worker([&] {
        AndroidJNIUtil::AttachCurrentThread();
        AndroidJNIUtil::AttachCurrentThread();
        vmCounts.push_back(Platform::AndroidJNI::AttachCount());
        AndroidJNIUtil::DetachCurrentThread();
        vmCounts.push_back(Platform::AndroidJNI::AttachCount());
        AndroidJNIUtil::DetachCurrentThread();
        vmCounts.push_back(Platform::AndroidJNI::AttachCount());
        AndroidJNIUtil::DetachCurrentThread(); // no count left: nothing happens
        vmCounts.push_back(Platform::AndroidJNI::AttachCount());
    });
    worker.join();
    // Two attaches count as one at the VM, giving 1. The first detach leaves one nested attach,
    // still 1; the second reaches 0, and the surplus third keeps it at 0 and not at -1.
    EXPECT_EQ(vmCounts, (std::vector<int>{1, 1, 0, 0}));
}

// No VorexCore::Instance() call comes before the worker starts, which is the difference from the
// test above: without the hub, even a worker thread's attach leaves the VM count at 0.
TEST_F(DeviceProbesTest, BeforeTheHubExistsAttachDoesNothing) {
    std::thread worker([] {
        AndroidJNIUtil::AttachCurrentThread();
        EXPECT_EQ(Platform::AndroidJNI::AttachCount(), 0);
    });
    worker.join();
}

TEST_F(DeviceProbesTest, SamplesAreQueuedOnlyWhenEnabledAndWrittenWithHeaderPerCall) {
    // Sampling before SetEnable(true) must leave the queue empty, which also shows that the
    // profiler starts disabled after a reset.
    AndroidMemoryProfiler::Sample("off");
    EXPECT_EQ(AndroidMemoryProfiler::QueuedCount(), 0u);
    AndroidMemoryProfiler::SetEnable(true);
    AndroidMemoryProfiler::Sample("first");
    AndroidMemoryProfiler::Sample("second");
    AndroidMemoryProfiler::WriteLogFile();
    // A second round after the first write checks that the file is appended to, and that samples
    // already written don't appear again.
    AndroidMemoryProfiler::Sample("third");
    AndroidMemoryProfiler::WriteLogFile();
    EXPECT_EQ(AndroidMemoryProfiler::QueuedCount(), 0u);

    auto path = AndroidMemoryProfiler::LogFilePath();
    EXPECT_EQ(std::filesystem::path(path).parent_path(), root);
    EXPECT_TRUE(std::filesystem::path(path).filename().string().starts_with(AndroidMemoryProfiler::kLogFilePrefix));
    EXPECT_TRUE(std::filesystem::path(path).filename().string().ends_with(AndroidMemoryProfiler::kLogFileExtension));
    std::istringstream lines(ReadFile(path));
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);)
        all.push_back(line);
    std::string header = AndroidMemoryProfiler::kNameColumn;
    for (const char* stat : AndroidMemoryProfiler::kStatNames)
        header += std::string(",") + stat + AndroidMemoryProfiler::kStatUnitSuffix;
    // Two writes give five lines: header, "first", "second", header, "third". ASSERT stops the
    // test here on a mismatch, because the indexes used below need all five.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0], header);
    EXPECT_TRUE(all[1].starts_with("first,"));
    EXPECT_NE(all[1].find("(0)"), std::string::npos);
    EXPECT_EQ(all[1].find("(-"), std::string::npos); // the first sample has no deltas
    EXPECT_TRUE(all[2].starts_with("second,"));
    EXPECT_EQ(all[3], header);
    EXPECT_TRUE(all[4].starts_with("third,"));
    // total-pss of this process is real and above zero
    auto lastComma = all[1].rfind(',');
    // The last column is total-pss in the form "value(delta)"; std::stoi stops at the bracket, so
    // only the value is compared.
    EXPECT_GT(std::stoi(all[1].substr(lastComma + 1)), 0);
}

// Replaces the Java memory classes with scripted ones, so that one stat has known values and the
// exact CSV text can be compared.
TEST_F(DeviceProbesTest, DeltasAreTheChangeSinceThePreviousSample) {
    int pss = 1000;
    auto memoryInfo = std::make_shared<Platform::ScriptedHostClass>();
    // The callback captures `pss` by reference and copies it into each new object. Changing the
    // local between two samples therefore changes what the next sample reads.
    memoryInfo->OnNew([&](const std::vector<Platform::JavaValue>&) {
        struct Info : Platform::HostObject {
            int pss;
            std::string JavaClassName() const override { return "android.os.Debug$MemoryInfo"; }
            Platform::JavaValue Call(const std::string&, const std::vector<Platform::JavaValue>& args) override {
                // Every other stat answers "x", which is no number; the expected rows show that it
                // counts as 0.
                return std::get<std::string>(args[0]) == "summary.total-pss" ? std::to_string(pss) : "x";
            }
        };
        auto info = std::make_shared<Info>();
        info->pss = pss;
        return info;
    });
    auto debug = std::make_shared<Platform::ScriptedHostClass>();
    debug->ReturnStatic("getMemoryInfo", Platform::JavaValue{});
    // Both classes have to be registered before the first Sample, which creates the info object
    // and asks for its stats.
    Platform::JavaBridge::RegisterClass("android.os.Debug$MemoryInfo", memoryInfo);
    Platform::JavaBridge::RegisterClass("android.os.Debug", debug);
    AndroidMemoryProfiler::SetEnable(true);
    AndroidMemoryProfiler::Sample("a");
    pss = 1250;
    AndroidMemoryProfiler::Sample("b");
    AndroidMemoryProfiler::WriteLogFile();
    auto text = ReadFile(AndroidMemoryProfiler::LogFilePath());
    // Six unreadable stats give 0(0), and the first sample has delta 0 although its value is 1000.
    // The second row then shows 1250 - 1000 = 250.
    EXPECT_NE(text.find("a,0(0),0(0),0(0),0(0),0(0),0(0),1000(0)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("b,0(0),0(0),0(0),0(0),0(0),0(0),1250(250)\n"), std::string::npos) << text;
}

TEST_F(DeviceProbesTest, FailingJavaCallLeavesTheQueueUnchangedAndReleasesTheObject) {
    AndroidMemoryProfiler::SetEnable(true);
    AndroidMemoryProfiler::Sample("kept");
    // Armed only after "kept" was sampled, so the failure hits the next sample. The count must
    // stay 1, and the info object's handle must be released although the exception leaves Sample.
    Platform::JavaBridge::FailNext("android.os.Debug$MemoryInfo", "getMemoryStat", "stat failed");
    EXPECT_ANY_THROW(AndroidMemoryProfiler::Sample("lost"));
    EXPECT_EQ(AndroidMemoryProfiler::QueuedCount(), 1u);
    EXPECT_EQ(Platform::JavaBridge::OpenHandleCount("android.os.Debug$MemoryInfo"), 0);
}

// Same fixture with an older platform; the constructor runs before SetUp, which hands the level to
// the engine.
class OldDeviceProbesTest : public DeviceProbesTest {
protected:
    OldDeviceProbesTest() { apiLevel = 22; }
};

TEST_F(OldDeviceProbesTest, OnApiLevel22EverySampleIsZero) {
    AndroidMemoryProfiler::SetEnable(true);
    AndroidMemoryProfiler::Sample("old");
    AndroidMemoryProfiler::WriteLogFile();
    EXPECT_NE(ReadFile(AndroidMemoryProfiler::LogFilePath()).find("old,0(0),0(0),0(0),0(0),0(0),0(0),0(0)\n"),
              std::string::npos);
}

// Covers the order of the texts and the dropping of empty ones, with the property file placed in
// the test's own folder.
TEST_F(DeviceProbesTest, CpuInfoCollectsBuildFieldsAndTheTwoFiles) {
    std::filesystem::create_directories(root / "system");
    std::ofstream(root / "system/build.prop") << "ro.build.id=X\nro.product.board=kona\n";
    // Points the simulated device root at the test folder, so that the relative path
    // system/build.prop finds the file written above.
    Platform::Journal::SetAnswer(Platform::DeviceHostClasses::kDeviceRootKey, root.string());
    Platform::Journal::SetAnswer(Platform::DeviceHostClasses::kBuildBoardKey, "board1");
    Platform::Journal::SetAnswer(Platform::DeviceHostClasses::kBuildHardwareKey, "");
    auto info = CpuInfoUtil::GetCpuInfo();
    // Two texts are certain: the board field and the property. /proc/cpuinfo depends on the
    // machine running the test, hence a range of 2 to 3 and not an exact size.
    ASSERT_GE(info.size(), 2u);
    EXPECT_EQ(info[0], "board1");
    EXPECT_EQ(info[1], "kona"); // the empty HARDWARE field is left out
    EXPECT_LE(info.size(), 3u); // the cpuinfo line only where the processor reports one
    EXPECT_EQ(Platform::JavaBridge::TotalOpenHandles(), 0);
}

TEST_F(DeviceProbesTest, MissingBuildPropertiesAreLoggedAndGiveNoText) {
    // The root names a folder that doesn't exist, so opening the reader fails. The caller must see
    // an empty text and exactly one logged error, not an exception.
    Platform::Journal::SetAnswer(Platform::DeviceHostClasses::kDeviceRootKey, (root / "nowhere").string());
    Platform::LogCapture log;
    EXPECT_EQ(CpuInfoUtil::ReadBoardFromBuildProperties(), "");
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 1u);
}
