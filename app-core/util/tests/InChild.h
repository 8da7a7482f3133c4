// app-core/util/tests/InChild.h
//
// PassesInChild — runs one test of this program in a child process with `env` set to "1", for cases about state
// of the whole process (a tables-empty start, a full id space) that must not meet the other tests' state. The
// child half skips itself unless `env` is set.
#pragma once
#include <sys/wait.h>

#include <string>

#include "platform/testing/ChildTest.h"

namespace OrbCore::Testing {

inline bool PassesInChild(const char* test, const char* env) {
    const pid_t child = Vorex::Testing::SpawnChildTest(test, {std::string(env) + "=1"});
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace OrbCore::Testing
