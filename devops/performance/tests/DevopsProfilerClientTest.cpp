// The profiling client against a real devops service and a collection-server peer on loopback: the refusals with
// their log lines, the system description first, heartbeats by unscaled time, screenshots by frame count, memory
// and tags, a second connect that ends the first, and peers that refuse, drop or send a bad length.
#include <gtest/gtest.h>

#include "devops/core/DevopsCoreDefine.h"
#include "devops/core/tests/DevopsTestService.h"
#include "devops/performance/DevopsProfilerClient.h"
#include "devops/performance/tests/CollectionPeer.h"
#include "platform/engine/Profiler.h"
#include "platform/engine/Screen.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/testing/Loopback.h"

namespace Devops::Testing {
namespace {

using Profiler::DevopsProfilerClient;
using Profiler::EMessageType;
using Profiler::StringArray;

constexpr auto kId = [](EMessageType type) { return static_cast<std::int32_t>(type); };

// Runs the client against two counterparts: the service from the base fixture for the web
// requests, and the peer for the socket connection.
class ProfilerClient : public DevopsFixture {
protected:
    void SetUp() override {
        DevopsFixture::SetUp();
        service.projectVarBody = ProjectVars(12, {{Core::DevopsCoreDefine::ServerIpVar, "127.0.0.1"},
                                                  {Core::DevopsCoreDefine::DiskUploadUrlVar, service.Base()}});
        // The server's address reaches the client through the project variables above, but its
        // port comes from this setting, so both must be in place before a test connects.
        Core::DevopsSetting::Current().profilerServerPort = peer.Port();
        PackageConfig();
        Platform::Screen::SetSize(8, 4);
        Platform::SystemInfo::SetOperatingSystem("Android OS 13 / API-33");
    }
    // Subscribes on first use and then not again, so `events` holds one entry per raised event
    // however often a test calls this.
    DevopsProfilerClient& Client() {
        auto& client = DevopsProfilerClient::Instance();
        if (!subscribed) {
            client.EventServerConnected.Add([this](bool on) { events.push_back(on); });
            subscribed = true;
        }
        return client;
    }
    // Connects and waits until the system description arrived.
    void Connect(StringArray tags = std::nullopt) {
        // The peer's count is cumulative, so the wait below compares with the value before this
        // attempt; that lets one test connect several times.
        const int before = peer.Connections();
        auto task = Client().ConnectServer(true, "run-1", "uuid-1", "plan-1", std::move(tags));
        ASSERT_TRUE(Finish(task));
        ASSERT_TRUE(task.Result());
        // An accepted connection is not enough: the description may arrive later, and tests read
        // frame 0 right after this.
        ASSERT_TRUE(StepUntil([&] { return peer.Connections() == before + 1 && !peer.Frames().empty(); }, 0));
    }
    std::vector<Frame> FramesOf(EMessageType type) {
        std::vector<Frame> found;
        for (auto& frame : peer.Frames())
            if (frame.id == kId(type))
                found.push_back(frame);
        return found;
    }
    // Runs engine frames, unlike peer.Frames(), which returns the messages received.
    void Frames(int n, float seconds = 0.016f) {
        for (int i = 0; i < n; ++i)
            engine->Step(seconds);
    }

    CollectionPeer peer;
    std::vector<bool> events;
    bool subscribed = false;
};

TEST_F(ProfilerClient, ConnectsDescribesTheDeviceFirstAndSendsHeartbeatsTagsAndMemory) {
    // Set before connecting: the remark is expected inside the description, and one Tag frame is
    // expected after it.
    Client().SetRemark("first run");
    Client().SetTagData("boss");
    Connect(std::vector<std::string>{"t1"});
    const auto frames = peer.Frames();
    ASSERT_EQ(kId(EMessageType::Connect), frames[0].id) << "the system description comes first";
    Profiler::ClientSystemInfo info;
    // Receiver reads from the message id on, but the peer has stripped the head. It is rebuilt
    // here and its first four bytes, the length, are skipped again.
    std::vector<std::uint8_t> packet = Head(static_cast<std::int32_t>(frames[0].body.size()), frames[0].id);
    packet.insert(packet.end(), frames[0].body.begin(), frames[0].body.end());
    info.Receiver(std::span(packet).subspan(4));
    // The text is cut at the slash, which leaves the space before it in place.
    EXPECT_EQ("Android OS 13 ", info.operatingSystem);
    EXPECT_EQ("8 x 4", info.screenResolution);
    EXPECT_EQ("345", info.reportId);
    EXPECT_EQ("first run", info.remarkInfo);
    EXPECT_EQ("2.0.0.1", info.packageVersion);
    EXPECT_EQ(std::vector<std::string>{"t1"}, info.tags.value_or(std::vector<std::string>{}));
    EXPECT_TRUE(info.autoConnect);
    EXPECT_EQ("run-1", info.buildRunId);
    EXPECT_EQ(service.Base(), info.reportWebAddress);
    // Built from the 12 given to ProjectVars in SetUp and the report id checked above.
    EXPECT_EQ("12/reportId-345/", Client().ScreenshotPath());
    ASSERT_TRUE(StepUntil([&] { return FramesOf(EMessageType::Tag).size() == 1; }, 0));
    EXPECT_EQ((std::vector<bool>{true, true}), events) << "raised when the attempt starts and when it connects";

    // The 2 s beyond the 5 s period are neither carried over nor made up for by a second
    // heartbeat.
    Frames(1, 7.0f); // one long frame: one heartbeat, the timer back to 0
    EXPECT_EQ(0.0f, Client().HeartBeatTimer());
    // The timer reaches 4 s, still short of 5, so the count must stay at one. The three frames
    // awaited are the description, the tag and the first heartbeat.
    Frames(4, 1.0f);
    ASSERT_TRUE(peer.WaitForFrames(3));
    ASSERT_TRUE(StepUntil([&] { return FramesOf(EMessageType::HeartBeat).size() == 1; }, 0));
    Frames(1, 1.0f); // 5 s after the last one
    ASSERT_TRUE(StepUntil([&] { return FramesOf(EMessageType::HeartBeat).size() == 2; }, 0));
    const auto beat = FramesOf(EMessageType::HeartBeat)[0].body;
    // Four bytes of text count plus the nine characters of "first run", the remark set at the top.
    EXPECT_EQ(4 + 9, static_cast<int>(beat.size()));

    Client().ReceiveMemoryMethod("100,20,30,40");
    ASSERT_TRUE(StepUntil([&] { return FramesOf(EMessageType::MemoryInfo).size() == 1; }, 0));
    EXPECT_EQ((std::vector<std::uint8_t>{100, 0, 0, 0, 30, 0, 0, 0, 20, 0, 0, 0, 40, 0, 0, 0}),
              FramesOf(EMessageType::MemoryInfo)[0].body)
        << "read as vss, pss, uss, rss; sent as vss, uss, pss, rss";
    // Capturing starts after the valid line, so the error can only stem from the malformed one,
    // whose third value is not a number.
    Platform::LogCapture capture;
    Client().ReceiveMemoryMethod("1,2,x,4");
    EXPECT_TRUE(capture.HasContaining(Platform::LogLevel::Error, DevopsProfilerClient::kLogBadMemory));
}

TEST_F(ProfilerClient, ScreenshotsFollowTheFrameCountWhileTheProfilerIsOn) {
    Connect();
    // SetInterval returns the interval now in force: 10 is raised to the floor of 30, while 45 is
    // kept.
    EXPECT_EQ(30, Client().SetInterval(10));
    EXPECT_EQ(45, Client().SetInterval(45));
    Client().SetInterval(30);
    // More frames than the interval, yet no shot. They do not count towards the first one either:
    // after switching on, 29 frames give nothing and the 30th triggers it.
    Frames(40);
    EXPECT_TRUE(FramesOf(EMessageType::ScreenShotTextureInfo).empty()) << "profiler off";
    Platform::Profiler::SetEnabled(true);
    Frames(29);
    EXPECT_TRUE(FramesOf(EMessageType::ScreenShotTextureInfo).empty());
    Frames(1);
    ASSERT_TRUE(StepUntil([&] { return !FramesOf(EMessageType::ScreenShotTextureInfo).empty(); }, 0));
    Profiler::ScreenShotTextureInfo shot;
    auto body = FramesOf(EMessageType::ScreenShotTextureInfo)[0].body;
    // Starts with the id alone, since Receiver expects no length in front.
    std::vector<std::uint8_t> packet{13, 0, 0, 0};
    packet.insert(packet.end(), body.begin(), body.end());
    shot.Receiver(packet);
    EXPECT_TRUE(shot.isAuto);
    EXPECT_EQ(0, shot.reason);
    // rfind with position 0 tests for a prefix; the rest of the name is left open.
    EXPECT_EQ(0u, shot.textureName.rfind("12/reportId-345/0_", 0)) << shot.textureName;
    EXPECT_GT(shot.frame, 0);
    // The image travels to the web service separately from the frame sent to the peer, so it needs
    // its own wait.
    ASSERT_TRUE(StepUntil([&] { return !service.Uploads().empty(); }, 0));
    EXPECT_EQ("12/reportId-345/", service.Uploads()[0].path);

    Platform::Profiler::SetEnabled(false); // no more automatic shots
    Client().ObjectReferences();
    // The mark, then its shot at once after it.
    auto markAt = [&]() -> std::size_t {
        const auto frames = peer.Frames();
        for (std::size_t i = 0; i + 1 < frames.size(); ++i)
            if (frames[i].id == kId(EMessageType::ObjectMemorySnapshot))
                return i + 1;
        return 0;
    };
    ASSERT_TRUE(StepUntil([&] { return markAt() != 0; }, 0));
    const auto frames = peer.Frames();
    const auto& mark = frames[markAt() - 1];
    const auto& markShot = frames[markAt()];
    EXPECT_EQ(std::vector<std::uint8_t>{0}, mark.body);
    EXPECT_EQ(kId(EMessageType::ScreenShotTextureInfo), markShot.id);
    // The reason is the last 32-bit number of the body, so its low byte sits four from the end,
    // with the automatic flag just before it.
    EXPECT_EQ(1, markShot.body[markShot.body.size() - 4]) << "reason ObjectSnapShot";
    EXPECT_EQ(0, markShot.body[markShot.body.size() - 5]) << "not automatic";
}

TEST_F(ProfilerClient, RefusalsLogTheirLineAndCompleteWithFalse) {
    Platform::LogCapture capture;
    {
        Platform::Profiler::SetEnabled(true);
        auto task = Client().ConnectServer(false, "", "", "", std::nullopt);
        ASSERT_TRUE(Finish(task));
        EXPECT_FALSE(task.Result());
        EXPECT_FALSE(Client().IsConnect());
        EXPECT_TRUE(capture.Has(Platform::LogLevel::Error, DevopsProfilerClient::kLogProfilerEnabled));
        // Switched off again, or the next block would run into this same refusal.
        Platform::Profiler::SetEnabled(false);
    }
    {
        // A failed report request leaves the client marked as connected although the peer saw no
        // connection, hence the explicit stop before the next block.
        service.reportStatus = 500;
        auto task = Client().ConnectServer(false, "", "", "", std::nullopt);
        ASSERT_TRUE(Finish(task));
        EXPECT_FALSE(task.Result());
        EXPECT_TRUE(capture.Has(Platform::LogLevel::Error, DevopsProfilerClient::kLogNoReportId));
        EXPECT_TRUE(Client().IsConnect()) << "kept until StopConnectServer";
        Client().StopConnectServer();
        EXPECT_FALSE(Client().IsConnect());
        EXPECT_EQ(0, peer.Connections());
    }
    {
        Client().GlobleDisable();
        auto task = Client().ConnectServer(false, "", "", "", std::nullopt);
        ASSERT_TRUE(Finish(task));
        EXPECT_FALSE(task.Result());
        EXPECT_TRUE(capture.Has(Platform::LogLevel::Error, DevopsProfilerClient::kLogGlobleDisable));
    }
}

TEST_F(ProfilerClient, WithoutPerformanceInformationNothingIsSent) {
    Package(std::nullopt);
    Platform::LogCapture capture;
    auto task = Client().ConnectServer(false, "", "", "", std::nullopt);
    ASSERT_TRUE(Finish(task));
    EXPECT_FALSE(task.Result());
    EXPECT_TRUE(capture.Has(Platform::LogLevel::Error, DevopsProfilerClient::kLogNoPerformanceInfo));
    // Refused before a report id was even asked for.
    EXPECT_EQ(0, service.ReportIdRequests());
    // A build that is not a development build is refused as well.
    Vorex::Core::DevelopmentSetting::SetDevelopmentBuild(false);
    auto off = Client().ConnectServer(false, "", "", "", std::nullopt);
    ASSERT_TRUE(Finish(off));
    EXPECT_FALSE(off.Result());
    EXPECT_EQ(0, peer.Connections());
}

TEST_F(ProfilerClient, ASecondConnectEndsTheFirstAndDeadPeersStopTheClient) {
    Connect();
    ASSERT_EQ(1, peer.Connections());
    Connect(); // the first connection is closed, its events not doubled
    ASSERT_EQ(2, peer.Connections());
    // Two trues for the first connect, one false when the second attempt closes it, then two more
    // trues. A doubled subscription or a late close of the old connection would add entries.
    EXPECT_EQ((std::vector<bool>{true, true, false, true, true}), events);

    peer.Send(Head(-1, 0)); // a bad length ends the session, which stops the client
    ASSERT_TRUE(StepUntil([&] { return !Client().IsConnect(); }, 0));
    EXPECT_FALSE(events.back());

    Connect();
    peer.CloseConnection(); // the server drops the connection
    ASSERT_TRUE(StepUntil([&] { return !Client().IsConnect(); }, 0));

    Vorex::Testing::DeadLoopbackPort dead;
    Core::DevopsSetting::Current().profilerServerPort = dead.Port();
    // Cleared so that the expected pair covers this attempt alone.
    events.clear();
    auto task = Client().ConnectServer(false, "", "", "", std::nullopt);
    ASSERT_TRUE(Finish(task));
    // The result says that an attempt began, not that it succeeded; the refusal shows up later
    // through IsConnect and the false event.
    EXPECT_TRUE(task.Result()) << "an attempt was started";
    ASSERT_TRUE(StepUntil([&] { return !Client().IsConnect(); }));
    EXPECT_EQ((std::vector<bool>{true, false}), events) << "the refused connect stops the client";
    // Steps on with the client stopped, so that a fault in its frame update after the failure
    // would surface here.
    Frames(3);
}

} // namespace
} // namespace Devops::Testing
