// vorex-content-server: serves a folder over HTTP until SIGINT or SIGTERM.
//
// Prints the base URL ("http://127.0.0.1:PORT") as the only line on stdout once it accepts connections, so a
// script that asked for port 0 reads the chosen port from there. With --control, faults are switched over HTTP:
//   curl -d '' 'http://127.0.0.1:PORT/__control/fault?kind=drop&path=/a.bin&after=4096&times=1'
// (a POST needs a body, even an empty one: without Content-Length the HTTP layer answers 400).
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/content-server/ContentServer.h"

namespace {

// Goes to standard output for --help and to standard error through Usage, so the URL line is never
// mixed with an error text. The defaults quoted here repeat those of ContentServerOptions, and the
// two must change together.
constexpr const char* kUsage =
    "usage: vorex-content-server --root DIR [--port N] [--host ADDR] [--threads N] [--control]\n"
    "Serves the files below DIR over HTTP (ranges and multi-range requests too) until SIGINT or SIGTERM, and\n"
    "prints its base URL as the only line on standard output once it accepts connections.\n"
    "  --root DIR   the folder to serve, e.g. build/samples/release (the sample release)\n"
    "  --port N     port to listen on (default 0: the system chooses)\n"
    "  --host ADDR  address to bind (default 127.0.0.1)\n"
    "  --threads N  connections served at once (default 16)\n"
    "  --control    serve the fault control endpoints under /__control/:\n"
    "                 POST fault?kind=K&path=P[&prefix=1][&after=N][&status=N][&stall-ms=N][&bps=N][&times=N]\n"
    "                   K: drop corrupt stall status ignore-ranges first-range-only throttle; answers the id\n"
    "                 POST clear, POST release (stalls), GET log (method path range status bytes per line)\n"
    "               e.g. curl -d '' 'http://127.0.0.1:PORT/__control/fault?kind=status&status=503&path=/a.bin'\n";

// Returns the exit code instead of exiting, so main can end with `return Usage(...)`. A bad
// command line gives 2; a server that cannot start gives 1.
int Usage(const std::string& problem) {
    std::cerr << "vorex-content-server: " << problem << "\n" << kUsage;
    return 2;
}

// Accepts a decimal number from 0 to `max` and leaves `out` untouched on failure. "80x" fails
// because strtol stops at the x. Empty text needs its own test, since there strtol stops at the
// terminator just as after a good number. A number too big for long comes back as LONG_MAX and
// fails against the limits used here.
bool ParseCount(const std::string& text, long max, long& out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 0 || v > max)
        return false;
    out = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Vorex::Tools::ContentServerOptions options;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` onto the value, so the loop's own increment then steps past it. The next
        // argument is taken whatever it looks like: `--root --control` names a folder "--control".
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        const std::string* v = nullptr;
        long n = 0;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--control") {
            options.enableControl = true;
        } else if (a == "--root" || a == "--host" || a == "--port" || a == "--threads") {
            if (!(v = value()))
                return Usage(a + " needs a value");
            if (a == "--root")
                options.root = *v;
            else if (a == "--host")
                options.host = *v;
            else if (a == "--port") {
                if (!ParseCount(*v, 65535, n))
                    return Usage("--port takes 0 to 65535");
                options.port = static_cast<int>(n);
            } else {
                // Zero is refused here because ParseCount lets it through, as --port needs.
                if (!ParseCount(*v, 1024, n) || n == 0)
                    return Usage("--threads takes 1 to 1024");
                options.threads = static_cast<std::size_t>(n);
            }
        } else {
            return Usage("unknown argument " + a);
        }
    }
    if (options.root.empty())
        return Usage("--root is required");
    if (!std::filesystem::is_directory(options.root))
        return Usage("--root: no folder at " + options.root);

    // Blocked before the server's threads exist, so that only sigwait below receives them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads inherit the mask of the thread that creates them. A signal that comes before sigwait
    // stays pending and is picked up there, so an early Ctrl-C still ends through Stop.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Vorex::Tools::ContentServer server(options);
    if (!server.Start()) {
        std::cerr << "vorex-content-server: cannot serve " << options.root << " on " << options.host << ":"
                  << options.port << " (not a folder, or the address is taken)\n";
        return 1;
    }
    // The chosen port is known only after Start. The flush matters when stdout is a pipe: the line
    // would otherwise sit in the buffer while sigwait blocks.
    std::cout << server.BaseUrl() << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}
