// vorex-main-job — the main job's harness: serves the sample release folder (control documents and patch archives
// from version 1 to 2, written by the release writer, and the subpackage's chunk files) from an in-process content
// server and runs the product client's road against it (ClientRun.h: start-up, the resource update with each step,
// the version-2 game code verified and started, the required subpackage, frames, quit). Only the release folder is
// served: the signing key and the build's other files are not under it. After a client run that ended well, the
// sample panel opens in an engine of its own (SamplePanel.h); a failed run ends the job there.
// With --development the client run has the development setting on, and the job also runs a loopback collection
// server (CollectionServer.h) and a devops service for the client's profiler (DevopsSample.h), keeps the frames'
// bytes in the writable root's devops-frames.bin and prints their counts by type at the end; the job is also the
// local controller of the client's functional-test runner (TestController.h): it runs the sample module's cases
// over the runner's loopback command port and prints each step and the final counts.
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "client/app/ClientRun.h"
#include "client/app/SamplePanel.h"
#include "client/app/TimeOfDaySample.h"
#include "client/app/cli/ClientArguments.h"
#include "devops/core/DevopsCoreDefine.h"
#include "devops/test/SocketHelper.h"
#include "tools/content-builder/BundleBuilder.h"
#include "tools/content-builder/IndirectLightingWriter.h"
#include "tools/content-builder/ResourceEntries.h"
#include "tools/content-server/ContentServer.h"
#include "tools/main-job/CollectionServer.h"
#include "tools/main-job/TestController.h"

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

// A development run's devops service: a content server over a folder of the job's own that answers the profiler's
// two lookups (this build's project variables, naming the collection server's address, and a report id), and a
// copy of the built-in package whose devops configuration names that service. Empty when either fails.
std::string DevopsPackage(const Vorex::Client::ClientOptions& options,
                          std::unique_ptr<Vorex::Tools::ContentServer>& service) {
    using Devops::Core::DevopsCoreDefine;
    const fs::path folder = fs::path(options.root) / "devops-service";
    std::error_code ec;
    fs::remove_all(folder, ec);
    const fs::path vars = folder / (std::string(DevopsCoreDefine::ProjectVarPath).substr(1) + "main-job");
    const fs::path report = folder / std::string(DevopsCoreDefine::ReportIdPath).substr(1);
    fs::create_directories(vars.parent_path(), ec);
    fs::create_directories(report.parent_path(), ec);
    service = std::make_unique<Vorex::Tools::ContentServer>(Vorex::Tools::ContentServerOptions{folder.string()});
    if (!service->Start())
        return {};
    nlohmann::json models = nlohmann::json::array();
    const std::pair<const char*, std::string> values[] = {{DevopsCoreDefine::ServerIpVar, "127.0.0.1"},
                                                          {DevopsCoreDefine::DiskUploadUrlVar, service->BaseUrl()}};
    for (const auto& [name, value] : values)
        models.push_back({{"id", models.size()},
                          {"projectId", 1},
                          {"varOrder", models.size()},
                          {"varName", name},
                          {"varDesc", ""},
                          {"varType", 1},
                          {"varValue", value},
                          {"varDefault", ""},
                          {"varOpts", ""},
                          {"createTime", 0},
                          {"extra", true}});
    std::ofstream(vars)
        << nlohmann::json{{"code", 0}, {"message", "ok"}, {"data", {{"id", 1}, {"projectVarModels", models}}}}.dump();
    std::ofstream(report) << "1";
    const fs::path package = fs::path(options.root) / "devops-package.apk";
    fs::copy_file(options.package, package, fs::copy_options::overwrite_existing, ec);
    if (ec)
        return {};
    const auto entry = Vorex::Tools::ContentBuilder::ResourceEntries::JsonRecord(
        DevopsCoreDefine::ConfigResourcePath,
        {{"DevopsIpPort", service->BaseUrl()}, {"VersionId", "main-job"}, {"BuildTimestamp", "0"}});
    int error = 0;
    zip_t* zip = zip_open(package.c_str(), 0, &error);
    if (!zip)
        return {};
    zip_source_t* source = zip_source_buffer(zip, entry.bytes.data(), entry.bytes.size(), 0);
    if (!source || zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        zip_discard(zip);
        return {};
    }
    return zip_close(zip) == 0 ? package.string() : std::string();
}

// The day and night sample scene's indirect-lighting record (TimeOfDaySample.h), written by the content builder
// where the client run reads it: two lightmaps and two probe cubemaps a side, and a terrain grid on probe 1.
void WriteSampleIndirectLighting(const std::string& root) {
    Vorex::Tools::ContentBuilder::IndirectLightingSource source;
    source.dayColorLightmaps = {"DayColor0", "DayColor1"};
    source.dayDirLightmaps = {"DayDir0"};
    source.nightColorLightmaps = {"NightColor0", "NightColor1"};
    source.nightDirLightmaps = {"NightDir0", "NightDir1"};
    source.hdrDecodeValues = {{1, 1, 0, 0}, {1, 1, 0, 0}};
    source.dayCubemaps = {"DayCube0", "DayCube1"};
    source.nightCubemaps = {"NightCube0", "NightCube1"};
    source.offset = {-250, -250};
    source.sideLength = {10, 10};
    source.specCubeIndexes.assign(2500, 1);
    const fs::path path = fs::path(root) / Vorex::Client::kTimeOfDayRecord;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    Vorex::Tools::ContentBuilder::IndirectLightingWriter::WriteFile(source, path.string());
}

} // namespace

int main(int argc, char** argv) {
    using namespace Vorex::Client;
    ClientOptions options = ReadClientArguments(argc, argv, ClientProgram::MainJob);
    // A development run streams its profiler records to a collection server of the job's own, on loopback.
    std::optional<Vorex::Tools::CollectionServer> collection;
    std::unique_ptr<Vorex::Tools::ContentServer> devopsService;
    if (options.development) {
        collection.emplace((fs::path(options.root) / "devops-frames.bin").string());
        std::string package;
        if (collection->Start() && !(package = DevopsPackage(options, devopsService)).empty()) {
            options.collectionPort = collection->Port();
            options.package = package;
            PrintLine("devops: collection server on 127.0.0.1:" + std::to_string(collection->Port()) +
                      ", frames kept in " + collection->BytesFile() + "; devops service on " +
                      devopsService->BaseUrl());
        } else {
            PrintLine("devops: the collection server or the devops service could not start");
            collection.reset();
        }
    }
    // The runner's command server listens on a port the system picks; the controller asks the runner for it.
    std::optional<Vorex::Tools::TestController> controller;
    if (options.development) {
        options.testCommandPort = 0;
        controller.emplace(
            [] { return Devops::Test::SocketHelper::GetInstance().LocalPort(); },
            std::vector<std::string>{"SamplePassCase", "SampleFailStepCase", "SampleThrowCase", "SampleNeverEndCase"},
            3, (fs::path(options.root) / "test-results.jsonl").string());
        controller->Start();
    }
    WriteSampleIndirectLighting(options.root);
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
    if (controller)
        controller->Stop();
    server->Stop();
    if (devopsService)
        devopsService->Stop();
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
