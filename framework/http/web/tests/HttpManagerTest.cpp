/*
 * Runs the real HttpManager against a content server inside the test process and checks what its
 * callbacks, its request count and the log show. Each test starts one or more requests, steps the
 * engine so that finished transfers can be delivered, and then reads what the callbacks recorded.
 * Two tables drive the GET failures and the POST forms, so a new case there is a new row, not a
 * new test. The callbacks write to locals of the test, so a test has to see its requests finished
 * or dropped before it returns.
 */
#include "framework/http/web/HttpManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "framework/core/kernel/VorexCore.h"
#include "framework/http/web/IHttpRequest.h"
#include "framework/http/web/tests/WebTestSupport.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/net/WebForm.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/NamedCase.h"

namespace Vorex::Framework::Http {
namespace {

using Platform::LogLevel;
using Testing::WebTest::StepUntil;

// The information line of a failed request, from the response code up to the error text.
std::string InfoLine(const std::string& code, const char* httpError, const char* networkError,
                     const std::string& error) {
    // The line stops before the URL label, so that a row can add the label and the test the
    // address, known only once the server runs.
    return IHttpRequest::kInfoResponseCode + code + IHttpRequest::kInfoIsHttpError + httpError +
           IHttpRequest::kInfoIsNetworkError + networkError + IHttpRequest::kInfoError + error;
}

// One callback call, kept as it arrived. The default code of -1 differs from the 0 that a refused
// connection reports.
struct Answer {
    bool success = false;
    std::string error;
    std::int32_t code = -1;
    std::string text;
    bool onMainThread = false;
};

class HttpManagerTest : public ::testing::Test {
protected:
    // The members below are already built when this body runs, so the manager is fetched here,
    // after the reset, and not in a member initializer.
    HttpManagerTest() {
        ::Vorex::Testing::FreshProcess();
        http = HttpManager::Instance();
    }
    ~HttpManagerTest() override { ::Vorex::Testing::FreshProcess(); }

    // A callback that records its answers.
    Core::Service::Http::WebRequestCallback Recorder(std::vector<Answer>& answers) {
        // Holds a reference to the caller's vector, so the vector must outlive the request.
        return [&answers](bool success, const std::string& error, std::int32_t code, const std::string& text) {
            answers.push_back({success, error, code, text, Platform::IsMainThread()});
        };
    }

    // Steps until `answers` has one entry, then a few frames more so that a second call would show.
    void AwaitOne(const std::vector<Answer>& answers) {
        // A fatal assertion leaves only this helper, not the test that called it. The tables'
        // tests therefore wrap the call in ASSERT_NO_FATAL_FAILURE before they read answers[0].
        ASSERT_TRUE(StepUntil(engine, [&] { return !answers.empty(); }));
        engine.RunFrames(3, 0.02f);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(answers[0].onMainThread);
        // A delivered request must also have left the manager's count, whether it succeeded or
        // failed.
        EXPECT_EQ(http->RequestCount(), 0u);
    }

    std::string Url(const std::string& path) { return served.server.Url(path); }

    // The server outlives the engine: the engine's end closes the kept-alive connections the server would
    // otherwise wait for when it stops.
    Testing::WebTest::WebServedFolder served;
    // Members are destroyed in reverse order, so the engine has to stay declared after the served
    // folder.
    Platform::Engine engine{Platform::EngineOptions{}};
    std::shared_ptr<HttpManager> http;
    Platform::LogCapture log;
};

TEST_F(HttpManagerTest, GetDeliversTheBodyOnceOnTheMainThreadAndNeverFromInsideTheCall) {
    std::vector<Answer> answers;
    http->Get(Url("/hello.txt"), Recorder(answers));
    // No frame has been stepped yet, so an entry here would mean that the callback ran inside Get.
    // The count of 1 shows that the request is nevertheless registered.
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(http->RequestCount(), 1u);
    AwaitOne(answers);
    EXPECT_TRUE(answers[0].success);
    EXPECT_EQ(answers[0].error, "");
    EXPECT_EQ(answers[0].code, 200);
    EXPECT_EQ(answers[0].text, "hello");
}

// A GET that fails. `path` is asked of the served folder ("/hello.txt" answers 500, "/big.bin" stalls), none
// a port where nothing listens; `query` is sent but never logged.
struct GetFailureCase : Testing::NamedCase {
    const char* path;
    const char* query;
    // 0 selects the Get overload without a timeout; any other value is passed on as the timeout.
    int timeout;
    const char* error;
    std::int32_t code;                 // -1: not checked (a stall may come after the status line)
    std::optional<std::string> logged; // the information line up to the URL it ends with; none: not checked
};

const GetFailureCase kGetFailures[] = {
    {{"NotFound"},
     "/missing.txt",
     "?token=secret",
     0,
     "HTTP/1.1 404 Not Found",
     404,
     InfoLine("404", "True", "False", "HTTP/1.1 404 Not Found") + IHttpRequest::kInfoUrl},
    {{"ServerError"}, "/hello.txt", "", 0, "HTTP/1.1 500 Internal Server Error", 500, std::nullopt},
    {{"NothingListens"},
     nullptr,
     "",
     0,
     Platform::WebRequest::kErrorCannotConnect,
     0,
     InfoLine("0", "False", "True", "Cannot connect to destination host") + IHttpRequest::kInfoUrl},
    {{"Timeout"}, "/big.bin", "", 1, Platform::WebRequest::kErrorTimeout, -1, std::nullopt},
};

class HttpManagerFailureTest : public HttpManagerTest, public ::testing::WithParamInterface<GetFailureCase> {};

TEST_P(HttpManagerFailureTest, FailuresReachTheHandlerAndLogTheInformationLineWithoutTheQuery) {
    const GetFailureCase& c = GetParam();
    // Both faults are set for every row, and the row's path decides whether one applies:
    // "/missing.txt" meets neither and gets the server's own 404.
    served.server.AddFault(Testing::WebTest::Fault(Tools::ContentServerFault::Status, "/hello.txt", 500));
    served.server.AddFault(Testing::WebTest::Fault(Tools::ContentServerFault::Stall, "/big.bin"));
    // The port is asked for at run time, so this address cannot stand in the table.
    const std::string url =
        c.path ? Url(c.path) : "http://127.0.0.1:" + std::to_string(Vorex::Testing::UnusedLoopbackPort()) + "/x";
    std::vector<Answer> answers;
    if (c.timeout)
        http->Get(url + c.query, c.timeout, Recorder(answers));
    else
        http->Get(url + c.query, Recorder(answers));
    ASSERT_NO_FATAL_FAILURE(AwaitOne(answers));
    EXPECT_FALSE(answers[0].success);
    EXPECT_EQ(answers[0].error, c.error);
    // The timeout row carries -1 and skips this check; the refused connection carries 0 and is
    // still checked.
    if (c.code >= 0) {
        EXPECT_EQ(answers[0].code, c.code);
    }
    EXPECT_EQ(answers[0].text, "");
    // The expected text ends with the URL alone. For the NotFound row it ends in "/missing.txt",
    // although "?token=secret" was sent.
    if (c.logged) {
        EXPECT_TRUE(log.Has(LogLevel::Info, *c.logged + url));
    }
    EXPECT_FALSE(log.HasContaining(LogLevel::Info, "secret"));
}

INSTANTIATE_TEST_SUITE_P(Gets, HttpManagerFailureTest, ::testing::ValuesIn(kGetFailures), Testing::CaseName{});

// One form of POST to `url`, the body it sends and the content type it announces.
struct PostCase : Testing::NamedCase {
    // A plain function pointer is enough because the lambdas in the table capture nothing. Each
    // row can thus call a different Post overload through one signature.
    void (*post)(HttpManager& http, const std::string& url, Core::Service::Http::WebRequestCallback callback);
    const char* body;
    const char* contentType;
};

const PostCase kPosts[] = {
    {{"Form"},
     [](HttpManager& http, const std::string& url, Core::Service::Http::WebRequestCallback cb) {
         // Form encoding turns the space into a plus sign, so "a b" arrives as "a+b".
         auto form = std::make_shared<Platform::WebForm>();
         form->AddField("user", "a b");
         http.Post(url, form, cb);
     },
     "user=a+b",
     Platform::WebForm::kUrlEncodedContentType},
    {{"EmptyForm"},
     [](HttpManager& http, const std::string& url, Core::Service::Http::WebRequestCallback cb) {
         http.Post(url, std::make_shared<Platform::WebForm>(), cb);
     },
     "",
     Platform::WebForm::kUrlEncodedContentType},
    {{"NoForm"},
     [](HttpManager& http, const std::string& url, Core::Service::Http::WebRequestCallback cb) {
         // The typed null pointer keeps the call on the form overload. Unlike the empty form
         // above, it is expected to announce no content type at all.
         http.Post(url, std::shared_ptr<Platform::WebForm>(), cb);
     },
     "",
     ""},
    {{"Text"},
     [](HttpManager& http, const std::string& url, Core::Service::Http::WebRequestCallback cb) {
         // Wrapping the address in Uri selects the overload that sends the string as it is, here
         // JSON that must arrive without form encoding.
         http.Post(Core::Service::Http::Uri{url}, "{\"k\":\"v\"}", cb);
     },
     "{\"k\":\"v\"}",
     Platform::UploadHandler::kDefaultContentType},
    {{"Fields"},
     [](HttpManager& http, const std::string& url, Core::Service::Http::WebRequestCallback cb) {
         // The map yields its keys in sorted order, which makes the body predictable. The
         // ampersand inside a value becomes %26, while the one between the fields stays.
         http.Post(url, std::map<std::string, std::string>{{"a", "1"}, {"b", "&"}}, cb);
     },
     "a=1&b=%26",
     Platform::WebForm::kUrlEncodedContentType},
};

class HttpManagerPostTest : public HttpManagerTest, public ::testing::WithParamInterface<PostCase> {};

TEST_P(HttpManagerPostTest, PostsSendTheirBodiesWithTheirContentTypes) {
    const PostCase& c = GetParam();
    struct Seen {
        std::string body;
        std::string contentType;
    };
    std::vector<Seen> seen;
    served.server.AddPostHandler("/echo", [&](const Tools::HandlerRequest& request) {
        // Headers are looked up in lower case. A missing header is recorded as an empty string,
        // which is what the NoForm row expects.
        auto it = request.headers.find("content-type");
        seen.push_back({request.body, it == request.headers.end() ? "" : it->second});
        // The prefix tells the reply from an echo of the request: the Form row must receive "got
        // user=a+b", and a row with an empty body "got ".
        return Tools::HandlerReply{.status = 200, .body = "got " + request.body, .contentType = "text/plain"};
    });
    std::vector<Answer> answers;
    c.post(*http, Url("/echo"), Recorder(answers));
    ASSERT_NO_FATAL_FAILURE(AwaitOne(answers));
    EXPECT_TRUE(answers[0].success);
    EXPECT_EQ(answers[0].text, "got " + std::string(c.body));
    // A second entry would mean that the body was sent twice.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, c.body);
    EXPECT_EQ(seen[0].contentType, c.contentType);
}

INSTANTIATE_TEST_SUITE_P(Posts, HttpManagerPostTest, ::testing::ValuesIn(kPosts), Testing::CaseName{});

TEST_F(HttpManagerTest, HeadPassesTheHeadersAndGetRequestHandsOverTheLiveRequest) {
    std::optional<std::map<std::string, std::string>> headers;
    // Starts with a text so that the later check for an empty error proves the handler assigned
    // it.
    std::string headError = "unset";
    http->Head(Url("/hello.txt"), 5, [&](bool ok, const std::string& error, std::int32_t code, const auto& h) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(code, 200);
        headError = error;
        headers = h;
    });
    std::shared_ptr<Platform::WebRequest> handed;
    int calls = 0;
    http->GetRequest(Url("/missing.txt"), 5, [&](std::shared_ptr<Platform::WebRequest> request) {
        ++calls;
        handed = std::move(request);
    });
    ASSERT_TRUE(StepUntil(engine, [&] { return headers && handed; }));
    engine.RunFrames(3, 0.02f);
    EXPECT_EQ(headError, "");
    EXPECT_EQ(headers->count("Content-Length"), 1u);
    // HEAD brings no body, yet the header still gives the length of "hello", 5.
    EXPECT_EQ(headers->at("Content-Length"), "5");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(handed->IsDone());
    EXPECT_FALSE(handed->IsDisposed()) << "the handler owns the request";
    EXPECT_EQ(handed->ResponseCode(), 404);
    EXPECT_TRUE(log.HasContaining(LogLevel::Info, IHttpRequest::kInfoResponseCode + std::string("404") +
                                                      IHttpRequest::kInfoIsHttpError + "True"));
    std::vector<Answer> refused;
    // A negative timeout is refused by an exception from the call itself, and the count of 0 shows
    // that nothing stayed registered.
    EXPECT_THROW(http->Get(Url("/hello.txt"), -1, Recorder(refused)), std::invalid_argument);
    EXPECT_EQ(http->RequestCount(), 0u);
}

TEST_F(HttpManagerTest, SameFrameResultsComeInStartOrderAndRequestsFromHandlersWaitForALaterFrame) {
    std::vector<std::string> order;
    std::optional<std::int64_t> innerFrame;
    std::int64_t outerFrame = -1;
    http->Get(Url("/missing.txt"), [&](bool, const std::string&, std::int32_t, const std::string&) {
        order.push_back("first");
        outerFrame = Platform::Time::FrameCount();
        http->Get(Url("/hello.txt"), [&](bool, const std::string&, std::int32_t, const std::string&) {
            innerFrame = Platform::Time::FrameCount();
        });
    });
    http->Get(Url("/hello.txt"),
              [&](bool, const std::string&, std::int32_t, const std::string&) { order.push_back("second"); });
    // Waits without stepping, so both transfers are finished before the next frame and a single
    // Step has to deliver them together.
    ASSERT_TRUE(Platform::WebRequest::WaitForFinishedTransfers(2, std::chrono::seconds(10)));
    engine.Step(0.02f);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    // Both outer requests are gone; the one left is the request started inside the first handler.
    EXPECT_EQ(http->RequestCount(), 1u);
    ASSERT_TRUE(StepUntil(engine, [&] { return innerFrame.has_value(); }));
    EXPECT_GT(*innerFrame, outerFrame);
}

TEST_F(HttpManagerTest, AThrowingHandlerIsLoggedAndReleasedAndTheOthersStillRun) {
    int throwingCalls = 0;
    std::vector<Answer> answers;
    http->Get(Url("/hello.txt"), [&](bool, const std::string&, std::int32_t, const std::string&) {
        ++throwingCalls;
        throw std::runtime_error("handler broke");
    });
    http->Get(Url("/empty.txt"), Recorder(answers));
    // Waits for both handlers, so the test also shows that the exception did not stop the second
    // delivery.
    ASSERT_TRUE(StepUntil(engine, [&] { return throwingCalls == 1 && !answers.empty(); }));
    engine.RunFrames(3, 0.02f);
    EXPECT_EQ(throwingCalls, 1);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(http->RequestCount(), 0u);
    EXPECT_TRUE(log.Has(LogLevel::Exception, "handler broke"));
}

TEST_F(HttpManagerTest, QuitDropsRunningRequestsWithoutCallingTheirHandlers) {
    served.server.AddFault(Testing::WebTest::Fault(Tools::ContentServerFault::Stall, "/big.bin"));
    int calls = 0;
    http->Get(Url("/big.bin"), [&](bool, const std::string&, std::int32_t, const std::string&) { ++calls; });
    // Quits only once the server is holding the transfer, so that the request is surely under way.
    ASSERT_TRUE(StepUntil(engine, [&] { return served.server.ActiveStalls() == 1; }));
    engine.Quit();
    EXPECT_EQ(http->RequestCount(), 0u);
    // Lets the held transfer go on after the quit; the frames that follow would expose a late
    // callback.
    served.server.ReleaseStalls();
    engine.RunFrames(5, 0.02f);
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace Vorex::Framework::Http
