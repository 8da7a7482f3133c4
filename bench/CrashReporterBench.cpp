// The crash reporter, in one run:
// - the main thread's cost of logging one error with the reporter hooked (it builds the 13-line report and hands
//   it to its worker) against the same Platform::Log::Error call with no reporter; the worker's writing happens
//   off the timed thread and is waited for outside the timed region;
// - reports per second through the worker's append and its POST to an in-process content server on 127.0.0.1,
//   against plain open/write/close of the same texts to a file. The peer does not post: the ratio is what the
//   HTTP round trip per report costs over the disk write both do.
// Every output is checked (every report in the file, requests received, file size). Rounds are paired
// (bench/PairedRuns.h); prints the ratios (ours / peer; above 1 means slower) with their spread.
//   CrashReporterBench
#include "bench/PairedRuns.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/crash/CrashReporter.h"
#include "platform/engine/CallStack.h"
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

// Ours: kErrors errors logged with the reporter hooked; the worker's writing is waited for after the timed region.
double LogHooked() {
    auto engine = FreshEngine();
    std::filesystem::remove_all(Folder() + "/Crashes");
    CrashReporter::Start();
    const double seconds = Vorex::Bench::SecondsOf([] {
        for (int i = 0; i < kErrors; ++i)
            Platform::Log::Error("a failure in the frame");
    });
    Check(CrashReporter::WaitIdle(), "the worker");
    std::ifstream file(CrashReporter::FileName());
    int reports = 0;
    for (std::string line; std::getline(file, line);)
        reports += line.rfind("msg=a failure in the frame", 0) == 0;
    Check(reports == kErrors, "the report file");
    Platform::ProcessReset::ResetAll();
    return seconds;
}

double LogPlain() {
    auto engine = FreshEngine();
    return Vorex::Bench::SecondsOf([] {
        for (int i = 0; i < kErrors; ++i)
            Platform::Log::Error("a failure in the frame");
    });
}

std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (int i = 0; i < kReports; ++i)
        texts.push_back(CrashReporter::BuildReport("failure " + std::to_string(i), "  at frame"));
    return texts;
}

double ReportsThroughReporter(Vorex::Tools::ContentServer& server, const std::vector<std::string>& texts,
                              std::size_t& posted) {
    auto engine = FreshEngine();
    CrashReporter::ExceptionUploadURL = server.Url("/crash");
    CrashReporter::Start();
    const double seconds = Vorex::Bench::SecondsOf([&] {
        for (const std::string& text : texts)
            CrashReporter::SaveCrash(CrashReporter::FileName(), text);
        Check(CrashReporter::WaitIdle(), "the worker");
    });
    posted += texts.size();
    Check(server.WaitForRequests(posted), "every report posted");
    Platform::ProcessReset::ResetAll();
    return seconds;
}

double ReportsWritten(const std::vector<std::string>& texts) {
    const std::string file = Folder() + "/plain.log";
    std::filesystem::remove(file);
    std::size_t bytes = 0;
    const double seconds = Vorex::Bench::SecondsOf([&] {
        for (const std::string& text : texts) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            Check(fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()), "write");
            ::close(fd);
            bytes += text.size();
        }
    });
    Check(std::filesystem::file_size(file) == bytes, "the plain file");
    return seconds;
}

} // namespace

int main() {
    using Vorex::Bench::Pairs;
    const int rounds = Vorex::Bench::PairCount(21);
    const std::string log = std::to_string(kErrors) + " main-thread errors logged, reporter hooked vs plain";
    auto& logPairs = Vorex::Bench::AllPairs()[log];
    std::vector<double> walks; // what the stated stack line costs by itself: the walk the hook must take
    for (int round = 0; round < rounds; ++round) {
        logPairs.AddOurs(LogHooked());
        logPairs.AddPeer(LogPlain());
        walks.push_back(Vorex::Bench::SecondsOf([] {
            for (int i = 0; i < kErrors; ++i)
                benchmark::DoNotOptimize(Platform::CallStack::Capture(1));
        }));
    }
    logPairs.Print(log, "ours (hooked: frames taken, report queued)", "peer (Platform::Log::Error, no reporter)",
                   Pairs::Figure::Time, kErrors, "errors");
    const Vorex::Bench::Spread walk = Vorex::Bench::SpreadOf(walks);
    std::printf("  of which the stack walk alone (CallStack::Capture): %.1f ms (%.1f-%.1f) = %.2fx the peer\n",
                walk.median * 1e3, walk.min * 1e3, walk.max * 1e3, walk.median / logPairs.Peer().median);
    std::printf("  goal: ratio within 5x: %s\n", logPairs.Ratio(Pairs::Figure::Time).median <= 5 ? "met" : "MISSED");

    std::filesystem::create_directories(Folder() + "/www");
    Vorex::Tools::ContentServerOptions options;
    options.root = Folder() + "/www";
    Vorex::Tools::ContentServer server(options);
    Check(server.Start(), "the content server");
    server.AddPostHandler("/crash", [](const Vorex::Tools::HandlerRequest&) { return Vorex::Tools::HandlerReply{}; });
    const auto texts = Texts();
    std::size_t posted = 0;
    const std::string reports = std::to_string(kReports) + " reports appended and posted vs open/write/close";
    auto& reportPairs = Vorex::Bench::AllPairs()[reports];
    for (int round = 0; round < rounds; ++round) {
        reportPairs.AddOurs(ReportsThroughReporter(server, texts, posted));
        reportPairs.AddPeer(ReportsWritten(texts));
    }
    server.Stop();
    reportPairs.Print(reports, "ours (worker: append, POST to 127.0.0.1)", "peer (append only, no post)",
                      Pairs::Figure::Time, kReports, "reports");
    std::filesystem::remove_all(Folder());
    return 0;
}
