/*
 * Turns the command line of either program into a ClientOptions, or into a text and an exit code.
 * ParseClientArguments does the work and hands back its outcome without printing or exiting;
 * ReadClientArguments wraps it for main, prints the texts and ends the process when there are no
 * options to run with. The usage text and the checks draw on the same limits and step list, so
 * what is advertised and what is accepted agree. The parser does touch the disk: it looks up the
 * given paths and, as its last step, creates the writable root and tests it.
 */
#include "client/app/cli/ClientArguments.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Vorex::Client {
namespace {

namespace fs = std::filesystem;

// Bounds of the answers' policy options: beyond them a run would wait for minutes on end.
constexpr int kMaxRetries = 100;
constexpr double kMaxRetryWait = 600;
constexpr double kMaxDiskWait = 3600;

// A number of seconds: digits with an optional fraction, nothing after it, finite and not negative.
std::optional<double> ParseSeconds(const std::string& text) {
    // Narrower than strtod, which would also take signs, leading spaces, exponents, hex, "inf" and
    // "nan"; so "1e3" and "-1" are refused here.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    // strtod reports an overflow through errno but does not clear it on success, so an old value
    // would look like a failure.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // The end test catches what the character filter lets through: "1.2.3" stops at the second
    // point, and a lone "." converts nothing.
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

// A number as the usage shows it: 3, 0.5, 600.
std::string Figure(double value) {
    char text[32];
    // %g drops trailing zeros and keeps six significant digits, so 600.0 prints as 600, while a
    // limit of 1000000 would print as 1e+06.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A whole number from 0 to `max`: digits only.
std::optional<int> ParseCount(const std::string& text, int max) {
    // Nine digits at most, so the largest text, 999999999, still fits an int and stoi cannot
    // throw. Leading zeros count towards the length: "007" gives 7, but ten digits are refused
    // whatever their value.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::stoi(text);
    if (value > max)
        return std::nullopt;
    return value;
}

// Empty when `root` can hold the writable and temporary folders: made if missing, and a file can be written there.
std::string WritableRootProblem(const std::string& root) {
    // The error_code overloads keep file system failures from throwing. If exists itself fails it
    // yields false, and create_directories then reports the problem.
    std::error_code ec;
    if (fs::exists(root, ec) && !fs::is_directory(root, ec))
        return "the writable root " + root + " is not a folder";
    fs::create_directories(root, ec);
    // The error code is tested and not the return value, which is also false when the folder was
    // already there.
    if (ec)
        return "cannot make the writable root " + root + ": " + ec.message();
    // Opening a real file shows whether writing works, which the folder's existence does not. The
    // process id in the name keeps two runs that share a root off each other's probe.
    const fs::path probe = fs::path(root) / (".write-check-" + std::to_string(::getpid()));
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (!file)
        return "cannot write in the writable root " + root + ": " + std::strerror(errno);
    std::fclose(file);
    // A failed removal is ignored, since the write has already been proved.
    fs::remove(probe, ec);
    return {};
}

} // namespace

const char* ClientProgramName(ClientProgram program) {
    return program == ClientProgram::Client ? "vorex-client" : "vorex-main-job";
}

const std::vector<std::string>& KillAtSteps() {
    // Built on the first call and kept until the process ends, so callers may hold the reference.
    // Both the usage and the --kill-at check read this list, in this order.
    static const std::vector<std::string> steps{"Download", "Unzip", "Patch"};
    return steps;
}

std::string DefaultWritableRoot() {
    return VOREX_DEFAULT_ROOT;
}

std::string ClientUsage(ClientProgram program) {
    const bool client = program == ClientProgram::Client;
    // A default-constructed policy supplies the defaults shown further down, so they follow the
    // struct when it changes.
    const AnswerPolicy defaults;
    std::string steps;
    for (const auto& step : KillAtSteps())
        steps += (steps.empty() ? "" : ", ") + step;
    std::string text = std::string("usage: ") + ClientProgramName(program) + " [options]\n";
    text += client
                ? "The headless client: the engine, the start-up and frames; with --server it runs the whole update\n"
                  "road against the release that server serves (version check, download, unpack, patch, the signed\n"
                  "code checked and started, bundles, the required subpackage, frames).\n"
                : "The main job: serves the sample release from a content server of its own and runs the headless\n"
                  "client's whole update road against it (version check, download, unpack, patch, the signed code\n"
                  "checked and started, bundles, the required subpackage, frames), then the sample panel.\n";
    // The default of 3 seconds is written out in this text, unlike the policy defaults, so it has
    // to be edited by hand if the option's default changes.
    text += "  --seconds S        frames run for S seconds once started (default: 3; 0 or more, e.g. 0.5)\n"
            "  --package FILE     the built-in package (default: the build's sample package)\n"
            "  --root DIR         the writable tree: DIR/files (the writable package) and DIR/cache; made if\n"
            "                     missing (default: " +
            DefaultWritableRoot() + "); remove it to start over\n";
    // These program-specific entries mirror the conditions in ParseClientArguments; an option
    // moved from one program to the other needs both places changed.
    if (client)
        text += "  --server URL       base URL of a content server over a release folder (http://HOST:PORT)\n";
    else
        text += "  --served DIR       the release folder the main job's content server serves (default: the build's\n"
                "                     sample release)\n";
    if (client)
        text += "  --verify           check every installed file against its catalogue (size and checksum) and\n"
                "                     repair what fails from --server, then print a summary line; no update, no game\n";
    text += "  --kill-at STEP     end the run with SIGKILL, as a crash would, once the update step STEP has made\n"
            "                     progress, so that the next run shows it resumes; STEP is one of " +
            steps +
            "\n"
            "  --retries N        network errors retried before the update is given up, 0 to " +
            Figure(kMaxRetries) + " (default: " + Figure(defaults.networkRetries) +
            ")\n"
            "  --retry-wait S     seconds before the first retry, each further one waits twice as long, 0 to " +
            Figure(kMaxRetryWait) + "\n                     (default: " + Figure(defaults.retryWaitSeconds) +
            ")\n"
            "  --disk-wait S      seconds a full disk is waited for before the update is given up, 0 to " +
            Figure(kMaxDiskWait) + "\n                     (default: " + Figure(defaults.diskWaitSeconds) +
            ")\n"
            "  --development      the development setting on for the run (developer-facing features; the main\n"
            "                     job's profiler streams to a loopback collection server); off without it\n"
            "  --standalone-world after the update, the sample world through its stand-alone driver for the run's\n"
            "                     seconds (an orbit camera over a walking player) instead of the samples\n"
            "  --verbose          print the framework's information lines too (warnings and errors always show)\n"
            "  --help, -h         print this text\n";
    return text;
}

// Reads from left to right and stops at the first problem. A repeated option is checked each time
// and the last value stays.
ClientArguments ParseClientArguments(const std::vector<std::string>& args, ClientProgram program) {
    const bool client = program == ClientProgram::Client;
    const std::string name = ClientProgramName(program);
    ClientArguments result;
    // Every refusal goes through here, so each has exit code 2, no options, and the problem line
    // followed by the usage.
    const auto refuse = [&](const std::string& problem) {
        result.options.reset();
        result.exitCode = 2;
        result.error = name + ": " + problem + "\n" + ClientUsage(program);
        return result;
    };
    // Filled on the side and copied into the result only once everything has passed, so a caller
    // never sees half-read options.
    ClientOptions options;
    options.package = VOREX_SAMPLE_PACKAGE;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Answers at once, leaving the options empty and the exit code 0, before the writable root
        // is touched. Order matters: "--help --bogus" prints the usage, "--bogus --help" is
        // refused.
        if (arg == "--help" || arg == "-h") {
            result.output = ClientUsage(program);
            return result;
        }
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (arg == "--development") {
            options.development = true;
            continue;
        }
        if (arg == "--standalone-world") {
            options.standaloneWorld = true;
            continue;
        }
        if (client && arg == "--verify") {
            options.verify = true;
            continue;
        }
        // Decided before a value is looked for, so an unknown last argument is called unknown and
        // not short of a value. The last term admits only the program's own option: --server given
        // to the main job is unknown, and the branches below need not ask which program it is.
        const bool takesValue = arg == "--seconds" || arg == "--package" || arg == "--root" || arg == "--kill-at" ||
                                arg == "--retries" || arg == "--retry-wait" || arg == "--disk-wait" ||
                                (client ? arg == "--server" : arg == "--served");
        if (!takesValue)
            return refuse("unknown argument '" + arg + "'");
        if (i + 1 >= args.size())
            return refuse(arg + " needs a value");
        // Takes the next argument whatever it looks like, and the loop then skips it: "--root
        // --verbose" names a folder called "--verbose".
        const std::string& value = args[++i];
        std::error_code ec;
        if (arg == "--seconds") {
            const auto seconds = ParseSeconds(value);
            if (!seconds)
                return refuse("--seconds takes a number of seconds, 0 or more (e.g. 0.5), not '" + value + "'");
            options.seconds = *seconds;
        } else if (arg == "--package") {
            if (!fs::is_regular_file(value, ec))
                return refuse("--package: no built-in package file at " + value);
            options.package = value;
        } else if (arg == "--served") {
            if (!fs::is_directory(value, ec))
                return refuse("--served: no folder at " + value);
            options.served = value;
        } else if (arg == "--server") {
            if (!(value.starts_with("http://") || value.starts_with("https://")) || value.size() <= 8)
                return refuse("--server takes a base URL such as http://127.0.0.1:8080, not '" + value + "'");
            options.server = value;
        } else if (arg == "--kill-at") {
            const auto& steps = KillAtSteps();
            // An exact match, case included: "Patch" is accepted, "patch" is not.
            if (std::find(steps.begin(), steps.end(), value) == steps.end()) {
                std::string list;
                for (const auto& step : steps)
                    list += (list.empty() ? "" : ", ") + step;
                return refuse("--kill-at takes one of " + list + ", not '" + value + "'");
            }
            options.killAt = value;
        } else if (arg == "--retries") {
            const auto retries = ParseCount(value, kMaxRetries);
            if (!retries)
                return refuse("--retries takes a whole number from 0 to " + Figure(kMaxRetries) + ", not '" + value +
                              "'");
            options.policy.networkRetries = *retries;
        } else if (arg == "--retry-wait" || arg == "--disk-wait") {
            const bool retry = arg == "--retry-wait";
            const double max = retry ? kMaxRetryWait : kMaxDiskWait;
            const auto seconds = ParseSeconds(value);
            // The limit itself is allowed: --retry-wait takes 600 and refuses 600.5, which
            // --disk-wait accepts under its limit of 3600.
            if (!seconds || *seconds > max)
                return refuse(arg + " takes a number of seconds from 0 to " + Figure(max) + " (e.g. 0.5), not '" +
                              value + "'");
            (retry ? options.policy.retryWaitSeconds : options.policy.diskWaitSeconds) = *seconds;
        } else {
            // Only --root is left at this point. An option added to takesValue without a branch of
            // its own would end up here and overwrite the root.
            options.root = value;
        }
    }
    // Also covers an explicit empty value, --root "".
    if (options.root.empty())
        options.root = DefaultWritableRoot();
    // Kept until all arguments have passed, because it creates folders: a command line refused
    // earlier leaves the disk as it was.
    if (const auto problem = WritableRootProblem(options.root); !problem.empty())
        return refuse(problem);
    result.options = options;
    return result;
}

ClientOptions ReadClientArguments(int argc, char** argv, ClientProgram program) {
    // Skips the program's name in argv[0], so argc must be at least 1.
    const auto result = ParseClientArguments(std::vector<std::string>(argv + 1, argv + argc), program);
    // Both texts are written without a test, as an empty one prints nothing.
    std::fputs(result.output.c_str(), stdout);
    std::fputs(result.error.c_str(), stderr);
    // Missing options stand for help as well as for a refusal; the exit code, 0 or 2, tells them
    // apart.
    if (!result.options)
        std::exit(result.exitCode);
    return *result.options;
}

} // namespace Vorex::Client
