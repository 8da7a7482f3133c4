// The patch screen: languages, sizes, progress, and each dialog as the player meets it (buttons clicked through
// the facade's widgets).
#include <gtest/gtest.h>

#include "client/shell/data/LData.h"
#include "client/shell/tests/CodeTestSupport.h"
#include "framework/core/await/WaitForTrigger.h"
#include "framework/core/await/WaitForYesOrNo.h"
#include "platform/engine/Application.h"
#include "platform/testing/NamedCase.h"

namespace Vorex::Shell::Testing {
namespace {

using Framework::Hotfix::HotfixError;
using Framework::Hotfix::HotfixStep;
using Framework::Hotfix::HotfixTips;
using C = TarselHotfixController;

class PatchScreenTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Platform::EngineOptions options;
        options.app.persistentDataPath = m_dir.Path();
        m_engine = std::make_unique<Platform::Engine>(options);
        m_lines.Install();
        m_screen = MakePatchScreen(false);
    }
    void TearDown() override {
        m_screen = {};
        m_engine.reset();
        ShellTest::TearDown();
    }
    void Frames(int count = 2) {
        for (int i = 0; i < count; ++i)
            m_engine->Step(0.02f);
    }
    static void Click(const std::shared_ptr<Tarsel::UI::CButton>& button) { button->onClick().Invoke(); }
    // The controller's click handlers, as Start wires them. The buttons are among the widgets the controller keeps,
    // so the handlers hold it weakly: a strong hold would be a cycle that outlives the engine.
    void WireButtons() {
        std::weak_ptr<TarselHotfixController> weak = m_screen.controller;
        m_screen.red->onClick().AddListener([weak] {
            if (auto c = weak.lock())
                c->OnClick_btnRed();
        });
        m_screen.green->onClick().AddListener([weak] {
            if (auto c = weak.lock())
                c->OnClick_btnGreen();
        });
    }

    Vorex::Testing::TempFolder m_dir;
    std::unique_ptr<Platform::Engine> m_engine;
    LogLines m_lines;
    PatchScreen m_screen;
};

TEST(PatchScreenTextsTest, FourTablesOfTheSameThirtyFourKeys) {
    for (const auto* table : {&C::lang_en(), &C::lang_zhtw(), &C::lang_thai(), &C::lang_vi()}) {
        EXPECT_EQ(table->size(), 34u);
        for (const auto& [key, text] : C::lang_en())
            EXPECT_TRUE(table->count(key)) << key;
    }
    EXPECT_EQ(C::lang_en().at(C::kUpdating), "Updating... {0} of {1}");
    EXPECT_EQ(C::lang_thai().at(C::kPlay), "เริ่มเกม");
    EXPECT_EQ(C::lang_vi().at(C::kSkip), "Bỏ qua");
    EXPECT_EQ(C::lang_zhtw().at(C::kInitializing), "正在初始化...");
}

TEST(PatchScreenSizeTest, SizeTexts) {
    EXPECT_EQ(C::GetSize(0), "0Byte");
    EXPECT_EQ(C::GetSize(1023), "1023Byte");
    EXPECT_EQ(C::GetSize(1024), "1.00KB");
    EXPECT_EQ(C::GetSize(1536), "1.50KB");
    EXPECT_EQ(C::GetSize(1048575), "1024.00KB");
    EXPECT_EQ(C::GetSize(1048576), "1.00MB");
    EXPECT_EQ(C::GetSize(5 * 1048576 + 524288), "5.50MB");
}

TEST_F(PatchScreenTest, FirstLaunchFollowsTheDeviceThenTheStoredLanguage) {
    Platform::Application::SetSystemLanguage(Platform::SystemLanguage::Thai);
    EXPECT_EQ(m_screen.controller->GetDeviceLanguage(), Language::thai);
    EXPECT_EQ(m_screen.controller->gettext(C::kPlay), "เริ่มเกม");
    // Next launch: the first-launch key is there and no "Language" was stored.
    EXPECT_EQ(m_screen.controller->GetDeviceLanguage(), Language::en);
    EXPECT_EQ(m_screen.controller->gettext(C::kPlay), "Play Now");
    LData::Save<std::int32_t>(C::kLanguageKey, static_cast<std::int32_t>(Language::vi));
    EXPECT_EQ(m_screen.controller->GetDeviceLanguage(), Language::vi);
    EXPECT_EQ(m_screen.controller->gettext("not a key"), std::nullopt);
}

TEST_F(PatchScreenTest, SimplifiedChineseDevicesGetEnglish) {
    for (auto [system, expected] : {std::pair{Platform::SystemLanguage::ChineseSimplified, Language::en},
                                    std::pair{Platform::SystemLanguage::ChineseTraditional, Language::zhtw},
                                    std::pair{Platform::SystemLanguage::Vietnamese, Language::vi}}) {
        LData::Remove(C::kFirstLaunchKey);
        Platform::Application::SetSystemLanguage(system);
        EXPECT_EQ(m_screen.controller->GetDeviceLanguage(), expected);
    }
}

TEST_F(PatchScreenTest, ProgressTextsRoundUpAndKeepTheirUnits) {
    auto& c = *m_screen.controller;
    c.OnProcess(HotfixStep::Patch, 1, 3);
    EXPECT_EQ(m_screen.state->GetText(), "Unpacking files (1/3) - No network usage");
    EXPECT_EQ(m_screen.progress->GetText(), "34%");
    EXPECT_FLOAT_EQ(m_screen.bar->value(), 1.0f / 3);
    c.OnProcess(HotfixStep::Download, 1048576, 2097152);
    EXPECT_EQ(m_screen.state->GetText(), "Updating... 1.00MB of 2.00MB");
    EXPECT_EQ(m_screen.progress->GetText(), "50%");
    c.OnProcess(HotfixStep::Unzip, 512, 2048);
    EXPECT_EQ(m_screen.state->GetText(), "Unpacking files (512Byte/2.00KB) - No network usage");
    // A total of 0 has no fraction: bar and per cent stay, the state line still follows the step.
    c.OnProcess(HotfixStep::RequestPatchData, 0, 0);
    EXPECT_EQ(m_screen.state->GetText(), "Synchronizing with server");
    EXPECT_EQ(m_screen.progress->GetText(), "25%");
    EXPECT_FLOAT_EQ(m_screen.bar->value(), 0.25f);
    c.OnProcess(HotfixStep::Report, 3, 3);
    EXPECT_EQ(m_screen.state->GetText(), "Synchronizing with server");
    EXPECT_EQ(m_screen.progress->GetText(), "100%");
}

TEST_F(PatchScreenTest, ForcedDownloadAsksOnlyOnMobileData) {
    WireButtons();
    auto onWifi = std::make_shared<Core::WaitForTrigger>();
    m_screen.controller->OnConfirm(HotfixTips::ForceDownload, onWifi, std::any(std::int64_t{1024}));
    EXPECT_FALSE(onWifi->KeepWaiting());
    EXPECT_FALSE(m_screen.TipShown());

    Platform::Application::SetInternetReachability(Platform::NetworkReachability::ReachableViaCarrierDataNetwork);
    auto onCarrier = std::make_shared<Core::WaitForTrigger>();
    m_screen.controller->OnConfirm(HotfixTips::ForceDownload, onCarrier, std::any(std::int64_t{1048576}));
    ASSERT_TRUE(m_screen.TipShown());
    EXPECT_EQ(m_screen.title->GetText(), "Game Update");
    EXPECT_EQ(m_screen.content->GetText(), "Using mobile data. Confirm download of 1.00MB?");
    EXPECT_EQ(m_screen.redLabel->GetText(), "Continue");
    EXPECT_FALSE(m_screen.GreenShown());
    Frames();
    EXPECT_TRUE(onCarrier->KeepWaiting());
    Click(m_screen.red);
    Frames();
    EXPECT_FALSE(onCarrier->KeepWaiting());
    EXPECT_FALSE(m_screen.TipShown());
}

TEST_F(PatchScreenTest, APressedTwiceAnswersOnce) {
    WireButtons();
    auto answer = std::make_shared<Core::WaitForYesOrNo>();
    m_screen.controller->OnChoice(HotfixTips::RecommendDownload, answer, std::any(std::int64_t{2048}));
    EXPECT_EQ(m_screen.content->GetText(), "New version available. Download 2.00KB now?");
    EXPECT_EQ(m_screen.redLabel->GetText(), "Update");
    EXPECT_EQ(m_screen.greenLabel->GetText(), "Skip");
    EXPECT_TRUE(m_screen.GreenShown());
    Click(m_screen.green);
    Click(m_screen.red);
    Frames();
    EXPECT_FALSE(answer->KeepWaiting());
    EXPECT_FALSE(answer->IsYes());
}

TEST_F(PatchScreenTest, ATipWithoutADialogIsAnsweredAsTheServiceWould) {
    auto choice = std::make_shared<Core::WaitForYesOrNo>();
    m_screen.controller->OnChoice(HotfixTips::AppStoreDownload, choice, std::any(std::int64_t{0}));
    EXPECT_FALSE(choice->KeepWaiting());
    EXPECT_TRUE(choice->IsYes());
    auto confirm = std::make_shared<Core::WaitForTrigger>();
    m_screen.controller->OnConfirm(HotfixTips::PreDownload, confirm, std::any(std::int64_t{0}));
    EXPECT_FALSE(confirm->KeepWaiting());
    EXPECT_FALSE(m_screen.TipShown());
    EXPECT_EQ(std::count_if(m_lines.normal.begin(), m_lines.normal.end(),
                            [](const auto& l) { return l.find(C::kNoDialogForTip) != std::string::npos; }),
              2);
}

struct ErrorDialog : Vorex::Testing::NamedCase {
    HotfixError error;
    bool choice;
    const char* content;
};

const ErrorDialog kErrorDialogs[] = {
    {{"NetError"}, HotfixError::NetError, false, "Connection failed. Check your internet connection"},
    {{"InitError"}, HotfixError::InitError, false, "Update check failed. Retry or contact support"},
    {{"ServerError"}, HotfixError::ServerError, false, "Server data anomaly detected. Contact support or retry"},
    {{"HardDiskFull"}, HotfixError::HardDiskFull, false, "Insufficient storage. Free up 3.00KB space to continue"},
    {{"DownloadError"}, HotfixError::DownloadError, false, "Download corrupted. Retry or contact support"},
    {{"UnzipError"}, HotfixError::UnzipError, false, "File extraction error. Retry with Wi-Fi"},
    {{"NotFound"}, HotfixError::HttpStatusCode404Error, false, "Data retrieval failed. Contact support"},
    {{"NoResVersionData"}, HotfixError::NoResVersionData, false, "Initialization failed. Please restart the game"},
    {{"OtherConfirm"}, HotfixError::CheckFail, false, "Update error (Code:500). Contact support or retry"},
    {{"ChoiceDownload"}, HotfixError::DownloadError, true, "Download corrupted. Retry or contact support"},
    {{"ChoiceNotFound"}, HotfixError::HttpStatusCode404Error, true, "Data retrieval failed. Contact support"},
    {{"ChoiceRepeated"},
     HotfixError::MulTimesSameException,
     true,
     "Update failed. Click Retry to validate files and restart"},
    {{"ChoiceOther"}, HotfixError::Exception, true, "Critical update error. Contact support immediately"},
};

class ErrorDialogTest : public PatchScreenTest, public ::testing::WithParamInterface<ErrorDialog> {};

TEST_P(ErrorDialogTest, ShowsItsTextAndAnswersWithTheButton) {
    WireButtons();
    const auto& row = GetParam();
    auto trigger = std::make_shared<Core::WaitForTrigger>();
    auto yesOrNo = std::make_shared<Core::WaitForYesOrNo>();
    if (row.choice)
        m_screen.controller->OnErrorChoice(row.error, yesOrNo, std::any(std::int64_t{3072}));
    else
        m_screen.controller->OnErrorConfirm(row.error, trigger, std::any(std::int64_t{3072}));
    EXPECT_EQ(m_screen.title->GetText(), "System Alert");
    EXPECT_EQ(m_screen.content->GetText(), row.content);
    EXPECT_EQ(m_screen.redLabel->GetText(), "Retry");
    EXPECT_EQ(m_screen.GreenShown(), row.choice);
    Click(m_screen.red);
    Frames();
    if (row.choice) {
        EXPECT_FALSE(yesOrNo->KeepWaiting());
        EXPECT_TRUE(yesOrNo->IsYes());
    } else {
        EXPECT_FALSE(trigger->KeepWaiting());
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, ErrorDialogTest, ::testing::ValuesIn(kErrorDialogs), Vorex::Testing::CaseName{});

} // namespace
} // namespace Vorex::Shell::Testing
