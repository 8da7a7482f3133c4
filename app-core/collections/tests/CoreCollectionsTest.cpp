// Tests of the application core's containers: growth tables, the ForeachAndRemove lock, the ring and swap
// queues, the stable bubble sort, and the synchronised queue and stack under real threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app-core/collections/BetterList.h"
#include "app-core/collections/RyList.h"
#include "app-core/collections/RyQueue.h"
#include "app-core/collections/RyRingQueue.h"
#include "app-core/collections/RyStack.h"
#include "app-core/collections/SwapQueue.h"
#include "platform/testing/WaitUntil.h"

using namespace OrbCore;

namespace {

// Walks the list's own range, so the result ends at the count; slots past it, which the indexer
// still reaches, are not collected.
template <class List> std::vector<int> Items(const List& list) {
    std::vector<int> out;
    for (int v : list)
        out.push_back(v);
    return out;
}

RyList<int> ListOf(std::initializer_list<int> values) {
    RyList<int> list;
    for (int v : values)
        list.Add(v);
    return list;
}

} // namespace

// The third item outgrows 2 slots and the capacity goes to 8, not to 4; the ninth outgrows 8 and
// it doubles to 16. An Unshift into a list of capacity 0 also lands on 8.
TEST(RyList, GrowsFromTwoToEightThenSixteen) {
    RyList<int> list(2);
    list.Add(1);
    list.Add(2);
    EXPECT_EQ(list.Capacity(), 2);
    list.Add(3);
    EXPECT_EQ(list.Capacity(), 8);
    for (int i = 4; i <= 8; ++i)
        list.Add(i);
    EXPECT_EQ(list.Capacity(), 8);
    list.Add(9);
    EXPECT_EQ(list.Capacity(), 16);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    RyList<int> none(0);
    EXPECT_EQ(none.Capacity(), 0);
    none.Unshift(5);
    EXPECT_EQ(none.Capacity(), 8);
}

TEST(RyList, InsertShiftPopAndIndexerBounds) {
    auto list = ListOf({1, 2, 3});
    // InsertAt takes the item first and the index second. With three items, index 4 leaves a gap
    // and is refused, while index 3, equal to the count, appends.
    EXPECT_THROW(list.InsertAt(9, 4), ArgumentOutOfRangeException);
    EXPECT_THROW(list.InsertAt(9, -1), ArgumentOutOfRangeException);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3}));
    list.InsertAt(4, 3);
    list.InsertAt(0, 0);
    EXPECT_EQ(Items(list), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(list.Shift(), 0);
    EXPECT_EQ(list.Pop(), 4);
    // The inserts made five items; Shift and Pop leave 1, 2, 3, so index 3 is the first slot past
    // the count.
    EXPECT_EQ(list[3], 0) << "the popped slot is reset";
    // The indexer reaches every slot of the storage, and nothing past it.
    list[7] = 70;
    EXPECT_EQ(list[7], 70);
    EXPECT_THROW(list[8], ArgumentOutOfRangeException);
    EXPECT_THROW(list[-1], ArgumentOutOfRangeException);
    RyList<int> empty;
    EXPECT_EQ(empty.Shift(), 0);
    EXPECT_EQ(empty.Pop(), 0);
}

TEST(RyList, RemoveSearchesOnlyTheItems) {
    auto list = ListOf({1, 2, 3});
    list.Pop();
    list[2] = 3; // a slot past the count holds 3 again
    // The items are now 1 and 2, so this finds nothing. A search over the whole storage would
    // match the 3 in slot 2 and drop a real item from the count.
    list.Remove(3);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(list[2], 3);
    // 2 moves down to slot 0, and the slot it vacated is reset, which the indexer shows as 0.
    list.Remove(1);
    EXPECT_EQ(Items(list), (std::vector<int>{2}));
    EXPECT_EQ(list[1], 0);
}

TEST(RyList, AddRangeSkipsNullSelfAndEmpty) {
    auto list = ListOf({1, 2});
    // Adding a list to itself is ignored, not doubled. The casts on the next two calls give the
    // null a pointer type, since a bare nullptr does not say which overload is meant.
    list.AddRange(&list);
    list.AddRange(static_cast<const RyList<int>*>(nullptr));
    list.AddRange(static_cast<const std::vector<int>*>(nullptr));
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2}));
    const std::vector<int> more{3, 4};
    list.AddRange(&more);
    auto other = ListOf({5});
    list.AddRange(&other);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(RyList, ForeachAndRemoveKeepsOrderAndResetsSlots) {
    auto list = ListOf({1, 2, 3, 4, 5});
    std::vector<int> seen;
    // Returning true removes the item. The walk visits all five, moves the kept 1, 3, 5 to slots 0
    // to 2 and leaves slots 3 and 4 at the default value.
    list.ForeachAndRemove(BoolAction<int>([&](int v) {
        seen.push_back(v);
        return v % 2 == 0;
    }));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(list[3], 0);
    EXPECT_EQ(list[4], 0);
    // The trailing 2 reaches the callback as limit: 1 > 2 is false and keeps 1, while 3 and 5 are
    // removed.
    list.ForeachAndRemove(BoolAction2<int, int>([](int v, int limit) { return v > limit; }), 2);
    EXPECT_EQ(Items(list), (std::vector<int>{1}));
}

TEST(RyList, ChangesInsideForeachAndRemoveAreRefused) {
    auto list = ListOf({1, 2, 3});
    int refused = 0;
    list.ForeachAndRemove(BoolAction<int>([&](int) {
        // The unary plus turns each captureless lambda into a plain function pointer. Without it
        // the four lambdas have four different types and the braced list has no common element
        // type.
        for (auto change : {+[](RyList<int>& l) { l.Add(7); }, +[](RyList<int>& l) { l.Shift(); },
                            +[](RyList<int>& l) { l.Pop(); }, +[](RyList<int>& l) { l.Unshift(7); }}) {
            try {
                change(list);
            } catch (const InvalidOperationException& e) {
                EXPECT_STREQ(e.what(), "operate can not be sync");
                ++refused;
            }
        }
        return false;
    }));
    // Three items times four attempted changes. The callback swallows each exception, so the walk
    // itself runs to its end.
    EXPECT_EQ(refused, 12);
    // The refusal lasts only as long as the walk: the same operations succeed again here.
    list.Add(4);
    EXPECT_EQ(list.Shift(), 1);
    EXPECT_EQ(Items(list), (std::vector<int>{2, 3, 4}));
}

TEST(RyList, ThrowingCallbackLeavesTheListUsable) {
    auto list = ListOf({1, 2, 3, 4, 5});
    EXPECT_THROW(list.ForeachAndRemove(BoolAction<int>([](int v) {
        if (v == 4)
            throw std::runtime_error("boom");
        return v == 2;
    })),
                 std::runtime_error);
    // 2 removed; 4 (whose callback threw) and 5 kept after the kept ones, the old last slot reset.
    EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(list[4], 0);
    // An Add that succeeds here shows that the walk gave up its lock although the callback threw;
    // a lock left set would make this raise InvalidOperationException.
    list.Add(6);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 4, 5, 6}));
}

TEST(RyList, RemoveInsideTheWalkStaysInsideTheStorage) {
    auto list = ListOf({1, 2, 3, 4});
    // Remove is not among the operations refused during a walk. The checks below fix no exact
    // contents: they ask that the count stays within the original four and that the next Add lands
    // on the last counted slot.
    list.ForeachAndRemove(BoolAction<int>([&](int v) {
        if (v == 1)
            list.Remove(4);
        return false;
    }));
    EXPECT_LE(list.Count(), 4);
    list.Add(9);
    EXPECT_EQ(list[list.Count() - 1], 9);
}

TEST(RyList, EnumeratorFollowsTheCountAndRefusesReset) {
    auto list = ListOf({1, 2, 3});
    auto e = list.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), 1);
    // The enumerator reads the count as it goes: after this Pop it still yields 2 and then ends,
    // though the list held three items when it was made. A change to the list does not make it
    // throw.
    list.Pop();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_FALSE(e.MoveNext());
    EXPECT_THROW(e.Reset(), NotSupportedException);
    RyList<int> none(0);
    EXPECT_FALSE(none.GetEnumerator().MoveNext());
}

TEST(RyQueue, GrowsInQueueOrderFromAWrappedHead) {
    RyQueue<int> queue(4);
    // Two rounds of one in, one out leave the queue empty with its head at slot 2 of 4, so the
    // items that follow wrap early.
    for (int i = 0; i < 2; ++i) {
        queue.Enqueue(-1);
        queue.Dequeue();
    }
    for (int i = 1; i <= 3; ++i)
        queue.Enqueue(i); // slots 2, 3, 0: the tail has wrapped
    EXPECT_EQ(queue.tail(), 3);
    queue.Enqueue(4); // full, head and tail both at slot 2
    EXPECT_EQ(queue.Capacity(), 4);
    EXPECT_EQ(queue.head(), 1);
    // The fifth item forces growth while the oldest item sits in the middle of the storage. A
    // plain slot-by-slot copy would break the order, which the drain below would show.
    queue.Enqueue(5);
    EXPECT_EQ(queue.Capacity(), 8);
    EXPECT_EQ(queue.tail(), 5);
    std::vector<int> out;
    while (queue.Count() != 0)
        out.push_back(queue.Dequeue());
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3, 4, 5}));
    // An empty queue answers with the default value from Dequeue, head() and tail() instead of
    // throwing.
    EXPECT_EQ(queue.Dequeue(), 0);
    EXPECT_EQ(queue.head(), 0);
    EXPECT_EQ(queue.tail(), 0);
}

TEST(RyQueue, TailAtIndexZeroReadsTheLastSlot) {
    RyQueue<int> queue(4);
    for (int i = 1; i <= 4; ++i)
        queue.Enqueue(i);
    // Four items fill slots 0 to 3, so the next write index is back at 0. The newest item is in
    // slot 3, and tail() has to step back across the end of the storage to reach it.
    queue.Dequeue();
    EXPECT_EQ(queue.tail(), 4); // tail index wrapped to 0
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    queue.Enqueue(7);
    EXPECT_EQ(queue.head(), 7);
    EXPECT_EQ(queue.tail(), 7);
    RyQueue<int> none(0);
    EXPECT_EQ(none.head(), 0);
    none.Enqueue(1);
    EXPECT_EQ(none.Capacity(), 8);
    EXPECT_THROW(RyQueue<int>(-1), ArgumentOutOfRangeException);
}

TEST(RyQueue, ClearResetsWrappedSlots) {
    RyQueue<std::string> queue(4);
    queue.Enqueue("a");
    queue.Enqueue("b");
    queue.Enqueue("c");
    queue.Dequeue();
    queue.Dequeue();
    queue.Enqueue("d");
    queue.Enqueue("e"); // wraps to slot 0
    // c, d and e lie in slots 2, 3 and 0, two separate runs, at the moment of the clear.
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.Dequeue(), "");
    queue.Enqueue("f");
    EXPECT_EQ(queue.Dequeue(), "f");
}

// A dequeued or grown-over item is held by the caller alone: the queue keeps no share of it.
TEST(RyQueue, KeepsNoShareOfWhatLeftIt) {
    auto item = std::make_shared<int>(7);
    // Capacity 1 makes the second Enqueue grow while the first item is still queued.
    RyQueue<std::shared_ptr<int>> queue(1);
    queue.Enqueue(item);
    queue.Enqueue(std::make_shared<int>(8)); // grows: the old storage lets go too
    // The two owners are the local variable and the queue's present slot. A copy left behind in
    // the old storage would make it 3.
    EXPECT_EQ(item.use_count(), 2);
    EXPECT_EQ(queue.Dequeue(), item);
    // The pointer returned by Dequeue was a temporary and is gone by now, so a count of 2 here
    // would mean that the slot was not reset.
    EXPECT_EQ(item.use_count(), 1);
}

// Both kinds of queue follow a plain model through wraps, growth from a wrapped head, empty dequeues and clears.
TEST(RyQueue, PlainAndSynchronisedQueuesFollowTheModel) {
    for (const bool sync : {false, true}) {
        SCOPED_TRACE(sync ? "synchronised" : "plain");
        RyQueue<int> queue(3, sync);
        std::deque<int> model;
        // A fixed seed repeats the same sequence of operations on each run and for both kinds of
        // queue, so a failing step number can be reproduced.
        std::uint32_t seed = 12345;
        // Values start at 1, which leaves 0 free to mean an empty queue in the comparisons below.
        int next = 1;
        for (int step = 0; step < 20000; ++step) {
            // The unsigned arithmetic wraps modulo 2 to the 32, which is well defined. The pick
            // uses the upper bits because the low bits of such a generator repeat after short
            // periods.
            seed = seed * 1664525u + 1013904223u;
            const std::uint32_t pick = (seed >> 16) % 100;
            // Picks 0 to 54 enqueue, 55 to 98 dequeue and 99 clears. Enqueues outnumber dequeues,
            // so the queue tends to fill and grow between clears, yet empty dequeues still occur
            // just after one.
            if (pick < 55) {
                queue.Enqueue(next);
                model.push_back(next++);
            } else if (pick < 99) {
                const int expected = model.empty() ? 0 : model.front();
                if (!model.empty())
                    model.pop_front();
                ASSERT_EQ(queue.Dequeue(), expected) << "step " << step;
            } else {
                queue.Clear();
                model.clear();
            }
            ASSERT_EQ(queue.Count(), static_cast<int>(model.size())) << "step " << step;
            ASSERT_GE(queue.Capacity(), queue.Count());
            ASSERT_EQ(queue.head(), model.empty() ? 0 : model.front());
            ASSERT_EQ(queue.tail(), model.empty() ? 0 : model.back());
        }
    }
}

// Values 1 to kThreads * kEach, each pushed once by one of kThreads threads.
constexpr int kThreads = 4;
constexpr int kEach = 20000;
// The cast comes before the multiplication, so the product, 80000, is already a long long and the
// next line computes in that type.
constexpr long long kAll = static_cast<long long>(kThreads) * kEach;
// 80000 * 80001 / 2 is 3200040000, more than a signed 32-bit int can hold.
constexpr long long kSumOfAll = kAll * (kAll + 1) / 2;

// Runs body(t) for t in 0 to n - 1, each on its own thread at once, and joins them.
template <class Body> void OnThreads(int n, Body body) {
    std::vector<std::thread> threads;
    for (int t = 0; t < n; ++t)
        threads.emplace_back(body, t);
    // Joining before the return keeps the locals that the bodies capture by reference alive for as
    // long as they are used, and destroying a thread that is still joinable would end the process.
    for (auto& thread : threads)
        thread.join();
}

TEST(RyQueue, SynchronisedQueueLosesNothingUnderThreads) {
    RyQueue<int> queue(2, true);
    std::atomic<long long> taken{0};
    std::atomic<int> takenCount{0};
    const auto deadline = std::chrono::steady_clock::now() + Vorex::Testing::kWaitDeadline;
    // Indexes 0 to 3 produce and the two beyond them consume. Producer t adds t * 20000 + 1 to t *
    // 20000 + 20000, so the ranges do not overlap and no value is 0, which the consumers read as
    // empty.
    OnThreads(kThreads + 2, [&](int t) {
        if (t < kThreads) {
            for (int i = 1; i <= kEach; ++i)
                queue.Enqueue(t * kEach + i);
            return;
        }
        // The deadline ends the loop if an item is lost; without it the count would never reach
        // kAll and the join would hang instead of the test failing.
        while (takenCount.load() < kAll && std::chrono::steady_clock::now() < deadline) {
            const int v = queue.Dequeue();
            if (v != 0) {
                taken += v;
                ++takenCount;
            }
        }
    });
    // Both totals are read after the join. One value lost or delivered twice would change the sum.
    EXPECT_EQ(taken.load(), kSumOfAll);
    EXPECT_EQ(queue.Count(), 0);
}

TEST(RyRingQueue, FullQueueRefusesAndWrapsInOrder) {
    RyRingQueue<int> ring(3);
    for (int i = 1; i <= 3; ++i)
        ring.EnQueue(i);
    EXPECT_TRUE(ring.isFull());
    try {
        ring.EnQueue(4);
        FAIL() << "a full ring queue took an item";
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_STREQ(e.what(), "RingQueue is Full");
    }
    EXPECT_EQ(ring.DeQueue(), 1);
    // The single dequeue frees one slot, and 4 takes it behind 2 and 3.
    ring.EnQueue(4);
    std::vector<int> out;
    while (ring.Count() != 0)
        out.push_back(ring.DeQueue());
    EXPECT_EQ(out, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(ring.DeQueue(), 0);
    // With capacity 0 the ring is full and empty at once: adding raises, while taking gives the
    // default value.
    RyRingQueue<int> zero(0);
    EXPECT_TRUE(zero.isFull());
    EXPECT_THROW(zero.EnQueue(1), ArgumentOutOfRangeException);
    EXPECT_EQ(zero.DeQueue(), 0);
}

TEST(RyRingQueue, CountStaysRightAcrossManyWraps) {
    RyRingQueue<int> ring(7);
    int next = 0;
    int expect = 0;
    for (int round = 0; round < 100000; ++round) {
        ring.EnQueue(++next);
        ring.EnQueue(++next);
        ASSERT_EQ(ring.DeQueue(), ++expect);
        ASSERT_EQ(ring.DeQueue(), ++expect);
        ASSERT_EQ(ring.Count(), 0);
    }
    // Filling all seven slots after 200000 items have passed through shows that no slot was lost
    // on the way.
    for (int i = 0; i < 7; ++i)
        ring.EnQueue(i);
    EXPECT_TRUE(ring.isFull());
    ring.Clear();
    EXPECT_EQ(ring.Count(), 0);
    EXPECT_FALSE(ring.isFull());
}

TEST(RyStack, GrowthRemoveAtAndEmptyReads) {
    RyStack<std::string> stack(0);
    EXPECT_EQ(stack.Capacity(), 0);
    EXPECT_EQ(stack.Top(), "");
    EXPECT_EQ(stack.Pop(), "");
    stack.Push("a");
    EXPECT_EQ(stack.Capacity(), 8);
    stack.Push("b");
    stack.Push("c");
    EXPECT_EQ(stack.Top(), "c");
    // With three items the valid indexes are 0 to 2, counted from the bottom: index 0 is a, the
    // first one pushed.
    EXPECT_THROW(stack.RemoveAt(3), ArgumentOutOfRangeException);
    EXPECT_THROW(stack.RemoveAt(-1), ArgumentOutOfRangeException);
    EXPECT_EQ(stack.RemoveAt(0), "a");
    EXPECT_EQ(stack.Count(), 2);
    EXPECT_EQ(stack.Pop(), "c");
    EXPECT_EQ(stack.Pop(), "b");
    for (int i = 0; i < 9; ++i)
        stack.Push(std::to_string(i));
    EXPECT_EQ(stack.Capacity(), 16);
    stack.Clear();
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_EQ(stack.Top(), "");
}

TEST(RyStack, SynchronisedStackLosesNothingUnderThreads) {
    RyStack<int> stack(1, true);
    std::atomic<long long> taken{0};
    // A thread pushes before it pops, so finished pushes always outnumber finished pops and no Pop
    // meets an empty stack. Which thread's value it gets does not matter, since only the sum is
    // checked.
    OnThreads(kThreads, [&](int t) {
        for (int i = 1; i <= kEach; ++i) {
            stack.Push(t * kEach + i);
            if (i % 2 == 0)
                taken += stack.Pop();
        }
    });
    // The threads pop once for every two pushes, so 40000 of the 80000 values are still here and
    // belong in the sum.
    while (stack.Count() != 0)
        taken += stack.Pop();
    EXPECT_EQ(taken.load(), kSumOfAll);
}

TEST(SwapQueue, ItemsShowOnlyAfterASwapOfAnEmptyOutput) {
    SwapQueue<std::string> queue;
    // A value other than the default makes it visible that a failed TryDequeue overwrites its
    // argument.
    std::string out = "x";
    EXPECT_FALSE(queue.Swap()) << "nothing to swap";
    queue.Enqueue("a");
    EXPECT_FALSE(queue.TryDequeue(out));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(queue.CanSwap());
    EXPECT_TRUE(queue.Swap());
    // a now sits in the output queue and b goes to the input queue. Swap keeps refusing until a
    // has been taken, otherwise the exchange would put a back on the producers' side.
    queue.Enqueue("b");
    EXPECT_EQ(queue.ToString(), "in:1, out:1");
    EXPECT_FALSE(queue.CanSwap());
    EXPECT_FALSE(queue.Swap()) << "the output still holds an item";
    ASSERT_TRUE(queue.TryDequeue(out));
    EXPECT_EQ(out, "a");
    EXPECT_FALSE(queue.TryDequeue(out));
    EXPECT_TRUE(queue.Swap());
    ASSERT_TRUE(queue.TryDequeue(out));
    EXPECT_EQ(out, "b");
}

TEST(SwapQueue, ClearPassesInputThenOutputInOrder) {
    SwapQueue<int> queue(2, false);
    queue.Enqueue(1);
    queue.Enqueue(2);
    // This moves 1 and 2 to the output queue, and 3 then enters the input queue. Clear drains the
    // input first, hence 3, 1, 2 and not the order of arrival.
    queue.Swap();
    queue.Enqueue(3);
    std::vector<int> released;
    queue.Clear([&](int v) { released.push_back(v); });
    EXPECT_EQ(released, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(queue.ToString(), "in:0, out:0");
    queue.Enqueue(4);
    queue.Swap();
    queue.Enqueue(5);
    released.clear();
    // Only 4 had been swapped over; 5 stays in the input queue until the Clear below, which has no
    // callback and also resets the flag that CanSwap reads.
    queue.ClearOutput([&](int v) { released.push_back(v); });
    EXPECT_EQ(released, (std::vector<int>{4}));
    queue.Clear();
    EXPECT_FALSE(queue.CanSwap());
}

TEST(SwapQueue, FourProducersOneConsumerKeepPerProducerOrder) {
    SwapQueue<int> queue;
    constexpr int kProducers = 4;
    constexpr int kEach = 20000;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i)
                queue.Enqueue(p * kEach + i);
        });
    // Starting at -1 makes the first item of a producer, remainder 0, pass the same last + 1 check
    // as the later ones.
    std::vector<int> last(kProducers, -1);
    int received = 0;
    bool ordered = true;
    const bool all = Vorex::Testing::WaitUntil([&] {
        // Once CanSwap is true, Swap must succeed: producers can only add to the input, and this
        // thread alone empties it.
        if (queue.CanSwap()) { // the consumer's unlocked look while producers enqueue
            EXPECT_TRUE(queue.Swap());
        }
        // The text is discarded; the call is here to take the lock and read the input count while
        // producers are running.
        queue.ToString();
        int v = 0;
        while (queue.TryDequeue(v)) {
            // The value carries its origin: 45000 is item 5000 of producer 2. Order is checked
            // within a producer, as the interleaving between producers is not fixed.
            const int p = v / kEach;
            ordered = ordered && v % kEach == last[static_cast<size_t>(p)] + 1;
            last[static_cast<size_t>(p)] = v % kEach;
            ++received;
        }
        return received == kProducers * kEach;
    });
    // Joined before the checks, whether or not the wait succeeded. Producers do not depend on the
    // consumer to finish, because Enqueue puts no limit on the queue.
    for (auto& t : producers)
        t.join();
    EXPECT_TRUE(all) << received << " items arrived";
    EXPECT_TRUE(ordered) << "a producer's items came out of order";
    EXPECT_EQ(queue.ToString(), "in:0, out:0");
}

TEST(BetterList, FirstStorageIsThirtyTwoThenDoubles) {
    BetterList<int> list;
    EXPECT_EQ(list.Capacity(), 0);
    // Before the first storage exists, Pop gives the default value, Remove reports false and
    // RemoveAt does nothing.
    EXPECT_EQ(list.Pop(), 0);
    EXPECT_FALSE(list.Remove(1));
    list.RemoveAt(0);
    list.Insert(0, 1);
    EXPECT_EQ(list.Capacity(), 32);
    for (int i = 2; i <= 33; ++i)
        list.Add(i);
    EXPECT_EQ(list.Capacity(), 64);
    EXPECT_EQ(list.GetCount(), 33);
    // The indexer is bounded by the capacity of 64, not by the 33 items, so slot 63 can be read.
    EXPECT_THROW(list[64], ArgumentOutOfRangeException);
    EXPECT_NO_THROW(list[63]);
}

TEST(BetterList, InsertRemoveAndPop) {
    BetterList<int> list;
    for (int v : {1, 2, 3})
        list.Add(v);
    // Here the index comes first, unlike RyList's InsertAt, and an index past the count appends
    // instead of raising. A negative index is still refused.
    list.Insert(10, 4);
    list.Insert(0, 0);
    EXPECT_EQ(Items(list), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_THROW(list.Insert(-1, 9), ArgumentOutOfRangeException);
    EXPECT_TRUE(list.Contains(3));
    EXPECT_TRUE(list.Remove(2));
    EXPECT_FALSE(list.Remove(2));
    // RemoveAt ignores indexes outside the items, 7 and -1 here, where a negative Insert raises.
    list.RemoveAt(7);
    list.RemoveAt(-1);
    list.RemoveAt(0);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(list[3], 0) << "vacated slot reset";
    EXPECT_EQ(list.Pop(), 4);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list[0], 1) << "Clear keeps the contents";
    list.Release();
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(BetterList, ToArrayTrimsToTheCountAndKeepsUsingIt) {
    BetterList<int> list;
    for (int v = 1; v <= 5; ++v)
        list.Add(v);
    // The reference is to the list's own storage, cut from 32 slots to the 5 in use, so the write
    // through it below shows up in the list.
    auto& array = list.ToArray();
    EXPECT_EQ(array, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(list.Capacity(), 5);
    array[0] = 10;
    EXPECT_EQ(list[0], 10);
    // The trimmed storage is full, so this Add grows it, and the growth goes back to 32 rather
    // than to 10.
    list.Add(6);
    EXPECT_EQ(list.Capacity(), 32);
    BetterList<int> empty;
    empty.Add(1);
    empty.Pop();
    EXPECT_TRUE(empty.ToArray().empty());
    EXPECT_EQ(empty.Capacity(), 0);
}

TEST(BetterList, SortIsStableAndAgreesWithStableSort) {
    struct Item {
        int key;
        int order;
        // Compares order as well as key, so two items with equal keys in swapped places fail the
        // comparison.
        bool operator==(const Item&) const = default;
    };
    // The sign of the difference gives the order. The keys used here are small and non-negative,
    // so the subtraction cannot overflow.
    const auto byKey = [](const Item& l, const Item& r) { return l.key - r.key; };
    BetterList<Item> small;
    for (Item i : {Item{3, 0}, Item{1, 1}, Item{2, 2}, Item{1, 3}})
        small.Add(i);
    small.Sort(byKey);
    std::vector<Item> got(small.begin(), small.end());
    EXPECT_EQ(got, (std::vector<Item>{{1, 1}, {1, 3}, {2, 2}, {3, 0}}));

    std::mt19937 rng(7);
    // Sizes 0 to 3 cover the shortest passes. With 16 possible keys, 300 items must repeat some
    // key at least 19 times, so stability is really put to the test.
    for (int n : {0, 1, 2, 3, 10, 57, 300}) {
        BetterList<Item> list;
        std::vector<Item> expect;
        for (int i = 0; i < n; ++i) {
            Item item{static_cast<int>(rng() % 16), i};
            list.Add(item);
            expect.push_back(item);
        }
        list.Sort(byKey);
        std::stable_sort(expect.begin(), expect.end(), [](const Item& l, const Item& r) { return l.key < r.key; });
        EXPECT_EQ(std::vector<Item>(list.begin(), list.end()), expect) << n << " items";
    }
    EXPECT_THROW(small.Sort(nullptr), NullReferenceException);
}
