// The native SDK bridge: the message form both ways, dispatch through the implementation's table, the choice of
// implementation, the push start-up on the recording push SDK, and the product price texts.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "client/shell/VersionAOT.h"
#include "client/shell/data/LData.h"
#include "client/shell/native/NativeHelper.h"
#include "client/shell/sdk/SDKHelper.h"
#include "client/shell/tests/ShellTestSupport.h"
#include "client/shell/tests/TextRuleOracles.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/Permission.h"
#include "platform/engine/Engine.h"
#include "platform/journal/Journal.h"
#include "platform/sdk/PushMessaging.h"
#include "platform/testing/SmallStack.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/WaitUntil.h"

namespace {

using namespace Tarsel::SDK;
using Platform::Journal;
using Vorex::Shell::Log;

class SDKBridgeTest : public Vorex::Shell::Testing::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Platform::JavaBridge::ResetForTests();
        Journal::Reset();
        Platform::EngineOptions options;
        options.app.persistentDataPath = folder.Path();
        engine = std::make_unique<Platform::Engine>(options);
        // The push continuations log from pool workers.
        Log::logHandler = [this](const std::string& line) { Add(line); };
        Log::errorHandler = [this](const std::string& line) { Add(line); };
        Log::NoColor = true;
    }
    void TearDown() override {
        EXPECT_TRUE(Vorex::Testing::WaitUntil([] { return Platform::PushMessaging::Pending() == 0; }));
        engine.reset();
        ShellTest::TearDown();
        Platform::JavaBridge::ResetForTests();
        Journal::Reset();
    }
    void Add(const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex);
        return lines;
    }
    bool Logged(const std::string& text) {
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    static std::vector<Platform::JournalEntry> Sent() {
        return Journal::Find(Platform::JavaBridge::kJournalFacility,
                             std::string(Vorex::Shell::NativeHelper::NATIVE_CLASS) + "._toNative");
    }

    Vorex::Testing::TempFolder folder;
    std::unique_ptr<Platform::Engine> engine;
    std::mutex mutex;
    std::vector<std::string> lines; // under mutex
};

TEST_F(SDKBridgeTest, OutgoingMessagesAreIndentedJson) {
    EXPECT_EQ(SDKMessage("Init", std::string()).ToJson(), "{\n  \"MethodName\": \"Init\"\n}");
    EXPECT_EQ(SDKMessage("Init", std::nullopt).ToJson(), "{\n  \"MethodName\": \"Init\"\n}");
    EXPECT_EQ(SDKMessage("Pay", std::string("{\"id\":3}")).ToJson(),
              "{\n  \"MethodName\": \"Pay\",\n  \"MethodArgs\": \"{\\\"id\\\":3}\"\n}");
    EXPECT_EQ(SDKMessage("", std::string("x")).ToJson(), std::nullopt);
    EXPECT_EQ(SDKMessage::WithObject("Buy", std::vector<int>{1, 2}).MethodArgs, "[1,2]");

    SDKHelper::ToNative(SDKMessage("Login", std::string("a")));
    SDKHelper::ToNative(SDKMessage("", std::string("a"))); // a null text
    SDKHelper::ToNative(std::optional<std::string>("raw"));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].args, std::vector<std::string>{*SDKMessage("Login", std::string("a")).ToJson()});
    EXPECT_EQ(sent[1].args, std::vector<std::string>{"null"});
    EXPECT_EQ(sent[2].args, std::vector<std::string>{"raw"});
}

std::string Message(const std::string& name) {
    std::ifstream in(std::string(VOREX_SDK_MESSAGES) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(SDKBridgeTest, IncomingMessagesFromTheirFixtures) {
    EXPECT_EQ(SDKMessage::FromJson(Message("object-args.json")).MethodArgs, R"({"w":1080,"h":2400})");
    EXPECT_EQ(SDKMessage::FromJson(Message("text-args.json")).MethodArgs, "ok");
    EXPECT_THROW(SDKMessage::FromJson(Message("not-an-object.json")), std::invalid_argument);
}

TEST_F(SDKBridgeTest, IncomingMessagesTakeAnyJsonValue) {
    const SDKMessage inner = SDKMessage::FromJson(R"({"MethodName":"OnScreenSizeChanged","MethodArgs":{"w":1080}})");
    EXPECT_EQ(inner.MethodName, "OnScreenSizeChanged");
    EXPECT_EQ(inner.MethodArgs, R"({"w":1080})");
    EXPECT_EQ(SDKMessage::FromJson(R"({"MethodName":"A","MethodArgs":"text"})").MethodArgs, "text");
    EXPECT_EQ(SDKMessage::FromJson(R"({"MethodName":"A","MethodArgs":12})").MethodArgs, "12");
    EXPECT_EQ(SDKMessage::FromJson(R"({"MethodName":"A"})").MethodArgs, std::nullopt);
    EXPECT_THROW(SDKMessage::FromJson("[1,2]"), std::invalid_argument);
    EXPECT_THROW(SDKMessage::FromJson("not json"), std::invalid_argument);
}

TEST_F(SDKBridgeTest, DispatchReachesOnlyTheTableAndOnlyOneTextOperations) {
    Vorex::Shell::VersionAOT::SDK_CATY = "none";
    SDKHelper::Init();
    auto* none = dynamic_cast<NoneSDK*>(SDKManager::Sdk());
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isInited); // Init(null) at start
    ISDK* first = SDKManager::Sdk();
    SDKHelper::Init(); // changes nothing
    EXPECT_EQ(SDKManager::Sdk(), first);

    std::vector<std::pair<std::string, std::string>> events;
    SDKHelper::OnEntityFastCallString = [&](const std::string& e, const std::string& a) { events.emplace_back(e, a); };
    SDKHelper::ToVanto(SDKMessage::FromJson(R"({"MethodName":"OnScreenSizeChanged","MethodArgs":{"w":1080}})"));
    EXPECT_EQ(events, (std::vector<std::pair<std::string, std::string>>{{"EventScreenSizeChanged", R"({"w":1080})"}}));

    EXPECT_NO_THROW(SDKHelper::ToVanto(SDKMessage("Quit", std::nullopt))); // not in the table: nothing
    EXPECT_NO_THROW(SDKHelper::ToVanto(SDKMessage("", std::nullopt)));
    EXPECT_THROW(SDKHelper::ToVanto(SDKMessage("SDKTrackEvent", std::string("x"))), std::invalid_argument);
    EXPECT_FALSE(SDKManager::Call("ToVantoTest").has_value());
    EXPECT_FALSE(SDKManager::Call("Missing").has_value());

    // A listener of the game code hears every incoming message; removed, it hears no more.
    int heard = 0;
    const int id = SDKHelper::RegistOnMessage([&](const SDKMessage&) { ++heard; });
    SDKHelper::ToVanto(SDKMessage("ToVantoTest", std::nullopt));
    SDKHelper::UnregistOnMessage(id);
    SDKHelper::ToVanto(SDKMessage("ToVantoTest", std::nullopt));
    EXPECT_EQ(heard, 1);
}

TEST_F(SDKBridgeTest, TrackedEventsReachTheLogHandlerOnlyWithAName) {
    Vorex::Shell::VersionAOT::SDK_CATY = "none";
    SDKHelper::Init();
    std::vector<std::string> told;
    SDKManager::logHandler = [&](const std::string& name, const EventArgs& args) {
        told.push_back(name + ":" + std::to_string(args.size()));
    };
    const EventArgs args{{"level", "3"}};
    SDKManager::Maidian("", &args);
    SDKManager::Maidian("LevelUp", &args);
    SDKManager::Maidian("Open", nullptr);
    SDKManager::MaidianAD("Ad", &args); // not told
    EXPECT_EQ(told, (std::vector<std::string>{"LevelUp:1", "Open:0"}));
}

TEST_F(SDKBridgeTest, TheBuildsKindChoosesTheImplementation) {
    EXPECT_NE(dynamic_cast<QMVDSDK*>(SDKManager::GetSDK("QMVD").get()), nullptr);
    EXPECT_NE(dynamic_cast<NoneSDK*>(SDKManager::GetSDK("qmvd").get()), nullptr);
    EXPECT_NE(dynamic_cast<NoneSDK*>(SDKManager::GetSDK("").get()), nullptr);
    EXPECT_EQ(Vorex::Shell::VersionAOT::SDK_CATY, "QMVD");
}

TEST_F(SDKBridgeTest, PushStartUpAsksOnceAndNeverLogsTheToken) {
    Platform::PushMessaging::SetToken("secret-push-token-123");
    SDKHelper::Init();
    ASSERT_NE(dynamic_cast<QMVDSDK*>(SDKManager::Sdk()), nullptr);
    ASSERT_TRUE(Vorex::Testing::WaitUntil([&] { return Logged(QMVDSDK::kGetTokenResult); }));
    EXPECT_EQ(Journal::Count(Platform::Permission::kJournalFacility, Platform::Permission::kRequestCall), 1u);
    EXPECT_TRUE(Vorex::Shell::LData::Get<bool>(QMVDSDK::kRequestedKey, false));
    EXPECT_TRUE(Logged(QMVDSDK::kDeleteTokenStart));
    EXPECT_TRUE(Logged(QMVDSDK::kGetTokenStart));
    EXPECT_TRUE(Logged(std::string(QMVDSDK::kGetTokenResult) + QMVDSDK::kTokenReceived));
    EXPECT_FALSE(Logged("secret-push-token-123"));
    const std::vector<std::string> order = {"CheckAndFixDependenciesAsync", "SubscribeTokenReceived",
                                            "SubscribeMessageReceived", "DeleteTokenAsync", "GetTokenAsync"};
    std::vector<std::string> calls;
    for (const auto& e : Journal::Entries())
        if (e.facility == Platform::PushMessaging::kJournalFacility)
            calls.push_back(e.call);
    EXPECT_EQ(calls, order);

    // The next start of the installation asks no more, whatever the answer was.
    ASSERT_TRUE(Vorex::Testing::WaitUntil([] { return Platform::PushMessaging::Pending() == 0; }));
    QMVDSDK again;
    again.Init(std::nullopt);
    EXPECT_EQ(Journal::Count(Platform::Permission::kJournalFacility, Platform::Permission::kRequestCall), 1u);
}

TEST_F(SDKBridgeTest, PushStartUpStopsOnAFailedCheckAndAGrantedPermissionIsNotAsked) {
    Platform::Permission::SetGranted(QMVDSDK::kPostNotifications, true);
    Platform::PushMessaging::SetDependencyStatus("UnavailableMissing");
    QMVDSDK sdk;
    sdk.Init(std::nullopt);
    ASSERT_TRUE(Vorex::Testing::WaitUntil([&] { return Logged(QMVDSDK::kCheckFailed); }));
    EXPECT_TRUE(Logged(std::string(QMVDSDK::kCheckFailed) + "UnavailableMissing"));
    EXPECT_EQ(Journal::Count(Platform::Permission::kJournalFacility, Platform::Permission::kRequestCall), 0u);
    EXPECT_TRUE(Vorex::Shell::LData::Get<bool>(QMVDSDK::kRequestedKey, false));
    ASSERT_TRUE(Vorex::Testing::WaitUntil([] { return Platform::PushMessaging::Pending() == 0; }));
    EXPECT_EQ(Journal::Count(Platform::PushMessaging::kJournalFacility, "DeleteTokenAsync"), 0u);

    // A failed token request ends quietly.
    Platform::PushMessaging::SetDependencyStatus(Platform::PushMessaging::kAvailable);
    Platform::PushMessaging::SetTokenFails(true);
    sdk.Init(std::nullopt);
    ASSERT_TRUE(Vorex::Testing::WaitUntil([&] {
        return Journal::Count(Platform::PushMessaging::kJournalFacility, "GetTokenAsync") == 1 &&
               Platform::PushMessaging::Pending() == 0;
    }));
    EXPECT_FALSE(Logged(QMVDSDK::kGetTokenResult));
}

TEST_F(SDKBridgeTest, SymbolPrice) {
    TarselProduct product;
    product.SetSymbolPrice("HK$38.00");
    EXPECT_EQ(product.symbol, "HK$");
    EXPECT_EQ(product.price, "38.00");
    product.SetSymbolPrice("12,99 \xe2\x82\xac");
    EXPECT_EQ(product.symbol, ",");
    EXPECT_EQ(product.price, "12");
    product.SetSymbolPrice("free");
    EXPECT_EQ(product.price, "");
    product.SetSymbolPrice("$", "4.99");
    EXPECT_EQ(product.symbolPrice, "$4.99");
}

TEST_F(SDKBridgeTest, SymbolPriceKeepsItsPatternsSplit) {
    // The searches the split was written as: every result of them stays.
    const char* cases[] = {"",
                           "$",
                           "4.99",
                           "$4.99",
                           "4.99$",
                           "US$ 1,234.56",
                           "..",
                           "a.b.c",
                           "\n1\n2\n",
                           "1 2 3",
                           "\xef\xbc\x91.5",
                           "\xe2\x82\xac"
                           "9"};
    for (const char* c : cases) {
        const std::string text = c;
        TarselProduct product;
        product.SetSymbolPrice(text);
        const auto split = Vorex::Shell::Testing::SymbolPriceAsWritten(text);
        EXPECT_EQ(product.symbol, split.symbol) << '"' << text << '"';
        EXPECT_EQ(product.price, split.price) << '"' << text << '"';
        EXPECT_EQ(product.symbolPrice, text);
    }
}

TEST_F(SDKBridgeTest, LongPriceTextsSplitOnASmallStack) {
    const std::string megabyte(1 << 20, '9');
    Vorex::Testing::RunOnSmallStack([&] {
        TarselProduct product;
        product.SetSymbolPrice(megabyte + "$");
        EXPECT_EQ(product.price.size(), megabyte.size());
        EXPECT_EQ(product.symbol, "$");
        product.SetSymbolPrice(std::string(1 << 20, '$') + "1");
        EXPECT_EQ(product.symbol.size(), std::size_t{1} << 20);
        EXPECT_EQ(product.price, "1");
    });
}

} // namespace
