// Web requests verify HTTPS peers and their host names: a loopback server with a self-signed certificate is
// refused as a connection failure before any request reaches it.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/net/HttpClient.h"
#include "platform/net/WebRequest.h"
#include "platform/net/tests/NetTestServer.h"
#include "platform/net/tests/TlsTestServer.h"
#include "platform/testing/TempFolder.h"

namespace Platform {
namespace {

TEST(TlsVerification, WebRequestsRefuseASelfSignedServer) {
    Vorex::Testing::TempFolder temp;
    NetTest::TlsTestServer server;
    auto why = server.Start(temp.Path());
    ASSERT_TRUE(why.empty()) << why;

    Engine engine{EngineOptions{}};
    auto request = WebRequest::Get(server.Url("/f.bin"));
    request->SendWebRequest();
    ASSERT_TRUE(NetTest::StepUntil(engine, [&] { return request->IsDone(); }));
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError) << WebRequestResultName(request->Result());
    EXPECT_EQ(request->Error(), WebRequest::kErrorSsl);
    EXPECT_EQ(request->ResponseCode(), 0);

    HttpClientRequest get;
    get.url = server.Url("/f.bin");
    auto result = HttpClient::Get(get, {}, {});
    EXPECT_EQ(result.outcome, HttpClientOutcome::TransportError);
    EXPECT_EQ(result.statusCode, 0);
    EXPECT_NE(result.error, "");

    EXPECT_EQ(server.Served(), 0);
    EXPECT_TRUE(server.AnswersWithoutVerification());
    EXPECT_EQ(server.Served(), 1);
}

} // namespace
} // namespace Platform
