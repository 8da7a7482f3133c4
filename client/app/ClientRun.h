// client/app/ClientRun.h
//
// The headless client's run, shared by the product program (vorex-client) and the main job
// (vorex-main-job): creates the engine on a built-in package; with a release source the entry behaviour runs the
// whole start-up (the framework, the patch screen, the resource update, the verified game code), otherwise the
// shell's start-up starts the framework and content is downloaded through the HTTP download service; runs frames
// for a few seconds with a per-frame callback and a worker-thread result handed to the main thread, then quits,
// printing what happened in plain lines. Where the content comes from is the caller's: the main job serves it itself,
// the product is pointed at a server.
//
// Threads: everything here runs on the calling thread, which becomes the engine's main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Platform {
class Engine;
}

namespace Vorex::Client {

struct ClientOptions {
    double seconds = 3.0;
    // The built-in package; the sample package of the build by default.
    std::string package;
    // The folder under which the writable ("files") and temporary ("cache") folders are made.
    std::string root;
    // The folder that lists what the content server serves: the files to download, with their sizes and
    // CRC-32; the sample content by default.
    std::string content;
    // Base URL of a content server to download from (vorex-client's --server); empty: none.
    std::string server;
    // The folder the main job's content server serves (vorex-main-job's --served); empty: the build's samples.
    std::string served;
    bool verbose = false;
    // An update step ("Download", "Unzip", "Patch"): the run ends itself with SIGKILL once that step has made
    // progress (or, for the download, at the source's own point: see DownloadSource), so that a later run shows it
    // resumes from there.
    std::string killAt;
};

// One file to download, as the content folder lists it.
struct ContentFile {
    std::string relativePath;
    std::int64_t size = 0;
    std::int32_t crc32 = 0;
};

// Where the downloads come from: the server's base URL and the files to fetch from it; or, when `releaseUrl` is
// set, the release the resource update runs against instead (see ClientUpdate.h). `subpackageUrl`, when set,
// serves the subpackage chunk files (RunSubpackageSteps, AssetSteps.h).
struct DownloadSource {
    std::string baseUrl;
    std::vector<ContentFile> files;
    std::string releaseUrl{};
    std::string subpackageUrl{};
    // With --kill-at Download: true once the download is at the point to die (asked every frame of the download
    // step); unset: the step's first progress, as for the other steps.
    std::function<bool()> downloadKillPoint{};
};

// Asked once the framework runs, before the downloads; no value means no source could be had and the run
// fails.
using DownloadSourceFunc = std::function<std::optional<DownloadSource>()>;

// One line on standard output, flushed at once so that progress shows as it happens.
void PrintLine(const std::string& line);

// The non-empty files below `root`, by relative path in byte order, with their sizes and CRC-32.
std::vector<ContentFile> ListContentFiles(const std::string& root);

// Places the scene's entry object as a build does (Main with its start-up bar and canvas) and runs frames until the
// game's code has started (its delegates are installed): the framework, the patch screen, the update and the
// verified code on the way. False when the start-up does not get there: the code loading ended without the game
// (the code was refused), or its deadline passed. `killAt`: see
// ClientOptions, `downloadKillPoint`: see DownloadSource; `quiet` prints nothing.
bool StartThroughEntry(Platform::Engine& engine, const std::string& killAt = {}, bool quiet = false,
                       std::function<bool()> downloadKillPoint = {});

// The whole run; returns the process's exit code. Without `downloads` nothing is downloaded.
int RunClient(const ClientOptions& options, const DownloadSourceFunc& downloads);

} // namespace Vorex::Client
