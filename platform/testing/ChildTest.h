// platform/testing/ChildTest.h
//
// Tests that need a second process (a run killed part way, a restart) start this very test program again with
// one test selected and a few variables added to its environment; the child half of such a test skips itself
// unless its variable is set.
#pragma once
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace Vorex::Testing {

// Runs the one test `test` of this program as a child process with `env` ("NAME=value" entries) added to its
// environment; its pid, or -1 when it could not be started.
inline pid_t SpawnChildTest(const std::string& test, std::vector<std::string> env) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    return ::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? child : -1;
}

} // namespace Vorex::Testing
