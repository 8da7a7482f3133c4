// Each fault: what the server is told, what the client asks, what the client sees and what the log says.
#include "tools/content-server/tests/ContentServerTestSupport.h"

namespace Vorex::Tools::Testing {
namespace {

// Repeats the server's XOR 0xFF on the expected bytes: 0x41 becomes 0xBE. The complement is
// computed as an int, and the cast keeps its low byte. A `from` at or past the end changes
// nothing.
std::string Flipped(std::string bytes, std::size_t from) {
    for (std::size_t i = from; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
    return bytes;
}

// One fault, one request and what the client must see. `code` is curl's verdict on the transfer
// and `status` the HTTP answer; they differ for a cut response, which has status 200 or 206 and
// still ends in CURLE_PARTIAL_FILE.
struct FaultCase {
    const char* name;
    FaultRule rule; // applied to "/a.bin"
    const char* range;
    CURLcode code;
    long status;
    // The body the client must end with, from the 100000-byte file.
    std::function<std::string(const std::string& file)> body{};
    const char* ifRange = ""; // sent as If-Range when not empty
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FaultCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

// The rows leave out `path` and `times`, which the test fills in. DropConnection counts body
// bytes: with the range 5000- and afterBytes 100 the client ends with file bytes 5000 to 5099.
// CorruptBytes counts file offsets: 60005 in a body that starts at 60000 flips from index 5 on.
const FaultCase kFaultCases[] = {
    {"DropMidBody",
     {.kind = ContentServerFault::DropConnection, .afterBytes = 40000},
     "",
     CURLE_PARTIAL_FILE,
     200,
     [](const std::string& f) { return f.substr(0, 40000); }},
    {"DropBeforeBody",
     {.kind = ContentServerFault::DropConnection},
     "",
     CURLE_PARTIAL_FILE,
     200,
     [](const std::string&) { return std::string(); }},
    {"DropInRange",
     {.kind = ContentServerFault::DropConnection, .afterBytes = 100},
     "bytes=5000-",
     CURLE_PARTIAL_FILE,
     206,
     [](const std::string& f) { return f.substr(5000, 100); }},
    {"CorruptFromOffset",
     {.kind = ContentServerFault::CorruptBytes, .afterBytes = 50000},
     "",
     CURLE_OK,
     200,
     [](const std::string& f) { return Flipped(f, 50000); }},
    {"CorruptCountsFileOffsets",
     {.kind = ContentServerFault::CorruptBytes, .afterBytes = 60005},
     "bytes=60000-60009",
     CURLE_OK,
     206,
     [](const std::string& f) { return Flipped(f.substr(60000, 10), 5); }},
    {"Status404",
     {.kind = ContentServerFault::Status, .status = 404},
     "",
     CURLE_OK,
     404,
     [](const std::string&) { return std::string(); }},
    {"Status500",
     {.kind = ContentServerFault::Status, .status = 500},
     "bytes=0-9",
     CURLE_OK,
     500,
     [](const std::string&) { return std::string(); }},
    {"Status503",
     {.kind = ContentServerFault::Status, .status = 503},
     "",
     CURLE_OK,
     503,
     [](const std::string&) { return std::string(); }},
    {"IgnoreRanges",
     {.kind = ContentServerFault::IgnoreRanges},
     "bytes=10-19",
     CURLE_OK,
     200,
     [](const std::string& f) { return f; }},
    {"FirstRangeOnly",
     {.kind = ContentServerFault::FirstRangeOnly},
     "bytes=20-29,0-9",
     CURLE_OK,
     206,
     [](const std::string& f) { return f.substr(20, 10); }},
    // No version to compare: the range is served whatever If-Range names.
    {"NoValidators",
     {.kind = ContentServerFault::NoValidators},
     "bytes=10-19",
     CURLE_OK,
     206,
     [](const std::string& f) { return f.substr(10, 10); },
     "\"another version\""},
};

class FaultTest : public ServerTest, public ::testing::WithParamInterface<FaultCase> {};

// Sends the same request twice under a rule that lasts for one: the first answer must show the
// fault, the second must arrive in full. The log is then checked against what the client saw.
TEST_P(FaultTest, ClientSeesTheFaultOnce) {
    const FaultCase& c = GetParam();
    // A copy, because the parameter is const and shared.
    FaultRule rule = c.rule;
    rule.path = "/a.bin";
    rule.times = 1;
    server->AddFault(rule);

    HttpResult r = Fetch(server->Url("/a.bin"), {.range = c.range, .ifRange = c.ifRange});
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.status, c.status);
    std::string expected = c.body(file);
    EXPECT_EQ(r.body.size(), expected.size());
    // Compared as a bool so that a mismatch does not print two bodies of up to 100000 bytes; the
    // size check above gives the first hint.
    EXPECT_TRUE(r.body == expected);
    // These two checks are chosen by the row's name, so renaming the row in kFaultCases would
    // silently skip them.
    if (std::string(c.name) == "FirstRangeOnly") {
        EXPECT_EQ(r.Header("content-range"), "bytes 20-29/100000");
    }
    if (std::string(c.name) == "NoValidators") {
        EXPECT_EQ(r.Header("etag"), "");
        EXPECT_EQ(r.Header("last-modified"), "");
    }

    // Used up: the next request is served properly.
    HttpResult again = Fetch(server->Url("/a.bin"), {.range = c.range});
    EXPECT_EQ(again.code, CURLE_OK);
    // Rows with a range normally get 206 and the others 200. The body is not compared here.
    EXPECT_TRUE(again.status == 200 || again.status == 206);

    ASSERT_TRUE(server->WaitForRequests(2));
    std::vector<RequestRecord> log = server->Requests();
    EXPECT_EQ(log[0].path, "/a.bin");
    EXPECT_EQ(log[0].range, c.range);
    EXPECT_EQ(log[0].status, c.status);
    // The server counts what it wrote; for a cut response that is what the client got.
    if (c.code == CURLE_PARTIAL_FILE) {
        // 40000, 0 and 100 bytes for the three drop rows. Headers are not part of the count.
        EXPECT_EQ(log[0].bodyBytes, expected.size());
    }
}

// The row names become the ends of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

using FaultRulesTest = ServerTest;

// Follows several Status rules through their life: used up by count, kept for good, matched by
// prefix or exactly, removed by id and cleared together.
TEST_F(FaultRulesTest, CountsPrefixesAndRemoval) {
    server->AddFault({.kind = ContentServerFault::Status, .path = "/dir/", .prefix = true, .status = 500, .times = 2});
    int always = server->AddFault({.kind = ContentServerFault::Status, .path = "/a.bin", .status = 404});
    EXPECT_EQ(Fetch(server->Url("/dir/b.txt")).status, 500);
    // This request takes the second and last use of the prefix rule, though no such file exists,
    // so the next one gets the file.
    EXPECT_EQ(Fetch(server->Url("/dir/missing")).status, 500); // a status fault answers before the file is looked up
    EXPECT_EQ(Fetch(server->Url("/dir/b.txt")).status, 200);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Fetch(server->Url("/a.bin")).status, 404);
    // An exact rule does not apply to longer paths.
    server->AddFault({.kind = ContentServerFault::Status, .path = "/di", .status = 503});
    EXPECT_EQ(Fetch(server->Url("/dir/b.txt")).status, 200);
    server->RemoveFault(always);
    EXPECT_EQ(Fetch(server->Url("/a.bin")).status, 200);
    server->AddFault({.kind = ContentServerFault::Status, .path = "/a.bin", .status = 503});
    // Clears the 503 rule before any request has met it, and the "/di" rule left from above.
    server->ClearFaults();
    EXPECT_EQ(Fetch(server->Url("/a.bin")).status, 200);
}

// The two rules act on the same body: corruption from offset 0 inverts every byte, and the drop
// cuts after 1000, so the client holds the first 1000 bytes, all inverted.
TEST_F(FaultRulesTest, KindsCombineOnOneRequest) {
    server->AddFault({.kind = ContentServerFault::CorruptBytes, .path = "/a.bin", .afterBytes = 0});
    server->AddFault({.kind = ContentServerFault::DropConnection, .path = "/a.bin", .afterBytes = 1000});
    HttpResult r = Fetch(server->Url("/a.bin"));
    EXPECT_EQ(r.code, CURLE_PARTIAL_FILE);
    EXPECT_TRUE(r.body == Flipped(file.substr(0, 1000), 0));
}

TEST_F(FaultRulesTest, StallUntilReleasedThenCompletes) {
    server->AddFault({.kind = ContentServerFault::Stall, .path = "/a.bin", .afterBytes = 3000, .times = 1});
    HttpResult r;
    // The fetch blocks until the stall is released, so it needs a thread of its own. `r` belongs
    // to that thread until the join.
    std::thread client([&] { r = Fetch(server->Url("/a.bin")); });
    // ReleaseStalls frees only the stalls that exist when it is called. Released before the
    // response has stalled, this one would have no end, as its `stallFor` is zero.
    ASSERT_TRUE(WaitUntil([&] { return server->ActiveStalls() == 1; }));
    std::vector<RequestRecord> log = server->Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(log[0].complete); // still in flight
    // The request has arrived but not ended, so the short deadline must run out.
    EXPECT_FALSE(server->WaitForRequests(1, std::chrono::milliseconds(20)));
    server->ReleaseStalls();
    client.join();
    EXPECT_EQ(r.code, CURLE_OK);
    EXPECT_TRUE(r.body == file);
    EXPECT_EQ(server->ActiveStalls(), 0u);
    ASSERT_TRUE(server->WaitForRequests(1));
    EXPECT_EQ(server->Requests()[0].bodyBytes, kSize);
}

TEST_F(FaultRulesTest, StallMakesTheClientTimeOut) {
    server->AddFault({.kind = ContentServerFault::Stall, .path = "/a.bin", .afterBytes = 3000});
    HttpResult r = Fetch(server->Url("/a.bin"), {.timeout = std::chrono::milliseconds(300)});
    EXPECT_EQ(r.code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(r.body.size(), 3000u);
    server->ReleaseStalls(); // the rest goes to a closed socket
    ASSERT_TRUE(server->WaitForRequests(1));
    // Only an upper bound: how much of the rest is written before the closed connection is noticed
    // is not fixed.
    EXPECT_LE(server->Requests()[0].bodyBytes, kSize);
}

TEST_F(FaultRulesTest, TimedStallResumesByItself) {
    server->AddFault({.kind = ContentServerFault::Stall,
                      .path = "/a.bin",
                      .afterBytes = 10,
                      .stallFor = std::chrono::milliseconds(150)});
    auto start = std::chrono::steady_clock::now();
    HttpResult r = Fetch(server->Url("/a.bin"));
    // The clock starts before the request, so the whole stall falls inside the measured time.
    // There is no upper bound, since a busy machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    EXPECT_EQ(r.code, CURLE_OK);
    EXPECT_TRUE(r.body == file);
}

TEST_F(FaultRulesTest, ThrottleSlowsTheTransfer) {
    server->AddFault({.kind = ContentServerFault::Throttle, .path = "/a.bin", .bytesPerSecond = 1'000'000});
    auto start = std::chrono::steady_clock::now();
    HttpResult r = Fetch(server->Url("/a.bin"));
    // 100000 bytes at 1 MB/s in 50000-byte steps: the last step starts 50 ms in at the earliest.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    EXPECT_EQ(r.code, CURLE_OK);
    EXPECT_TRUE(r.body == file);
}

// Neither stall has a duration and nobody releases them, so only Stop can end them. It cuts the
// responses instead of finishing them: the clients keep the 100 bytes and the 1 byte sent before
// the stall.
TEST_F(FaultRulesTest, StopEndsStalledTransfers) {
    server->AddFault({.kind = ContentServerFault::Stall, .path = "/a.bin", .afterBytes = 100});
    server->AddFault({.kind = ContentServerFault::Stall, .path = "/dir/b.txt", .afterBytes = 1});
    HttpResult first, second;
    std::thread a([&] { first = Fetch(server->Url("/a.bin")); });
    std::thread b([&] { second = Fetch(server->Url("/dir/b.txt")); });
    // Both must have reached their stall first, or Stop could come before a request had sent its
    // bytes and the sizes below would not hold.
    ASSERT_TRUE(WaitUntil([&] { return server->ActiveStalls() == 2; }));
    server->Stop(); // returns only once every server thread has ended
    a.join();
    b.join();
    EXPECT_EQ(first.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(first.body.size(), 100u);
    EXPECT_EQ(second.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(second.body, "b");
    std::vector<RequestRecord> log = server->Requests();
    ASSERT_EQ(log.size(), 2u);
    // No WaitForRequests is needed, as Stop has joined the serving threads. The two clients race,
    // so either may be first in the log; the checks do not depend on it.
    EXPECT_TRUE(log[0].complete && log[1].complete);
}

} // namespace
} // namespace Vorex::Tools::Testing
