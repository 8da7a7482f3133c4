// Report throughput: records per second from 4 reporting threads through the write thread (encrypted record
// files of 5) and the upload thread (groups of 500) to a local log endpoint, a minimal HTTP server on 127.0.0.1
// that answers every post with 200. Prints one plain line at the end.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/PairedRuns.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/report/ReportManager.h"
#include "framework/core/report/ReportUtil.h"
#include "platform/engine/Application.h"

namespace {

// Measures the report pipeline end to end, from the first call on a reporting thread until a
// loopback server has counted the last record. The server runs on its own thread for the whole
// benchmark, and its running total is the only signal of completion. An iteration builds a new
// manager, reports from several threads at once and polls that total until it has grown by the
// expected number. The settings are saved once beforehand, and the files live in a temporary
// folder removed at the end.
constexpr int kThreads = 4;
constexpr int kPerThread = 5000;
// 4 threads of 5,000 reports make 20,000 records an iteration.
constexpr long kTotal = long(kThreads) * kPerThread;
constexpr int kGroupSize = 500;

// Reads each request whole, counts the records of the group ("id" members) and answers 200.
class MinimalLogEndpoint {
public:
    // The port is left at 0, so the system picks a free one and getsockname reads it back for the
    // client settings. The thread starts last, once the socket is listening.
    MinimalLogEndpoint() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~MinimalLogEndpoint() {
        // The flag is set before the socket is shut down. The shutdown wakes a blocked accept,
        // which fails, and the loop then sees the flag and ends, so the join can return.
        m_stop.store(true);
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    int Port() const { return m_port; }
    long Records() const { return m_records.load(); }

private:
    // Handles one connection at a time, start to finish, so requests are read and counted strictly
    // in turn.
    void Serve() {
        while (!m_stop.load()) {
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0)
                continue;
            std::string request;
            char buffer[65536];
            // Stays npos until the blank line that ends the headers has arrived; up to then the
            // full length of the request is unknown.
            std::size_t need = std::string::npos;
            while (need == std::string::npos || request.size() < need) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
                const auto end = request.find("\r\n\r\n");
                if (need == std::string::npos && end != std::string::npos) {
                    const auto at = request.find("Content-Length: ");
                    // Full length is the headers, their 4 closing bytes and the body. Headers
                    // ending at offset 120 with a body of 300 bytes give 424. The 16 skips the
                    // header name, its colon and the space; without that header the request ends
                    // at the blank line.
                    need = end + 4 + (at == std::string::npos ? 0 : std::stoul(request.substr(at + 16)));
                }
            }
            long count = 0;
            for (auto at = request.find("{\"id\":"); at != std::string::npos; at = request.find("{\"id\":", at + 1))
                ++count;
            // The size sent leaves out the terminating zero byte. MSG_NOSIGNAL turns a connection
            // the client has already closed into an error return, where a SIGPIPE would end the
            // process.
            static constexpr char kReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            ::send(client, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
            ::close(client);
            m_records.fetch_add(count);
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_records{0};
    std::thread m_thread;
};

void BM_ReportThroughput(benchmark::State& state) {
    using namespace Vorex::Core;
    // mkdtemp replaces the six X characters in place, so the string holds the real folder name
    // afterwards.
    std::string folder = (std::filesystem::temp_directory_path() / "vorex-report-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    Platform::ApplicationConfig app;
    app.persistentDataPath = folder + "/persistent";
    Platform::Application::Configure(app);
    FileSystem::OuterPackage::Init();

    MinimalLogEndpoint endpoint;
    ReportSystem::VorexReportConf conf;
    conf.enable = true;
    conf.encryptData = true;
    conf.encryptKey = "0123456789abcdef0123456789ABCDEF";
    conf.encryptVector = "A1b2C3d4E5f6G7h8";
    conf.uploadSize = kGroupSize;
    conf.uploadInterval = 1;
    conf.endPoint = "localhost:" + std::to_string(endpoint.Port());
    conf.projectName = "bench";
    // The managers below are given only their options, so these settings have to be saved before
    // the first one is built.
    ReportSystem::ReportUtil::SaveConf(conf);

    std::vector<double> times;
    long base = 0;
    for (auto _ : state) {
        ReportSystem::ReportManagerOptions options;
        options.intervalUnit = std::chrono::milliseconds(0); // measure the pipeline, not the pacing
        options.retryDelay = std::chrono::milliseconds(10);
        options.registerQuit = false;
        ReportSystem::ReportManager manager(std::move(options));
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&manager] {
                for (int i = 0; i < kPerThread; ++i)
                    manager.Report("bench", "default", "a short report line of a typical length");
            });
        // Joining ends the use of the manager by the threads, which hold it by reference. The
        // clock keeps running, as records may still be on their way.
        for (auto& thread : threads)
            thread.join();
        // A lost record ends the wait after 120 seconds with an error instead of hanging the run.
        const auto deadline = start + std::chrono::seconds(120);
        // The server's total is never reset, so the target moves: the first iteration waits for
        // 20,000, the second for 40,000 if exactly that many arrived before. Polling adds about a
        // millisecond to the time.
        while (endpoint.Records() < base + kTotal && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (endpoint.Records() < base + kTotal) {
            state.SkipWithError("not every record arrived");
            break;
        }
        base = endpoint.Records();
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    // Must come before the times are moved away below. After an early failure the list may be
    // empty, and then no rate is given.
    if (!times.empty())
        state.counters["records/s"] = kTotal / Vorex::Bench::SpreadOf(times).median;
    Vorex::Bench::Record("report", std::move(times));
    FileSystem::OuterPackage::ResetForTests();
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_ReportThroughput)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Vorex::Bench::RunRounds(1); // one figure, no peer: the median of the iterations
    benchmark::Shutdown();
    if (const auto seconds = Vorex::Bench::MedianSeconds("report"))
        std::printf("report throughput: %.0f records/s (%d threads, %ld records, encrypted files of 5, groups of %d)\n",
                    kTotal / *seconds, kThreads, kTotal, kGroupSize);
    return 0;
}
