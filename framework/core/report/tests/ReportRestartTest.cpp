// A writer killed with SIGKILL between write and upload loses nothing: a child process (this test program,
// filtered to the child case) reports records, says when they are written, keeps reporting until it is killed,
// and a second run uploads every written record exactly once, in id order.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "framework/core/report/tests/ReportFixture.h"
#include "platform/testing/ChildTest.h"

namespace Vorex::Testing {
namespace {

constexpr const char* kChildEnv = "VOREX_REPORT_CHILD_DIR";
constexpr const char* kWrittenMarker = "child-written";
constexpr int kWrittenBeforeKill = 12;
constexpr int kMaxRecords = 120; // 24 files

class ReportRestartTest : public ReportFixture {
protected:
    pid_t SpawnChild() {
        return Vorex::Testing::SpawnChildTest("ReportRestartChild.ReportsUntilKilled",
                                              {std::string(kChildEnv) + "=" + m_dir.Path()});
    }
};

TEST_F(ReportRestartTest, RecordsWrittenBeforeAKillAreUploadedByTheNextRun) {
    VorexReportConf conf = OfflineConf();
    conf.encryptData = true;
    conf.encryptKey = kKey;
    conf.encryptVector = kVector;
    WriteConf(conf);

    const pid_t child = SpawnChild();
    ASSERT_GT(child, 0);
    const bool written = WaitUntil([&] { return std::filesystem::exists(m_dir / kWrittenMarker); });
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(written) << "the child never reported its records written";
    ASSERT_TRUE(WIFSIGNALED(status));

    service.Accept("hotfix");
    conf.endPoint = service.EndPoint();
    WriteConf(conf);
    ReportManager manager;
    ASSERT_TRUE(manager.IsRunning());
    manager.Report("hotfix", "default", "after restart");
    // Uploads keep id order, so once the new record arrives everything before it has been sent.
    ASSERT_TRUE(WaitWhilePausesPass([&] {
        const auto ids = service.Ids();
        return !ids.empty() && ids.back() > kWrittenBeforeKill &&
               service.Groups().back().body.find("after restart") != std::string::npos;
    }));
    const auto ids = service.Ids();
    for (std::size_t i = 1; i < ids.size(); ++i)
        EXPECT_LT(ids[i - 1], ids[i]) << "sent twice or out of order at " << i;
    for (std::int64_t id = 1; id <= kWrittenBeforeKill; ++id)
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << "record " << id << " was lost";
}

// The child side; skipped unless started by the test above.
TEST(ReportRestartChild, ReportsUntilKilled) {
    const char* dir = std::getenv(kChildEnv);
    if (dir == nullptr)
        GTEST_SKIP() << "runs only as the child of ReportRestartTest";
    const std::string root = dir;
    Platform::ApplicationConfig config;
    config.dataPath = root + "/base.apk";
    config.streamingAssetsPath = "jar:file://" + config.dataPath + "!/assets";
    config.persistentDataPath = root + "/persistent";
    Platform::Application::Configure(config);
    Core::FileSystem::InnerPackage::Init();
    Core::FileSystem::OuterPackage::Init();

    Core::ReportSystem::ReportManagerOptions options;
    options.registerQuit = false;
    options.retryDelay = std::chrono::milliseconds(5);
    Core::ReportSystem::ReportManager manager(std::move(options));
    ASSERT_TRUE(manager.IsRunning());
    for (int i = 1; i <= kWrittenBeforeKill; ++i)
        manager.Report("hotfix", "default", "before kill " + std::to_string(i));
    ASSERT_TRUE(WaitUntil([&] { return manager.LastWrittenId() >= kWrittenBeforeKill; }));
    WriteFile(root + "/" + kWrittenMarker, "1");
    // Keeps writing so that the kill lands in the middle of the work (staying below the 30 files kept at start),
    // then waits for the kill; ends by itself if nobody kills it.
    for (int i = kWrittenBeforeKill; i < kMaxRecords; ++i)
        manager.Report("hotfix", "default", "extra " + std::to_string(i));
    ::alarm(30);
    while (true)
        ::pause();
}

} // namespace
} // namespace Vorex::Testing
