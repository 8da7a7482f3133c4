/*
 * Runs downloads through WebManager, mostly against servers on the loopback address, and checks
 * which callbacks arrive, how often and with what data. A test starts a download with a Recorder,
 * blocks until the recorder has seen the awaited callback, then locks the recorder's mutex and
 * reads its fields. The path requested from HttpServer selects the reply, while the FTP test uses
 * FtpTestServer. WebManager::Instance() is shared by all tests, so several also wait for its
 * download count to return to 0 before checking that nothing further arrived.
 */
#include "framework/core/net/WebManager.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/net/tests/FtpTestServer.h"
#include "platform/log/Log.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/WaitUntil.h"

using Vorex::Framework::NetType;
using Vorex::Framework::WebManager;
using Vorex::Testing::RandomBytes;
using Vorex::Testing::ToText;
using namespace std::chrono_literals;

namespace {

// Records every callback; the test waits for the end with a deadline.
class Recorder : public WebManager::DownloadCallback {
public:
    // `accept` is the answer OnPrepare gives; false declines the download.
    explicit Recorder(bool accept = true) : m_accept(accept) {}

    bool OnPrepare(std::int64_t length, const std::any& param) override {
        std::lock_guard lock(m_mutex);
        ++prepares;
        this->length = length;
        // any_cast throws unless the parameter holds exactly an int, so tests must pass an int to
        // BeginDownload.
        paramSeen = std::any_cast<int>(param);
        m_changed.notify_all();
        return m_accept;
    }
    void OnProcess(std::vector<std::uint8_t> buffer, const std::any&) override {
        std::lock_guard lock(m_mutex);
        // Sizes are kept apart from the joined bytes, so a test can check the chunk limit and the
        // content separately.
        chunks.push_back(buffer.size());
        data.append(buffer.begin(), buffer.end());
        m_changed.notify_all();
    }
    void OnComplate(const std::any&) override {
        std::lock_guard lock(m_mutex);
        // Endings are counted rather than flagged, so a callback that came twice would show up as
        // 2.
        ++completes;
        m_changed.notify_all();
    }
    void OnError(const std::any&, const std::exception& e) override {
        std::lock_guard lock(m_mutex);
        ++errors;
        error = e.what();
        m_changed.notify_all();
    }

    // The condition is evaluated with m_mutex held, so it can read the fields directly but must
    // not lock the mutex itself. The result is false if the condition still does not hold after 30
    // seconds.
    bool WaitFor(const std::function<bool()>& condition) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 30s, condition);
    }
    bool WaitEnded() {
        return WaitFor([this] { return completes + errors > 0; });
    }

    // Public because tests hold it while reading the fields below, which the callbacks change
    // under the same lock.
    std::mutex m_mutex;
    int prepares = 0, completes = 0, errors = 0, paramSeen = 0;
    // -2 means OnPrepare has not run, which keeps it distinct from the -1 reported for an unknown
    // length.
    std::int64_t length = -2;
    std::vector<std::size_t> chunks;
    std::string data, error;

private:
    bool m_accept;
    std::condition_variable m_changed;
};

// A declined download produces no ending callback, so the registry count is the only sign that it
// is over.
bool WaitUntilIdle() {
    return Vorex::Testing::WaitUntil([] { return WebManager::Instance().DownloadingCount() == 0; });
}

// A small HTTP/1.1 server on 127.0.0.1 (port chosen by the system), one thread per connection:
//   GET /data      150000 bytes with a Content-Length
//   GET /nolength  100000 bytes without a length, ended by closing the connection
//   GET /hold      1000 bytes without a length, then nothing until the server goes away
//   anything else  404
class HttpServer {
public:
    HttpServer() {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The calls run in this order and stop at the first failure. The port was left at 0 for
        // the system to choose, so getsockname has to read the real one back before m_port is set.
        // Listening starts before the constructor returns, so a client can connect even if the
        // acceptor thread has not run yet.
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_listener, 16) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "the HTTP test server could not listen";
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { Accept(); });
    }
    ~HttpServer() {
        {
            // Setting the flag under the mutex keeps a /hold thread from missing the notification
            // between testing the flag and going to sleep.
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        // On Linux this wakes the acceptor from a blocked accept(), which then fails and ends its
        // loop.
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        // The acceptor goes first: once it has ended nothing adds to m_connections, so the loop
        // can walk it without the mutex. Holding the mutex there would deadlock with a /hold
        // thread that needs it to wake up.
        m_acceptor.join();
        for (auto& t : m_connections)
            t.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    void Accept() {
        for (;;) {
            int client = accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            // Covers a connection accepted while the destructor is already running: it is closed
            // instead of getting a thread.
            std::lock_guard lock(m_mutex);
            if (m_stopping) {
                close(client);
                return;
            }
            m_connections.emplace_back([this, client] { Serve(client); });
        }
    }

    static void Send(int client, const std::string& text) {
        for (std::size_t sent = 0; sent < text.size();) {
            // send() may take only part of the text, so the loop continues from `sent`.
            // MSG_NOSIGNAL turns a connection closed by the client, as after a stopped download,
            // into an error return instead of a SIGPIPE that would end the test process.
            ssize_t n = ::send(client, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    }

    void Serve(int client) {
        std::string request;
        char buffer[4096];
        // The header can arrive in several pieces; the blank line marks its end.
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = recv(client, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // Skips "GET " and takes everything up to the next space. In "GET /data HTTP/1.1" that
        // space is at index 9, so 5 characters are taken: "/data".
        std::string path = request.substr(4, request.find(' ', 4) - 4);
        const std::string open = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (path == "/data") {
            // The tests compare against their own RandomBytes call of the same size, so equal
            // sizes must give equal bytes.
            Send(client, open + "Content-Length: 150000\r\n\r\n" + ToText(RandomBytes(150000)));
        } else if (path == "/nolength") {
            // With no length in the header, the close at the end of this method is what tells the
            // client that the body is complete.
            Send(client, open + "\r\n" + ToText(RandomBytes(100000)));
        } else if (path == "/hold") {
            // The 1000 bytes give the client something to deliver; after that the connection stays
            // open, so the download remains in progress until the server is destroyed.
            Send(client, open + "\r\n" + std::string(1000, 'h'));
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping; });
        } else {
            Send(client, "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 9\r\n\r\nnot found");
        }
        close(client);
    }

    int m_listener = -1;
    int m_port = 0;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::thread> m_connections; // under m_mutex until the acceptor has ended
    bool m_stopping = false;
};

} // namespace

TEST(WebManagerTest, StreamsAFileInChunksOfAtMost64KiB) {
    HttpServer server;
    auto recorder = std::make_shared<Recorder>();
    WebManager::Instance().BeginDownload(server.Url("/data"), recorder, 7, NetType::HTTP);
    ASSERT_TRUE(recorder->WaitEnded());
    ASSERT_TRUE(WaitUntilIdle());
    std::lock_guard lock(recorder->m_mutex);
    EXPECT_EQ(recorder->prepares, 1);
    EXPECT_EQ(recorder->length, 150000);
    EXPECT_EQ(recorder->paramSeen, 7);
    // 150000 bytes need at least three chunks of up to 65536, but the exact split depends on how
    // the data arrives, so only the bounds are checked.
    for (std::size_t n : recorder->chunks)
        EXPECT_TRUE(n >= 1 && n <= WebManager::RequestState::BUFFER_SIZE) << n;
    EXPECT_EQ(recorder->data, ToText(RandomBytes(150000)));
    EXPECT_EQ(recorder->completes, 1);
    EXPECT_EQ(recorder->errors, 0);
}

TEST(WebManagerTest, WithoutALengthThePrepareSeesMinusOne) {
    HttpServer server;
    auto recorder = std::make_shared<Recorder>();
    WebManager::Instance().BeginDownload(server.Url("/nolength"), recorder, 1, NetType::HTTP);
    ASSERT_TRUE(recorder->WaitEnded());
    std::lock_guard lock(recorder->m_mutex);
    // The unknown length must not turn the closing of the connection into an error: all 100000
    // bytes and one completion are expected.
    EXPECT_EQ(recorder->length, -1);
    EXPECT_EQ(recorder->data, ToText(RandomBytes(100000)));
    EXPECT_EQ(recorder->completes, 1);
}

TEST(WebManagerTest, DecliningThePrepareEndsWithoutAnotherCallback) {
    HttpServer server;
    auto recorder = std::make_shared<Recorder>(false);
    WebManager::Instance().BeginDownload(server.Url("/data"), recorder, 1, NetType::HTTP);
    // WaitEnded would run into its deadline here, because declining brings neither a completion
    // nor an error.
    ASSERT_TRUE(recorder->WaitFor([&] { return recorder->prepares == 1; }));
    ASSERT_TRUE(WaitUntilIdle());
    std::lock_guard lock(recorder->m_mutex);
    EXPECT_TRUE(recorder->chunks.empty());
    EXPECT_EQ(recorder->completes + recorder->errors, 0);
}

namespace {

// A download that fails; `path` is asked of the test server, `uri` used as it stands.
struct FailureCase : Vorex::Testing::NamedCase {
    const char* path;
    const char* uri;
    NetType type;
};

// Port 1 normally has no listener, and names under .invalid are reserved never to resolve. The
// last case asks for a path the server does have, so its failure comes from pairing an http
// address with the FTP type.
const FailureCase kFailureCases[] = {
    {{"NotFound"}, "/missing", nullptr, NetType::HTTP},
    {{"ConnectionRefused"}, nullptr, "http://127.0.0.1:1/x", NetType::HTTP},
    {{"UnresolvableHost"}, nullptr, "http://host.invalid/x", NetType::HTTP},
    {{"MalformedAddress"}, nullptr, "not a uri", NetType::HTTP},
    {{"SchemeOfTheOtherType"}, "/data", nullptr, NetType::FTP},
};

class WebManagerFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WebManagerFailureTest, FailuresEndWithOneErrorAndNothingElse) {
    const FailureCase& c = GetParam();
    HttpServer server;
    const std::string uri = c.path ? server.Url(c.path) : c.uri;
    auto recorder = std::make_shared<Recorder>();
    WebManager::Instance().BeginDownload(uri, recorder, 1, c.type);
    ASSERT_TRUE(recorder->WaitEnded());
    ASSERT_TRUE(WaitUntilIdle());
    std::lock_guard lock(recorder->m_mutex);
    EXPECT_EQ(recorder->errors, 1);
    // A 404 must fail before OnPrepare, and its "not found" body must not be delivered as data.
    EXPECT_EQ(recorder->prepares + recorder->completes, 0);
    EXPECT_TRUE(recorder->chunks.empty());
    EXPECT_FALSE(recorder->error.empty());
}

INSTANTIATE_TEST_SUITE_P(Failures, WebManagerFailureTest, ::testing::ValuesIn(kFailureCases),
                         Vorex::Testing::CaseName{});

} // namespace

TEST(WebManagerTest, StopAllDownloadEmptiesTheRegistryAndTheTransferEndsWithAnError) {
    HttpServer server;
    auto recorder = std::make_shared<Recorder>();
    WebManager::Instance().BeginDownload(server.Url("/hold"), recorder, 1, NetType::HTTP);
    // Waiting for the first chunk ensures that the stop hits a transfer already under way.
    ASSERT_TRUE(recorder->WaitFor([&] { return !recorder->chunks.empty(); }));
    EXPECT_EQ(WebManager::Instance().DownloadingCount(), 1u);
    WebManager::Instance().BeginDownLoadFolder(server.Url("/"));
    // The folder call with an http address must leave the registry unchanged, so only the held
    // download is counted.
    EXPECT_EQ(WebManager::Instance().DownloadingCount(), 1u);

    WebManager::Instance().StopAllDownload();
    // Read without waiting: the registry must be empty as soon as StopAllDownload returns, whereas
    // the error callback may follow later and is waited for.
    EXPECT_EQ(WebManager::Instance().DownloadingCount(), 0u);
    ASSERT_TRUE(recorder->WaitEnded());
    std::lock_guard lock(recorder->m_mutex);
    EXPECT_EQ(recorder->errors, 1);
    EXPECT_EQ(recorder->completes, 0);
}

TEST(WebManagerTest, FetchesOverFtpWithTheStoredCredentials) {
    VorexTest::FtpTestServer ftp;
    ASSERT_NE(ftp.Port(), 0);
    ftp.PutFile("dir/file.bin", ToText(RandomBytes(150000)));
    WebManager::Instance().SetCredentials(VorexTest::FtpTestServer::kUser, VorexTest::FtpTestServer::kPassword);
    // Created before either download, so the messages of both are captured.
    Platform::LogCapture log;

    auto recorder = std::make_shared<Recorder>();
    WebManager::Instance().BeginDownload(ftp.Uri() + "/dir/file.bin", recorder, 3, NetType::FTP);
    ASSERT_TRUE(recorder->WaitEnded());
    {
        std::lock_guard lock(recorder->m_mutex);
        EXPECT_EQ(recorder->length, 150000);
        EXPECT_EQ(recorder->data, ToText(RandomBytes(150000)));
        EXPECT_EQ(recorder->completes, 1);
    }
    // The server also admits anonymous logins, so a successful download alone would not show that
    // the stored user was sent.
    EXPECT_EQ(ftp.Commands("USER").back(), std::string("USER ") + VorexTest::FtpTestServer::kUser);

    auto missing = std::make_shared<Recorder>();
    // The file exists and the user is valid, so the failure can only come from the refused login.
    WebManager::Instance().SetCredentials(VorexTest::FtpTestServer::kUser, "wrong-password");
    WebManager::Instance().BeginDownload(ftp.Uri() + "/dir/file.bin", missing, 3, NetType::FTP);
    ASSERT_TRUE(missing->WaitEnded());
    // The shared instance keeps its credentials between tests, so the wrong password is replaced
    // here.
    WebManager::Instance().SetCredentials("", "");
    ASSERT_TRUE(WaitUntilIdle());
    std::lock_guard lock(missing->m_mutex);
    EXPECT_EQ(missing->errors, 1);
    // A failed login must not expose the password, neither in the error text nor in any captured
    // log message.
    EXPECT_EQ(missing->error.find("wrong-password"), std::string::npos);
    for (auto& entry : log.Entries())
        EXPECT_EQ(entry.message.find("wrong-password"), std::string::npos);
}
