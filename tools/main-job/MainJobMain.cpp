// vorex-main-job — the main job's harness: serves the sample content from an in-process content server and
// runs the headless client against it (start-up, downloads with progress, frames, quit).
#include <optional>
#include <string>

#include "client/app/ClientRun.h"
#include "tools/content-server/ContentServer.h"

int main(int argc, char** argv) {
    using namespace Vorex::Client;
    const ClientOptions options = ParseClientOptions(argc, argv, "vorex-main-job", false);
    Vorex::Tools::ContentServer server(Vorex::Tools::ContentServerOptions{options.content});
    // The server starts once the client runs, so that its lines come where the downloads begin.
    const int code = RunClient(options, [&]() -> std::optional<DownloadSource> {
        if (!server.Start()) {
            PrintLine("download: the content server could not start over " + options.content);
            return std::nullopt;
        }
        PrintLine("download: content server on " + server.BaseUrl() + " serving " + options.content);
        return DownloadSource{server.BaseUrl(), ListContentFiles(options.content)};
    });
    server.Stop();
    return code;
}
