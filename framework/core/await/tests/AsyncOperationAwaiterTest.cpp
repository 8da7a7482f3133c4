#include "framework/core/await/AsyncOperationAwaiter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/await/AwaiterExtensions.h"
#include "framework/core/await/tests/AwaitTestSupport.h"
#include "platform/async/Routine.h"
#include "platform/async/Task.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

namespace Vorex::Core::Testing {
namespace {

using Platform::AsyncOperation;
using AsyncOperationAwaiterTest = AwaitTest;
using Log = std::vector<std::string>;

TEST_F(AsyncOperationAwaiterTest, OneAwaiterPerPendingOperationLeavingTheCacheOnCompletion) {
    auto first = std::make_shared<AsyncOperation>();
    auto second = std::make_shared<AsyncOperation>();
    auto firstAwaiter = AwaiterExtensions::GetAwaiter(first);
    EXPECT_EQ(AwaiterExtensions::GetAwaiter(first), firstAwaiter);
    auto secondAwaiter = AwaiterExtensions::GetAwaiter(second);
    ASSERT_NE(secondAwaiter, firstAwaiter) << "distinct operations never share an awaiter";
    EXPECT_EQ(firstAwaiter->GetResult(), first);
    EXPECT_EQ(secondAwaiter->Result(), second);
    EXPECT_EQ(firstAwaiter->GetAwaiter(), firstAwaiter);
    EXPECT_EQ(Awaiter::CacheCount(), 2u);

    Log calls;
    firstAwaiter->OnCompleted([&] { calls.push_back("first.1"); });
    firstAwaiter->OnCompleted([&] { calls.push_back("first.2"); });
    secondAwaiter->OnCompleted([&] { calls.push_back("second"); });
    first->Complete();
    EXPECT_EQ(calls, (Log{"first.1", "first.2"}));
    EXPECT_TRUE(firstAwaiter->IsCompleted());
    EXPECT_FALSE(secondAwaiter->IsCompleted()) << "the other operation's awaiter is untouched";
    EXPECT_EQ(Awaiter::CacheCount(), 1u) << "a completed awaiter leaves the cache";

    auto again = AwaiterExtensions::GetAwaiter(first);
    EXPECT_NE(again, firstAwaiter);
    EXPECT_TRUE(again->IsCompleted());
    EXPECT_EQ(Awaiter::CacheCount(), 1u);

    second->Complete();
    EXPECT_EQ(calls, (Log{"first.1", "first.2", "second"}));
    EXPECT_EQ(Awaiter::CacheCount(), 0u);
}

TEST_F(AsyncOperationAwaiterTest, DoneOperationCompletesAtOnceAndNullGivesNone) {
    auto done = std::make_shared<AsyncOperation>();
    done->Complete();
    auto awaiter = AwaiterExtensions::GetAwaiter(done);
    ASSERT_TRUE(awaiter);
    EXPECT_TRUE(awaiter->IsCompleted());
    EXPECT_FALSE(awaiter->KeepWaiting());
    int calls = 0;
    awaiter->OnCompleted([&] { ++calls; });
    EXPECT_EQ(calls, 1) << "a continuation given afterwards runs immediately";
    EXPECT_EQ(Awaiter::CacheCount(), 0u);

    EXPECT_EQ(AwaiterExtensions::GetAwaiter(std::shared_ptr<AsyncOperation>()), nullptr);
}

TEST_F(AsyncOperationAwaiterTest, DisposeEmptiesTheCacheWhileHeldAwaitersStillComplete) {
    auto operation = std::make_shared<AsyncOperation>();
    auto held = AwaiterExtensions::GetAwaiter(operation);
    Awaiter::Dispose();
    EXPECT_EQ(Awaiter::CacheCount(), 0u);
    EXPECT_NE(AwaiterExtensions::GetAwaiter(operation), held);
    operation->Complete();
    EXPECT_TRUE(held->IsCompleted());
    EXPECT_EQ(Awaiter::CacheCount(), 0u);
}

Platform::Task<int> LoadAndAwait(std::string scene) {
    auto operation = Platform::SceneManager::LoadSceneAsync(scene, Platform::LoadSceneMode::Additive);
    auto result = co_await AwaiterExtensions::GetAwaiter(operation);
    EXPECT_EQ(result, operation);
    EXPECT_NE(Platform::SceneManager::GetSceneByName(scene), nullptr);
    co_return Platform::Time::FrameCount();
}

TEST_F(AsyncOperationAwaiterTest, TaskResumesWhenTheSceneLoadCompletes) {
    Platform::SceneManager::RegisterScene("Level", [](Platform::Scene&) {});
    auto task = LoadAndAwait("Level");
    EXPECT_FALSE(task.IsCompleted());
    Frame(); // the engine handles queued loads in the next frame
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 0) << "resumed inside the completion, in the frame of the load";
    EXPECT_EQ(Awaiter::CacheCount(), 0u);
}

Platform::Routine WaitInRoutine(std::shared_ptr<AsyncOperation> operation, int& resumedAt) {
    co_yield AwaiterExtensions::GetAwaiter(operation);
    resumedAt = Platform::Time::FrameCount();
}

TEST_F(AsyncOperationAwaiterTest, RoutineYieldingTheAwaiterResumesAfterCompletion) {
    auto operation = std::make_shared<AsyncOperation>();
    int resumedAt = -1;
    Platform::StartRoutine(owner, WaitInRoutine(operation, resumedAt));
    Frames(3);
    EXPECT_EQ(resumedAt, -1);
    operation->Complete();
    Frame();
    EXPECT_EQ(resumedAt, 3);
}

} // namespace
} // namespace Vorex::Core::Testing
