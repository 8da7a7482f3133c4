// tools/main-job/tests/ClientProcess.h
//
// ClientProcess — the product client run as its own process for the main job's tests: RunClient starts it against
// a server URL and a writable root, waits for its end (killed, and the case failed, past a deadline far above
// what a run needs) and hands back its exit code, how long it took and its log; LinesStarting picks lines of it;
// ForEachAtOnce runs independent cases side by side.
// Threads: any; each run waits on its own process.
#pragma once
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/Spawn.h"

namespace Vorex::Testing {

// Far below the start-up's 180 s deadline, far above what a run needs.
inline constexpr auto kClientDeadline = std::chrono::seconds(60);

struct ClientEnded {
    int exitCode = -1;
    double seconds = 0;
    std::string log;
};

// Runs the client to its end (killed, and the case failed, past the deadline), with `more` arguments after the
// server and the root.
inline ClientEnded RunClient(const std::string& server, const std::filesystem::path& root,
                             const std::filesystem::path& log, const std::vector<std::string>& more = {}) {
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> args{VOREX_CLIENT, "--seconds", "0.2", "--server", server, "--root", root.string()};
    args.insert(args.end(), more.begin(), more.end());
    EXPECT_EQ(SpawnLogged(pid, args, log.string()), 0);
    ClientEnded ended;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > kClientDeadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the client was still running after " << kClientDeadline.count() << " s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ended.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(log);
    ended.log.assign(std::istreambuf_iterator<char>(in), {});
    return ended;
}

// Runs `each` on every item of `items`, each on a thread of its own, and waits for all: cases whose client runs
// share nothing (own root, own files) overlap instead of queueing. Failures inside are the test's as usual.
template <class Items, class Each> void ForEachAtOnce(const Items& items, Each each) {
    std::vector<std::thread> threads;
    for (const auto& item : items)
        threads.emplace_back([&each, &item] {
            // Off the test's thread GoogleTest does not catch: an escaping exception would end the process.
            try {
                each(item);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "raised: " << e.what();
            }
        });
    for (auto& thread : threads)
        thread.join();
}

// The log's lines that start with `prefix`.
inline std::vector<std::string> LinesStarting(const std::string& log, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix))
            lines.push_back(line);
    return lines;
}

} // namespace Vorex::Testing
