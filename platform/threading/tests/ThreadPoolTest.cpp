/*
 * Drives the one static pool through queueing from many threads, throwing items, shutdown, restart
 * and changed worker counts. The tests share that pool, so one that shuts it down relies on the
 * next call starting it again, and the one that changes the worker count puts the default back.
 * Items signal an event when the last of them is done, and the test thread waits for it with a
 * time limit before it reads the results.
 */
#include "platform/threading/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/threading/Events.h"
#include "platform/threading/JobSystem.h"

namespace Platform {
namespace {

constexpr int kDeadlineMs = 10'000;

TEST(ThreadPool, RunsEveryItemQueuedFromManyThreads) {
    constexpr int kProducers = 8;
    constexpr int kItemsEach = 500;
    std::atomic<int> done{0};
    std::atomic<bool> allOnPool{true};
    std::mutex threadsMutex;
    std::set<std::thread::id> threads;
    ManualResetEvent finished;

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&] {
            for (int i = 0; i < kItemsEach; ++i) {
                ThreadPool::QueueUserWorkItem([&] {
                    if (!ThreadPool::IsPoolThread())
                        allOnPool = false;
                    {
                        std::lock_guard lock(threadsMutex);
                        threads.insert(std::this_thread::get_id());
                    }
                    // fetch_add returns the old value, so exactly one item sees the total of 8 *
                    // 500 = 4000 and sets the event.
                    if (done.fetch_add(1) + 1 == kProducers * kItemsEach)
                        finished.Set();
                });
            }
        });
    }
    for (auto& producer : producers)
        producer.join();

    ASSERT_TRUE(finished.WaitOne(kDeadlineMs));
    EXPECT_EQ(done.load(), kProducers * kItemsEach);
    EXPECT_TRUE(allOnPool.load());
    EXPECT_FALSE(ThreadPool::IsPoolThread());
    EXPECT_GE(ThreadPool::WorkerCount(), 2);
    // The last item counted itself after its insert, so the set is complete here; its size cannot
    // exceed the number of workers, as they are fixed while the pool runs.
    std::lock_guard lock(threadsMutex);
    EXPECT_LE(threads.size(), static_cast<std::size_t>(ThreadPool::WorkerCount()));
}

TEST(ThreadPool, ThrowingItemIsLoggedAndWorkerGoesOn) {
    LogCapture capture;
    std::atomic<int> after{0};
    ManualResetEvent finished;
    int workers = ThreadPool::WorkerCount();
    // More throwing items than workers: each worker survives its throw and runs the next item.
    for (int i = 0; i < workers * 2; ++i)
        ThreadPool::QueueUserWorkItem([] { throw std::runtime_error("work item failed"); });
    // Not derived from std::exception, so it has no message of its own and is logged with the
    // generic text checked below.
    ThreadPool::QueueUserWorkItem([] { throw 42; });
    for (int i = 0; i < workers * 2; ++i) {
        ThreadPool::QueueUserWorkItem([&, workers] {
            if (after.fetch_add(1) + 1 == workers * 2)
                finished.Set();
        });
    }
    ASSERT_TRUE(finished.WaitOne(kDeadlineMs));
    ThreadPool::Shutdown(); // joins: every log line has been written
    // With 4 workers: 8 runtime errors and the one int make 9 entries.
    EXPECT_EQ(capture.Count(LogLevel::Exception), static_cast<std::size_t>(workers * 2 + 1));
    EXPECT_TRUE(capture.Has(LogLevel::Exception, "work item failed"));
    EXPECT_TRUE(capture.Has(LogLevel::Exception, "Unknown exception in a thread pool work item"));
}

TEST(ThreadPool, ShutdownRunsQueuedItemsAndPoolRestarts) {
    std::atomic<int> ran{0};
    for (int i = 0; i < 100; ++i)
        ThreadPool::QueueUserWorkItem([&] { ran.fetch_add(1); });
    ThreadPool::Shutdown();
    // No event is needed: Shutdown returns only after the queued items have run.
    EXPECT_EQ(ran.load(), 100);

    ManualResetEvent again;
    ThreadPool::QueueUserWorkItem([&] { again.Set(); });
    EXPECT_TRUE(again.WaitOne(kDeadlineMs));
}

TEST(ThreadPool, ShutdownFromAWorkerIsRefused) {
    ManualResetEvent finished;
    std::atomic<bool> refused{false};
    // The exception is caught inside the item; if it escaped, the pool would log it and `finished`
    // would never be set.
    ThreadPool::QueueUserWorkItem([&] {
        try {
            ThreadPool::Shutdown();
        } catch (const std::logic_error&) {
            refused = true;
        }
        finished.Set();
    });
    ASSERT_TRUE(finished.WaitOne(kDeadlineMs));
    EXPECT_TRUE(refused.load());
    // An empty function is refused at the call, on the caller's thread, rather than failing later
    // on a worker.
    EXPECT_THROW(ThreadPool::QueueUserWorkItem({}), std::invalid_argument);
}

TEST(ThreadPool, WorkerCountSettingAndZeroWorkersLeaveTheWorkToTheCaller) {
    ThreadPool::SetWorkerCount(1);
    EXPECT_EQ(ThreadPool::WorkerCount(), 1);
    ThreadPool::SetWorkerCount(0);
    EXPECT_EQ(ThreadPool::WorkerCount(), 0);
    // A work item runs at once on the queuing thread; a job's batches on the thread that completes it.
    std::thread::id ranOn;
    // A plain variable is enough: without workers the item has finished on this thread before the
    // call returns.
    ThreadPool::QueueUserWorkItem([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    std::vector<std::thread::id> batches(8);
    JobHandle job = ScheduleParallelFor(8, 1, [&](int i) { batches[i] = std::this_thread::get_id(); });
    // Certain rather than a matter of timing: with no worker, nothing runs the batches before
    // Complete().
    EXPECT_FALSE(job.IsCompleted());
    job.Complete();
    for (const std::thread::id& id : batches)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_THROW(ThreadPool::SetWorkerCount(-2), std::invalid_argument);
    // The setting outlives the test, so the default must come back or later pools would start
    // without workers.
    ThreadPool::SetWorkerCount(-1);
    EXPECT_GE(ThreadPool::WorkerCount(), 2);
}

} // namespace
} // namespace Platform
