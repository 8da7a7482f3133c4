// Walking a chain of control documents (each names the next version) from the in-process content server, as the
// update's request step does, against `curl` fetching the same addresses one after another in one process (its
// strongest ordinary form: one kept-alive connection). Paired rounds (bench/PairedRuns.h). Ours parses and checks
// every document and follows its target; curl only writes the bodies to /dev/null. Both use the same server.
//
//   HotfixChainBench [documents]    default 20
//   VOREX_BENCH_PAIRS=N             rounds (default 10)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/PairedRuns.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/hotfix/request/ControlDataRequester.h"
#include "framework/hotfix/version/HotfixReleaseFormat.h"
#include "framework/http/service/HttpDownloadService.h"
#include "platform/engine/Engine.h"
#include "tools/content-server/ContentServer.h"

namespace fs = std::filesystem;
using namespace Vorex::Framework::Hotfix;

namespace {

std::string Version(int i) {
    return "1.0." + std::to_string(i);
}

// Documents 0 .. n-1 under root/res; each but the last names the next one's version (a store offer, no archive).
void WriteChain(const fs::path& root, int n) {
    for (int i = 0; i < n; ++i) {
        const fs::path path = root / "res" / ControlDocumentPath("ch", Version(i));
        fs::create_directories(path.parent_path());
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const std::string body = i + 1 < n
                                     ? R"({"Channel":"ch","AppRecommendPatchConfigData":{"Type":4,"TargetVersion":")" +
                                           Version(i + 1) + R"(","AppStoreUrl":""}})"
                                     : R"({"Channel":"ch"})";
        std::fwrite(body.data(), 1, body.size(), f);
        std::fclose(f);
    }
}

double Walk(Platform::Engine& engine, const std::string& base, int n) {
    HotfixLocalConfig config;
    config.serverUrls = {base};
    config.channelId = "ch";
    const auto start = std::chrono::steady_clock::now();
    std::string version = Version(0);
    int fetched = 0;
    while (!version.empty()) {
        bool done = false;
        std::string next;
        ControlDataRequester requester(
            config.serverUrls, config, version,
            [&](const HFControlData* data, DateTime, HotfixError error, const std::string& message) {
                if (!data || error != HotfixError::Null)
                    throw std::runtime_error("document " + version + ": " + message);
                next = data->AppRecommendPatchConfigData.TargetVersion;
                done = true;
            },
            "?bench");
        requester.Fetch();
        while (!done)
            engine.RunFrames(1, 0.001f);
        ++fetched;
        version = next;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (fetched != n)
        throw std::runtime_error("the walk fetched " + std::to_string(fetched) + " documents");
    return seconds;
}

double Curl(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("curl failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 20;
    const fs::path work = fs::temp_directory_path() / ("vorex-chain-bench-" + std::to_string(::getpid()));
    WriteChain(work, n);
    Vorex::Tools::ContentServer server(Vorex::Tools::ContentServerOptions{.root = work.string()});
    if (!server.Start())
        return 1;
    Platform::EngineOptions options;
    options.app.persistentDataPath = (work / "persistent").string();
    options.app.temporaryCachePath = (work / "cache").string();
    Platform::Engine engine(options);
    (void)Vorex::Core::VorexCore::Instance();
    Vorex::Framework::Http::HttpDownloadService::Regist(); // the web requests go through the HTTP service
    const std::string base = server.BaseUrl() + "/res";
    std::string command = "curl -sf";
    for (int i = 0; i < n; ++i)
        command += " -o /dev/null '" + base + "/" + ControlDocumentPath("ch", Version(i)) + "?bench'";
    Vorex::Bench::Pairs pairs;
    const int rounds = Vorex::Bench::PairCount(10);
    for (int r = 0; r < rounds; ++r) {
        pairs.AddOurs(Walk(engine, base, n));
        pairs.AddPeer(Curl(command));
    }
    pairs.Print(std::to_string(n) + " control documents from the in-process content server on loopback",
                "chain walk (ControlDataRequester, parsed and checked)", "curl, one process, one after another");
    server.Stop();
    fs::remove_all(work);
    return 0;
}
