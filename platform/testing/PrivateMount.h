// platform/testing/PrivateMount.h
//
// PrivateMount — lets a test mount file systems (a read-only tmpfs, a tiny full one) without touching the host.
// The test re-runs itself as `unshare -rm <test binary> --gtest_filter=<this test>`: a private user and mount
// namespace in which the child is root over its own mounts, which vanish when it exits. Use it as the first
// line of a test:
//
//   TEST(Thing, FailsOnReadOnlyFolder) {
//       VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();   // the parent returns here with the child's outcome
//       TempFolder temp;
//       auto mount = PrivateMount::MountTmpfs(temp / "ro", "size=1m", true);
//       if (!mount) GTEST_SKIP() << mount.Error();
//       ...                                        // runs only in the child
//   }
//
// For a read-only folder that already holds files, mount it writable, fill it, then call RemountReadOnly().
//
// A host that cannot make such a namespace reports the reason and the test is skipped, never passed.
#pragma once
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace Vorex::Testing {

class PrivateMount {
public:
    enum class Outcome { Passed, Failed, Skipped };
    struct Result {
        Outcome outcome;
        std::string detail; // the child's output, or why it could not run
    };

    // A mounted tmpfs, unmounted when destroyed (so the test's temporary folder can be removed).
    class Mount {
    public:
        Mount() = default;
        Mount(std::string path, std::string error)
            : m_path(std::move(path)), m_error(std::move(error)), m_mounted(m_error.empty() && !m_path.empty()) {}
        Mount(Mount&& other) noexcept
            : m_path(std::move(other.m_path)), m_error(std::move(other.m_error)), m_mounted(other.m_mounted) {
            other.m_path.clear();
            other.m_mounted = false;
        }
        Mount& operator=(Mount&&) = delete;
        ~Mount();
        explicit operator bool() const { return m_error.empty() && m_mounted; }
        const std::string& Error() const { return m_error; }
        // Makes the mounted tmpfs read-only, keeping what was written to it. On failure returns false, the
        // Mount turns false and Error() says why; it is still unmounted when destroyed.
        bool RemountReadOnly();

    private:
        std::string m_path;
        std::string m_error;
        bool m_mounted = false;
    };

    // True inside the re-run child.
    static bool InChild();
    // Parent side: runs the current test in a private namespace and reports its outcome.
    static Result RunCurrentTest();
    // Child side: creates `path` when missing and mounts a tmpfs there with `options` (for example
    // "size=1m"), read-only when asked. On failure the Mount is false and says why.
    static Mount MountTmpfs(const std::string& path, const std::string& options, bool readOnly);
};

} // namespace Vorex::Testing

#define VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE()                                                                         \
    do {                                                                                                               \
        if (!::Vorex::Testing::PrivateMount::InChild()) {                                                              \
            const auto vorexChildResult = ::Vorex::Testing::PrivateMount::RunCurrentTest();                            \
            if (vorexChildResult.outcome == ::Vorex::Testing::PrivateMount::Outcome::Skipped)                          \
                GTEST_SKIP() << vorexChildResult.detail;                                                               \
            ASSERT_EQ(vorexChildResult.outcome, ::Vorex::Testing::PrivateMount::Outcome::Passed)                       \
                << vorexChildResult.detail;                                                                            \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)
