#include "framework/core/base/WordLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/testing/WaitUntil.h"

using Vorex::Core::WordLock;

namespace {

TEST(WordLockTest, TryLockFailsWhileTheLockIsHeldAndSucceedsAfter) {
    WordLock lock;
    ASSERT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock());
    std::thread other([&] { EXPECT_FALSE(lock.try_lock()); });
    other.join();
    lock.unlock();
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

// A thread that finds the lock taken gets it once the holder leaves, whether it was still spinning or had gone to
// sleep on the word (the holder yields many times first, so the waiter usually sleeps): a lost wake hangs here.
TEST(WordLockTest, AWaiterGetsTheLockWhenTheHolderLeaves) {
    WordLock lock;
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> started{false}, acquired{false};
        lock.lock();
        std::thread waiter([&] {
            started = true;
            std::lock_guard guard(lock);
            acquired = true;
        });
        ASSERT_TRUE(Vorex::Testing::WaitUntil([&] { return started.load(); }));
        for (int i = 0; i < 2000; ++i)
            std::this_thread::yield();
        EXPECT_FALSE(acquired.load());
        lock.unlock();
        EXPECT_TRUE(Vorex::Testing::WaitUntil([&] { return acquired.load(); }));
        waiter.join();
    }
}

// Threads that keep the lock for a while, so that waiters both spin and sleep, never overlap: a plain counter
// changed under the lock ends at the sum of all changes.
TEST(WordLockTest, ContendedSectionsNeverOverlap) {
    constexpr int kThreads = 4, kRounds = 20000;
    WordLock lock;
    long counter = 0;
    int inside = 0, overlaps = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard guard(lock);
                overlaps += ++inside != 1;
                for (int k = 0; k < i % 64; ++k)
                    Platform::CpuRelax();
                ++counter;
                --inside;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
    EXPECT_EQ(overlaps, 0);
}

} // namespace
