// The keep-alive service's Java calls, fallbacks and argument rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/http/manager/tests/ManagerTestSupport.h"
#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"

namespace {

using Vorex::Framework::KeepAlive::MobilePlatformKeepAlive;
using namespace Vorex::Testing;

const std::string kClass = MobilePlatformKeepAlive::kKeepAliveManagerClass;

class KeepAliveTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreshProcess();
        RegisterKeepAliveHost();
        InstallThreadAttach();
    }
    void TearDown() override { FreshProcess(); }
};

TEST_F(KeepAliveTest, TurnOffIsSkippedEntirelyWhileNotAllowed) {
    MobilePlatformKeepAlive::TurnOn("downloading");
    EXPECT_TRUE(MobilePlatformKeepAlive::IsTurnOn());
    auto last = Platform::Journal::Last(Platform::JavaBridge::kJournalFacility, kClass + ".TurnOn");
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->args, (std::vector<std::string>{"downloading"}));

    MobilePlatformKeepAlive::SetAllowTurnOff(false);
    const auto attaches = Platform::AndroidJNI::TotalAttaches();
    MobilePlatformKeepAlive::TurnOff();
    EXPECT_EQ(Platform::AndroidJNI::TotalAttaches(), attaches) << "no thread attach";
    EXPECT_EQ(JavaCalls(kClass + ".TurnOff"), 0u);
    EXPECT_TRUE(MobilePlatformKeepAlive::IsTurnOn());

    MobilePlatformKeepAlive::SetAllowTurnOff(true);
    MobilePlatformKeepAlive::TurnOff();
    EXPECT_FALSE(MobilePlatformKeepAlive::IsTurnOn());
}

TEST_F(KeepAliveTest, JavaErrorsAreLoggedAndGiveTheFallbacks) {
    Platform::LogCapture log;
    Platform::JavaBridge::FailNext(kClass, "getInstance", "keep-alive broken");
    EXPECT_FALSE(MobilePlatformKeepAlive::IsTurnOn());
    Platform::JavaBridge::FailNext(kClass, "GetKeepAliveNotificationId", "no id");
    EXPECT_EQ(MobilePlatformKeepAlive::GetKeepAliveNotificationId(), 0);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "keep-alive broken"));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "no id"));
    EXPECT_EQ(MobilePlatformKeepAlive::GetKeepAliveNotificationId(), 77);
    EXPECT_EQ(Platform::AndroidJNI::AttachCount(), 0) << "every bracket detached";
}

TEST_F(KeepAliveTest, IconColoursAreClampedAndBadVolumesLogged) {
    MobilePlatformKeepAlive::SetNotificationSmallIcon("icon", "drawable", 256, -1, 128);
    auto last = Platform::Journal::Last(Platform::JavaBridge::kJournalFacility, kClass + ".SetNotificationSmallIcon");
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->args, (std::vector<std::string>{"icon", "drawable", "255", "0", "128"}));

    Platform::LogCapture log;
    MobilePlatformKeepAlive::SetMusicVolume(0.0f);
    MobilePlatformKeepAlive::SetMusicVolume(1.0f);
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 0u);
    const std::string message = MobilePlatformKeepAlive::kMusicVolumeMessage;
    MobilePlatformKeepAlive::SetMusicVolume(1.5f);
    MobilePlatformKeepAlive::SetMusicVolume(-0.1f);
    MobilePlatformKeepAlive::SetMusicVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, message + "1.5"));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, message + "-0.1"));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, message + "NaN"));
}

} // namespace
