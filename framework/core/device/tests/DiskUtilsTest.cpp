/*
 * Checks the storage queries and the disk-full test, mostly against a scripted Java class that
 * returns a chosen megabyte count. One test uses the platform's built-in class and compares it
 * with statvfs, and another goes through the injector and the bridge. Registered classes,
 * configuration and hooks are process-wide, so the fixture resets the process after each test.
 */
#include "framework/core/device/DiskUtils.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <filesystem>

#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/start/CoreInjector.h"
#include "framework/core/utility/PathUtil.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/ScriptedHostClass.h"
#include "platform/engine/Application.h"
#include "platform/io/IOException.h"
#include "platform/testing/FreshProcess.h"

using namespace Vorex::Framework;

namespace {

class DiskUtilsTest : public ::testing::Test {
protected:
    void TearDown() override { Vorex::Testing::FreshProcess(); }

    // Registers a new class under the same Java name; calling it again, as the loop below does,
    // changes the answer for later queries.
    void ScriptAvailableSpace(std::int32_t megabytes) {
        auto cls = std::make_shared<Platform::ScriptedHostClass>();
        cls->ReturnStatic("availableSpace", Platform::JavaValue(megabytes));
        Platform::JavaBridge::RegisterClass(DiskUtils::kJavaClass, cls);
    }
};

} // namespace

// Runs edge values through both the megabyte and the byte query, and checks after each pair that
// no class handle stays open.
TEST_F(DiskUtilsTest, MegabytesWidenWithTheirSignIntoBytes) {
    struct Case {
        std::int32_t megabytes;
        std::int64_t bytes;
    } cases[] = {{2047, 2146435072LL}, {-1, -1048576LL}, {0, 0}, {2147483647, 2147483647LL * 1048576}};
    for (auto& c : cases) {
        ScriptAvailableSpace(c.megabytes);
        EXPECT_EQ(DiskUtils::CheckAvailableSpace(true), c.megabytes);
        EXPECT_EQ(DiskUtils::CheckAvailableSpaceBytes(), c.bytes) << c.megabytes;
        EXPECT_EQ(Platform::JavaBridge::OpenHandleCount(DiskUtils::kJavaClass), 0);
    }
}

TEST_F(DiskUtilsTest, FailingJavaCallRaisesAfterTheHandleIsReleased) {
    ScriptAvailableSpace(10);
    // Only the next call fails, so the same query can be repeated below and must answer 10 again.
    Platform::JavaBridge::FailNext(DiskUtils::kJavaClass, "availableSpace", "boom");
    EXPECT_ANY_THROW(DiskUtils::CheckAvailableSpace(true));
    EXPECT_EQ(Platform::JavaBridge::OpenHandleCount(DiskUtils::kJavaClass), 0);
    EXPECT_EQ(DiskUtils::CheckAvailableSpace(true), 10); // nothing cached from the failure
}

TEST_F(DiskUtilsTest, BuiltInClassAnswersFromTheWritableFolder) {
    auto dir = std::filesystem::temp_directory_path();
    Platform::ApplicationConfig config;
    config.persistentDataPath = dir.string();
    Platform::Application::Configure(config);
    struct statvfs fs {};
    ASSERT_EQ(statvfs(dir.c_str(), &fs), 0);
    // f_bavail counts the blocks open to ordinary users, while the used space is derived from
    // f_bfree, which includes reserved blocks. Available and used therefore need not add up to the
    // total.
    auto freeMb = static_cast<std::int64_t>(fs.f_bavail) * fs.f_frsize / 1048576;
    auto totalMb = static_cast<std::int64_t>(fs.f_blocks) * fs.f_frsize / 1048576;
    auto usedMb = static_cast<std::int64_t>(fs.f_blocks - fs.f_bfree) * fs.f_frsize / 1048576;
    // Other processes may write between statvfs and the query, so free and used space get a margin
    // of 64 megabytes; the total only needs 1 for rounding.
    EXPECT_NEAR(DiskUtils::CheckAvailableSpace(true), freeMb, 64);
    EXPECT_NEAR(DiskUtils::CheckTotalSpace(true), totalMb, 1);
    EXPECT_NEAR(DiskUtils::CheckBusySpace(true), usedMb, 64);
}

TEST_F(DiskUtilsTest, DiskFullIsTrueOnlyForTheTwoCodes) {
    EXPECT_TRUE(DiskUtils::IsHardDiskFull(Platform::IOException("x", static_cast<std::int32_t>(0x80070027))));
    EXPECT_TRUE(DiskUtils::IsHardDiskFull(Platform::IOException("x", static_cast<std::int32_t>(0x80070070))));
    EXPECT_FALSE(DiskUtils::IsHardDiskFull(Platform::IOException("x", Platform::HResult::IOError)));
    EXPECT_FALSE(DiskUtils::IsHardDiskFull(Platform::FileNotFoundException("x")));
    // An exception that carries no numeric code must give false and not raise.
    EXPECT_FALSE(DiskUtils::IsHardDiskFull(std::runtime_error("x")));
}

TEST_F(DiskUtilsTest, RegistFillsThePathAndDiskHooks) {
    Platform::ApplicationConfig config;
    config.platform = Platform::RuntimePlatform::Android;
    Platform::Application::Configure(config);
    ScriptAvailableSpace(3);
    // Regist installs the hooks; the bridge query then runs through DiskUtils to the scripted
    // class, where 3 megabytes become 3,145,728 bytes.
    CoreInjector::Regist();
    EXPECT_EQ(PathUtil::GetPlatformName(), CoreInjector::kAndroidPlatformName);
    EXPECT_EQ(DiskUtilsBridge::CheckAvailableSpaceBytes(), 3 * 1048576LL);
    EXPECT_TRUE(DiskUtilsBridge::IsHardDiskFull(Platform::IOException("full", Platform::HResult::DiskFull)));
}
