// The crash reporter, in one run:
// - the main thread's cost of logging one error with the reporter hooked (it builds the 13-line report and hands
//   it to its worker) against the same Platform::Log::Error call with no reporter; the worker's writing happens
//   off the timed thread and is waited for outside the timed region;
// - reports per second through the worker's append and its POST to an in-process content server on 127.0.0.1,
//   against plain open/write/close of the same texts to a file. The peer does not post: the ratio is what the
//   HTTP round trip per report costs over the disk write both do.
// Every output is checked (file size, requests received). Prints the ratios (ours / peer; above 1 means slower).
//   CrashReporterBench
#include <benchmark/benchmark.h>

#include "bench/PairedRuns.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/crash/CrashReporter.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "tools/content-server/ContentServer.h"

namespace {

using Vorex::Shell::CrashReporter;

constexpr int kErrors = 200;
constexpr int kReports = 200;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "CrashReporterBench: %s gave a wrong result\n", what);
        std::exit(1);
    }
}

std::string Folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorex-crash-bench-XXXXXX").string();
        Check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
        return pattern;
    }();
    return folder;
}

std::unique_ptr<Platform::Engine> FreshEngine() {
    Platform::ProcessReset::ResetAll();
    Platform::EngineOptions options;
    options.app.persistentDataPath = Folder();
    return std::make_unique<Platform::Engine>(options);
}

void BM_LogError_Hooked(benchmark::State& s) {
    auto engine = FreshEngine();
    std::filesystem::remove_all(Folder() + "/Crashes");
    CrashReporter::Start();
    Vorex::Bench::Measure(s, "log-hooked", [&] {
        for (int i = 0; i < kErrors; ++i)
            Platform::Log::Error("a failure in the frame");
        return kErrors;
    });
    Check(CrashReporter::WaitIdle(), "the worker");
    Check(std::filesystem::file_size(CrashReporter::FileName()) > 0, "the report file");
    Platform::ProcessReset::ResetAll();
}

void BM_LogError_Plain(benchmark::State& s) {
    auto engine = FreshEngine();
    Vorex::Bench::Measure(s, "log-plain", [&] {
        for (int i = 0; i < kErrors; ++i)
            Platform::Log::Error("a failure in the frame");
        return kErrors;
    });
}

std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (int i = 0; i < kReports; ++i)
        texts.push_back(CrashReporter::BuildReport("failure " + std::to_string(i), "  at frame"));
    return texts;
}

void BM_Reports_Reporter(benchmark::State& s) {
    auto engine = FreshEngine();
    std::filesystem::create_directories(Folder() + "/www");
    Vorex::Tools::ContentServerOptions options;
    options.root = Folder() + "/www";
    Vorex::Tools::ContentServer server(options);
    Check(server.Start(), "the content server");
    server.AddPostHandler("/crash", [](const Vorex::Tools::HandlerRequest&) { return Vorex::Tools::HandlerReply{}; });
    CrashReporter::ExceptionUploadURL = server.Url("/crash");
    CrashReporter::Start();
    const auto texts = Texts();
    std::size_t rounds = 0;
    Vorex::Bench::Measure(s, "reports-reporter", [&] {
        for (const std::string& text : texts)
            CrashReporter::SaveCrash(CrashReporter::FileName(), text);
        Check(CrashReporter::WaitIdle(), "the worker");
        ++rounds;
        return texts.size();
    });
    Check(server.WaitForRequests(rounds * texts.size()), "every report posted");
    server.Stop();
    Platform::ProcessReset::ResetAll();
}

void BM_Reports_Write(benchmark::State& s) {
    const auto texts = Texts();
    const std::string file = Folder() + "/plain.log";
    std::filesystem::remove(file);
    std::size_t bytes = 0;
    Vorex::Bench::Measure(s, "reports-write", [&] {
        for (const std::string& text : texts) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            Check(fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()), "write");
            ::close(fd);
            bytes += text.size();
        }
        return texts.size();
    });
    Check(std::filesystem::file_size(file) == bytes, "the plain file");
}

#define CRASH_BENCH(fn, iterations)                                                                                    \
    BENCHMARK(fn)->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMicrosecond)
CRASH_BENCH(BM_LogError_Hooked, 20);
CRASH_BENCH(BM_LogError_Plain, 20);
CRASH_BENCH(BM_Reports_Reporter, 5);
CRASH_BENCH(BM_Reports_Write, 5);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Vorex::Bench::RunRounds();
    benchmark::Shutdown();
    const std::pair<const char*, const char*> pairs[] = {{"log-hooked", "log-plain"},
                                                         {"reports-reporter", "reports-write"}};
    for (const auto& [ours, peer] : pairs) {
        auto a = Vorex::Bench::MedianSeconds(ours);
        auto b = Vorex::Bench::MedianSeconds(peer);
        if (a && b)
            std::printf("%s %.1f us vs %s %.1f us: ratio %.2f\n", ours, *a * 1e6, peer, *b * 1e6, *a / *b);
    }
    if (auto r = Vorex::Bench::MedianSeconds("reports-reporter"))
        std::printf("reports per second through append and post: %.0f\n", kReports / *r);
    std::filesystem::remove_all(Folder());
    return 0;
}
