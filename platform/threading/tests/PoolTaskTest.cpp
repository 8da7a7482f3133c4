/*
 * Checks that waiting for pool tasks cannot deadlock the pool, that cancellation and errors reach
 * the waiter, and that a concurrent queue hands out each item once. The first two tests occupy the
 * workers on purpose, so progress depends on WaitAll running queued items on the waiting thread.
 */
#include "platform/threading/PoolTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/threading/ConcurrentQueue.h"
#include "platform/threading/Events.h"
#include "platform/threading/ThreadPool.h"

namespace Platform {
namespace {

// Every worker of the pool waits for items of its own: without the inline run they would wait for ever.
TEST(PoolTask, WaitAllOnEveryPoolThreadAtOnceDoesNotStarve) {
    const int workers = ThreadPool::WorkerCount();
    std::atomic<int> inner{0};
    std::vector<PoolTask> outer;
    // Twice as many outer items as workers, each waiting for three of its own: with 2 workers that
    // makes 4 outer and 12 inner items.
    for (int w = 0; w < workers * 2; ++w) {
        outer.push_back(PoolTaskFactory::StartNew([&] {
            std::vector<PoolTask> mine;
            for (int i = 0; i < 3; ++i)
                mine.push_back(PoolTaskFactory::StartNew([&] { inner.fetch_add(1); }));
            PoolTask::WaitAll(mine);
        }));
    }
    PoolTask::WaitAll(outer);
    EXPECT_EQ(inner.load(), workers * 2 * 3);
}

TEST(PoolTask, ACancelledItemDoesNotRunAndAThrownErrorReachesTheWaiter) {
    // Every worker is held, so the items below are still queued when the token is cancelled.
    const int workers = ThreadPool::WorkerCount();
    ManualResetEvent release;
    std::atomic<int> holding{0};
    std::vector<PoolTask> holders;
    ManualResetEvent allHeld;
    for (int w = 0; w < workers; ++w) {
        holders.push_back(PoolTaskFactory::StartNew([&] {
            // fetch_add returns the count before the addition, so only the last holder to arrive
            // sets the event.
            if (holding.fetch_add(1) + 1 == workers)
                allHeld.Set();
            release.WaitOne();
        }));
    }
    ASSERT_TRUE(allHeld.WaitOne(30'000));
    CancellationTokenSource cancel;
    std::atomic<bool> ran{false};
    PoolTask skipped = PoolTaskFactory::StartNew([&] { ran = true; }, cancel.Token());
    PoolTask throwing = PoolTaskFactory::StartNew([] { throw std::runtime_error("item failed"); });
    cancel.Cancel();
    const std::vector<PoolTask> both{skipped, throwing};
    // The workers are held until `release` is set below, so the throwing item can only run here,
    // on the waiting thread, and its error comes out with its own type.
    EXPECT_THROW(PoolTask::WaitAll(both), std::runtime_error);
    EXPECT_FALSE(ran.load());
    EXPECT_TRUE(skipped.IsCompleted());
    release.Set();
    PoolTask::WaitAll(holders);
}

TEST(ConcurrentQueue, SeveralConsumersTakeEachItemOnceInOrder) {
    ConcurrentQueue<int> queue;
    constexpr int kItems = 20'000;
    // Everything is queued before a consumer starts, so a failed TryDequeue means the queue is
    // drained and not just empty for a moment.
    for (int i = 0; i < kItems; ++i)
        queue.Enqueue(i);
    std::vector<std::vector<int>> taken(4);
    std::vector<std::thread> consumers;
    for (auto& mine : taken) {
        consumers.emplace_back([&queue, &mine] {
            int item = 0;
            while (queue.TryDequeue(item))
                mine.push_back(item);
        });
    }
    for (auto& t : consumers)
        t.join();
    std::vector<int> seen(kItems, 0);
    for (const auto& mine : taken) {
        for (std::size_t i = 1; i < mine.size(); ++i)
            EXPECT_LT(mine[i - 1], mine[i]); // each consumer sees the queue's order
        for (int item : mine)
            ++seen[item];
    }
    // A count of 0 would be a lost item, 2 one handed out twice.
    for (int count : seen)
        ASSERT_EQ(count, 1);
    EXPECT_TRUE(queue.IsEmpty());
}

} // namespace
} // namespace Platform
