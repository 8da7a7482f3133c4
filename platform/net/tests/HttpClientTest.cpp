#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

#include "platform/net/HttpStatus.h"
#include "platform/net/WebUrl.h"
#include "platform/net/tests/NetTestServer.h"

namespace Platform {
namespace {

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
