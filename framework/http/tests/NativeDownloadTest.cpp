// The native downloader through its binding, against the in-process content server.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>

#include "framework/http/downloader/DownloadArgPool.h"
#include "framework/http/downloader/NativeDownloadLibrary.h"
#include "framework/http/tests/DownloadTestSupport.h"
#include "platform/log/Log.h"
#include "platform/testing/ChildTest.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/PrivateMount.h"
#include "platform/testing/WaitUntil.h"

using namespace Vorex::Testing;
using Vorex::Tools::ContentServerFault;
using Vorex::Tools::FaultRule;

namespace {

constexpr std::int32_t kNetError = 4, kMissingFile = 16, kCheckFail = 64, kParams = 512;

class NativeDownload : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.started);
        Vorex::Testing::FreshProcess();
        Dl::NativeDownloadLibrary::SetTimeouts(5000, 20000);
    }
    ServedFolder site;
};

TEST_F(NativeDownload, SmallRangesComeInOneMultiRangeRequestAndAreVerified) {
    auto bytes = RandomBytes(300'000);
    auto url = site.Serve("chunk.bin", bytes);
    std::vector<DownloadRun::Range> ranges;
    for (int i = 0; i < 5; ++i) {
        std::int64_t from = i * 50'000 + 1000, to = from + 20'000 - 1;
        auto part = Slice(bytes, from, to);
        ranges.push_back({site.Out("r" + std::to_string(i) + ".bin"), from, to, i % 2 ? Crc32Of(part) : 0,
                          i % 2 ? "" : Md5Of(part)});
    }
    DownloadRun run({url}, ranges, 1);
    ASSERT_TRUE(run.Run());
    EXPECT_TRUE(run.Succeeded());
    EXPECT_EQ(run.downloader->Error(), 0);
    for (const auto& r : ranges)
        EXPECT_EQ(ReadFileBytes(r.dest), Slice(bytes, r.from, r.to)) << r.dest;
    EXPECT_EQ(run.downloader->DownloadedSize(), 100'000);
    auto log = site.server.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].range, "bytes=1000-20999,51000-70999,101000-120999,151000-170999,201000-220999");
}

// Servers that answer several ranges with one range, or with the whole file, still give every byte.
TEST_F(NativeDownload, OneRangeAndWholeFileAnswersAreUnderstood) {
    for (auto kind : {ContentServerFault::FirstRangeOnly, ContentServerFault::IgnoreRanges}) {
        ServedFolder other;
        auto bytes = RandomBytes(120'000, static_cast<std::uint32_t>(kind));
        auto url = other.Serve("f.bin", bytes);
        other.server.AddFault({.kind = kind, .path = "/f.bin"});
        std::vector<DownloadRun::Range> ranges{
            {other.Out("a"), 0, 9'999, Crc32Of(Slice(bytes, 0, 9'999))},
            {other.Out("b"), 50'000, 59'999, Crc32Of(Slice(bytes, 50'000, 59'999))},
            {other.Out("c"), 100'000, 119'999, 0, Md5Of(Slice(bytes, 100'000, 119'999))}};
        DownloadRun run({url}, ranges, 1);
        ASSERT_TRUE(run.Run());
        EXPECT_TRUE(run.Succeeded()) << static_cast<int>(kind);
        for (const auto& r : ranges)
            EXPECT_EQ(ReadFileBytes(r.dest), Slice(bytes, r.from, r.to));
        auto log = other.server.Requests();
        if (kind == ContentServerFault::FirstRangeOnly) { // later requests ask for one range each
            ASSERT_GE(log.size(), 3u);
            for (std::size_t i = 1; i < log.size(); ++i)
                EXPECT_EQ(log[i].range.find(','), std::string::npos) << log[i].range;
        } else {
            EXPECT_EQ(log.size(), 1u); // the whole file held every range
        }
    }
}

struct FaultCase {
    const char* name;
    FaultRule rule;              // applied to "/f.bin"
    bool success;                // expected outcome
    std::int32_t error;          // expected error bits
    const char* secondRangeFrom; // prefix of the second request's Range header, or null
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class NativeDownloadFault : public NativeDownload, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(NativeDownloadFault, EndsAsExpectedAndNeverKeepsBadBytes) {
    const auto& c = GetParam();
    Dl::NativeDownloadLibrary::SetTimeouts(5000, 300);
    auto bytes = RandomBytes(200'000);
    auto url = site.Serve("f.bin", bytes);
    auto rule = c.rule;
    rule.path = "/f.bin";
    site.server.AddFault(rule);
    auto dest = site.Out("f.bin");
    DownloadRun run({url}, {{dest, 0, 199'999, Crc32Of(bytes)}}, 1);
    ASSERT_TRUE(run.Run());
    site.server.ReleaseStalls();
    EXPECT_EQ(run.Succeeded(), c.success);
    EXPECT_EQ(run.downloader->Error(), c.error);
    if (c.success)
        EXPECT_EQ(ReadFileBytes(dest), bytes);
    else
        EXPECT_FALSE(std::filesystem::exists(dest));
    if (c.secondRangeFrom) { // the retry asks only for what is missing
        ASSERT_TRUE(site.server.WaitForRequests(2));
        auto log = site.server.Requests();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                [&](const auto& r) { return r.range.rfind(c.secondRangeFrom, 0) == 0; }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NativeDownloadFault,
    ::testing::Values(
        FaultCase{"DropMidRange",
                  {.kind = ContentServerFault::DropConnection, .afterBytes = 40'000, .times = 1},
                  true,
                  0,
                  "bytes=40000-"},
        FaultCase{"StallMidRange",
                  {.kind = ContentServerFault::Stall, .afterBytes = 8'192, .times = 1},
                  true,
                  0,
                  "bytes=8192-"},
        FaultCase{
            "WrongBytes", {.kind = ContentServerFault::CorruptBytes, .afterBytes = 100}, false, kCheckFail, nullptr},
        FaultCase{"Status503", {.kind = ContentServerFault::Status, .status = 503}, false, kNetError, nullptr},
        FaultCase{"Status404", {.kind = ContentServerFault::Status, .status = 404}, false, kMissingFile, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NativeDownload, DeadMirrorsAreEachTriedPlainThenWithTheTimeQuery) {
    std::vector<std::string> seen;
    std::mutex mutex;
    for (auto path : {"/m1/f.bin", "/m2/f.bin"})
        site.server.AddHandler("GET", path, [&, path](const Vorex::Tools::HandlerRequest& request) {
            std::lock_guard lock(mutex);
            seen.push_back(std::string(path) + (request.params.count("Time") ? "?Time" : ""));
            return Vorex::Tools::HandlerReply{.status = 503};
        });
    DownloadRun run({site.server.Url("/m1/f.bin"), site.server.Url("/m2/f.bin")}, {{site.Out("f.bin"), 0, 99}}, 1);
    ASSERT_TRUE(run.Run());
    EXPECT_FALSE(run.Succeeded());
    EXPECT_EQ(run.downloader->TopPriorityError(), Dl::ErrorType::NetError);
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, (std::vector<std::string>{"/m1/f.bin", "/m2/f.bin", "/m1/f.bin?Time", "/m2/f.bin?Time"}));
}

TEST_F(NativeDownload, FailedMirrorGivesWayToTheNext) {
    auto bytes = RandomBytes(10'000);
    auto good = site.Serve("good/f.bin", bytes);
    DownloadRun run({"http://127.0.0.1:1/f.bin", good}, {{site.Out("f.bin"), 0, 9'999, Crc32Of(bytes)}}, 1);
    ASSERT_TRUE(run.Run());
    EXPECT_TRUE(run.Succeeded());
    EXPECT_EQ(ReadFileBytes(site.Out("f.bin")), bytes);
}

TEST_F(NativeDownload, LargeRangeIsSplitOverThreadsAndAVerifiedFileIsNotFetchedAgain) {
    auto bytes = RandomBytes(3 << 20);
    auto url = site.Serve("big.bin", bytes);
    auto dest = site.Out("big.bin");
    {
        DownloadRun run({url}, {{dest, 0, (3 << 20) - 1, Crc32Of(bytes)}}, 4);
        run.downloader->SetMinMaxClipSize(256 << 10, 1 << 20);
        ASSERT_TRUE(run.Run());
        EXPECT_TRUE(run.Succeeded());
    }
    EXPECT_EQ(ReadFileBytes(dest), bytes);
    EXPECT_GE(site.server.Requests().size(), 4u);
    for (const auto& entry : std::filesystem::directory_iterator(site.temp / "out"))
        EXPECT_EQ(entry.path().filename(), "big.bin"); // no temporary file left

    site.server.ClearLog();
    DownloadRun again({url}, {{dest, 0, (3 << 20) - 1, Crc32Of(bytes)}}, 4);
    ASSERT_TRUE(again.Run());
    EXPECT_TRUE(again.Succeeded());
    EXPECT_EQ(site.server.Requests().size(), 0u);
}

TEST_F(NativeDownload, DestinationsStayBelowTheirPrefix) {
    auto bytes = RandomBytes(1000);
    auto url = site.Serve("f.bin", bytes);
    auto prefix = Dl::HttpDownloader::SetDownloadPathPrefix(site.temp / "out/pkg");
    ASSERT_GT(prefix, 0);
    for (auto parts : {std::vector<std::string>{"..", "escape.bin"}, std::vector<std::string>{"/etc/escape.bin"},
                       std::vector<std::string>{"a/../../escape.bin"}}) {
        auto arg = std::make_shared<Dl::DownloadArg>();
        arg->sourceUrls = {url};
        arg->SetSplitInfo({parts}, {0}, {999}, std::vector<std::int32_t>{Crc32Of(bytes)}, {prefix});
        std::optional<bool> result;
        std::mutex m;
        std::condition_variable cv;
        arg->SetCallback([&](bool ok) {
            std::lock_guard lock(m);
            result = ok;
            cv.notify_all();
        });
        Dl::HttpDownloader downloader(arg);
        downloader.StartDownLoad();
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return result.has_value(); }));
        EXPECT_FALSE(*result);
        EXPECT_EQ(downloader.Error(), kParams) << parts[0];
    }
    EXPECT_FALSE(std::filesystem::exists(site.temp / "out/escape.bin"));
    EXPECT_EQ(site.server.Requests().size(), 0u);

    auto arg = std::make_shared<Dl::DownloadArg>();
    arg->sourceUrls = {url};
    arg->SetSplitInfo({{"sub", "ok.bin"}}, {0}, {999}, std::vector<std::string>{Md5Of(bytes)}, {prefix});
    bool ok = false;
    std::atomic<bool> ended{false};
    arg->SetCallback([&](bool r) {
        ok = r;
        ended = true;
    });
    Dl::HttpDownloader downloader(arg);
    downloader.StartDownLoad();
    ASSERT_TRUE(WaitUntil([&] { return ended.load(); }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadFileBytes(site.temp / "out/pkg/sub/ok.bin"), bytes);
    Dl::HttpDownloader::RemoveDownloadPathPrefix(prefix);
}

TEST_F(NativeDownload, FullDiskEndsWithHardDiskFullAndKeepsVerifiedFiles) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    auto mount = PrivateMount::MountTmpfs(site.temp / "out/disk", "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    auto small = RandomBytes(100'000, 1);
    auto big = RandomBytes(2 << 20, 2);
    auto smallUrl = site.Serve("small.bin", small);
    auto bigUrl = site.Serve("big.bin", big);
    auto smallDest = site.Out("disk/small.bin");
    {
        DownloadRun run({smallUrl}, {{smallDest, 0, 99'999, Crc32Of(small)}});
        ASSERT_TRUE(run.Run());
        ASSERT_TRUE(run.Succeeded());
    }
    DownloadRun run({bigUrl}, {{site.Out("disk/big.bin"), 0, (2 << 20) - 1, Crc32Of(big)}});
    ASSERT_TRUE(run.Run());
    EXPECT_FALSE(run.Succeeded());
    EXPECT_EQ(run.downloader->TopPriorityError(), Dl::ErrorType::HardDiskFull);
    EXPECT_FALSE(std::filesystem::exists(site.Out("disk/big.bin")));
    EXPECT_EQ(ReadFileBytes(smallDest), small);
}

// A range that does not fit fails alone: ranges already complete and verified take their place, on the run
// that completed them and on the runs after it (a rename needs no space).
struct FullDiskCase {
    const char* name;
    bool leftByAnEarlierRun; // "a.bin.temp" complete on an otherwise full disk before the run
};

void PrintTo(const FullDiskCase& c, std::ostream* os) {
    *os << c.name;
}

class NativeDownloadFullDisk : public NativeDownload, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(NativeDownloadFullDisk, VerifiedRangesArePlacedAndOnlyTheOneThatDoesNotFitFails) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    auto mount = PrivateMount::MountTmpfs(site.temp / "out/disk", "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    constexpr std::int64_t kBig = 2 << 20;
    auto bytes = RandomBytes(100'000 + kBig + 50'000, 5);
    auto url = site.Serve("f.bin", bytes);
    auto a = site.Out("disk/a.bin"), b = site.Out("disk/b.bin"), c = site.Out("disk/c.bin");
    // The one that does not fit first, so that it is met first.
    std::vector<DownloadRun::Range> ranges{
        {b, 100'000, 100'000 + kBig - 1, Crc32Of(Slice(bytes, 100'000, 100'000 + kBig - 1))},
        {a, 0, 99'999, Crc32Of(Slice(bytes, 0, 99'999))}};
    int threads = 1; // one request carries every range
    if (GetParam().leftByAnEarlierRun) {
        WriteFile(a + ".temp", Slice(bytes, 0, 99'999));
        std::ofstream filler(site.Out("disk/filler"), std::ios::binary);
        std::vector<char> block(64 << 10, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
        threads = 3; // the big range is split and needs a progress record, which no longer fits
    } else {
        auto from = 100'000 + kBig;
        ranges.push_back({c, from, from + 49'999, Crc32Of(Slice(bytes, from, from + 49'999))});
    }
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        DownloadRun download({url}, ranges, threads);
        ASSERT_TRUE(download.Run());
        EXPECT_FALSE(download.Succeeded());
        EXPECT_EQ(download.downloader->TopPriorityError(), Dl::ErrorType::HardDiskFull) << download.downloader->Error();
        EXPECT_TRUE(ReadFileBytes(a) == Slice(bytes, 0, 99'999));
        EXPECT_FALSE(std::filesystem::exists(a + ".temp"));
        EXPECT_FALSE(std::filesystem::exists(b));
    }
}

INSTANTIATE_TEST_SUITE_P(Disk, NativeDownloadFullDisk,
                         ::testing::Values(FullDiskCase{"CompleteInTheSameRequest", false},
                                           FullDiskCase{"LeftCompleteByAnEarlierRun", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A range split over several connections fills the disk before its progress record is due: the record still
// says what was written (over itself, as the disk has no room for a new one), and the run after space was
// made asks only for the bytes that the record and the temporary file agree are missing.
TEST_F(NativeDownload, RangeCutByAFullDiskResumesWhereItsRecordAndTemporaryAgree) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    auto mount = PrivateMount::MountTmpfs(site.temp / "out/disk", "size=3m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    constexpr std::int64_t kBig = 2 << 20;
    auto bytes = RandomBytes(kBig, 6);
    auto url = site.Serve("f.bin", bytes);
    auto dest = site.Out("disk/f.bin");
    auto filler = site.Out("disk/filler");
    {
        std::ofstream out(filler, std::ios::binary);
        std::vector<char> block(64 << 10, 'f');
        for (int i = 0; i < 40; ++i) // 2.5 MB of the 3: about 512 KB are left
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        ASSERT_TRUE(out.flush());
    }
    std::vector<DownloadRun::Range> ranges{{dest, 0, kBig - 1, Crc32Of(bytes)}};
    {
        DownloadRun run({url}, ranges, 3);
        ASSERT_TRUE(run.Run());
        EXPECT_FALSE(run.Succeeded());
        EXPECT_EQ(run.downloader->TopPriorityError(), Dl::ErrorType::HardDiskFull) << run.downloader->Error();
    }
    ASSERT_TRUE(std::filesystem::exists(dest + "_temp_progress.temp"));
    auto missing = Dl::HttpDownloader::CalcRealDownloadSize(dest, kBig);
    EXPECT_LT(missing, kBig - (256 << 10)) << "the bytes written before the disk filled were not kept";

    std::filesystem::remove(filler);
    auto servedBefore = site.server.BytesServed("/f.bin");
    DownloadRun run({url}, ranges, 3);
    ASSERT_TRUE(run.Run());
    EXPECT_TRUE(run.Succeeded());
    EXPECT_EQ(ReadFileBytes(dest), bytes);
    auto served = site.server.BytesServed("/f.bin") - servedBefore;
    // The gaps may come in one multipart answer, whose part headers count as body bytes.
    EXPECT_TRUE(served >= static_cast<std::uint64_t>(missing) && served < static_cast<std::uint64_t>(missing) + 1024)
        << served << " served for " << missing << " missing";
}

pid_t SpawnChild(const std::string& test, std::vector<std::string> env) {
    return Vorex::Testing::SpawnChildTest(test, std::move(env));
}

// The child half of the killed-process case: downloads until the parent kills it.
TEST(NativeDownloadChild, DownloadsUntilKilled) {
    const char* url = std::getenv("VOREX_DL_CHILD_URL");
    const char* dest = std::getenv("VOREX_DL_CHILD_DEST");
    if (!url || !dest)
        GTEST_SKIP() << "runs only as the child of NativeDownloadKill.KilledProcessResumesWithTheMissingBytes";
    const char* threads = std::getenv("VOREX_DL_CHILD_THREADS");
    DownloadRun run({url}, {{dest, 0, std::atoll(std::getenv("VOREX_DL_CHILD_TO"))}}, threads ? std::atoi(threads) : 1);
    run.Run(std::chrono::seconds(60));
}

// One thread writes the range in order; several write pieces side by side, and the progress record tells.
// When the remote file changes before the resume (same size, new content), the bytes held are of the old one:
// the range, which has no checksum, starts again from its first byte instead of mixing the two; so it does when
// the server names no version at all (no ETag, no Last-Modified), since nothing then tells the two apart.
struct KillCase {
    const char* name;
    int threads;
    bool remoteChanges;
    bool noValidators = false;
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class NativeDownloadKill : public NativeDownload, public ::testing::WithParamInterface<KillCase> {};

TEST_P(NativeDownloadKill, KilledProcessResumesWithTheMissingBytes) {
    const int threads = GetParam().threads;
    const std::int64_t kSize = threads == 1 ? 1 << 20 : 3 << 20;
    auto bytes = RandomBytes(kSize, 9);
    auto url = site.Serve("f.bin", bytes);
    auto dest = site.Out("f.bin");
    site.server.AddFault({.kind = ContentServerFault::Throttle, .path = "/f.bin", .bytesPerSecond = 512 << 10});
    auto noValidators = [&] {
        if (GetParam().noValidators)
            site.server.AddFault({.kind = ContentServerFault::NoValidators, .path = "/f.bin"});
    };
    noValidators();

    pid_t child = SpawnChild("NativeDownloadChild.DownloadsUntilKilled",
                             {"VOREX_DL_CHILD_URL=" + url, "VOREX_DL_CHILD_DEST=" + dest,
                              "VOREX_DL_CHILD_TO=" + std::to_string(kSize - 1),
                              "VOREX_DL_CHILD_THREADS=" + std::to_string(threads)});
    ASSERT_GT(child, 0);
    bool started =
        WaitUntil([&] { return Dl::HttpDownloader::CalcRealDownloadSize(dest, kSize) < kSize - (128 << 10); });
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(started) << "the child never got far";

    auto missing = Dl::HttpDownloader::CalcRealDownloadSize(dest, kSize);
    ASSERT_GT(missing, 0);
    EXPECT_EQ(Dl::HttpDownloader::GetAlreadyDownloadSize(dest, kSize), kSize - missing);
    site.server.ClearFaults();
    // The cut transfers of the killed child, one per thread, each counted once the server has seen it end.
    ASSERT_TRUE(site.server.WaitForRequests(static_cast<std::size_t>(threads)));
    noValidators();
    if (GetParam().remoteChanges) {
        auto changed = RandomBytes(kSize, 10);
        Republish(site.temp / "www/f.bin", changed);
        auto before = site.server.Requests().size();
        DownloadRun run({url}, {{dest, 0, kSize - 1}}, threads);
        ASSERT_TRUE(run.Run());
        EXPECT_TRUE(run.Succeeded());
        EXPECT_TRUE(ReadFileBytes(dest) == changed) << "the old and the new file mixed";
        // The resume named the version it held (If-Range), and the server answered with the whole new file (that
        // answer, cut by the client, may be logged a moment after the download ended); without a version to
        // name, the range was asked again from its first byte.
        EXPECT_TRUE(WaitUntil([&] {
            auto log = site.server.Requests();
            return std::any_of(log.begin() + static_cast<std::ptrdiff_t>(before), log.end(), [](const auto& r) {
                return GetParam().noValidators ? r.range.rfind("bytes=0-", 0) == 0 : r.status == 200;
            });
        }));
        for (const auto& entry : std::filesystem::directory_iterator(site.temp / "out"))
            EXPECT_EQ(entry.path().filename(), "f.bin");
        return;
    }
    auto servedBefore = site.server.BytesServed("/f.bin");
    DownloadRun run({url}, {{dest, 0, kSize - 1, Crc32Of(bytes)}}, threads);
    ASSERT_TRUE(run.Run());
    EXPECT_TRUE(run.Succeeded());
    EXPECT_EQ(ReadFileBytes(dest), bytes);
    auto served = site.server.BytesServed("/f.bin") - servedBefore;
    if (threads == 1)
        EXPECT_EQ(served, static_cast<std::uint64_t>(missing));
    else // the gaps come in one multipart answer, whose part headers count as body bytes
        EXPECT_TRUE(served >= static_cast<std::uint64_t>(missing) &&
                    served < static_cast<std::uint64_t>(missing) + 1024)
            << served << " served for " << missing << " missing";
    for (const auto& entry : std::filesystem::directory_iterator(site.temp / "out"))
        EXPECT_EQ(entry.path().filename(), "f.bin"); // no temporary file or record left
}

INSTANTIATE_TEST_SUITE_P(Threads, NativeDownloadKill,
                         ::testing::Values(KillCase{"OneThreadInOrder", 1, false},
                                           KillCase{"ThreeThreadsSideBySide", 3, false},
                                           KillCase{"OneThreadRemoteChanged", 1, true},
                                           KillCase{"ThreeThreadsRemoteChanged", 3, true},
                                           KillCase{"OneThreadRemoteChangedWithoutValidators", 1, true, true},
                                           KillCase{"ThreeThreadsRemoteChangedWithoutValidators", 3, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A batch of many small files and one large one: the first request carries 32 small ranges (the most one
// request asks for), which are verified once it ends; the second carries the rest and stalls after
// kBatchStallAfter body bytes, so that the verified files wait for the run's durability barrier.
constexpr int kBatchSmall = 40;
constexpr std::int64_t kBatchSmallSize = 4096, kBatchBigSize = 2 << 20;
constexpr std::uint64_t kBatchStallAfter = 512 << 10;

std::vector<std::uint8_t> BatchBytes() {
    return RandomBytes(kBatchSmall * 2 * kBatchSmallSize + kBatchBigSize, 12);
}

std::vector<DownloadRun::Range> BatchRanges(const std::string& folder, const std::vector<std::uint8_t>& bytes) {
    std::vector<DownloadRun::Range> ranges;
    for (int i = 0; i < kBatchSmall; ++i) {
        std::int64_t from = i * 2 * kBatchSmallSize, to = from + kBatchSmallSize - 1; // apart: a span each
        ranges.push_back({folder + "/s" + std::to_string(i), from, to, Crc32Of(Slice(bytes, from, to))});
    }
    std::int64_t from = kBatchSmall * 2 * kBatchSmallSize, to = from + kBatchBigSize - 1;
    ranges.push_back({folder + "/big", from, to, Crc32Of(Slice(bytes, from, to))});
    return ranges;
}

// The child half of the interrupted-batch case: downloads the batch until the parent kills it.
TEST(NativeDownloadChild, DownloadsABatchUntilKilled) {
    const char* url = std::getenv("VOREX_DL_BATCH_URL");
    const char* folder = std::getenv("VOREX_DL_BATCH_FOLDER");
    if (!url || !folder)
        GTEST_SKIP() << "runs only as the child of NativeDownload.BatchKilledBeforeItsBarrierRenamesNothing";
    // The stall lasts until the kill: no stalled request may end the run, which would take the barrier.
    Dl::NativeDownloadLibrary::SetTimeouts(5000, 600'000);
    DownloadRun run({url}, BatchRanges(folder, BatchBytes()), 1);
    run.Run(std::chrono::seconds(60));
}

TEST_F(NativeDownload, BatchKilledBeforeItsBarrierRenamesNothingAndTheNextRunCompletesIt) {
    auto bytes = BatchBytes();
    auto url = site.Serve("batch.bin", bytes);
    auto folder = site.Out("batch");
    auto ranges = BatchRanges(folder, bytes);
    site.server.AddFault({.kind = ContentServerFault::Stall, .path = "/batch.bin", .afterBytes = kBatchStallAfter});

    pid_t child = SpawnChild("NativeDownloadChild.DownloadsABatchUntilKilled",
                             {"VOREX_DL_BATCH_URL=" + url, "VOREX_DL_BATCH_FOLDER=" + folder});
    ASSERT_GT(child, 0);
    // One request at a time: the second stalls only once the first has ended and its ranges were verified.
    bool stalled = WaitUntil([&] { return site.server.ActiveStalls() == 1; });
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(stalled) << "the child never reached its second request";

    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const auto& r = ranges[i];
        EXPECT_FALSE(std::filesystem::exists(r.dest)) << r.dest << " was renamed before the barrier";
        if (i < 32) {
            EXPECT_TRUE(ReadFileBytes(r.dest + ".temp") == Slice(bytes, r.from, r.to)) << r.dest << ".temp";
        }
    }
    site.server.ReleaseStalls();
    site.server.ClearFaults();
    ASSERT_TRUE(site.server.WaitForRequests(2)); // the ended request and the one the kill cut

    auto before = site.server.Requests().size();
    DownloadRun run({url}, ranges, 1);
    ASSERT_TRUE(run.Run());
    EXPECT_TRUE(run.Succeeded()) << run.downloader->Error();
    for (const auto& r : ranges)
        EXPECT_TRUE(ReadFileBytes(r.dest) == Slice(bytes, r.from, r.to)) << r.dest;
    // The files verified before the kill are taken as they are: no byte of them is asked for again.
    auto log = site.server.Requests();
    ASSERT_GT(log.size(), before);
    for (auto it = log.begin() + static_cast<std::ptrdiff_t>(before); it != log.end(); ++it) {
        std::istringstream spans(it->range.substr(it->range.find('=') + 1));
        for (std::string span; std::getline(spans, span, ',');)
            EXPECT_GE(std::atoll(span.c_str()), ranges[32].from) << it->range;
    }
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().extension(), "") << entry.path(); // no temporary file or record left
        ++entries;
    }
    EXPECT_EQ(entries, ranges.size());
}

TEST_F(NativeDownload, DisposeWaitsForARunningFinishAndRecyclesThePooledArgumentAfterIt) {
    Dl::DownloadArgPool::ClearPool();
    auto arg = Dl::DownloadArgPool::GetDownloadArg();
    arg->sourceUrls = {"http://127.0.0.1:1/x"};
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, go = false;
    std::size_t urlsSeenAtEnd = 0, poolSeenAtEnd = 99;
    arg->SetCallback([&](bool) {
        std::unique_lock lock(m);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return go; });
        urlsSeenAtEnd = arg->sourceUrls.size();
        poolSeenAtEnd = Dl::DownloadArgPool::Count();
    });
    auto downloader = std::make_unique<Dl::HttpDownloader>(arg);
    auto h = downloader->Handle();
    // The library's finish report, on a thread of its own, while the owner disposes.
    std::thread library([h] { Dl::NativeDownloadLibrary::FinishHandler(h, 1, 0); });
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return entered; }));
    }
    std::thread owner([&] { downloader->Dispose(); });
    ASSERT_TRUE(WaitUntil([&] { return Dl::NativeDownloadLibrary::Find(h) == nullptr; }));
    {
        std::lock_guard lock(m);
        go = true;
    }
    cv.notify_all();
    library.join();
    owner.join();
    EXPECT_EQ(urlsSeenAtEnd, 1u); // not reset under the running finish
    EXPECT_EQ(poolSeenAtEnd, 0u);
    EXPECT_EQ(Dl::DownloadArgPool::Count(), 1u);

    Platform::LogCapture log;
    Dl::NativeDownloadLibrary::FinishHandler(h, 1, 0); // disposed: reported, nothing called
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, Dl::NativeDownloadLibrary::kFindFailMessage + std::to_string(h)));
    Dl::DownloadArgPool::ClearPool();
}

TEST_F(NativeDownload, DisposeFromInsideTheCompletionCallbackIsSafe) {
    auto bytes = RandomBytes(5000);
    auto url = site.Serve("f.bin", bytes);
    Dl::DownloadArgPool::ClearPool();
    auto arg = Dl::DownloadArgPool::GetDownloadArg();
    arg->sourceUrls = {url};
    arg->SetSplitInfo({{site.Out("f.bin")}}, {0}, {4999}, std::vector<std::int32_t>{Crc32Of(bytes)}, {-1});
    std::unique_ptr<Dl::HttpDownloader> downloader;
    std::atomic<bool> ended{false};
    std::size_t poolInCallback = 99;
    arg->SetCallback([&](bool) {
        downloader->Dispose(); // on the library's thread, inside its own finish
        poolInCallback = Dl::DownloadArgPool::Count();
        ended = true;
    });
    downloader = std::make_unique<Dl::HttpDownloader>(arg);
    downloader->StartDownLoad();
    ASSERT_TRUE(WaitUntil([&] { return ended.load(); }));
    EXPECT_EQ(poolInCallback, 0u);
    ASSERT_TRUE(WaitUntil([] { return Dl::DownloadArgPool::Count() == 1u; }));
    EXPECT_EQ(ReadFileBytes(site.Out("f.bin")), bytes);
    Dl::DownloadArgPool::ClearPool();
}

TEST_F(NativeDownload, RefusedCallsAreLoggedWithTheLibraryText) {
    EXPECT_STREQ(Dl::NativeDownloadLibrary::kRefusedCallMessage, "native downloader refused ");
    const std::string refused = Dl::NativeDownloadLibrary::kRefusedCallMessage;
    Dl::NativeDownloadLibrary::EnsureSetUp();
    auto live = Dl::NativeDownloadLibrary::GenerateDownloader({site.server.Url("/f.bin")}, 1, false, {}, {});
    auto deleted = Dl::NativeDownloadLibrary::GenerateDownloader({site.server.Url("/f.bin")}, 1, false, {}, {});
    Dl::NativeDownloadLibrary::DeleteDownloader(deleted);
    Platform::LogCapture log;

    Dl::NativeDownloadLibrary::SetThreadLimit(live, 2); // accepted: nothing logged
    EXPECT_EQ(Dl::NativeDownloadLibrary::GetDownloadedSize(live), 0);
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 0u);

    Dl::NativeDownloadLibrary::StartDownload(deleted);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, refused + "StartDownload: bad handle (unknown downloader handle " +
                                                       std::to_string(deleted) + ")"));
    EXPECT_EQ(Dl::NativeDownloadLibrary::GetDownloadedSize(deleted), 0);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, refused + "GetDownloadedSize: bad handle"));
    Dl::NativeDownloadLibrary::SetThreadLimit(live, 0);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, refused + "SetThreadLimit: bad argument"));
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 3u);
    Dl::NativeDownloadLibrary::DeleteDownloader(live);
}

TEST_F(NativeDownload, RangeCheckCallsEachHeldCallbackOnce) {
    auto url = site.Serve("f.bin", RandomBytes(100));
    std::atomic<int> calls{0};
    Vorex::Core::Action callback(&calls, [&] { ++calls; });
    Platform::LogCapture log;
    // Every check waits at the server until all three are asked, so none completes in between.
    site.server.AddFault({.kind = ContentServerFault::Stall, .path = "/f.bin"});
    Dl::HttpDownloader::CheckUrlMultipleRangeSupportCount({url}, callback);
    Dl::HttpDownloader::CheckUrlMultipleRangeSupportCount({url}, callback);
    Dl::HttpDownloader::CheckUrlMultipleRangeSupportCount({url});
    ASSERT_TRUE(WaitUntil([&] { return site.server.ActiveStalls() == 3; }));
    site.server.ClearFaults();
    site.server.ReleaseStalls();
    ASSERT_TRUE(site.server.WaitForRequests(3));
    ASSERT_TRUE(WaitUntil([&] { return calls.load() >= 1 && Dl::NativeDownloadLibrary::PendingRangeChecks() == 0; }));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_FALSE(log.Has(Platform::LogLevel::Info, Dl::NativeDownloadLibrary::kRangeCheckOkMessage));
    Dl::HttpDownloader::CheckUrlMultipleRangeSupportCount({url});
    ASSERT_TRUE(
        WaitUntil([&] { return log.Has(Platform::LogLevel::Info, Dl::NativeDownloadLibrary::kRangeCheckOkMessage); }));
}

} // namespace
