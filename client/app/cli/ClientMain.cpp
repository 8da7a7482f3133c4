// vorex-client — the headless client program: the engine, the shell's start-up and frames. With --server it
// downloads the files of --content (the folder that server serves) from it through the HTTP download service.
#include <optional>
#include <string>

#include "client/app/ClientRun.h"
#include "client/app/cli/ClientArguments.h"

int main(int argc, char** argv) {
    using namespace Vorex::Client;
    const ClientOptions options = ReadClientArguments(argc, argv, ClientProgram::Client);
    DownloadSourceFunc downloads;
    if (!options.server.empty()) {
        downloads = [&options]() -> std::optional<DownloadSource> {
            PrintLine("download: content server on " + options.server + ", files listed from " + options.content);
            return DownloadSource{options.server, ListContentFiles(options.content)};
        };
    }
    return RunClient(options, downloads);
}
