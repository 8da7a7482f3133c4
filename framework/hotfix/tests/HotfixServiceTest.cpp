// The update pipeline end to end against the content server: a scripted player answers the callbacks, frames
// drive the web requests and the dialogs. With nothing recorded, the finishing, unpack and patch steps have nothing to
// do.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/await/WaitForTrigger.h"
#include "framework/core/await/WaitForYesOrNo.h"
#include "framework/core/crypto/MD5Util.h"
#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/prefs/VorexPlayerPrefs.h"
#include "framework/core/prefs/VorexPlayerPrefsKeyDefine.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/record/HFPatchInfoFB_generated.h"
#include "framework/hotfix/service/HotfixService.h"
#include "framework/hotfix/steps/HotFixCheck.h"
#include "framework/hotfix/steps/HotFixDownload.h"
#include "framework/hotfix/steps/HotFixRequestPatchData.h"
#include "framework/hotfix/tests/HotfixFixture.h"
#include "framework/hotfix/version/ResVersionData.h"
#include "framework/http/service/HttpDownloadService.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/journal/Journal.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Files.h"
#include "platform/testing/WaitUntil.h"
#include "tools/content-server/ContentServer.h"

namespace {

using namespace Vorex::Framework::Hotfix;
using Keys = Vorex::Core::VorexPlayerPrefsKeyDefine;
using Vorex::Tools::ContentServer;
using Vorex::Tools::HandlerReply;
using Vorex::Tools::HandlerRequest;

// A document that names no target.
std::string Document(const std::string& next) {
    if (next.empty())
        return R"({"Channel":"ch"})";
    // A store offer names a target without an archive to fetch.
    return R"({"AppRecommendPatchConfigData":{"Type":4,"TargetVersion":")" + next + R"(","AppStoreUrl":""}})";
}

// The player: records every callback; answers choices from a list (yes when it runs out) and holds error
// dialogs open when asked to, so a test can look at the first one.
class ScriptedService : public HotfixService {
public:
    // The error is recorded before the wait is released. With `holdErrors` set the wait is never
    // triggered, so the pipeline stays at this dialog and `errors` keeps just what led up to it.
    void OnErrorConfirm(HotfixError error, std::shared_ptr<Vorex::Core::WaitForTrigger> wait, std::any) override {
        errors.push_back(error);
        if (!holdErrors)
            wait->Trigger();
    }
    // A choice is answered even when `holdErrors` is set. It goes into both lists, so `choices`
    // tells which of the `errors` were offered as a yes-or-no question.
    void OnErrorChoice(HotfixError error, std::shared_ptr<Vorex::Core::WaitForYesOrNo> wait, std::any) override {
        errors.push_back(error);
        choices.push_back(error);
        const bool yes = answers.empty() || answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        wait->YesOrNo(yes);
    }
    void OnFinish() override { ++finished; }
    void OnChoice(HotfixTips tips, std::shared_ptr<Vorex::Core::WaitForYesOrNo> wait, std::any param) override {
        // The cast throws unless the pipeline passes the byte count as exactly `std::int64_t`.
        asked.push_back({tips, std::any_cast<std::int64_t>(param)});
        const bool yes = tipAnswers.empty() || tipAnswers.front();
        if (!tipAnswers.empty())
            tipAnswers.erase(tipAnswers.begin());
        wait->YesOrNo(yes);
    }
    void OnConfirm(HotfixTips tips, std::shared_ptr<Vorex::Core::WaitForTrigger> wait, std::any param) override {
        asked.push_back({tips, std::any_cast<std::int64_t>(param)});
        // Counts down per confirmation and leaves the wait open once nothing is left. With 2, the
        // first two questions are confirmed and the third is recorded but held; further ones stay
        // held because the counter goes on below zero.
        if (confirmsLeft-- > 0)
            wait->Trigger();
    }

    // Each question with its byte count.
    std::vector<std::pair<HotfixTips, std::int64_t>> asked;
    std::vector<bool> tipAnswers;
    // Large enough that a test which does not set it has every confirmation accepted.
    int confirmsLeft = 1000;
    std::vector<HotfixError> errors;
    std::vector<HotfixError> choices;
    std::vector<bool> answers;
    bool holdErrors = false;
    // A counter and not a flag, so that finishing twice would show.
    int finished = 0;
};

class HotfixServiceTest : public Vorex::Testing::HotfixFixture {
protected:
    // Skips the direct base's SetUp on purpose: that one would build and start the package before
    // the configuration is in it. The server must be running first, because Launch writes its port
    // into that configuration.
    void SetUp() override {
        FileSystemFixture::SetUp();
        m_server = std::make_unique<ContentServer>(Vorex::Tools::ContentServerOptions{.root = m_dir.Path()});
        ASSERT_TRUE(m_server->Start());
        Launch(R"("openHotfix":true)");
    }
    // Taken down from the user to the used: the service, then the engine that drives it, then the
    // server that answers its requests.
    void TearDown() override {
        m_service.reset();
        m_engine.reset();
        m_server.reset();
        HotfixFixture::TearDown();
    }
    // A new process with the built-in configuration holding `members` and the server's address.
    void Launch(const std::string& members) {
        // The old service and engine go before the process state is reset, and the package is
        // built before StartEngine sets the packages up. `members` is bare JSON text, without
        // braces or a trailing comma. The server is not restarted, so its handlers and its list of
        // requests carry over from one launch to the next.
        m_service.reset();
        m_engine.reset();
        NewProcess();
        m_package.files = {
            {HotfixLocalConfigHelper::LocalConfigPath(),
             Vorex::Testing::ToBytes(R"({"serverUrls":["http://127.0.0.1:)" + std::to_string(m_server->Port()) +
                                     R"(/res"],"channelId":"ch","ver":"1.0.0",)" + members + "}")}};
        BuildPackage(m_package);
        m_engine = StartEngine();
        m_service = std::make_unique<ScriptedService>();
    }
    // "ch" is the channel that Launch configures, so version 1.0.0 is looked up at
    // `/res/ch/1.0.0/1.0.0.json`. The handler holds its own copy of the reply. To give a version
    // another document, tests remove the old handler first.
    void Serve(const std::string& version, HandlerReply reply) {
        m_server->AddHandler("GET", "/res/ch/" + version + "/" + version + ".json",
                             [reply](const HandlerRequest&) { return reply; });
    }
    // Runs frames until the condition holds.
    bool RunUntil(const std::function<bool()>& condition) {
        // Requests and dialogs advance only while frames run, so each poll of the condition drives
        // one frame of 0.02 s.
        return Vorex::Testing::WaitUntil(condition, Vorex::Testing::kWaitDeadline,
                                         [this] { m_engine->RunFrames(1, 0.02f); });
    }

    std::unique_ptr<ContentServer> m_server;
    std::unique_ptr<Platform::Engine> m_engine;
    std::unique_ptr<ScriptedService> m_service;
};

TEST_F(HotfixServiceTest, ClosedUpdateFinishesAtOnce) {
    Launch(R"("openHotfix":false)");
    const auto wait = m_service->Execute();
    // No frame has run since Execute, so a closed update must be complete by the time the call
    // returns, without a single request.
    EXPECT_FALSE(wait->KeepWaiting());
    EXPECT_EQ(m_service->finished, 1);
    EXPECT_TRUE(HotfixService::HasLaunchedGame());
    // The flag is kept in the player preferences as well as in the service, so it is checked in
    // both places.
    EXPECT_EQ(Vorex::Core::VorexPlayerPrefs::GetInt(Keys::VOREX_HOTFIX_HAS_LAUNCHED_GAME_KEY, 0), 1);
    EXPECT_TRUE(m_server->Requests().empty());
}

TEST_F(HotfixServiceTest, WalksTheDocumentChainToTheLastTarget) {
    // The option is set because Document writes its store offers with an empty AppStoreUrl.
    Launch(R"("openHotfix":true,"ignoreEmptyAppStoreUrl":true)");
    Serve("1.0.0", {.body = Document("1.0.1"), .headers = {{"Date", "Tue, 01 Dec 2026 10:00:00 GMT"}, {"Age", "30"}}});
    Serve("1.0.1", {.body = Document("1.0.2")});
    Serve("1.0.2", {.body = Document("")});
    std::vector<std::size_t> heard;
    m_service->RegistOnRequestPatchData([&](std::vector<HFControlData> list) { heard.push_back(list.size()); });
    // A listener that throws does not stop the pipeline.
    m_service->RegistOnRequestPatchData([](std::vector<HFControlData>) { throw std::runtime_error("listener"); });

    const auto wait = m_service->Execute();
    ASSERT_TRUE(RunUntil([&] { return !wait->KeepWaiting(); }));
    EXPECT_EQ(m_service->finished, 1);
    EXPECT_TRUE(m_service->errors.empty());
    // Three documents are requested but two are kept: the last one names no target, so it ends the
    // walk and adds nothing to the list. Index 1 is the document of 1.0.1, whose target is 1.0.2.
    ASSERT_EQ(m_service->HFControlDataList().size(), 2u);
    EXPECT_EQ(m_service->HFControlDataList()[1].AppRecommendPatchConfigData.TargetVersion, "1.0.2");
    // The listener is called once with the complete list, not once per document.
    EXPECT_EQ(heard, std::vector<std::size_t>{2});
    EXPECT_EQ(m_server->Requests().size(), 3u);
}

TEST_F(HotfixServiceTest, AChainThatComesBackEndsWithAnInitError) {
    Serve("1.0.0", {.body = Document("1.0.1")});
    Serve("1.0.1", {.body = Document("1.0.0")});
    m_service->holdErrors = true;
    // The returned wait is dropped, since with the error dialog held open it would not complete.
    m_service->Execute();
    ASSERT_TRUE(RunUntil([&] { return !m_service->errors.empty(); }));
    EXPECT_EQ(m_service->errors, std::vector<HotfixError>{HotfixError::InitError});
    EXPECT_TRUE(
        m_log.HasContaining(Platform::LogLevel::Error, std::string(HotFixRequestPatchData::kChainRepeats) + "1.0.0"));
    // The repeat is noticed from the target's name, before 1.0.0 would be requested a second time.
    // Without that rule the two documents would send the walk round for ever.
    EXPECT_EQ(m_server->Requests().size(), 2u);
}

TEST_F(HotfixServiceTest, MissingDocumentIsQuietOrAChoice) {
    Serve("1.0.0", {.status = 404});
    // Declined: the update is skipped.
    m_service->answers = {false};
    auto wait = m_service->Execute();
    ASSERT_TRUE(RunUntil([&] { return !wait->KeepWaiting(); }));
    EXPECT_EQ(m_service->choices, std::vector<HotfixError>{HotfixError::HttpStatusCode404Error});
    EXPECT_EQ(m_service->finished, 1);

    // The 404 handler is still registered on the server, so only the configuration differs here.
    // The launch made a new player, whose counters and lists start out empty.
    Launch(R"("openHotfix":true,"ignoreInit404Error":true)");
    wait = m_service->Execute();
    ASSERT_TRUE(RunUntil([&] { return !wait->KeepWaiting(); }));
    EXPECT_TRUE(m_service->errors.empty());
    EXPECT_EQ(m_service->finished, 1);
}

TEST_F(HotfixServiceTest, AnUnfinishedPatchThatCannotAdvanceIsAnError) {
    // An earlier run left version 1.0.1 pending at sub-step None, which no step moves on from.
    {
        ResVersionData::InitHotfixLocalConfigSettingValue(nullptr);
        ASSERT_TRUE(ResVersionData::Load()); // the version data the record belongs to
        // The record is written by hand in the file format. Child objects are finished before the
        // table that refers to them, as FlatBuffers requires: first the entry, then the vector of
        // entries, then the root.
        flatbuffers::FlatBufferBuilder fbb;
        const auto entry = FB::CreateHFPatchProgressInfoFBDirect(fbb, "1.0.1", 0);
        const std::vector<flatbuffers::Offset<FB::HFPatchProgressInfoFB>> entries{entry};
        fbb.Finish(FB::CreateHFPatchInfoFBDirect(fbb, &entries));
        // Written after the launch and before Execute, so the run finds it as if an earlier
        // process had left it behind.
        Vorex::Testing::WriteFile(RecordPath(), std::span(fbb.GetBufferPointer(), fbb.GetSize()));
    }
    m_service->holdErrors = true;
    m_service->Execute();
    ASSERT_TRUE(RunUntil([&] { return !m_service->errors.empty(); }));
    EXPECT_EQ(m_service->errors, std::vector<HotfixError>{HotfixError::Exception});
    // The log names the version that is stuck, which the error type alone does not.
    EXPECT_TRUE(m_log.HasContaining(Platform::LogLevel::Error, std::string(HotfixService::kNoProgress) + "1.0.1"));
    EXPECT_TRUE(m_server->Requests().empty()); // it never got as far as the request
}

TEST_F(HotfixServiceTest, TheSameErrorInTheNextRunOffersACleanStart) {
    Serve("1.0.0", {.body = Document("1.0.1")});
    Serve("1.0.1", {.body = Document("1.0.0")});
    m_service->holdErrors = true;
    m_service->Execute();
    // By the time the dialog appears, the InitError has been saved. The next launch forgets
    // everything in memory but reads the record back.
    ASSERT_TRUE(RunUntil([&] { return !m_service->errors.empty(); }));

    Launch(R"("openHotfix":true)");
    m_service->answers = {true};
    m_service->Execute();
    // Saying yes leads to a request to quit, not to a finished update, so the test waits for the
    // engine and not for the wait object.
    ASSERT_TRUE(RunUntil([&] { return m_engine->IsQuitRequested(); }));
    // The chain fails just as before, but the recorded InitError turns it into
    // MulTimesSameException, which is asked as a choice and not shown as a plain confirmation.
    EXPECT_EQ(m_service->choices, std::vector<HotfixError>{HotfixError::MulTimesSameException});
    // The wish for a clean start is left in the preferences, where it outlives the process that is
    // about to quit.
    EXPECT_EQ(Vorex::Core::VorexPlayerPrefs::GetInt(Keys::CLEAR_OUTPACKAGE_FLAG, 0), 1);
    EXPECT_EQ(Platform::Journal::Count(Platform::Application::kJournalFacility, "Quit"), 1u);
    EXPECT_TRUE(m_engine->IsQuitRequested());
}

// Adds what the decision steps look at: patch entries backed by real archives of a chosen size, a
// game that has been launched before, and free space that a test can set.
class HotfixDecisionTest : public HotfixServiceTest {
protected:
    // A patch entry of `source` to `target` whose archive of `size` bytes the server holds, open from `openTime`.
    std::string PatchDocument(int type, const std::string& source, const std::string& target, int size,
                              const std::string& openTime = "") {
        // The fill letter depends on the last character of the target, so different targets get
        // different digests: '1' is 49, 49 % 26 = 23, giving 'x', while '2' gives 'y'. The target
        // must not be empty.
        const std::string bytes(static_cast<std::size_t>(size), static_cast<char>('a' + target.back() % 26));
        Vorex::Testing::WriteFile(m_dir / ("res/p/" + target + ".zip"), bytes);
        const std::string md5 = Vorex::MD5Util::GetMD5FromBytes(Vorex::Testing::ToBytes(bytes));
        return R"({"PatchConfigData":{"Type":)" + std::to_string(type) + R"(,"SourceVersion":")" + source +
               R"(","TargetVersion":")" + target + R"(","OpenTime":")" + openTime + R"(","PatchMd5":")" + md5 +
               R"(","PatchPath":"p/)" + target + R"(.zip","PatchSize":)" + std::to_string(size) + "}}";
    }
    void SetUp() override {
        HotfixServiceTest::SetUp();
        // Set after the base SetUp, because that starts a new process. Tests that call Launch
        // again repeat this call for the same reason.
        HotfixService::SetHasLaunchedGame(true);
        Vorex::Framework::DiskUtilsBridge::SetCheckAvailableSpaceBytes([this] { return m_free; });
    }
    // Fits only scripts that let the pipeline finish. With a dialog held open, the wait would last
    // until the deadline and fail.
    void RunToTheEnd() {
        const auto wait = m_service->Execute();
        ASSERT_TRUE(RunUntil([&] { return !wait->KeepWaiting(); }));
    }
    std::int64_t m_free = 1 << 30;
};

TEST_F(HotfixDecisionTest, OnlyOpenPatchesAreAskedForAndALaterOpenOneOpensTheEarlier) {
    Serve("1.0.0", {.body = PatchDocument(3, "1.0.0", "1.0.1", 100)});
    // In these documents type 3 is a recommended patch and type 2 a forced one. The date far in
    // the future keeps this patch closed, so its 50 bytes must not show up in the question.
    Serve("1.0.1", {.body = PatchDocument(2, "1.0.1", "1.0.2", 50, "2999-01-01 00:00:00")});
    Serve("1.0.2", {.body = Document("")});
    m_service->tipAnswers = {false}; // declined: the decision's lists stay as they were made
    RunToTheEnd();
    // Recommended and open, forced but not open yet: only the first is asked for, with its own size.
    EXPECT_EQ(m_service->asked,
              (std::vector<std::pair<HotfixTips, std::int64_t>>{{HotfixTips::RecommendDownload, 100}}));
    EXPECT_EQ(m_service->ReachOpenTimeHFPatchDataList().size(), 1u);
    EXPECT_EQ(m_service->UnReachOpenTimeHFPatchDataList().size(), 1u);

    Launch(R"("openHotfix":true)");
    HotfixService::SetHasLaunchedGame(true);
    // The server kept the documents of the first half, so they are removed before new ones are
    // served. The dates are now swapped: 1.0.1 is closed and 1.0.2 is open. The final document,
    // for 1.0.2, is used again as it is.
    m_server->RemoveHandler("GET", "/res/ch/1.0.0/1.0.0.json");
    Serve("1.0.0", {.body = PatchDocument(3, "1.0.0", "1.0.1", 100, "2999-01-01 00:00:00")});
    m_server->RemoveHandler("GET", "/res/ch/1.0.1/1.0.1.json");
    Serve("1.0.1", {.body = PatchDocument(2, "1.0.1", "1.0.2", 50)});
    m_service->confirmsLeft = 0; // hold at the question
    m_service->Execute();
    ASSERT_TRUE(RunUntil([&] { return !m_service->asked.empty(); }));
    // The later open forced patch opens the earlier one: both reached, one forced question for both sizes.
    EXPECT_EQ(m_service->asked, (std::vector<std::pair<HotfixTips, std::int64_t>>{{HotfixTips::ForceDownload, 150}}));
    // 1.0.2 starts from 1.0.1, so it can be installed only if the closed patch before it is taken
    // too. That gives two reached patches and 100 + 50 = 150 bytes.
    EXPECT_EQ(m_service->ReachOpenTimeHFPatchDataList().size(), 2u);
}

TEST_F(HotfixDecisionTest, FreeSpaceEqualToTheTotalIsNotEnough) {
    Serve("1.0.0", {.body = PatchDocument(2, "1.0.0", "1.0.1", 100)});
    Serve("1.0.1", {.body = Document("")});
    // The archive needs 100 bytes and 100 are free; the rule asks for more than the total, so this
    // is refused.
    m_free = 100;
    m_service->confirmsLeft = 2; // the forced question, then one disk-full notice, then hold
    m_service->Execute();
    // Confirming the notice leads to another look at the free space. `m_free` has not changed, so
    // the same notice returns; it is the third question and is left open.
    ASSERT_TRUE(RunUntil([&] { return m_service->asked.size() == 3; }));
    EXPECT_EQ(m_service->asked,
              (std::vector<std::pair<HotfixTips, std::int64_t>>{
                  {HotfixTips::ForceDownload, 100}, {HotfixTips::HardDiskFull, 100}, {HotfixTips::HardDiskFull, 100}}));
}

TEST_F(HotfixDecisionTest, DecliningARecommendedPatchLeavesItToThePreDownload) {
    Serve("1.0.0", {.body = PatchDocument(3, "1.0.0", "1.0.1", 100)});
    Serve("1.0.1", {.body = Document("")});
    m_service->tipAnswers = {false};
    RunToTheEnd();
    // The declined patch is not dropped but moves to the pre-download list, and the pre-download
    // is already under way when the pipeline finishes.
    ASSERT_EQ(m_service->PreDownloadHFPatchDataList().size(), 1u);
    EXPECT_EQ(m_service->PreDownloadHFPatchDataList()[0].TargetVersion, "1.0.1");
    EXPECT_TRUE(m_service->IsPreDownloading());
    EXPECT_EQ(m_service->GetPredDownloadingVersions(), std::vector<std::string>{"1.0.1"});
    EXPECT_FALSE(m_log.HasContaining(Platform::LogLevel::Info, "stand-in step, succeeds at once: Download"));
}

TEST_F(HotfixDecisionTest, ALaterStoreOfferReplacesTheStoreUpdateAndOnlySafeAddressesOpen) {
    // A required store update to 2.0, followed by an optional store offer of 3.0 in the document
    // of 2.0. Both documents belong to one chain, so the later offer is known before the player is
    // asked.
    Serve("1.0.0", {.body = R"({"PatchConfigData":{"Type":1,"TargetVersion":"2.0","AppStoreUrl":"http://plain"}})"});
    Serve(
        "2.0",
        {.body =
             R"({"AppRecommendPatchConfigData":{"Type":4,"TargetVersion":"3.0","AppStoreUrl":"market://details?id=x"}})"});
    Serve("3.0", {.body = Document("")});
    // Each of the two confirmations opens the store and the question then comes back; the third is
    // held. That is why two OpenURL calls are expected below.
    m_service->confirmsLeft = 2;
    m_service->Execute();
    ASSERT_TRUE(RunUntil([&] { return m_service->asked.size() == 3; }));
    ASSERT_TRUE(m_service->AppStoreHFPatchData());
    EXPECT_EQ(m_service->AppStoreHFPatchData()->TargetVersion, "3.0");
    // The offer came in as type 4, but it takes over the required kind of the entry it replaces:
    // target and address are the later ones, the obligation stays.
    EXPECT_EQ(m_service->AppStoreHFPatchData()->Type, HotFixType::AppStore);
    EXPECT_EQ(m_service->asked[0].first, HotfixTips::AppStoreDownload);
    EXPECT_EQ(Platform::Journal::Count(Platform::Application::kJournalFacility, "OpenURL"), 2u);
    EXPECT_EQ(Platform::Journal::Last(Platform::Application::kJournalFacility, "OpenURL")->args,
              std::vector<std::string>{"market://details?id=x"});
    EXPECT_EQ(m_service->finished, 0); // a required store update never lets the pipeline go on

    // A store address that is not a store page or a secure page is not opened.
    HFPatchConfigData plain;
    plain.AppStoreUrl = "http://plain";
    HotFixCheck::OpenStore(*m_service, plain.AppStoreUrl);
    EXPECT_TRUE(m_log.Has(Platform::LogLevel::Error,
                          Vorex::Testing::HotfixLine(std::string(HotFixCheck::kStoreUrlRefused) + "http://plain")));
    // The count is still 2, so the refused address was logged but not passed on to the platform.
    EXPECT_EQ(Platform::Journal::Count(Platform::Application::kJournalFacility, "OpenURL"), 2u);
}

TEST_F(HotfixDecisionTest, DownloadsMissingArchivesOnceAndRecordsThePatch) {
    Serve("1.0.0", {.body = PatchDocument(2, "1.0.0", "1.0.1", 3000)});
    Serve("1.0.1", {.body = Document("")});
    int started = 0, succeeded = 0;
    // Start and success are counted, so a second round of downloading would show as 2.
    m_service->RegistOnDownloadStart([&](std::vector<std::string>) { ++started; });
    m_service->RegistOnDownloadSuc([&](std::vector<std::string>, std::int32_t) { ++succeeded; });
    // The unpack and patch steps stand in, so the recorded patch cannot advance: the pipeline stops there.
    m_service->holdErrors = true;
    m_service->Execute();
    ASSERT_TRUE(RunUntil([&] { return !m_service->errors.empty(); }));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(succeeded, 1);
    // The name is built from the source version as folder, then the target version and the digest
    // of the archive. An archive with other contents therefore gets another path.
    const std::string saved =
        HotfixTemp("DownloadTemp/1.0.0/1.0.1_" + m_service->HFControlDataList()[0].PatchConfigData.PatchMd5 + ".zip");
    EXPECT_EQ(Vorex::Testing::ReadFile(saved), Vorex::Testing::ReadFile(m_dir / "res/p/1.0.1.zip"));
    HFPatchInfo* info = m_service->HFProgressInfo();
    ASSERT_TRUE(info);
    // After the download the patch is recorded as pending: the target version is set and one unzip
    // task points to the saved archive, which is where a later step or run picks up.
    EXPECT_EQ(info->CurPatchTargetRes(), "1.0.1");
    ASSERT_EQ(info->GetUnFinishedUnzipTask().size(), 1u);
    EXPECT_EQ(info->GetUnFinishedUnzipTask()[0].PatchPath, saved);
    // Exactly the archive's size, so the bytes were transferred once and in full.
    EXPECT_EQ(m_server->BytesServed("/res/p/1.0.1.zip"), 3000u);
}

TEST_F(HotfixDecisionTest, CompleteArchivesAreNotFetchedAgain) {
    const std::string document = PatchDocument(2, "1.0.0", "1.0.1", 3000);
    Serve("1.0.0", {.body = document});
    Serve("1.0.1", {.body = Document("")});
    const HFControlData parsed = HFControlData::FromJson(document);
    // The saved name contains the digest, which is why the document is parsed first. Name and
    // contents must both match for the archive to count as complete.
    Vorex::Testing::WriteFile(HotfixTemp("DownloadTemp/1.0.0/1.0.1_" + parsed.PatchConfigData.PatchMd5 + ".zip"),
                              Vorex::Testing::ReadFile(m_dir / "res/p/1.0.1.zip"));
    int started = 0;
    m_service->RegistOnDownloadStart([&](std::vector<std::string>) { ++started; });
    m_service->holdErrors = true;
    m_service->Execute();
    // The run still stops with an error, because the recorded patch cannot advance. What matters
    // is that it got there without starting a download.
    ASSERT_TRUE(RunUntil([&] { return !m_service->errors.empty(); }));
    EXPECT_EQ(started, 0);
    EXPECT_EQ(m_server->BytesServed("/res/p/1.0.1.zip"), 0u);
    // No question either: nothing is left to download.
    EXPECT_TRUE(m_service->asked.empty());
}

TEST_F(HotfixDecisionTest, AnArchiveThatFailsItsChecksumIsACheckFail) {
    Serve("1.0.0", {.body = PatchDocument(2, "1.0.0", "1.0.1", 3000)});
    Serve("1.0.1", {.body = Document("")});
    m_server->AddFault({.kind = Vorex::Tools::ContentServerFault::CorruptBytes, .path = "/res/p/1.0.1.zip"});
    std::vector<std::string> failures;
    // Only the error text is kept from the arguments. The list below expects a single entry, so
    // one failed run reports its failure once.
    m_service->RegistOnDownloadFail(
        [&](std::vector<std::string>, double, std::string error, std::int32_t) { failures.push_back(error); });
    m_service->holdErrors = true;
    m_service->Execute();
    ASSERT_TRUE(RunUntil([&] { return !m_service->errors.empty(); }));
    // A checksum mismatch has its own type and is not reported as a DownloadError.
    EXPECT_EQ(m_service->errors, std::vector<HotfixError>{HotfixError::CheckFail});
    EXPECT_EQ(failures, std::vector<std::string>{"CheckFail"});
    EXPECT_TRUE(m_log.HasContaining(Platform::LogLevel::Error, HotFixDownload::kDownloadFail));
}

// One row: the situation to set up, then the answer expected from the query. When `failed` is set
// the query must report that error, and the three expected values before it are not compared.
struct QueryCase {
    const char* name;
    const char* members;   // of the local configuration
    bool afterARun;        // a run has finished in this process
    HandlerReply document; // the installed version's document
    std::string custom;    // custom target version
    HotFixType type;
    double size;
    bool preDownload;
    std::optional<HotfixError> failed;
};

TEST_F(HotfixDecisionTest, QueryHotfixInfoAnswersEachRowOfItsTable) {
    // Both patch documents write the same 70-byte archive under 1.0.1, so the second call does not
    // invalidate the digest in the first.
    const std::string open = PatchDocument(2, "1.0.0", "1.0.1", 70);
    const std::string later = PatchDocument(3, "1.0.0", "1.0.1", 70, "2999-01-01 00:00:00");
    const std::string laterStore = R"({"PatchConfigData":{"Type":1,"TargetVersion":"9","OpenTime":"2999-01-01"}})";
    const QueryCase cases[] = {
        // First: no run has finished in this process yet.
        {"beforeARun", R"("openHotfix":true)", false, {.body = open}, "", HotFixType::None, 0, false, {}},
        {"closed", R"("openHotfix":false)", true, {.body = open}, "", HotFixType::None, 0, false, {}},
        {"customIsCurrent", R"("openHotfix":true)", true, {.body = open}, "1.0.0", HotFixType::None, 0, false, {}},
        {"missingQuiet",
         R"("openHotfix":true,"ignoreInit404Error":true)",
         true,
         {.status = 404},
         "",
         HotFixType::None,
         0,
         false,
         {}},
        {"missing",
         R"("openHotfix":true)",
         true,
         {.status = 404},
         "",
         HotFixType::None,
         0,
         false,
         HotfixError::HttpStatusCode404Error},
        {"noEntry", R"("openHotfix":true)", true, {.body = Document("")}, "", HotFixType::None, 0, false, {}},
        {"open", R"("openHotfix":true)", true, {.body = open}, "", HotFixType::Force, 70, false, {}},
        {"notOpenOffered", R"("openHotfix":true)", true, {.body = later}, "", HotFixType::Recommend, 70, true, {}},
        {"notOpenStore", R"("openHotfix":true)", true, {.body = laterStore}, "", HotFixType::None, 0, false, {}},
        {"notOpenAutoPreDownload",
         R"("openHotfix":true,"autoPreDownload":true)",
         true,
         {.body = later},
         "",
         HotFixType::None,
         0,
         false,
         {}},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Launch(c.members);
        HotfixService::SetHasLaunchedGame(true);
        m_server->RemoveHandler("GET", "/res/ch/1.0.0/1.0.0.json");
        // The preparing run gets a document without a target, so it finishes without questions or
        // downloads. Its handler is removed afterwards so that the row's own document answers the
        // query.
        if (c.afterARun) {
            Serve("1.0.0", {.body = Document("")});
            const auto wait = m_service->Execute();
            ASSERT_TRUE(RunUntil([&] { return !wait->KeepWaiting(); }));
            m_server->RemoveHandler("GET", "/res/ch/1.0.0/1.0.0.json");
        }
        Serve("1.0.0", c.document);
        bool answered = false;
        // No row expects this type or a size of -1, so a result that was not filled in cannot pass
        // for a correct one.
        HotFixType type = HotFixType::AppStoreRecommend;
        double size = -1;
        bool preDownload = false;
        std::optional<HotfixError> failed;
        // The answer may arrive during later frames, through one callback or the other. Both write
        // to locals of this iteration, so the loop waits for `answered` before it goes on.
        HotfixService::QueryHotfixInfo(
            [&](HotFixType t, double s, bool p) {
                answered = true;
                type = t;
                size = s;
                preDownload = p;
            },
            [&](HotfixError e) {
                answered = true;
                failed = e;
            },
            "", c.custom, "");
        ASSERT_TRUE(RunUntil([&] { return answered; }));
        // Compared for each row, so an unexpected error fails a row that should succeed, just as a
        // missing one fails the 404 row.
        EXPECT_EQ(failed, c.failed);
        if (!c.failed) {
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(size, c.size);
            EXPECT_EQ(preDownload, c.preDownload);
        }
    }
    // The last row handed the patch to the pre-download.
    EXPECT_EQ(m_service->GetPredDownloadingVersions(), std::vector<std::string>{"1.0.1"});
}

TEST_F(HotfixServiceTest, AddressesAndTheCacheBustingQuery) {
    // Until custom addresses are set, the control documents come from the configured servers.
    EXPECT_EQ(m_service->ControlDataUrls(), m_service->LocalConfig().serverUrls);
    // The text is split at semicolons and `/res` is added to each part. The second part ends in a
    // slash, and the result shows that it is not doubled.
    m_service->SetCustomUrls("http://a;http://b/");
    EXPECT_EQ(m_service->CustomUrls(), (std::vector<std::string>{"http://a/res", "http://b/res"}));
    EXPECT_EQ(m_service->PatchDownloadUrls(), m_service->CustomUrls());
    m_service->SetCustomUrls("");
    EXPECT_TRUE(m_log.Has(Platform::LogLevel::Error, Vorex::Testing::HotfixLine(HotfixService::kCustomUrlsEmpty)));

    // `rfind` with position 0 can match only at the start, so this checks the prefix and leaves
    // out the time value that follows.
    EXPECT_EQ(m_service->UrlRefreshParam().rfind("?Time=", 0), 0u);
    m_service->SetCustomTargetVersion("1.2.3");
    // With a target version set, the query depends on that version and no longer on the time, so
    // repeated requests use the same address.
    EXPECT_EQ(m_service->UrlRefreshParam(), "?version=Default1.2.3");
    // A marker file with the configured digest unlocks the testing entries: back to the time query.
    Vorex::Testing::WriteFile(Outer(HotfixService::TestMarkerFile), "marker");
    // This digest does not match the marker file, so the file's presence alone is not enough.
    HotfixService::SetTestMarkerDigestForTests("cd2b3c9e4f0e2eb3b3b0a3c1a2d1d4d5");
    EXPECT_FALSE(m_service->IsTestMarkerValid());
    HotfixService::SetTestMarkerDigestForTests(Vorex::MD5Util::GetMD5FromFile(Outer(HotfixService::TestMarkerFile)));
    EXPECT_TRUE(m_service->IsTestMarkerValid());
    // The custom target version is still set, so a valid marker takes precedence over it.
    EXPECT_EQ(m_service->UrlRefreshParam().rfind("?Time=", 0), 0u);
}

} // namespace
