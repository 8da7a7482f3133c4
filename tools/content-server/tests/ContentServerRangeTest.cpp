// Whole files, HEAD, single ranges, multi-range bodies and 416, checked byte for byte against the file.
#include "platform/testing/NamedCase.h"
#include "tools/content-server/tests/ContentServerTestSupport.h"

namespace Vorex::Tools::Testing {
namespace {

using RangeTest = ServerTest;

// HEAD must announce the same length as GET while sending no body, and a file of zero bytes is a
// normal 200.
TEST_F(RangeTest, WholeFileAndHead) {
    HttpResult get = Fetch(server->Url("/a.bin"));
    ASSERT_EQ(get.code, CURLE_OK);
    EXPECT_EQ(get.status, 200);
    EXPECT_TRUE(get.body == file);
    EXPECT_EQ(get.Header("content-length"), std::to_string(kSize));
    EXPECT_EQ(get.Header("accept-ranges"), "bytes");
    EXPECT_EQ(get.Header("content-type"), "application/octet-stream");

    HttpResult head = Fetch(server->Url("/a.bin"), {.head = true});
    ASSERT_EQ(head.code, CURLE_OK);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.Header("content-length"), std::to_string(kSize));
    EXPECT_TRUE(head.body.empty());

    HttpResult empty = Fetch(server->Url("/empty"));
    EXPECT_EQ(empty.code, CURLE_OK);
    EXPECT_EQ(empty.status, 200);
    EXPECT_TRUE(empty.body.empty());
}

// NamedCase is a base class, so each row opens with the name in braces of its own.
struct SingleCase : ::Vorex::Testing::NamedCase {
    const char* range;
    long status;
    // A start and a length, not a start and an end: "bytes=-10" of 100000 bytes is 99990 and 10.
    // The 416 rows hold zeros that are never read.
    std::uint64_t first, length; // expected window of the file (206 only)
};

// 100000-byte file.
const SingleCase kSingleCases[] = {
    {{"FirstTen"}, "bytes=0-9", 206, 0, 10},
    {{"FirstByte"}, "bytes=0-0", 206, 0, 1},
    {{"LastByte"}, "bytes=99999-99999", 206, 99999, 1},
    {{"SuffixOfTen"}, "bytes=-10", 206, 99990, 10},
    {{"FromTheLastTen"}, "bytes=99990-", 206, 99990, 10},
    {{"FromAThousand"}, "bytes=1000-", 206, 1000, 99000},
    {{"EndClampedToTheFile"}, "bytes=99995-200000", 206, 99995, 5},
    {{"SuffixLongerThanTheFile"}, "bytes=-200000", 206, 0, 100000},
    {{"UnsatisfiableOneDropped"}, "bytes=500-599, 100000-", 206, 500, 100},
    {{"FromTheEnd"}, "bytes=100000-", 416, 0, 0},
    {{"PastTheEnd"}, "bytes=200000-300000", 416, 0, 0},
    {{"AllPastTheEnd"}, "bytes=100000-,200000-", 416, 0, 0},
    {{"EmptySuffix"}, "bytes=-0", 416, 0, 0},
};

class SingleRangeTest : public ServerTest, public ::testing::WithParamInterface<SingleCase> {};

// Checks each row's status, then either the 416 form or the exact window of the file.
TEST_P(SingleRangeTest, SingleRangesAndUnsatisfiable) {
    const SingleCase& c = GetParam();
    HttpResult r = Fetch(server->Url("/a.bin"), {.range = c.range});
    ASSERT_EQ(r.code, CURLE_OK);
    ASSERT_EQ(r.status, c.status);
    if (c.status == 416) {
        EXPECT_EQ(r.Header("content-range"), "bytes */100000");
        EXPECT_TRUE(r.body.empty());
        // Must leave here: with first and length both 0, the last byte computed below would wrap
        // around, being unsigned.
        return;
    }
    // The end in Content-Range is inclusive, hence the -1: 1000 + 99000 - 1 = 99999.
    EXPECT_EQ(r.Header("content-range"),
              "bytes " + std::to_string(c.first) + "-" + std::to_string(c.first + c.length - 1) + "/100000");
    EXPECT_EQ(r.Header("content-length"), std::to_string(c.length));
    EXPECT_TRUE(r.body == file.substr(c.first, c.length));
}

INSTANTIATE_TEST_SUITE_P(Ranges, SingleRangeTest, ::testing::ValuesIn(kSingleCases), ::Vorex::Testing::CaseName{});

// A range is served only of the version the client names in If-Range: by its entity tag or its date. Another
// tag, a weak one or another date gets the whole file; a replaced file gets a new tag and date.
TEST_F(RangeTest, IfRangeOfAnotherVersionGetsTheWholeFile) {
    // Asks for the file once without If-Range to learn the tag and date that the cases below send
    // back.
    HttpResult plain = Fetch(server->Url("/a.bin"), {.range = "bytes=0-9"});
    const std::string tag = plain.Header("etag"), date = plain.Header("last-modified");
    // A strong tag opens with the quote, a weak one with W/.
    ASSERT_EQ(tag.front(), '"');
    ASSERT_NE(date, "");
    // An unchanged file keeps its tag, whether or not a range is asked.
    EXPECT_EQ(Fetch(server->Url("/a.bin")).Header("etag"), tag);
    // The weak form fails although its quoted part is the right tag, because If-Range calls for a
    // strong comparison.
    const std::pair<std::string, long> cases[] = {
        {tag, 206}, {date, 206}, {"\"other\"", 200}, {"W/" + tag, 200}, {"Thu, 01 Jan 1970 00:00:00 GMT", 200}};
    for (const auto& [ifRange, status] : cases) {
        HttpResult r = Fetch(server->Url("/a.bin"), {.range = "bytes=0-9", .ifRange = ifRange});
        EXPECT_EQ(r.status, status) << ifRange;
        EXPECT_TRUE(r.body == (status == 206 ? file.substr(0, 10) : file)) << ifRange;
    }

    auto modified = fs::last_write_time(root / "a.bin");
    WriteFile(root / "a.bin.new", file);
    // The new file has the same bytes and size, so the time has to tell the versions apart.
    // Last-Modified counts whole seconds; without the extra hour a quick rewrite could show the
    // same date.
    fs::last_write_time(root / "a.bin.new", modified + std::chrono::hours(1));
    // Renaming over the old file swaps it in one step, so the path never leads to a half-written
    // file.
    fs::rename(root / "a.bin.new", root / "a.bin");
    // The tag of the replaced file no longer matches, so the range is dropped and the whole file
    // comes back.
    HttpResult replaced = Fetch(server->Url("/a.bin"), {.range = "bytes=0-9", .ifRange = tag});
    EXPECT_EQ(replaced.status, 200);
    EXPECT_NE(replaced.Header("etag"), tag);
    EXPECT_NE(replaced.Header("last-modified"), date);
}

// "bytes=0-" needs a byte at offset 0, which an empty file lacks. The size after the slash is then
// 0.
TEST_F(RangeTest, AnEmptyFileHasNoSatisfiableRange) {
    HttpResult empty = Fetch(server->Url("/empty"), {.range = "bytes=0-"});
    EXPECT_EQ(empty.status, 416);
    EXPECT_EQ(empty.Header("content-range"), "bytes */0");
}

// The headers describe the ten bytes a GET would send, not the whole file, and still no body
// follows.
TEST_F(RangeTest, HeadWithRangeAnnouncesThePart) {
    HttpResult r = Fetch(server->Url("/a.bin"), {.range = "bytes=10-19", .head = true});
    EXPECT_EQ(r.status, 206);
    EXPECT_EQ(r.Header("content-range"), "bytes 10-19/100000");
    EXPECT_EQ(r.Header("content-length"), "10");
    EXPECT_TRUE(r.body.empty());
}

struct Window {
    std::uint64_t first, length;
};

// `parts` lists the windows in the order the body must carry them, which is the order asked and
// not the order in the file.
struct MultiCase : ::Vorex::Testing::NamedCase {
    const char* range;
    std::vector<Window> parts;
};

// Each row keeps at least two satisfiable ranges. With only one left the answer is a plain 206, as
// the UnsatisfiableOneDropped row of kSingleCases shows. The suffix -5 starts at 100000 - 5 =
// 99995, and 100000- starts just past the last byte, so it is dropped.
const MultiCase kMultiCases[] = {
    {{"ThreeParts"}, "bytes=0-9,50-59,-5", {{0, 10}, {50, 10}, {99995, 5}}},
    {{"KeptInTheOrderAsked"}, "bytes=99990-,0-0", {{99990, 10}, {0, 1}}},
    {{"OverlappingAsAsked"}, "bytes=0-,0-", {{0, 100000}, {0, 100000}}},
    {{"PastTheEndDropped"}, "bytes=10-19,100000-,30-39", {{10, 10}, {30, 10}}},
};

class MultiRangeTest : public ServerTest, public ::testing::WithParamInterface<MultiCase> {};

// Takes the multipart body apart and compares every part with its window, so a wrong order, count
// or offset shows up.
TEST_P(MultiRangeTest, MultiRangeBodyIsExact) {
    const MultiCase& c = GetParam();
    HttpResult r = Fetch(server->Url("/a.bin"), {.range = c.range});
    ASSERT_EQ(r.code, CURLE_OK);
    ASSERT_EQ(r.status, 206);
    // The length covers the boundaries and part headers as well as the file bytes, so it is
    // compared with the body received, not with the sum of the windows.
    EXPECT_EQ(r.Header("content-length"), std::to_string(r.body.size()));
    // In a multipart answer each part carries its own Content-Range, and the response itself has
    // none.
    EXPECT_EQ(r.Header("content-range"), "");
    std::vector<BodyPart> parts = ParseByteranges(r.body, r.Header("content-type"));
    // Stops the test on a wrong count, since the loop indexes `c.parts` by the parts found.
    ASSERT_EQ(parts.size(), c.parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Window& w = c.parts[i];
        EXPECT_EQ(parts[i].contentType, "application/octet-stream");
        EXPECT_EQ(parts[i].contentRange,
                  "bytes " + std::to_string(w.first) + "-" + std::to_string(w.first + w.length - 1) + "/100000");
        EXPECT_TRUE(parts[i].bytes == file.substr(w.first, w.length)) << "part " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, MultiRangeTest, ::testing::ValuesIn(kMultiCases), ::Vorex::Testing::CaseName{});

} // namespace
} // namespace Vorex::Tools::Testing
