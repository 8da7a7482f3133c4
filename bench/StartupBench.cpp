// Start to StartGame with nothing to update, in one run: the engine made on the sample package, the entry
// behaviour's whole start-up (the framework, the asset manager in bundle mode, the patch screen from its bundle,
// the release check against the in-process content server that finds the client already at version 2, the signed
// code verified, deciphered and loaded from memory, StartGame), against the bare minimum a start must do: the
// engine made and the same game module opened from a plain file with `dlopen` and its entry found. The peer checks
// nothing, starts no framework and asks no server, so the ratio is the price of the whole start-up. Set-up (the
// first run to version 2, copying the writable folder back before each of ours) and tear-down (quit, closing the
// package, the process-wide reset) stay outside the timed region. Rounds are paired (bench/PairedRuns.h).
//   StartupBench
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/PairedRuns.h"
#include "client/app/ClientRun.h"
#include "client/app/ClientUpdate.h"
#include "platform/codeload/CodeModuleAbi.h"
#include "platform/engine/Engine.h"
#include "platform/process/ProcessReset.h"
#include "platform/storage/BuiltinPackage.h"
#include "tools/content-server/ContentServer.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "StartupBench: %s\n", what);
        std::exit(1);
    }
}

Platform::EngineOptions Options(const std::string& package, const fs::path& root) {
    Platform::EngineOptions options;
    // Frames are stepped as fast as the work allows, each one frame time (1/60 s) on the engine's clock as on a
    // device, so a real-time wait of the start-up ends in the frame after it, as at 60 frames per second.
    options.manualClock = true;
    options.app.platform = Platform::RuntimePlatform::Android;
    options.app.dataPath = package;
    options.app.persistentDataPath = (root / "files").string();
    options.app.temporaryCachePath = (root / "cache").string();
    fs::create_directories(options.app.persistentDataPath);
    fs::create_directories(options.app.temporaryCachePath);
    return options;
}

// One start through the entry behaviour over `root`; the time from making the engine to StartGame.
double OurStart(const std::string& package, const fs::path& root) {
    double seconds = 0;
    {
        std::unique_ptr<Platform::Engine> engine;
        bool started = false;
        seconds = Vorex::Bench::SecondsOf([&] {
            engine = std::make_unique<Platform::Engine>(Options(package, root));
            Platform::BuiltinPackage::Open();
            started = Vorex::Client::StartThroughEntry(*engine, {}, true);
        });
        Check(started, "the entry did not reach StartGame");
        engine->Quit();
        Platform::BuiltinPackage::Close();
    }
    Check(Platform::ProcessReset::ResetAll().empty(), "a process-wide reset failed");
    return seconds;
}

// The engine made, the module opened from its file and its entry found.
double PeerStart(const std::string& package, const fs::path& root, const std::string& module) {
    void* handle = nullptr;
    void* entry = nullptr;
    double seconds = 0;
    {
        std::unique_ptr<Platform::Engine> engine;
        seconds = Vorex::Bench::SecondsOf([&] {
            engine = std::make_unique<Platform::Engine>(Options(package, root));
            handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
            entry = handle ? ::dlsym(handle, VX_CODE_ENTRY_NAME) : nullptr;
        });
        Check(entry != nullptr, "the peer found no entry");
        ::dlclose(handle);
        engine->Quit();
    }
    Check(Platform::ProcessReset::ResetAll().empty(), "a process-wide reset failed");
    return seconds;
}

} // namespace

int main() {
    const fs::path work = fs::temp_directory_path() / ("vorex-startup-bench-" + std::to_string(::getpid()));
    fs::remove_all(work);
    Vorex::Tools::ContentServer server(Vorex::Tools::ContentServerOptions{VOREX_SAMPLE_SERVED});
    Check(server.Start(), "the content server did not start");
    const std::string package = Vorex::Client::PackageForRelease(VOREX_SAMPLE_PACKAGE, work.string(), server.BaseUrl());
    // The first start updates to version 2; its writable folder is what every timed start begins from.
    OurStart(package, work / "primed");
    auto& pairs = Vorex::Bench::AllPairs()["start to StartGame, nothing to update"];
    for (int round = 0, rounds = Vorex::Bench::PairCount(15); round < rounds; ++round) {
        fs::remove_all(work / "run");
        fs::copy(work / "primed", work / "run", fs::copy_options::recursive);
        pairs.AddOurs(OurStart(package, work / "run"));
        pairs.AddPeer(PeerStart(package, work / "peer", VOREX_SAMPLE_CODE_DIR "/v2/Codes.so"));
    }
    pairs.Print("start to StartGame, nothing to update", "ours (entry, update check, signed code from memory)",
                "peer (engine + dlopen from a file)");
    std::printf("  goal: ratio within 10x: %s\n",
                pairs.Ratio(Vorex::Bench::Pairs::Figure::Time).median <= 10 ? "met" : "MISSED");
    server.Stop();
    fs::remove_all(work);
    return 0;
}
