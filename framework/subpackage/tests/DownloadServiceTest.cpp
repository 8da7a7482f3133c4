// The subpackage download service against the content server: batches and states, records and ready marks,
// resumption, errors, and the optional tag states.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "framework/subpackage/tests/DownloadServiceFixture.h"
#include "platform/android/DownloaderHostClasses.h"
#include "platform/journal/Journal.h"
#include "platform/log/Log.h"
#include "platform/testing/ChildTest.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/Nginx.h"
#include "platform/testing/PrivateMount.h"

namespace {

using namespace Vorex::Testing;
using namespace Vorex::Testing::SubpackageTest;
using Vorex::Core::Service::OptionalTagState;
using Vorex::Tools::ContentServerFault;
using Vorex::Tools::FaultRule;

// Two required tags and two optional ones, bundles and other files.
CB::SubpackageBuildDescription Game() {
    CB::SubpackageBuildDescription d;
    for (auto& r : Resources("base_", 4, 6000, "base"))
        d.resources.push_back(std::move(r));
    for (auto& r : Resources("extra_", 3, 9000, "extra"))
        d.resources.push_back(std::move(r));
    d.resources.push_back({"Data/notes.txt", RandomBytes(3000, 99), false, {"extra"}});
    for (auto& r : Resources("hero_", 2, 5000, "heroes"))
        d.resources.push_back(std::move(r));
    for (auto& r : Resources("villain_", 2, 7000, "villains"))
        d.resources.push_back(std::move(r));
    d.optionalTags = {"heroes", "villains"};
    return d;
}

std::uint64_t SizeOf(const CB::SubpackageBuildDescription& d, const std::set<std::string>& names) {
    std::uint64_t n = 0;
    for (const auto& r : d.resources)
        if (names.count(r.name))
            n += r.bytes.size();
    return n;
}

class DownloadServiceTest : public DownloadServiceFixture {};

TEST_F(DownloadServiceTest, RequiredTagsFormOneBatchThenEachOptionalTagItsOwn) {
    const auto game = Game();
    Publish(game);
    auto s = MakeService();
    std::vector<std::string> observed;
    s->SetTagStatusObserver(
        [&](const std::string& tag, bool ready) { observed.push_back(tag + (ready ? ":ready" : ":planned")); });
    s->DownloadSubpackage(4, Recorder(), -1, false, {"base", "heroes", "extra", "villains"});
    ASSERT_TRUE(StepUntilState(SubState::Idle));

    std::vector<std::vector<std::string>> batches;
    for (const auto& r : Reports())
        if (r.state == SubState::Complete && r.error == SubError::None)
            batches.push_back(r.tags);
    // The required tags go together, though an optional one was asked between them; each optional tag then
    // goes alone, in the order asked.
    EXPECT_EQ(batches, (std::vector<std::vector<std::string>>{{"base", "extra"}, {"heroes"}, {"villains"}}));
    for (const auto& r : Reports())
        EXPECT_LE(r.current, r.total) << static_cast<int>(r.state);
    ExpectAllInPlace(game);

    EXPECT_TRUE(Platform::FileSystem::Exists(s->AllReadyMarkPath()));
    EXPECT_FALSE(Platform::FileSystem::Exists(s->RequiredRecordPath())) << "the all-ready mark replaces the record";
    EXPECT_TRUE(Platform::FileSystem::Exists(s->ReadyTagDir() + "/base"));
    EXPECT_EQ(s->GetOptionalTagState("heroes"), OptionalTagState::Complete);
    EXPECT_EQ(s->GetOptionalTagState("villains"), OptionalTagState::Complete);
    for (const char* tag : {"", "base", "extra", "heroes", "villains"})
        EXPECT_TRUE(s->IsSubpackageReady(tag)) << tag;
    EXPECT_EQ(observed,
              (std::vector<std::string>{"base:planned", "extra:planned", "base:ready", "extra:ready", "heroes:planned",
                                        "heroes:ready", "villains:planned", "villains:ready"}));

    // Nothing left to fetch: the batch completes at once, reporting (1, 1).
    server->ClearLog();
    s->DownloadSubpackage(4, Recorder(), -1, false, {});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    const auto last = Reports().back();
    EXPECT_EQ(last.state, SubState::Complete);
    EXPECT_EQ(last.current, 1);
    EXPECT_EQ(last.total, 1);
    EXPECT_EQ(RangeBytesRequested(), 0u);
}

TEST_F(DownloadServiceTest, AMissingRecordIsRebuiltFromTheFilesAndOnlyMissingFilesAreFetched) {
    const auto game = Game();
    Publish(game);
    // A run before this one left three files in place and no record.
    std::set<std::string> present{"base_0", "base_2", "extra_1"};
    for (const auto& r : game.resources)
        if (present.count(r.name)) {
            std::filesystem::create_directories(std::filesystem::path(BundlePath(r.name)).parent_path());
            Platform::FileSystem::WriteAllBytes(BundlePath(r.name), r.bytes);
        }
    auto s = MakeService();
    s->SetAutoCompleteRequiredTags(false);
    s->DownloadSubpackage(4, Recorder(), -1, false, {"base", "extra"});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    ExpectAllInPlace(CB::SubpackageBuildDescription{
        {game.resources.begin(), game.resources.begin() + 8}, {}, {}, "chunklist", 1u << 30});
    std::set<std::string> missing;
    for (const auto& r : game.resources)
        if ((r.tags[0] == "base" || r.tags[0] == "extra") && !present.count(r.name))
            missing.insert(r.name);
    EXPECT_EQ(RangeBytesRequested(), SizeOf(game, missing));
    const auto first = Reports().front();
    EXPECT_EQ(first.total, static_cast<double>(SizeOf(game, {"base_0", "base_1", "base_2", "base_3", "extra_0",
                                                             "extra_1", "extra_2", "Data/notes.txt"})));
}

TEST_F(DownloadServiceTest, ATagWhoseFilesWereDeletedLosesItsMarksAtTheNextBatchEndAndIsFetchedAgain) {
    const auto game = Game();
    Publish(game);
    auto s = MakeService();
    s->DownloadSubpackage(4, Recorder(), -1, false, {"heroes"});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    ASSERT_EQ(s->GetOptionalTagState("heroes"), OptionalTagState::Complete);

    // The files go, the mark says the tag is whole: the game asks again after setting the tag back to Process.
    Platform::FileSystem::Delete(BundlePath("hero_1"));
    s->ChangeOptionalTagState("heroes", OptionalTagState::Process);
    server->ClearLog();
    s->DownloadSubpackage(4, Recorder(), -1, false, {"heroes"});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    EXPECT_EQ(RangeBytesRequested(), SizeOf(game, {"hero_1"}));
    EXPECT_EQ(Platform::FileSystem::ReadAllBytes(BundlePath("hero_1")), game.resources[9].bytes);
    EXPECT_EQ(s->GetOptionalTagState("heroes"), OptionalTagState::Complete);
}

TEST_F(DownloadServiceTest, ADroppedConnectionResumesAndCompletes) {
    const auto game = Game();
    Publish(game);
    server->AddFault(FaultRule{
        .kind = ContentServerFault::DropConnection, .path = "/", .prefix = true, .afterBytes = 4000, .times = 2});
    auto s = MakeService();
    s->DownloadSubpackage(2, Recorder(), -1, false, {});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    ExpectAllInPlace(CB::SubpackageBuildDescription{
        {game.resources.begin(), game.resources.begin() + 8}, {}, {}, "chunklist", 1u << 30});
    EXPECT_TRUE(s->IsSubpackageReady(""));
}

struct FaultCase : NamedCase {
    FaultRule rule;
    SubError expected;
};

class DownloadServiceFaults : public DownloadServiceFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DownloadServiceFaults, EndTheBatchInAbortWithTheMappedErrorAndKeepWhatWasVerified) {
    const auto game = Game();
    Publish(game);
    auto s = MakeService();
    // base is fetched first and whole; the fault then hits extra's chunk.
    s->SetAutoCompleteRequiredTags(false);
    s->DownloadSubpackage(4, Recorder(), -1, false, {"base"});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    auto rule = GetParam().rule;
    std::int32_t crc = 0;
    std::uint32_t size = 0;
    std::string extraChunk;
    std::int64_t from = 0;
    std::vector<std::string> tags;
    ASSERT_TRUE(s->TryGetBundleInfo("extra_0", crc, size, extraChunk, from, tags));
    EXPECT_EQ(tags, std::vector<std::string>{"extra"});
    rule.path = "/" + extraChunk;
    server->AddFault(rule);

    s->DownloadSubpackage(4, Recorder(), -1, false, {"extra"});
    ASSERT_TRUE(StepUntilState(SubState::Abort));
    EXPECT_EQ(s->CurrentError(), GetParam().expected);
    const auto last = Reports().back();
    EXPECT_EQ(last.state, SubState::Abort);
    EXPECT_EQ(last.error, GetParam().expected);
    // Nothing of extra is recorded without its bytes; base keeps its ready mark and files.
    for (int i = 0; i < 3; ++i) {
        const std::string name = "extra_" + std::to_string(i);
        if (Platform::FileSystem::Exists(BundlePath(name))) {
            const auto& bytes = game.resources[4 + i].bytes;
            EXPECT_EQ(Platform::FileSystem::ReadAllBytes(BundlePath(name)), bytes) << name;
        }
    }
    if (Platform::FileSystem::Exists(s->RequiredRecordPath())) {
        for (const auto& name : Vorex::Core::FileUtil::LoadAllLines(s->RequiredRecordPath())) {
            if (name.rfind("extra_", 0) == 0) {
                EXPECT_TRUE(Platform::FileSystem::Exists(BundlePath(name))) << name << " recorded without its file";
            }
        }
    }
    EXPECT_TRUE(s->IsSubpackageReady("base"));
    EXPECT_FALSE(s->IsSubpackageReady("extra"));

    // Later failures of the same batch change nothing; a new call after the fault is gone completes.
    server->ClearFaults();
    s->DownloadSubpackage(4, Recorder(), -1, false, {"extra"});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    ExpectAllInPlace(CB::SubpackageBuildDescription{
        {game.resources.begin(), game.resources.begin() + 8}, {}, {}, "chunklist", 1u << 30});
}

INSTANTIATE_TEST_SUITE_P(Faults, DownloadServiceFaults,
                         ::testing::Values(FaultCase{{"WrongBytes"},
                                                     FaultRule{.kind = ContentServerFault::CorruptBytes,
                                                               .afterBytes = 100},
                                                     SubError::CheckFail},
                                           FaultCase{{"Status404"},
                                                     FaultRule{.kind = ContentServerFault::Status, .status = 404},
                                                     SubError::HttpStatusCode404Error},
                                           FaultCase{{"Status500"},
                                                     FaultRule{.kind = ContentServerFault::Status, .status = 500},
                                                     SubError::DownloadError}),
                         CaseName());

TEST_F(DownloadServiceTest, AllAddressesDeadGiveDownloadErrorAndAutoRetryRestartsUnreported) {
    const auto game = Game();
    Publish(game);
    remote = {"http://127.0.0.1:1"};
    auto s = MakeService();
    s->SetAutoCompleteRequiredTags(false);
    s->DownloadSubpackage(4, Recorder(), -1, false, {"base"});
    ASSERT_TRUE(StepUntilState(SubState::Abort));
    EXPECT_EQ(s->CurrentError(), SubError::DownloadError);
    EXPECT_EQ(Reports().back().error, SubError::DownloadError);

    // With automatic retry the batch starts again by itself once the server is back; no report carries the
    // error meanwhile.
    s->SetIsAutoRetryDownloading(true);
    const std::size_t before = Reports().size();
    remote = {server->BaseUrl()};
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    const auto reports = Reports();
    for (std::size_t i = before; i < reports.size(); ++i)
        EXPECT_NE(reports[i].error, SubError::DownloadError);
    EXPECT_TRUE(s->IsSubpackageReady("base"));
}

TEST_F(DownloadServiceTest, PauseStopsAndTheSameCallResumes) {
    const auto game = Game();
    Publish(game);
    auto stall = server->AddFault(FaultRule{.kind = ContentServerFault::Stall,
                                            .path = "/",
                                            .prefix = true,
                                            .afterBytes = 1000,
                                            .stallFor = std::chrono::seconds(60)});
    auto s = MakeService();
    s->DownloadSubpackage(4, Recorder(), -1, false, {});
    ASSERT_TRUE(StepUntilState(SubState::Downloading));
    // Asking again for the same tags while downloading changes nothing.
    const auto generationState = s->CurrentState();
    s->DownloadSubpackage(4, Recorder(), -1, false, {});
    EXPECT_EQ(s->CurrentState(), generationState);
    s->Pause();
    EXPECT_EQ(s->CurrentState(), SubState::Pause);
    EXPECT_EQ(Reports().back().error, SubError::Pause);
    server->RemoveFault(stall);
    server->ReleaseStalls();
    s->DownloadSubpackage(4, Recorder(), -1, false, {});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    EXPECT_TRUE(s->IsSubpackageReady(""));
}

TEST_F(DownloadServiceTest, ACarrierNetworkHoldsTheBatchUntilTheLocalNetworkIsBack) {
    // The manager looks at its pause rules every 2 s of the wait clock: the frames move it on.
    Platform::WaitClock::UseManual();
    clockPerFrame = std::chrono::milliseconds(50);
    const auto game = Game();
    Publish(game);
    // The groups stay under way until the pause has been seen, then finish during it.
    auto stall =
        server->AddFault(FaultRule{.kind = ContentServerFault::Stall, .path = "/", .prefix = true, .afterBytes = 1000});
    // The device on carrier data, as the engine and the downloader's Java helper both tell it.
    Platform::Application::SetInternetReachability(Platform::NetworkReachability::ReachableViaCarrierDataNetwork);
    Platform::Journal::SetAnswer(Platform::DownloaderHostClasses::kCarrierDataKey, "true");
    auto s = MakeService();
    s->SetCarrierDataNetworkDownloading(false);
    s->DownloadSubpackage(4, Recorder(), -1, false, {});
    ASSERT_TRUE(StepUntilState(SubState::WaitLocalAreaNetwork));
    EXPECT_EQ(Reports().back().state, SubState::WaitLocalAreaNetwork);
    EXPECT_EQ(Reports().back().error, SubError::NetworkChange);
    server->RemoveFault(stall);
    server->ReleaseStalls();

    Platform::Application::SetInternetReachability(Platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    Platform::Journal::SetAnswer(Platform::DownloaderHostClasses::kCarrierDataKey, "false");
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    EXPECT_EQ(Reports().back().state, SubState::Complete);
    EXPECT_EQ(Reports().back().error, SubError::None);
    ExpectAllInPlace(CB::SubpackageBuildDescription{
        {game.resources.begin(), game.resources.begin() + 8}, {}, {}, "chunklist", 1u << 30});
    EXPECT_TRUE(s->IsSubpackageReady(""));
}

TEST_F(DownloadServiceTest, AServiceDroppedMidBatchTakesItsFrameCallbacksWithIt) {
    Publish(Game());
    server->AddFault(FaultRule{.kind = ContentServerFault::Stall, .path = "/", .prefix = true, .afterBytes = 1000});
    int unregistered = 0; // the frame and the late-frame callback
    CoreBridge::VorexCore::InitUnRegisterUpdate([&](const auto& a) {
        ++unregistered;
        Vorex::Core::VorexCore::Instance().UnRegisterUpdate(a);
    });
    CoreBridge::VorexCore::InitUnRegisterLateUpdate([&](const auto& a) {
        ++unregistered;
        Vorex::Core::VorexCore::Instance().UnRegisterLateUpdate(a);
    });
    auto s = MakeService();
    s->DownloadSubpackage(4, Recorder(), -1, false, {});
    s->AddUrgentResDownloadTask("villain_0", [](const std::string&, DownloadService::ErrorType) {});
    ASSERT_TRUE(StepUntilState(SubState::Downloading));
    s.reset();
    service.reset();
    EXPECT_EQ(unregistered, 2);
    server->ReleaseStalls();
    for (int i = 0; i < 10; ++i)
        engine->Step(0.05f); // would call into the dropped service
}

TEST_F(DownloadServiceTest, ACancelledOptionalTagLeavesTheQueue) {
    const auto game = Game();
    Publish(game);
    auto stall = server->AddFault(FaultRule{.kind = ContentServerFault::Stall,
                                            .path = "/",
                                            .prefix = true,
                                            .afterBytes = 100,
                                            .stallFor = std::chrono::seconds(60)});
    auto s = MakeService();
    s->SetAutoCompleteRequiredTags(false);
    s->DownloadSubpackage(4, Recorder(), -1, false, {"heroes", "villains"});
    ASSERT_TRUE(StepUntilState(SubState::Downloading));
    Platform::LogCapture log;
    s->CancelDownloadOptionalTag("base");
    EXPECT_EQ(log.Count(Platform::LogLevel::Warning), 1u);
    s->CancelDownloadOptionalTag("heroes");
    server->RemoveFault(stall);
    server->ReleaseStalls();
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    EXPECT_EQ(s->GetOptionalTagState("villains"), OptionalTagState::Complete);
    EXPECT_NE(s->GetOptionalTagState("heroes"), OptionalTagState::Complete);
}

TEST_F(DownloadServiceTest, EmptyFilesArePutInPlaceWithoutARequest) {
    CB::SubpackageBuildDescription d;
    d.resources.push_back({"empty_a", {}, true, {"base"}});
    d.resources.push_back({"full", RandomBytes(5000, 3), true, {"base"}});
    d.resources.push_back({"empty_b", {}, true, {"lonely"}});
    Publish(d);
    auto s = MakeService();
    s->DownloadSubpackage(4, Recorder(), -1, false, {});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    ExpectAllInPlace(d);
    for (const auto& r : server->Requests())
        EXPECT_EQ(r.range.find("4294967295"), std::string::npos) << r.range;
    EXPECT_TRUE(s->IsSubpackageReady("lonely"));
    EXPECT_TRUE(s->IsSubpackageReady(""));
}

TEST_F(DownloadServiceTest, AFullDiskGivesHardDiskFullErrorAndKeepsWhatWasRecorded) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    CB::SubpackageBuildDescription d;
    d.resources = Resources("small_", 2, 3000, "base");
    for (auto& r : Resources("big_", 3, 400000, "big"))
        d.resources.push_back(std::move(r));
    Publish(d);
    auto s = MakeService();
    s->SetAutoCompleteRequiredTags(false);
    s->DownloadSubpackage(4, Recorder(), -1, false, {"base"});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    // The bundles' folder now lies on a 1 MiB file system (base's files put back on it): the big tag cannot fit.
    auto mount = PrivateMount::MountTmpfs(Outer("Bundles/Android"), "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    for (int i = 0; i < 2; ++i)
        Platform::FileSystem::WriteAllBytes(BundlePath("small_" + std::to_string(i)), d.resources[i].bytes);
    s->DownloadSubpackage(4, Recorder(), -1, false, {"big"});
    ASSERT_TRUE(StepUntilState(SubState::Abort));
    EXPECT_EQ(s->CurrentError(), SubError::HardDiskFullError);
    EXPECT_EQ(Reports().back().error, SubError::HardDiskFullError);
    EXPECT_TRUE(s->IsSubpackageReady("base")) << "the ready mark and the record outside the full disk stand";
    EXPECT_FALSE(s->IsSubpackageReady("big"));
}

TEST_F(DownloadServiceTest, DiskSpaceKeepsAMarginOf100MiB) {
    const auto game = Game();
    Publish(game);
    auto s = MakeService();
    const auto need = static_cast<std::int64_t>(SizeOf(game, {"base_0", "base_1", "base_2", "base_3"}));
    freeSpace = need + DownloadService::kDiskMargin - 1;
    EXPECT_FALSE(s->IsHardDiskEnough({"base"}));
    freeSpace = need + DownloadService::kDiskMargin;
    EXPECT_TRUE(s->IsHardDiskEnough({"base"}));
    EXPECT_EQ(s->GetSizeToDownloadOfTag("base"), static_cast<double>(need));

    s->DownloadSubpackage(4, Recorder(), -1, false, {"heroes", "villains"});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    freeSpace = 0;
    EXPECT_TRUE(s->IsHardDiskEnough({})) << "the all-ready mark answers without the disk";
    EXPECT_EQ(s->GetSizeToDownloadOfTag("base"), 0);
    double total = 0, complete = 0;
    s->GetSubPackageSize(total, complete, true);
    EXPECT_EQ(total, complete);
    EXPECT_EQ(total,
              static_cast<double>(SizeOf(game, {"base_0", "base_1", "base_2", "base_3", "extra_0", "extra_1", "extra_2",
                                                "Data/notes.txt", "hero_0", "hero_1", "villain_0", "villain_1"})));
}

TEST_F(DownloadServiceTest, OptionalTagMarksHoldTheStateNameAndUnsafeTagsNameNoFile) {
    const auto game = Game();
    Publish(game);
    auto s = MakeService();
    s->ChangeOptionalTagState("heroes", OptionalTagState::Process);
    EXPECT_EQ(s->GetOptionalTagState("heroes"), OptionalTagState::Process);
    EXPECT_EQ(Platform::FileSystem::ReadAllBytes(s->GetOptionalTagMarkFilePath("heroes")), TextBytes("Process"));

    Platform::FileSystem::WriteAllBytes(s->GetOptionalTagMarkFilePath("heroes"), TextBytes("Finished"));
    Platform::LogCapture log;
    EXPECT_EQ(s->GetOptionalTagState("heroes"), OptionalTagState::None);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Parse OptionalSubpackage Tag:heroes Error,Content:Finished"));

    const std::string outside = Persistent() + "/victim";
    Platform::FileSystem::WriteAllBytes(outside, TextBytes("keep"));
    for (const char* tag : {"../../victim", "a/b", ""}) {
        Platform::LogCapture refused;
        s->ChangeOptionalTagState(tag, OptionalTagState::Complete);
        EXPECT_EQ(refused.Count(Platform::LogLevel::Error), 1u) << tag;
    }
    EXPECT_EQ(Platform::FileSystem::ReadAllBytes(outside), TextBytes("keep"));

    // The same level twice changes nothing; with two processors the thread limit is 12, with eight 16.
    s->SetSubpackageLevel("");
    EXPECT_EQ(DownloadService::MaxThreadLimitFor(2), 12);
    EXPECT_EQ(DownloadService::MaxThreadLimitFor(8), 16);
}

TEST_F(DownloadServiceTest, GarbageRecordLinesOnlyMakeThoseNamesUnknown) {
    const auto game = Game();
    Publish(game);
    auto s = MakeService();
    // A record from a killed run: two real names whose files are there, one whose file is gone, and noise.
    for (const char* name : {"base_0", "base_1"}) {
        std::filesystem::create_directories(std::filesystem::path(BundlePath(name)).parent_path());
        Platform::FileSystem::WriteAllBytes(BundlePath(name), game.resources[name[5] - '0'].bytes);
    }
    Platform::FileSystem::WriteAllBytes(s->RequiredRecordPath(),
                                        TextBytes("\r\nbase_0\r\nbase_1\r\nbase_3\r\n\x01\xff garbage\r\n../x"));
    s->SetAutoCompleteRequiredTags(false);
    s->DownloadSubpackage(4, Recorder(), -1, false, {"base"});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    EXPECT_EQ(RangeBytesRequested(), SizeOf(game, {"base_2", "base_3"}));
    ExpectAllInPlace(CB::SubpackageBuildDescription{
        {game.resources.begin(), game.resources.begin() + 4}, {}, {}, "chunklist", 1u << 30});
}

// --- a run killed part way ---

constexpr const char* kChildServer = "VOREX_SUBPACKAGE_CHILD_SERVER";

// The child half of the killed-run case: downloads the required tags from the parent's server until killed.
TEST_F(DownloadServiceTest, ChildDownloadsUntilKilled) {
    const char* url = std::getenv(kChildServer);
    if (!url)
        GTEST_SKIP() << "runs only as the child of DownloadServiceTest.AKilledRunIsFinishedByTheNextFromWhatIsOnDisk";
    StartWith(CB::SubpackageBuilder::Build(Game())); // the parent's catalogues again, in the adopted folder
    remote = {url};
    auto s = MakeService();
    s->DownloadSubpackage(4, Recorder(), -1, false, {});
    StepUntil([] { return false; });
}

TEST_F(DownloadServiceTest, AKilledRunIsFinishedByTheNextFromWhatIsOnDisk) {
    const auto game = Game();
    Publish(game);
    // base's chunk comes whole; extra's stalls part way, so the child dies with base recorded and extra cut.
    constexpr std::int64_t kStallAfter = 5000;
    auto stall = server->AddFault(
        FaultRule{.kind = ContentServerFault::Stall, .path = "/chunklist_1.chunk", .afterBytes = kStallAfter});
    const std::string record =
        SettingReal(std::string(DownloadService::kReadyTagFolder) + "/" + DownloadService::kProcessedFileRecordFile);
    const pid_t child = SpawnChildTest(
        "DownloadServiceTest.ChildDownloadsUntilKilled",
        {"VOREX_TEST_ADOPT_FOLDER=" + m_dir.Path(), std::string(kChildServer) + "=" + server->BaseUrl()});
    ASSERT_GT(child, 0);
    // The first recorded name of base (a line cut by the kill names nothing).
    const auto recordedBase = [&]() -> std::optional<std::string> {
        if (!Platform::FileSystem::Exists(record))
            return std::nullopt;
        for (const auto& line : Vorex::Core::FileUtil::LoadAllLines(record))
            if (SizeOf(game, {line}) > 0 && line.rfind("base_", 0) == 0)
                return line;
        return std::nullopt;
    };
    const bool cut = WaitUntil([&] { return server->ActiveStalls() > 0 && recordedBase(); });
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(cut) << "the child never recorded a file before the stall";
    server->RemoveFault(stall);
    server->ReleaseStalls();

    // A recorded file lost afterwards is not taken on the record's word.
    const auto lost = recordedBase();
    ASSERT_TRUE(lost);
    Platform::FileSystem::Delete(BundlePath(*lost));
    std::set<std::string> missing;
    for (const auto& r : game.resources)
        if ((r.tags[0] == "base" || r.tags[0] == "extra") &&
            !Platform::FileSystem::Exists(r.isBundle ? BundlePath(r.name) : OtherPath(r.name)))
            missing.insert(r.name);
    EXPECT_TRUE(missing.count(*lost));

    server->ClearLog();
    auto s = MakeService();
    s->DownloadSubpackage(4, Recorder(), -1, false, {});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    // Only the files not in place are fetched. The bytes of extra's chunk that arrived before the stall may have
    // been recorded by the downloader's periodic record (a slow machine reaches it before the kill); a resumed
    // range then asks for less, never more, and never less than the stall let through.
    const auto requested = static_cast<std::int64_t>(RangeBytesRequested());
    const auto whole = static_cast<std::int64_t>(SizeOf(game, missing));
    EXPECT_LE(requested, whole) << "only the files not in place are fetched";
    EXPECT_GE(requested, whole - kStallAfter) << "only the bytes the stall let through are taken from the record";
    ExpectAllInPlace(CB::SubpackageBuildDescription{
        {game.resources.begin(), game.resources.begin() + 8}, {}, {}, "chunklist", 1u << 30});
    EXPECT_TRUE(s->IsSubpackageReady(""));
}

// --- many kills over a large batch ---

constexpr const char* kCrowdChild = "VOREX_SUBPACKAGE_CROWD_SERVER";

// 2,000 small files under two required tags, in chunks of at most 2 MiB.
CB::SubpackageBuildDescription Crowd() {
    CB::SubpackageBuildDescription d;
    d.resources = Resources("crowd_a", 1000, 2000, "crowdA");
    auto second = Resources("crowd_b", 1000, 2000, "crowdB");
    d.resources.insert(d.resources.end(), std::make_move_iterator(second.begin()),
                       std::make_move_iterator(second.end()));
    d.maxChunkSize = 2u << 20;
    return d;
}

// The child half of the kill loop: downloads the crowd from the parent's server until killed.
TEST_F(DownloadServiceTest, ChildDownloadsTheCrowdUntilKilled) {
    const char* url = std::getenv(kCrowdChild);
    if (!url)
        GTEST_SKIP()
            << "runs only as the child of DownloadServiceTest.TwentyKillsAtRandomMomentsLoseNoFileAndMarkNoneAhead";
    StartWith(CB::SubpackageBuilder::Build(Crowd()));
    remote = {url};
    auto s = MakeService();
    s->DownloadSubpackage(4, Recorder(), -1, false, {});
    StepUntil([] { return false; }, std::chrono::seconds(600));
}

// Killed at 20 random moments of its batch (each a random share of the bytes still missing, up to all of them,
// so that kills land in the syncs, renames and marks too), the service never leaves a file at its destination
// that is not whole, never records a file that is not, and marks no tag ready ahead of its files; the run after
// the last kill finishes the batch.
TEST_F(DownloadServiceTest, TwentyKillsAtRandomMomentsLoseNoFileAndMarkNoneAhead) {
    const auto crowd = Crowd();
    Publish(crowd);
    std::uint64_t total = 0;
    for (const auto& r : crowd.resources)
        total += r.bytes.size();
    // About 4 MiB/s over four connections: the batch spans the kills.
    const auto throttle = server->AddFault(
        FaultRule{.kind = ContentServerFault::Throttle, .path = "/", .prefix = true, .bytesPerSecond = 1u << 20});
    const std::string tagFolder = SettingReal(DownloadService::kReadyTagFolder);
    const std::string record = tagFolder + "/" + DownloadService::kProcessedFileRecordFile;
    const auto bytesOnDisk = [&] {
        std::uint64_t n = 0;
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(BundlePath(""), ec), end; !ec && it != end;
             it.increment(ec))
            if (it->is_regular_file(ec))
                n += it->file_size(ec);
        return n;
    };
    // What a kill may leave: every destination absent or whole, every complete record line naming a whole file,
    // and a tag's mark only beside all of its files whole.
    const auto whole = [&](const CB::SubpackageResource& r) {
        const std::string path = BundlePath(r.name);
        return Platform::FileSystem::Exists(path) && Platform::FileSystem::ReadAllBytes(path) == r.bytes;
    };
    const auto expectNothingAhead = [&](int kill) {
        std::map<std::string, const CB::SubpackageResource*> byName;
        std::map<std::string, bool> tagWhole;
        for (const auto& r : crowd.resources) {
            byName[r.name] = &r;
            const bool ok = whole(r);
            tagWhole.emplace(r.tags[0], true).first->second &= ok;
            EXPECT_TRUE(ok || !Platform::FileSystem::Exists(BundlePath(r.name)))
                << "after kill " << kill << ": " << r.name << " is in place but not whole";
        }
        const std::string text =
            Platform::FileSystem::Exists(record) ? Vorex::Testing::ReadFile(record) : std::string();
        // The line a kill cut short has no line break yet and names nothing.
        for (std::size_t at = 0, end; (end = text.find(DownloadService::kRecordLineBreak, at)) != std::string::npos;
             at = end + 2) {
            const auto it = byName.find(text.substr(at, end - at));
            EXPECT_TRUE(it == byName.end() || whole(*it->second))
                << "after kill " << kill << ": " << it->first << " is recorded but not whole";
        }
        const bool allMarked = Platform::FileSystem::Exists(tagFolder + "/" + DownloadService::kAllTagReadyMarkFile);
        for (const auto& [tag, ok] : tagWhole) {
            EXPECT_TRUE(ok || !Platform::FileSystem::Exists(tagFolder + "/" + tag))
                << "after kill " << kill << ": " << tag << " is marked ready without its files";
            EXPECT_TRUE(ok || !allMarked) << "after kill " << kill << ": all tags are marked ready without " << tag;
        }
    };

    const auto seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    constexpr int kKills = 20;
    for (int kill = 1; kill <= kKills; ++kill) {
        const pid_t child = SpawnChildTest(
            "DownloadServiceTest.ChildDownloadsTheCrowdUntilKilled",
            {"VOREX_TEST_ADOPT_FOLDER=" + m_dir.Path(), std::string(kCrowdChild) + "=" + server->BaseUrl()});
        ASSERT_GT(child, 0);
        // A random share of what is missing, from none to all of it (twice the even share at most, so that the
        // kills spread over the batch); at all of it the child is past its transfers.
        const std::uint64_t before = bytesOnDisk();
        const std::uint64_t missing = total > before ? total - before : 0;
        const double share =
            std::min(1.0, std::uniform_real_distribution<double>(0, 2.0 / (kKills - kill + 1))(random));
        const std::uint64_t target = before + static_cast<std::uint64_t>(share * static_cast<double>(missing));
        const bool reached = WaitUntil([&] { return bytesOnDisk() >= target; }, std::chrono::seconds(120),
                                       [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(reached) << "kill " << kill << ": the child never reached " << target << " of " << total
                             << " bytes";
        expectNothingAhead(kill);
        if (HasFailure())
            return;
    }
    server->RemoveFault(throttle);
    auto s = MakeService();
    s->DownloadSubpackage(4, Recorder(), -1, false, {});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    ExpectAllInPlace(crowd);
    EXPECT_TRUE(s->IsSubpackageReady(""));
    expectNothingAhead(kKills + 1);
}

// One batch against nginx on loopback: its multipart answers and keep-alive are what production servers send.
TEST_F(DownloadServiceTest, ABatchFromNginxArrivesWhole) {
    if (::access(kNginx, X_OK) != 0)
        GTEST_SKIP() << kNginx << " is missing: install nginx-light (scripts/setup does) to run this test";
    Nginx nginx;
    const auto why = nginx.Start();
    ASSERT_TRUE(why.empty()) << why;
    auto game = Game();
    for (auto& r : Resources("large_", 3, 300'000, "extra"))
        game.resources.insert(game.resources.begin() + 8, std::move(r));
    built = CB::SubpackageBuilder::Build(game);
    CB::SubpackageBuilder::WriteChunks(built, nginx.temp / "www");
    StartWith(built);
    auto base = nginx.Url("");
    base.pop_back();
    remote = {base};

    auto s = MakeService();
    s->DownloadSubpackage(4, Recorder(), -1, false, {"base", "extra", "heroes", "villains"});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    nginx.Stop(); // every log line written
    ExpectAllInPlace(game);
    EXPECT_TRUE(s->IsSubpackageReady(""));
    EXPECT_EQ(s->GetOptionalTagState("heroes"), OptionalTagState::Complete);
    const auto log = nginx.AccessLog();
    ASSERT_FALSE(log.empty());
    bool multiRange = false;
    for (const auto& line : log) {
        EXPECT_EQ(line.status, 206) << line.range;
        multiRange = multiRange || line.range.find(',') != std::string::npos;
    }
    EXPECT_TRUE(multiRange) << "the files of a chunk come in multi-range requests";
}

} // namespace
