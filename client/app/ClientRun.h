// client/app/ClientRun.h
//
// The headless client's run, shared by the product program (vorex-client) and the main job
// (vorex-main-job): creates the engine on a built-in package; with a release source the entry behaviour runs the
// whole start-up (the framework, the patch screen, the resource update with its questions answered by a policy,
// the verified game code), otherwise the shell's start-up starts the framework alone; then the asset steps, the
// required subpackage, and frames for a few seconds with a per-frame callback and a worker-thread result handed to
// the main thread; then it quits. It prints what happens in plain lines (a long update step with its progress, see
// Progress.h) and ends with one verdict line: the version reached and whether the code was verified and started,
// or the step, the cause and what to do. Where the release comes from is the caller's: the main job serves it
// itself, the product is pointed at a server.
//
// Threads: everything here runs on the calling thread, which becomes the engine's main thread.
#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "client/app/UpdateAnswers.h"

namespace Platform {
class Engine;
}

namespace Vorex::Client {

struct ClientOptions {
    double seconds = 3.0;
    // The built-in package; the sample package of the build by default.
    std::string package;
    // The folder under which the writable ("files") and temporary ("cache") folders are made; the build's run/
    // folder by default.
    std::string root;
    // Base URL of a content server over a release folder (vorex-client's --server); empty: none, nothing is
    // updated.
    std::string server;
    // The release folder the main job's content server serves (vorex-main-job's --served); empty: the build's
    // sample release.
    std::string served;
    bool verbose = false;
    // --development: Vorex::Core::DevelopmentSetting is on for the run (developer-facing features); off otherwise.
    bool development = false;
    // The loopback port of a collection server the development run streams its profiler records to (the main job
    // starts one with --development); 0: none.
    int collectionPort = 0;
    // The loopback port of the development run's test command server (0: one the system picks).
    int testCommandPort = 5020;
    // vorex-client --verify: no update and no game; every installed file is checked against its catalogue and what
    // fails is repaired (from `server`), with a summary line (InstalledVerify.h).
    bool verify = false;
    // An update step ("Download", "Unzip", "Patch"): the run ends itself with SIGKILL once that step has made
    // progress (or, for the download, at the source's own point: see DownloadSource), so that a later run shows it
    // resumes from there.
    std::string killAt;
    // How the update's questions are answered (retries, back-off, the wait for disk space).
    AnswerPolicy policy;
    // --standalone-world: after the update road and the asset steps, the sample world runs through its stand-alone
    // driver (WorldSample.h) for `seconds` of frames instead of the samples.
    bool standaloneWorld = false;
};

// Where the downloads come from: the server's base URL; with `releaseUrl` the release the resource update runs
// against (the base URL of a server over a release folder). `subpackageUrl`, when set, serves the subpackage chunk
// files (RunSubpackageSteps, AssetSteps.h).
struct DownloadSource {
    std::string baseUrl;
    std::string releaseUrl{};
    std::string subpackageUrl{};
    // With --kill-at Download: true once the download is at the point to die (asked every frame of the download
    // step); unset: the step's first progress, as for the other steps.
    std::function<bool()> downloadKillPoint{};
};

// The release served at `baseUrl`: a content server over a release folder, with the subpackage's chunk files under
// its subpackage/ folder (as the sample release is written).
DownloadSource ReleaseAt(const std::string& baseUrl);

// Asked once the framework runs, before the downloads; no value means no source could be had and the run
// fails.
using DownloadSourceFunc = std::function<std::optional<DownloadSource>()>;

// One line on standard output, flushed at once so that progress shows as it happens.
void PrintLine(const std::string& line);

// The delta of each next frame, so that game time follows the clock the run uses: on the wall clock the time since
// the previous frame (at most a tenth of a second, as a hitch would be clamped), on the manual clock 1/60 s.
class FrameClock {
public:
    explicit FrameClock(const Platform::Engine& engine);
    float Next();

private:
    bool m_manual;
    std::chrono::steady_clock::time_point m_last;
};

// Why a start-up through the entry did not reach the game: the update step it stopped at, the cause and what to do.
struct UpdateFailure {
    std::string step;
    std::string cause;
    std::string advice;
};

struct EntryOptions {
    // See ClientOptions.
    std::string killAt;
    // Prints nothing but the answers to the update's questions.
    bool quiet = false;
    // See DownloadSource.
    std::function<bool()> downloadKillPoint;
    AnswerPolicy policy;
    // The release's address (the base URL its control documents and archives are under); empty: the package's.
    std::string releaseUrl;
};

struct EntryResult {
    // The game's code started (its delegates are installed).
    bool started = false;
    // The update downloaded something on the way.
    bool downloaded = false;
    // The update finished a patch that an earlier run left half applied.
    bool finishedEarlierPatch = false;
    // The version the update refused before committing it (its code did not prove genuine); empty when none.
    std::string refusedVersion;
    // Set when the update was given up (or the start-up's deadline passed); a refused code has none (the code
    // loading logs which file failed).
    std::optional<UpdateFailure> failure;
};

// Places the scene's entry object as a build does (Main with its start-up bar and canvas) and runs frames until the
// game's code has started: the framework, the patch screen, the update (its questions answered by the options'
// policy) and the verified code on the way. Ends early when the update is given up or the code loading ended
// without the game (the code was refused); at the latest at the start-up's deadline.
EntryResult StartThroughEntry(Platform::Engine& engine, const EntryOptions& options);
// The same, answering by the default policy; true when the game's code started.
bool StartThroughEntry(Platform::Engine& engine, const std::string& killAt = {}, bool quiet = false,
                       std::function<bool()> downloadKillPoint = {});

// The whole run; returns the process's exit code. Without `downloads` nothing is downloaded.
int RunClient(const ClientOptions& options, const DownloadSourceFunc& downloads);

} // namespace Vorex::Client
