// The native downloader through its binding against a real nginx on loopback: its multipart/byteranges answers,
// keep-alive and sendfile are what production servers send, which the in-process content server only imitates.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/http/downloader/NativeDownloadLibrary.h"
#include "framework/http/tests/DownloadTestSupport.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/Nginx.h"
#include "platform/testing/WaitUntil.h"

using namespace Vorex::Testing;

namespace {

class NginxIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access(kNginx, X_OK) != 0)
            GTEST_SKIP() << kNginx << " is missing: install nginx-light (scripts/setup does) to run this test";
        Vorex::Testing::FreshProcess();
        auto why = nginx.Start();
        ASSERT_TRUE(why.empty()) << why;
        std::filesystem::create_directories(nginx.temp / "out");
        Dl::NativeDownloadLibrary::SetTimeouts(5000, 20000);
    }
    void TearDown() override { nginx.Stop(); }

    Nginx nginx;
};

TEST_F(NginxIntegration, ManyRangesComeInFewMultiRangeRequestsAndEveryByteIsVerified) {
    constexpr std::int64_t kSize = 6 << 20;
    auto bytes = RandomBytes(kSize, 11);
    auto url = nginx.Serve("chunk.bin", bytes);
    // Edges first (first byte, last byte, two touching ranges), then ranges of 1 byte to 60 KiB with gaps.
    std::vector<std::pair<std::int64_t, std::int64_t>> spans{
        {0, 0}, {kSize - 1, kSize - 1}, {10, 4'105}, {4'106, 9'000}};
    std::int64_t from = 20'000;
    for (int i = 0; i < 96; ++i) {
        std::int64_t length = 1 + (i * 7'919) % (60 << 10);
        spans.emplace_back(from, from + length - 1);
        from += length + 1 + (i * 104'729) % 20'000;
    }
    ASSERT_LT(from, kSize - 1);
    std::vector<DownloadRun::Range> ranges;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        auto [a, b] = spans[i];
        auto part = Slice(bytes, a, b);
        // Both checksum kinds, and some ranges with both at once.
        ranges.push_back({nginx.Out("r" + std::to_string(i)), a, b, i % 2 == 0 ? Crc32Of(part) : 0,
                          i % 2 == 1 || i % 5 == 0 ? Md5Of(part) : ""});
        total += b - a + 1;
    }
    DownloadRun run({url}, ranges, 2);
    ASSERT_TRUE(run.Run());
    EXPECT_TRUE(run.Succeeded());
    EXPECT_EQ(run.downloader->Error(), 0);
    EXPECT_EQ(run.downloader->DownloadedSize(), total);
    for (const auto& r : ranges)
        ASSERT_EQ(ReadFileBytes(r.dest), Slice(bytes, r.from, r.to)) << r.dest << " " << r.from << "-" << r.to;

    nginx.Stop();
    auto log = nginx.AccessLog();
    ASSERT_FALSE(log.empty());
    EXPECT_LE(log.size(), ranges.size() / 10) << "ranges were not combined into multi-range requests";
    std::size_t asked = 0;
    for (const auto& entry : log) {
        EXPECT_EQ(entry.status, 206) << entry.range;
        EXPECT_NE(entry.range.find(','), std::string::npos) << entry.range;
        asked += static_cast<std::size_t>(std::count(entry.range.begin(), entry.range.end(), ',')) + 1;
    }
    EXPECT_GE(asked, ranges.size() - 1); // the two touching ranges may be asked as one
}

TEST_F(NginxIntegration, LargeFileArrivesInParallelPiecesCombinedAndVerified) {
    constexpr std::int64_t kSize = 24 << 20;
    auto bytes = RandomBytes(kSize, 12);
    auto url = nginx.Serve("big.bin", bytes);
    auto dest = nginx.Out("big.bin");
    DownloadRun run({url}, {{dest, 0, kSize - 1, Crc32Of(bytes), Md5Of(bytes)}}, 4);
    run.downloader->SetMinMaxClipSize(1 << 20, 4 << 20);
    ASSERT_TRUE(run.Run());
    EXPECT_TRUE(run.Succeeded());
    EXPECT_EQ(run.downloader->Error(), 0);
    EXPECT_TRUE(ReadFileBytes(dest) == bytes);
    for (const auto& entry : std::filesystem::directory_iterator(nginx.temp / "out"))
        EXPECT_EQ(entry.path().filename(), "big.bin"); // no piece or temporary file left

    nginx.Stop();
    auto log = nginx.AccessLog();
    EXPECT_GE(log.size(), 6u); // at most 4 MiB a request
    for (const auto& entry : log)
        EXPECT_EQ(entry.status, 206) << entry.range;
}

// nginx sends ETag and Last-Modified and honours If-Range. A download of a range without a checksum, aborted and
// then resumed after its file was replaced by another of the same size, names the version it holds, gets the
// whole new file and starts the range again instead of mixing the two versions.
TEST_F(NginxIntegration, RemoteFileReplacedBetweenRunsIsFetchedAgainWhole) {
    constexpr std::int64_t kSize = 2 << 20;
    auto old = RandomBytes(kSize, 13), fresh = RandomBytes(kSize, 14);
    nginx.Serve("f.bin", old);
    auto dest = nginx.Out("f.bin");
    {
        DownloadRun run({nginx.Url("f.bin?slow=1")}, {{dest, 0, kSize - 1}}, 1);
        run.downloader->StartDownLoad();
        ASSERT_TRUE(
            WaitUntil([&] { return Dl::HttpDownloader::CalcRealDownloadSize(dest, kSize) < kSize - (128 << 10); }));
        run.downloader->Abort();
        ASSERT_TRUE(run.Wait());
        EXPECT_FALSE(run.Succeeded());
    }
    Republish(nginx.temp / "www/f.bin", fresh);
    DownloadRun run({nginx.Url("f.bin")}, {{dest, 0, kSize - 1}}, 1);
    ASSERT_TRUE(run.Run());
    EXPECT_TRUE(run.Succeeded());
    EXPECT_TRUE(ReadFileBytes(dest) == fresh) << "the old and the new file mixed";
    for (const auto& entry : std::filesystem::directory_iterator(nginx.temp / "out"))
        EXPECT_EQ(entry.path().filename(), "f.bin");

    nginx.Stop();
    // Logged as each ends, which need not be the order they were sent in: nothing was held for the first, the
    // version the resume held was gone, and the range was then asked again of the new version.
    auto log = nginx.AccessLog();
    auto seen = [&](int status, bool named) {
        return std::any_of(log.begin(), log.end(),
                           [&](const auto& e) { return e.status == status && (e.ifRange != "-") == named; });
    };
    EXPECT_TRUE(seen(206, false));
    EXPECT_TRUE(seen(200, true));
    EXPECT_TRUE(seen(206, true));
}

} // namespace
