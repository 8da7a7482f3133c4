// vorex-client — the headless client program: the engine, the entry behaviour and frames. With --server it runs
// the whole update road against the release that server serves (vorex-content-server --root build/samples/release):
// the version check, download, unpack, patch, the signed code checked and started, the bundles, the required
// subpackage, frames.
#include <optional>
#include <string>

#include "client/app/ClientRun.h"
#include "client/app/cli/ClientArguments.h"

int main(int argc, char** argv) {
    using namespace Vorex::Client;
    const ClientOptions options = ReadClientArguments(argc, argv, ClientProgram::Client);
    DownloadSourceFunc downloads;
    if (!options.server.empty())
        downloads = [&options]() -> std::optional<DownloadSource> { return ReleaseAt(options.server); };
    return RunClient(options, downloads);
}
