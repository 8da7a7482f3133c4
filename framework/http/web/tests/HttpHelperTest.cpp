#include "framework/http/web/HttpHelper.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <tuple>

#include "framework/http/web/tests/WebTestSupport.h"
#include "platform/log/Log.h"
#include "platform/testing/NamedCase.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Framework::Http {
namespace {

using Platform::LogLevel;
using Testing::ReadFile;
using Testing::WriteFile;
using Tools::ContentServerFault;

// The reports of one helper: outcome, tag and whether they came on a pool thread.
class Reports {
public:
    HttpHelper::CompleteFunction Callback() {
        return [this](bool success, const std::string& tag) {
            std::lock_guard lock(m_mutex);
            m_reports.push_back({success, tag, Platform::ThreadPool::IsPoolThread()});
            m_changed.notify_all();
        };
    }
    // Waits for the first report and returns it.
    bool WaitOne() {
        std::unique_lock lock(m_mutex);
        EXPECT_TRUE(m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return !m_reports.empty(); }));
        return !m_reports.empty() && m_reports[0].success;
    }
    std::size_t Count() {
        std::lock_guard lock(m_mutex);
        return m_reports.size();
    }
    std::string Tag() {
        std::lock_guard lock(m_mutex);
        return m_reports.empty() ? "" : m_reports[0].tag;
    }
    bool OnPoolThread() {
        std::lock_guard lock(m_mutex);
        return !m_reports.empty() && m_reports[0].onPool;
    }

private:
    struct Report {
        bool success;
        std::string tag;
        bool onPool;
    };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Report> m_reports;
};

// Names of the files in `folder` (temporary files would show here).
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class HttpHelperForms : public ::testing::Test {
protected:
    // The form under test: asynchronous or synchronous.
    virtual bool Async() const = 0;

    // Runs one download in the form under test.
    bool Download(const std::string& remotePath, const std::string& localPath, Reports& reports) {
        HttpHelper helper(localPath, served.server.Url(remotePath), "the-tag", reports.Callback());
        if (!Async())
            return helper.SyncDownLoad();
        helper.AsyDownLoad();
        bool ok = reports.WaitOne();
        EXPECT_TRUE(reports.OnPoolThread());
        return ok;
    }

    Testing::WebTest::WebServedFolder served;
    Testing::TempFolder local;
    Platform::LogCapture log;
};

// Asynchronous when the parameter is true.
class HttpHelperTest : public HttpHelperForms, public ::testing::WithParamInterface<bool> {
protected:
    bool Async() const override { return GetParam(); }
};

// A download that fails: a missing file, an error status (500) and a connection dropped mid-body.
struct FailedRemote : Testing::NamedCase {
    const char* path;
};

const FailedRemote kFailedRemotes[] = {
    {{"NotFound"}, "/missing.txt"},
    {{"ServerError"}, "/hello.txt"},
    {{"DroppedMidBody"}, "/big.bin"},
};

class HttpHelperFailureTest : public HttpHelperForms,
                              public ::testing::WithParamInterface<std::tuple<bool, FailedRemote>> {
protected:
    bool Async() const override { return std::get<0>(GetParam()); }
};

TEST_P(HttpHelperFailureTest, AFailedDownloadKeepsTheOldCopyAndLeavesNoTemporaryFile) {
    served.server.AddFault(Testing::WebTest::Fault(ContentServerFault::Status, "/hello.txt", 500));
    served.server.AddFault(Testing::WebTest::Fault(ContentServerFault::DropConnection, "/big.bin", 503, 1000));
    const std::string target = local / "copy.txt";
    WriteFile(target, "old copy");
    Reports reports;
    EXPECT_FALSE(Download(std::get<1>(GetParam()).path, target, reports));
    EXPECT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Tag(), "the-tag");
    EXPECT_EQ(ReadFile(target), "old copy");
    EXPECT_EQ(FilesIn(local.Path()), std::vector<std::string>{"copy.txt"});
}

INSTANTIATE_TEST_SUITE_P(Forms, HttpHelperFailureTest,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kFailedRemotes)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Async" : "Sync") +
                                    std::get<1>(info.param).name;
                         });

TEST_P(HttpHelperTest, ASuccessfulDownloadReplacesTheOldCopyAndMakesMissingFolders) {
    const std::string target = local / "copy.txt";
    WriteFile(target, "old copy");
    Reports first;
    EXPECT_TRUE(Download("/big.bin", target, first));
    EXPECT_EQ(ReadFile(target), std::string(64 * 1024, 'b'));
    EXPECT_EQ(FilesIn(local.Path()), std::vector<std::string>{"copy.txt"});

    const std::string nested = local / "a/b/empty.txt";
    Reports second;
    EXPECT_TRUE(Download("/empty.txt", nested, second));
    EXPECT_TRUE(std::filesystem::exists(nested));
    EXPECT_EQ(ReadFile(nested), "");
    EXPECT_EQ(second.Count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Forms, HttpHelperTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Async" : "Sync"; });

TEST(HttpHelperLogTest, AsyncNotFoundLogsTheTagAndStatusNameAndCreatesNoFile) {
    Testing::WebTest::WebServedFolder served;
    Testing::TempFolder local;
    Platform::LogCapture log;
    Reports reports;
    HttpHelper helper(local / "x.txt", served.server.Url("/missing.txt?key=secret"), "notice", reports.Callback());
    helper.AsyDownLoad();
    EXPECT_FALSE(reports.WaitOne());
    EXPECT_TRUE(log.Has(LogLevel::Error, std::string(HttpHelper::kDownloadErrorPrefix) + "notice NotFound"));
    EXPECT_TRUE(FilesIn(local.Path()).empty());

    Reports dead;
    HttpHelper unreachable(local / "y.txt",
                           "http://127.0.0.1:" + std::to_string(Vorex::Testing::UnusedLoopbackPort()) + "/f?key=secret",
                           "dead", dead.Callback());
    unreachable.AsyDownLoad();
    EXPECT_FALSE(dead.WaitOne());
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "/f : "));
    EXPECT_FALSE(log.HasContaining(LogLevel::Error, "secret"));
}

TEST(HttpHelperLogTest, SyncFailureLogsTwoErrorLines) {
    Testing::WebTest::WebServedFolder served;
    Testing::TempFolder local;
    Platform::LogCapture log;
    HttpHelper helper(local / "x.txt", served.server.Url("/missing.txt"), "t", {});
    EXPECT_FALSE(helper.SyncDownLoad());
    const std::string message = std::string(HttpHelper::kErrorStatusText) + "404 Not Found";
    EXPECT_TRUE(log.Has(LogLevel::Error, HttpHelper::kSyncFailurePrefix + message));
    EXPECT_TRUE(log.Has(LogLevel::Error, message));
}

TEST(HttpHelperCheckTest, OnlyA200AnswerCounts) {
    Testing::WebTest::WebServedFolder served;
    served.server.AddHandler("GET", "/moved", [](const Tools::HandlerRequest&) {
        return Tools::HandlerReply{.status = 302, .body = "", .contentType = "text/plain"};
    });
    std::string userAgent;
    served.server.AddHandler("GET", "/agent", [&](const Tools::HandlerRequest& request) {
        userAgent = request.headers.at("user-agent");
        return Tools::HandlerReply{.status = 200, .body = "ok", .contentType = "text/plain"};
    });
    Platform::LogCapture log;
    EXPECT_TRUE(HttpHelper::CheckPathState(served.server.Url("/big.bin")));
    EXPECT_TRUE(HttpHelper::CheckPathState(served.server.Url("/agent")));
    EXPECT_EQ(userAgent, HttpHelper::kCheckUserAgent);
    EXPECT_FALSE(HttpHelper::CheckPathState(served.server.Url("/moved")));
    EXPECT_TRUE(log.Has(LogLevel::Info, std::string(HttpHelper::kErrorCodePrefix) + "Found"));
    EXPECT_FALSE(HttpHelper::CheckPathState(served.server.Url("/missing.txt")));
    EXPECT_TRUE(log.Has(LogLevel::Info, std::string(HttpHelper::kErrorStatusText) + "404 Not Found"));
    EXPECT_FALSE(
        HttpHelper::CheckPathState("http://127.0.0.1:" + std::to_string(Vorex::Testing::UnusedLoopbackPort()) + "/x"));
}

} // namespace
} // namespace Vorex::Framework::Http
