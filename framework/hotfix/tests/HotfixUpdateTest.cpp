// A whole update carried to its end against the content server: the release writer makes the documents and
// archives (a zip from 1 to 2, a Zstandard archive from 2 to 3), and the pipeline unpacks, patches (diffs
// against built-in and writable files, a diff whose writable base is damaged and is fetched whole), stores the
// new version and removes its work folders. Then the unpack step's hostile and broken archives, each recorded as
// left by an earlier run and met by the finishing unpack step.
#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/core/await/WaitForTrigger.h"
#include "framework/core/await/WaitForYesOrNo.h"
#include "framework/core/crypto/MD5Util.h"
#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/RedundantFileCheckSumInfo.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/hotfix/base/ReplacedFiles.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/model/PatchProgressRecord.h"
#include "framework/hotfix/patch/HPatchUtils.h"
#include "framework/hotfix/record/HFPatchInfoFB_generated.h"
#include "framework/hotfix/service/HotfixService.h"
#include "framework/hotfix/steps/HotFixPatchBase.h"
#include "framework/hotfix/steps/HotFixReDownload.h"
#include "framework/hotfix/steps/HotFixUnzipBase.h"
#include "framework/hotfix/tests/ForcedEntry.h"
#include "framework/hotfix/tests/HotfixFixture.h"
#include "framework/hotfix/unzip/ZipUnzipWorker.h"
#include "framework/hotfix/version/HotfixLocalConfig.h"
#include "framework/hotfix/version/ResVersionData.h"
#include "framework/http/downloader/NativeDownloadLibrary.h"
#include "platform/io/FileSystem.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/ChildTest.h"
#include "platform/testing/Files.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/PrivateMount.h"
#include "platform/testing/WaitUntil.h"
#include "tools/content-builder/CheckSumRecordWriter.h"
#include "tools/content-builder/ReleaseWriter.h"
#include "tools/content-builder/ZipWriter.h"
#include "tools/content-server/ContentServer.h"

namespace {

using namespace Vorex::Framework::Hotfix;
namespace CB = Vorex::Tools::ContentBuilder;
namespace fs = std::filesystem;
using Vorex::Core::FileSystem::OuterPackage;
using Vorex::Core::FileSystem::VFileSystem;
using Vorex::Testing::ToBytes;
using Tree = std::map<std::string, std::vector<std::uint8_t>>;

// The player: answers every question yes, acknowledges errors unless told to hold them, and keeps what it saw.
class Player : public HotfixService {
public:
    void OnErrorConfirm(HotfixError error, std::shared_ptr<Vorex::Core::WaitForTrigger> wait, std::any) override {
        errors.push_back(error);
        if (!holdErrors)
            wait->Trigger();
    }
    void OnErrorChoice(HotfixError error, std::shared_ptr<Vorex::Core::WaitForYesOrNo> wait, std::any) override {
        errors.push_back(error);
        if (!holdErrors)
            wait->YesOrNo(true);
    }
    void OnConfirm(HotfixTips tips, std::shared_ptr<Vorex::Core::WaitForTrigger> wait, std::any param) override {
        asked.push_back({tips, std::any_cast<std::int64_t>(param)});
        if (holdSpace && tips == HotfixTips::HardDiskFull)
            spaceWait = std::move(wait); // the test frees space, then answers
        else
            wait->Trigger();
    }
    void OnFinish() override { ++finished; }
    bool AcceptVersion(const std::string& version) override {
        checked.push_back(version);
        return version != refuse;
    }

    std::vector<HotfixError> errors;
    std::vector<std::pair<HotfixTips, std::int64_t>> asked;
    bool holdErrors = false;
    bool holdSpace = false;
    std::shared_ptr<Vorex::Core::WaitForTrigger> spaceWait;
    int finished = 0;
    std::string refuse; // the version AcceptVersion refuses
    std::vector<std::string> checked;
};

class HotfixUpdateTest : public Vorex::Testing::HotfixFixture {
protected:
    void SetUp() override {
        FileSystemFixture::SetUp();
        m_server =
            std::make_unique<Vorex::Tools::ContentServer>(Vorex::Tools::ContentServerOptions{.root = m_dir.Path()});
        ASSERT_TRUE(m_server->Start());
    }
    void TearDown() override {
        HotFixPatchBase::SetProcessorCountForTests(0);
        m_player.reset();
        m_engine.reset();
        m_server.reset();
        HotfixFixture::TearDown();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_server->Port()) + "/res"; }

public:
    static void WriteTree(const fs::path& root, const Tree& tree) {
        for (const auto& [path, bytes] : tree)
            Vorex::Testing::WriteFile(root / path, bytes);
    }

protected:
    // A new process whose built-in package holds `builtin` and the local configuration, the writable package
    // `writable`.
    void Launch(const Tree& builtin, const Tree& writable = {}) {
        m_player.reset();
        m_engine.reset();
        NewProcess();
        m_package.files.clear();
        for (const auto& [path, bytes] : builtin)
            m_package.files.push_back({path, bytes});
        m_package.files.push_back(
            {HotfixLocalConfigHelper::LocalConfigPath(),
             ToBytes(R"({"serverUrls":[")" + Base() + R"("],"channelId":"ch","ver":"1","openHotfix":true})")});
        BuildPackage(m_package);
        for (const auto& [path, bytes] : writable)
            Vorex::Testing::WriteFile(Outer(path), bytes);
        m_engine = StartEngine();
        HotfixService::SetHasLaunchedGame(true);
        Vorex::Framework::DiskUtilsBridge::SetCheckAvailableSpaceBytes([] { return std::int64_t{1} << 40; });
        m_player = std::make_unique<Player>();
    }
    bool RunUntil(const std::function<bool()>& condition) {
        return Vorex::Testing::WaitUntil(condition, Vorex::Testing::kWaitDeadline,
                                         [this] { m_engine->RunFrames(1, 0.02f); });
    }
    bool RunToTheEnd() {
        const auto wait = m_player->Execute();
        return RunUntil([&] { return !wait->KeepWaiting(); });
    }
    // What the client reads for `path` through its file system.
    static std::string Md5Read(const std::string& path) {
        const auto bytes = VFileSystem::ReadAllBytes(path);
        return bytes ? Vorex::MD5Util::GetMD5FromBytes(*bytes) : "missing";
    }

    // The writable tree as version 3 left it (every file's MD5 as the client reads it), 3 stored, nothing owed,
    // the work folders gone.
    void ExpectVersion3(const Tree& v3) {
        for (const auto& [path, bytes] : v3)
            EXPECT_EQ(Md5Read(path), Vorex::MD5Util::GetMD5FromBytes(bytes)) << path;
        EXPECT_FALSE(OuterPackage::Exists("w/gone.txt"));
        EXPECT_FALSE(OuterPackage::Exists("a/keep.txt")); // unchanged files stay in the built-in package
        EXPECT_EQ(m_player->CurVersion(), "3");
        EXPECT_FALSE(m_player->HFProgressInfo()->HasUnFinishPatch());
        for (const char* folder : {HotfixService::UnzipTempFolder, HotfixService::PatchTempFolder,
                                   "HotFixTemp/DownloadTemp/1", "HotFixTemp/DownloadTemp/2"})
            EXPECT_FALSE(fs::exists(Outer(folder))) << folder;
    }

    std::unique_ptr<Vorex::Tools::ContentServer> m_server;
    std::unique_ptr<Platform::Engine> m_engine;
    std::unique_ptr<Player> m_player;
};

std::vector<std::uint8_t> Edited(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
    for (std::size_t i = 0; i < 64; ++i)
        bytes[(at + i) % bytes.size()] = static_cast<std::uint8_t>(value + i);
    return bytes;
}

// Versions 1, 2 (a zip from 1) and 3 (a Zstandard archive from 2) with NEW, REPLACE, DELETE and DIFF changes
// (diffs against built-in and writable files, one against what 2 wrote), written by the release writer under
// "res" of `dir`; the player's writable package holds some files of 1, one of them damaged since.
struct Release {
    Tree v1, v2, v3, writable;
};
// `write` false gives the trees of a release written before (by another process). `bigNew` bytes, when
// given, make a NEW file of 2 and one of 3 that unpack far larger than their archives.
Release WriteRelease(const Vorex::Testing::TempFolder& dir, bool write = true, std::size_t bigNew = 0) {
    using Vorex::Testing::CompressibleBytes;
    Release r;
    Tree& v1 = r.v1;
    v1 = {{"a/keep.txt", ToBytes("same in every version")},  {"a/replace.txt", ToBytes("old")},
          {"a/builtin.bin", CompressibleBytes(64 << 10, 1)}, {"w/writable.bin", CompressibleBytes(64 << 10, 2)},
          {"w/damaged.bin", CompressibleBytes(64 << 10, 3)}, {"w/gone.txt", ToBytes("removed in 2")}};
    Tree& v2 = r.v2;
    v2 = v1;
    v2["a/replace.txt"] = ToBytes("replaced whole in version 2");
    v2["a/builtin.bin"] = Edited(v1.at("a/builtin.bin"), 1000, 7);
    v2["w/writable.bin"] = Edited(v1.at("w/writable.bin"), 2000, 9);
    v2["w/damaged.bin"] = Edited(v1.at("w/damaged.bin"), 3000, 11);
    v2.erase("w/gone.txt");
    v2["n/new.txt"] = ToBytes("new in 2");
    if (bigNew > 0)
        v2["n/big.txt"] = ToBytes(std::string(bigNew, 'b'));
    Tree& v3 = r.v3;
    v3 = v2;
    v3["a/builtin.bin"] = Edited(v2.at("a/builtin.bin"), 40000, 13); // a diff against what 2 wrote
    v3["n/third.txt"] = ToBytes("new in 3");
    if (bigNew > 0)
        v3["n/big3.txt"] = ToBytes(std::string(bigNew, '3'));
    r.writable = {{"w/writable.bin", v1.at("w/writable.bin")},
                  {"w/damaged.bin", Edited(v1.at("w/damaged.bin"), 0, 99)},
                  {"w/gone.txt", v1.at("w/gone.txt")}};
    if (!write)
        return r;
    HotfixUpdateTest::WriteTree(dir / "v1", v1);
    HotfixUpdateTest::WriteTree(dir / "v2", v2);
    HotfixUpdateTest::WriteTree(dir / "v3", v3);
    CB::ReleaseDescription release{.channel = "ch", .serverUrls = {}, .versions = {}};
    release.versions.push_back({.version = "1", .tree = dir / "v1", .openTime = {}, .appStoreUrl = {}});
    release.versions.push_back(
        {.version = "2", .tree = dir / "v2", .compress = CB::ReleaseCompress::Zip, .openTime = {}, .appStoreUrl = {}});
    release.versions.push_back(
        {.version = "3", .tree = dir / "v3", .compress = CB::ReleaseCompress::Zstd, .openTime = {}, .appStoreUrl = {}});
    const auto archives = CB::ReleaseWriter::Write(release, dir / "res", {});
    EXPECT_EQ(archives.size(), 2u);
    return r;
}

TEST_F(HotfixUpdateTest, AZipThenAZstdArchiveEndInTheReferenceTree) {
    const Release release = WriteRelease(m_dir);
    const Tree &v1 = release.v1, &v2 = release.v2, &v3 = release.v3;
    ASSERT_FALSE(HasFailure());

    Launch(v1, release.writable);
    // On two processors the executor runs three tasks: the consumer, the one built-in worker while built-in diffs
    // are left (1 to 2 only), and general workers for the rest.
    HotFixPatchBase::SetProcessorCountForTests(2);
    std::vector<std::tuple<std::string, int, int, int>> tasks;
    m_player->RegistOnPatchSuc([&](std::string version, std::int32_t) {
        const auto* step = dynamic_cast<const HotFixPatchBase*>(m_player->CurrentStep());
        if (step && step->Executor()) {
            const auto started = step->Executor()->StartedTasks();
            tasks.emplace_back(version, started.consumers, started.builtinWorkers, started.generalWorkers);
        }
    });
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(tasks, (std::vector<std::tuple<std::string, int, int, int>>{{"", 1, 1, 1}, {"", 1, 0, 2}}));
    EXPECT_TRUE(m_player->errors.empty());
    EXPECT_EQ(m_player->finished, 1);

    ExpectVersion3(v3);
    // The damaged base failed its diff and was fetched whole, once.
    EXPECT_EQ(m_server->BytesServed("/res/files/2/w/damaged.bin"), v2.at("w/damaged.bin").size());

    // A second run finds nothing to do.
    m_server->ClearLog();
    Launch(v1);
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(m_player->CurVersion(), "3");
    for (const auto& request : m_server->Requests())
        EXPECT_EQ(request.path.rfind("/res/ch/", 0), 0u) << request.path; // documents only
}

TEST_F(HotfixUpdateTest, ARefusedVersionPutsBackWhatItReplacedAndTheNextRunUpdates) {
    const Release release = WriteRelease(m_dir);
    ASSERT_FALSE(HasFailure());
    Launch(release.v1, release.writable);
    m_player->refuse = "2";
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(m_player->checked, std::vector<std::string>{"2"});
    EXPECT_EQ(m_player->RefusedVersion(), "2");
    // Version 1 as it was: the replaced and deleted writable files back, the added ones gone, nothing owed
    // (version 3 builds on the refused 2 and leaves with it), no archive kept.
    EXPECT_EQ(m_player->CurVersion(), "1");
    EXPECT_FALSE(m_player->HFProgressInfo()->HasUnFinishPatch());
    for (const auto& [path, bytes] : release.writable)
        EXPECT_EQ(Vorex::Testing::ReadFileBytes(Outer(path)), bytes) << path;
    for (const auto& [path, bytes] : release.v1) {
        if (!release.writable.count(path)) {
            EXPECT_FALSE(OuterPackage::Exists(path)) << path;
        }
    }
    EXPECT_FALSE(OuterPackage::Exists("n/new.txt"));
    EXPECT_FALSE(fs::exists(Outer(ReplacedFiles::Folder)));
    EXPECT_FALSE(fs::exists(Outer("HotFixTemp/DownloadTemp/1")));

    // Served again and accepted, the release updates as if the refused run had never been.
    Launch(release.v1);
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(m_player->checked, (std::vector<std::string>{"2", "3"}));
    ExpectVersion3(release.v3);
    EXPECT_FALSE(fs::exists(Outer(ReplacedFiles::Folder)));
}

// ---- A run killed at a chosen point, and the next run ----

constexpr const char* kChildStop = "VOREX_HF_CHILD_STOP";
constexpr const char* kChildMarker = "child-stopped";

// Runs the one test `test` of this program as a child working in `folder`, with `env` added; its pid or -1.
pid_t SpawnChild(const std::string& test, const std::string& folder, std::vector<std::string> env) {
    env.push_back("VOREX_TEST_ADOPT_FOLDER=" + folder);
    return Vorex::Testing::SpawnChildTest(test, std::move(env));
}

// Tells the parent how the child's run went; whole when it appears.
void Signal(const std::string& marker, const char* text) {
    Vorex::Testing::WriteFile(marker + ".part", text);
    fs::rename(marker + ".part", marker);
}

// Marks the chosen point for the parent and waits there to be killed. Every thread stops with it: a download
// left running until the kill arrives could still move on past the point (a slow parent makes that likely).
[[noreturn]] void StopHere(const std::string& marker) {
    Signal(marker, "stopped");
    for (;;)
        ::raise(SIGSTOP);
}

// The child half of the killed-run cases: the update of the parent's release from 1, held at the point its
// parent names ("download": the patch archive half sent; "unzip": the first archive unpacked; "patch": the
// damaged base's whole copy requested; "record": a change recorded done, its file not yet moved; "allrecorded":
// every change of the last version recorded done, the last file not yet moved; "compaction": the record rewritten
// whole over a journal that holds changes, the journal not yet emptied), where the parent kills it.
TEST_F(HotfixUpdateTest, ChildRunsUntilKilled) {
    const char* stop = std::getenv(kChildStop);
    if (!stop)
        GTEST_SKIP() << "runs only as the child of HotfixRestartTest";
    const Release release = WriteRelease(m_dir, false);
    Launch(release.v1, release.writable);
    const std::string at = stop;
    const std::string marker = m_dir / kChildMarker;
    if (at == "download") {
        // The stall lasts until the kill: no stall timeout ends the request and lets a retry fetch the rest first.
        Vorex::Framework::Http::HttpDownloader::NativeDownloadLibrary::SetTimeouts(0, 24 * 3600 * 1000);
        // The first request holds after half the archive; every later one (the downloader fetches the rest of a
        // stalled range through another request) holds at once, so the archive is never whole before the kill.
        m_server->AddFault({.kind = Vorex::Tools::ContentServerFault::Stall,
                            .path = "/res/patches/1_2.zip",
                            .afterBytes = fs::file_size(m_dir / "res/patches/1_2.zip") / 2,
                            .times = 1});
        m_server->AddFault(
            {.kind = Vorex::Tools::ContentServerFault::Stall, .path = "/res/patches/1_2.zip", .afterBytes = 0});
    }
    if (at == "patch")
        m_server->AddFault(
            {.kind = Vorex::Tools::ContentServerFault::Stall, .path = "/res/files/2/w/damaged.bin", .afterBytes = 0});
    if (at == "unzip")
        m_player->RegistOnUnzipSuc([&](std::string, std::int32_t) { StopHere(marker); });
    if (at == "record") // a diff's output waits in the patch folder
        HPatchUtils::SetBetweenRecordAndMoveForTests([&](const DiffInfo& change) {
            if (change.virtualPath == "w/writable.bin")
                StopHere(marker);
        });
    if (at == "allrecorded") // the last change to 3 is recorded, its output still waits in the patch folder
        HPatchUtils::SetBetweenRecordAndMoveForTests([&](const DiffInfo&) {
            HFPatchInfo& info = *m_player->HFProgressInfo();
            if (info.CurPatchTargetRes() == "3" && info.GetUnFinishedPatchTaskList().empty() &&
                info.GetFailedPatchTaskList().empty())
                StopHere(marker);
        });
    if (at == "compaction") {
        const std::string journal = HotfixService::PatchProgressRecordPath() + PatchProgressRecord::kJournalSuffix;
        const std::uintmax_t empty = PatchProgressRecord::JournalHeader({}).size();
        HFPatchInfo::SetBetweenRecordAndJournalResetForTests([&, journal, empty] {
            std::error_code none; // no journal yet at the first save
            const std::uintmax_t size = fs::file_size(journal, none);
            if (!none && size > empty)
                StopHere(marker);
        });
    }
    const auto wait = m_player->Execute();
    // Mid-download, a resume must find bytes it keeps: the download service's own count of what is still missing
    // (which a resume fetches) is below the archive's size. A file with bytes is not enough: the downloader's
    // progress record comes before the data it vouches for.
    const auto heldOnDisk = [&] {
        for (const HFPatchConfigData& entry : m_player->HFPatchDataList())
            for (const HFPackagePatchInfo& archive : entry.AllPackagePatchInfos())
                if (archive.GetNeedDownloadSize() < archive.GetPatchSize())
                    return true;
        return false;
    };
    const bool held = RunUntil(
        [&] { return (m_server->ActiveStalls() > 0 && (at != "download" || heldOnDisk())) || !wait->KeepWaiting(); });
    if (held && wait->KeepWaiting())
        StopHere(marker);
    Signal(marker, "ended"); // the parent fails at once instead of waiting
    FAIL() << "the update ended before its point";
}

struct KillPoint : Vorex::Testing::NamedCase {
    const char* stop;
    bool resumesDownload = false;
};

class HotfixRestartTest : public HotfixUpdateTest, public ::testing::WithParamInterface<KillPoint> {};

// Whatever point the run died at, the next run ends with the tree of version 3, 3 stored and no work folder.
TEST_P(HotfixRestartTest, TheNextRunEndsInTheReferenceTree) {
    const Release release = WriteRelease(m_dir);
    ASSERT_FALSE(HasFailure());
    const pid_t child = SpawnChild("HotfixUpdateTest.ChildRunsUntilKilled", m_dir.Path(),
                                   {std::string(kChildStop) + "=" + GetParam().stop});
    ASSERT_GT(child, 0);
    const bool stopped = Vorex::Testing::WaitUntil([&] { return fs::exists(m_dir / kChildMarker); });
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(stopped) << "the child never reached its point";
    ASSERT_EQ(Vorex::Testing::ReadFile(m_dir / kChildMarker), "stopped") << "the child ended before its point";

    Launch(release.v1);
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_TRUE(m_player->errors.empty());
    // Each step met the record at its own sub-step: a step with nothing to do leaves the record as it is.
    for (const char* outOfOrder : {HFPatchInfo::kNotSetBeforeUnzip, HFPatchInfo::kNotSetBeforePatch})
        EXPECT_FALSE(m_log.HasContaining(Platform::LogLevel::Error, outOfOrder)) << outOfOrder;
    ExpectVersion3(release.v3);
    if (GetParam().resumesDownload) { // only the bytes the killed run had not kept were fetched again
        EXPECT_LT(m_server->BytesServed("/res/patches/1_2.zip"), fs::file_size(m_dir / "res/patches/1_2.zip"));
    }
}

INSTANTIATE_TEST_SUITE_P(Killed, HotfixRestartTest,
                         ::testing::Values(KillPoint{{"MidDownload"}, "download", true},
                                           KillPoint{{"AfterTheFirstUnpack"}, "unzip", false},
                                           KillPoint{{"MidPatch"}, "patch", false},
                                           KillPoint{{"BetweenRecordAndMove"}, "record", false},
                                           KillPoint{{"EveryChangeRecorded"}, "allrecorded", false},
                                           KillPoint{{"DuringACompaction"}, "compaction", false}));

// The engine goes down, with or without a quit, while the executor holds a change recorded done and not yet
// moved: the service's teardown waits for the executor's tasks (none writes into the freed record or reaches for
// the hub), and the next run ends in the reference tree.
struct EngineDown : Vorex::Testing::NamedCase {
    bool quit;
};

class HotfixEngineDownTest : public HotfixUpdateTest, public ::testing::WithParamInterface<EngineDown> {};

TEST_P(HotfixEngineDownTest, MidPatchTheTeardownWaitsForTheExecutorAndTheNextRunResumes) {
    const Release release = WriteRelease(m_dir);
    ASSERT_FALSE(HasFailure());
    Launch(release.v1, release.writable);
    std::atomic<bool> held{false}, released{false}, serviceGone{false}, goneWhileHeld{false};
    std::atomic<const HPatchUtils*> executor{nullptr};
    HPatchUtils::SetBetweenRecordAndMoveForTests([&](const DiffInfo& change) {
        if (change.virtualPath != "w/writable.bin" || held.exchange(true))
            return;
        // Held until the run is cancelled or the service is gone, whichever the teardown brings first.
        Vorex::Testing::WaitUntil([&] {
            const HPatchUtils* running = executor.load();
            return serviceGone.load() || (running && running->IsCancelled());
        });
        goneWhileHeld = serviceGone.load();
        released = true;
    });
    const auto wait = m_player->Execute();
    ASSERT_TRUE(RunUntil([&] { return held.load() || !wait->KeepWaiting(); }));
    ASSERT_TRUE(held) << "the update ended before the executor held its change";
    const auto* step = dynamic_cast<const HotFixPatchBase*>(m_player->CurrentStep());
    ASSERT_TRUE(step && step->Executor());
    executor = step->Executor();

    if (GetParam().quit)
        m_engine->Quit();
    m_player.reset();
    serviceGone = true;
    m_engine.reset();
    ASSERT_TRUE(Vorex::Testing::WaitUntil([&] { return released.load(); }));
    EXPECT_FALSE(goneWhileHeld) << "the service went while its executor still held a change";

    Vorex::Testing::FreshProcess(); // the next run is a new process, without the quit
    Launch(release.v1);
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_TRUE(m_player->errors.empty());
    ExpectVersion3(release.v3);
}

INSTANTIATE_TEST_SUITE_P(Down, HotfixEngineDownTest,
                         ::testing::Values(EngineDown{{"AfterAQuit"}, true}, EngineDown{{"WithoutAQuit"}, false}),
                         Vorex::Testing::CaseName{});

// A run that ended after the last byte of 1_2 was written but before it was checked and moved leaves every byte in
// its temporary: the next run fetches it only if those bytes do not match the archive's MD5.
struct HeldArchive : Vorex::Testing::NamedCase {
    bool damaged;
};

class HotfixHeldArchiveTest : public HotfixUpdateTest, public ::testing::WithParamInterface<HeldArchive> {};

TEST_P(HotfixHeldArchiveTest, IsCheckedAndFetchedAgainOnlyIfItDoesNotMatch) {
    const Release release = WriteRelease(m_dir);
    ASSERT_FALSE(HasFailure());
    Launch(release.v1, release.writable);
    const fs::path archive = m_dir / "res/patches/1_2.zip";
    auto bytes = Vorex::Testing::ReadFileBytes(archive);
    const std::string temp = HotfixTemp("DownloadTemp/1/2_" + Vorex::MD5Util::GetMD5FromBytes(bytes) + ".zip.temp");
    if (GetParam().damaged)
        bytes[bytes.size() / 2] ^= 0xFF;
    Vorex::Testing::WriteFile(temp, bytes);

    ASSERT_TRUE(RunToTheEnd());
    EXPECT_TRUE(m_player->errors.empty());
    ExpectVersion3(release.v3);
    EXPECT_EQ(m_server->BytesServed("/res/patches/1_2.zip"), GetParam().damaged ? fs::file_size(archive) : 0u);
}

INSTANTIATE_TEST_SUITE_P(Temporary, HotfixHeldArchiveTest,
                         ::testing::Values(HeldArchive{{"Intact"}, false}, HeldArchive{{"Damaged"}, true}));

// ---- The unpack step against broken and hostile archives ----

struct UnzipCase : Vorex::Testing::NamedCase {
    // Writes the archive at the given path (nothing for a missing one).
    std::function<void(const fs::path&)> write;
    HotfixPatchCompressType compress = HotfixPatchCompressType::Zip;
    std::string message; // the error's message
};

void Zip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    CB::ZipWriter zip(path.string());
    for (const auto& [name, text] : entries) {
        if (!name.empty() && name.back() == '/')
            zip.AddDirectory(name);
        else
            zip.AddFile(name, ToBytes(text), true);
    }
    zip.Close();
}

// An archive with a manifest and one entry under `name`.
std::function<void(const fs::path&)> WithEntry(std::string name);

const std::string kManifest = R"({"diffInfos":[{"virtualPath":"x.txt","patchType":2,"fileMd5":"m","fileSize":1}]})";
std::function<void(const fs::path&)> WithEntry(std::string name) {
    return [name](const fs::path& p) { Zip(p, {{"diffManifest.json", kManifest}, {name, "x"}}); };
}

const std::string kWrongArchive = "[HotfixService] [HotFixCheckAndFinishLastHotfix] TopPriorityError:WrongArchive, "
                                  "Error:WrongArchive, TopError\xEF\xBC\x9AWrongArchive";

using Vorex::Testing::ForcedEntry1To2;

class HotfixUnzipTest : public HotfixUpdateTest, public ::testing::WithParamInterface<UnzipCase> {};

TEST_P(HotfixUnzipTest, EndsInItsUnzipErrorAndWritesNothingOutside) {
    const UnzipCase& c = GetParam();
    Launch({});
    HFPatchConfigData entry = ForcedEntry1To2();
    entry.PatchCompressType = c.compress;
    const std::vector<HFPatchConfigData> entries{entry};
    m_player->HFProgressInfo()->RecordPatchTask(entries);
    const fs::path archive = m_player->HFProgressInfo()->GetUnFinishedUnzipTask().at(0).PatchPath;
    fs::create_directories(archive.parent_path());
    if (c.write)
        c.write(archive);

    m_player->holdErrors = true;
    m_player->Execute();
    ASSERT_TRUE(RunUntil([&] { return !m_player->errors.empty(); }));
    EXPECT_EQ(m_player->errors, std::vector<HotfixError>{HotfixError::UnzipError});
    EXPECT_TRUE(
        m_log.Has(Platform::LogLevel::Error,
                  Vorex::Testing::HotfixLine("HotfixService Error :UnzipError   msg:[UnzipError] " + c.message)))
        << [&] {
               std::string all;
               for (const auto& entry : m_log.Entries())
                   all += entry.message + "\n";
               return all;
           }();
    EXPECT_FALSE(fs::exists(Outer("evil.txt")));
    EXPECT_FALSE(fs::exists(fs::path(OuterRoot()).parent_path() / "evil.txt"));
    // Nothing was merged: the archive is still owed.
    EXPECT_EQ(m_player->HFProgressInfo()->GetUnFinishedUnzipTask().size(), 1u);
    EXPECT_TRUE(m_player->HFProgressInfo()->GetUnFinishedPatchTaskList().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Archives, HotfixUnzipTest,
    ::testing::Values(
        UnzipCase{{"Missing"},
                  nullptr,
                  HotfixPatchCompressType::Zip,
                  "[HotfixService] UnzipError When GenerateQueue : ArchiveNotExist"},
        UnzipCase{{"NoFileBytes"},
                  [](const fs::path& p) {
                      Zip(p, {{"folder/", ""}});
                  },
                  HotfixPatchCompressType::Zip,
                  kWrongArchive},
        UnzipCase{{"NoManifest"},
                  [](const fs::path& p) {
                      Zip(p, {{"x.txt", "x"}});
                  },
                  HotfixPatchCompressType::Zip,
                  HotFixUnzipBase::kUnzipEmpty},
        UnzipCase{{"Truncated"},
                  [](const fs::path& p) {
                      Zip(p, {{"diffManifest.json", kManifest}, {"x.txt", std::string(5000, 'x')}});
                      fs::resize_file(p, fs::file_size(p) / 2);
                  },
                  HotfixPatchCompressType::Zip,
                  kWrongArchive},
        UnzipCase{{"DotDotEntry"}, WithEntry("../../../../evil.txt"), HotfixPatchCompressType::Zip, kWrongArchive},
        UnzipCase{{"AbsoluteEntry"}, WithEntry("/tmp/evil.txt"), HotfixPatchCompressType::Zip, kWrongArchive},
        UnzipCase{{"BackslashEntry"}, WithEntry("a\\..\\..\\evil.txt"), HotfixPatchCompressType::Zip, kWrongArchive},
        UnzipCase{{"DriveLetterEntry"}, WithEntry("C:evil.txt"), HotfixPatchCompressType::Zip, kWrongArchive},
        UnzipCase{{"ManifestEscapes"},
                  [](const fs::path& p) {
                      Zip(p, {{"diffManifest.json", R"({"diffInfos":[{"virtualPath":"../evil.txt","patchType":1}]})"}});
                  },
                  HotfixPatchCompressType::Zip,
                  std::string(HotFixUnzipBase::kManifestRecordRefused) + "../evil.txt"},
        UnzipCase{{"ZstdDotDotEntry"},
                  [](const fs::path& p) {
                      // Written by the independent archiver, which keeps a climbing name when told to (-P).
                      const fs::path folder = p.parent_path() / "tree";
                      Vorex::Testing::WriteFile(folder / "diffManifest.json", kManifest);
                      Vorex::Testing::WriteFile(folder / "x.txt", "x");
                      const std::string command = "bsdtar --zstd -P -cf '" + p.string() + "' -C '" + folder.string() +
                                                  "' -s ',^x.txt$,../../../../evil.txt,' diffManifest.json x.txt";
                      ASSERT_EQ(std::system(command.c_str()), 0);
                      fs::remove_all(folder);
                  },
                  HotfixPatchCompressType::ZSTD,
                  kWrongArchive}),
    Vorex::Testing::CaseName{});

} // namespace

// ---- Re-download of files whose diff failed ----

namespace {

class HotfixReDownloadTest : public HotfixUpdateTest {
protected:
    // `count` failed changes of version 2, their whole files on the server under res/files/2/.
    void FailFiles(int count) {
        Launch({});
        HFPatchConfigData entry = ForcedEntry1To2();
        HFPatchInfo& info = *m_player->HFProgressInfo();
        info.RecordPatchTask(std::vector<HFPatchConfigData>{entry});
        std::vector<DiffInfo> changes;
        for (int i = 0; i < count; ++i) {
            const std::string path = "f/" + std::to_string(i) + ".bin";
            const auto bytes = Vorex::Testing::RandomBytes(3000 + i, i);
            Vorex::Testing::WriteFile(fs::path(m_dir / "res/files/2") / path, bytes);
            changes.emplace_back(path, PatchType::DIFF, Vorex::MD5Util::GetMD5FromBytes(bytes),
                                 static_cast<std::int64_t>(bytes.size()), "files/2");
        }
        info.StartPatch(changes, "2");
        info.FinishUnzip(info.GetUnFinishedUnzipTask().at(0).PatchPath);
        info.EnterStep(PatchSubStep::Patch);
        for (const DiffInfo& change : changes)
            info.PatchFailed(change);
        m_manager = std::make_unique<HotFixReDownload>(
            *m_player, [this](const DiffInfo& d, const std::string&) { succeeded.push_back(d.virtualPath); },
            [this](HotfixError e) { failures.push_back(e); });
    }
    void TearDown() override {
        m_manager.reset();
        HotfixUpdateTest::TearDown();
    }
    std::unique_ptr<HotFixReDownload> m_manager;
    std::vector<std::string> succeeded;
    std::vector<HotfixError> failures;
};

TEST_F(HotfixReDownloadTest, TwelveFailuresRunTenAtATimeAndEachPathOnce) {
    FailFiles(12);
    m_server->AddFault({.kind = Vorex::Tools::ContentServerFault::Stall, .path = "/res/files/2/", .prefix = true});
    m_manager->RedownloadFailed();
    m_manager->RedownloadFailed(); // the same paths again: nothing new starts
    ASSERT_TRUE(RunUntil([&] { return m_server->ActiveStalls() == 10; }));
    EXPECT_EQ(m_manager->RunningCount(), 10u);
    m_server->ClearFaults();
    m_server->ReleaseStalls();
    // Each success starts the next waiting one; all twelve arrive, every file fetched once and moved in place.
    ASSERT_TRUE(RunUntil([&] { return succeeded.size() == 12; }));
    EXPECT_TRUE(failures.empty());
    std::map<std::string, int> fetched;
    for (const auto& request : m_server->Requests())
        ++fetched[request.path];
    EXPECT_EQ(fetched.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const std::string path = "f/" + std::to_string(i) + ".bin";
        EXPECT_EQ(Vorex::Testing::ReadFileBytes(Outer(std::string(HotfixService::PatchTempFolder) + "/" + path)),
                  Vorex::Testing::ReadFileBytes(fs::path(m_dir / "res/files/2") / path));
    }
}

TEST_F(HotfixReDownloadTest, TheFirstFailureAbortsTheOthersAndIsReportedOnce) {
    FailFiles(3);
    m_server->AddFault({.kind = Vorex::Tools::ContentServerFault::Stall, .path = "/res/files/2/f/0.bin"});
    m_server->AddFault({.kind = Vorex::Tools::ContentServerFault::Stall, .path = "/res/files/2/f/2.bin"});
    m_server->AddFault({.kind = Vorex::Tools::ContentServerFault::CorruptBytes, .path = "/res/files/2/f/1.bin"});
    m_manager->RedownloadFailed();
    ASSERT_TRUE(RunUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(failures, std::vector<HotfixError>{HotfixError::CheckFail});
    m_server->ReleaseStalls();
    ASSERT_TRUE(RunUntil([&] { return m_manager->AllAbortedStopped(); }));
    m_engine->RunFrames(5, 0.02f);
    // Completions of the aborted downloads came after the failure: ignored.
    EXPECT_TRUE(succeeded.empty());
    EXPECT_EQ(failures.size(), 1u);
}

} // namespace

namespace {

// Two archives of one version: each must bring its own manifest; the first one's, merged, is not merged again.
TEST_F(HotfixUpdateTest, ASecondArchiveWithoutManifestDoesNotMergeTheFirstOnesAgain) {
    m_tagStates["opt"] = OptionalTagState::Complete; // the optional package is there: its archive is owed too
    Launch({});
    HFPatchConfigData entry = ForcedEntry1To2();
    entry.OptionalPatchInfos = {HotfixPatchFileInfo("opt", 1, 1, std::string(32, 'b'), "q.zip")};
    m_player->HFProgressInfo()->RecordPatchTask(std::vector<HFPatchConfigData>{entry});
    const auto tasks = m_player->HFProgressInfo()->GetUnFinishedUnzipTask();
    ASSERT_EQ(tasks.size(), 2u);
    fs::create_directories(fs::path(tasks[0].PatchPath).parent_path());
    Zip(tasks[0].PatchPath, {{"diffManifest.json", kManifest}, {"x.txt", "x"}});
    Zip(tasks[1].PatchPath, {{"y.txt", "y"}});

    m_player->holdErrors = true;
    m_player->Execute();
    ASSERT_TRUE(RunUntil([&] { return !m_player->errors.empty(); }));
    EXPECT_TRUE(
        m_log.Has(Platform::LogLevel::Error,
                  Vorex::Testing::HotfixLine(std::string("HotfixService Error :UnzipError   msg:[UnzipError] ") +
                                             HotFixUnzipBase::kUnzipEmpty)));
    // The first archive was merged once and left the record; the second is still owed.
    const auto unfinished = m_player->HFProgressInfo()->GetUnFinishedPatchTaskList();
    ASSERT_EQ(unfinished.size(), 1u);
    EXPECT_EQ(unfinished[0].virtualPath, "x.txt");
    EXPECT_EQ(m_player->HFProgressInfo()->GetUnFinishedUnzipTask().size(), 1u);
}

// A run stopped after version 2 was saved but before its entry left the record: the next run closes it, and the
// archives that led to 2 go although the version it reads as "old" is 2 itself.
TEST_F(HotfixUpdateTest, ClosingAVersionAgainDeletesTheArchivesThatLedToIt) {
    Launch({});
    {
        ResVersionData* data = m_player->ResVersion();
        ASSERT_TRUE(data);
        data->ResVersion = "2";
        ASSERT_TRUE(data->Save());
        flatbuffers::FlatBufferBuilder fbb;
        const auto entry = FB::CreateHFPatchProgressInfoFBDirect(fbb, "2", 3);
        const std::vector<flatbuffers::Offset<FB::HFPatchProgressInfoFB>> entries{entry};
        fbb.Finish(FB::CreateHFPatchInfoFBDirect(fbb, &entries));
        Vorex::Testing::WriteFile(RecordPath(), std::span(fbb.GetBufferPointer(), fbb.GetSize()));
    }
    const std::string toTwo = HotfixTemp("DownloadTemp/1/2_" + std::string(32, 'a') + ".zip");
    const std::string toThree = HotfixTemp("DownloadTemp/1/3_" + std::string(32, 'b') + ".zip");
    Vorex::Testing::WriteFile(toTwo, "archive to 2");
    Vorex::Testing::WriteFile(toThree, "archive to 3");
    Launch({}); // a new process reads the record
    m_player->holdErrors = true;
    const auto wait = m_player->Execute();
    ASSERT_TRUE(RunUntil([&] { return !m_player->errors.empty() || !wait->KeepWaiting(); }));
    EXPECT_EQ(m_player->CurVersion(), "2");
    EXPECT_FALSE(m_player->HFProgressInfo()->HasUnFinishPatch());
    EXPECT_FALSE(fs::exists(toTwo));
    EXPECT_TRUE(fs::exists(toThree));
}

} // namespace

namespace {

// A NEW change that cannot be put in place (a folder holds its path in the patch folder) is no diff to fetch
// again: it sets the executor's error and the step fails with "hotfix patch failed"; the change stays owed.
TEST_F(HotfixUpdateTest, AFailedNewChangeFailsThePatchStep) {
    Launch({});
    ASSERT_TRUE(m_player->ResVersion());
    {
        flatbuffers::FlatBufferBuilder fbb;
        const std::vector<flatbuffers::Offset<FB::DiffInfoFB>> changes{
            FB::CreateDiffInfoFBDirect(fbb, "x.txt", Vorex::MD5Util::GetMD5FromBytes(ToBytes("x")).c_str(), 1, "", 2)};
        const std::vector<flatbuffers::Offset<FB::HFPatchProgressInfoFB>> entries{
            FB::CreateHFPatchProgressInfoFBDirect(fbb, "2", 2, &changes)};
        fbb.Finish(FB::CreateHFPatchInfoFBDirect(fbb, &entries));
        Vorex::Testing::WriteFile(RecordPath(), std::span(fbb.GetBufferPointer(), fbb.GetSize()));
    }
    Vorex::Testing::WriteFile(HotfixTemp("UnzipTemp/x.txt"), "x");
    fs::create_directories(HotfixTemp("PatchTemp/x.txt/sub"));
    Launch({});
    std::vector<std::string> patchFails;
    m_player->RegistOnPatchFail([&](std::string, std::string error, std::int32_t) { patchFails.push_back(error); });
    m_player->holdErrors = true;
    m_player->Execute();
    ASSERT_TRUE(RunUntil([&] { return !m_player->errors.empty(); }));
    EXPECT_EQ(m_player->errors, std::vector<HotfixError>{HotfixError::Exception});
    EXPECT_TRUE(m_log.Has(Platform::LogLevel::Error,
                          Vorex::Testing::HotfixLine(std::string("HotfixService Error :Exception   msg:[Exception] ") +
                                                     HotFixPatchBase::kPatchFailed)));
    EXPECT_EQ(patchFails, std::vector<std::string>{HotFixPatchBase::kPatchFailEvent});
    const auto unfinished = m_player->HFProgressInfo()->GetUnFinishedPatchTaskList();
    ASSERT_EQ(unfinished.size(), 1u);
    EXPECT_TRUE(m_player->HFProgressInfo()->GetFailedPatchTaskList().empty());
}

} // namespace

namespace {

// The new checksum record goes first; a diff whose old file is missing but which the record lists among the
// subpackage files (not downloaded) counts as done: nothing is fetched for it and the version closes.
TEST_F(HotfixUpdateTest, ADiffOfAnUndownloadedSubpackageFileCountsAsDone) {
    namespace RecordFiles = Vorex::Core::FileSystem;
    Launch({});
    ASSERT_TRUE(m_player->ResVersion());
    const std::string checksumPath = RecordFiles::RedundantFileCheckSumInfo::RedundantFileCheckSumInfoFB_RelativePath;
    const auto record =
        CB::CheckSumRecordWriter::Write({{"s/sub.bin", ToBytes("subpackage file"), true}, {"a.txt", ToBytes("a")}});
    Vorex::Testing::WriteFile(HotfixTemp("UnzipTemp/" + checksumPath), record);
    {
        flatbuffers::FlatBufferBuilder fbb;
        const std::vector<flatbuffers::Offset<FB::DiffInfoFB>> changes{
            FB::CreateDiffInfoFBDirect(fbb, checksumPath.c_str(), Vorex::MD5Util::GetMD5FromBytes(record).c_str(),
                                       static_cast<std::int64_t>(record.size()), "files/2", 2),
            FB::CreateDiffInfoFBDirect(fbb, "s/sub.bin", std::string(32, 'c').c_str(), 15, "files/2", 0)};
        const std::vector<flatbuffers::Offset<FB::HFPatchProgressInfoFB>> entries{
            FB::CreateHFPatchProgressInfoFBDirect(fbb, "2", 2, &changes)};
        fbb.Finish(FB::CreateHFPatchInfoFBDirect(fbb, &entries));
        Vorex::Testing::WriteFile(RecordPath(), std::span(fbb.GetBufferPointer(), fbb.GetSize()));
    }
    Launch({});
    m_player->holdErrors = true;
    const auto wait = m_player->Execute();
    // The control documents are not served: the run ends at the request, after the version was closed.
    ASSERT_TRUE(RunUntil([&] { return !m_player->errors.empty() || !wait->KeepWaiting(); }));
    EXPECT_EQ(m_player->CurVersion(), "2");
    EXPECT_FALSE(m_player->HFProgressInfo()->HasUnFinishPatch());
    for (const auto& request : m_server->Requests())
        EXPECT_EQ(request.path.find("sub.bin"), std::string::npos) << request.path;
    EXPECT_FALSE(OuterPackage::Exists("s/sub.bin"));
    EXPECT_EQ(Vorex::Testing::ReadFileBytes(Outer(checksumPath)), record); // in place once the version closed
}

} // namespace

// ---- A full disk during unpack, patch and re-download ----

namespace {

struct FullDiskCase : Vorex::Testing::NamedCase {
    const char* at;                  // "unzip", "patch" or "redownload": where the disk fills up
    const char* version;             // the version whose unpack meets it (2 by zip, 3 by Zstandard)
    bool fillsAfterTheCheck = false; // the free-space check before the unpack still saw room
};

class HotfixFullDiskTest : public HotfixUpdateTest, public ::testing::WithParamInterface<FullDiskCase> {
protected:
    // Fills the writable folder's file system until about `leave` bytes are free.
    void FillLeaving(std::size_t leave) {
        const std::string reserve = Filler() + ".reserve";
        Vorex::Testing::WriteFile(reserve, std::vector<std::uint8_t>(leave));
        FillUp(Filler());
        fs::remove(reserve);
    }
    std::string Filler() const { return Persistent() + "/filler"; }

    // What the unpack step still needs: the archive's file bytes (as the independent archiver unpacks them, off
    // the full disk) less those already moved into place.
    std::int64_t UnzipNeed() const {
        const std::string archive = m_player->HFProgressInfo()->GetUnFinishedUnzipTask().at(0).PatchPath;
        const fs::path peer = m_dir / "peer";
        fs::create_directories(peer);
        EXPECT_EQ(std::system(("bsdtar -xf '" + archive + "' -C '" + peer.string() + "'").c_str()), 0);
        const auto bytes = [](const fs::path& root, bool skipTemps) {
            std::int64_t sum = 0;
            std::error_code ec;
            for (const auto& file : fs::recursive_directory_iterator(root, ec))
                if (file.is_regular_file() &&
                    !(skipTemps && file.path().string().ends_with(ZipUnzipWorker::kTempSuffix)))
                    sum += static_cast<std::int64_t>(file.file_size());
            return sum;
        };
        const std::int64_t need = bytes(peer, false) - bytes(Outer(HotfixService::UnzipTempFolder), true);
        fs::remove_all(peer);
        return need;
    }
    // What the patch step still needs: every change not yet in place, failed ones included.
    std::int64_t PatchNeed() const {
        std::int64_t need = 0;
        for (const DiffInfo& d : m_player->HFProgressInfo()->GetUnFinishedPatchTaskList())
            need += d.fileSize;
        for (const DiffInfo& d : m_player->HFProgressInfo()->GetFailedPatchTaskList())
            need += d.fileSize;
        return need;
    }
    std::vector<std::int64_t> SpaceQuestions() const {
        std::vector<std::int64_t> needs;
        for (const auto& [tips, param] : m_player->asked)
            if (tips == HotfixTips::HardDiskFull)
                needs.push_back(param);
        return needs;
    }
};

// The step asks with the bytes it still needs, asks again while they are not free, and once they are, the update
// ends in the reference tree.
TEST_P(HotfixFullDiskTest, AsksForTheBytesStillNeededThenEndsInTheReferenceTree) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    auto mount = Vorex::Testing::PrivateMount::MountTmpfs(Persistent(), "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    const Release release = WriteRelease(m_dir, true, 192 << 10);
    ASSERT_FALSE(HasFailure());
    Launch(release.v1, release.writable);
    // The free bytes of the writable folder's own file system (the product's hook counts whole MiB).
    bool roomAtTheCheck = GetParam().fillsAfterTheCheck;
    Vorex::Framework::DiskUtilsBridge::SetCheckAvailableSpaceBytes([this, &roomAtTheCheck] {
        return roomAtTheCheck ? std::int64_t{1} << 40 : Platform::FileSystem::FreeSpace(Persistent());
    });
    m_player->holdSpace = true;
    const std::string at = GetParam().at;
    bool filled = false;
    const auto fill = [&](std::size_t leave) {
        if (!filled)
            FillLeaving(leave);
        filled = true;
    };
    const std::string version = GetParam().version;
    if (at == "unzip")
        m_player->RegistOnUnzipStart([&](std::string item) {
            if (item.starts_with(version + "_"))
                fill(64 << 10);
        });
    if (at == "patch") // the first patch step, that of 2 (its events carry no version)
        m_player->RegistOnPatchStart([&](std::string) { fill(16 << 10); });
    if (at == "redownload") // the damaged base's whole copy is requested once the diffs are done
        m_server->AddFault({.kind = Vorex::Tools::ContentServerFault::Stall, .path = "/res/files/2/w/damaged.bin"});

    const auto wait = m_player->Execute();
    if (at == "redownload") {
        ASSERT_TRUE(RunUntil([&] { return m_server->ActiveStalls() > 0 || !wait->KeepWaiting(); }));
        fill(16 << 10);
        m_server->ClearFaults();
        m_server->ReleaseStalls();
    }
    ASSERT_TRUE(RunUntil([&] { return m_player->spaceWait || !wait->KeepWaiting(); }));
    ASSERT_TRUE(m_player->spaceWait) << "the update ended without asking for space";
    roomAtTheCheck = false;
    ASSERT_TRUE(filled);
    EXPECT_TRUE(m_player->errors.empty());
    const std::int64_t need = SpaceQuestions().at(0);
    EXPECT_EQ(need, at == "unzip" ? UnzipNeed() : PatchNeed());
    if (at == "redownload") { // only the damaged base is owed
        EXPECT_EQ(need, static_cast<std::int64_t>(release.v2.at("w/damaged.bin").size()));
    }

    // Answered while still full: asked again, for the same bytes.
    std::exchange(m_player->spaceWait, nullptr)->Trigger();
    ASSERT_TRUE(RunUntil([&] { return m_player->spaceWait || !wait->KeepWaiting(); }));
    ASSERT_TRUE(m_player->spaceWait);
    EXPECT_EQ(SpaceQuestions(), (std::vector<std::int64_t>{need, need}));

    fs::remove(Filler());
    std::exchange(m_player->spaceWait, nullptr)->Trigger();
    ASSERT_TRUE(RunUntil([&] { return !wait->KeepWaiting(); }));
    EXPECT_TRUE(m_player->errors.empty());
    EXPECT_EQ(SpaceQuestions().size(), 2u);
    ExpectVersion3(release.v3);
}

INSTANTIATE_TEST_SUITE_P(Disk, HotfixFullDiskTest,
                         ::testing::Values(FullDiskCase{{"DuringZipUnzip"}, "unzip", "2"},
                                           FullDiskCase{{"DuringZstdUnzip"}, "unzip", "3"},
                                           FullDiskCase{{"DuringZstdUnzipPastItsCheck"}, "unzip", "3", true},
                                           FullDiskCase{{"DuringPatch"}, "patch", "2"},
                                           FullDiskCase{{"DuringReDownload"}, "redownload", "2"}),
                         Vorex::Testing::CaseName{});

} // namespace
