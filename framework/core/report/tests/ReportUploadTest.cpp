/*
 * Runs ReportManager objects against the fixture's test service and checks which records arrive,
 * in what groups and order, and what is left on disk. A test writes the configuration, and any
 * files of an earlier run, before it builds the manager, because the manager picks them up at
 * start. Records go from record files into posted groups, and the reported id file follows once a
 * group has been accepted. Some tests run a second manager on the same folder to play a restart.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <regex>
#include <thread>

#include "framework/core/base/TextFormat.h"
#include "framework/core/crypto/EncryptUtil.h"
#include "framework/core/report/ReportConsts.h"
#include "framework/core/report/tests/ReportFixture.h"
#include "platform/engine/SystemInfo.h"
#include "platform/net/HttpStatus.h"

namespace Vorex::Testing {
namespace {

using Core::ReportSystem::ReportBatch;
using Core::ReportSystem::ReportConsts;
using Platform::LogLevel;

// The part of `format` after its hole `hole`, with the holes after it filled from `args` (by number): what a
// log line or URL holds whatever the values before the hole were.
std::string FormatTail(std::string_view format, std::string_view hole, std::initializer_list<std::string_view> args) {
    // The holes keep their numbers after the cut, so `args` needs an entry for the skipped ones
    // too: "a{0}b{1}c{2}" with hole "{1}" and args {"", "", "x"} gives "cx". The hole must occur
    // in the format, since npos plus its length would wrap round to a small offset.
    return Core::FormatNumbered(format.substr(format.find(hole) + hole.size()), args);
}

class ReportUploadTest : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        service.Accept("hotfix");
        service.Accept("A");
        service.Accept("B");
    }

    // A record file of one record per id, as an earlier run leaves it.
    void PlantFile(const std::string& name, const std::vector<std::int64_t>& ids) {
        // The id files are not touched, so a manager started on planted files alone finds no
        // reported id and treats all their records as unsent.
        ReportBatch batch;
        for (auto id : ids) {
            Core::ReportSystem::ReportItem item;
            item.topic = "default";
            item.record.id = std::to_string(id);
            item.record.store = "hotfix";
            item.record.hint = "planted";
            batch.items.push_back(item);
        }
        std::filesystem::create_directories(Folder());
        WriteFile(Folder() + name, batch.ToJson());
    }
};

TEST_F(ReportUploadTest, GroupBodyHeadersAndUrlFollowTheWebTrackingFormat) {
    WriteConf(Conf());
    // The device id is shared by the whole process, so the old value is kept and put back once the
    // group that carries "device-1" has arrived.
    const std::string before = Platform::SystemInfo::DeviceUniqueIdentifier();
    Platform::SystemInfo::SetDeviceUniqueIdentifier("device-1");
    ReportManager manager;
    manager.SetAccount(42, "user");
    manager.Report("hotfix", "default", "line \"one\"");
    ASSERT_TRUE(service.WaitForId(1));
    Platform::SystemInfo::SetDeviceUniqueIdentifier(before);
    const PostedGroup group = service.Groups().at(0);
    EXPECT_EQ(group.path, FormatTail(ReportConsts::kUrlFormat, "{1}", {"", "", "hotfix"}));
    EXPECT_EQ(group.headers.at(ReportConsts::kApiVersionHeader), ReportConsts::kApiVersion);
    // The header counts the bytes of the body as it was received, escapes included.
    EXPECT_EQ(group.headers.at(ReportConsts::kBodyRawSizeHeader), std::to_string(group.body.size()));
    // regex_match has to cover the whole body, so an added, missing or reordered field fails. The
    // time is checked for shape only, and playerName is empty because no player name was set.
    const std::regex body(
        R"(\{"__topic__":"default","__logs__":\[\{"id":"1","time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ",)"
        R"("uid":"42","userName":"user","playerName":"","hint":"line \\"one\\"","store":"hotfix"\}\],)"
        R"("__tags__":\{"project":"vorex","channel":"test","deviceId":"device-1",)"
        R"("platform":"Android"\}\})");
    EXPECT_TRUE(std::regex_match(group.body, body)) << group.body;
    // The id is stored after the service has seen the group, so the file may lag behind the
    // arrival and has to be waited for.
    ASSERT_TRUE(WaitUntil([&] { return IdFile(ReportConsts::kReportedIdFile) == 1; }));
}

TEST_F(ReportUploadTest, GroupsHoldOneStoreAndAtMostTheUploadSize) {
    // The records get ids 1 to 7 in this order: 1 and 2 belong to store A, 3 to 7 to store B.
    WriteOffline({{"A", "1"}, {"A", "2"}, {"B", "3"}, {"B", "4"}, {"B", "5"}, {"B", "6"}, {"B", "7"}});
    VorexReportConf conf = Conf();
    conf.uploadSize = 3;
    WriteConf(conf);
    ReportManager manager;
    ASSERT_TRUE(service.WaitForId(7));
    std::vector<std::vector<std::int64_t>> groups;
    for (const auto& g : service.Groups()) {
        groups.push_back(g.ids);
        EXPECT_EQ(g.path, FormatTail(ReportConsts::kUrlFormat, "{1}", {"", "", g.stores.front()}));
        for (const auto& s : g.stores)
            EXPECT_EQ(s, g.stores.front());
    }
    // The change of store closes {1, 2} below the limit of 3, the limit closes {3, 4, 5}, and {6,
    // 7} is the rest.
    EXPECT_EQ(groups, (std::vector<std::vector<std::int64_t>>{{1, 2}, {3, 4, 5}, {6, 7}}));
    // Fully uploaded files are deleted; the one still being written (none in this run) would stay.
    ASSERT_TRUE(WaitWhilePausesPass([&] { return RecordFiles().empty(); }));
}

TEST_F(ReportUploadTest, ALaterRunUploadsOldestFirstAboveTheReportedId) {
    WriteOffline({{"hotfix", "1"}, {"hotfix", "2"}, {"hotfix", "3"}, {"hotfix", "4"}});
    WriteOffline({{"hotfix", "5"}, {"hotfix", "6"}, {"hotfix", "7"}}); // a second run, possibly in the same second
    // Plays an upload that got as far as id 3. Records 1 to 3 are still in the files but must be
    // skipped, so the first id sent is 4.
    WriteFile(Folder() + ReportConsts::kReportedIdFile, "3");
    WriteConf(Conf());
    ReportManager manager;
    manager.Report("hotfix", "default", "8");
    ASSERT_TRUE(service.WaitForId(8));
    EXPECT_EQ(service.Ids(), (std::vector<std::int64_t>{4, 5, 6, 7, 8}));
    ASSERT_TRUE(WaitUntil([&] { return IdFile(ReportConsts::kReportedIdFile) == 8; }));
}

TEST_F(ReportUploadTest, IdsAboveTheInt32RangeAreUploaded) {
    std::filesystem::create_directories(Folder());
    // 2147483647 is the greatest 32-bit signed value, so the next record gets 2147483648. The
    // reported id is set to the same value to leave nothing older pending.
    WriteFile(Folder() + ReportConsts::kGrownIdFile, "2147483647");
    WriteFile(Folder() + ReportConsts::kReportedIdFile, "2147483647");
    WriteConf(Conf());
    ReportManager manager;
    manager.Report("hotfix", "default", "past int32");
    ASSERT_TRUE(service.WaitForId(2147483648));
    ASSERT_TRUE(WaitUntil([&] { return IdFile(ReportConsts::kReportedIdFile) == 2147483648; }));
}

TEST_F(ReportUploadTest, StartKeepsTheNewestThirtyFilesByRecordId) {
    // Names in an order that differs from the ids: "_10" sorts before "_2".
    for (int n = 1; n <= 35; ++n)
        PlantFile("vorex_report_20240101000000_" + std::to_string(n) + ".json", {n});
    WriteConf(OfflineConf());
    ReportManager manager;
    // Files are counted after the stop, when the manager no longer works on the folder.
    manager.Stop();
    const auto files = RecordFiles();
    EXPECT_EQ(files.size(), 30u);
    for (int n = 1; n <= 35; ++n) {
        const bool present = std::find(files.begin(), files.end(),
                                       "vorex_report_20240101000000_" + std::to_string(n) + ".json") != files.end();
        // Of 35 files the 5 with the lowest ids go, and 6 to 35 stay. Ordering by name would
        // instead drop 1, 10, 11, 12 and 13.
        EXPECT_EQ(present, n > 5) << n;
    }
}

TEST_F(ReportUploadTest, UnreadableAndEmptyFilesAreDeletedAndTheRestUploaded) {
    std::filesystem::create_directories(Folder());
    WriteFile(Folder() + "vorex_report_20240101000000_1_ECTA.json", "bm90IGEgcmVjb3Jk"); // Base64, wrong cipher
    WriteFile(Folder() + "vorex_report_20240101000000_2.json", "");
    // JSON cut off in the middle, as a write that never finished would leave it.
    WriteFile(Folder() + "vorex_report_20240101000000_3.json", "{\"items\":[{\"topic\":");
    PlantFile("vorex_report_20240101000000_4.json", {1, 2});
    VorexReportConf conf = Conf();
    // With key and vector set, the sealed file is tried and found unreadable; without them it
    // would be kept for a later run.
    conf.encryptKey = kKey;
    conf.encryptVector = kVector;
    WriteConf(conf);
    Platform::LogCapture log;
    ReportManager manager;
    ASSERT_TRUE(service.WaitForId(2));
    EXPECT_EQ(service.Ids(), (std::vector<std::int64_t>{1, 2}));
    ASSERT_TRUE(WaitWhilePausesPass([&] { return RecordFiles().empty(); }));
    // The path is matched in full, while the text before it and the first value, which the test
    // does not fix, are left out.
    for (const char* name : {"_1_ECTA.json", "_2.json", "_3.json"})
        EXPECT_TRUE(
            log.HasContaining(LogLevel::Error, FormatTail(ReportConsts::kReadError, "{0}",
                                                          {"", Folder() + "vorex_report_20240101000000" + name})))
            << name;
}

TEST_F(ReportUploadTest, EncryptedFilesWaitForARunWithTheKey) {
    // Sealed by hand with the key that only the second run is given.
    const std::string sealed = Core::EncryptUtil::AesEncrypt(
        R"({"items":[{"topic":"default","record":{"id":"1","store":"hotfix"}}]})", kKey, kVector);
    std::filesystem::create_directories(Folder());
    const std::string name = "vorex_report_20240101000000_1_ECTA.json";
    WriteFile(Folder() + name, sealed);
    WriteConf(Conf()); // no cipher settings
    {
        // The scope ends the first manager before the second one starts on the same folder.
        Platform::LogCapture log;
        ReportManager manager;
        // Checked without a wait: files are chosen while the manager is being constructed, and a
        // sealed file without a key is not queued.
        EXPECT_TRUE(manager.QueuedFiles().empty());
        EXPECT_TRUE(log.Has(LogLevel::Error, ReportConsts::kNoKeyForFile + name));
    }
    EXPECT_TRUE(std::filesystem::exists(Folder() + name));
    VorexReportConf conf = Conf();
    conf.encryptKey = kKey;
    conf.encryptVector = kVector;
    WriteConf(conf);
    ReportManager manager;
    ASSERT_TRUE(service.WaitForId(1));
}

// 403 and 404 end the system for the run; the records stay for the next run.
class ReportStopStatusTest : public ReportUploadTest, public ::testing::WithParamInterface<int> {};

// Follows one refused record through the stop and into the next run. Unlike a 500, the status is
// not answered with another try.
TEST_P(ReportStopStatusTest, StopsAndKeepsTheFiles) {
    const int status = GetParam();
    service.SetStatus(status);
    WriteConf(Conf());
    Platform::LogCapture log;
    ReportManager manager;
    manager.Report("hotfix", "default", "x");
    ASSERT_TRUE(WaitUntil([&] { return !manager.IsRunning(); }));
    EXPECT_TRUE(log.Has(LogLevel::Error, std::string(ReportConsts::kWebError) + Platform::HttpStatusName(status)));
    // A report after the stop is dropped: the grown id stays 1 and no second file appears below.
    manager.Report("hotfix", "default", "after stop");
    manager.Stop();
    EXPECT_EQ(service.Count(), 1u);
    EXPECT_EQ(RecordFiles().size(), 1u);
    // A refused group does not count as reported, which is why the next manager sends id 1 again.
    EXPECT_EQ(IdFile(ReportConsts::kReportedIdFile), 0);
    EXPECT_EQ(IdFile(ReportConsts::kGrownIdFile), 1);

    service.SetStatus(200);
    ReportManager next;
    ASSERT_TRUE(service.WaitForId(1));
}

// The generator names the cases "Status403" and "Status404"; test names may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(ForbiddenAndNotFound, ReportStopStatusTest, ::testing::Values(403, 404),
                         [](const auto& info) { return "Status" + std::to_string(info.param); });

// Expected posts: {1, 2} answered with 500, the same body with 204, the same body again and
// accepted, then {3}.
TEST_F(ReportUploadTest, AFailedGroupIsSentAgainBeforeAnyLaterRecord) {
    WriteOffline({{"hotfix", "1"}, {"hotfix", "2"}});
    service.Then(500);
    service.Then(204);
    WriteConf(Conf());
    Platform::LogCapture log;
    ReportManager manager;
    // Record 3 is reported only after the first group has arrived, so it cannot join that group
    // and has to queue behind its retries.
    ASSERT_TRUE(service.WaitForId(1));
    manager.Report("hotfix", "default", "3");
    ASSERT_TRUE(WaitWhilePausesPass([&] { return IdFile(ReportConsts::kReportedIdFile) == 3; }));
    const auto groups = service.Groups();
    ASSERT_GE(groups.size(), 4u);
    EXPECT_EQ(groups[0].body, groups[1].body);
    EXPECT_EQ(groups[1].body, groups[2].body);
    EXPECT_EQ(groups[0].ids, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(groups[3].ids, (std::vector<std::int64_t>{3}));
    EXPECT_TRUE(log.Has(LogLevel::Error, std::string(ReportConsts::kWebError) + "InternalServerError"));
    // A 204 is a success in HTTP terms, yet the group is sent again; it is logged with a different
    // prefix from the 500.
    EXPECT_TRUE(log.Has(LogLevel::Error, std::string(ReportConsts::kSendError) + "NoContent"));
    EXPECT_TRUE(manager.IsRunning());
}

// The pauses of the upload thread, on the wait clock: 30 s before a group that was not sent goes again, the upload
// interval after a group was sent, even when more records are ready at once.
TEST_F(ReportUploadTest, UploadsPauseThirtySecondsAfterAFailureAndTheIntervalAfterASend) {
    using Platform::WaitClock;
    using Waits = std::vector<WaitClock::Duration>;
    using namespace std::chrono_literals;
    VorexReportConf conf = Conf();
    conf.uploadInterval = 3;
    WriteConf(conf);
    service.Then(500);
    ReportManager manager;
    manager.Report("hotfix", "default", "1");
    // Both conditions are needed: the post is counted before the upload thread has handled the
    // reply and begun its pause.
    ASSERT_TRUE(WaitUntil([&] { return service.Count() == 1 && WaitClock::PendingWaits() == Waits{30s}; }));
    // Stopping 1 ms short shows that nothing is sent before the full 30 seconds are over.
    WaitClock::Advance(30s - 1ms);
    EXPECT_EQ(WaitClock::PendingWaits(), (Waits{1ms}));
    EXPECT_EQ(service.Count(), 1u);
    WaitClock::Advance(1ms);

    // The single 500 is used up, so the second post succeeds and the pause is now the configured 3
    // seconds.
    ASSERT_TRUE(WaitUntil([&] { return service.Count() == 2 && WaitClock::PendingWaits() == Waits{3s}; }));
    EXPECT_EQ(service.Groups()[1].ids, (std::vector<std::int64_t>{1}));
    manager.Report("hotfix", "default", "2");
    // Record 2 is written before the clock moves, so what holds it back is the pause and not a
    // missing record.
    ASSERT_TRUE(WaitUntil([&] { return manager.LastWrittenId() == 2; }));
    WaitClock::Advance(3s - 1ms);
    EXPECT_EQ(WaitClock::PendingWaits(), (Waits{1ms}));
    EXPECT_EQ(service.Count(), 2u);
    WaitClock::Advance(1ms);
    ASSERT_TRUE(WaitUntil([&] { return service.Count() == 3; }));
    EXPECT_EQ(service.Groups()[2].ids, (std::vector<std::int64_t>{2}));
}

// Four threads with 50 reports each give ids 1 to 200 without gaps or repeats. Which thread gets
// which id is left open.
TEST_F(ReportUploadTest, RecordsFromManyThreadsArriveOnceInIdOrder) {
    VorexReportConf conf = Conf();
    conf.uploadSize = 7;
    WriteConf(conf);
    ReportManager manager;
    constexpr int kThreads = 4, kEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&manager, t] {
            for (int i = 0; i < kEach; ++i)
                manager.Report("hotfix", "default", std::to_string(t) + ":" + std::to_string(i));
        });
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(service.WaitForId(kThreads * kEach));
    std::vector<std::int64_t> expected(kThreads * kEach);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(service.Ids(), expected);
    // 200 records at no more than 7 to a group need at least 29 groups.
    for (const auto& g : service.Groups())
        EXPECT_LE(g.ids.size(), 7u);
    EXPECT_TRUE(WaitWhilePausesPass([&] { return RecordFiles().size() <= 1; })) // the batch being written stays
        << ::testing::PrintToString(RecordFiles()) << " queued " << ::testing::PrintToString(manager.QueuedFiles());
}

TEST_F(ReportUploadTest, QuitEndsTheThreadsDuringAStalledUpload) {
    service.SetStall(true);
    WriteConf(Conf());
    auto manager = std::make_unique<ReportManager>();
    manager->Report("hotfix", "default", "stalled");
    // The service counts the request on arrival, so from here on the upload thread is waiting for
    // a reply that does not come.
    ASSERT_TRUE(WaitUntil([&] { return service.Count() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    engine->Quit();
    EXPECT_FALSE(manager->IsRunning());
    // Measured in real time, because the stalled request is not a pause on the wait clock.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    service.Release();
    manager.reset();
    // The unanswered record keeps its file and the reported id stays 0, so a later run can send
    // it.
    EXPECT_EQ(RecordFiles().size(), 1u);
    EXPECT_EQ(IdFile(ReportConsts::kReportedIdFile), 0);
}

TEST_F(ReportUploadTest, StopWritesTheRecordsStillQueued) {
    WriteConf(OfflineConf());
    ReportManager manager;
    for (int i = 0; i < 20; ++i)
        manager.Report("hotfix", "default", std::to_string(i));
    manager.Stop();
    // No wait is needed, as Stop returns only after the queue has been written: 20 records, five
    // to a file, make 4 files.
    EXPECT_EQ(manager.LastWrittenId(), 20);
    EXPECT_EQ(RecordFiles().size(), 4u);
}

} // namespace
} // namespace Vorex::Testing
