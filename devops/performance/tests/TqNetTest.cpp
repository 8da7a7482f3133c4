// The profiler's TCP transport over real loopback sockets: frames read whole however they arrive, lengths refused
// by ending the session, one end per session, frames written whole from many threads, the server role, the
// connect failure, and the GZip packing checked by gzip itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "devops/core/DevopsCoreDefine.h"
#include "devops/performance/TqSocket.h"
#include "devops/performance/TqTool.h"
#include "devops/performance/tests/CollectionPeer.h"
#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/Loopback.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/WaitUntil.h"

namespace Devops::Testing {
namespace {

using namespace TqNet;

// Records what the transport tells it, in order, from the I/O thread.
class RecordingSession : public TqSession {
public:
    void OnConnected() override {
        TqSession::OnConnected();
        Note("connected");
    }
    void OnReciveMsg(std::int32_t msgId, const std::vector<std::uint8_t>& buffer) override {
        {
            std::lock_guard lock(mutex);
            messages.push_back(buffer);
            ids.push_back(msgId);
        }
        if (throwOnMessage)
            throw std::runtime_error("handler failed");
    }
    void OnDisConnected() override {
        TqSession::OnDisConnected();
        Note("disconnected");
    }
    void Note(const std::string& event) {
        std::lock_guard lock(mutex);
        events.push_back(event);
    }
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex);
        return events;
    }
    std::size_t MessageCount() {
        std::lock_guard lock(mutex);
        return messages.size();
    }

    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::vector<std::uint8_t>> messages;
    std::vector<std::int32_t> ids;
    std::atomic<bool> throwOnMessage{false};
};

bool Eventually(const std::function<bool()>& condition) {
    return Vorex::Testing::WaitUntil(condition, std::chrono::seconds(20));
}

class Transport : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }

    // A client connected to the peer, with its session.
    std::shared_ptr<RecordingSession> Connect(TqSocket<RecordingSession>& socket) {
        socket.StartAsClient("127.0.0.1", peer.Port(), [this] { ++failed; });
        EXPECT_TRUE(peer.WaitForConnection());
        EXPECT_TRUE(Eventually([&] { return socket.GetSession() != nullptr; }));
        // The session exists before its connection is marked: wait for that too.
        EXPECT_TRUE(Eventually([&] { return socket.GetSession() && !socket.GetSession()->IsDisconnect(); }));
        return socket.GetSession();
    }

    CollectionPeer peer;
    std::atomic<int> failed{0};
};

TEST_F(Transport, AHeadInPiecesAndALaterBodyAreReadWholeAndThePeerClosingEndsTheSessionOnce) {
    TqSocket<RecordingSession> socket;
    auto session = Connect(socket);
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->IsDisconnect());
    const auto head = Head(3, 7);
    peer.Send({head.begin(), head.begin() + 3});
    peer.Send({head.begin() + 3, head.end()});
    peer.Send({'a'});
    peer.Send({'b', 'c'});
    ASSERT_TRUE(Eventually([&] { return session->MessageCount() == 1; }));
    peer.Send(Head(2, 9));
    peer.Send({'x', 'y'});
    ASSERT_TRUE(Eventually([&] { return session->MessageCount() == 2; }));
    EXPECT_EQ((std::vector<std::uint8_t>{'a', 'b', 'c'}), session->messages[0]);
    EXPECT_EQ((std::vector<std::uint8_t>{'x', 'y'}), session->messages[1]);
    EXPECT_EQ((std::vector<std::int32_t>{0, 0}), session->ids) << "the id passed is always 0";

    peer.CloseConnection();
    ASSERT_TRUE(Eventually([&] { return session->IsDisconnect(); }));
    ASSERT_TRUE(Eventually([&] { return session->Events().size() == 2; }));
    session->Clear(); // a second end does nothing
    EXPECT_EQ((std::vector<std::string>{"connected", "disconnected"}), session->Events());
    EXPECT_EQ(0, failed.load());
}

TEST_F(Transport, ABadLengthOrAFailingHandlerEndsTheSessionThroughItsDisconnectPath) {
    Core::DevopsSetting::Current().maxFrameBytes = 64;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool throwing;
        const char* log; // null: no error line
    };
    const Case cases[] = {
        {"Negative", Head(-5, 1), false, TqSession::kLogRcvHeadError},
        {"OverTheCap", Head(65, 1), false, TqSession::kLogRcvHeadError},
        {"Empty", Head(0, 1), false, nullptr},
        {"HandlerThrows",
         [] {
             auto b = Head(1, 1);
             b.push_back(0);
             return b;
         }(),
         true, TqSession::kLogRcvBodyError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::LogCapture capture;
        TqSocket<RecordingSession> socket;
        const int before = peer.Connections();
        socket.StartAsClient("127.0.0.1", peer.Port(), nullptr);
        ASSERT_TRUE(peer.WaitForConnection(before + 1));
        ASSERT_TRUE(Eventually([&] { return socket.GetSession() != nullptr; }));
        auto session = socket.GetSession();
        session->throwOnMessage = c.throwing;
        peer.Send(c.bytes);
        ASSERT_TRUE(Eventually([&] { return session->Events().size() == 2; }));
        ASSERT_TRUE(peer.WaitForPeerClose()) << "the session closes its socket";
        if (c.log)
            EXPECT_TRUE(capture.HasContaining(Platform::LogLevel::Error, c.log));
        else
            EXPECT_EQ(0u, capture.Count(Platform::LogLevel::Error));
    }
    // At the cap itself the frame is read.
    TqSocket<RecordingSession> socket;
    const int before = peer.Connections();
    socket.StartAsClient("127.0.0.1", peer.Port(), nullptr);
    ASSERT_TRUE(peer.WaitForConnection(before + 1));
    ASSERT_TRUE(Eventually([&] { return socket.GetSession() != nullptr; }));
    auto bytes = Head(64, 1);
    bytes.resize(8 + 64, 'z');
    peer.Send(bytes);
    ASSERT_TRUE(Eventually([&] { return socket.GetSession()->MessageCount() == 1; }));
}

TEST_F(Transport, WritesFromManyThreadsArriveAsWholeFramesAndClosingEndsTheClientSession) {
    TqSocket<RecordingSession> socket;
    auto session = Connect(socket);
    ASSERT_TRUE(session);
    constexpr int kThreads = 4, kFrames = 50;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < kFrames; ++i) {
                auto frame = Head(4000, t);
                frame.resize(8 + 4000, static_cast<std::uint8_t>(t));
                session->SendMsg(frame, static_cast<std::int32_t>(frame.size()));
                frame.assign(frame.size(), 0xEE); // the caller may rewrite its buffer at once
            }
        });
    for (auto& w : writers)
        w.join();
    ASSERT_TRUE(peer.WaitForFrames(kThreads * kFrames));
    const auto frames = peer.Frames();
    ASSERT_EQ(static_cast<std::size_t>(kThreads * kFrames), frames.size());
    for (const auto& frame : frames)
        EXPECT_EQ(std::vector<std::uint8_t>(4000, static_cast<std::uint8_t>(frame.id)), frame.body);

    socket.Close();
    ASSERT_TRUE(Eventually([&] { return session->Events().size() == 2; }));
    EXPECT_TRUE(peer.WaitForPeerClose());
}

TEST_F(Transport, ARefusedConnectCallsItsCallbackOnceAndABadAddressIsLogged) {
    Platform::LogCapture capture;
    Vorex::Testing::DeadLoopbackPort dead;
    TqSocket<RecordingSession> socket;
    socket.StartAsClient("127.0.0.1", dead.Port(), [this] { ++failed; });
    ASSERT_TRUE(Eventually([&] { return failed.load() == 1; }));
    EXPECT_TRUE(capture.HasContaining(Platform::LogLevel::Info, "Client Start Success!"));
    EXPECT_TRUE(Eventually([&] { return capture.Count(Platform::LogLevel::Error) == 1; }));
    EXPECT_EQ(nullptr, socket.GetSession());

    const auto started = capture.Count(Platform::LogLevel::Info);
    TqSocket<RecordingSession> bad;
    bad.StartAsClient("not-an-address", 1, [this] { ++failed; });
    EXPECT_EQ(2u, capture.Count(Platform::LogLevel::Error)) << "the parse failure, logged at once";
    EXPECT_EQ(started, capture.Count(Platform::LogLevel::Info)) << "no start line";
    EXPECT_EQ(1, failed.load());
}

TEST_F(Transport, AServerOnLoopbackKeepsOneSessionPerConnectionUntilItEnds) {
    TqSocket<RecordingSession> server;
    server.StartAsServer("", 0);
    ASSERT_NE(0, server.ListenPort());
    PlainClient first(server.ListenPort()), second(server.ListenPort());
    ASSERT_TRUE(first.connected && second.connected);
    ASSERT_TRUE(Eventually([&] { return server.GetSesstionLst().size() == 2; }));
    auto frame = Head(2, 3);
    frame.push_back('o');
    frame.push_back('k');
    second.Send(frame);
    ASSERT_TRUE(Eventually([&] {
        for (const auto& s : server.GetSesstionLst())
            if (s->MessageCount() == 1)
                return true;
        return false;
    }));
    first.Close();
    ASSERT_TRUE(Eventually([&] { return server.GetSesstionLst().size() == 1; }));
    EXPECT_EQ(1u, server.GetSesstionLst()[0]->MessageCount());
    PlainClient third(server.ListenPort()); // still accepting
    ASSERT_TRUE(Eventually([&] { return server.GetSesstionLst().size() == 2; }));
}

TEST(TqTool, PackedJsonIsGZipAsGzipReadsItAndInflatingIsCapped) {
    Vorex::Testing::FreshProcess();
    TqMsg msg;
    msg.seq = 3;
    msg.cmd = 4;
    msg.err = -1;
    const auto packed = TqTool::PackNetMsg(msg);
    ASSERT_GT(packed.size(), 4u);
    EXPECT_EQ(packed.size() - 4, static_cast<std::size_t>(Int32At(packed, 0)));
    Vorex::Testing::TempFolder folder;
    const std::string path = folder.Path() + "/msg.gz";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(packed.data() + 4), packed.size() - 4);
    FILE* pipe = ::popen(("gzip -dc '" + path + "'").c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    char text[256] = {};
    const auto n = std::fread(text, 1, sizeof text - 1, pipe);
    ASSERT_EQ(0, ::pclose(pipe));
    EXPECT_EQ("{\"seq\":3,\"cmd\":4,\"err\":-1}", std::string(text, n));
    const auto back = TqTool::DeSerialize<TqMsg>(std::span(packed).subspan(4));
    EXPECT_EQ(4, back.cmd);

    EXPECT_THROW(TqTool::DeCompress(std::vector<std::uint8_t>{1, 2, 3}), TqNetError);
    const std::vector<std::uint8_t> zeros(4096, 0);
    const auto bomb = TqTool::Compress(zeros);
    Core::DevopsSetting::Current().maxFrameBytes = 4095;
    EXPECT_THROW(TqTool::DeCompress(bomb), TqNetError);
    Core::DevopsSetting::Current().maxFrameBytes = 4096;
    EXPECT_EQ(zeros, TqTool::DeCompress(bomb));
    auto truncated = bomb;
    truncated.resize(truncated.size() / 2);
    EXPECT_THROW(TqTool::DeCompress(truncated), TqNetError);
    Vorex::Testing::FreshProcess();
}

TEST(TqTool, LogLinesCarryTheTimeAndLoggingOffStaysOff) {
    Vorex::Testing::FreshProcess();
    // Sessions of earlier tests may still log from the I/O thread: only this test's lines are counted.
    auto lines = std::make_shared<std::vector<std::pair<std::string, LogLevel>>>();
    auto mutex = std::make_shared<std::mutex>();
    TqTool::SetLog(true, [lines, mutex](const std::string& text, LogLevel level) {
        if (text.find(" >> hello") != std::string::npos || text.find(" >> gone") != std::string::npos) {
            std::lock_guard lock(*mutex);
            lines->emplace_back(text, level);
        }
    });
    TqTool::LogMsg("hello", LogLevel::Warn);
    TqTool::SetLog(false, nullptr);
    TqTool::SetLog(true, nullptr);
    TqTool::LogMsg("gone", LogLevel::Info);
    {
        std::lock_guard lock(*mutex);
        ASSERT_EQ(1u, lines->size());
        EXPECT_NE(std::string::npos, lines->at(0).first.find(" >> hello"));
        EXPECT_EQ(LogLevel::Warn, lines->at(0).second);
    }
    Vorex::Testing::FreshProcess();

    Platform::LogCapture capture;
    TqTool::LogMsg("odd", static_cast<LogLevel>(7));
    EXPECT_TRUE(capture.HasContaining(Platform::LogLevel::Error, std::string(" >> odd") + TqTool::kUnknowLogType));
}

} // namespace
} // namespace Devops::Testing
