// The native downloader at its C boundary: the entry points called directly, as any binding would, against the
// in-process content server. Handle checks, calls from inside the finish callback and the last-result codes.
#include "platform/natives/httpdownloader/VorexHttpDownloader.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/natives/httpdownloader/DestPaths.h"
#include "platform/natives/httpdownloader/TestHooks.h"
#include "platform/net/tests/TlsTestServer.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/WaitUntil.h"
#include "tools/content-server/ContentServer.h"

using Vorex::Testing::ReadFile;
using Vorex::Testing::TempFolder;
using Vorex::Testing::WaitUntil;
using Vorex::Testing::WriteFile;
using Vorex::Tools::ContentServer;
using Vorex::Tools::ContentServerFault;
namespace TestHooks = VorexHttpDl::TestHooks;

namespace {

struct Finish {
    std::int32_t handle;
    std::int32_t success;
    std::int32_t errorBits;
};

// What the process-wide finish callback saw. The callback runs on the library's threads; the test reads under
// the mutex. `inside` runs first inside the callback, on the library's thread.
struct FinishLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Finish> seen;                 // under mutex
    std::function<void(std::int32_t)> inside; // under mutex
};

FinishLog& Finishes() {
    static auto* log = new FinishLog(); // a late library thread may still report during exit
    return *log;
}

void OnFinish(std::int32_t handle, std::int32_t success, std::int32_t errorBits) {
    auto& log = Finishes();
    std::function<void(std::int32_t)> inside;
    {
        std::lock_guard lock(log.mutex);
        inside = log.inside;
    }
    if (inside)
        inside(handle);
    {
        std::lock_guard lock(log.mutex);
        log.seen.push_back({handle, success, errorBits});
    }
    log.changed.notify_all();
}

std::vector<Finish> FinishesOf(std::int32_t handle) {
    auto& log = Finishes();
    std::lock_guard lock(log.mutex);
    std::vector<Finish> out;
    for (const auto& f : log.seen)
        if (f.handle == handle)
            out.push_back(f);
    return out;
}

// The first finish of `handle`, waited for under a generous deadline.
std::optional<Finish> WaitForFinish(std::int32_t handle) {
    auto& log = Finishes();
    std::unique_lock lock(log.mutex);
    std::optional<Finish> found;
    log.changed.wait_for(lock, std::chrono::seconds(30), [&] {
        for (const auto& f : log.seen)
            if (f.handle == handle)
                found = f;
        return found.has_value();
    });
    return found;
}

// Answers every request on 127.0.0.1 (port chosen by the OS) with one fixed text and closes the connection: the
// answers no real server sends. Counts the requests it answered.
class ScriptedServer {
public:
    explicit ScriptedServer(std::string answer) : m_answer(std::move(answer)) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(m_fd, 16) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~ScriptedServer() {
        ::shutdown(m_fd, SHUT_RDWR); // ends the accept below
        m_thread.join();
        ::close(m_fd);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int Answered() const { return m_answered.load(); }

private:
    void Serve() {
        for (;;) {
            int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0 && errno == EINTR)
                continue;
            if (c < 0)
                return;
            timeval wait{30, 0};
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                auto n = ::recv(c, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            if (request.find("\r\n\r\n") != std::string::npos) {
                ++m_answered;
                ::send(c, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
            }
            ::shutdown(c, SHUT_WR);
            ::close(c);
        }
    }

    std::string m_answer;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<int> m_answered{0};
    std::thread m_thread;
};

// Holds the StartDownload of one handle inside the library, after it found its downloader, until released.
struct StartGate {
    std::mutex mutex;
    std::condition_variable changed;
    std::int32_t handle = 0; // under mutex
    bool entered = false;    // under mutex
    bool released = false;   // under mutex

    static StartGate& Get() {
        static auto* gate = new StartGate();
        return *gate;
    }
    static void Hold(std::int32_t handle) {
        auto& g = Get();
        std::unique_lock lock(g.mutex);
        if (handle != g.handle)
            return;
        g.entered = true;
        g.changed.notify_all();
        g.changed.wait(lock, [&] { return g.released; });
    }
    void Arm(std::int32_t h) {
        std::lock_guard lock(mutex);
        handle = h;
        entered = released = false;
    }
    bool WaitEntered() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return entered; });
    }
    void Release() {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
};

class HttpDownloaderC : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_temp / "www");
        std::filesystem::create_directories(m_temp / "out");
        ASSERT_TRUE(m_server.Start());
        {
            std::lock_guard lock(Finishes().mutex);
            Finishes().seen.clear();
            Finishes().inside = nullptr;
        }
        RegistFinishCallback(&OnFinish);
        VorexHttpDownloaderSetTimeouts(5000, 20000);
        VorexHttpDownloaderForgetServers(); // a server of an earlier test may have had this address
    }
    void TearDown() override {
        for (auto h : m_handles)
            DeleteDownloader(h); // waits for a running download; an unknown handle is refused, harmlessly
        std::lock_guard lock(Finishes().mutex);
        Finishes().inside = nullptr;
    }

    std::string Serve(const std::string& name, const std::string& bytes) {
        std::ofstream(m_temp / ("www/" + name), std::ios::binary) << bytes;
        return m_server.Url("/" + name);
    }
    std::string Out(const std::string& name) const { return m_temp / ("out/" + name); }

    // A downloader of one range [from, to] of `url` into `dest` (whole path, no checksum).
    std::int32_t Downloader(const std::string& url, const std::string& dest, std::int64_t from, std::int64_t to) {
        const char* urls[] = {url.c_str(), nullptr};
        auto h = GenerateDownloader(urls, 1, 1, 0, nullptr, nullptr);
        m_handles.push_back(h);
        const char* parts[] = {dest.c_str(), nullptr};
        AddSplitInfo(h, parts, 1, from, to, nullptr, 0, -1);
        return h;
    }

    TempFolder m_temp;
    ContentServer m_server{{.root = m_temp / "www"}};
    std::vector<std::int32_t> m_handles;
};

// Every entry point that takes a downloader handle, called once with `h`; the value it answers.
struct HandleCall {
    const char* name;
    std::function<std::int64_t(std::int32_t)> call;
};

const std::vector<HandleCall>& HandleCalls() {
    static const char* parts[] = {"x.bin", nullptr};
    static const std::vector<HandleCall> calls = {
        {"AddSplitInfo", [](std::int32_t h) { return AddSplitInfo(h, parts, 1, 0, 9, nullptr, 0, -1), 0; }},
        {"StartDownload", [](std::int32_t h) { return StartDownload(h), 0; }},
        {"Abort", [](std::int32_t h) { return Abort(h), 0; }},
        {"GetDownloadedSize", [](std::int32_t h) { return GetDownloadedSize(h); }},
        {"GetIsAbort", [](std::int32_t h) { return std::int64_t{GetIsAbort(h)}; }},
        {"GetIsAborting", [](std::int32_t h) { return std::int64_t{GetIsAborting(h)}; }},
        {"EnableLimitDownloadSpeed", [](std::int32_t h) { return EnableLimitDownloadSpeed(h, 1), 0; }},
        {"SetOverrideRetryCountLimit", [](std::int32_t h) { return SetOverrideRetryCountLimit(h, 2), 0; }},
        {"SetThreadLimit", [](std::int32_t h) { return SetThreadLimit(h, 2), 0; }},
        {"SetAllowDownloadInBackground", [](std::int32_t h) { return SetAllowDownloadInBackground(h, 0), 0; }},
        {"SetAllowCarrierDataNetworkDownload",
         [](std::int32_t h) { return SetAllowCarrierDataNetworkDownload(h, 0), 0; }},
        {"SetSucNotificationStr", [](std::int32_t h) { return SetSucNotificationStr(h, "done"), 0; }},
        {"SetFailNotificationStr", [](std::int32_t h) { return SetFailNotificationStr(h, "failed"), 0; }},
        {"SetMinMaxClipSize", [](std::int32_t h) { return SetMinMaxClipSize(h, 1 << 20, 8 << 20), 0; }},
        {"DeleteDownloader", [](std::int32_t h) { return DeleteDownloader(h), 0; }},
    };
    return calls;
}

} // namespace

TEST_F(HttpDownloaderC, ForeignAndDeletedHandlesAreRefusedWithBadHandle) {
    auto live = Downloader(Serve("f.bin", "0123456789"), Out("f.bin"), 0, 9);
    auto deleted = Downloader(m_server.Url("/f.bin"), Out("g.bin"), 0, 9);
    DeleteDownloader(deleted);
    ASSERT_EQ(VorexHttpDownloaderLastResult(), VXHD_OK);

    for (std::int32_t handle : {0, -1, INT32_MIN, INT32_MAX, deleted}) {
        for (const auto& c : HandleCalls()) {
            SCOPED_TRACE(std::string(c.name) + " with handle " + std::to_string(handle));
            EXPECT_EQ(c.call(handle), 0);
            EXPECT_EQ(VorexHttpDownloaderLastResult(), VXHD_BAD_HANDLE);
            EXPECT_NE(std::string(GetLastErrorStr()).find(std::to_string(handle)), std::string::npos)
                << GetLastErrorStr();
        }
    }
    // Nothing of the refused calls reached the live downloader or the server.
    EXPECT_EQ(GetDownloadedSize(live), 0);
    EXPECT_EQ(VorexHttpDownloaderLastResult(), VXHD_OK);
    EXPECT_TRUE(m_server.Requests().empty());

    // Handles are never handed out again, so a stale one cannot reach a newer downloader.
    auto next = Downloader(m_server.Url("/f.bin"), Out("h.bin"), 0, 9);
    EXPECT_NE(next, deleted);
    EXPECT_NE(next, live);

    // Path prefixes are checked the same way.
    auto prefix = SetDownloadPathPrefix(Out("pkg").c_str());
    ASSERT_GT(prefix, 0);
    RemoveDownloadPathPrefix(prefix);
    EXPECT_EQ(VorexHttpDownloaderLastResult(), VXHD_OK);
    RemoveDownloadPathPrefix(prefix);
    EXPECT_EQ(VorexHttpDownloaderLastResult(), VXHD_BAD_HANDLE);
}

TEST_F(HttpDownloaderC, LastResultBelongsToTheCallingThreadAndItsLastCall) {
    StartDownload(INT32_MAX);
    ASSERT_EQ(VorexHttpDownloaderLastResult(), VXHD_BAD_HANDLE);
    const std::string text = GetLastErrorStr();
    std::int32_t otherThreadResult = -1;
    std::string otherThreadText = "unset";
    std::thread([&] {
        otherThreadResult = VorexHttpDownloaderLastResult();
        otherThreadText = GetLastErrorStr();
    }).join();
    EXPECT_EQ(otherThreadResult, VXHD_OK);
    EXPECT_EQ(otherThreadText, "");
    // Reading the result and its text are no calls of their own; the next real call replaces the result and
    // keeps the text of the last failure.
    EXPECT_EQ(VorexHttpDownloaderLastResult(), VXHD_BAD_HANDLE);
    SetDownloadSpeedLimit(0);
    EXPECT_EQ(VorexHttpDownloaderLastResult(), VXHD_OK);
    EXPECT_EQ(GetLastErrorStr(), text);
}

TEST_F(HttpDownloaderC, BadArgumentsAreRefusedAndChangeNothing) {
    auto h = Downloader(Serve("f.bin", "0123456789"), Out("f.bin"), 0, 9);
    struct Case {
        const char* name;
        std::function<std::int64_t()> call;
        std::int64_t answer;
    } cases[] = {
        {"thread limit 0", [&] { return SetThreadLimit(h, 0), 0; }, 0},
        {"thread limit -3", [&] { return SetThreadLimit(h, -3), 0; }, 0},
        {"retry limit 0", [&] { return SetOverrideRetryCountLimit(h, 0), 0; }, 0},
        {"null path prefix", [] { return std::int64_t{SetDownloadPathPrefix(nullptr)}; }, -1},
        {"empty path prefix", [] { return std::int64_t{SetDownloadPathPrefix("")}; }, -1},
        {"null destination", [] { return NativeCalcRealDownloadSize(nullptr, 10); }, 10},
        {"empty destination", [] { return NativeCalcRealDownloadSize("", 10); }, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.answer);
        EXPECT_EQ(VorexHttpDownloaderLastResult(), VXHD_BAD_ARGUMENT);
        EXPECT_STRNE(GetLastErrorStr(), "");
    }
    StartDownload(h);
    ASSERT_EQ(VorexHttpDownloaderLastResult(), VXHD_OK);
    auto finish = WaitForFinish(h);
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->success, 1);
    EXPECT_EQ(ReadFile(Out("f.bin")), "0123456789");
}

// While a download runs it refuses a restart and new ranges; deleting it aborts the run, whose (aborted) finish
// has been reported by the time DeleteDownloader returns, and none comes after.
TEST_F(HttpDownloaderC, RunningDownloadIsBusyAndDeleteEndsItBeforeReturning) {
    auto url = Serve("big.bin", std::string(200'000, 'b'));
    m_server.AddFault({.kind = ContentServerFault::Stall, .path = "/big.bin", .afterBytes = 1000});
    auto h = Downloader(url, Out("big.bin"), 0, 199'999);
    StartDownload(h);
    ASSERT_EQ(VorexHttpDownloaderLastResult(), VXHD_OK);

    StartDownload(h);
    EXPECT_EQ(VorexHttpDownloaderLastResult(), VXHD_BUSY);
    const char* parts[] = {"more.bin", nullptr};
    AddSplitInfo(h, parts, 1, 0, 9, nullptr, 0, -1);
    EXPECT_EQ(VorexHttpDownloaderLastResult(), VXHD_BUSY);
    EXPECT_EQ(GetIsAbort(h), 0);

    ASSERT_TRUE(WaitUntil([&] { return m_server.ActiveStalls() == 1; }, std::chrono::seconds(30)));
    EXPECT_TRUE(FinishesOf(h).empty());

    DeleteDownloader(h);
    EXPECT_EQ(VorexHttpDownloaderLastResult(), VXHD_OK);
    auto finishes = FinishesOf(h);
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].success, 0);
    EXPECT_EQ(finishes[0].errorBits, VXHD_ERROR_NONE);
    m_server.ReleaseStalls();
    EXPECT_FALSE(std::filesystem::exists(Out("big.bin")));
    EXPECT_EQ(GetIsAbort(h), 0);
    EXPECT_EQ(VorexHttpDownloaderLastResult(), VXHD_BAD_HANDLE);
}

// Bytes that came before a transfer went quiet are in the temporary file while it stalls, not only once the stall
// timeout ends the request: a process killed there resumes from them. Split over two requests, the progress
// record names them too.
TEST_F(HttpDownloaderC, BytesBeforeAStallAreKeptWhileItLasts) {
    VorexHttpDownloaderSetTimeouts(5000, 600'000); // the stall outlasts the wait below
    auto url = Serve("big.bin", std::string(4'000'000, 'q'));
    m_server.AddFault({.kind = ContentServerFault::Stall, .path = "/big.bin", .afterBytes = 1000});
    for (std::int32_t requests : {1, 2}) {
        SCOPED_TRACE(requests);
        auto dest = Out("big" + std::to_string(requests) + ".bin");
        auto h = Downloader(url, dest, 0, 3'999'999);
        SetThreadLimit(h, requests);
        StartDownload(h);
        bool recorded = false;
        auto held = [&] {
            std::int64_t sum = 0;
            for (const auto& span : VorexHttpDl::HeldSpans(dest, 4'000'000, &recorded))
                sum += span.held;
            return sum;
        };
        EXPECT_TRUE(WaitUntil([&] {
            return held() == 1000 * requests && m_server.ActiveStalls() == static_cast<std::size_t>(requests);
        })) << held();
        EXPECT_EQ(recorded, requests > 1);
        DeleteDownloader(h);
        m_server.ReleaseStalls();
    }
}

// A download with its speed limit on, alone or split over several requests, shares one budget: N bytes at L bytes
// per second cannot arrive in much less than N / L (only a lower bound is asserted: a loaded machine is slower).
TEST_F(HttpDownloaderC, LimitedDownloadTakesAtLeastSizeOverLimit) {
    constexpr std::int64_t kSize = 2 << 20;
    constexpr std::int64_t kLimit = 2 << 20; // bytes per second: a second a run, unlimited it takes milliseconds
    const auto bytes = Vorex::Testing::RandomBytes(static_cast<std::size_t>(kSize));
    const auto url = Serve("limited.bin", std::string(bytes.begin(), bytes.end()));
    struct Guard {
        ~Guard() { SetDownloadSpeedLimit(0); }
    } guard;
    for (std::int32_t threads : {1, 4}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const std::string dest = Out("limited-" + std::to_string(threads) + ".bin");
        const char* urls[] = {url.c_str(), nullptr};
        auto h = GenerateDownloader(urls, 1, threads, 1, nullptr, nullptr);
        m_handles.push_back(h);
        const char* parts[] = {dest.c_str(), nullptr};
        AddSplitInfo(h, parts, 1, 0, kSize - 1, nullptr, 0, -1);
        SetMinMaxClipSize(h, 256 << 10, 8 << 20); // several requests at once when threads allow
        SetDownloadSpeedLimit(kLimit);
        const auto start = std::chrono::steady_clock::now();
        StartDownload(h);
        ASSERT_EQ(VorexHttpDownloaderLastResult(), VXHD_OK);
        auto finish = WaitForFinish(h);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(finish.has_value());
        EXPECT_EQ(finish->success, 1);
        EXPECT_EQ(ReadFile(dest), std::string(bytes.begin(), bytes.end()));
        // The first buffer of each request may come before any wait: three quarters of N / L is the floor.
        EXPECT_GE(seconds, 0.75 * static_cast<double>(kSize) / static_cast<double>(kLimit));
    }
}

// Inside its own finish callback a downloader refuses every call that would change it (VXHD_IN_CALLBACK), answers
// queries, may start another downloader, and may delete itself: the call returns at once (the thread running the
// callback is the download's own) and the handle is gone from then on.
TEST_F(HttpDownloaderC, CallsFromInsideTheOwnFinishCallback) {
    auto url = Serve("f.bin", "0123456789");
    auto own = Downloader(url, Out("own.bin"), 0, 9);
    auto other = Downloader(url, Out("other.bin"), 2, 5);
    struct Seen {
        std::vector<std::pair<std::string, std::int32_t>> refused; // call, result
        std::int64_t size = -1;
        std::int32_t sizeResult = -1;
        std::int32_t startOtherResult = -1;
        std::int32_t deleteResult = -1;
        std::int32_t afterDeleteResult = -1;
    } seen;
    {
        std::lock_guard lock(Finishes().mutex);
        Finishes().inside = [&](std::int32_t h) {
            if (h != own)
                return;
            for (const auto& c : HandleCalls()) {
                if (std::string(c.name) == "DeleteDownloader" || std::string(c.name).rfind("Get", 0) == 0)
                    continue;
                c.call(own);
                seen.refused.emplace_back(c.name, VorexHttpDownloaderLastResult());
            }
            seen.size = GetDownloadedSize(own);
            seen.sizeResult = VorexHttpDownloaderLastResult();
            StartDownload(other);
            seen.startOtherResult = VorexHttpDownloaderLastResult();
            DeleteDownloader(own);
            seen.deleteResult = VorexHttpDownloaderLastResult();
            GetIsAbort(own);
            seen.afterDeleteResult = VorexHttpDownloaderLastResult();
        };
    }
    StartDownload(own);
    auto ownFinish = WaitForFinish(own);
    ASSERT_TRUE(ownFinish);
    EXPECT_EQ(ownFinish->success, 1);
    EXPECT_EQ(ReadFile(Out("own.bin")), "0123456789");

    ASSERT_EQ(seen.refused.size(), HandleCalls().size() - 4);
    for (const auto& [name, result] : seen.refused)
        EXPECT_EQ(result, VXHD_IN_CALLBACK) << name;
    EXPECT_EQ(seen.size, 10);
    EXPECT_EQ(seen.sizeResult, VXHD_OK);
    EXPECT_EQ(seen.startOtherResult, VXHD_OK);
    EXPECT_EQ(seen.deleteResult, VXHD_OK);
    EXPECT_EQ(seen.afterDeleteResult, VXHD_BAD_HANDLE);

    auto otherFinish = WaitForFinish(other);
    ASSERT_TRUE(otherFinish);
    EXPECT_EQ(otherFinish->success, 1);
    EXPECT_EQ(ReadFile(Out("other.bin")), "2345");
    EXPECT_EQ(FinishesOf(own).size(), 1u); // the refused restart did not run again
    StartDownload(own);
    EXPECT_EQ(VorexHttpDownloaderLastResult(), VXHD_BAD_HANDLE);
}

// HTTPS peers and host names are verified: a server with a self-signed certificate is a failing mirror, and the
// download ends with the network error once the retry limit is reached, no request having reached the server.
TEST_F(HttpDownloaderC, SelfSignedHttpsServerIsRefusedWithTheNetworkError) {
    Platform::NetTest::TlsTestServer tls;
    auto why = tls.Start(m_temp.Path());
    ASSERT_TRUE(why.empty()) << why;
    auto h = Downloader(tls.Url("/f.bin"), Out("f.bin"), 0, 5);
    StartDownload(h);
    auto finish = WaitForFinish(h);
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->success, 0);
    EXPECT_EQ(finish->errorBits, VXHD_ERROR_NET);
    EXPECT_FALSE(std::filesystem::exists(Out("f.bin")));
    EXPECT_EQ(tls.Served(), 0);
    EXPECT_TRUE(tls.AnswersWithoutVerification());
}

// A progress record of the older layout names no version of the remote file: the range resumes as it did,
// asking only for the bytes it lacks.
TEST_F(HttpDownloaderC, RecordOfTheOlderLayoutResumesAsBefore) {
    std::string bytes(300'000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + (i >> 9));
    auto url = Serve("f.bin", bytes);
    auto dest = Out("f.bin");
    WriteFile(dest + ".temp", bytes.substr(0, 100'000) + std::string(100'000, 'x') + bytes.substr(200'000, 50'000));
    WriteFile(dest + "_temp_progress.temp", "vxhd-progress 1\n300000\n0 100000\n200000 50000\n");
    auto h = Downloader(url, dest, 0, 299'999);
    StartDownload(h);
    auto finish = WaitForFinish(h);
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->success, 1);
    EXPECT_TRUE(ReadFile(dest) == bytes);
    ASSERT_TRUE(m_server.WaitForRequests(1));
    auto log = m_server.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].range, "bytes=100000-199999,250000-299999");
    EXPECT_FALSE(std::filesystem::exists(dest + "_temp_progress.temp"));
}

// Bytes an earlier run left of a range without a checksum, resumed from a server that names no version (no
// ETag, no Last-Modified) after the file changed: nothing tells the old bytes from the new, so the range starts
// again from its first byte, and the detail log says why, whatever the earlier run left to say what it held.
struct UnvalidatedResumeCase {
    const char* name;
    const char* record; // "<dest>_temp_progress.temp", or null for none
    std::int32_t threads;
};

void PrintTo(const UnvalidatedResumeCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpDownloaderUnvalidatedResume : public HttpDownloaderC,
                                        public ::testing::WithParamInterface<UnvalidatedResumeCase> {};

TEST_P(HttpDownloaderUnvalidatedResume, StartsAgainFromTheFirstByte) {
    constexpr std::size_t kSize = 300'000;
    std::string old(kSize, '\0'), fresh(kSize, '\0');
    for (std::size_t i = 0; i < kSize; ++i) {
        old[i] = static_cast<char>(i * 7 + (i >> 9));
        fresh[i] = static_cast<char>(i * 13 + 5);
    }
    auto url = Serve("f.bin", fresh);
    m_server.AddFault({.kind = ContentServerFault::NoValidators, .path = "/f.bin"});
    auto dest = Out("f.bin");
    WriteFile(dest + ".temp", old.substr(0, 100'000) + std::string(100'000, 'x') + old.substr(200'000, 50'000));
    if (GetParam().record)
        WriteFile(dest + "_temp_progress.temp", GetParam().record);
    auto mark = Out("detail-mark");
    WriteFile(mark, "");
    SetLogDetailInfo(mark.c_str());
    struct DetailOff {
        ~DetailOff() { SetLogDetailInfo(nullptr); }
    } off;

    auto h = Downloader(url, dest, 0, kSize - 1);
    SetThreadLimit(h, GetParam().threads);
    StartDownload(h);
    auto finish = WaitForFinish(h);
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->success, 1);
    EXPECT_TRUE(ReadFile(dest) == fresh) << "the bytes of the old file were kept";
    ASSERT_TRUE(m_server.WaitForRequests(2));
    auto log = m_server.Requests();
    EXPECT_NE(log[0].range.rfind("bytes=0-", 0), 0u) << "the first request resumed nothing: " << log[0].range;
    EXPECT_TRUE(
        std::any_of(log.begin() + 1, log.end(), [](const auto& r) { return r.range.rfind("bytes=0-", 0) == 0; }));
    EXPECT_NE(ReadFile(Out("HttpLogDetail.log"))
                  .find("no validator and no checksum for " + dest +
                        ": the bytes an earlier run left are not resumed, it starts again from its first byte"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dest + "_temp_progress.temp"));
}

INSTANTIATE_TEST_SUITE_P(
    Records, HttpDownloaderUnvalidatedResume,
    ::testing::Values(UnvalidatedResumeCase{"HeadRecordWithoutValidator", "vxhd-progress 2\n300000\n300000\n\nhead\n",
                                            1},
                      UnvalidatedResumeCase{"NoRecord", nullptr, 1},
                      UnvalidatedResumeCase{"SpansRecordWithoutValidator",
                                            "vxhd-progress 2\n300000\n300000\n\nspans\n0 100000\n200000 50000\n", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A start that has found its downloader while another thread deletes it is refused once the delete has
// returned, as any later call is: the deleted downloader never runs, so no finish comes for it.
TEST_F(HttpDownloaderC, StartOvertakenByADeleteIsRefused) {
    auto url = Serve("f.bin", "0123456789");
    auto h = Downloader(url, Out("f.bin"), 0, 9);
    auto& gate = StartGate::Get();
    gate.Arm(h);
    TestHooks::SetBeforeStart(&StartGate::Hold);
    std::int32_t startResult = -1;
    std::thread starter([&] {
        StartDownload(h);
        startResult = VorexHttpDownloaderLastResult();
    });
    bool entered = gate.WaitEntered();
    if (entered)
        DeleteDownloader(h);
    gate.Release();
    starter.join();
    TestHooks::SetBeforeStart(nullptr);
    ASSERT_TRUE(entered);
    EXPECT_EQ(startResult, VXHD_BAD_HANDLE);

    // A later download runs to its end; the deleted one neither reported nor fetched anything.
    auto other = Downloader(url, Out("g.bin"), 0, 9);
    StartDownload(other);
    ASSERT_TRUE(WaitForFinish(other));
    EXPECT_TRUE(FinishesOf(h).empty());
    EXPECT_FALSE(std::filesystem::exists(Out("f.bin")));
}

// Handles run out rather than come round again: past the largest, nothing more is handed out.
TEST_F(HttpDownloaderC, HandlesRunOutInsteadOfComingRoundAgain) {
    struct Restore {
        std::int32_t downloader, prefix;
        ~Restore() {
            TestHooks::SetNextDownloaderHandle(downloader);
            TestHooks::SetNextPrefixHandle(prefix);
        }
    } restore{TestHooks::SetNextDownloaderHandle(INT32_MAX - 1), TestHooks::SetNextPrefixHandle(INT32_MAX)};
    auto url = m_server.Url("/f.bin");
    const char* urls[] = {url.c_str(), nullptr};
    std::vector<std::int32_t> handles;
    for (int i = 0; i < 3; ++i) {
        handles.push_back(GenerateDownloader(urls, 1, 1, 0, nullptr, nullptr));
        m_handles.push_back(handles.back());
    }
    EXPECT_EQ(handles, (std::vector<std::int32_t>{INT32_MAX - 1, INT32_MAX, 0}));
    EXPECT_EQ(VorexHttpDownloaderLastResult(), VXHD_INTERNAL);
    EXPECT_STRNE(GetLastErrorStr(), "");

    auto last = SetDownloadPathPrefix(Out("a").c_str());
    EXPECT_EQ(last, INT32_MAX);
    EXPECT_EQ(SetDownloadPathPrefix(Out("b").c_str()), -1);
    EXPECT_EQ(VorexHttpDownloaderLastResult(), VXHD_INTERNAL);
    RemoveDownloadPathPrefix(last);
}

// Ranges and clip sizes at the ends of int64: a range whose end cannot be passed (to + 1) is a bad argument, and
// clip sizes beyond every range only mean "as large as the range".
TEST_F(HttpDownloaderC, RangesAndClipSizesAtTheLimitsOfInt64) {
    auto url = Serve("f.bin", "0123456789");
    auto tooLong = Downloader(url, Out("a.bin"), 0, INT64_MAX);
    StartDownload(tooLong);
    auto refused = WaitForFinish(tooLong);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->success, 0);
    EXPECT_EQ(refused->errorBits, VXHD_ERROR_PARAMS);
    EXPECT_TRUE(m_server.Requests().empty());

    auto huge = Downloader(url, Out("b.bin"), 5, 9);
    SetThreadLimit(huge, 4);
    SetMinMaxClipSize(huge, INT64_MAX, INT64_MAX);
    StartDownload(huge);
    auto done = WaitForFinish(huge);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->success, 1);
    EXPECT_EQ(ReadFile(Out("b.bin")), "56789");
}

// Answers whose Content-Range ends at the largest offset: no offset past it can be formed, so they are bad
// answers (failed requests, up to the retry limit), never bytes placed by a wrapped sum.
struct HostileAnswer {
    const char* name;
    std::string answer;
};

void PrintTo(const HostileAnswer& c, std::ostream* os) {
    *os << c.name;
}

class HttpDownloaderHostile : public HttpDownloaderC, public ::testing::WithParamInterface<HostileAnswer> {};

TEST_P(HttpDownloaderHostile, AnswerEndingAtTheLargestOffsetIsABadAnswer) {
    ScriptedServer server(GetParam().answer);
    auto h = Downloader(server.Url("/f.bin"), Out("f.bin"), 0, 9);
    StartDownload(h);
    auto finish = WaitForFinish(h);
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->success, 0);
    EXPECT_EQ(finish->errorBits, VXHD_ERROR_NET);
    EXPECT_EQ(server.Answered(), 3); // the retry limit of one mirror
    EXPECT_FALSE(std::filesystem::exists(Out("f.bin")));
}

const std::string kLargestRange = "bytes 9223372036854775806-9223372036854775807/*";
const std::string kMultipartBody = "--B\r\nContent-Range: " + kLargestRange + "\r\n\r\nab\r\n--B--\r\n";

INSTANTIATE_TEST_SUITE_P(
    Answers, HttpDownloaderHostile,
    ::testing::Values(HostileAnswer{"SingleRange", "HTTP/1.1 206 Partial Content\r\nContent-Range: " + kLargestRange +
                                                       "\r\nContent-Length: 2\r\nConnection: close\r\n\r\nab"},
                      HostileAnswer{"MultipartPart",
                                    "HTTP/1.1 206 Partial Content\r\nContent-Type: multipart/byteranges; boundary=B\r\n"
                                    "Content-Length: " +
                                        std::to_string(kMultipartBody.size()) + "\r\nConnection: close\r\n\r\n" +
                                        kMultipartBody}),
    [](const auto& info) { return std::string(info.param.name); });

std::string Md5Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i)
        hex += "0123456789abcdef"[digest[i] >> 4], hex += "0123456789abcdef"[digest[i] & 15];
    return hex;
}

// Every file below `folder` (links as links) with the MD5 and size of its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        auto name = std::filesystem::relative(entry.path(), folder).string();
        files[name] = entry.is_symlink() ? "link to " + std::filesystem::read_symlink(entry.path()).string()
                      : entry.is_regular_file()
                          ? Md5Hex(ReadFile(entry.path())) + " " + std::to_string(entry.file_size())
                          : "folder";
    }
    return files;
}

// A link planted below the prefix that points out of it. The download neither writes through it nor places its
// file outside: a link at one of the download's own file names is not followed (it is replaced), and a folder
// that resolves, links included, outside the prefix makes the destination unsafe.
struct PlantedLink {
    const char* name;
    const char* link;               // below the prefix
    bool outside;                   // the link's target is below "<temp>/outside", else below the prefix
    const char* target;             // relative to that folder; "" for the folder itself
    std::vector<std::string> parts; // the destination below the prefix
    int threads;
    std::int32_t errorBits; // 0: success
    const char* landsAt;    // where the file ends up below the prefix, as a regular file; null: nowhere
};

void PrintTo(const PlantedLink& c, std::ostream* os) {
    *os << c.name;
}

class HttpDownloaderLinks : public HttpDownloaderC, public ::testing::WithParamInterface<PlantedLink> {};

TEST_P(HttpDownloaderLinks, NothingIsWrittenThroughALinkOutOfThePrefix) {
    const auto& c = GetParam();
    std::string bytes(3 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131) >> 7);
    auto url = Serve("f.bin", bytes);
    const std::filesystem::path outside = m_temp / "outside", pkg = m_temp / "out/pkg";
    std::filesystem::create_directories(outside);
    std::filesystem::create_directories(pkg / "real");
    WriteFile(outside / "victim.bin", std::string(5 << 20, 'v')); // longer than the range
    WriteFile(outside / "same.bin", bytes);                       // what the download would write
    auto link = pkg / c.link;
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink((c.outside ? outside : pkg) / c.target, link);
    const auto before = Snapshot(outside);

    auto prefix = SetDownloadPathPrefix(pkg.c_str());
    ASSERT_GT(prefix, 0);
    const char* urls[] = {url.c_str(), nullptr};
    auto h = GenerateDownloader(urls, 1, c.threads, 0, nullptr, nullptr);
    m_handles.push_back(h);
    std::vector<const char*> parts;
    for (const auto& part : c.parts)
        parts.push_back(part.c_str());
    auto md5 = Md5Hex(bytes);
    AddSplitInfo(h, parts.data(), static_cast<std::int32_t>(parts.size()), 0, bytes.size() - 1, md5.c_str(), 0, prefix);
    StartDownload(h);
    auto finish = WaitForFinish(h);
    RemoveDownloadPathPrefix(prefix);
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->success, c.errorBits == 0 ? 1 : 0);
    EXPECT_EQ(finish->errorBits, c.errorBits);
    EXPECT_EQ(Snapshot(outside), before);
    if (c.landsAt) {
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(pkg / c.landsAt)));
        EXPECT_TRUE(ReadFile(pkg / c.landsAt) == bytes);
    } else {
        EXPECT_TRUE(m_server.Requests().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, HttpDownloaderLinks,
    ::testing::Values(
        PlantedLink{"TempFile", "sub/f.bin.temp", true, "victim.bin", {"sub", "f.bin"}, 1, 0, "sub/f.bin"},
        PlantedLink{"ProgressRecordScratch",
                    "sub/f.bin_temp_progress_new.temp",
                    true,
                    "victim.bin",
                    {"sub", "f.bin"},
                    3,
                    0,
                    "sub/f.bin"},
        PlantedLink{"FinalFile", "sub/f.bin", true, "same.bin", {"sub", "f.bin"}, 1, 0, "sub/f.bin"},
        PlantedLink{"ParentFolder", "sub", true, "", {"sub", "f.bin"}, 1, VXHD_ERROR_PARAMS, nullptr},
        PlantedLink{"FolderAboveTheParent", "sub", true, "", {"sub", "deeper", "f.bin"}, 1, VXHD_ERROR_PARAMS, nullptr},
        PlantedLink{
            "FolderLinkLeadingNowhere", "sub", true, "missing", {"sub", "f.bin"}, 1, VXHD_ERROR_PARAMS, nullptr},
        PlantedLink{"FolderLinkThatStaysInside", "sub", false, "real", {"sub", "f.bin"}, 1, 0, "real/f.bin"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpDownloaderCText, EveryCodeAndErrorBitHasItsOwnText) {
    std::set<std::string> results;
    for (std::int32_t r = VXHD_OK; r < VXHD_RESULT_LAST; ++r) {
        const char* text = VorexHttpDownloaderResultText(r);
        ASSERT_NE(text, nullptr) << r;
        EXPECT_STRNE(text, "unknown") << r;
        results.insert(text);
    }
    EXPECT_EQ(results.size(), static_cast<std::size_t>(VXHD_RESULT_LAST));
    std::set<std::string> errors;
    for (std::int32_t bit = 1; bit < VXHD_ERROR_LAST; bit <<= 1) {
        const char* text = VorexHttpDownloaderErrorText(bit);
        ASSERT_NE(text, nullptr) << bit;
        EXPECT_STRNE(text, "unknown") << bit;
        errors.insert(text);
    }
    EXPECT_EQ(errors.size(), 10u);
    for (std::int32_t other : {-1, static_cast<std::int32_t>(VXHD_RESULT_LAST), 1000, INT32_MIN})
        EXPECT_STREQ(VorexHttpDownloaderResultText(other), "unknown") << other;
    for (std::int32_t other : {-1, 3, static_cast<std::int32_t>(VXHD_ERROR_LAST), INT32_MAX})
        EXPECT_STREQ(VorexHttpDownloaderErrorText(other), "unknown") << other;
}
