// Start and stop, the request log, path confinement, extra handlers, the control endpoints and concurrency.
#include "platform/testing/NamedCase.h"
#include "tools/content-server/tests/ContentServerTestSupport.h"

#include <atomic>

namespace Vorex::Tools::Testing {
namespace {

using ContentServerTest = ServerTest;

TEST_F(ContentServerTest, StartRefusesAMissingRootAndATakenPort) {
    ContentServer missing({.root = (base / "nowhere").string()});
    EXPECT_FALSE(missing.Start());
    ContentServer taken({.root = root.string(), .port = server->Port()});
    EXPECT_FALSE(taken.Start());
    EXPECT_EQ(taken.Port(), 0);
}

// A full GET, a two-part range, a HEAD, a query string, a missing file and a bad range each leave
// one record, and the byte totals per path must agree with those records.
TEST_F(ContentServerTest, LogsEveryRequestAndCountsBytesPerPath) {
    Fetch(server->Url("/a.bin"));
    Fetch(server->Url("/a.bin"), {.range = "bytes=0-9,20-29"});
    Fetch(server->Url("/a.bin"), {.head = true});
    Fetch(server->Url("/dir/b.txt?x=1"));
    Fetch(server->Url("/missing"));
    Fetch(server->Url("/a.bin"), {.range = "bytes=5-2"}); // malformed: refused by the HTTP layer, still logged
    // A client can have its whole answer before the server has finished the record, so the test
    // waits for all six before it reads the log.
    ASSERT_TRUE(server->WaitForRequests(6));
    std::vector<RequestRecord> log = server->Requests();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].status, 200);
    EXPECT_EQ(log[0].bodyBytes, kSize);
    EXPECT_EQ(log[1].range, "bytes=0-9,20-29");
    EXPECT_EQ(log[1].status, 206);
    // The multipart length depends on the boundary and the part headers, so it is held only to a
    // lower bound, the 10 + 10 bytes asked for, and then reused in the total below.
    std::uint64_t multipart = log[1].bodyBytes;
    EXPECT_GT(multipart, 20u);
    EXPECT_EQ(log[2].method, "HEAD");
    EXPECT_EQ(log[2].bodyBytes, 0u);
    // The query is not part of the logged path: "/dir/b.txt?x=1" is recorded and counted as
    // "/dir/b.txt".
    EXPECT_EQ(log[3].path, "/dir/b.txt");
    EXPECT_EQ(log[3].bodyBytes, 4u);
    EXPECT_EQ(log[4].status, 404);
    EXPECT_EQ(log[5].status, 416);
    // Four requests named this path, but the HEAD and the refused range add nothing to the sum.
    EXPECT_EQ(server->BytesServed("/a.bin"), kSize + multipart);
    EXPECT_EQ(server->BytesServed("/dir/b.txt"), 4u);
    EXPECT_EQ(server->BytesServed("/never"), 0u);
    server->ClearLog();
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_EQ(server->BytesServed("/a.bin"), 0u);
}

// A record takes its place when the request arrives and is filled in when the response ends.
// Stalling after 4 bytes, the full length of "bee\n", lets the client return while the server
// still holds the response open.
TEST_F(ContentServerTest, LogKeepsArrivalOrderWhenAnEarlierResponseEndsLater) {
    // The first response holds its end after its last byte: its client is done, the server is not.
    server->AddFault({.kind = ContentServerFault::Stall, .path = "/dir/b.txt", .afterBytes = 4, .times = 1});
    EXPECT_EQ(Fetch(server->Url("/dir/b.txt")).body, "bee\n");
    EXPECT_TRUE(Fetch(server->Url("/a.bin"), {.range = "bytes=0-9"}).body == file.substr(0, 10));
    // There is no wait here because the first request cannot complete yet. The second may not be
    // recorded as finished either, so only its range is checked at this point.
    std::vector<RequestRecord> log = server->Requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].path, "/dir/b.txt");
    EXPECT_FALSE(log[0].complete);
    // Status 0 marks a record whose response has not ended.
    EXPECT_EQ(log[0].status, 0);
    EXPECT_EQ(log[1].range, "bytes=0-9");

    server->ReleaseStalls();
    ASSERT_TRUE(server->WaitForRequests(2));
    log = server->Requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].complete && log[1].complete);
    EXPECT_EQ(log[0].path, "/dir/b.txt");
    EXPECT_EQ(log[0].status, 200);
    EXPECT_EQ(log[0].bodyBytes, 4u);
    EXPECT_EQ(log[1].status, 206);
    EXPECT_EQ(log[1].bodyBytes, 10u);
}

// A response that ends after the log was cleared must neither bring its record back nor add to the
// byte counts.
TEST_F(ContentServerTest, ClearLogForgetsRequestsStillInFlight) {
    server->AddFault({.kind = ContentServerFault::Stall, .path = "/dir/b.txt", .afterBytes = 4, .times = 1});
    EXPECT_EQ(Fetch(server->Url("/dir/b.txt")).body, "bee\n");
    server->ClearLog();
    // This request comes after the clear, so the log must end up with exactly this one record and
    // not simply be empty.
    EXPECT_EQ(Fetch(server->Url("/empty")).status, 200);
    server->ReleaseStalls();
    server->Stop(); // every response has ended once it returns
    std::vector<RequestRecord> log = server->Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/empty");
    EXPECT_TRUE(log[0].complete);
    EXPECT_EQ(server->BytesServed("/dir/b.txt"), 0u);
}

// A path asked as written, beside a root holding links out of it ("link-out", "dir-out") and one inside it
// ("link-in" to "dir/b.txt"), with "secret.txt" just outside.
struct PathCase : ::Vorex::Testing::NamedCase {
    const char* path;
    // A case expecting 200 must also lead to "dir/b.txt", because the test compares the body with
    // that file's text.
    long status;
};

// 403 stands for a refused path, 404 for one inside the root that names no file, a folder
// included. "%2e" is an encoded dot, so those rows hold only if the path is decoded before it is
// checked for "..".
const PathCase kPathCases[] = {
    {{"DotDotOut"}, "/../secret.txt", 403},
    {{"DotDotOutOfAFolder"}, "/dir/../../secret.txt", 403},
    {{"DotDotThatStaysInside"}, "/dir/../a.bin", 403}, // ".." is refused wherever it is
    {{"EncodedDotDot"}, "/%2e%2e/secret.txt", 403},
    {{"EncodedUpperCaseDotDot"}, "/dir/%2E%2E/%2E%2E/secret.txt", 403},
    {{"LinkOut"}, "/link-out", 403},
    {{"FolderLinkOut"}, "/dir-out/secret.txt", 403},
    {{"EncodedNul"}, "/a.bin%00.txt", 403},
    {{"LinkInside"}, "/link-in", 200}, // a link that stays inside is followed
    {{"DotAndDoubleSlash"}, "/./dir//b.txt", 200},
    {{"Folder"}, "/dir", 404},
    {{"Root"}, "/", 404},
    {{"Missing"}, "/missing", 404},
};

class ContentServerPathTest : public ServerTest, public ::testing::WithParamInterface<PathCase> {};

// Each case runs with its own root, so the links are made again every time. Both outward links
// lead to the folder above the root, where "secret.txt" lies.
TEST_P(ContentServerPathTest, NeverServesOutsideTheRoot) {
    const PathCase& c = GetParam();
    WriteFile(base / "secret.txt", "secret");
    fs::create_symlink(base / "secret.txt", root / "link-out");
    fs::create_directory_symlink(base, root / "dir-out");
    fs::create_symlink(root / "dir" / "b.txt", root / "link-in");
    // Without pathAsIs libcurl would fold "/../" away before sending, and the dot-dot rows would
    // ask for another path.
    HttpResult r = Fetch(server->Url(c.path), {.pathAsIs = true});
    // A refusal has to arrive as a complete HTTP answer, not as a broken connection.
    ASSERT_EQ(r.code, CURLE_OK);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 200)
        EXPECT_EQ(r.body, "bee\n");
    else
        EXPECT_EQ(r.body.find("secret"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Paths, ContentServerPathTest, ::testing::ValuesIn(kPathCases), ::Vorex::Testing::CaseName{});

TEST_F(ContentServerTest, PostHandlersRecordBodiesAndAnswerAsScripted) {
    std::vector<HandlerRequest> seen;
    // The handler runs on the server's side while this thread waits in Fetch, so the list it fills
    // is guarded.
    std::mutex seenMutex;
    std::atomic<int> calls{0};
    server->AddPostHandler("/track", [&](const HandlerRequest& request) {
        std::lock_guard lock(seenMutex);
        seen.push_back(request);
        // The counter goes from 0 to 1 on the first call, which answers 500; later calls answer
        // 200.
        return ++calls == 1 ? HandlerReply{500, "busy\n"} : HandlerReply{200, "ok\n"};
    });
    // The handler is registered for "/track" alone, so the query must be split off before the
    // lookup and handed over in params.
    HttpResult first = Fetch(server->Url("/track?app=demo"), {.post = "event=start", .posting = true});
    HttpResult second = Fetch(server->Url("/track"), {.post = "event=stop", .posting = true});
    EXPECT_EQ(first.status, 500);
    EXPECT_EQ(first.body, "busy\n");
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.body, "ok\n");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].body, "event=start");
    EXPECT_EQ(seen[0].params.at("app"), "demo");
    // Header names reach the handler in lower case. The value is the type libcurl sends by default
    // with POST fields.
    EXPECT_EQ(seen[0].headers.at("content-type"), "application/x-www-form-urlencoded");

    // A POST nobody handles, and a GET handler in front of a file of the same path.
    EXPECT_EQ(Fetch(server->Url("/other"), {.post = "x", .posting = true}).status, 405);
    // While it is registered, the handler wins over the file "a.bin"; removing it brings the file
    // back.
    server->AddHandler("GET", "/a.bin", [](const HandlerRequest&) { return HandlerReply{200, "handled"}; });
    EXPECT_EQ(Fetch(server->Url("/a.bin")).body, "handled");
    server->RemoveHandler("GET", "/a.bin");
    EXPECT_TRUE(Fetch(server->Url("/a.bin")).body == file);

    // Five requests: two to "/track", one to "/other" and two GETs of "/a.bin".
    ASSERT_TRUE(server->WaitForRequests(5));
    std::vector<RequestRecord> log = server->Requests();
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].requestBody, "event=start");
    EXPECT_EQ(log[1].requestBody, "event=stop");
    EXPECT_EQ(log[1].bodyBytes, 3u);
}

TEST_F(ContentServerTest, APostCanHaveItsAnswerCutAfterTheHandlerRan) {
    std::atomic<int> calls{0};
    server->AddPostHandler("/crash", [&](const HandlerRequest&) {
        ++calls;
        return HandlerReply{200, "stored\n"};
    });
    // With afterBytes 0 the cut comes before any of the answer's body, and times 1 leaves the
    // second POST whole.
    server->AddFault({.kind = ContentServerFault::DropConnection, .path = "/crash", .afterBytes = 0, .times = 1});
    const HttpResult cut = Fetch(server->Url("/crash"), {.post = "report", .posting = true});
    // Which error libcurl reports is left open; what matters is that the client cannot take the
    // answer as complete.
    EXPECT_NE(cut.code, CURLE_OK) << "the client must see the answer cut";
    EXPECT_EQ(calls.load(), 1) << "the request reached the handler";
    const HttpResult whole = Fetch(server->Url("/crash"), {.post = "report", .posting = true});
    EXPECT_EQ(whole.code, CURLE_OK);
    EXPECT_EQ(whole.body, "stored\n");
    // The rule applies to POSTs only where a handler answers: a GET of a file stays whole.
    server->AddFault({.kind = ContentServerFault::DropConnection, .path = "/crash", .afterBytes = 0, .times = 1});
    EXPECT_EQ(Fetch(server->Url("/a.bin")).body, file);
}

TEST_F(ContentServerTest, ServesClientsConcurrently) {
    // One client held in a stall keeps its connection; the others must still be served meanwhile.
    server->AddFault({.kind = ContentServerFault::Stall, .path = "/dir/b.txt", .afterBytes = 1});
    HttpResult held;
    // The thread writes held, so it is read only after the join below.
    std::thread holder([&] { held = Fetch(server->Url("/dir/b.txt")); });
    // Starting the other clients before the stall has taken hold would prove nothing about serving
    // them beside it.
    ASSERT_TRUE(WaitUntil([&] { return server->ActiveStalls() == 1; }));

    constexpr int kClients = 8;
    // The vector has its full size before the threads start, so each writes its own element
    // without a lock and nothing is moved.
    std::vector<HttpResult> results(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            // Even clients ask for the whole file, odd ones for two ranges. Client 3 sends
            // "bytes=3000-,0-3": the last 97000 bytes, then the first 4.
            std::string range = "bytes=" + std::to_string(i * 1000) + "-,0-" + std::to_string(i);
            results[i] = Fetch(server->Url("/a.bin"), {.range = i % 2 ? range : ""});
        });
    for (std::thread& t : clients)
        t.join();
    for (int i = 0; i < kClients; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(results[i].code, CURLE_OK);
        if (i % 2 == 0) {
            EXPECT_TRUE(results[i].body == file);
            continue;
        }
        std::vector<BodyPart> parts = ParseByteranges(results[i].body, results[i].Header("content-type"));
        ASSERT_EQ(parts.size(), 2u);
        // Parts come back in the order asked, not by offset, so the tail of the file is first.
        EXPECT_TRUE(parts[0].bytes == file.substr(i * 1000));
        EXPECT_TRUE(parts[1].bytes == file.substr(0, i + 1));
    }
    // The stall is still held, which shows that all eight clients were served during it.
    EXPECT_EQ(server->ActiveStalls(), 1u);
    server->ReleaseStalls();
    holder.join();
    EXPECT_EQ(held.body, "bee\n");
    ASSERT_TRUE(server->WaitForRequests(kClients + 1));
}

class ControlTest : public ServerTest {
protected:
    // SetUp reads this flag when it creates the server, so it has to be set before then, in the
    // constructor.
    ControlTest() { control = true; }
};

TEST_F(ControlTest, FaultsOverHttp) {
    // The parameters travel in the query and the body is empty; the posting flag alone makes this
    // a POST.
    auto post = [&](const std::string& action) {
        return Fetch(server->Url("/__control/" + action), {.posting = true});
    };
    HttpResult added = post("fault?kind=status&status=500&path=/a.bin&times=1");
    EXPECT_EQ(added.status, 200);
    EXPECT_EQ(added.body, "1\n");
    EXPECT_EQ(Fetch(server->Url("/a.bin")).status, 500);
    EXPECT_EQ(Fetch(server->Url("/a.bin")).status, 200);

    // With prefix=1 the rule for "/dir/" also covers "/dir/b.txt". After 2 of its 4 bytes the
    // connection drops, so the client keeps "be" and reports a partial file. No times is given,
    // and the rule is lifted by the clear below.
    EXPECT_EQ(post("fault?kind=drop&path=/dir/&prefix=1&after=2").status, 200);
    HttpResult cut = Fetch(server->Url("/dir/b.txt"));
    EXPECT_EQ(cut.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(cut.body, "be");
    EXPECT_EQ(post("clear").status, 200);
    EXPECT_EQ(Fetch(server->Url("/dir/b.txt")).body, "bee\n");

    EXPECT_EQ(post("fault?kind=stall&path=/a.bin&after=5&times=1").status, 200);
    HttpResult stalled;
    // The fetch blocks until the release, so it needs a thread of its own.
    std::thread client([&] { stalled = Fetch(server->Url("/a.bin")); });
    ASSERT_TRUE(WaitUntil([&] { return server->ActiveStalls() == 1; }));
    EXPECT_EQ(post("release").status, 200);
    client.join();
    EXPECT_TRUE(stalled.body == file);

    // Refused in turn: an unknown kind, a missing path, an after that is not a number, and a times
    // of zero.
    EXPECT_EQ(post("fault?kind=melt&path=/a.bin").status, 400);
    EXPECT_EQ(post("fault?kind=drop").status, 400);
    EXPECT_EQ(post("fault?kind=drop&path=/a&after=x").status, 400);
    EXPECT_EQ(post("fault?kind=drop&path=/a&times=0").status, 400);

    // Control requests stay out of the log.
    ASSERT_TRUE(server->WaitForRequests(5));
    HttpResult log = Fetch(server->Url("/__control/log"));
    // A log line is tab-separated: method, path, range, status and body bytes. The range is empty
    // here, hence the two tabs in a row.
    EXPECT_EQ(log.body.substr(0, log.body.find('\n')), "GET\t/a.bin\t\t500\t0");
    EXPECT_EQ(server->Requests().size(), 5u);
}

// With control off, the address is an ordinary path: a POST without a handler gets 405 and no
// fault is set, so the file is still served.
TEST_F(ContentServerTest, ControlEndpointsAreOffByDefault) {
    HttpResult r = Fetch(server->Url("/__control/fault?kind=status&path=/a.bin"), {.posting = true});
    EXPECT_EQ(r.status, 405);
    EXPECT_EQ(Fetch(server->Url("/a.bin")).status, 200);
}

} // namespace
} // namespace Vorex::Tools::Testing
