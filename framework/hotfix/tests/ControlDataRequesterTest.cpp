// One control document from the update servers: address form and rotation, the server date from "Date" and
// "Age", and every kind of failed answer, against the content server on 127.0.0.1.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/kernel/VorexCore.h"
#include "framework/hotfix/request/ControlDataRequester.h"
#include "framework/hotfix/tests/HotfixFixture.h"
#include "framework/http/service/HttpDownloadService.h"
#include "platform/engine/Engine.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/WaitUntil.h"
#include "tools/content-server/ContentServer.h"

namespace {

using namespace Vorex::Framework::Hotfix;
using ::DateTime;
using Vorex::Tools::ContentServer;
using Vorex::Tools::HandlerReply;
using Vorex::Tools::HandlerRequest;

// Runs ControlDataRequester against a local content server and checks the one answer its callback
// delivers. Answer registers a canned reply under a folder that plays the part of one server
// address, and Base builds the address for that folder. Fetch starts the request, runs engine
// frames until the callback has fired and returns what it recorded as an Outcome. Replies must be
// registered before Fetch is called. The last test needs neither engine nor server, since it calls
// the static text and date helpers directly.
const char* kDocument = R"({"Channel":"ch","PatchConfigData":{"Type":2,"SourceVersion":"1.0.3","TargetVersion":"1.0.4",
    "PatchMd5":"0123456789abcdef0123456789abcdef","PatchPath":"p/1.0.4.zip","PatchSize":10}})";

// What the callback received, kept for checks after the requester is gone. data stays empty when
// the callback got a null pointer, and calls tells a missing answer from a single or a repeated
// one.
struct Outcome {
    std::optional<HFControlData> data;
    DateTime date;
    HotfixError error = HotfixError::Null;
    std::string message;
    int calls = 0;
};

class ControlDataRequesterTest : public Vorex::Testing::HotfixFixture {
protected:
    void SetUp() override {
        HotfixFixture::SetUp();
        m_engine = StartEngine();
        m_server = std::make_unique<ContentServer>(Vorex::Tools::ContentServerOptions{.root = m_dir.Path()});
        // A fatal failure here ends SetUp and gtest skips the test body, so no test asks for the
        // port of a server that did not start.
        ASSERT_TRUE(m_server->Start());
        m_config.channelId = "ch";
    }
    void TearDown() override {
        m_engine.reset(); // its kept-alive connections closed first: the server's stop would wait them out
        m_server.reset();
        HotfixFixture::TearDown();
    }
    std::string Base(const std::string& folder) const {
        return "http://127.0.0.1:" + std::to_string(m_server->Port()) + "/" + folder;
    }
    void Answer(const std::string& folder, HandlerReply reply) {
        // Folder "a" gives /a/ch/1.0.3/1.0.3.json: channel, version, then the version again as
        // file name. The query that Fetch adds is not part of the registered path.
        m_server->AddHandler("GET", "/" + folder + "/ch/1.0.3/1.0.3.json",
                             [reply](const HandlerRequest&) { return reply; });
    }
    // The callback writes to a local by reference, so the waiting and the extra frames all happen
    // before this returns.
    Outcome Fetch(const std::vector<std::string>& urls, const std::string& query = "?q=1") {
        Outcome outcome;
        ControlDataRequester requester(
            urls, m_config, "1.0.3",
            [&](const HFControlData* data, DateTime date, HotfixError error, const std::string& message) {
                if (data)
                    outcome.data = *data;
                outcome.date = date;
                outcome.error = error;
                outcome.message = message;
                ++outcome.calls;
            },
            query);
        requester.Fetch();
        // The last argument runs engine frames while waiting. If the deadline passes first, this
        // check fails and so does the count below.
        EXPECT_TRUE(Vorex::Testing::WaitUntil([&] { return outcome.calls > 0; }, Vorex::Testing::kWaitDeadline,
                                              [&] { m_engine->RunFrames(1, 0.02f); }));
        // Exactly one answer per fetch, also after more frames.
        m_engine->RunFrames(3, 0.02f);
        EXPECT_EQ(outcome.calls, 1);
        return outcome;
    }
    std::vector<std::string> PathsRequested() const {
        std::vector<std::string> paths;
        for (const auto& record : m_server->Requests())
            paths.push_back(record.path);
        return paths;
    }

    std::unique_ptr<Platform::Engine> m_engine;
    std::unique_ptr<ContentServer> m_server;
    HotfixLocalConfig m_config;
};

// A 500 and a 404 both send the requester on to the next address.
TEST_F(ControlDataRequesterTest, TriesEachAddressOnceAndTakesTheFirstDocument) {
    Answer("a", {.status = 500});
    Answer("b", {.status = 404});
    Answer("c", {.body = kDocument, .headers = {{"Date", "Tue, 01 Dec 2026 10:00:00 GMT"}, {"Age", "30"}}});
    const Outcome outcome = Fetch({Base("a"), Base("b"), Base("c")});
    EXPECT_EQ(outcome.error, HotfixError::Null);
    ASSERT_TRUE(outcome.data);
    EXPECT_EQ(outcome.data->PatchConfigData.TargetVersion, "1.0.4");
    // The server date is Date plus Age: 10:00:00 and 30 seconds give 10:00:30.
    EXPECT_EQ(outcome.date, DateTime(2026, 12, 1, 10, 0, 30, DateTimeKind::Utc));
    // Three entries in list order show that no address was skipped or asked twice.
    EXPECT_EQ(PathsRequested(),
              (std::vector<std::string>{"/a/ch/1.0.3/1.0.3.json", "/b/ch/1.0.3/1.0.3.json", "/c/ch/1.0.3/1.0.3.json"}));
}

struct FailureCase : Vorex::Testing::NamedCase {
    HandlerReply reply;
    HotfixError error;
    std::string message; // the start of the message
};

class ControlDataRequesterFailureTest : public ControlDataRequesterTest,
                                        public ::testing::WithParamInterface<FailureCase> {};

// "a" fails with 500 first, so the NotFound case can only report its 404 if the answer of "b"
// decides.
TEST_P(ControlDataRequesterFailureTest, EndsWithTheLastError) {
    const FailureCase& c = GetParam();
    Answer("a", {.status = 500});
    Answer("b", c.reply);
    const Outcome outcome = Fetch({Base("a"), Base("b")});
    EXPECT_EQ(outcome.error, c.error);
    // An empty expected message cuts the actual one to nothing and matches, so those cases check
    // only the error code.
    EXPECT_EQ(outcome.message.substr(0, c.message.size()), c.message) << outcome.message;
    EXPECT_FALSE(outcome.data);
}

// Text that does not parse ends as Exception, while a body of null parses but holds no document
// and ends as InitError, with the body appended to the message. A refused member is an InitError
// too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlDataRequesterFailureTest,
    ::testing::Values(
        FailureCase{
            {"NotFound"}, {.status = 404}, HotfixError::HttpStatusCode404Error, ControlDataRequester::kNotFound},
        FailureCase{{"ServerError"}, {.status = 503}, HotfixError::NetError, ControlDataRequester::kNoData},
        FailureCase{{"NotJson"}, {.body = "<html>"}, HotfixError::Exception, ""},
        FailureCase{{"Garbage"}, {.body = std::string(10 << 20, '\x9c')}, HotfixError::Exception, ""},
        FailureCase{{"NullBody"},
                    {.body = "null"},
                    HotfixError::InitError,
                    std::string(ControlDataRequester::kNullData) + "null"},
        FailureCase{{"NullEntry"}, {.body = R"({"PatchConfigData":{"Type":null}})"}, HotfixError::Exception, ""},
        FailureCase{{"VersionNotAToken"},
                    {.body = R"({"PatchConfigData":{"Type":2,"TargetVersion":"../x"}})"},
                    HotfixError::InitError,
                    "HFControlData member PatchConfigData.TargetVersion refused"}),
    Vorex::Testing::CaseName{});

TEST_F(ControlDataRequesterTest, NoAddressesIsAnInitError) {
    const Outcome outcome = Fetch({});
    EXPECT_EQ(outcome.error, HotfixError::InitError);
    EXPECT_EQ(outcome.message, ControlDataRequester::kNoServerUrls);
}

TEST_F(ControlDataRequesterTest, AnUnreadableDateIsLoggedAndTheClientClockUsed) {
    Answer("a", {.body = kDocument, .headers = {{"Date", "yesterday"}, {"Age", "x"}}});
    const DateTime before = DateTime::UtcNow();
    const Outcome outcome = Fetch({Base("a")}, "");
    EXPECT_EQ(outcome.error, HotfixError::Null);
    // The time taken before the fetch is a lower bound: a date from the client clock cannot be
    // earlier.
    EXPECT_GE(outcome.date, before);
    EXPECT_TRUE(m_log.HasContaining(Platform::LogLevel::Error, "TryParse date(yesterday) fail,"));
}

TEST(ControlDataRequesterText, QueryAndAddressForms) {
    const DateTime at(2026, 3, 4, 5, 7, 0, DateTimeKind::Utc);
    // The parts are not padded: 2026, 3, 4 and 5, then a 3 that agrees with minute 7 divided by 2
    // in whole numbers. The two adjacent literals form one string.
    EXPECT_EQ(ControlDataRequester::TimeQuery(at, 2), "?Time=2026345"
                                                      "3");
    // An interval of 0 puts 0 in the last place.
    EXPECT_EQ(ControlDataRequester::TimeQuery(at, 0), "?Time=20263450");
    // The slash that ends the root is not doubled.
    EXPECT_EQ(ControlDataRequester::DocumentUrl("http://s/root/", "ch", "1.0.3", "?Time=1"),
              "http://s/root/ch/1.0.3/1.0.3.json?Time=1");
    EXPECT_EQ(ControlDataRequester::ParseHttpDate("Tue, 01 Dec 2026 10:00:00 GMT"),
              DateTime(2026, 12, 1, 10, 0, 0, DateTimeKind::Utc));
    // The whole string must match, so a missing GMT, an unknown month and text after a valid date
    // all throw.
    for (const char* bad :
         {"", "Tue, 01 Dec 2026 10:00:00", "Tue, 01 Foo 2026 10:00:00 GMT", "Tue, 01 Dec 2026 10:00:00 GMT trailing"})
        EXPECT_THROW(ControlDataRequester::ParseHttpDate(bad), std::invalid_argument) << bad;
}

} // namespace
