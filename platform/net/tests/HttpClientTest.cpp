#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

#include "platform/net/HttpStatus.h"
#include "platform/net/WebUrl.h"
#include "platform/net/tests/NetTestServer.h"
#include "platform/testing/Bytes.h"

namespace Platform {
namespace {

using Vorex::Testing::AsBytes;

HttpClientRequest RequestFor(std::string url, long timeoutMs = 0, bool followRedirects = true) {
    HttpClientRequest request;
    request.url = std::move(url);
    request.timeoutMs = timeoutMs;
    request.followRedirects = followRedirects;
    return request;
}

TEST(HttpClientTest, HandsTheStatusOverBeforeTheBodyAndCanStopThere) {
    NetTest::NetTestServer server;
    std::vector<std::string> events;
    auto collect = [&](std::span<const std::uint8_t> chunk) {
        events.emplace_back(chunk.begin(), chunk.end());
        return true;
    };
    auto result = HttpClient::Get(
        RequestFor(server.Url("/text")),
        [&](long status) {
            events.push_back("status " + std::to_string(status));
            return true;
        },
        collect);
    EXPECT_EQ(result.outcome, HttpClientOutcome::Completed);
    EXPECT_EQ(events, (std::vector<std::string>{"status 200", "hello"}));

    events.clear();
    result = HttpClient::Get(
        RequestFor(server.Url("/status/404")), [](long status) { return status == 200; }, collect);
    EXPECT_EQ(result.outcome, HttpClientOutcome::StoppedAtResponse);
    EXPECT_EQ(result.statusCode, 404);
    EXPECT_TRUE(events.empty());

    result = HttpClient::Get(RequestFor(server.Url("/redirect"), 0, false), {}, {});
    EXPECT_EQ(result.outcome, HttpClientOutcome::Completed);
    EXPECT_EQ(result.statusCode, 302);

    result = HttpClient::Get(RequestFor(server.Url("/text")), {}, [](auto) { return false; });
    EXPECT_EQ(result.outcome, HttpClientOutcome::BodyRejected);
}

TEST(HttpClientTest, TransportFailuresAndTimeoutsAreReportedAsSuch) {
    auto result = HttpClient::Get(
        RequestFor("http://127.0.0.1:" + std::to_string(Vorex::Testing::UnusedLoopbackPort()) + "/x"), {}, {});
    EXPECT_EQ(result.outcome, HttpClientOutcome::TransportError);
    EXPECT_EQ(result.statusCode, 0);
    EXPECT_FALSE(result.error.empty());

    NetTest::NetTestServer server;
    result = HttpClient::Get(RequestFor(server.Url("/stall"), 300), {}, {});
    EXPECT_EQ(result.outcome, HttpClientOutcome::TransportError);
}

TEST(HttpClientTest, PostSendsExactlyTheBodyWithTheGivenHeaders) {
    NetTest::NetTestServer server;
    HttpClientRequest request = RequestFor(server.Url("/echo"));
    request.headers = {{"Content-Type", "application/json"}, {"x-log-apiversion", "0.6.0"}};
    request.freshConnection = true;
    const std::string body("{\"a\":1}\0tail", 12);
    std::string echoed;
    auto result = HttpClient::Post(request, AsBytes(body), {}, [&](std::span<const std::uint8_t> chunk) {
        echoed.append(chunk.begin(), chunk.end());
        return true;
    });
    ASSERT_EQ(result.outcome, HttpClientOutcome::Completed) << result.error;
    EXPECT_EQ(result.statusCode, 200);
    EXPECT_EQ(echoed, body);
    auto received = server.Last();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.body, body);
    EXPECT_EQ(received.contentType, "application/json");
    auto header = [&](const char* name) {
        auto it = received.headers.find(name);
        return it == received.headers.end() ? std::string("<none>") : it->second;
    };
    EXPECT_EQ(header("x-log-apiversion"), "0.6.0");
    EXPECT_EQ(header("Content-Length"), "12");
    EXPECT_EQ(header("Connection"), "close");
    EXPECT_EQ(header("Expect"), "<none>"); // the body is sent at once

    // No content type given: the bytes are declared as such. An empty body is sent empty.
    result = HttpClient::Post(RequestFor(server.Url("/echo")), {}, {}, {});
    EXPECT_EQ(result.outcome, HttpClientOutcome::Completed);
    received = server.Last();
    EXPECT_EQ(received.contentType, "application/octet-stream");
    EXPECT_EQ(received.body, "");

    request.headers = {{"X-Bad", "a\r\nX-Injected: 1"}};
    EXPECT_THROW(HttpClient::Post(request, AsBytes("x"), {}, {}), std::invalid_argument);
}

TEST(HttpClientTest, AnAbortSignalEndsARunningCallAtOnceAndEveryLaterOne) {
    NetTest::NetTestServer server;
    HttpAbortSignal signal;
    HttpClientRequest request = RequestFor(server.Url("/stall"));
    request.abort = &signal;
    auto running = std::async(std::launch::async, [&] { return HttpClient::Post(request, AsBytes("body"), {}, {}); });
    ASSERT_TRUE(server.WaitForStalls(1));
    signal.Abort();
    // The server still holds the answer: only the signal can end the call.
    ASSERT_EQ(running.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(running.get().outcome, HttpClientOutcome::Aborted);

    EXPECT_EQ(HttpClient::Get(request, {}, {}).outcome, HttpClientOutcome::Aborted);
    EXPECT_EQ(HttpClient::Post(request, AsBytes("again"), {}, {}).outcome, HttpClientOutcome::Aborted);
    EXPECT_EQ(server.Stalls(), 1); // the later calls never reached the server
}

TEST(WebUrlTest, RedactionDropsUserInfoQueryAndFragment) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://user:pw@host:8080/a/b?token=x#top", "https://host:8080/a/b"},
        {"http://host/path?k=v", "http://host/path"},
        {"http://a@b@host?x", "http://host"},
        {"http://host/p@th", "http://host/p@th"},
        {"no-scheme?secret", "no-scheme"},
    };
    for (const auto& [url, redacted] : cases)
        EXPECT_EQ(RedactUrl(url), redacted) << url;
}

TEST(HttpStatusTest, NamesRunThePhraseTogether) {
    EXPECT_EQ(HttpStatusName(404), "NotFound");
    EXPECT_EQ(HttpStatusName(200), "OK");
    EXPECT_EQ(HttpStatusName(302), "Found");
    EXPECT_EQ(HttpStatusName(599), "599");
    EXPECT_STREQ(HttpReasonPhrase(500), "Internal Server Error");
}

} // namespace
} // namespace Platform
