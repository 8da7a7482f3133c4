#include "platform/net/WebRequest.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/net/WebForm.h"
#include "platform/net/tests/NetTestServer.h"

namespace Platform {
namespace {

using NetTest::NetTestServer;
using NetTest::StepUntil;

class WebRequestTest : public ::testing::Test {
protected:
    // Sends `request` and steps until it is done; counts the completion callbacks and where they ran.
    void Run(const std::shared_ptr<WebRequest>& request) {
        auto op = request->SendWebRequest();
        EXPECT_FALSE(request->IsDone()) << "never completes inside SendWebRequest";
        op->OnCompleted([this](AsyncOperation&) {
            ++completions;
            completedOnMainThread = IsMainThread();
        });
        ASSERT_TRUE(StepUntil(engine, [&] { return request->IsDone(); }));
        EXPECT_TRUE(op->IsDone());
    }

    Engine engine{EngineOptions{}};
    NetTestServer server;
    int completions = 0;
    bool completedOnMainThread = false;
};

TEST_F(WebRequestTest, GetCollectsBodyAndHeadersAndCompletesOnceOnTheMainThread) {
    auto request = WebRequest::Get(server.Url("/text"));
    Run(request);
    EXPECT_EQ(request->Result(), WebRequestResult::Success);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->GetDownloadHandler()->Text(), "hello");
    EXPECT_EQ(request->GetResponseHeader("x-test"), "yes");
    EXPECT_EQ(request->DownloadedBytes(), 5u);
    engine.RunFrames(3, 0.02f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(completedOnMainThread);
}

struct OutcomeCase {
    const char* name;
    std::string url; // "{port}" is the test server, "{dead}" a port where nothing listens
    WebRequestResult result;
    std::int64_t code;
    std::string error;
    std::string body;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class WebRequestOutcomeTest : public WebRequestTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(WebRequestOutcomeTest, EndsWithTheExpectedResultCodeAndError) {
    const auto& c = GetParam();
    std::string url = c.url;
    if (auto at = url.find("{server}"); at != std::string::npos)
        url = server.Url(url.substr(at + 8));
    if (auto at = url.find("{dead}"); at != std::string::npos)
        url.replace(at, 6, std::to_string(Vorex::Testing::UnusedLoopbackPort()));
    auto request = WebRequest::Get(url);
    Run(request);
    EXPECT_EQ(request->Result(), c.result) << WebRequestResultName(request->Result());
    EXPECT_EQ(request->ResponseCode(), c.code);
    EXPECT_EQ(request->Error(), c.error);
    EXPECT_EQ(request->GetDownloadHandler()->Text(), c.body);
    EXPECT_EQ(completions, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, WebRequestOutcomeTest,
    ::testing::Values(OutcomeCase{"NotFound", "{server}/status/404", WebRequestResult::ProtocolError, 404,
                                  "HTTP/1.1 404 Not Found", "status body"},
                      OutcomeCase{"ServerError", "{server}/status/500", WebRequestResult::ProtocolError, 500,
                                  "HTTP/1.1 500 Internal Server Error", "status body"},
                      OutcomeCase{"RedirectFollowed", "{server}/redirect", WebRequestResult::Success, 200, "", "hello"},
                      OutcomeCase{"DeadPort", "http://127.0.0.1:{dead}/text", WebRequestResult::ConnectionError, 0,
                                  WebRequest::kErrorCannotConnect, ""},
                      OutcomeCase{"FileUrlRefused", "file:///etc/hostname", WebRequestResult::ConnectionError, 0,
                                  WebRequest::kErrorUnsupportedProtocol, ""},
                      OutcomeCase{"Malformed", "http://[::1", WebRequestResult::ConnectionError, 0,
                                  WebRequest::kErrorMalformedUrl, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebRequestTest, PostsFormsFieldsAndRawBodiesWithTheirContentTypes) {
    {
        WebForm form;
        form.AddField("name", "a b&c");
        form.AddField("n", 7);
        auto request = WebRequest::Post(server.Url("/echo"), form);
        Run(request);
        EXPECT_EQ(server.Last().body, "name=a+b%26c&n=7");
        EXPECT_EQ(server.Last().contentType, WebForm::kUrlEncodedContentType);
    }
    {
        WebForm form;
        form.AddField("note", "hi");
        const std::vector<std::uint8_t> bytes{0, 1, 2, 0xFF};
        form.AddBinaryData("shot", bytes, "shot.bin", "image/x-test");
        auto request = WebRequest::Post(server.Url("/echo"), form);
        Run(request);
        auto files = server.Last().files;
        ASSERT_EQ(files.count("shot"), 1u);
        EXPECT_EQ(files.find("shot")->second.content, std::string("\0\1\2\xFF", 4));
        EXPECT_EQ(files.find("shot")->second.filename, "shot.bin");
        EXPECT_EQ(files.find("shot")->second.content_type, "image/x-test");
        EXPECT_EQ(files.find("note")->second.content, "hi");
    }
    {
        auto request = WebRequest::Post(server.Url("/echo"), WebForm{});
        Run(request);
        EXPECT_EQ(server.Last().body, "");
        EXPECT_EQ(request->GetResponseHeader("X-Content-Length"), "0");
    }
    {
        auto request = WebRequest::PostForm(server.Url("/echo"), {{"a", "1"}, {"b", "x y"}});
        Run(request);
        EXPECT_EQ(server.Last().body, "a=1&b=x+y");
        EXPECT_EQ(server.Last().contentType, WebForm::kUrlEncodedContentType);
    }
    {
        auto request = WebRequest::Post(server.Url("/echo"), "{\"k\":1}", "");
        Run(request);
        EXPECT_EQ(request->GetDownloadHandler()->Text(), "{\"k\":1}");
        EXPECT_EQ(server.Last().contentType, UploadHandler::kDefaultContentType);
    }
}

TEST_F(WebRequestTest, ABodyOverTheHandlersLimitEndsTheTransferWithoutABody) {
    struct Row {
        const char* path;
        std::uint64_t limit;
        WebRequestResult result;
        std::string body;
    };
    for (const auto& row : {Row{"/chunked", 2500, WebRequestResult::DataProcessingError, ""}, // counted as it came
                            Row{"/text", 4, WebRequestResult::DataProcessingError, ""},       // its declared length
                            Row{"/text", 5, WebRequestResult::Success, "hello"},              // at the limit
                            Row{"/chunked", 0, WebRequestResult::Success, std::string(4000, 'x')}}) { // no limit
        SCOPED_TRACE(std::string(row.path) + " limit " + std::to_string(row.limit));
        auto request = WebRequest::Get(server.Url(row.path));
        request->GetDownloadHandler()->SetMaxBodyBytes(row.limit);
        Run(request);
        EXPECT_EQ(request->Result(), row.result);
        EXPECT_EQ(request->Error(), row.result == WebRequestResult::Success ? "" : WebRequest::kErrorBodyTooLarge);
        EXPECT_EQ(request->GetDownloadHandler()->Text(), row.body);
    }
}

TEST_F(WebRequestTest, HeadReturnsTheHeadersWithoutABody) {
    auto request = WebRequest::Head(server.Url("/text"));
    Run(request);
    EXPECT_EQ(request->Result(), WebRequestResult::Success);
    EXPECT_EQ(request->GetResponseHeader("Content-Length"), "5");
    EXPECT_EQ(request->GetResponseHeader("X-Test"), "yes");
    EXPECT_EQ(request->DownloadedBytes(), 0u);
}

TEST_F(WebRequestTest, RequestHeadersArriveAndLineBreaksAreRefused) {
    auto request = WebRequest::Get(server.Url("/echo-headers"));
    request->SetRequestHeader("X-Custom", "first");
    request->SetRequestHeader("x-custom", "second");
    EXPECT_THROW(request->SetRequestHeader("X-Evil", "a\r\nHost: elsewhere"), std::invalid_argument);
    EXPECT_THROW(request->SetRequestHeader("Bad Name", "v"), std::invalid_argument);
    Run(request);
    EXPECT_EQ(request->GetDownloadHandler()->Text(), "second");
    EXPECT_THROW(request->SetTimeout(3), std::logic_error);
    EXPECT_THROW(request->SendWebRequest(), std::logic_error);
}

TEST_F(WebRequestTest, TimeoutEndsAStalledRequestWithAConnectionError) {
    auto request = WebRequest::Get(server.Url("/stall"));
    request->SetTimeout(1);
    Run(request);
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->Error(), WebRequest::kErrorTimeout);
    EXPECT_EQ(request->ResponseCode(), 0);
}

TEST_F(WebRequestTest, AbortCompletesAtOnceAndTheTransferNeverReportsAgain) {
    auto request = WebRequest::Get(server.Url("/stall"));
    auto op = request->SendWebRequest();
    op->OnCompleted([this](AsyncOperation&) { ++completions; });
    ASSERT_TRUE(server.WaitForStalls(1));
    request->Abort();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->Error(), WebRequest::kErrorAborted);
    EXPECT_EQ(completions, 1);
    server.ReleaseStalls();
    engine.RunFrames(5, 0.02f);
    EXPECT_EQ(completions, 1);
    request->Dispose();
    EXPECT_EQ(request->GetDownloadHandler(), nullptr);
}

TEST_F(WebRequestTest, TransfersEndedBetweenFramesAreDeliveredInOneFrame) {
    auto first = WebRequest::Get(server.Url("/text"));
    auto second = WebRequest::Get(server.Url("/status/404"));
    first->SendWebRequest();
    second->SendWebRequest();
    ASSERT_TRUE(WebRequest::WaitForFinishedTransfers(2, std::chrono::seconds(10)));
    EXPECT_FALSE(first->IsDone());
    engine.Step(0.02f);
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(second->IsDone());
}

TEST(WebRequestEngineTest, EndingTheEngineDropsRunningRequestsAndTheNextEngineSendsAgain) {
    NetTestServer server;
    std::shared_ptr<WebRequest> dropped;
    {
        Engine engine{EngineOptions{}};
        dropped = WebRequest::Get(server.Url("/stall"));
        dropped->SendWebRequest();
        ASSERT_TRUE(server.WaitForStalls(1));
    }
    EXPECT_FALSE(dropped->IsDone());
    server.ReleaseStalls();
    Engine engine{EngineOptions{}};
    auto request = WebRequest::Get(server.Url("/text"));
    request->SendWebRequest();
    ASSERT_TRUE(StepUntil(engine, [&] { return request->IsDone(); }));
    EXPECT_EQ(request->GetDownloadHandler()->Text(), "hello");
}

TEST(WebRequestEngineTest, SendingNeedsAnEngineAndItsMainThread) {
    auto request = WebRequest::Get("http://127.0.0.1:1/");
    EXPECT_THROW(request->SendWebRequest(), std::logic_error);
    Engine engine{EngineOptions{}};
    std::thread([&] { EXPECT_THROW(request->SendWebRequest(), std::logic_error); }).join();
    WebRequest unowned("http://127.0.0.1:1/", "GET");
    EXPECT_THROW(unowned.SendWebRequest(), std::logic_error);
}

} // namespace
} // namespace Platform
