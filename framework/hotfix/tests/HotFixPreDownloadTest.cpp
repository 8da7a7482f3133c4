// The background pre-download against the content server: network rules checked every 3 seconds of frame time,
// retries by error kind, pause and resume.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/crypto/MD5Util.h"
#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/HttpBridge.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/predownload/HotFixPreDownload.h"
#include "framework/hotfix/tests/HotfixFixture.h"
#include "framework/http/service/HttpDownloadService.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Files.h"
#include "platform/testing/WaitUntil.h"
#include "tools/content-server/ContentServer.h"

namespace {

using namespace Vorex::Framework::Hotfix;
using Platform::NetworkReachability;
using Vorex::Tools::ContentServer;

// The manager under test is one process-wide instance, so each test sets it up again through Init
// and TearDown stops it. The fixture serves a 20000-byte archive that takes version 1 to version 2
// and keeps `m_entry` in step with it.
class HotFixPreDownloadTest : public Vorex::Testing::HotfixFixture {
protected:
    void SetUp() override {
        HotfixFixture::SetUp();
        HotfixService::SetHasLaunchedGame(true);
        m_engine = StartEngine();
        // The callback reads `m_free` at the moment it is asked, so a test changes the free space
        // between two calls of Run just by assigning the member.
        Vorex::Framework::DiskUtilsBridge::SetCheckAvailableSpaceBytes([this] { return m_free; });
        m_server = std::make_unique<ContentServer>(Vorex::Tools::ContentServerOptions{.root = m_dir.Path()});
        ASSERT_TRUE(m_server->Start());
        // The served file, its size and its digest all come from this one string, so they must
        // change together or the download fails its checksum. PatchPath is relative to the `/res`
        // base that InitAndRun passes, which maps to `res/p/2.zip` under the server's root.
        const std::string bytes(20000, 'p');
        Vorex::Testing::WriteFile(m_dir / "res/p/2.zip", bytes);
        m_entry.Type = HotFixType::Recommend;
        m_entry.SourceVersion = "1";
        m_entry.TargetVersion = "2";
        m_entry.PatchPath = "p/2.zip";
        m_entry.PatchSize = static_cast<std::int64_t>(bytes.size());
        m_entry.PatchMd5 = Vorex::MD5Util::GetMD5FromBytes(Vorex::Testing::ToBytes(bytes));
        Platform::Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    void TearDown() override {
        // Stopped while the server and the engine still exist: the manager outlives both and would
        // carry a running download into the next test.
        HotFixPreDownload::Instance().StopDownload();
        m_server.reset();
        m_engine.reset();
        HotfixFixture::TearDown();
    }
    HotFixPreDownload& Manager() { return HotFixPreDownload::Instance(); }
    // The port is known only once the server has started, so the address is put together here. Run
    // starts no transfer by itself: the state stays WaitingToDownload until a check finds a
    // permitted network.
    void InitAndRun(bool carrierAllowed = false) {
        HotfixLocalConfig config;
        config.allowPreDownloadOnCarrierDataNetwork = carrierAllowed;
        Manager().Init({m_entry}, config, {"http://127.0.0.1:" + std::to_string(m_server->Port()) + "/res"});
        ASSERT_TRUE(Manager().Run());
    }
    // Frames of 0.25 s (exact in binary, so twelve frames are exactly one check interval).
    void Frames(int count) { m_engine->RunFrames(count, 0.25f); }
    // Transfers take real time while the checks count frame time, so frames are run one by one
    // until the condition holds or the deadline passes.
    bool FramesUntil(const std::function<bool()>& condition) {
        return Vorex::Testing::WaitUntil(condition, Vorex::Testing::kWaitDeadline, [this] { Frames(1); });
    }
    std::string Saved() { return m_entry.AllPackagePatchInfos().at(0).GetPatchSavePath(); }

    std::unique_ptr<Platform::Engine> m_engine;
    std::unique_ptr<ContentServer> m_server;
    HFPatchConfigData m_entry;
    std::int64_t m_free = 1 << 30;
};

TEST_F(HotFixPreDownloadTest, WaitsForWiFiAndChecksEveryThreeSeconds) {
    Platform::Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    InitAndRun();
    Frames(24); // two checks on carrier data: nothing starts
    EXPECT_EQ(Manager().State(), PreDownloadState::WaitingToDownload);
    EXPECT_TRUE(m_server->Requests().empty());

    Platform::Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    Frames(11); // 2.75 s since the last check
    EXPECT_EQ(Manager().State(), PreDownloadState::WaitingToDownload);
    // This twelfth frame completes 3.00 s, so the new network is noticed at the check and not at
    // the moment it was set.
    Frames(1);
    EXPECT_EQ(Manager().State(), PreDownloadState::Downloading);
    ASSERT_TRUE(FramesUntil([&] { return Manager().State() == PreDownloadState::Finish; }));
    EXPECT_EQ(Vorex::Testing::ReadFile(Saved()), Vorex::Testing::ReadFile(m_dir / "res/p/2.zip"));
    EXPECT_FALSE(Manager().IsDownloading());
    EXPECT_TRUE(Manager().GetDownloadingVersions().empty());
}

TEST_F(HotFixPreDownloadTest, TheSpeedLimitReachesTheDownloaderInBytesPerSecond) {
    std::vector<std::int64_t> limits;
    // The recorder has to be in place before the check that starts the download, because the limit
    // is handed over by then.
    Vorex::Core::Service::HttpBridge::InitSetLimitSpeed([&](std::int64_t speed) { limits.push_back(speed); });
    HotfixLocalConfig config;
    config.preDownloadSpeedLimit = 300; // KiB per second
    Manager().Init({m_entry}, config, {"http://127.0.0.1:" + std::to_string(m_server->Port()) + "/res"});
    ASSERT_TRUE(Manager().Run());
    Frames(12);
    ASSERT_EQ(Manager().State(), PreDownloadState::Downloading);
    // 300 * 1024 = 307200 bytes per second. Comparing the whole list also demands that the limit
    // is set exactly once.
    EXPECT_EQ(limits, std::vector<std::int64_t>{300 * 1024});
    ASSERT_TRUE(FramesUntil([&] { return Manager().State() == PreDownloadState::Finish; }));
}

TEST_F(HotFixPreDownloadTest, CarrierDataAbortsARunningDownloadUntilWiFi) {
    // Holding the reply after 4000 of 20000 bytes keeps the download unfinished, so it is still
    // running when the network changes.
    m_server->AddFault({.kind = Vorex::Tools::ContentServerFault::Stall, .path = "/res/p/2.zip", .afterBytes = 4000});
    InitAndRun();
    Frames(12);
    ASSERT_EQ(Manager().State(), PreDownloadState::Downloading);
    Platform::Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    // The abort also waits for a check, hence another full interval of twelve frames.
    Frames(12);
    EXPECT_EQ(Manager().State(), PreDownloadState::WaitLocalAreaNetwork);
    // The fault has to go before Wi-Fi returns, or the restarted request could stall again and
    // Finish would not be reached.
    m_server->ClearFaults();
    m_server->ReleaseStalls();
    Platform::Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(FramesUntil([&] { return Manager().State() == PreDownloadState::Finish; }));
    EXPECT_EQ(Vorex::Testing::ReadFile(Saved()), Vorex::Testing::ReadFile(m_dir / "res/p/2.zip"));
}

TEST_F(HotFixPreDownloadTest, ThreeChecksumFailuresEndTheDownload) {
    m_server->AddFault({.kind = Vorex::Tools::ContentServerFault::CorruptBytes, .path = "/res/p/2.zip"});
    InitAndRun();
    // Giving up ends in None, the same state StopDownload leaves, so the state alone does not tell
    // a failure from a stop.
    ASSERT_TRUE(FramesUntil([&] { return Manager().State() == PreDownloadState::None; }));
    // The first attempt and both retries.
    std::size_t attempts = 0;
    // The comparison adds 1 for a GET of the archive and 0 for any other request. The bound below
    // is a minimum, so the test does not depend on how many requests one attempt takes.
    for (const auto& record : m_server->Requests())
        attempts += record.path == "/res/p/2.zip" && record.method == "GET";
    EXPECT_GE(attempts, 3u);
    EXPECT_TRUE(Manager().GetDownloadingVersions().empty());
}

TEST_F(HotFixPreDownloadTest, PauseResumeAndTheSpaceRule) {
    m_free = m_entry.PatchSize; // equal to what is missing: not enough
    HotfixLocalConfig config;
    Manager().Init({m_entry}, config, {"http://127.0.0.1:" + std::to_string(m_server->Port()) + "/res"});
    EXPECT_FALSE(Manager().Run());
    // A refused Run keeps the entry and the Inited state, so the second Run below needs no new
    // Init once there is room.
    EXPECT_EQ(Manager().State(), PreDownloadState::Inited);
    EXPECT_EQ(Manager().GetDownloadingVersions(), std::vector<std::string>{"2"});

    m_free = 1 << 30;
    ASSERT_TRUE(Manager().Run());
    EXPECT_TRUE(Manager().IsPause()); // true when not paused
    Manager().PauseDownload();
    EXPECT_FALSE(Manager().IsPause());
    // On Wi-Fi these 6 s would hold two checks, so a pause that did not work would show up as a
    // request.
    Frames(24); // paused: no checks, no download
    EXPECT_TRUE(m_server->Requests().empty());
    // Resuming returns to waiting and does not start the transfer directly; that is again left to
    // a check.
    Manager().ResumeDownload();
    EXPECT_EQ(Manager().State(), PreDownloadState::WaitingToDownload);
    Manager().ResumeDownload(); // only a paused download resumes
    EXPECT_EQ(Manager().State(), PreDownloadState::WaitingToDownload);
    Manager().StopDownload();
    EXPECT_EQ(Manager().State(), PreDownloadState::None);
    EXPECT_FALSE(Manager().IsDownloading());
}

} // namespace
