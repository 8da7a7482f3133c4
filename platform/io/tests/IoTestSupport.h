// platform/io/tests/IoTestSupport.h
//
// Helpers for platform tests that need real files: a temporary folder per test, and re-running the
// current test in a child process inside a private mount namespace with a small tmpfs mounted
// (a really full disk, or a really read-only file system, without extra rights).
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Platform::Testing {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorex-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = buffer.data();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr const char* kPrivateMountEnv = "VOREX_TEST_PRIVATE_MOUNT";

// True inside the child started by RunInPrivateMount; PrivateMountDir() is the mounted folder.
inline bool InPrivateMount() {
    return std::getenv(kPrivateMountEnv) != nullptr;
}
inline std::string PrivateMountDir() {
    return std::getenv(kPrivateMountEnv);
}

struct PrivateMountRun {
    bool mounted = false; // false: no private namespace here (the caller skips, saying why)
    bool passed = false;
    std::string output;
};

// Runs the current test again in `unshare -rm`, after mounting a 1 MiB tmpfs at a fresh folder.
// `setup` is extra shell run after the mount with the folder in "$D" (for example filling it, or
// remounting it read-only).
inline PrivateMountRun RunInPrivateMount(const std::string& setup = "") {
    PrivateMountRun run;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return run;
    self[n] = '\0';
    TempDir mountPoint;
    std::string script = "D=\"$VOREX_TEST_PRIVATE_MOUNT\"; mount -t tmpfs -o size=1m tmpfs \"$D\" || exit 97; " +
                         (setup.empty() ? std::string() : setup + " || exit 98; ") +
                         "echo VOREX-MOUNTED; exec \"$0\" \"$1\"";
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return run;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::setenv(kPrivateMountEnv, mountPoint.Path().c_str(), 1);
        ::execlp("unshare", "unshare", "-rm", "sh", "-c", script.c_str(), self, filter.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.mounted = run.output.find("VOREX-MOUNTED") != std::string::npos;
    run.passed = run.mounted && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                 run.output.find("[  PASSED  ] 1 test") != std::string::npos &&
                 run.output.find("[  SKIPPED ]") == std::string::npos;
    return run;
}

} // namespace Platform::Testing

// In the parent: runs this test in a private mount and checks the child's verdict; in the child:
// falls through to the test body. Skips (never passes) when no private mount can be made.
#define VOREX_RUN_IN_PRIVATE_MOUNT(setup)                                                                              \
    if (!::Platform::Testing::InPrivateMount()) {                                                                      \
        auto vorexRun = ::Platform::Testing::RunInPrivateMount(setup);                                                 \
        if (!vorexRun.mounted) {                                                                                       \
            GTEST_SKIP() << "cannot mount a private tmpfs (unshare -rm) here:\n" << vorexRun.output;                   \
        }                                                                                                              \
        EXPECT_TRUE(vorexRun.passed) << vorexRun.output;                                                               \
        return;                                                                                                        \
    }
