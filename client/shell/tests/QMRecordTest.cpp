// The analytics recorder over the recording attribution and analytics SDKs and the recording Android classes:
// once-per-installation events across restarts, event values and the device description, analytics calls,
// identifier reads and the conversion data.
#include <gtest/gtest.h>

#include "client/shell/foundation/Log.h"
#include "client/shell/record/QMRecord.h"
#include "client/shell/tests/ShellTestSupport.h"
#include "platform/android/BridgeHostClasses.h"
#include "platform/android/DeviceHostClasses.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/Permission.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SystemInfo.h"
#include "platform/journal/Journal.h"
#include "platform/sdk/Attribution.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/testing/TempFolder.h"

namespace {

using namespace Vorex::Shell;
using namespace Vorex::Shell::Testing;
using Platform::Journal;
using Platform::PlayerPrefs;
using P = Platform::RuntimePlatform;

class QMRecordTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Platform::JavaBridge::ResetForTests();
        Journal::Reset();
        At(Utc(2024, 1, 31, 9));
        Platform::SystemInfo::SetDeviceUniqueIdentifier("dev42");
        Platform::SystemInfo::SetSystemMemorySize(7680);
        Platform::SystemInfo::SetGraphicsDeviceName("Mali-G715");
        Journal::SetAnswer(Platform::DeviceHostClasses::kBuildHardwareKey, "tensor");
        StartEngine(P::Android);
        Log::logHandler = [this](const std::string& line) { lines.push_back(line); };
    }
    void TearDown() override {
        engine.reset();
        ShellTest::TearDown();
        Platform::JavaBridge::ResetForTests();
        Journal::Reset();
    }
    void StartEngine(P platform) {
        engine.reset();
        Platform::EngineOptions options;
        options.app.platform = platform;
        options.app.persistentDataPath = folder.Path();
        engine = std::make_unique<Platform::Engine>(options);
    }
    // Quit and start again as a new process of the same installation.
    void Restart(P platform = P::Android) {
        engine->Quit();
        engine.reset();
        Vorex::Testing::FreshProcess();
        At(Utc(2024, 2, 1, 9));
        StartEngine(platform);
    }
    static std::vector<std::string> Sent() {
        std::vector<std::string> names;
        for (const auto& e : Journal::Find(Platform::AttributionSdk::kJournalFacility, "SendEvent"))
            names.push_back(e.args.at(0));
        return names;
    }

    Vorex::Testing::TempFolder folder;
    std::unique_ptr<Platform::Engine> engine;
    std::vector<std::string> lines;
};

TEST_F(QMRecordTest, OncePerInstallationEventsAreSentOnceAcrossRestarts) {
    QMRecord::settings = {"ABCDEFGHIJKLMNOPQRSTUV", "0123456789abcdef0123456789abcdef", "https://collect.example"};
    QMRecord::Instance().Init();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"af_app_install", "first_open_time", "af_app_active"}));
    EXPECT_EQ(PlayerPrefs::GetInt(QMRecord::kInstallKey, 0), 1);
    EXPECT_EQ(PlayerPrefs::GetString(QMRecord::kFirstOpenKey, ""), "1706691600");
    EXPECT_EQ(Journal::Count(Platform::Permission::kJournalFacility, Platform::Permission::kRequestCall), 1u);
    EXPECT_EQ(Journal::Count(Platform::JavaBridge::kJournalFacility, "com.custom.OaidWrapper.register"), 0u);
    EXPECT_EQ(Journal::Last(Platform::AttributionSdk::kJournalFacility, "Init")->args,
              (std::vector<std::string>{"set", "unset"})); // keys are never recorded or logged
    EXPECT_EQ(Journal::Last(Platform::AnalyticsSdk::kJournalFacility, "EnableAutoTrack")->args,
              std::vector<std::string>{"51"});
    EXPECT_EQ(Journal::Count(Platform::AnalyticsSdk::kJournalFacility, "ClearSuperProperties"), 1u);
    QMRecord::RecordAppsFlyerInFirstLogin();
    QMRecord::RecordAppsFlyerInFirstLogin();
    const auto sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "af_app_first_login"), 1);

    Restart();
    Journal::Clear();
    Platform::Permission::SetGranted(QMRecord::PHONE_STATE_PERMISSION, true); // the user said yes meanwhile
    QMRecord::Instance().Init();
    QMRecord::RecordAppsFlyerInFirstLogin();
    EXPECT_EQ(Sent(), std::vector<std::string>{"af_app_active"});
    EXPECT_EQ(Journal::Count(Platform::Permission::kJournalFacility, Platform::Permission::kRequestCall), 0u);
    EXPECT_EQ(Journal::Count(Platform::JavaBridge::kJournalFacility, "com.custom.OaidWrapper.register"), 1u);
}

TEST_F(QMRecordTest, OffTheDevicesKeysAreWrittenButNothingIsSent) {
    StartEngine(P::WindowsEditor);
    QMRecord::Instance().Init();
    QMRecord::RecordAppsFlyerInFirstLogin();
    QMRecord::RecordAppsFlyerInLogin("ada");
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(PlayerPrefs::HasKey(QMRecord::kInstallKey));
    EXPECT_TRUE(PlayerPrefs::HasKey(QMRecord::kFirstOpenKey));
    EXPECT_TRUE(PlayerPrefs::HasKey(QMRecord::kFirstLoginKey));
}

TEST_F(QMRecordTest, EventValuesAndTheDeviceDescription) {
    Platform::AttributionSdk::SetInstallationId("af-1");
    QMRecord::RecordAppsFlyerInStartBattle("stage 3");
    const auto event = Journal::Last(Platform::AttributionSdk::kJournalFacility, "SendEvent");
    ASSERT_TRUE(event);
    const std::string device = R"({"DeviceId":"dev42","RAM":"7680","GPU":"Mali-G715"}{"CPU":"tensor"})";
    EXPECT_EQ(event->args, (std::vector<std::string>{"af_start_battle", "AppsFlyerId=af-1", "AppsFlyerData=stage 3",
                                                     "DeviceInfo=" + device}));
    StartEngine(P::IPhonePlayer);
    EXPECT_EQ(QMRecord::GetDeviceInfo(), R"({"DeviceId":"dev42","RAM":"7680","GPU":"Mali-G715"})");
    QMRecord::RecordAppsFlyerInNewbie("done");
    EXPECT_EQ(Sent().back(), "af_tutorial_completion");
}

TEST_F(QMRecordTest, AnalyticsCalls) {
    QMRecord::RecordTDEvent("level_up", 3);
    EXPECT_EQ(Journal::Last(Platform::AnalyticsSdk::kJournalFacility, "Track")->args,
              (std::vector<std::string>{"level_up", R"({"level_up":3})"}));
    QMRecord::RecordTDEvent("pay", std::map<std::string, nlohmann::json>{{"amount", 4.99}, {"item", "gem"}});
    EXPECT_EQ(Journal::Last(Platform::AnalyticsSdk::kJournalFacility, "Track")->args,
              (std::vector<std::string>{"pay", R"({"amount":4.99,"item":"gem"})"}));
    QMRecord::SetTDAUser("vip", 2);
    EXPECT_EQ(Journal::Last(Platform::AnalyticsSdk::kJournalFacility, "UserSet")->args,
              std::vector<std::string>{R"({"vip":2})"});
    QMRecord::SetTDALogin("uid-9");
    EXPECT_EQ(Journal::Last(Platform::AnalyticsSdk::kJournalFacility, "Login")->args,
              std::vector<std::string>{"uid-9"});
    EXPECT_EQ(QMRecord::Instance().GetTDDistinctId(), "");
    Platform::AnalyticsSdk::SetDistinctId("d-1");
    EXPECT_EQ(QMRecord::Instance().GetTDDistinctId(), "d-1");
}

TEST_F(QMRecordTest, IdentifierReads) {
    const std::string androidIdKey = std::string(Platform::BridgeHostClasses::kSecureSettingAnswer) + "android_id";
    for (const char* noId : {"9774d56d682e549c", "0000000000000000"}) {
        Journal::SetAnswer(androidIdKey, noId);
        EXPECT_EQ(QMRecord::GetAndroidId(), "") << noId;
    }
    Journal::SetAnswer(androidIdKey, "a1b2c3");
    EXPECT_EQ(QMRecord::GetAndroidId(), "a1b2c3");
    Platform::JavaBridge::FailNext(Platform::BridgeHostClasses::kSecureSettings, "getString");
    EXPECT_EQ(QMRecord::GetAndroidId(), "");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(QMRecord::kAndroidIdFailed), std::string::npos);

    EXPECT_EQ(QMRecord::GetGAID(), ""); // a null info
    Journal::SetAnswer(Platform::BridgeHostClasses::kAdvertisingIdAnswer, "");
    EXPECT_EQ(QMRecord::GetGAID(), "");
    Journal::SetAnswer(Platform::BridgeHostClasses::kAdvertisingIdAnswer, "gaid-1");
    EXPECT_EQ(QMRecord::GetGAID(), "gaid-1");
    Platform::JavaBridge::FailNext(Platform::BridgeHostClasses::kAdvertisingIdClient, "getAdvertisingIdInfo");
    EXPECT_EQ(QMRecord::GetGAID(), "");
    EXPECT_NE(lines.back().find(QMRecord::kGaidFailed), std::string::npos);

    Journal::SetAnswer(Platform::BridgeHostClasses::kImeiAnswer, "PERMISSION_REQUIRED");
    EXPECT_EQ(QMRecord::GetIMEI(), "PERMISSION_REQUIRED"); // markers pass unchanged
    Platform::JavaBridge::FailNext(Platform::BridgeHostClasses::kImeiHelper, "getIMEI");
    EXPECT_EQ(QMRecord::GetIMEI(), "");
    EXPECT_NE(lines.back().find(QMRecord::kImeiFailed), std::string::npos);

    EXPECT_EQ(QMRecord::GetOAID(), ""); // no helper yet
    Platform::Permission::SetGranted(QMRecord::PHONE_STATE_PERMISSION, true);
    QMRecord::Instance().Init();
    EXPECT_EQ(QMRecord::GetOAID(), ""); // the helper answers null
    Journal::SetAnswer(Platform::BridgeHostClasses::kOaidAnswer, "oaid-1");
    EXPECT_EQ(QMRecord::GetOAID(), "oaid-1");
    Platform::JavaBridge::FailNext(Platform::BridgeHostClasses::kOaidWrapper, "getOAID");
    EXPECT_THROW(QMRecord::GetOAID(), Platform::JavaException);

    Platform::SystemInfo::SetHostAddresses({"fe80::1", "10.0.0.5", "192.168.1.2"});
    EXPECT_EQ(QMRecord::GetIp(), "10.0.0.5");
    Platform::SystemInfo::SetHostAddresses({"::1", "fe80::2"}); // IPv6 only
    EXPECT_EQ(QMRecord::GetIp(), "");

    StartEngine(P::IPhonePlayer); // off Android: no Java calls
    Journal::Clear();
    EXPECT_EQ(QMRecord::GetAndroidId(), "");
    EXPECT_EQ(QMRecord::GetGAID(), "");
    EXPECT_EQ(QMRecord::GetIMEI(), "");
    for (const auto& e : Journal::Entries())
        EXPECT_NE(e.facility, Platform::JavaBridge::kJournalFacility) << e.call;
    EXPECT_EQ(Platform::JavaBridge::TotalOpenHandles(), 1); // the OAID helper, kept for the process
}

TEST_F(QMRecordTest, ConversionDataSetsTheSourceAndInstallTime) {
    EXPECT_EQ(QMRecord::GetATTState(), std::nullopt);
    QMRecord& record = QMRecord::Instance();
    record.attState = 3;
    EXPECT_EQ(QMRecord::GetATTState(), "3");
    EXPECT_EQ(record.installTime(), 0);
    record.onConversionDataSuccess(R"({"media_source":"adnet","install_time":"2024-01-31 09:05:07.123"})");
    EXPECT_EQ(record.source(), "adnet");
    EXPECT_EQ(record.installTime(), 1706691907);
    record.onConversionDataSuccess(R"({"media_source":null,"install_time":"yesterday"})");
    EXPECT_EQ(record.GetSource(), "adnet"); // kept
    EXPECT_EQ(record.installTime(), 1706691907);
    PlayerPrefs::SetString(QMRecord::kInstallTimeKey, "soon");
    EXPECT_EQ(record.installTime(), 0);
}

} // namespace
