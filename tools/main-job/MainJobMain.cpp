// vorex-main-job — the main job's harness: serves the sample release folder (control documents and patch archives
// from version 1 to 2, written by the release writer, and the subpackage's chunk files) from an in-process content
// server and runs the product client's road against it (ClientRun.h: start-up, the resource update with each step,
// the version-2 game code verified and started, the required subpackage, frames, quit). Only the release folder is
// served: the signing key and the build's other files are not under it. After a client run that ended well, the
// sample panel opens in an engine of its own (SamplePanel.h); a failed run ends the job there.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/app/ClientRun.h"
#include "client/app/SamplePanel.h"
#include "client/app/cli/ClientArguments.h"
#include "tools/content-builder/BundleBuilder.h"
#include "tools/content-server/ContentServer.h"
#include "tools/main-job/CollectionServer.h"

namespace {

namespace fs = std::filesystem;

// For a run killed during the download: the downloader fetches the patch archive in ranges of 1 MiB on parallel
// connections; the server stalls the first two responses a quarter of the archive in (or, for an archive of one
// range, halfway), and the run is at its point once they hold the client and another range of the archive has
// been served whole. (Whether the bytes before the kill have reached the disk by then is the downloader's affair:
// the next run resumes or fetches again, and the served ranges it prints show which.)
std::function<bool()> MidDownload(Vorex::Tools::ContentServer& server, const fs::path& served) {
    const fs::path archive = served / "patches/1_2.zip";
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

// The port the last run over `root` served at, so that a run after a kill is served where the killed one was; 0
// when none is remembered. Only a preference: a taken port gives another address, and the tree stays as it is.
fs::path PortFile(const std::string& root) {
    return fs::path(root) / "main-job-port";
}
int RememberedPort(const std::string& root) {
    std::ifstream in(PortFile(root));
    int port = 0;
    return in >> port && port > 0 && port < 65536 ? port : 0;
}
void RememberPort(const std::string& root, int port) {
    std::error_code ec;
    fs::create_directories(root, ec);
    std::ofstream(PortFile(root)) << port << "\n";
}

} // namespace

int main(int argc, char** argv) {
    using namespace Vorex::Client;
    ClientOptions options = ReadClientArguments(argc, argv, ClientProgram::MainJob);
    // A development run streams its profiler records to a collection server of the job's own, on loopback.
    std::optional<Vorex::Tools::CollectionServer> collection;
    if (options.development) {
        collection.emplace((fs::path(options.root) / "devops-frames.bin").string());
        if (collection->Start()) {
            options.collectionPort = collection->Port();
            PrintLine("devops: collection server on 127.0.0.1:" + std::to_string(collection->Port()) +
                      ", frames kept in " + collection->BytesFile());
        } else {
            PrintLine("devops: the collection server could not start");
            collection.reset();
        }
    }
    const std::string served = options.served.empty() ? VOREX_SAMPLE_RELEASE : options.served;
    Vorex::Tools::ContentServerOptions serverOptions{served};
    serverOptions.port = RememberedPort(options.root);
    auto server = std::make_unique<Vorex::Tools::ContentServer>(serverOptions);
    // The server starts once the client runs, so that its lines come where the downloads begin.
    const int code = RunClient(options, [&]() -> std::optional<DownloadSource> {
        bool started = server->Start();
        if (!started && serverOptions.port != 0) {
            PrintLine("update: port " + std::to_string(serverOptions.port) + " is taken; serving on another");
            serverOptions.port = 0;
            server = std::make_unique<Vorex::Tools::ContentServer>(serverOptions);
            started = server->Start();
        }
        if (!started) {
            PrintLine("update: the content server could not start over " + served);
            return std::nullopt;
        }
        RememberPort(options.root, server->Port());
        PrintLine("update: content server on " + server->BaseUrl() + " serving the release folder " + served);
        DownloadSource source = ReleaseAt(server->BaseUrl());
        if (options.killAt == "Download")
            source.downloadKillPoint = MidDownload(*server, served);
        return source;
    });
    server->Stop();
    if (collection) {
        collection->Stop();
        PrintLine(collection->CountsLine());
    }
    // The archives' requests, so that a run after a kill shows it fetched only what the killed run had not kept.
    for (const auto& request : server->Requests())
        if (request.path.ends_with(".zip"))
            PrintLine("update: served " + request.path + " range '" + request.range + "', " +
                      std::to_string(request.bodyBytes) + " bytes");
    // A failed update ends the job with its verdict: the panel would only run on past it.
    if (code != 0)
        return code;
    // The sample panel's bundle, written by the content builder into a temporary folder.
    std::error_code ec;
    const fs::path out = fs::temp_directory_path() / ("vorex-sample-panel-" + std::to_string(::getpid()));
    using Vorex::Tools::ContentBuilder::BundleBuilder;
    BundleBuilder::WriteFolder(BundleBuilder::Build(BundleBuilder::ReadBundleFolder(VOREX_SAMPLE_PANELS, "Android")),
                               out, false);
    PrintLine("panel: content builder wrote the sample panel bundle to " + out.string());
    const int panel = RunSamplePanel((out / "samplepanel").string());
    fs::remove_all(out, ec);
    return panel;
}
