// The download manager end to end: queues and callbacks, grouping seen in the server's log, urgent preemption,
// re-entrant callbacks, network failures held back and retried, and where results are delivered.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>

#include "framework/core/base/TextFormat.h"
#include "framework/http/manager/tests/ManagerTestSupport.h"
#include "platform/log/Log.h"

namespace {

using namespace Vorex::Testing;
using Vorex::Tools::ContentServerFault;
using Vorex::Tools::FaultRule;

TEST_F(ManagerTest, NormalTasksWaitForStartUrgentOnesDoNotAndEveryCallbackHearsOffTheMainThread) {
    MakeManager();
    auto a = Serve("a.bin", 3000, 1);
    auto b = Serve("b.bin", 5000, 2);
    auto first = results.Callback();
    Queue("a", "a.bin", a, first);
    // A second request for a known name only adds its callback; its other parameters are ignored.
    manager->Download("a", "nowhere.bin", -1, {Out("elsewhere")}, 0, 1, 0, results.Callback());
    Queue("b", "b.bin", b, results.Callback(), true);

    ASSERT_TRUE(results.WaitFor("b"));
    EXPECT_EQ(manager->Counts().normal, 1u) << "a normal task waits for Start";
    EXPECT_EQ(GetsOf("/a.bin"), 0u);

    manager->Start();
    ASSERT_TRUE(results.WaitFor("a", 2));
    EXPECT_TRUE(WaitUntil([&] { return manager->IsDone(); }));
    EXPECT_EQ(ReadFileBytes(Out("a")), a);
    EXPECT_EQ(ReadFileBytes(Out("b")), b);
    EXPECT_FALSE(std::filesystem::exists(Out("elsewhere")));
    EXPECT_EQ(GetsOf("/nowhere.bin"), 0u);
    EXPECT_EQ(manager->CompleteSize(), 3000) << "only normal tasks collect size";

    for (const auto& r : results.Results()) {
        EXPECT_EQ(r.error, ErrorType::None) << r.name;
        EXPECT_FALSE(r.onMainThread) << r.name;
    }
    EXPECT_GE(JavaCalls(std::string(Vorex::Framework::KeepAlive::MobilePlatformKeepAlive::kKeepAliveManagerClass) +
                        ".getInstance"),
              1u)
        << "the worker switches the keep-alive service";
}

TEST_F(ManagerTest, ManyRangesOfOnePathComeInOneCombinedDownload) {
    MakeManager();
    manager->SetThreadLimit(4);
    constexpr int kTasks = 40;
    constexpr std::size_t kPiece = 700, kGap = 300; // apart, so that each range stays its own in the header
    auto file = Serve("pack.bin", kTasks * (kPiece + kGap));
    for (int i = 0; i < kTasks; ++i) {
        const std::int64_t from = static_cast<std::int64_t>(i * (kPiece + kGap));
        const std::int64_t to = from + static_cast<std::int64_t>(kPiece) - 1;
        const std::string name = "p" + std::to_string(i);
        manager->Download(name, "pack.bin", -1, {Out(name)}, from, to, Crc32Of(Slice(file, from, to)),
                          results.Callback());
    }
    manager->Start();
    for (int i = 0; i < kTasks; ++i)
        ASSERT_TRUE(results.WaitFor("p" + std::to_string(i)));
    for (int i = 0; i < kTasks; ++i) {
        EXPECT_EQ(results.Of("p" + std::to_string(i)).front().error, ErrorType::None);
        const auto from = static_cast<std::int64_t>(i * (kPiece + kGap));
        EXPECT_EQ(ReadFileBytes(Out("p" + std::to_string(i))), Slice(file, from, from + kPiece - 1));
    }
    // One native download asks for many ranges per request (32 at most); forty separate downloads would have
    // made forty requests.
    ASSERT_TRUE(server.WaitForRequests(1));
    const auto gets = GetsOf("/pack.bin");
    EXPECT_LE(gets, 2u);
    std::size_t ranges = 0;
    for (const auto& r : server.Requests())
        if (r.path == "/pack.bin")
            ranges += static_cast<std::size_t>(std::count(r.range.begin(), r.range.end(), ',')) + 1;
    EXPECT_EQ(ranges, static_cast<std::size_t>(kTasks));
}

TEST_F(ManagerTest, UrgentTaskTakesThreadsFromANormalDownloadThatHoldsThemAll) {
    MakeManager();
    manager->SetThreadLimit(0); // every thread for normal work
    const std::int64_t bigSize = static_cast<std::int64_t>(HttpDownloadManager::MaxThreadCount()) * 8 * 1048576;
    {
        std::ofstream(temp / "www/big.bin").close();
        std::filesystem::resize_file(temp / "www/big.bin", static_cast<std::uintmax_t>(bigSize)); // sparse
    }
    server.AddFault(FaultRule{.kind = ContentServerFault::Stall, .path = "/big.bin"});
    manager->Download("big", "big.bin", -1, {Out("big")}, 0, bigSize - 1, "", results.Callback());
    manager->Start();
    ASSERT_TRUE(WaitUntil([&] { return manager->Counts().running == 1 && server.ActiveStalls() >= 1; }));

    auto small = Serve("small.bin", 4000);
    Queue("small", "small.bin", small, results.Callback(), true);
    // Without preemption the urgent task could not start while the stalled download holds every thread.
    ASSERT_TRUE(results.WaitFor("small"));
    EXPECT_EQ(results.Of("small").front().error, ErrorType::None);
    EXPECT_EQ(ReadFileBytes(Out("small")), small);
    EXPECT_TRUE(results.Of("big").empty()) << "the preempted task is queued again, not reported";
    EXPECT_EQ(manager->Counts().all, 1u);
}

TEST_F(ManagerTest, CallbackMayCallBackIntoTheManagerAndOnTheSameTask) {
    Platform::LogCapture log;
    MakeManager();
    auto a = Serve("a.bin", 2000);
    server.AddFault(FaultRule{.kind = ContentServerFault::Status, .path = "/a.bin", .status = 404});
    std::atomic<int> calls{0};
    TaskCallback retry([&](const std::string& name, ErrorType error) {
        results.Record(name, error);
        if (calls++ == 0 && error != ErrorType::None) {
            // From inside the delivery: the task's own registration and the queue lock are both taken here.
            server.ClearFaults();
            (void)manager->Counts();
            Queue("a", "a.bin", a, results.Callback(), true);
            return false; // hear the next result too
        }
        return true;
    });
    Queue("a", "a.bin", a, retry);
    manager->Start();
    ASSERT_TRUE(results.WaitFor("a", 3));
    auto of = results.Of("a");
    EXPECT_EQ(of[0].error, ErrorType::MissingFile);
    EXPECT_EQ(of[1].error, ErrorType::None);
    EXPECT_EQ(of[2].error, ErrorType::None);
    EXPECT_EQ(ReadFileBytes(Out("a")), a);
    // The failure is logged under the first combined download's id.
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error,
                        Vorex::Core::FormatNumbered(HttpDownloadManager::kDownloadFailFormat, {"0", "MissingFile"})));
}

TEST_F(ManagerTest, NetworkFailureIsHeldBackWhileOthersRunAndRetriedAfterTheirSuccess) {
    // Two mirrors, both dead for a.bin; both hold b.bin back until the test releases it, so b is still running
    // when a fails, whichever mirror b's download is on by then.
    std::filesystem::create_directories(temp / "www/m1");
    std::filesystem::create_directories(temp / "www/m2");
    auto a = Serve("m1/a.bin", 3000, 3);
    WriteFile(temp / "www/m2/a.bin", a);
    auto b = Serve("m1/b.bin", 3000, 4);
    WriteFile(temp / "www/m2/b.bin", b);
    baseUrls = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{server.Url("/m1"), server.Url("/m2")});
    for (const char* path : {"/m1/a.bin", "/m2/a.bin"})
        server.AddFault(FaultRule{.kind = ContentServerFault::Status, .path = path, .status = 503});
    for (const char* path : {"/m1/b.bin", "/m2/b.bin"})
        server.AddFault(FaultRule{.kind = ContentServerFault::Stall, .path = path});
    MakeManager();
    manager->SetThreadLimit(4);
    Queue("a", "a.bin", a, results.Callback());
    Queue("b", "b.bin", b, results.Callback());
    manager->Start();

    ASSERT_TRUE(WaitUntil([&] { return manager->Counts().netFailed == 1; }));
    EXPECT_TRUE(results.Of("a").empty()) << "held back, not reported";

    server.ClearFaults(); // the mirrors come back
    server.ReleaseStalls();
    ASSERT_TRUE(results.WaitFor("a"));
    ASSERT_TRUE(results.WaitFor("b"));
    EXPECT_EQ(results.Of("a").size(), 1u);
    EXPECT_EQ(results.Of("a").front().error, ErrorType::None);
    EXPECT_EQ(ReadFileBytes(Out("a")), a);
}

TEST_F(ManagerTest, HeldBackTaskIsReportedWhenNothingElseIsLeft) {
    auto a = Serve("a.bin", 1000, 3);
    auto b = Serve("b.bin", 1000, 4);
    server.AddFault(FaultRule{.kind = ContentServerFault::Status, .path = "/a.bin", .status = 503});
    server.AddFault(FaultRule{.kind = ContentServerFault::Stall, .path = "/b.bin", .times = 1});
    MakeManager();
    manager->SetThreadLimit(4);
    Queue("a", "a.bin", a, results.Callback());
    // b ends with another error while a is held back: a must still hear its failure.
    manager->Download("b", "b.bin", -1, {Out("b")}, 0, 999, Crc32Of(b) + 1, results.Callback());
    manager->Start();
    ASSERT_TRUE(WaitUntil([&] { return manager->Counts().netFailed == 1; }));
    // Release b only once its request is held: a release before the stall begins would leave it stalled.
    ASSERT_TRUE(WaitUntil([&] { return server.ActiveStalls() == 1; }));
    server.ReleaseStalls();
    ASSERT_TRUE(results.WaitFor("b"));
    ASSERT_TRUE(results.WaitFor("a"));
    EXPECT_EQ(results.Of("a").front().error, ErrorType::NetError);
    EXPECT_EQ(results.Of("b").front().error, ErrorType::CheckFail);
}

// Abort and ClearAllTasks deliver the results already in on the calling thread.
class DeliveryOnAbortTest : public ManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DeliveryOnAbortTest, ResultsAlreadyInArriveOnTheAbortingThread) {
    const bool clearAll = GetParam();
    MakeManager();
    manager->SetThreadLimit(4);
    auto a = Serve("a.bin", 1000, 1);
    auto b = Serve("b.bin", 1000, 2);
    auto c = Serve("c.bin", 1000, 3);
    server.AddFault(FaultRule{.kind = ContentServerFault::Stall, .path = "/b.bin"});
    server.AddFault(FaultRule{.kind = ContentServerFault::Stall, .path = "/c.bin"});
    std::promise<void> entered, release;
    auto releaseFuture = release.get_future().share();
    TaskCallback blocker([&, releaseFuture](const std::string& name, ErrorType error) {
        results.Record(name, error);
        entered.set_value();
        releaseFuture.wait(); // keeps the worker in its delivery
        return true;
    });
    Queue("a", "a.bin", a, blocker);
    Queue("b", "b.bin", b, results.Callback());
    manager->Start();
    ASSERT_TRUE(WaitUntil([&] { return server.ActiveStalls() == 1; }));
    entered.get_future().wait();
    // Queued only now that the worker is held in a's delivery, so no scheduling step can start it: a normal
    // task still waiting, which ClearAllTasks drops.
    Queue("c", "c.bin", c, results.Callback());
    server.ReleaseStalls(); // b ends now; the worker cannot handle it
    ASSERT_TRUE(WaitUntil([&] { return manager->Counts().finishedUnprocessed == 1; }));

    std::thread::id aborter;
    std::thread thread([&] {
        aborter = std::this_thread::get_id();
        clearAll ? manager->ClearAllTasks() : manager->Abort();
    });
    thread.join();
    release.set_value();
    ASSERT_EQ(results.Of("b").size(), 1u);
    EXPECT_EQ(results.Of("b").front().thread, aborter);
    EXPECT_EQ(results.Of("b").front().error, ErrorType::None);
    EXPECT_EQ(manager->CurState(), HttpDownloadManager::State::Abort);
    EXPECT_TRUE(results.Of("c").empty());
    EXPECT_EQ(manager->Counts().all, clearAll ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(AbortAndClear, DeliveryOnAbortTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ClearAllTasks" : "Abort"; });

} // namespace
