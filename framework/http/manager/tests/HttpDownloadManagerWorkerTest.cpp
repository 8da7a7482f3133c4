// The download manager's worker loop on the manual wait clock: how long it sleeps, the background hold-off, the
// pause rules, the end of the work, quitting, and the queue nodes it drops.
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

// --- how long the worker sleeps between turns ---

struct WaitCase : NamedCase {
    bool urgent;         // the download under way carries an urgent task
    bool lowConsumption; // LowConsumptionMode
    bool abort;          // the manager is then aborted: nothing is left queued or running
    std::chrono::milliseconds wait;
};

const WaitCase kWaits[] = {
    {{"NormalDownloadUnderWay"}, false, false, false, 100ms},
    {{"LowConsumptionMode"}, false, true, false, 1000ms},
    {{"UrgentDownloadUnderWay"}, true, false, false, 50ms},
    {{"UrgentDownloadInLowConsumptionMode"}, true, true, false, 50ms},
    {{"NothingLeftAfterAbort"}, false, false, true, 2000ms},
};

class WaitTimeTest : public WorkerTest, public ::testing::WithParamInterface<WaitCase> {};

// The 10 ms of an urgent group that can start at once is seen with the dropped queue nodes below.
TEST_P(WaitTimeTest, TheWorkerSleepsAsTheRuleSays) {
    const WaitCase& row = GetParam();
    MakeManager();
    manager->SetLowConsumptionMode(row.lowConsumption);
    QueueStalled("a", row.urgent);
    if (!row.urgent)
        manager->Start();
    ASSERT_TRUE(Asleep(1));
    if (row.abort) {
        manager->Abort(); // wakes nobody: the sleep begun before ends first
        ASSERT_TRUE(AdvanceOneTurn(WaitClock::PendingWaits().front()));
    }
    EXPECT_EQ(WaitClock::PendingWaits(), (Waits{row.wait}));
}

INSTANTIATE_TEST_SUITE_P(Rule, WaitTimeTest, ::testing::ValuesIn(kWaits), CaseName{});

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

// --- the pause check ---

struct PauseCase : NamedCase {
    bool allowBackground, allowCarrierData; // the manager's permissions
    bool onCarrier, inBackground;           // the platform's state
    int reason;                             // the pause reason stored; 0: the manager keeps running
    bool resumeByPermissions = false;       // resumed by giving both permissions back, not by the state
};

const PauseCase kPauses[] = {
    {{"BothAllowed"}, true, true, true, true, 0},
    {{"CarrierForbiddenOnCarrier"}, true, false, true, false, 1},
    {{"CarrierForbiddenOffCarrier"}, true, false, false, true, 0},
    {{"BackgroundForbiddenInBackground"}, false, true, false, true, 2},
    {{"BackgroundForbiddenInFront"}, false, true, true, false, 0},
    {{"BothForbiddenOnCarrier"}, false, false, true, false, 3},
    {{"BothForbiddenInBackground"}, false, false, false, true, 3},
    {{"BothForbiddenInFrontOffCarrier"}, false, false, false, false, 0},
    {{"CarrierAllowedAgainWhileOnCarrier"}, true, false, true, false, 1, true},
};

class PauseTest : public WorkerTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseTest, CheckedEveryTwoSecondsOfTheClock) {
    const PauseCase& row = GetParam();
    MakeManager("ok", "failed");
    manager->SetAllowDownloadInBackground(row.allowBackground);
    manager->SetAllowCarrierDataNetworkDownload(row.allowCarrierData);
    QueueStalled("a");
    manager->Start();
    ASSERT_TRUE(Asleep(1));
    SetOnCarrier(row.onCarrier);
    if (row.inBackground)
        SetInBackground(true);

    ASSERT_TRUE(AdvanceOneTurn(1900ms)); // the turn at 1.9 s checks nothing
    EXPECT_EQ(manager->CurState(), State::Running);
    ASSERT_TRUE(AdvanceOneTurn(100ms)); // the one at 2 s does
    EXPECT_EQ(manager->CurState(), row.reason != 0 ? State::Pause : State::Running);
    EXPECT_EQ(static_cast<int>(manager->PauseReason()), row.reason);
    EXPECT_EQ(manager->Counts().running, 1u) << "a pause does not stop the download under way";
    if (row.reason == 0)
        return;

    if (row.resumeByPermissions) {
        manager->SetAllowDownloadInBackground(true);
        manager->SetAllowCarrierDataNetworkDownload(true);
    } else {
        SetOnCarrier(false);
        if (row.inBackground) {
            const auto begun = WaitClock::WaitsBegun();
            SetInBackground(false); // wakes the worker for a turn of its own
            ASSERT_TRUE(
                WaitUntil([&] { return WaitClock::WaitsBegun() > begun && WaitClock::PendingWaits().size() == 1; }));
        }
    }
    ASSERT_TRUE(AdvanceOneTurn(2s));
    EXPECT_EQ(manager->CurState(), State::Running);
    EXPECT_EQ(manager->PauseReason(), HttpDownloadManager::PauseStateReason::None);
}

INSTANTIATE_TEST_SUITE_P(Table, PauseTest, ::testing::ValuesIn(kPauses), CaseName{});

// The last download ends while paused: the worker stays to see the pause end, then finishes the work.
TEST_F(WorkerTest, WorkFinishedDuringAPauseIsDoneOnceThePauseEnds) {
    MakeManager("ok", "failed");
    manager->SetAllowCarrierDataNetworkDownload(false);
    QueueStalled("a");
    manager->Start();
    ASSERT_TRUE(Asleep(1));
    SetOnCarrier(true);
    ASSERT_TRUE(AdvanceOneTurn(2s));
    ASSERT_EQ(manager->CurState(), State::Pause);

    server.ClearFaults(); // the group under way finishes: nothing is queued or running any more
    server.ReleaseStalls();
    ASSERT_TRUE(results.WaitFor("a"));
    ASSERT_TRUE(Asleep(0));
    EXPECT_EQ(manager->CurState(), State::Pause);
    EXPECT_FALSE(manager->IsDone()) << "work ended in a pause is not done before the pause ends";

    SetOnCarrier(false);
    WaitClock::Advance(2s);
    ASSERT_TRUE(WaitUntil([&] { return manager->IsDone(); }));
    EXPECT_EQ(manager->CurState(), State::None);
}

// --- the end of the work in the background ---

struct EndCase : NamedCase {
    bool inBackground;
    bool oneFails;           // one of the two tasks gets 404
    const char* successText; // the failure text is "failed"
    const char* shown;       // the notification shown at the end; none when null
};

const EndCase kEnds[] = {
    {{"AllDoneInBackground"}, true, false, "ok", "ok"},
    {{"OneFailedInBackground"}, true, true, "ok", "failed"},
    {{"NoSuccessTextInBackground"}, true, false, "", nullptr},
    {{"InFront"}, false, true, "ok", nullptr},
};

class EndOfWorkTest : public WorkerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndOfWorkTest, InTheBackgroundTheKeepAliveNotificationMakesWayForTheResult) {
    const EndCase& row = GetParam();
    MakeManager(row.successText, "failed");
    if (row.inBackground)
        SetInBackground(true);
    auto a = Serve("a.bin", 1000, 1);
    auto b = Serve("b.bin", 1000, 2);
    if (row.oneFails)
        server.AddFault(FaultRule{.kind = ContentServerFault::Status, .path = "/b.bin", .status = 404});
    Queue("a", "a.bin", a, results.Callback());
    Queue("b", "b.bin", b, results.Callback());
    manager->Start();
    ASSERT_TRUE(WaitUntil([&] { return manager->IsDone(); }));
    manager->Dispose(); // waits for the worker's last turn
    EXPECT_EQ(manager->CurState(), State::None);

    const auto cancels = Platform::Journal::Find(Platform::DownloaderHostClasses::kNotificationsFacility, "Cancel");
    const auto shows = Platform::Journal::Find(Platform::DownloaderHostClasses::kNotificationsFacility, "Show");
    if (row.inBackground) {
        ASSERT_EQ(cancels.size(), 1u);
        EXPECT_EQ(cancels[0].args.at(0), "77") << "the keep-alive service's notification";
    } else {
        EXPECT_TRUE(cancels.empty());
    }
    if (row.shown) {
        ASSERT_EQ(shows.size(), 1u);
        EXPECT_EQ(shows[0].args.at(1), row.shown);
        EXPECT_LT(cancels.at(0).sequence, shows[0].sequence);
    } else {
        EXPECT_TRUE(shows.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Notifications, EndOfWorkTest, ::testing::ValuesIn(kEnds), CaseName{});

// --- quitting ---

TEST_F(WorkerTest, QuittingStopsTheWorkerAtItsNextTurn) {
    MakeManager("ok", "failed");
    ASSERT_TRUE(static_cast<bool>(quitHandler));
    QueueStalled("a");
    manager->Start();
    ASSERT_TRUE(Asleep(1));
    auto b = Serve("b.bin", 1000);
    Queue("b", "b.bin", b, results.Callback()); // waits for a thread (the limit is 1)
    const std::string turnOff = std::string(MobilePlatformKeepAlive::kKeepAliveManagerClass) + ".TurnOff";
    const auto turnOffs = JavaCalls(turnOff);

    quitHandler(); // wakes the worker; no time passes
    // The worker marks itself stopped, then turns the keep-alive service off.
    ASSERT_TRUE(WaitUntil([&] { return !manager->IsWorkerRunning() && JavaCalls(turnOff) > turnOffs; }));
    EXPECT_EQ(JavaCalls(turnOff), turnOffs + 1);
    EXPECT_TRUE(WaitClock::PendingWaits().empty()) << "left without sleeping again";
    EXPECT_EQ(manager->Counts().queued, 1u) << "nothing more was started";
    EXPECT_TRUE(results.Results().empty());
}

// --- queue nodes dropped while grouping ---

// A caller's own task; the caller may change its name while it waits (the service's adapter, too, reads the
// caller's object every time).
class CallerTask : public Dl::BaseSingleTask {
public:
    CallerTask(std::string name, std::string path, std::string dest, std::int64_t from, std::int64_t to,
               std::int32_t crc, const TaskCallback& callback)
        : BaseSingleTask(callback, true), m_name(std::move(name)), m_path(std::move(path)), m_dest(std::move(dest)),
          m_from(from), m_to(to), m_crc(crc) {}
    void Rename(const std::string& name) {
        std::lock_guard lock(m_mutex);
        m_name = name;
    }
    std::string GetResName() override {
        std::lock_guard lock(m_mutex);
        return m_name;
    }
    std::string GetRelativeUrlPath() override { return m_path; }
    std::int32_t GetPathPrefixHandle() override { return -1; }
    std::vector<std::string> GetSavePath() override { return {m_dest}; }
    std::int64_t GetFrom() override { return m_from; }
    std::int64_t GetTo() override { return m_to; }
    std::int32_t GetCRC32() override { return m_crc; }
    std::string GetMD5() override { return ""; }

private:
    std::mutex m_mutex;
    std::string m_name; // under m_mutex
    const std::string m_path, m_dest;
    const std::int64_t m_from, m_to;
    const std::int32_t m_crc;
};

// A node whose task's name is no longer among the queued tasks is dropped, with a warning, and the tasks taken
// before it go back to the head of the queue in their order. It is never put back itself: it would fail the same
// way at every turn.
TEST_F(WorkerTest, AQueueNodeWhoseNameIsNoLongerQueuedIsDroppedOnce) {
    MakeManager();
    Platform::LogCapture log;
    auto pack = Serve("pack.bin", 4000);
    auto gate = Serve("gate.bin", 100);
    std::promise<void> entered, release;
    auto releaseFuture = release.get_future().share();
    TaskCallback holdWorker([&, releaseFuture](const std::string& name, ErrorType error) {
        results.Record(name, error);
        entered.set_value();
        releaseFuture.wait(); // the worker stays in this delivery, holding no lock
        return true;
    });
    Queue("gate", "gate.bin", gate, holdWorker, true);
    entered.get_future().wait();

    // Four ranges of one file, all urgent: one group unless a node is dropped.
    std::vector<std::shared_ptr<CallerTask>> tasks;
    for (const char* name : {"t1", "x1", "t2", "x2"}) {
        const std::int64_t from = static_cast<std::int64_t>(tasks.size()) * 1000, to = from + 999;
        tasks.push_back(std::make_shared<CallerTask>(name, "pack.bin", Out(name), from, to,
                                                     Crc32Of(Slice(pack, from, to)), results.Callback()));
        manager->DownloadUrgent(tasks.back());
    }
    tasks[1]->Rename("x1-renamed");
    tasks[3]->Rename("x2-renamed");
    release.set_value();

    // First turn: x1's node goes and t1 goes back; the wake that the queuing left cuts the sleep short. Second
    // turn: x2's node goes, t1 and t2 go back. Nothing wakes the worker now: it sleeps the 10 ms of an urgent
    // group that can start at once.
    ASSERT_TRUE(WaitUntil([&] { return WaitClock::PendingWaits() == Waits{10ms}; }));
    const std::string warning = HttpDownloadManager::kMapRemoveWarning;
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, warning + "x1-renamed"));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, warning + "x2-renamed"));
    EXPECT_EQ(manager->Counts().urgent, 2u);

    WaitClock::Advance(10ms);
    ASSERT_TRUE(results.WaitFor("t1"));
    ASSERT_TRUE(results.WaitFor("t2"));
    EXPECT_EQ(ReadFileBytes(Out("t1")), Slice(pack, 0, 999));
    EXPECT_EQ(ReadFileBytes(Out("t2")), Slice(pack, 2000, 2999));
    // The renamed tasks' old names still stand for waiting tasks, so the worker goes on turning; no turn meets
    // the dropped nodes again.
    ASSERT_TRUE(WaitUntil([] { return WaitClock::PendingWaits().size() == 1; }));
    for (int turn = 0; turn < 3; ++turn)
        ASSERT_TRUE(AdvanceOneTurn(WaitClock::PendingWaits().front()));
    std::size_t warnings = 0;
    for (const auto& entry : log.Entries())
        warnings += entry.level == Platform::LogLevel::Warning && entry.message.starts_with(warning);
    EXPECT_EQ(warnings, 2u);
    EXPECT_EQ(manager->Counts().urgent, 0u);
    EXPECT_EQ(results.Results().size(), 3u) << "gate, t1 and t2 only";
}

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
