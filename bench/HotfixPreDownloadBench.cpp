// The background pre-download at its speed limit: an archive fetched from the in-process content server by the
// pre-download manager with `preDownloadSpeedLimit` set, its measured rate against that limit (at or below 1, and
// near it, is the goal). Timed from Run() until the manager reports Finish; the archive is checked by the
// downloader (size and MD5). The limit is in KiB per second, as the local configuration gives it.
//
//   HotfixPreDownloadBench [MiB] [KiB/s]   default 4 MiB at 1024 KiB/s (the design's figure: 64 MiB; leave that
//                                          run, about a minute, to the lead)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "framework/core/crypto/MD5Util.h"
#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/predownload/HotFixPreDownload.h"
#include "framework/hotfix/service/HotfixService.h"
#include "framework/http/service/HttpDownloadService.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "tools/content-server/ContentServer.h"

namespace fs = std::filesystem;
using namespace Vorex::Framework::Hotfix;

int main(int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 4;
    const int limitKiB = argc > 2 ? std::atoi(argv[2]) : 1024;
    const fs::path work = fs::temp_directory_path() / ("vorex-predownload-bench-" + std::to_string(::getpid()));
    fs::create_directories(work / "res/p");
    std::vector<std::uint8_t> bytes(mib << 20);
    std::mt19937 random(3);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    std::ofstream(work / "res/p/2.zip", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    Vorex::Tools::ContentServer server(Vorex::Tools::ContentServerOptions{.root = work.string()});
    if (!server.Start())
        return 1;
    Platform::EngineOptions options;
    options.app.persistentDataPath = (work / "persistent").string();
    options.app.temporaryCachePath = (work / "cache").string();
    Platform::Engine engine(options);
    Vorex::Core::FileSystem::OuterPackage::Init();
    (void)Vorex::Core::VorexCore::Instance();
    Vorex::Framework::Http::HttpDownloadService::Regist();
    Vorex::Framework::DiskUtilsBridge::SetCheckAvailableSpaceBytes([] { return std::int64_t{1} << 40; });
    Platform::Application::SetInternetReachability(Platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    HotfixService::SetHasLaunchedGame(true);

    HFPatchConfigData entry;
    entry.Type = HotFixType::Recommend;
    entry.SourceVersion = "1";
    entry.TargetVersion = "2";
    entry.PatchPath = "p/2.zip";
    entry.PatchSize = static_cast<std::int64_t>(bytes.size());
    entry.PatchMd5 = Vorex::MD5Util::GetMD5FromBytes(bytes);
    HotfixLocalConfig config;
    config.preDownloadSpeedLimit = limitKiB;
    HotFixPreDownload& manager = HotFixPreDownload::Instance();
    manager.Init({entry}, config, {server.BaseUrl() + "/res"});
    const auto start = std::chrono::steady_clock::now();
    if (!manager.Run())
        return 1;
    // Frames of real time, so the manager's 3-second checks come as they would in the game.
    while (manager.State() != PreDownloadState::Finish && manager.State() != PreDownloadState::None &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(600))
        engine.RunFor(0.05);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool finished = manager.State() == PreDownloadState::Finish;
    const double rate = static_cast<double>(bytes.size()) / 1024.0 / seconds;
    std::printf("pre-download of %zu MiB at a limit of %d KiB/s: %s in %.2f s = %.0f KiB/s, rate / limit %.3f\n", mib,
                limitKiB, finished ? "finished" : "DID NOT FINISH", seconds, rate, rate / limitKiB);
    manager.StopDownload();
    server.Stop();
    fs::remove_all(work);
    return finished ? 0 : 1;
}
