// The native helper bridge over the platform's recording bridge class: one handle per call, released also when
// the call fails; the activity handed over once; the store page.
#include <gtest/gtest.h>

#include "client/shell/native/NativeHelper.h"
#include "platform/android/AndroidJNI.h"
#include "platform/android/BridgeHostClasses.h"
#include "platform/android/JavaBridge.h"
#include "platform/engine/Application.h"
#include "platform/journal/Journal.h"
#include "platform/testing/FreshProcess.h"

namespace {

using namespace Vorex::Shell;
using Platform::BridgeHostClasses;
using Platform::JavaBridge;
using Platform::Journal;

class NativeHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        JavaBridge::ResetForTests();
        Journal::Reset();
    }
    void TearDown() override {
        EXPECT_EQ(JavaBridge::TotalOpenHandles(), 0);
        EXPECT_EQ(Platform::AndroidJNI::AttachCount(), 0);
        Vorex::Testing::FreshProcess();
        JavaBridge::ResetForTests();
        Journal::Reset();
    }
    static std::size_t Calls(const std::string& method) {
        return Journal::Count(JavaBridge::kJournalFacility, std::string(NativeHelper::NATIVE_CLASS) + "." + method);
    }
};

TEST_F(NativeHelperTest, EachCallIsOneStaticCallOnTheBridgeClass) {
    NativeHelper::SetBrightness(0.75f);
    EXPECT_EQ(BridgeHostClasses::Brightness(), 0.75f);
    EXPECT_EQ(NativeHelper::GetBrightness(), 0.75f);
    NativeHelper::ToNative(R"({"MethodName":"Login"})");
    NativeHelper::ShareText(std::string("look"));
    const auto shared =
        Journal::Last(JavaBridge::kJournalFacility, std::string(NativeHelper::NATIVE_CLASS) + "._shareText");
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->args, std::vector<std::string>{"look"});
    EXPECT_EQ(Journal::Last(JavaBridge::kJournalFacility, std::string(NativeHelper::NATIVE_CLASS) + "._toNative")->args,
              std::vector<std::string>{R"({"MethodName":"Login"})"});
    EXPECT_EQ(JavaBridge::OpenHandleCount(NativeHelper::NATIVE_CLASS), 0);
}

TEST_F(NativeHelperTest, EmptyOrNullTextIsNotShared) {
    NativeHelper::ShareText(std::string());
    NativeHelper::ShareText(std::nullopt);
    EXPECT_EQ(Calls("_shareText"), 0u);
}

TEST_F(NativeHelperTest, TheActivityIsHandedOverOnceBeforeTheFirstNotchQuery) {
    BridgeHostClasses::SetNotch(true);
    EXPECT_TRUE(NativeHelper::IsNotch());
    EXPECT_TRUE(NativeHelper::IsNotch());
    EXPECT_EQ(Calls("SetActivity"), 1u);
    EXPECT_EQ(Calls("_isNotch"), 2u);
    ASSERT_NE(NativeHelper::MainActivity(), nullptr);
    EXPECT_EQ(NativeHelper::MainActivity()->JavaClassName(), BridgeHostClasses::kActivityClass);
    const auto entries = Journal::Entries();
    std::vector<std::string> order;
    for (const auto& e : entries)
        order.push_back(e.call);
    const std::string bridge = NativeHelper::NATIVE_CLASS;
    EXPECT_EQ(order, (std::vector<std::string>{std::string(NativeHelper::PLAYER_CLASS) + ".currentActivity",
                                               bridge + ".SetActivity", bridge + "._isNotch", bridge + "._isNotch"}));
}

TEST_F(NativeHelperTest, FailuresReachTheCallerAndReleaseTheHandle) {
    JavaBridge::FailNext(NativeHelper::NATIVE_CLASS, "_getBrightness", "java.lang.IllegalStateException: no window");
    EXPECT_THROW(NativeHelper::GetBrightness(), Platform::JavaException);
    EXPECT_EQ(JavaBridge::OpenHandleCount(NativeHelper::NATIVE_CLASS), 0);

    // A failed activity lookup keeps none, so the next query looks again.
    JavaBridge::FailNext(NativeHelper::PLAYER_CLASS, NativeHelper::CURRENT_ACTIVITY);
    EXPECT_THROW(NativeHelper::IsNotch(), Platform::JavaException);
    EXPECT_EQ(NativeHelper::MainActivity(), nullptr);
    EXPECT_EQ(Calls("_isNotch"), 0u);
    EXPECT_FALSE(NativeHelper::IsNotch());
    EXPECT_EQ(Calls("SetActivity"), 1u);

    // A missing bridge class fails the same way.
    JavaBridge::UnregisterClass(NativeHelper::NATIVE_CLASS);
    EXPECT_THROW(NativeHelper::ToNative("{}"), Platform::JavaException);
}

TEST_F(NativeHelperTest, TheStorePageIsTheMarketAddressOfThePackage) {
    Platform::ApplicationConfig config;
    config.identifier = "com.vorex.game";
    Platform::Application::Configure(config);
    StoreReviewHelper::ShowReviewWindow();
    const auto opened = Journal::Last(Platform::Application::kJournalFacility, Platform::Application::kOpenURLCall);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->args, std::vector<std::string>{"market://details?id=com.vorex.game"});
}

} // namespace
