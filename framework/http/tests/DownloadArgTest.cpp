/*
 * Checks the parts of the downloader that need no network: the argument object that rotates
 * mirrors, holds ranges and reports the end, the pool that recycles such objects, the cache of
 * address lists, the address text rules and the error bits. Expected log and query texts are
 * joined from the constants of the classes, whose literals FixedTextsTest.cpp pins. The pool is
 * shared by the whole process, so its test empties it at the start and at the end; the other tests
 * build their own objects.
 */
#include "framework/http/downloader/DownloadArg.h"

#include <gtest/gtest.h>

#include <regex>

#include "framework/core/base/VorexException.h"
#include "framework/http/downloader/DownloadArgPool.h"
#include "framework/http/downloader/ErrorType.h"
#include "framework/http/downloader/UrlListCache.h"
#include "framework/http/downloader/UrlText.h"
#include "platform/log/Log.h"

using namespace Vorex::Framework::Http::HttpDownloader;

namespace {

// 5 March 2024, 07:09 UTC.
constexpr std::time_t kMarch5 = 1709622540;

// Two mirrors give four positions: the plain addresses first, then the same two with the time
// query. The fifth read wraps round to the first.
TEST(DownloadArg, RotationVisitsEachMirrorPlainThenWithTheTimeQuery) {
    DownloadArg arg;
    arg.sourceUrls = {"http://a/f.bin", "http://b/f.bin?token=1"};
    EXPECT_EQ(arg.MaxUrlCount(), 4);
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        seen.push_back(arg.CurUrlAt(kMarch5));
        arg.SwitchNextUrl();
    }
    // Year, month, day, hour and minute are joined without padding: 2024, 3, 5, 7 and 9 give
    // 20243579. The name constant brings its own equals sign.
    const std::string time = std::string(UrlText::kTimeQueryName) + "20243579";
    EXPECT_EQ(seen, (std::vector<std::string>{"http://a/f.bin", "http://b/f.bin?token=1", "http://a/f.bin?" + time,
                                              "http://b/f.bin?token=1&" + time, "http://a/f.bin"}));
    arg.ResetIndex();
    EXPECT_EQ(arg.CurUrl(), "http://a/f.bin");
}

TEST(DownloadArg, TimeQueryComesFromOneClockReading) {
    DownloadArg arg;
    arg.sourceUrls = {"http://a/f"};
    // With a single mirror, one switch already reaches the round that adds the time query.
    arg.SwitchNextUrl();
    auto before = std::time(nullptr);
    auto url = arg.CurUrl();
    auto after = std::time(nullptr);
    // The minute may turn between the two readings, so either text is right. Fields taken from two
    // readings, such as hour 7 with minute 0 when 7:59 becomes 8:00, would match neither.
    EXPECT_TRUE(url == UrlText::AppendTimeQuery("http://a/f", before) ||
                url == UrlText::AppendTimeQuery("http://a/f", after))
        << url;
    EXPECT_TRUE(std::regex_match(url, std::regex(R"(http://a/f\?)" + std::string(UrlText::kTimeQueryName) +
                                                 R"(\d{4}\d{1,2}\d{1,2}\d{1,2}\d{1,2})")));
}

TEST(DownloadArg, SetSplitInfoRefusesListsOfDifferentLengthsAndChangesNothing) {
    DownloadArg arg;
    arg.SetSplitInfo({{"a"}}, {0}, {9}, std::vector<std::string>{"m"}, {-1});
    try {
        // Only the list of starts is short here, two against three, and the range stored by the
        // first call must survive the throw.
        arg.SetSplitInfo({{"a"}, {"b"}, {"c"}}, {0, 1}, {5, 6, 7}, std::vector<std::int32_t>{1, 2, 3}, {-1, -1, -1});
        FAIL() << "no error";
    } catch (const Vorex::VorexException& e) {
        EXPECT_STREQ(e.what(), DownloadArg::kInvalidParamsMessage);
    }
    EXPECT_EQ(arg.items, (DownloadItemList{{-1, {"a"}, 0, 9, DownloadChecksum::Md5("m")}}));
    // A prefix list shorter than the ranges would index past its end in the binding: refused too.
    EXPECT_THROW(arg.SetSplitInfo({{"a"}, {"b"}}, {0, 1}, {5, 6}, std::vector<std::int32_t>{1, 2}, {-1}),
                 Vorex::VorexException);
    // A checksum list shorter than the ranges leaves the later ones without a checksum.
    arg.SetSplitInfo({{"a"}, {"b"}}, {0, 10}, {9, 29}, std::vector<std::int32_t>{1}, {-1, 4});
    EXPECT_EQ(arg.items, (DownloadItemList{{-1, {"a"}, 0, 9, DownloadChecksum::Crc32(1)}, {4, {"b"}, 10, 29, {}}}));
    // Both ends of a range count: 0 to 9 is 10 bytes and 10 to 29 is 20.
    EXPECT_EQ(arg.GetTargetSize(), 30);
}

TEST(DownloadArg, FailureLogsEveryMirrorWithoutQueryOrUserThenCallsBack) {
    DownloadArg arg;
    arg.sourceUrls = {"http://u:secret@a/f?sig=1", "http://b/f"};
    std::vector<bool> results;
    arg.SetCallback([&](bool ok) { results.push_back(ok); });
    Platform::LogCapture log;
    arg.OnFinish(false);
    arg.OnFinish(true);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, std::string(DownloadArg::kDownloadFailFormatPrefix) +
                                                       DownloadArg::kDownloadFailUrlLabel + "0:http://a/f" +
                                                       DownloadArg::kDownloadFailUrlLabel + "1:http://b/f"));
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
}

TEST(DownloadArgPool, PoolsOnlyItsOwnArgumentsAndResetsEveryReturn) {
    DownloadArgPool::ClearPool();
    auto plain = std::make_shared<DownloadArg>();
    plain->sourceUrls = {"http://a"};
    plain->threadLimit = 3;
    plain->SetCallback([](bool) {});
    DownloadArgPool::ReturnDownloadArg(plain);
    // An argument made outside the pool is reset on return but not kept.
    EXPECT_EQ(DownloadArgPool::Count(), 0u);
    EXPECT_TRUE(plain->sourceUrls.empty());
    EXPECT_EQ(plain->threadLimit, -1);
    EXPECT_FALSE(plain->HasCallback());

    auto pooled = DownloadArgPool::GetDownloadArg();
    EXPECT_TRUE(pooled->GenByPool());
    pooled->items = {{-1, {"a"}, 1, 2, {}}};
    DownloadArgPool::ReturnDownloadArg(pooled);
    EXPECT_EQ(DownloadArgPool::Count(), 1u);
    // Compares pointers: the very object returned above comes back, and the pool is empty again.
    EXPECT_EQ(DownloadArgPool::GetDownloadArg(), pooled);
    EXPECT_TRUE(pooled->items.empty());
    DownloadArgPool::ClearPool();
}

TEST(UrlListCache, ReusesTheArrayForTheSameListObjectOnly) {
    auto bases = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"http://a/", "http://b"});
    auto current = bases;
    UrlListCache cache([&] { return current; });
    auto first = cache.GetUrlList("/files/x.bin");
    EXPECT_EQ(*first, (std::vector<std::string>{"http://a/files/x.bin", "http://b/files/x.bin"}));
    EXPECT_EQ(cache.GetUrlList("/files/x.bin"), first);
    current = std::make_shared<const std::vector<std::string>>(*bases); // equal content, another object
    // Holding the first array and the old list keeps their addresses from being reused, so a
    // different pointer really means a new array.
    EXPECT_NE(cache.GetUrlList("/files/x.bin"), first);
}

// Backslashes become slashes, also inside a path, runs of slashes at the joint shrink to one, and
// an empty part adds no slash.
TEST(UrlText, CombineUrlPutsExactlyOneSlashBetweenParts) {
    struct Case {
        std::string base, path, expected;
    } cases[] = {
        {"http://a\\", "\\x\\y.bin", "http://a/x/y.bin"},
        {"http://a///", "//x.bin", "http://a/x.bin"},
        {"", "x.bin", "x.bin"},
        {"http://a", "", "http://a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlText::CombineUrl({c.base, c.path}), c.expected) << c.base << " + " << c.path;
}

TEST(ErrorType, TopBitAndConversionsKeepValues) {
    EXPECT_EQ(TopPriorityOf(0), ErrorType::None);
    // The highest set bit wins: 68 is 64 + 4, so the check failure (64) hides the network error
    // (4).
    EXPECT_EQ(TopPriorityOf(68), ErrorType::CheckFail);
    EXPECT_EQ(TopPriorityOf(5), ErrorType::NetError);
    EXPECT_EQ(TopPriorityOf(512 | 1), ErrorType::ParamsException);
    for (auto v : {ErrorType::None, ErrorType::HardDiskFull, ErrorType::ParamsException}) {
        EXPECT_EQ(static_cast<std::int32_t>(ToServiceErrorType(v)), static_cast<std::int32_t>(v));
        EXPECT_EQ(FromServiceErrorType(ToServiceErrorType(v)), v);
    }
}

} // namespace
