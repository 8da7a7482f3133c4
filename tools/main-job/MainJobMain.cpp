// vorex-main-job — the main job's harness: serves the sample release (control documents and patch archives from
// version 1 to 2, written by the release writer) from an in-process content server and runs the headless client
// against it through its entry behaviour (start-up, the resource update with each step, the version-2 game code
// verified and started, frames, quit). The sample subpackage's chunk files,
// which content delivered after install is fetched from, are served by a second content server over their build
// folder: the client downloads the required subpackage from it and fetches a bundle of an optional tag urgently. After
// the client's run, the sample panel opens in an engine of its own (SamplePanel.h).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/app/ClientRun.h"
#include "client/app/ClientUpdate.h"
#include "client/app/SamplePanel.h"
#include "client/app/cli/ClientArguments.h"
#include "tools/content-builder/BundleBuilder.h"
#include "tools/content-server/ContentServer.h"

namespace {

namespace fs = std::filesystem;

// For a run killed during the download: the downloader fetches the patch archive in ranges of 1 MiB on parallel
// connections; the server stalls the first two responses a quarter of the archive in (or, for an archive of one
// range, halfway), and the run is at its point once they hold the client and another range of the archive has
// been served whole. (Whether the bytes before the kill have reached the disk by then is the downloader's affair:
// the next run resumes or fetches again, and the served ranges it prints show which.)
std::function<bool()> MidDownload(Vorex::Tools::ContentServer& server, const fs::path& served) {
    const fs::path archive = served / "release/patches/1_2.zip";
    const std::string path = "/" + archive.lexically_relative(served).generic_string();
    std::error_code ec;
    const std::uint64_t size = fs::file_size(archive, ec);
    if (ec) {
        Vorex::Client::PrintLine("update: no patch archive at " + archive.string() + " to stall");
        return [] { return false; };
    }
    constexpr std::uint64_t kRange = 1024 * 1024;
    const bool ranged = size > 2 * kRange;
    server.AddFault({.kind = Vorex::Tools::ContentServerFault::Stall,
                     .path = path,
                     .afterBytes = ranged ? kRange / 4 : size / 2,
                     .times = ranged ? 2 : Vorex::Tools::FaultRule::kAlways});
    return [&server, path, ranged] {
        if (server.ActiveStalls() < (ranged ? 2u : 1u))
            return false;
        const auto requests = server.Requests();
        return std::any_of(requests.begin(), requests.end(), [&](const auto& r) {
            return r.path == path && (!ranged || (r.complete && r.status == 206));
        });
    };
}

} // namespace

int main(int argc, char** argv) {
    using namespace Vorex::Client;
    const ClientOptions options = ReadClientArguments(argc, argv, ClientProgram::MainJob);
    // Served where the package installed under the root by an earlier run expects its update server, if there is one.
    const std::string served = options.served.empty() ? VOREX_SAMPLE_SERVED : options.served;
    Vorex::Tools::ContentServerOptions serverOptions{served};
    serverOptions.port = InstalledReleasePort(options.package, options.root);
    auto server = std::make_unique<Vorex::Tools::ContentServer>(serverOptions);
    Vorex::Tools::ContentServer chunks(Vorex::Tools::ContentServerOptions{VOREX_SAMPLE_CHUNKS});
    // The server starts once the client runs, so that its lines come where the downloads begin.
    const int code = RunClient(options, [&]() -> std::optional<DownloadSource> {
        bool started = server->Start();
        if (!started && serverOptions.port != 0) {
            // Taken by now: another address makes another build, whose first run updates afresh.
            PrintLine("update: port " + std::to_string(serverOptions.port) +
                      " is taken; the package is installed anew");
            serverOptions.port = 0;
            server = std::make_unique<Vorex::Tools::ContentServer>(serverOptions);
            started = server->Start();
        }
        if (!started) {
            PrintLine("update: the content server could not start over " + served);
            return std::nullopt;
        }
        PrintLine("update: content server on " + server->BaseUrl() + " serving " + served);
        if (!chunks.Start()) {
            PrintLine(std::string("download: no subpackage chunk files served from ") + VOREX_SAMPLE_CHUNKS);
            return std::nullopt;
        }
        PrintLine("download: subpackage chunk files on " + chunks.BaseUrl() + " serving " + VOREX_SAMPLE_CHUNKS);
        DownloadSource source{server->BaseUrl(), {}, server->BaseUrl(), chunks.BaseUrl()};
        if (options.killAt == "Download")
            source.downloadKillPoint = MidDownload(*server, served);
        return source;
    });
    chunks.Stop();
    server->Stop();
    // The archives' requests, so that a run after a kill shows it fetched only what the killed run had not kept.
    for (const auto& request : server->Requests())
        if (request.path.ends_with(".zip"))
            PrintLine("update: served " + request.path + " range '" + request.range + "', " +
                      std::to_string(request.bodyBytes) + " bytes");
    // The sample panel's bundle, written by the content builder into a temporary folder.
    std::error_code ec;
    const fs::path out = fs::temp_directory_path() / ("vorex-sample-panel-" + std::to_string(::getpid()));
    using Vorex::Tools::ContentBuilder::BundleBuilder;
    BundleBuilder::WriteFolder(BundleBuilder::Build(BundleBuilder::ReadBundleFolder(VOREX_SAMPLE_PANELS, "Android")),
                               out, false);
    PrintLine("panel: content builder wrote the sample panel bundle to " + out.string());
    const int panel = RunSamplePanel((out / "samplepanel").string());
    fs::remove_all(out, ec);
    return code != 0 ? code : panel;
}
