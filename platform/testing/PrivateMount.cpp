#include "platform/testing/PrivateMount.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Vorex::Testing {

namespace {

constexpr const char* kChildFlag = "VOREX_PRIVATE_MOUNT_CHILD";
constexpr const char* kUnshare = "unshare";

struct ChildRun {
    bool started = false;
    int exitCode = -1;
    std::string output;
};

// Runs `args` (args[0] looked up on PATH) with `env`, collecting stdout and stderr together.
ChildRun Run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    ChildRun run;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    int fds[2];
    if (::pipe(fds) != 0) {
        run.output = std::string("pipe failed: ") + std::strerror(errno);
        return run;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        run.output = std::string("fork failed: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec: the process may have other threads.
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            run.output.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.started = true;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// The mount namespace this process is in, as the kernel names it ("mnt:[4026531840]").
std::string MountNamespace() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/ns/mnt", ec).string();
}

// The environment of this process without gtest's sharding and output settings, plus the child flag, whose
// value is the parent's mount namespace: the child mounts only when it is in another one.
std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        if (entry.starts_with("GTEST_") || entry.starts_with(std::string(kChildFlag) + "="))
            continue;
        env.push_back(entry);
    }
    env.push_back(std::string(kChildFlag) + "=" + MountNamespace());
    return env;
}

// Why a private namespace cannot be made here, or empty when it can. Probed once per process.
const std::string& NamespaceProblem() {
    static std::once_flag once;
    static std::string problem;
    std::call_once(once, [] {
        const ChildRun probe = Run({kUnshare, "-rm", "true"}, ChildEnvironment());
        if (!probe.started)
            problem = "cannot start `unshare -rm true`: " + probe.output;
        else if (probe.exitCode != 0)
            problem = "`unshare -rm true` failed (exit " + std::to_string(probe.exitCode) +
                      "); private mount namespaces are not available here: " + probe.output;
    });
    return problem;
}

} // namespace

PrivateMount::Mount::~Mount() {
    if (m_mounted)
        ::umount2(m_path.c_str(), MNT_DETACH);
}

bool PrivateMount::Mount::RemountReadOnly() {
    if (!*this)
        return false;
    if (::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        m_error = "read-only remount of tmpfs at " + m_path + " failed: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool PrivateMount::InChild() {
    const char* flag = std::getenv(kChildFlag);
    return flag != nullptr && *flag != '\0';
}

PrivateMount::Result PrivateMount::RunCurrentTest() {
    if (const std::string& problem = NamespaceProblem(); !problem.empty())
        return {Outcome::Skipped, problem};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec)
        return {Outcome::Failed, "cannot find the test binary: " + ec.message()};

    const ChildRun child =
        Run({kUnshare, "-rm", self, "--gtest_filter=" + name, "--gtest_color=no"}, ChildEnvironment());
    if (!child.started)
        return {Outcome::Failed, "cannot start the child: " + child.output};
    if (child.exitCode != 0)
        return {Outcome::Failed, "child exit " + std::to_string(child.exitCode) + ":\n" + child.output};
    if (child.output.find("[  SKIPPED ] " + name) != std::string::npos)
        return {Outcome::Skipped, "skipped in the private namespace:\n" + child.output};
    if (child.output.find("[       OK ] " + name) == std::string::npos)
        return {Outcome::Failed, "the child did not run the test:\n" + child.output};
    return {Outcome::Passed, child.output};
}

PrivateMount::Mount PrivateMount::MountTmpfs(const std::string& path, const std::string& options, bool readOnly) {
    const char* parentNamespace = std::getenv(kChildFlag);
    const std::string own = MountNamespace();
    if (parentNamespace == nullptr || !std::string_view(parentNamespace).starts_with("mnt:[") || own.empty() ||
        own == parentNamespace)
        return Mount(path, "refusing to mount: not inside a private mount namespace");
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec)
        return Mount(path, "cannot create the mount point " + path + ": " + ec.message());
    const unsigned long flags = readOnly ? MS_RDONLY : 0;
    if (::mount("tmpfs", path.c_str(), "tmpfs", flags, options.c_str()) != 0)
        return Mount(path, "mount of tmpfs at " + path + " failed: " + std::strerror(errno));
    return Mount(path, "");
}

} // namespace Vorex::Testing
