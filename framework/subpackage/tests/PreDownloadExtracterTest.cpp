#include "framework/subpackage/pack/PreDownloadExtracter.h"

#include <gtest/gtest.h>

#include <mutex>

#include "framework/subpackage/tests/AssetPackFixture.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/PrivateMount.h"
#include "platform/testing/WaitUntil.h"

namespace {

using namespace Vorex::Testing::SubpackageTest;
using Platform::AssetPackHostClasses;
using Platform::LogLevel;
using Vorex::Framework::Asset::Subpackage::ExtractorState;
using Vorex::Framework::Asset::Subpackage::ExtractResult;
using Vorex::Framework::Asset::Subpackage::PreDownloadExtracter;
using Calls = std::vector<std::vector<std::string>>;

// Callbacks built in Make capture this fixture, so the extracter must be gone before any member
// they touch.
class PreDownloadExtracterTest : public AssetPackFixture {
protected:
    void TearDown() override {
        // Has to come before the base class cleans up, because a worker that is still running
        // could use what the base set up.
        extracter.reset(); // waits for its worker
        AssetPackFixture::TearDown();
    }

    // Call it after the packs and settings are in place. The returned reference is good until
    // extracter is reset or Make runs again, which would replace the object.
    PreDownloadExtracter& Make() {
        PreDownloadExtracter::Owner owner;
        owner.findRes = [this](const std::string& name) { return FindRes(name); };
        owner.assetLevel = [] { return std::string(); };
        // The callback below reaches the extracter through this member, which is set only once
        // construction is over. Tests therefore raise stopAfterFirst after Make has returned.
        extracter = std::make_unique<PreDownloadExtracter>(
            std::move(owner),
            [this](const std::string& name) {
                {
                    // The inner braces release the mutex before StopExtract is called. It isn't
                    // recursive, so a callback arriving from inside that call would otherwise lock
                    // up on it.
                    std::lock_guard lock(mutex);
                    extracted.push_back(name);
                }
                // exchange reads and clears the flag in one step, so the stop happens for one file
                // and files that land later pass through.
                if (stopAfterFirst.exchange(false))
                    extracter->StopExtract();
            },
            [this](const std::string& name, ExtractResult code) {
                // Answers to RequestRes land here, whereas the callback above records each file
                // that was moved. A file moved by StartExtract alone shows up in extracted and not
                // in done.
                std::lock_guard lock(mutex);
                done.emplace_back(name, code);
            });
        return *extracter;
    }

    // Steps the manual clock past each poll the worker waits in, until `condition` holds.
    bool RunUntil(const std::function<bool()>& condition) {
        // The clock advances by one poll interval, and only when somebody is waiting on it, so a
        // step isn't spent while the worker is busy. A false result means the condition was not
        // met by the deadline, which is why the tests wrap the call in ASSERT_TRUE.
        return Vorex::Testing::WaitUntil(condition, Vorex::Testing::kWaitDeadline, [] {
            if (!Platform::WaitClock::PendingWaits().empty())
                Platform::WaitClock::Advance(PreDownloadExtracter::kPollInterval);
        });
    }

    // Asks for both, so that the checks that follow don't race with a worker that has set its
    // state but not yet ended.
    bool Finished() { return extracter->State() == ExtractorState::Finished && !extracter->WorkerRunning(); }

    // Returns a copy made under the lock, so a test can compare it while the worker goes on
    // appending.
    std::vector<std::pair<std::string, ExtractResult>> Done() {
        std::lock_guard lock(mutex);
        return done;
    }
    std::vector<std::string> Extracted() {
        std::lock_guard lock(mutex);
        return extracted;
    }

    // Members are destroyed in reverse order, so left alone this one would outlive the mutex and
    // the lists that its callbacks use. TearDown resets it explicitly for that reason.
    std::unique_ptr<PreDownloadExtracter> extracter;
    std::mutex mutex;
    std::vector<std::pair<std::string, ExtractResult>> done;
    std::vector<std::string> extracted;
    // Atomic because the test sets it while the callback may read it on another thread.
    std::atomic<bool> stopAfterFirst{false};
};

// Availability follows the settings and the bridge; a setting that cannot be read is one error, never a throw.
struct UnavailableCase : Vorex::Testing::NamedCase {
    const char* json;         // null: fast-follow on with one pack
    bool truncateTable;       // the pack table loses its second half
    const char* missingClass; // a Java class the bridge cannot reach, or null
    bool logsError;           // an error line with the extractor's prefix
};
// Switched-off settings and unreachable Java classes are ordinary answers and give no error under
// the extracter's prefix. The last two rows hold data that can't be read, JSON that breaks off
// inside a value and a pack table cut in half, and these must be logged.
const UnavailableCase kUnavailable[] = {
    {{"FastFollowOff"}, R"({"OpenFastFollowMode":false,"FastFollowAssetPackCount":1})", false, nullptr, false},
    {{"NoPacks"}, R"({"OpenFastFollowMode":true,"FastFollowAssetPackCount":0})", false, nullptr, false},
    {{"NoManager"}, nullptr, false, AssetPackManagerBridge::kManagerFactory, false},
    {{"NoObserver"}, nullptr, false, AssetPackManagerBridge::kObserverClass, false},
    {{"CorruptSettingsJson"}, R"({"OpenFastFollowMode":tr)", false, nullptr, true},
    {{"TruncatedPackTable"}, nullptr, true, nullptr, true},
};

class PreDownloadExtracterUnavailableTest : public PreDownloadExtracterTest,
                                            public ::testing::WithParamInterface<UnavailableCase> {};

TEST_P(PreDownloadExtracterUnavailableTest, EveryOperationIsANeutralAnswer) {
    const auto& row = GetParam();
    auto table = AssetPackInfo({{"fast_follow_0", AABRuntimeSetting::NORMAL_ASSET_LEVEL, {"a.txt"}, 10}});
    if (row.truncateTable)
        table.resize(table.size() / 2);
    StartWithSettings(row.json ? row.json : SettingsJson(true, 1), table);
    // Taken away after the start but before Make, so the extracter under test meets the gap from
    // its beginning.
    if (row.missingClass)
        Platform::JavaBridge::UnregisterClass(row.missingClass);
    // The pack really is there with its file, so the missing a.txt in the outer package further
    // down is due to the extracter being unavailable and not to an absent source.
    InstallPack("fast_follow_0", {{"a.txt", "aaaa"}});
    auto& x = Make();
    EXPECT_FALSE(x.IsAvailable());
    x.RequestRes("a.txt");
    // Checked straight after the request, without RunUntil: the answer comes within the call, and
    // no worker is involved.
    EXPECT_EQ(Done(), (std::vector<std::pair<std::string, ExtractResult>>{{"a.txt", ExtractResult::Unavailable}}));
    x.StartExtract();
    // Starting while unavailable goes directly to Finished, so code that waits for the end isn't
    // left hanging.
    EXPECT_EQ(x.State(), ExtractorState::Finished);
    EXPECT_FALSE(x.WorkerRunning());
    EXPECT_EQ(x.GetTotalExtractFileSize(), 0);
    EXPECT_EQ(x.GetExtractedSize(), 0);
    EXPECT_FALSE(x.IsResCovered("a.txt"));
    EXPECT_NO_THROW(x.FetchPacks());
    EXPECT_NO_THROW(x.CancelAndRemovePacks());
    EXPECT_TRUE(PackCalls("fetch").empty());
    EXPECT_TRUE(PackCalls("removePack").empty());
    EXPECT_FALSE(Platform::FileSystem::Exists(Outer("a.txt")));
    bool prefixed = false;
    for (const auto& e : log->Entries())
        prefixed =
            prefixed || (e.level == LogLevel::Error && e.message.rfind(PreDownloadExtracter::kLogPrefix, 0) == 0);
    // Compared for equality, so the rows that expect silence fail on a prefixed error just as the
    // corrupt ones fail without it. The rfind call with position 0 above is a "starts with" test.
    EXPECT_EQ(prefixed, row.logsError);
    ExpectBalanced();
}

INSTANTIATE_TEST_SUITE_P(Settings, PreDownloadExtracterUnavailableTest, ::testing::ValuesIn(kUnavailable),
                         Vorex::Testing::CaseName{});

TEST_F(PreDownloadExtracterTest, APackWithoutResourcesForTheLevelIsCancelledAndRemoved) {
    StartWithPacks({{"fast_follow_0", AABRuntimeSetting::NORMAL_ASSET_LEVEL, {"a.txt"}, 10},
                    {"fast_follow_1", "HIGH_ASSET_LEVEL", {"b.txt"}, 10}});
    EXPECT_TRUE(Make().IsAvailable());
    // Only the pack of the other level is touched, and this happens without StartExtract or
    // RefreshState.
    EXPECT_EQ(PackCalls("cancel"), (Calls{{"fast_follow_1"}}));
    EXPECT_EQ(PackCalls("removePack"), (Calls{{"fast_follow_1"}}));
    ExpectBalanced();
}

TEST_F(PreDownloadExtracterTest, TheTransferCreditIsTheSinglePrecisionProductInSixtyFourBits) {
    EXPECT_EQ(PreDownloadExtracter::TransferCredit(50, 1000), 500);
    // The single-precision product falls just short of 330 and the fraction is cut off, giving
    // 329. Integer or double arithmetic would give 330 and fail here.
    EXPECT_EQ(PreDownloadExtracter::TransferCredit(33, 1000), 329);
    // Half of 6442450944 is 3221225472, which is already above the signed 32-bit limit of
    // 2147483647.
    EXPECT_EQ(PreDownloadExtracter::TransferCredit(50, 6LL << 30), 3LL << 30); // no 32-bit overflow
}

TEST_F(PreDownloadExtracterTest, ATransferringPackCountsItsTransferAndItsMove) {
    StartWithPacks({{"fast_follow_0", AABRuntimeSetting::NORMAL_ASSET_LEVEL, {"a.txt"}, 1000}});
    Know("a.txt", "aaaa");
    AssetPackHostClasses::SetPackState("fast_follow_0", 3, 50);
    auto& x = Make();
    x.RefreshState();
    // A pack still in transfer counts its 1000 bytes twice, once for the transfer and once for the
    // move, which makes 2000. At 50 percent the credit is 500, with nothing yet for the move.
    EXPECT_EQ(x.GetTotalExtractFileSize(), 2000);
    EXPECT_EQ(x.GetExtractedSize(), 500);
    EXPECT_TRUE(x.IsResCovered("a.txt"));
    EXPECT_TRUE(AssetPackHostClasses::Observer().listening == false); // nothing left to obtain by other means
    ExpectBalanced();
}

TEST_F(PreDownloadExtracterTest, RequestedResourcesMoveFirstAndTheRestFollowOnStart) {
    StartWithPacks({{"fast_follow_0", AABRuntimeSetting::NORMAL_ASSET_LEVEL, {"a.txt", "b.txt", "c.txt"}, 12}});
    const auto assets = InstallPack("fast_follow_0", {{"a.txt", "aaaa"}, {"b.txt", "bbbb"}, {"c.txt", "cccc"}});
    auto& x = Make();
    x.RequestRes("b.txt");
    // Waits for the worker to end as well as for the answer, so the file checks below look at a
    // settled state.
    ASSERT_TRUE(RunUntil([&] { return !Done().empty() && !x.WorkerRunning(); }));
    EXPECT_EQ(Done(), (std::vector<std::pair<std::string, ExtractResult>>{{"b.txt", ExtractResult::Success}}));
    EXPECT_TRUE(Platform::FileSystem::Exists(Outer("b.txt")));
    EXPECT_FALSE(Platform::FileSystem::Exists(assets + "/b.txt"));
    EXPECT_TRUE(Platform::FileSystem::Exists(assets + "/a.txt")); // not started: only the request moved

    x.StartExtract();
    ASSERT_TRUE(RunUntil([&] { return Finished(); }));
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_EQ(Platform::FileSystem::ReadAllBytes(Outer(name)).size(), 4u) << name;
    // The request put b.txt first, and the rest follow in the order of the pack's list. b.txt
    // appears once: the later start does not report it again.
    EXPECT_EQ(Extracted(), (std::vector<std::string>{"b.txt", "a.txt", "c.txt"}));
    // One removal, made after the last file has left the pack. The stop test further down shows
    // that a pack still holding files is kept.
    EXPECT_EQ(PackCalls("removePack"), (Calls{{"fast_follow_0"}}));
    EXPECT_EQ(x.ResultFlags(), 0);
    ExpectBalanced();
}

TEST_F(PreDownloadExtracterTest, ASourceWithTheWrongCrcStaysAndFails) {
    StartWithPacks({{"fast_follow_0", AABRuntimeSetting::NORMAL_ASSET_LEVEL, {"a.txt"}, 4}});
    const auto assets = InstallPack("fast_follow_0", {{"a.txt", "aaaa"}});
    // Describes a.txt by other bytes than the pack holds, so the source fails its check. It is
    // called after InstallPack so that this description is the one in force.
    Know("a.txt", "other bytes");
    auto& x = Make();
    x.RequestRes("a.txt");
    ASSERT_TRUE(RunUntil([&] { return !Done().empty() && !x.WorkerRunning(); }));
    EXPECT_EQ(Done().front().second, ExtractResult::Failed);
    EXPECT_TRUE(Platform::FileSystem::Exists(assets + "/a.txt"));
    EXPECT_FALSE(Platform::FileSystem::Exists(Outer("a.txt")));
    EXPECT_EQ(x.HighestResultFlag(), 4);
    ExpectBalanced();
}

TEST_F(PreDownloadExtracterTest, ANameLeavingItsFolderIsRefusedBeforeAnyMove) {
    StartWithPacks({{"fast_follow_0", AABRuntimeSetting::NORMAL_ASSET_LEVEL, {"../escape.txt"}, 4}});
    InstallPack("fast_follow_0", {});
    // The name is known to the catalogue, so the request isn't turned away merely for being
    // unknown.
    Know("../escape.txt", "eeee");
    auto& x = Make();
    x.RequestRes("../escape.txt");
    ASSERT_TRUE(RunUntil([&] { return !Done().empty() && !x.WorkerRunning(); }));
    EXPECT_EQ(Done().front().second, ExtractResult::Failed);
    EXPECT_FALSE(std::filesystem::exists(OuterRoot() + "/../escape.txt"));
    ExpectBalanced();
}

TEST_F(PreDownloadExtracterTest, APackWhoseFilesArrivedByOtherMeansIsCancelledAndRemoved) {
    StartWithPacks({{"fast_follow_0", AABRuntimeSetting::NORMAL_ASSET_LEVEL, {"a.txt", "b.txt"}, 8},
                    {"fast_follow_1", AABRuntimeSetting::NORMAL_ASSET_LEVEL, {"c.txt", "d.txt"}, 8}});
    for (const char* name : {"a.txt", "b.txt"}) {
        Know(name, "xxxx");
        WriteFile(Outer(name), "xxxx");
    }
    // Both files of the second pack are known, but only c.txt is written to the outer package,
    // which leaves this pack one file short.
    Know("c.txt", "cccc");
    Know("d.txt", "dddd");
    WriteFile(Outer("c.txt"), "cccc");
    auto& x = Make();
    x.RefreshState(); // fast_follow_0 is whole already; fast_follow_1 lacks one file
    EXPECT_EQ(PackCalls("removePack"), (Calls{{"fast_follow_0"}}));
    EXPECT_TRUE(AssetPackHostClasses::Observer().listening);

    // d.txt is not written to disk here: the notice alone completes the pack.
    x.OnResObtained("d.txt"); // the service downloaded the last one
    EXPECT_EQ(PackCalls("removePack"), (Calls{{"fast_follow_0"}, {"fast_follow_1"}}));
    // Listening lasts as long as some pack waits for a file, so it ends with the removal of the
    // second one.
    EXPECT_FALSE(AssetPackHostClasses::Observer().listening);
    ExpectBalanced();
}

TEST_F(PreDownloadExtracterTest, AStalledTransferEndsWithOneLineAPackAndFullCredit) {
    StartWithPacks({{"fast_follow_0", AABRuntimeSetting::NORMAL_ASSET_LEVEL, {"a.txt"}, 1000},
                    {"fast_follow_1", AABRuntimeSetting::NORMAL_ASSET_LEVEL, {"b.txt"}, 1000}});
    Know("a.txt", "aaaa");
    Know("b.txt", "bbbb");
    AssetPackHostClasses::SetPackState("fast_follow_0", 3, 50);
    AssetPackHostClasses::SetPackState("fast_follow_1", 3, 10);
    std::atomic<int> queries{0};
    AssetPackHostClasses::SetOnStateQuery([&] { ++queries; });
    auto& x = Make();
    x.StartExtract();
    ASSERT_TRUE(RunUntil([&] { return Finished(); }));
    // The hook fires once a round and not once a pack, so two packs still make 61 queries.
    EXPECT_EQ(queries.load(), 1 + 60); // the first look, then 60 rounds of an unmoved figure
    // Each pack is credited with its whole share: the transfer and the move it will never make.
    EXPECT_EQ(x.GetTotalExtractFileSize(), 4000);
    // The stalled packs had earned only 500 and 100 bytes by their transfers. Raising each to its
    // full 2000 lets the progress reach the total although no file was moved.
    EXPECT_EQ(x.GetExtractedSize(), 4000);
    for (const char* pack : {"fast_follow_0", "fast_follow_1"})
        EXPECT_TRUE(log->Has(LogLevel::Error, std::string(PreDownloadExtracter::kDecompressFail) +
                                                  PreDownloadExtracter::kDecompressFailPack + pack +
                                                  PreDownloadExtracter::kLoopOverLimit));
    // The check above shows that each pack has at least one such line; the count shows there are
    // no further ones.
    std::size_t overLimit = 0;
    for (const auto& e : log->Entries())
        overLimit += e.message.find(PreDownloadExtracter::kLoopOverLimit) != std::string::npos;
    EXPECT_EQ(overLimit, 2u);
    ExpectBalanced();
}

TEST_F(PreDownloadExtracterTest, ATransferThatCompletesIsMovedAndTheSizeNeverExceedsTheTotal) {
    StartWithPacks({{"fast_follow_0", AABRuntimeSetting::NORMAL_ASSET_LEVEL, {"a.txt"}, 4}});
    Know("a.txt", "aaaa");
    AssetPackHostClasses::SetPackState("fast_follow_0", 3, 10);
    std::atomic<int> queries{0};
    AssetPackHostClasses::SetOnStateQuery([&] {
        // The first two queries see 10 percent. The equality makes the change happen once, and the
        // files are installed before the state is altered, so a completed pack is not reported
        // while its folder is still empty.
        if (++queries == 3) { // the platform finishes its transfer
            InstallPack("fast_follow_0", {{"a.txt", "aaaa"}});
            AssetPackHostClasses::SetPackState("fast_follow_0", 4, 100);
        }
    });
    auto& x = Make();
    x.StartExtract();
    ASSERT_TRUE(RunUntil([&] {
        // Checked at every look and not just at the end, so an overshoot while transfer credit
        // gives way to moved bytes would be noticed too.
        EXPECT_LE(x.GetExtractedSize(), x.GetTotalExtractFileSize());
        return Finished();
    }));
    EXPECT_TRUE(Platform::FileSystem::Exists(Outer("a.txt")));
    EXPECT_EQ(Extracted(), (std::vector<std::string>{"a.txt"}));
    ExpectBalanced();
}

TEST_F(PreDownloadExtracterTest, AStopLetsOnlyRequestsThrough) {
    StartWithPacks({{"fast_follow_0", AABRuntimeSetting::NORMAL_ASSET_LEVEL, {"a.txt", "b.txt", "c.txt"}, 12}});
    const auto assets = InstallPack("fast_follow_0", {{"a.txt", "aaaa"}, {"b.txt", "bbbb"}, {"c.txt", "cccc"}});
    auto& x = Make();
    stopAfterFirst = true; // the service pauses as the first file lands
    x.StartExtract();
    // Waits for the first file and an idle worker instead of Finished, a state that a stopped run
    // doesn't reach.
    ASSERT_TRUE(RunUntil([&] { return !Extracted().empty() && !x.WorkerRunning(); }));
    EXPECT_EQ(x.State(), ExtractorState::Stopped);
    EXPECT_EQ(Extracted(), (std::vector<std::string>{"a.txt"}));
    EXPECT_TRUE(PackCalls("removePack").empty()); // the pack still holds files

    x.RequestRes("c.txt"); // an urgent file is still served while stopped
    ASSERT_TRUE(RunUntil([&] { return !Done().empty() && !x.WorkerRunning(); }));
    EXPECT_EQ(Done(), (std::vector<std::pair<std::string, ExtractResult>>{{"c.txt", ExtractResult::Success}}));
    EXPECT_TRUE(Platform::FileSystem::Exists(assets + "/b.txt"));
    // Serving c.txt leaves the state at Stopped, and b.txt stays in the pack: a request does not
    // resume the rest.
    EXPECT_EQ(x.State(), ExtractorState::Stopped);
    ExpectBalanced();
}

// The catalogue's files outweigh the setting's extract size: the progress is held at the total, with a warning.
TEST_F(PreDownloadExtracterTest, AnExtractedSizeAboveTheTotalIsHeldAtTheTotal) {
    StartWithPacks({{"fast_follow_0", AABRuntimeSetting::NORMAL_ASSET_LEVEL, {"a.txt"}, 4}});
    // Eight bytes of content against the 4 that the settings give for this pack.
    InstallPack("fast_follow_0", {{"a.txt", "eight by"}});
    auto& x = Make();
    x.StartExtract();
    ASSERT_TRUE(RunUntil([&] { return Finished(); }));
    // An installed pack has only its move left and counts its size once, so the total is 4 and not
    // 8. The 8 extracted bytes exceed it and are cut back to 4.
    EXPECT_EQ(x.GetTotalExtractFileSize(), 4);
    EXPECT_EQ(x.GetExtractedSize(), 4);
    EXPECT_TRUE(log->Has(LogLevel::Warning, std::string(PreDownloadExtracter::kLogPrefix) +
                                                "_extractedFileSize:8 + _totalDecompressedSize:0 > "
                                                "_totalExtractFileSize:4"));
    ExpectBalanced();
}

// A pack on another file system: the file is copied under a temporary name, flushed, renamed, and only then is
// the source deleted.
TEST_F(PreDownloadExtracterTest, AMoveAcrossFileSystemsLeavesOneWholeFile) {
    // Keeps the mount made below out of the rest of the system.
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    Vorex::Testing::TempFolder packDisk;
    // A rename can't cross file systems, so putting the pack on its own tmpfs forces the copying
    // path.
    const auto mount = Vorex::Testing::PrivateMount::MountTmpfs(packDisk.Path() + "/disk", "size=4m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    StartWithPacks({{"fast_follow_0", AABRuntimeSetting::NORMAL_ASSET_LEVEL, {"sub/a.txt"}, 6}});
    const auto assets = InstallPackAt(packDisk.Path() + "/disk", "fast_follow_0", {{"sub/a.txt", "across"}});
    auto& x = Make();
    x.StartExtract();
    ASSERT_TRUE(RunUntil([&] { return Finished(); }));
    EXPECT_EQ(Platform::FileSystem::ReadAllBytes(Outer("sub/a.txt")), TextBytes("across"));
    EXPECT_FALSE(Platform::FileSystem::Exists(assets + "/sub/a.txt"));
    EXPECT_FALSE(Platform::FileSystem::Exists(Outer("sub/a.txt") + PreDownloadExtracter::kMoveTempSuffix));
    EXPECT_EQ(Extracted(), (std::vector<std::string>{"sub/a.txt"}));
    EXPECT_EQ(x.ResultFlags(), 0);
    // Done here and not left to TearDown, because mount and packDisk are locals that go out of
    // scope before TearDown runs.
    extracter.reset();
    ExpectBalanced();
}

// The outer package on a 1 MiB disk and a 2 MiB resource in a pack elsewhere: DiskFull, the source untouched,
// nothing under the final or the temporary name, and no "extracted" for the service to record.
TEST_F(PreDownloadExtracterTest, AFullDiskGivesDiskFullAndKeepsTheSource) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    // The small disk is mounted over the outer root before anything is set up, since files written
    // there earlier would be hidden by it.
    const auto mount = Vorex::Testing::PrivateMount::MountTmpfs(OuterRoot(), "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    // 2 << 20 is 2097152 bytes, twice the 1048576 the disk can hold, so the copy has to run out of
    // room partway.
    StartWithPacks({{"fast_follow_0", AABRuntimeSetting::NORMAL_ASSET_LEVEL, {"big.bin"}, 2 << 20}});
    const std::string big(2 << 20, 'b');
    const auto assets = InstallPack("fast_follow_0", {{"big.bin", big}});
    auto& x = Make();
    x.RequestRes("big.bin");
    ASSERT_TRUE(RunUntil([&] { return !Done().empty() && !x.WorkerRunning(); }));
    EXPECT_EQ(Done(), (std::vector<std::pair<std::string, ExtractResult>>{{"big.bin", ExtractResult::DiskFull}}));
    EXPECT_EQ(x.HighestResultFlag(), static_cast<std::int32_t>(ExtractResult::DiskFull));
    // Compared without adding kLogPrefix, because this text already starts with it.
    EXPECT_TRUE(log->Has(LogLevel::Error, PreDownloadExtracter::kDiskFull));
    // Compares the whole content, since a source that merely exists could still have been cut
    // short.
    EXPECT_EQ(Platform::FileSystem::ReadAllBytes(assets + "/big.bin"), TextBytes(big));
    EXPECT_FALSE(Platform::FileSystem::Exists(Outer("big.bin")));
    EXPECT_FALSE(Platform::FileSystem::Exists(Outer("big.bin") + PreDownloadExtracter::kMoveTempSuffix));
    EXPECT_TRUE(Extracted().empty());
    extracter.reset();
    ExpectBalanced();
}

} // namespace
