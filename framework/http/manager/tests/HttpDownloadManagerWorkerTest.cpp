// The download manager's worker loop on the manual wait clock.
#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "framework/http/manager/tests/ManagerTestSupport.h"
#include "platform/log/Log.h"
#include "platform/testing/NamedCase.h"
#include "platform/threading/WaitClock.h"

namespace {

using namespace Vorex::Testing;
using namespace std::chrono_literals;
using Platform::WaitClock;
using Vorex::Framework::KeepAlive::MobilePlatformKeepAlive;
using Vorex::Tools::ContentServerFault;
using Vorex::Tools::FaultRule;
using Waits = std::vector<WaitClock::Duration>;
using State = HttpDownloadManager::State;

// Every test here runs on manual time: the worker's sleeps end only by a wake or when the test moves the clock.
class WorkerTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        WaitClock::UseManual();
    }

    // The worker sleeps, with `running` downloads under way.
    bool Asleep(std::size_t running) {
        return WaitUntil([&] { return manager->Counts().running == running && WaitClock::PendingWaits().size() == 1; });
    }
    // Moves the clock on by `by` and waits until the worker has come round to its next sleep.
    bool AdvanceOneTurn(WaitClock::Duration by) {
        const auto begun = WaitClock::WaitsBegun();
        WaitClock::Advance(by);
        return WaitUntil([&] { return WaitClock::WaitsBegun() > begun && WaitClock::PendingWaits().size() == 1; });
    }
    // The platform's answers for the network and the application state; the focus handler hears of the latter.
    void SetOnCarrier(bool onCarrier) {
        Platform::Journal::SetAnswer(Platform::DownloaderHostClasses::kCarrierDataKey, onCarrier ? "true" : "false");
    }
    void SetInBackground(bool inBackground) {
        Platform::Journal::SetAnswer(Platform::DownloaderHostClasses::kBackgroundKey, inBackground ? "true" : "false");
        focusHandler(!inBackground);
    }
    // A normal task whose download stays under way until the server lets it go.
    void QueueStalled(const std::string& name, bool urgent = false) {
        auto bytes = Serve(name + ".bin", 1000);
        server.AddFault(FaultRule{.kind = ContentServerFault::Stall, .path = "/" + name + ".bin"});
        Queue(name, name + ".bin", bytes, results.Callback(), urgent);
    }
};

// --- the hold-off after a network failure in the background ---

struct HoldOffCase : NamedCase {
    bool backInFront; // the application comes back to the front during the hold-off
};

const HoldOffCase kHoldOffs[] = {{{"FiveStepsOfOneSecond"}, false}, {{"BackInFront"}, true}};

class HoldOffTest : public WorkerTest, public ::testing::WithParamInterface<HoldOffCase> {};

TEST_P(HoldOffTest, BackgroundRetryHoldsOffWithoutFreezingCallers) {
    auto a = Serve("a.bin", 2000);
    server.AddFault(FaultRule{.kind = ContentServerFault::Status, .path = "/a.bin", .status = 503});
    MakeManager("ok", "failed");
    ASSERT_TRUE(static_cast<bool>(focusHandler));
    SetInBackground(true);
    ASSERT_TRUE(manager->IsInBackground());

    Queue("a", "a.bin", a, results.Callback());
    manager->Start();
    // After the failure the task is queued again and, with nothing else queued or running, the worker holds
    // off in steps of one second.
    ASSERT_TRUE(WaitUntil([&] {
        auto c = manager->Counts();
        return c.retry == 1 && c.running == 0 && WaitClock::PendingWaits() == Waits{1s};
    }));
    // Time stands still now, so these would never return if the hold-off held the queue lock.
    manager->SetThreadLimit(3);
    (void)manager->Counts();
    server.ClearFaults(); // the next try succeeds

    const int steps = GetParam().backInFront ? 2 : 5;
    for (int step = 1; step < steps; ++step) {
        ASSERT_TRUE(AdvanceOneTurn(1s));
        EXPECT_EQ(WaitClock::PendingWaits(), (Waits{1s})) << "still holding off after step " << step;
        EXPECT_EQ(manager->Counts().retry, 1u);
    }
    EXPECT_TRUE(results.Of("a").empty());
    if (GetParam().backInFront)
        SetInBackground(false); // the hold-off ends at once, with no time passing
    else
        WaitClock::Advance(1s); // the fifth step ends it
    ASSERT_TRUE(results.WaitFor("a"));
    EXPECT_EQ(results.Of("a").size(), 1u);
    EXPECT_EQ(results.Of("a").front().error, ErrorType::None);
}

INSTANTIATE_TEST_SUITE_P(Ends, HoldOffTest, ::testing::ValuesIn(kHoldOffs), CaseName{});

// A failed task that a success put back in the retry queue while the manager was aborted, then asked for as
// urgent: its retry node becomes a stale node of a promoted task, purged before the retry queue is grouped, so
// the task itself must wait in the urgent queue.
TEST_F(WorkerTest, AFailedTaskWaitingForRetryIsDownloadedWhenPromoted) {
    MakeManager();
    manager->SetThreadLimit(4);
    auto a = Serve("a.bin", 1000, 1);
    auto b = Serve("b.bin", 1000, 2);
    server.AddFault(FaultRule{.kind = ContentServerFault::Status, .path = "/a.bin", .status = 404});
    server.AddFault(FaultRule{.kind = ContentServerFault::Stall, .path = "/b.bin"});
    Queue("a", "a.bin", a, results.Callback(false));
    manager->Start(); // before b: Start does not wake a worker that already sleeps
    Queue("b", "b.bin", b, results.Callback(), true);
    ASSERT_TRUE(results.WaitFor("a"));
    ASSERT_EQ(results.Of("a").front().error, ErrorType::MissingFile);

    manager->Abort(); // b is urgent and goes on; a waits in the failed list
    server.ClearFaults();
    server.ReleaseStalls();
    ASSERT_TRUE(results.WaitFor("b"));
    // b's success gave a another try, but the aborted manager starts no normal group.
    ASSERT_TRUE(WaitUntil([&] { return manager->Counts().retry == 1 && !manager->IsWorkerRunning(); }));

    Queue("a", "a.bin", a, TaskCallback{}, true);
    ASSERT_TRUE(results.WaitFor("a", 2));
    EXPECT_EQ(results.Of("a").back().error, ErrorType::None);
    EXPECT_EQ(ReadFileBytes(Out("a")), a);
    ASSERT_TRUE(WaitUntil([&] { return manager->Counts().queued == 0 && manager->Counts().retry == 0; }));
}

} // namespace
