/*
 * Checks the attach bookkeeping of AndroidJNI from real threads: the nesting depth per thread, the
 * overall totals and the reports for unbalanced use. Both tests reset the totals first, as the
 * exact counts they expect would otherwise include earlier calls. The attaching and detaching is
 * done in fresh threads, so the test thread's own depth stays untouched.
 */
#include "platform/android/AndroidJNI.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "platform/log/Log.h"

using namespace Platform;

TEST(AndroidJNI, NestingIsCountedPerThread) {
    AndroidJNI::ResetTotalsForTests();
    // The later checks compare with this starting value rather than zero, in case other threads
    // are already attached.
    const int attachedBefore = AndroidJNI::AttachedThreads();
    constexpr int kThreads = 6;
    std::atomic<int> bad{0};
    std::atomic<int> ready{0};
    std::atomic<bool> release{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Thread 0 attaches once and thread 5 six times, so a depth shared between threads
            // would show up as a mismatch.
            int depth = t + 1;
            for (int i = 0; i < depth; ++i)
                bad += AndroidJNI::AttachCurrentThread() != AndroidJNI::kOk;
            bad += AndroidJNI::AttachCount() != depth;
            ++ready;
            while (!release.load()) // hold every thread attached at once
                std::this_thread::yield();
            for (int i = 0; i < depth; ++i)
                bad += AndroidJNI::DetachCurrentThread() != AndroidJNI::kOk;
            bad += AndroidJNI::AttachCount() != 0;
        });
    while (ready.load() < kThreads)
        std::this_thread::yield();
    // Six threads count as six here, although they made 21 attaches between them.
    EXPECT_EQ(AndroidJNI::AttachedThreads(), attachedBefore + kThreads);
    EXPECT_EQ(AndroidJNI::AttachCount(), 0); // this thread is not attached by the others
    release = true;
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(AndroidJNI::AttachedThreads(), attachedBefore);
    EXPECT_EQ(AndroidJNI::TotalAttaches(), 1 + 2 + 3 + 4 + 5 + 6);
    EXPECT_EQ(AndroidJNI::TotalDetaches(), AndroidJNI::TotalAttaches());
}

TEST(AndroidJNI, DetachBelowZeroIsRefusedAndAThreadEndingAttachedIsReported) {
    AndroidJNI::ResetTotalsForTests();
    LogCapture log;
    std::thread([] {
        EXPECT_EQ(AndroidJNI::DetachCurrentThread(), AndroidJNI::kError);
        EXPECT_EQ(AndroidJNI::AttachCount(), 0);
        AndroidJNI::AttachCurrentThread();
        EXPECT_EQ(AndroidJNI::DetachCurrentThread(), AndroidJNI::kOk);
        EXPECT_EQ(AndroidJNI::DetachCurrentThread(), AndroidJNI::kError);
        AndroidJNI::AttachCurrentThread(); // and never detached
    }).join();
    // One refusal comes before the first attach, the other after the matched pair.
    EXPECT_EQ(AndroidJNI::RefusedDetaches(), 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.Has(LogLevel::Error, AndroidJNI::kDetachWithoutAttachMessage));
    EXPECT_EQ(AndroidJNI::ThreadsEndedAttached(), 1);
    EXPECT_TRUE(log.Has(LogLevel::Warning, AndroidJNI::kThreadEndedAttachedMessage));
}
