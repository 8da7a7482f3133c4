/*
 * Exercises the worker's queue: order, replacement of repeated culling updates, stop and restart,
 * throwing handlers and the thread checks. The test thread queues commands bound to a Handlers
 * object, the worker runs them, and the journal they write is compared with the expected order.
 * Where the queue's contents matter, a held command parks the worker first, so that nothing is
 * consumed until the gate opens.
 */
#include "engine/core/ElvoraThread.h"

#include <gtest/gtest.h>

#include "engine/core/tests/WorkerFixture.h"
#include "platform/log/Log.h"

namespace {

using ElvoraEngine::ElvoraThread;
using EngineTesting::Handlers;
using Strings = std::vector<std::string>;

// Commands point at the handlers member, so TearDown waits for the worker to leave its loop while
// that member still exists.
class ElvoraThreadTest : public ::testing::Test {
protected:
    void SetUp() override { worker.Start(); }
    void TearDown() override { EXPECT_TRUE(EngineTesting::StopWorker()); }

    // Queues a marker behind everything and waits until it ran.
    void Drain() {
        // With one consumer taking commands in order, the marker in the journal means that what
        // was queued earlier has finished. The journal keeps old events, so a second call on the
        // same handlers would match the first "end" at once.
        worker.EnqueueCommand(handlers.Record(), Handlers::Named("end"), false);
        ASSERT_TRUE(handlers.journal.WaitFor("end"));
    }

    ElvoraThread& worker = ElvoraThread::Instance();
    Handlers handlers;
};

TEST_F(ElvoraThreadTest, RepeatedCullingUpdatesLeaveOnlyTheLastAtTheBack) {
    auto added = Handlers::Named("add");
    auto other = Handlers::Named("other");
    worker.EnqueueCommand(handlers.Hold(), nullptr, false);
    ASSERT_TRUE(handlers.gate.WaitEntered());
    worker.EnqueueCommand(handlers.Cull(), Handlers::Matrix(1), true);
    worker.EnqueueCommand(handlers.Record(), added, false);
    worker.EnqueueCommand(handlers.Cull(), other, Handlers::Matrix(9), true); // another object: kept
    worker.EnqueueCommand(handlers.Cull(), Handlers::Matrix(2), true);
    worker.EnqueueCommand(handlers.Cull(), Handlers::Matrix(3), true);
    // Of the five commands queued behind the held one, cull 2 removed cull 1 and cull 3 removed
    // cull 2. That leaves add, cull other 9 and cull 3; the running hold has already left the
    // queue and is not counted.
    EXPECT_EQ(3u, worker.QueuedCount());
    handlers.gate.Open();
    Drain();
    EXPECT_EQ((Strings{"add", "cull other 9", "cull - 3", "end"}), handlers.journal.Events());
}

TEST_F(ElvoraThreadTest, ARepeatReplacesTheUpdateRightBehindTheRunningCommand) {
    // Both are queued while the first hold runs; the worker then stops inside the second with cull 1 next in line,
    // the entry it would claim the moment the gate opens.
    Handlers second;
    worker.EnqueueCommand(handlers.Hold(), nullptr, false);
    ASSERT_TRUE(handlers.gate.WaitEntered());
    // A gate stays open once opened, so stopping the worker a second time takes a second Handlers.
    worker.EnqueueCommand(second.Hold(), nullptr, false);
    worker.EnqueueCommand(handlers.Cull(), Handlers::Matrix(1), true);
    handlers.gate.Open();
    ASSERT_TRUE(second.gate.WaitEntered());
    EXPECT_EQ(1u, worker.QueuedCount());
    worker.EnqueueCommand(handlers.Cull(), Handlers::Matrix(2), true);
    EXPECT_EQ(1u, worker.QueuedCount());
    second.gate.Open();
    // Also makes sure the worker has left the local second, which is destroyed before TearDown
    // runs.
    Drain();
    EXPECT_EQ((Strings{"cull - 2", "end"}), handlers.journal.Events());
}

TEST_F(ElvoraThreadTest, RepeatsRacingTheWorkerKeepTheOrderAndTheLastUpdate) {
    constexpr int kRounds = 3000;
    // Counts from 1 because Fun_Record writes no number for 0, and the checks below use 0 for
    // nothing seen yet.
    for (int i = 1; i <= kRounds; ++i) {
        worker.EnqueueCommand(handlers.Record(), Handlers::Value(static_cast<std::uint32_t>(i)), false);
        worker.EnqueueCommand(handlers.Cull(), Handlers::Matrix(static_cast<float>(i)), true);
    }
    Drain();
    const Strings events = handlers.journal.Events();
    int lastRecord = 0, lastCull = 0;
    for (const auto& e : events) {
        // Records read "-:17" and updates "cull - 17", so the numbers start at offsets 2 and 7.
        if (e.rfind("-:", 0) == 0) {
            const int value = std::stoi(e.substr(2));
            EXPECT_EQ(lastRecord + 1, value);
            lastRecord = value;
        } else if (e.rfind("cull - ", 0) == 0) {
            const int value = std::stoi(e.substr(7));
            // An update runs right behind the record queued before it: nothing queued later overtook it.
            EXPECT_LT(lastCull, value);
            EXPECT_EQ(lastRecord, value);
            lastCull = value;
        }
    }
    // Records are never replaced, so all 3000 appear without a gap. Updates may be missing in
    // between, but no repeat follows the last one, so it has to run.
    EXPECT_EQ(kRounds, lastRecord);
    EXPECT_EQ(kRounds, lastCull);
    EXPECT_EQ("end", events.back());
}

TEST_F(ElvoraThreadTest, ShutdownRunsWhatIsAheadOfItAndNothingBehind) {
    worker.EnqueueCommand(handlers.Hold(), nullptr, false);
    ASSERT_TRUE(handlers.gate.WaitEntered());
    worker.EnqueueCommand(handlers.Record(), Handlers::Named("before"), false);
    // The worker is held, so the stop signal lands between "before" and "after" in the queue.
    worker.Shutdown();
    worker.EnqueueCommand(handlers.Record(), Handlers::Named("after"), false);
    handlers.gate.Open();
    ASSERT_TRUE(EngineTesting::StopWorker());
    EXPECT_EQ((Strings{"before"}), handlers.journal.Events());

    // A new start empties what was left behind the stop signal.
    worker.Start();
    // The journal still holds "before" from the first run; a surviving "after" would show up ahead
    // of "end".
    Drain();
    EXPECT_EQ((Strings{"before", "end"}), handlers.journal.Events());
}

TEST_F(ElvoraThreadTest, StartWhileTheWorkerLivesKeepsItsQueueAndItsOneConsumer) {
    worker.EnqueueCommand(handlers.Hold(), nullptr, false);
    ASSERT_TRUE(handlers.gate.WaitEntered());
    worker.EnqueueCommand(handlers.Record(), Handlers::Named("queued"), false);
    worker.Start(); // as each world initialisation does
    worker.Start();
    for (std::uint32_t i = 1; i <= 200; ++i)
        worker.EnqueueCommand(handlers.Record(), Handlers::Value(i), false);
    handlers.gate.Open();
    Drain();
    Strings expected{"queued"};
    for (int i = 1; i <= 200; ++i)
        expected.push_back("-:" + std::to_string(i));
    expected.push_back("end");
    // A start that emptied the queue would lose "queued", and a second consumer could log the
    // numbers out of order or run them while the first was held.
    EXPECT_EQ(expected, handlers.journal.Events());
}

TEST_F(ElvoraThreadTest, AThrowingHandlerIsLoggedWithItsStackAndTheNextRuns) {
    Platform::LogCapture log;
    worker.EnqueueCommand(handlers.Throw(), nullptr, false);
    // Reaching the marker shows that the worker outlived the exception.
    Drain();
    auto entries = log.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(Platform::LogLevel::Error, entries[0].level);
    const std::string prefix = "handler failed on purpose\r\n";
    EXPECT_EQ(prefix, entries[0].message.substr(0, prefix.size()));
    EXPECT_NE(std::string::npos, entries[0].message.find("  at "));
}

// Its handler runs on the worker: the child-thread check there stays silent, while EnqueueCommand
// logs the main-thread message and queues the command all the same.
struct Requeue {
    Handlers* handlers;
    void Fun_Requeue(const ElvoraEngine::CommandObject&, ElvoraEngine::CommandParameters) {
        ElvoraThread::CheckChildThreadCall(); // right thread: silent
        ElvoraThread::Instance().EnqueueCommand(handlers->Record(), Handlers::Named("from worker"), false);
    }
};

TEST_F(ElvoraThreadTest, AffinityChecksComplainOnlyWhileTheWorkerRuns) {
    const std::string mainText = "此函数只可以在<color=yellow>主线程</color>中调用!!!";
    const std::string childText = "此函数只可以在<color=yellow>子线程</color>中调用!!!";
    EXPECT_EQ(mainText, ElvoraThread::AffinityMessage(ElvoraThread::kMainThreadText));
    EXPECT_EQ(childText, ElvoraThread::AffinityMessage(ElvoraThread::kChildThreadText));

    Platform::LogCapture log;
    Requeue requeue{&handlers};
    worker.EnqueueCommand(ElvoraEngine::CommandFuntion::Bind<&Requeue::Fun_Requeue>(&requeue), nullptr, false);
    ASSERT_TRUE(handlers.journal.WaitFor("from worker")); // reported, and still queued
    ElvoraThread::CheckChildThreadCall();
    auto entries = log.Entries();
    // One entry comes from the enqueue made on the worker, the other from the check just made on
    // this thread.
    ASSERT_EQ(2u, entries.size());
    // The length is in bytes for both size and substr, so the multibyte text compares whole; the 2
    // added covers the line break after it.
    EXPECT_EQ(mainText + "\r\n", entries[0].message.substr(0, mainText.size() + 2));
    EXPECT_EQ(childText + "\r\n", entries[1].message.substr(0, childText.size() + 2));

    ASSERT_TRUE(EngineTesting::StopWorker());
    // This thread is neither the main one nor the worker, yet with the worker stopped both checks
    // stay silent and the count remains 2.
    std::thread([] {
        ElvoraThread::CheckMainThreadCall();
        ElvoraThread::CheckChildThreadCall();
    }).join();
    ElvoraThread::CheckChildThreadCall();
    EXPECT_EQ(2u, log.Entries().size());
    EXPECT_EQ(-1, ElvoraThread::MainThreadID());
}

TEST(CommandFuntion, EqualWhenTheSameMethodOnTheSameTarget) {
    Handlers a, b;
    // Each call makes a new binding, so equality has to come from the method and the target, not
    // from identity.
    EXPECT_EQ(a.Record(), a.Record());
    EXPECT_FALSE(a.Record() == b.Record());
    EXPECT_FALSE(a.Record() == a.Cull());
    ElvoraEngine::Command empty;
    empty.Execute(); // no handler: nothing
}

} // namespace
