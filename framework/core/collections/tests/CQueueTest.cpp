/*
 * Pins down how CQueue behaves at its edges: growth steps, order while the ring is wrapped,
 * refusal when empty, argument checks, release of held elements and trimming. The single-threaded
 * tests bring a small queue into a known state and compare ToArray, Capacity or Count after each
 * step. Only the last test shares a queue between two threads, and there the order of stopping and
 * joining matters.
 */
#include "framework/core/collections/CQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Vorex::Core::Collections::ArgumentException;
using Vorex::Core::Collections::ArgumentOutOfRangeException;
using Vorex::Core::Collections::CQueue;
using Vorex::Core::Collections::InvalidOperationException;

namespace {

// Passes only when call throws ArgumentOutOfRangeException and the exception names paramName;
// returning normally is recorded as a failure.
template <class F> void ExpectOutOfRange(F&& call, const char* paramName) {
    try {
        call();
        ADD_FAILURE() << "no error for " << paramName;
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), paramName);
    }
}

// 1, 2, 3, 4 into capacity 4, take 1 and 2, add 5 and 6: the elements wrap round the end of the ring.
void FillWrapped(CQueue<int>& q) {
    for (int v = 1; v <= 4; ++v)
        q.Enqueue(v);
    // With a capacity of 4 this frees slots 0 and 1 for 5 and 6, so the queue ends up full with
    // its oldest element, 3, in slot 2.
    q.Dequeue();
    q.Dequeue();
    q.Enqueue(5);
    q.Enqueue(6);
}

} // namespace

TEST(CQueueTest, GrowsByDoublingWithAMinimumStepOfFour) {
    CQueue<int> q;
    EXPECT_EQ(q.Capacity(), 0);
    std::vector<int> capacities;
    for (int v = 0; v < 9; ++v) {
        q.Enqueue(v);
        capacities.push_back(q.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{4, 4, 4, 4, 8, 8, 8, 8, 16}));

    // Doubling 1 would add a single slot; the minimum step gives 1 + 4 = 5 instead.
    CQueue<int> one(1);
    one.Enqueue(1);
    one.Enqueue(2);
    EXPECT_EQ(one.Capacity(), 5);

    CQueue<int> fromList(std::vector<int>{1, 2, 3, 4, 5});
    EXPECT_EQ(fromList.Capacity(), 8);
    EXPECT_EQ(fromList.ToArray(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(CQueueTest, WrappedElementsComeOutInQueueOrder) {
    CQueue<int> q(4);
    FillWrapped(q);
    EXPECT_EQ(q.Capacity(), 4);
    EXPECT_EQ(q.ToArray(), (std::vector<int>{3, 4, 5, 6}));

    std::vector<int> out(6, 0);
    q.CopyTo(out, 2);
    EXPECT_EQ(out, (std::vector<int>{0, 0, 3, 4, 5, 6}));
    EXPECT_TRUE(q.Contains(6));
    EXPECT_FALSE(q.Contains(1));

    q.Enqueue(7); // growth while wrapped keeps the order
    EXPECT_EQ(q.Capacity(), 8);
    EXPECT_EQ(q.ToArray(), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(q.Peek(), 3);
    for (int expected = 3; expected <= 7; ++expected)
        EXPECT_EQ(q.Dequeue(), expected);
    EXPECT_EQ(q.Count(), 0);
}

TEST(CQueueTest, EmptyQueueRefusesToGiveAndStaysUsable) {
    CQueue<int> q;
    // The unary plus turns each lambda into a plain function pointer; two lambdas have different
    // types and could not share one initializer list.
    for (auto take : {+[](CQueue<int>& x) { x.Dequeue(); }, +[](CQueue<int>& x) { x.Peek(); }}) {
        try {
            take(q);
            ADD_FAILURE() << "an empty queue gave an element";
        } catch (const InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), CQueue<int>::EmptyQueueMessage);
        }
    }
    std::vector<int> none;
    q.CopyTo(none, 0);
    EXPECT_TRUE(q.ToArray().empty());
    q.Clear();
    q.Enqueue(1);
    EXPECT_EQ(q.Dequeue(), 1);
}

TEST(CQueueTest, ArgumentsAreChecked) {
    ExpectOutOfRange([] { CQueue<int> q(-1); }, "capacity");

    CQueue<int> q(4);
    FillWrapped(q);
    std::vector<int> out(5);
    ExpectOutOfRange([&] { q.CopyTo(out, -1); }, "arrayIndex");
    // Past the size of 5, so the index itself is refused. Index 2 below is in range but leaves too
    // few places, which is the other error.
    ExpectOutOfRange([&] { q.CopyTo(out, 6); }, "arrayIndex");
    try {
        q.CopyTo(out, 2); // room for 3 of 4
        ADD_FAILURE() << "copied past the end";
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), CQueue<int>::InvalidOffLenMessage);
    }
    EXPECT_EQ(q.Dequeue(), 3); // the failed copies released the lock
}

TEST(CQueueTest, ClearAndDequeueResetSlotsSoElementsAreReleased) {
    auto held = std::make_shared<int>(1);
    CQueue<std::shared_ptr<int>> q(4);
    q.Enqueue(held);
    q.Enqueue(held);
    q.Enqueue(nullptr);
    EXPECT_TRUE(q.Contains(nullptr));
    // held itself plus two queue slots; the null element adds no owner.
    EXPECT_EQ(held.use_count(), 3);
    q.Dequeue();
    // The returned pointer dies with the Dequeue statement, so 2 is reached only if the slot was
    // emptied too.
    EXPECT_EQ(held.use_count(), 2);
    q.Clear();
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(q.Count(), 0);
    q.Enqueue(held); // head and tail were reset
    EXPECT_EQ(q.Peek(), held);
}

TEST(CQueueTest, TrimExcessCutsOnlyBelowNinetyPercent) {
    struct Case {
        int count;
        int capacityAfter;
    };
    // Of 10 slots, 9 used is exactly ninety percent and nothing is cut; 8 is below and is cut to
    // 8; an empty queue drops to 0 and must still grow for the 99.
    for (Case c : {Case{9, 10}, Case{8, 8}, Case{0, 0}}) {
        CQueue<int> q(10);
        for (int v = 0; v < c.count; ++v)
            q.Enqueue(v);
        q.TrimExcess();
        EXPECT_EQ(q.Capacity(), c.capacityAfter) << c.count << " elements";
        q.Enqueue(99); // full after trimming: the next element grows it again
        std::vector<int> expected;
        for (int v = 0; v < c.count; ++v)
            expected.push_back(v);
        expected.push_back(99);
        EXPECT_EQ(q.ToArray(), expected);
    }
}

// One producer and one consumer on real threads. The producer trims the queue often, so resizes keep
// happening while the consumer takes. Heap-held strings make a torn or doubly taken slot visible.
TEST(CQueueTest, OneProducerOneConsumerDeliverEveryValueOnceInOrder) {
    constexpr int kValues = 200000;
    auto text = [](int i) { return "value-number-" + std::to_string(i) + "-padding"; };
    CQueue<std::string> q;
    std::atomic<bool> failed{false};
    // Bounds the consumer loop, so a lost value ends in a failed count rather than an endless
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);

    std::thread producer([&] {
        for (int i = 0; i < kValues && !failed.load(); ++i) {
            q.Enqueue(text(i));
            if (i % 512 == 0)
                q.TrimExcess();
        }
    });

    int received = 0;
    while (received < kValues && std::chrono::steady_clock::now() < deadline) {
        // With a single consumer nobody else can take the element between this look and the
        // Dequeue below; a second consumer would break that.
        if (q.Count() == 0) {
            std::this_thread::yield();
            continue;
        }
        std::string value = q.Dequeue();
        if (value != text(received)) {
            // A non-fatal failure followed by break, because a fatal assertion would return with
            // the producer still joinable, and destroying such a thread ends the program.
            ADD_FAILURE() << "value " << received << " arrived as " << value;
            failed.store(true);
            break;
        }
        ++received;
    }
    // Also the stop signal after a timeout: set before join, so the producer leaves its loop early
    // instead of adding the rest.
    failed.store(true);
    producer.join();
    EXPECT_EQ(received, kValues);
    EXPECT_EQ(q.Count(), 0);
}
