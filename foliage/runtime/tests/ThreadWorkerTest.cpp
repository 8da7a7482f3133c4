#include "foliage/runtime/ThreadWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

#include "foliage/runtime/GlobalDefine.h"
#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/WaitUntil.h"
#include "platform/threading/WaitClock.h"

namespace Foliage {
namespace {

using namespace std::chrono_literals;
using Platform::WaitClock;
using Vorex::Testing::WaitUntil;

// A job that counts its calculations and applies.
struct Counted {
    std::shared_ptr<ThreadJob> job = std::make_shared<ThreadJob>();
    std::shared_ptr<std::atomic<int>> calcs = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> applies = std::make_shared<std::atomic<int>>(0);
    explicit Counted(TickType kind = TickType::normal) {
        job->m_TickType = kind;
        job->Calculate = [c = calcs](const std::shared_ptr<void>&) { ++*c; };
        job->Apply = [a = applies](const std::shared_ptr<void>&) { ++*a; };
    }
};

// One worker on the manual wait clock: a pass runs only when the test ends the worker's sleep.
class ManualWorker : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        WaitClock::UseManual();
        ThreadWorkerManager::OnInit(1);
        ASSERT_TRUE(WaitUntil([] { return WaitClock::PendingWaits().size() == 1; }));
    }
    void TearDown() override {
        ThreadWorkerManager::OnExit();
        Vorex::Testing::FreshProcess();
    }
    // Ends the worker's sleep and waits until it sleeps again: one whole pass has run.
    static void Pass() {
        const auto begun = WaitClock::WaitsBegun();
        WaitClock::Advance(WaitClock::PendingWaits().front());
        ASSERT_TRUE(
            WaitUntil([&] { return WaitClock::WaitsBegun() > begun && WaitClock::PendingWaits().size() == 1; }));
    }
    static WaitClock::Duration Sleep() { return WaitClock::PendingWaits().front(); }
    static ThreadWorker& Worker() { return *ThreadWorkerManager::FirstWorker(); }
};

TEST_F(ManualWorker, SleepsSeventeenMillisecondsLessThePassTimeButAtLeastOne) {
    EXPECT_EQ(WaitClock::Duration(17ms), Sleep()); // an empty pass
    for (const auto& [passMs, sleepMs] : {std::pair{20, 1}, {5, 12}, {16, 1}, {17, 1}}) {
        auto job = std::make_shared<ThreadJob>();
        job->Calculate = [ms = passMs](const std::shared_ptr<void>&) {
            WaitClock::Advance(std::chrono::milliseconds(ms));
        };
        ThreadWorkerManager::AddThreadJob(job);
        Pass();
        EXPECT_EQ(WaitClock::Duration(std::chrono::milliseconds(sleepMs)), Sleep()) << passMs << " ms pass";
        ThreadWorkerManager::Update();
    }
    GlobalDebug::g_GrassSwitch = false;
    GlobalDebug::g_TreeSwitch = false;
    auto idle = std::make_shared<ThreadJob>();
    idle->Calculate = [](const std::shared_ptr<void>&) { WaitClock::Advance(5ms); };
    ThreadWorkerManager::AddThreadJob(idle);
    Pass();
    EXPECT_EQ(Stage::ready, idle->GetStage()); // both switches off: no pass runs
    EXPECT_EQ(WaitClock::Duration(17ms), Sleep());
}

TEST_F(ManualWorker, JobsMoveThroughTheirStagesByTickKind) {
    Counted normal, parked(TickType::wait), loop(TickType::loop);
    for (auto* c : {&normal, &parked, &loop})
        ThreadWorkerManager::AddThreadJob(c->job);
    ThreadWorkerManager::Update(); // nothing calculated yet: nothing applied
    EXPECT_EQ(0, *normal.applies);
    Pass();
    for (auto* c : {&normal, &parked, &loop}) {
        EXPECT_EQ(1, *c->calcs);
        EXPECT_EQ(Stage::apply, c->job->GetStage());
    }
    Pass(); // calculated, not yet applied: no second calculation
    EXPECT_EQ(1, *loop.calcs);
    ThreadWorkerManager::Update();
    EXPECT_EQ(Stage::none, normal.job->GetStage()); // gone
    EXPECT_EQ(Stage::stop, parked.job->GetStage()); // parked
    EXPECT_EQ(Stage::ready, loop.job->GetStage());  // re-armed
    for (auto* c : {&normal, &parked, &loop})
        EXPECT_EQ(1, *c->applies);
    Pass();
    EXPECT_EQ(1, *normal.calcs);
    EXPECT_EQ(1, *parked.calcs);
    EXPECT_EQ(2, *loop.calcs);
    EXPECT_EQ(2u, Worker().WorkerListSize()); // the finished job left the worker's list too

    ThreadWorkerManager::AddThreadJob(parked.job); // re-armed in place
    ThreadWorkerManager::Update();                 // the loop job's apply
    ThreadWorkerManager::RemoveJob(loop.job);      // skips the cycle that was due
    Pass();
    EXPECT_EQ(2, *parked.calcs);
    EXPECT_EQ(2, *loop.calcs);
    ThreadWorkerManager::Update(); // stop and loop: ready again
    EXPECT_EQ(Stage::ready, loop.job->GetStage());
    Pass();
    EXPECT_EQ(3, *loop.calcs);
}

TEST_F(ManualWorker, ReArmingACalculatedJobCalculatesAgainBeforeAnyApply) {
    Counted c;
    ThreadWorkerManager::AddThreadJob(c.job);
    Pass();
    ThreadWorkerManager::AddThreadJob(c.job);
    EXPECT_EQ(Stage::ready, c.job->GetStage());
    ThreadWorkerManager::Update();
    EXPECT_EQ(0, *c.applies);
    Pass();
    EXPECT_EQ(2, *c.calcs);
    ThreadWorkerManager::Update();
    EXPECT_EQ(1, *c.applies);
}

TEST_F(ManualWorker, AJobQueuedDuringAPassWaitsForTheNextPass) {
    Counted inner;
    auto outer = std::make_shared<ThreadJob>();
    outer->Calculate = [job = inner.job](const std::shared_ptr<void>&) { ThreadWorkerManager::AddThreadJob(job); };
    ThreadWorkerManager::AddThreadJob(outer);
    Pass();
    EXPECT_EQ(Stage::ready, inner.job->GetStage());
    EXPECT_EQ(0, *inner.calcs);
    Pass();
    EXPECT_EQ(1, *inner.calcs);
    ThreadWorkerManager::Update();
    EXPECT_EQ(1, *inner.applies);
}

TEST_F(ManualWorker, FailingStepsAreLoggedAndTheWorkerGoesOn) {
    Platform::LogCapture log;
    auto failing = std::make_shared<ThreadJob>();
    failing->m_TickType = TickType::loop;
    failing->Calculate = [](const std::shared_ptr<void>&) { throw std::runtime_error("no patch"); };
    Counted badApply;
    badApply.job->Apply = [](const std::shared_ptr<void>&) { throw std::runtime_error("no mesh"); };
    ThreadWorkerManager::AddThreadJob(failing);
    ThreadWorkerManager::AddThreadJob(badApply.job);
    Pass();
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Thread Error: no patch"));
    EXPECT_EQ(Stage::stop, failing->GetStage());
    ThreadWorkerManager::Update();
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Apply Error: no mesh"));
    EXPECT_EQ(Stage::none, badApply.job->GetStage()); // the stage still moved on
    EXPECT_EQ(Stage::ready, failing->GetStage());     // a loop job comes round again
    Pass();
    EXPECT_EQ(3u, log.Count(Platform::LogLevel::Error)); // the worker still runs passes
}

TEST_F(ManualWorker, ReAddedJobsNeverPileUpInEitherList) {
    Counted c;
    for (int cycle = 0; cycle < 50; ++cycle) {
        ThreadWorkerManager::AddThreadJob(c.job);
        Pass();
        ThreadWorkerManager::Update();
        ThreadWorkerManager::AddThreadJob(c.job); // before the worker dropped the finished entry
    }
    Pass();
    ThreadWorkerManager::Update();
    EXPECT_EQ(51, *c.calcs);
    EXPECT_EQ(51, *c.applies);
    Pass();
    EXPECT_EQ(0u, Worker().WorkerListSize());
    EXPECT_EQ(0, Worker().QueuedCount());
}

TEST_F(ManualWorker, ExitEmptiesTheQueueAndJoinsTheThread) {
    Counted c(TickType::loop);
    ThreadWorkerManager::AddThreadJob(c.job);
    ThreadWorker& worker = Worker();
    worker.OnExit();
    EXPECT_FALSE(worker.Running());
    EXPECT_FALSE(worker.ThreadAlive());
    EXPECT_EQ(Stage::none, c.job->GetStage());
    ThreadWorkerManager::OnExit();
    EXPECT_EQ(0u, ThreadWorkerManager::WorkerCount());
    ThreadWorkerManager::AddThreadJob(c.job); // no worker: both steps at once, on this thread
    EXPECT_EQ(1, *c.calcs);
    EXPECT_EQ(1, *c.applies);
    EXPECT_EQ(Stage::ready, c.job->GetStage());
}

TEST(ThreadWorkerManager, WithoutWorkersJobsRunInlineAndTiesGoToTheFirstWorker) {
    Vorex::Testing::FreshProcess();
    Counted c;
    ThreadWorkerManager::AddThreadJob(nullptr);
    ThreadWorkerManager::AddThreadJob(c.job);
    EXPECT_EQ(1, *c.calcs);
    EXPECT_EQ(1, *c.applies);
    EXPECT_EQ(Stage::stop, c.job->GetStage()); // left where it ended, not queued

    ThreadWorkerManager::OnInit(2);
    ThreadWorkerManager::OnInit(5); // workers exist: none added
    ASSERT_EQ(2u, ThreadWorkerManager::WorkerCount());
    EXPECT_EQ(5, ThreadWorkerManager::MaxThreads());
    Counted first;
    ThreadWorkerManager::AddThreadJob(first.job);
    EXPECT_EQ(1, ThreadWorkerManager::FirstWorker()->QueuedCount());
    ThreadWorkerManager::OnExit();
    Vorex::Testing::FreshProcess();
}

// Real clock and real threads: loop jobs, and parked jobs re-armed from the main thread and from calculations,
// while frames apply. Run under ThreadSanitizer too.
TEST(ThreadWorkerStress, ReArmedJobsApplyOncePerCalculation) {
    Vorex::Testing::FreshProcess();
    ThreadWorkerManager::OnInit(1);
    constexpr int kJobs = 64;
    std::vector<Counted> jobs;
    for (int i = 0; i < kJobs; ++i)
        jobs.emplace_back(i % 2 ? TickType::loop : TickType::wait);
    std::atomic<bool> overApplied{false};
    for (int i = 0; i < kJobs; ++i) {
        auto& c = jobs[static_cast<std::size_t>(i)];
        // Weak: the ring of jobs must not keep itself alive.
        std::weak_ptr<ThreadJob> weakPeer = jobs[static_cast<std::size_t>((i + 1) % kJobs)].job;
        c.job->Calculate = [calcs = c.calcs, weakPeer](const std::shared_ptr<void>&) {
            ++*calcs;
            auto peer = weakPeer.lock();
            if (peer && peer->GetStage() == Stage::stop)
                ThreadWorkerManager::AddThreadJob(peer); // a parked peer re-armed from inside a calculation
        };
        c.job->Apply = [calcs = c.calcs, applies = c.applies, &overApplied](const std::shared_ptr<void>&) {
            if (++*applies > calcs->load())
                overApplied = true;
        };
        ThreadWorkerManager::AddThreadJob(c.job);
    }
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (auto& c : jobs)
                if (c.job->GetStage() == Stage::stop)
                    ThreadWorkerManager::AddThreadJob(c.job); // and from the main thread
            ThreadWorkerManager::Update();
            return std::all_of(jobs.begin(), jobs.end(), [](const Counted& c) { return *c.applies >= 20; });
        },
        Vorex::Testing::kWaitDeadline));
    ThreadWorkerManager::OnExit();
    EXPECT_FALSE(overApplied);
    Vorex::Testing::FreshProcess();
}

} // namespace
} // namespace Foliage
