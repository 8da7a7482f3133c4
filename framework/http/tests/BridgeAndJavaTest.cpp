#include <gtest/gtest.h>

#include <memory>

#include "framework/core/base/VorexException.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/http/downloader/AndroidDownloadHelper.h"
#include "framework/http/downloader/HttpDownloader.h"
#include "framework/http/downloader/bridge/AndroidJNIUtilBridge.h"
#include "framework/http/downloader/bridge/VorexCoreBridge.h"
#include "platform/android/AndroidJNI.h"
#include "platform/android/DownloaderHostClasses.h"
#include "platform/android/JavaBridge.h"
#include "platform/engine/Engine.h"
#include "platform/journal/Journal.h"
#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"

using namespace Vorex::Framework::Http::HttpDownloader;
using Bridge::AndroidJNIUtilBridge;
using Bridge::VorexCoreBridge;

namespace {

constexpr const char* kNotification = AndroidDownloadHelper::kNotificationUtilClass;

std::size_t JavaCalls(const std::string& call) {
    return Platform::Journal::Count(Platform::JavaBridge::kJournalFacility, call);
}

void InstallJni() {
    AndroidJNIUtilBridge::SetAttachCurrentThread([] { Platform::AndroidJNI::AttachCurrentThread(); });
    AndroidJNIUtilBridge::SetDetachCurrentThread([] { Platform::AndroidJNI::DetachCurrentThread(); });
}

class JavaCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess(); // handles made lazily before are dropped too
        InstallJni();
    }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

TEST(VorexCoreBridge, UnsetSlotsRaiseTheirMessageAndFilledFocusSlotReachesTheHub) {
    const VorexCoreBridge::Action noop(&kNotification, [] {});
    const VorexCoreBridge::FocusAction focusNoop(&kNotification, [](bool) {});
    struct Case {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[] { VorexCoreBridge::AddMainThreadTask([] {}); }, VorexCoreBridge::kNoAddMainThreadTask},
        {[&] { VorexCoreBridge::RegisterUpdate(noop); }, VorexCoreBridge::kNoRegisterUpdate},
        {[&] { VorexCoreBridge::UnRegisterUpdate(noop); }, VorexCoreBridge::kNoUnRegisterUpdate},
        {[&] { VorexCoreBridge::RegisterOnApplicationQuit(noop); }, VorexCoreBridge::kNoRegisterOnApplicationQuit},
        {[&] { VorexCoreBridge::UnRegisterOnApplicationQuit(noop); }, VorexCoreBridge::kNoUnRegisterOnApplicationQuit},
        {[&] { VorexCoreBridge::RegisterLateUpdate(noop); }, VorexCoreBridge::kNoRegisterLateUpdate},
        {[&] { VorexCoreBridge::UnRegisterLateUpdate(noop); }, VorexCoreBridge::kNoUnRegisterLateUpdate},
        {[&] { VorexCoreBridge::RegisterOnApplicationFocus(focusNoop); },
         VorexCoreBridge::kNoRegisterOnApplicationFocus},
        {[&] { VorexCoreBridge::UnRegisterOnApplicationFocus(focusNoop); },
         VorexCoreBridge::kNoUnRegisterOnApplicationFocus},
        {[] { VorexCoreBridge::StartCoroutine(Platform::Routine{}); }, VorexCoreBridge::kNoStartCoroutine},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const Vorex::VorexException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }

    Vorex::Testing::FreshProcess();
    {
        Platform::Engine engine(Platform::EngineOptions{});
        VorexCoreBridge::InitRegisterOnApplicationFocus([](const VorexCoreBridge::FocusAction& a) {
            Vorex::Core::VorexCore::Instance().RegisterOnApplicationFocus(a);
        });
        std::vector<bool> seen;
        VorexCoreBridge::RegisterOnApplicationFocus(
            VorexCoreBridge::FocusAction(&seen, [&](bool f) { seen.push_back(f); }));
        engine.SetFocus(false);
        EXPECT_EQ(seen, std::vector<bool>{false});
    }
    Vorex::Testing::FreshProcess();
}

TEST_F(JavaCallTest, UnsetAttachSlotRaisesBeforeAnyJavaCall) {
    AndroidJNIUtilBridge::SetAttachCurrentThread(nullptr);
    try {
        HttpDownloader::IsInBackGround();
        FAIL() << "no error";
    } catch (const Vorex::VorexException& e) {
        EXPECT_STREQ(e.what(), AndroidJNIUtilBridge::kNoAttachCurrentThread);
    }
    EXPECT_EQ(Platform::Journal::Entries().size(), 0u);
}

TEST_F(JavaCallTest, JavaErrorsLogTheirTextReturnTheFallbackAndStillDetach) {
    Platform::LogCapture log;
    Platform::JavaBridge::FailNext(kNotification, "IsNotificationAllow", "java.lang.SecurityException: denied");
    Platform::JavaBridge::FailNext(kNotification, "ShowNotification", "java.lang.IllegalStateException: no channel");
    std::vector<bool> answers;
    HttpDownloader::TryCheckNotificationPermission([&](bool allowed) { answers.push_back(allowed); });
    HttpDownloader::TryCheckNotificationPermission([&](bool allowed) { answers.push_back(allowed); });
    EXPECT_EQ(answers, (std::vector<bool>{false, true})); // a failed check still answers
    EXPECT_EQ(HttpDownloader::ShowNotification(9, "hi"), 9);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "java.lang.SecurityException: denied"));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "no channel"));
    EXPECT_EQ(Platform::AndroidJNI::AttachCount(), 0);

    Platform::Journal::SetAnswer(Platform::DownloaderHostClasses::kCarrierDataKey, "true");
    EXPECT_TRUE(HttpDownloader::IsCarrierDataNetwork());
    EXPECT_FALSE(HttpDownloader::IsInBackGround());
}

TEST_F(JavaCallTest, NotificationArgumentsAreCheckedBeforeJavaAndColoursClamped) {
    Platform::LogCapture log;
    EXPECT_EQ(HttpDownloader::ShowNotification(7, ""), 0);
    EXPECT_EQ(HttpDownloader::ShowProgressNotification(1, "", "d", 10, 1, false), 0);
    HttpDownloader::SetNotificationSmallIcon("", "drawable", 1, 2, 3);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, HttpDownloader::kInvalidNotificationStr));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, HttpDownloader::kInvalidNotificationTitle));
    EXPECT_EQ(Platform::Journal::Entries().size(), 0u);

    HttpDownloader::SetNotificationSmallIcon("icon", "drawable", 300, -5, 10);
    auto call = Platform::Journal::Last(Platform::JavaBridge::kJournalFacility,
                                        std::string(kNotification) + ".SetNotificationSmallIcon");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->args, (std::vector<std::string>{"icon", "drawable", "255", "0", "10"}));
    auto id = HttpDownloader::ShowNotification("done");
    EXPECT_GT(id, 0);
    EXPECT_EQ(Platform::Journal::Last(Platform::DownloaderHostClasses::kNotificationsFacility, "Show")->args,
              (std::vector<std::string>{std::to_string(id), "done"}));
}

TEST_F(JavaCallTest, JavaClassHandlesAreCounted) {
    const std::string background = AndroidDownloadHelper::kBackgroundUtilClass;
    HttpDownloader::GenAndroidJavaClass();
    HttpDownloader::GenAndroidJavaClass();
    EXPECT_EQ(JavaCalls(background + ".IsBackGround"), 1u); // asked once when the handle is made
    HttpDownloader::DisposeAndroidJavaClass();
    EXPECT_EQ(Platform::JavaBridge::OpenHandleCount(background), 1);
    HttpDownloader::DisposeAndroidJavaClass();
    EXPECT_EQ(Platform::JavaBridge::OpenHandleCount(background), 0);
    EXPECT_EQ(JavaCalls(background + ".UnRegistActivityLifecycleCallbacks"), 1u);
    HttpDownloader::DisposeAndroidJavaClass();
    EXPECT_EQ(HttpDownloader::JavaClassRefCount(), 0);
    EXPECT_EQ(Platform::JavaBridge::TotalOpenHandles(), 0);
}

} // namespace
