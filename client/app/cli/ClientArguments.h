// client/app/cli/ClientArguments.h
//
// The command line of the two client programs, vorex-client (pointed at a server) and vorex-main-job (which serves
// the sample release itself). Every option is described by --help (standard output, exit 0), which also names the
// --kill-at steps and the writable root's default. A command line that cannot be run is refused before anything
// starts: one line "<program>: <what is wrong>" and the usage on standard error, exit 2. That covers an unknown
// option, a missing or malformed value, a --kill-at step that has no kill point, a file or folder that is not
// there, and a writable root that cannot be made or written (read-only, or under a file).
// Threads: called once, on the main thread, before the engine exists.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "client/app/ClientRun.h"

namespace Vorex::Client {

enum class ClientProgram { Client, MainJob };

// The program's name, as its messages start ("vorex-client", "vorex-main-job").
const char* ClientProgramName(ClientProgram program);

// The update steps --kill-at accepts: the ones that report progress, so that a kill point exists.
const std::vector<std::string>& KillAtSteps();

// The writable root used without --root.
std::string DefaultWritableRoot();

// The text --help prints.
std::string ClientUsage(ClientProgram program);

// The outcome of reading a command line: the options to run with, or the exit code and what to print.
struct ClientArguments {
    std::optional<ClientOptions> options;
    int exitCode = 0;
    std::string output; // for standard output (--help)
    std::string error;  // for standard error: the problem line and the usage
};

ClientArguments ParseClientArguments(const std::vector<std::string>& args, ClientProgram program);

// Reads argv; prints and exits for --help and for a command line that cannot be run.
ClientOptions ReadClientArguments(int argc, char** argv, ClientProgram program);

} // namespace Vorex::Client
