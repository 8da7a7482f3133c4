// The native downloader through its binding against a real nginx on loopback: its multipart/byteranges answers,
// keep-alive and sendfile are what production servers send, which the in-process content server only imitates.
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iomanip>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "framework/http/downloader/NativeDownloadLibrary.h"
#include "framework/http/tests/DownloadTestSupport.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/WaitUntil.h"

extern char** environ;

using namespace Vorex::Testing;

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";

// Asks the kernel for a port that is free now; nginx binds it a moment later (a lost race is retried).
int FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool Accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}

// nginx in the foreground with everything of its own (config, pid, logs, temp paths) in one temporary folder,
// serving "<temp>/www". Every request is logged to "<temp>/access.log" as `<status> "<Range>" "<If-Range>"` (an
// absent header as "-"). A request with the query "slow=1" is sent at 256 KiB/s.
class Nginx {
public:
    // Empty when nginx started; otherwise why not.
    std::string Start() {
        std::filesystem::create_directories(temp / "www");
        std::string why;
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = FreeLoopbackPort();
            WriteConfig();
            why = Spawn();
            if (why.find("in use") == std::string::npos) // only a lost race for the port is worth another try
                return why;
        }
        return why;
    }

    // SIGTERM and wait; afterwards every log line is written.
    void Stop() {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        if (!Reaped(std::chrono::seconds(10))) {
            ::kill(-pid, SIGKILL); // its own process group: the workers go too
            ::waitpid(pid, nullptr, 0);
        }
        pid = 0;
    }

    ~Nginx() { Stop(); }

    std::string Url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port) + "/" + name; }
    std::string Serve(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        WriteFile(temp / ("www/" + name), bytes);
        return Url(name);
    }
    std::string Out(const std::string& name) const { return temp / ("out/" + name); }

    struct Logged {
        int status;
        std::string range;
        std::string ifRange;
    };
    std::vector<Logged> AccessLog() const {
        std::vector<Logged> lines;
        std::ifstream in(temp / "access.log");
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            Logged entry{};
            fields >> entry.status >> std::quoted(entry.range) >> std::quoted(entry.ifRange);
            lines.push_back(entry);
        }
        return lines;
    }

    TempFolder temp;
    int port = 0;

private:
    void WriteConfig() {
        std::string text = R"(daemon off;
worker_processes 2;
pid @/nginx.pid;
error_log @/error.log warn;
events { worker_connections 256; }
http {
    log_format ranges '$status "$http_range" "$http_if_range"';
    map $arg_slow $slow_rate { default 0; 1 262144; }
    access_log @/access.log ranges;
    client_body_temp_path @/body;
    proxy_temp_path @/proxy;
    fastcgi_temp_path @/fastcgi;
    uwsgi_temp_path @/uwsgi;
    scgi_temp_path @/scgi;
    sendfile on;
    max_ranges 1024;
    large_client_header_buffers 4 64k;
    keepalive_requests 100000;
    server {
        listen 127.0.0.1:#;
        root @/www;
        limit_rate $slow_rate;
    }
}
)";
        std::ofstream conf(temp / "nginx.conf");
        // As root the workers would otherwise drop to an account that cannot enter the private temp folder.
        if (::geteuid() == 0)
            conf << "user root;\n";
        for (char c : text)
            conf << (c == '@' ? temp.Path() : c == '#' ? std::to_string(port) : std::string(1, c));
    }

    std::string Spawn() {
        std::string conf = temp / "nginx.conf", prefix = temp.Path() + "/", errors = temp / "error.log";
        std::vector<std::string> args{kNginx, "-p", prefix, "-c", conf, "-e", errors};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        std::string output = temp / "stderr.log";
        posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        int rc = posix_spawn(&pid, kNginx, &files, &attr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attr);
        if (rc != 0) {
            pid = 0;
            return std::string("cannot run ") + kNginx + ": " + std::strerror(rc);
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Accepts(port))
                return {};
            if (Reaped(std::chrono::seconds(0))) { // exited: most likely the port was taken meanwhile
                pid = 0;
                return "nginx exited at start: " + ReadFile(output) + ReadFile(errors);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Stop();
        return "nginx did not listen within 10 s: " + ReadFile(errors);
    }

    bool Reaped(std::chrono::seconds wait) {
        auto deadline = std::chrono::steady_clock::now() + wait;
        do {
            if (::waitpid(pid, nullptr, WNOHANG) == pid)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    pid_t pid = 0;
};

class NginxIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access(kNginx, X_OK) != 0)
            GTEST_SKIP() << kNginx << " is missing: install nginx-light (scripts/setup does) to run this test";
        Vorex::Testing::FreshProcess();
        auto why = nginx.Start();
        ASSERT_TRUE(why.empty()) << why;
        std::filesystem::create_directories(nginx.temp / "out");
        Dl::NativeDownloadLibrary::SetTimeouts(5000, 20000);
    }
    void TearDown() override { nginx.Stop(); }

    Nginx nginx;
};

TEST_F(NginxIntegration, ManyRangesComeInFewMultiRangeRequestsAndEveryByteIsVerified) {
    constexpr std::int64_t kSize = 6 << 20;
    auto bytes = RandomBytes(kSize, 11);
    auto url = nginx.Serve("chunk.bin", bytes);
    // Edges first (first byte, last byte, two touching ranges), then ranges of 1 byte to 60 KiB with gaps.
    std::vector<std::pair<std::int64_t, std::int64_t>> spans{
        {0, 0}, {kSize - 1, kSize - 1}, {10, 4'105}, {4'106, 9'000}};
    std::int64_t from = 20'000;
    for (int i = 0; i < 96; ++i) {
        std::int64_t length = 1 + (i * 7'919) % (60 << 10);
        spans.emplace_back(from, from + length - 1);
        from += length + 1 + (i * 104'729) % 20'000;
    }
    ASSERT_LT(from, kSize - 1);
    std::vector<DownloadRun::Range> ranges;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        auto [a, b] = spans[i];
        auto part = Slice(bytes, a, b);
        // Both checksum kinds, and some ranges with both at once.
        ranges.push_back({nginx.Out("r" + std::to_string(i)), a, b, i % 2 == 0 ? Crc32Of(part) : 0,
                          i % 2 == 1 || i % 5 == 0 ? Md5Of(part) : ""});
        total += b - a + 1;
    }
    DownloadRun run({url}, ranges, 2);
    ASSERT_TRUE(run.Run());
    EXPECT_TRUE(run.Succeeded());
    EXPECT_EQ(run.downloader->Error(), 0);
    EXPECT_EQ(run.downloader->DownloadedSize(), total);
    for (const auto& r : ranges)
        ASSERT_EQ(ReadFileBytes(r.dest), Slice(bytes, r.from, r.to)) << r.dest << " " << r.from << "-" << r.to;

    nginx.Stop();
    auto log = nginx.AccessLog();
    ASSERT_FALSE(log.empty());
    EXPECT_LE(log.size(), ranges.size() / 10) << "ranges were not combined into multi-range requests";
    std::size_t asked = 0;
    for (const auto& entry : log) {
        EXPECT_EQ(entry.status, 206) << entry.range;
        EXPECT_NE(entry.range.find(','), std::string::npos) << entry.range;
        asked += static_cast<std::size_t>(std::count(entry.range.begin(), entry.range.end(), ',')) + 1;
    }
    EXPECT_GE(asked, ranges.size() - 1); // the two touching ranges may be asked as one
}

TEST_F(NginxIntegration, LargeFileArrivesInParallelPiecesCombinedAndVerified) {
    constexpr std::int64_t kSize = 24 << 20;
    auto bytes = RandomBytes(kSize, 12);
    auto url = nginx.Serve("big.bin", bytes);
    auto dest = nginx.Out("big.bin");
    DownloadRun run({url}, {{dest, 0, kSize - 1, Crc32Of(bytes), Md5Of(bytes)}}, 4);
    run.downloader->SetMinMaxClipSize(1 << 20, 4 << 20);
    ASSERT_TRUE(run.Run());
    EXPECT_TRUE(run.Succeeded());
    EXPECT_EQ(run.downloader->Error(), 0);
    EXPECT_TRUE(ReadFileBytes(dest) == bytes);
    for (const auto& entry : std::filesystem::directory_iterator(nginx.temp / "out"))
        EXPECT_EQ(entry.path().filename(), "big.bin"); // no piece or temporary file left

    nginx.Stop();
    auto log = nginx.AccessLog();
    EXPECT_GE(log.size(), 6u); // at most 4 MiB a request
    for (const auto& entry : log)
        EXPECT_EQ(entry.status, 206) << entry.range;
}

// nginx sends ETag and Last-Modified and honours If-Range. A download of a range without a checksum, aborted and
// then resumed after its file was replaced by another of the same size, names the version it holds, gets the
// whole new file and starts the range again instead of mixing the two versions.
TEST_F(NginxIntegration, RemoteFileReplacedBetweenRunsIsFetchedAgainWhole) {
    constexpr std::int64_t kSize = 2 << 20;
    auto old = RandomBytes(kSize, 13), fresh = RandomBytes(kSize, 14);
    nginx.Serve("f.bin", old);
    auto dest = nginx.Out("f.bin");
    {
        DownloadRun run({nginx.Url("f.bin?slow=1")}, {{dest, 0, kSize - 1}}, 1);
        run.downloader->StartDownLoad();
        ASSERT_TRUE(
            WaitUntil([&] { return Dl::HttpDownloader::CalcRealDownloadSize(dest, kSize) < kSize - (128 << 10); }));
        run.downloader->Abort();
        ASSERT_TRUE(run.Wait());
        EXPECT_FALSE(run.Succeeded());
    }
    Republish(nginx.temp / "www/f.bin", fresh);
    DownloadRun run({nginx.Url("f.bin")}, {{dest, 0, kSize - 1}}, 1);
    ASSERT_TRUE(run.Run());
    EXPECT_TRUE(run.Succeeded());
    EXPECT_TRUE(ReadFileBytes(dest) == fresh) << "the old and the new file mixed";
    for (const auto& entry : std::filesystem::directory_iterator(nginx.temp / "out"))
        EXPECT_EQ(entry.path().filename(), "f.bin");

    nginx.Stop();
    // Logged as each ends, which need not be the order they were sent in: nothing was held for the first, the
    // version the resume held was gone, and the range was then asked again of the new version.
    auto log = nginx.AccessLog();
    auto seen = [&](int status, bool named) {
        return std::any_of(log.begin(), log.end(),
                           [&](const auto& e) { return e.status == status && (e.ifRange != "-") == named; });
    };
    EXPECT_TRUE(seen(206, false));
    EXPECT_TRUE(seen(200, true));
    EXPECT_TRUE(seen(206, true));
}

} // namespace
