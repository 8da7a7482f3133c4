/*
 * Takes one AsyncOperation through its whole life: registering and removing callbacks, reporting
 * progress, completing on a pool thread, then registering again after the end. Completion off the
 * main thread only hands the callbacks over, so `calls` stays empty until a frame is stepped. The
 * steps build on each other and cannot be reordered.
 */
#include "platform/async/AsyncOperation.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/async/tests/AsyncTestSupport.h"
#include "platform/engine/MainThread.h"
#include "platform/threading/Events.h"
#include "platform/threading/ThreadPool.h"

namespace Platform::Testing {
namespace {

using AsyncOperationTest = AsyncTest;

TEST_F(AsyncOperationTest, CallbacksRunOnceInOrderOnTheMainThread) {
    auto operation = std::make_shared<AsyncOperation>();
    std::vector<std::string> calls;
    operation->OnCompleted([&](AsyncOperation& op) { calls.push_back(op.IsDone() ? "first" : "?"); });
    int removed = operation->OnCompleted([&](AsyncOperation&) { calls.push_back("removed"); });
    // Sits between two good callbacks, so "main" arriving after it proves that a throwing callback
    // is logged and does not stop the later ones.
    operation->OnCompleted([](AsyncOperation&) { throw std::runtime_error("callback failed"); });
    operation->OnCompleted([&](AsyncOperation&) { calls.push_back(IsMainThread() ? "main" : "worker"); });
    EXPECT_TRUE(operation->RemoveOnCompleted(removed));
    EXPECT_EQ(operation->OnCompleted({}), 0);

    // Progress is clamped to 0..1 and may fall again before completion: 1.5 reads as 1, -1 as 0.
    operation->SetProgress(1.5f);
    EXPECT_FLOAT_EQ(operation->Progress(), 1.0f);
    operation->SetProgress(-1.0f);
    EXPECT_FLOAT_EQ(operation->Progress(), 0.0f);
    operation->SetProgress(0.4f);
    EXPECT_FALSE(operation->IsDone());

    ManualResetEvent completed;
    ThreadPool::QueueUserWorkItem([&] {
        operation->Complete();
        completed.Set();
    });
    ASSERT_TRUE(completed.WaitOne(20'000));
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->Progress(), 1.0f);
    EXPECT_TRUE(calls.empty()) << "handed to the main thread";
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "main"}));
    EXPECT_TRUE(log.Has(LogLevel::Exception, "callback failed"));

    operation->Complete(); // once only
    operation->SetProgress(0.2f);
    EXPECT_FLOAT_EQ(operation->Progress(), 1.0f);
    operation->OnCompleted([&](AsyncOperation&) { calls.push_back("late"); });
    EXPECT_EQ(calls.back(), "late") << "added after the end: runs at once";
    EXPECT_EQ(calls.size(), 3u);
}

} // namespace
} // namespace Platform::Testing
