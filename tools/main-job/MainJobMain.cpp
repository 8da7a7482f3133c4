// vorex-main-job — the main job's harness: serves the sample release (control documents and patch archives from
// version 1 to 2, written by the release writer) from an in-process content server and runs the headless client
// against it through its entry behaviour (start-up, the resource update with each step, the version-2 game code
// verified and started, frames, quit). The sample subpackage's chunk files,
// which content delivered after install is fetched from, are served by a second content server over their build
// folder: the client downloads the required subpackage from it and fetches a bundle of an optional tag urgently. After
// the client's run, the sample panel opens in an engine of its own (SamplePanel.h).
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "client/app/ClientRun.h"
#include "client/app/ClientUpdate.h"
#include "client/app/SamplePanel.h"
#include "tools/content-builder/BundleBuilder.h"
#include "tools/content-server/ContentServer.h"

int main(int argc, char** argv) {
    using namespace Vorex::Client;
    const ClientOptions options = ParseClientOptions(argc, argv, "vorex-main-job", false);
    // Served where the package installed under the root by an earlier run expects its update server, if there is one.
    Vorex::Tools::ContentServerOptions serverOptions{VOREX_SAMPLE_SERVED};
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
            PrintLine(std::string("update: the content server could not start over ") + VOREX_SAMPLE_SERVED);
            return std::nullopt;
        }
        PrintLine("update: content server on " + server->BaseUrl() + " serving " + VOREX_SAMPLE_SERVED);
        if (!chunks.Start()) {
            PrintLine(std::string("download: no subpackage chunk files served from ") + VOREX_SAMPLE_CHUNKS);
            return std::nullopt;
        }
        PrintLine("download: subpackage chunk files on " + chunks.BaseUrl() + " serving " + VOREX_SAMPLE_CHUNKS);
        return DownloadSource{server->BaseUrl(), {}, server->BaseUrl(), chunks.BaseUrl()};
    });
    chunks.Stop();
    server->Stop();
    // The sample panel's bundle, written by the content builder into a temporary folder.
    namespace fs = std::filesystem;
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
