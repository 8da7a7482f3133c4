// platform/testing/Spawn.h
//
// SpawnLogged — starts an outside program for a test (a server, a tool) with its stdout and stderr in one log
// file, so a failure can show what the program said. Answers 0 or the errno of the failed spawn.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

extern char** environ;

namespace Vorex::Testing {

struct SpawnOptions {
    bool appendLog = false;  // else the log starts empty
    bool ownGroup = false;   // a process group of its own, so the test can signal all it started
    bool searchPath = false; // `args[0]` looked up in PATH
};

inline int SpawnLogged(pid_t& pid, std::vector<std::string> args, const std::string& log, SpawnOptions options = {}) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(),
                                     O_WRONLY | O_CREAT | (options.appendLog ? O_APPEND : O_TRUNC), 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (options.ownGroup) {
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
    }
    const int rc = options.searchPath ? posix_spawnp(&pid, argv[0], &files, &attr, argv.data(), environ)
                                      : posix_spawn(&pid, argv[0], &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    return rc;
}

} // namespace Vorex::Testing
