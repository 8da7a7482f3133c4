// The product client against each way an update goes wrong: every run ends by itself within seconds (not at the
// start-up's deadline), with one verdict line naming the step, the cause and what to do, and a non-zero exit (a
// root that cannot be written is refused with the command line, in one line, before the run starts). The
// client runs as its own process against a content server over a prepared copy of the sample release; the full
// disk and the read-only tree are tmpfs mounts of a private mount namespace.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/Loopback.h"
#include "platform/testing/PrivateMount.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-server/ContentServer.h"
#include "tools/main-job/tests/ClientProcess.h"

namespace {

namespace fs = std::filesystem;
using Vorex::Testing::LinesStarting;
using Vorex::Testing::PrivateMount;
using Vorex::Testing::RunClient;

// A copy of the sample release whose patch archive `change` alters.
fs::path ReleaseWithArchive(const fs::path& at, const std::function<void(const fs::path&)>& change) {
    fs::copy(VOREX_SAMPLE_RELEASE, at, fs::copy_options::recursive);
    change(at / "patches" / "1_2.zip");
    return at;
}

// The sample release served, and the client's root at `below` in a 1 MiB tmpfs mounted at `name` (kept mounted in
// `mounts` until the test ends).
auto OnTmpfs(std::vector<PrivateMount::Mount>& mounts, const char* name, bool readOnly, const char* below) {
    return [&mounts, name, readOnly, below](const fs::path& work, fs::path& root) {
        mounts.push_back(PrivateMount::MountTmpfs((work / name).string(), "size=1m", readOnly));
        EXPECT_TRUE(mounts.back()) << mounts.back().Error();
        root = work / name / below;
        return std::string(VOREX_SAMPLE_RELEASE);
    };
}

struct Case {
    const char* name;
    // Prepares the case in `work`: the folder to serve (empty: no server runs) and the client's root.
    std::function<std::string(const fs::path& work, fs::path& root)> prepare;
    const char* verdict; // the verdict line, as a regular expression
    // 1: the run started and failed, with its verdict. 2: the command line was refused before anything started
    // (a root that cannot be written is found there), with the refusal line in place of a verdict.
    int exitCode = 1;
};

TEST(ClientFailures, EachEndsSoonWithOneVerdictAndAFailedExit) {
    if (!PrivateMount::InChild()) {
        // As VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE, with the child's measured end times shown on success too.
        const auto child = PrivateMount::RunCurrentTest();
        if (child.outcome == PrivateMount::Outcome::Skipped)
            GTEST_SKIP() << child.detail;
        ASSERT_EQ(child.outcome, PrivateMount::Outcome::Passed) << child.detail;
        std::istringstream lines(child.detail);
        for (std::string line; std::getline(lines, line);)
            if (line.find(" ended after ") != std::string::npos)
                std::printf("%s\n", line.c_str());
        return;
    }
    Vorex::Testing::TempFolder temp;
    std::vector<PrivateMount::Mount> mounts;
    const Case cases[] = {
        {"dead server", [](const fs::path&, fs::path&) { return std::string(); },
         "^verdict: the update failed at step RequestPatchData: the update server http://127.0.0.1:[0-9]+ cannot be "
         "reached \\(3 retries\\); "
         "check that the content server runs"},
        {"empty release",
         [](const fs::path& work, fs::path&) {
             fs::create_directories(work / "empty");
             return (work / "empty").string();
         },
         "^verdict: the update failed at step RequestPatchData: the server has no release: its control document is "
         "missing \\(HTTP 404\\); serve the release folder"},
        {"damaged archive",
         [](const fs::path& work, fs::path&) {
             return ReleaseWithArchive(work / "damaged",
                                       [](const fs::path& archive) {
                                           std::fstream file(archive, std::ios::in | std::ios::out | std::ios::binary);
                                           file.seekp(static_cast<std::streamoff>(fs::file_size(archive) / 2));
                                           file << "these bytes were not in the archive that was signed";
                                       })
                 .string();
         },
         "^verdict: the update failed at step Download: a downloaded patch archive failed its checksum"},
        {"truncated archive",
         [](const fs::path& work, fs::path&) {
             return ReleaseWithArchive(
                        work / "truncated",
                        [](const fs::path& archive) { fs::resize_file(archive, fs::file_size(archive) / 2); })
                 .string();
         },
         "^verdict: the update failed at step Download: a patch archive could not be downloaded \\(3 retries\\)"},
        {"full disk", OnTmpfs(mounts, "full", false, "root"),
         "^verdict: the update failed at step Check: not enough free space in the writable folder: .* needed, .* "
         "free; free some space"},
        {"read-only root", OnTmpfs(mounts, "readonly", true, ""),
         "^vorex-client: cannot write in the writable root .*: Read-only file system$", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path work = fs::path(temp.Path()) / std::regex_replace(c.name, std::regex(" "), "-");
        fs::create_directories(work);
        fs::path root = work / "root";
        const std::string served = c.prepare(work, root);
        std::unique_ptr<Vorex::Tools::ContentServer> server;
        const Vorex::Testing::DeadLoopbackPort dead; // no server: the port refuses for the whole run
        std::string url = "http://127.0.0.1:" + std::to_string(dead.Port());
        if (!served.empty()) {
            server = std::make_unique<Vorex::Tools::ContentServer>(Vorex::Tools::ContentServerOptions{served});
            ASSERT_TRUE(server->Start());
            url = server->BaseUrl();
        }
        // Short waits between the retries and for disk space: the verdicts are what is checked, and the
        // policy's own timing is the answers' unit tests' to check, not wall-clock time here.
        const auto ended = RunClient(url, root, work / "client.log", {"--retry-wait", "0.05", "--disk-wait", "1"});
        const auto verdicts = LinesStarting(ended.log, c.exitCode == 1 ? "verdict:" : "vorex-client: ");
        std::printf("%-18s ended after %5.2f s with exit code %d\n", c.name, ended.seconds, ended.exitCode);
        EXPECT_EQ(ended.exitCode, c.exitCode) << ended.log;
        ASSERT_EQ(verdicts.size(), 1u) << ended.log;
        if (c.exitCode != 1) {
            EXPECT_TRUE(LinesStarting(ended.log, "verdict:").empty()) << "a refused command line ran";
        }
        EXPECT_TRUE(std::regex_search(verdicts[0], std::regex(c.verdict))) << verdicts[0];
        EXPECT_EQ(ended.log.find("[game v"), std::string::npos) << "the game ran";
    }
}

} // namespace
