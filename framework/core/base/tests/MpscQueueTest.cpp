#include "framework/core/base/MpscQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/testing/WaitUntil.h"

using Vorex::Core::MpscQueue;

namespace {

// Two producers take turns, each Enqueue finishing before the other thread's starts; the consumer drains
// while they run. The values must come out as the turns went, not grouped by producer.
TEST(MpscQueueTest, EnqueuesOrderedAcrossThreadsComeOutInThatOrder) {
    constexpr int kValues = 20000;
    MpscQueue<int> queue;
    std::atomic<int> turn{0}; // the next value to enqueue; even values are thread 0's, odd ones thread 1's
    auto producer = [&](int parity) {
        for (int v = parity; v < kValues; v += 2) {
            while (turn.load(std::memory_order_acquire) != v) {
            }
            queue.Enqueue(v);
            turn.store(v + 1, std::memory_order_release);
        }
    };
    std::thread even(producer, 0), odd(producer, 1);
    std::vector<int> seen;
    const bool all = Vorex::Testing::WaitUntil([&] {
        for (int v; queue.TryDequeue(v);)
            seen.push_back(v);
        return seen.size() == std::size_t(kValues);
    });
    even.join();
    odd.join();
    ASSERT_TRUE(all) << seen.size() << " of " << kValues;
    for (int i = 0; i < kValues; ++i)
        ASSERT_EQ(seen[i], i);
    int extra;
    EXPECT_FALSE(queue.TryDequeue(extra));
    EXPECT_EQ(queue.Count(), 0);
}

// Items outlive the thread that enqueued them, are handed out in order across batches, a taken item is not
// kept alive by the queue, and whatever is left when the queue goes is destroyed with it.
TEST(MpscQueueTest, ItemsOutliveTheirProducerAndTheQueueDestroysWhatIsLeft) {
    constexpr int kWholeBlocks = 128;        // taken whole before the producer ends
    constexpr int kItems = 200, kTaken = 70; // a batch taken in part
    std::vector<std::weak_ptr<int>> watched;
    {
        MpscQueue<std::shared_ptr<int>> queue;
        std::atomic<bool> allTaken{false};
        std::thread whole([&] {
            for (int i = 0; i < kWholeBlocks; ++i)
                queue.Enqueue(std::make_shared<int>(i));
            while (!allTaken.load()) {
            }
        });
        std::vector<int> seen;
        const bool all = Vorex::Testing::WaitUntil([&] {
            for (std::shared_ptr<int> item; queue.TryDequeue(item);)
                seen.push_back(*item);
            return seen.size() == std::size_t(kWholeBlocks);
        });
        allTaken = true;
        whole.join();
        ASSERT_TRUE(all) << seen.size() << " of " << kWholeBlocks;
        for (int i = 0; i < kWholeBlocks; ++i)
            ASSERT_EQ(seen[i], i);

        std::thread([&] {
            for (int i = 0; i < kItems; ++i) {
                auto item = std::make_shared<int>(i);
                watched.push_back(item);
                queue.Enqueue(std::move(item));
            }
        }).join();
        EXPECT_EQ(queue.Count(), kItems);
        for (int i = 0; i < kTaken; ++i) {
            std::shared_ptr<int> item;
            ASSERT_TRUE(queue.TryDequeue(item));
            ASSERT_EQ(*item, i);
        }
        EXPECT_TRUE(watched[0].expired()) << "a taken item stayed referenced in its node";
        EXPECT_EQ(queue.Count(), kItems - kTaken);
        queue.Enqueue(std::make_shared<int>(kItems)); // from this thread, after the producers ended
        EXPECT_FALSE(watched[kTaken].expired());
    }
    for (int i = 0; i < kItems; ++i)
        EXPECT_TRUE(watched[i].expired()) << "item " << i;
}

// Drain runs every item in order, items enqueued by a running item included; a drain from inside a running item
// goes on with the rest of the batch (never freeing the running item's storage); an item that throws is released
// and the next drain goes on after it.
TEST(MpscQueueTest, DrainRunsInOrderThroughNestingAndThrows) {
    MpscQueue<std::shared_ptr<int>> queue;
    std::vector<int> seen;
    std::weak_ptr<int> thrown;
    for (int i = 0; i < 4; ++i)
        queue.Enqueue(std::make_shared<int>(i));
    std::function<void(std::shared_ptr<int>&)> run = [&](std::shared_ptr<int>& item) {
        seen.push_back(*item);
        if (*item == 0)
            queue.Enqueue(std::make_shared<int>(10)); // enqueued while running: runs in this drain, last
        if (*item == 1) {
            queue.Drain(run); // nested: takes 2 and 3, not the new batch
            seen.push_back(-*item);
        }
        if (*item == 10) {
            thrown = item;
            throw std::runtime_error("task failed");
        }
    };
    EXPECT_THROW(queue.Drain(run), std::runtime_error);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, -1, 10}));
    EXPECT_TRUE(thrown.expired()) << "the item that threw stayed in the queue";
    queue.Enqueue(std::make_shared<int>(11));
    EXPECT_EQ(queue.Drain(run), 1u);
    EXPECT_EQ(seen.back(), 11);
    EXPECT_EQ(queue.Count(), 0);
}

} // namespace
