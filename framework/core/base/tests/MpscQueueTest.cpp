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

// An item that counts the live copies of itself, so an item destroyed twice or never shows in the total.
struct Tracked {
    static inline std::atomic<int> live{0};
    int producer = -1, index = -1;
    Tracked(int p, int i) : producer(p), index(i) { live.fetch_add(1); }
    Tracked(const Tracked& other) : producer(other.producer), index(other.index) { live.fetch_add(1); }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { live.fetch_sub(1); }
};

// Eight producers in two waves of threads (so threads end with their node blocks part used while their items
// are still queued) race one consumer that takes items by Drain and by TryDequeue in turn. Every item must come
// out exactly once, in its producer's order, and the queue must destroy what it was left holding.
TEST(MpscQueueTest, ManyProducersEachItemOnceInItsProducersOrder) {
    constexpr int kProducers = 8, kWaves = 2, kPerThread = 10007; // not a whole number of node blocks
    constexpr int kLeftOver = 5;                                  // enqueued after the count is reached
    std::vector<int> next(kProducers * kWaves, 0);
    long broken = 0, taken = 0;
    auto take = [&](const Tracked& item) {
        broken += item.index != next[item.producer];
        next[item.producer] = item.index + 1;
        ++taken;
    };
    {
        MpscQueue<Tracked> queue;
        for (int wave = 0; wave < kWaves; ++wave) {
            std::atomic<int> ready{0};
            std::vector<std::thread> producers;
            for (int p = 0; p < kProducers; ++p)
                producers.emplace_back([&, p] {
                    const int producer = wave * kProducers + p;
                    ready.fetch_add(1);
                    while (ready.load() < kProducers) {
                    }
                    for (int i = 0; i < kPerThread; ++i)
                        queue.Enqueue(Tracked(producer, i));
                });
            const long goal = long(wave + 1) * kProducers * kPerThread;
            bool byDrain = false;
            const bool all = Vorex::Testing::WaitUntil([&] {
                byDrain = !byDrain;
                if (byDrain)
                    queue.Drain(take);
                else
                    for (Tracked out(-1, -1); queue.TryDequeue(out);)
                        take(out);
                return taken >= goal;
            });
            for (auto& t : producers)
                t.join();
            ASSERT_TRUE(all) << taken << " of " << goal;
            EXPECT_EQ(queue.Drain(take), 0u) << "items came out after all were taken";
        }
        EXPECT_EQ(broken, 0) << "items out of their producer's order, or taken twice";
        for (int producer = 0; producer < kProducers * kWaves; ++producer)
            EXPECT_EQ(next[producer], kPerThread) << "producer " << producer;
        EXPECT_EQ(queue.Count(), 0);
        for (int i = 0; i < kLeftOver; ++i)
            queue.Enqueue(Tracked(0, kPerThread + i));
        EXPECT_EQ(Tracked::live.load(), kLeftOver);
    }
    EXPECT_EQ(Tracked::live.load(), 0) << "items destroyed twice or never";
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
