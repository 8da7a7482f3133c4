/*
 * Checks both event kinds with real threads: a manual event lets all waiters through until it is
 * reset, an automatic one lets a single waiter through per Set. Bounded waits turn a missed
 * release into a failure instead of a hang.
 */
#include "platform/threading/Events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Platform {
namespace {

constexpr int kDeadlineMs = 10'000;

TEST(ManualResetEvent, ReleasesEveryWaiterAndStaysSetUntilReset) {
    ManualResetEvent event;
    EXPECT_FALSE(event.WaitOne(0));
    EXPECT_FALSE(event.WaitOne(5));

    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (event.WaitOne(kDeadlineMs))
                released.fetch_add(1);
        });
    // Some threads may not have reached WaitOne yet; they still pass, because the event stays set.
    event.Set();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released.load(), 4);
    EXPECT_TRUE(event.WaitOne(0));
    event.WaitOne(); // still set: returns at once

    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitOne(0));
    EXPECT_TRUE(ManualResetEvent(true).WaitOne(0));
}

TEST(AutoResetEvent, EachSetReleasesExactlyOneWaiter) {
    AutoResetEvent event;
    EXPECT_FALSE(event.WaitOne(0));
    event.Set();
    EXPECT_TRUE(event.WaitOne(0));
    EXPECT_FALSE(event.WaitOne(0)); // cleared by the waiter that took it

    constexpr int kWaiters = 4;
    std::atomic<int> released{0};
    AutoResetEvent ack;
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
        waiters.emplace_back([&] {
            event.WaitOne();
            released.fetch_add(1);
            ack.Set();
        });
    for (int i = 0; i < kWaiters; ++i) {
        event.Set();
        // Without this wait two Sets could fall together before a waiter took the first, and one
        // release would be lost.
        ASSERT_TRUE(ack.WaitOne(kDeadlineMs));
        EXPECT_EQ(released.load(), i + 1);
    }
    for (auto& waiter : waiters)
        waiter.join();

    // A Set that nobody has taken is withdrawn by Reset.
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.WaitOne(0));
}

} // namespace
} // namespace Platform
