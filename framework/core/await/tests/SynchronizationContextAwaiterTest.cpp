/*
 * Checks that awaiting a synchronization context moves a coroutine to the threads of that context,
 * and that awaiting the current one goes on without suspending. The hop test writes its findings
 * into a Hops from pool and main thread in turn, and the test body reads them only after the task
 * has completed.
 */
#include "framework/core/await/SynchronizationContextAwaiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "framework/core/await/AsyncAwaitUtil.h"
#include "framework/core/await/tests/AwaitTestSupport.h"
#include "platform/async/Task.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Time.h"
#include "platform/testing/WaitUntil.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Core::Testing {
namespace {

class SynchronizationContextAwaiterTest : public AwaitTest {
protected:
    void SetUp() override {
        AwaitTest::SetUp();
        // Comes after the base set-up, on the fresh state and engine made there; the tests expect
        // the engine context to be current from here on.
        AsyncAwaitUtil::AsyncUtilityInitlize();
    }
    // Steps frames until `condition` holds, with a generous wall-clock deadline (work runs on pool threads).
    bool PumpUntil(const std::function<bool()>& condition) {
        // Frames are stepped on the waiting thread itself, so a coroutine can get back to the main
        // thread while the test waits.
        return ::Vorex::Testing::WaitUntil(condition, std::chrono::seconds(20), [this] { Frame(); });
    }
};

// Each flag starts at the value its check rejects, so a step that never ran fails the test.
struct Hops {
    bool pool = false;
    bool engineThreadOnPool = true;
    bool stayedOnPool = false;
    bool backOnMain = false;
    bool engineThreadOnMain = false;
};

Platform::Task<void> HopAround(Hops& hops) {
    co_await AsyncAwaitUtil::BackgroundSyncContext();
    hops.pool = Platform::ThreadPool::IsPoolThread();
    hops.engineThreadOnPool = AsyncAwaitUtil::IsInEngineThread();
    // The thread id is compared because IsPoolThread() would also be true after a hop to another
    // pool thread.
    auto worker = std::this_thread::get_id();
    co_await SynchronizationContextExtensions::GetAwaiter(AsyncAwaitUtil::BackgroundSyncContext());
    hops.stayedOnPool = std::this_thread::get_id() == worker; // already there: no second hop
    co_await AsyncAwaitUtil::EngineSyncContext();
    hops.backOnMain = Platform::IsMainThread();
    hops.engineThreadOnMain = AsyncAwaitUtil::IsInEngineThread();
}

TEST_F(SynchronizationContextAwaiterTest, HopsToThePoolAndBackToTheMainThread) {
    Hops hops;
    auto task = HopAround(hops);
    ASSERT_TRUE(PumpUntil([&] { return task.IsCompleted(); }));
    task.Result();
    EXPECT_TRUE(hops.pool);
    EXPECT_FALSE(hops.engineThreadOnPool);
    EXPECT_TRUE(hops.stayedOnPool);
    EXPECT_TRUE(hops.backOnMain);
    EXPECT_TRUE(hops.engineThreadOnMain);
}

Platform::Task<int> StayOnMain() {
    co_await AsyncAwaitUtil::EngineSyncContext();
    co_return Platform::Time::FrameCount();
}

TEST_F(SynchronizationContextAwaiterTest, AwaitingTheCurrentContextGoesOnAtOnce) {
    EXPECT_EQ(SynchronizationContext::Current(), AsyncAwaitUtil::EngineSyncContext());
    EXPECT_TRUE(SynchronizationContextExtensions::GetAwaiter(AsyncAwaitUtil::EngineSyncContext()).IsCompleted());
    EXPECT_FALSE(SynchronizationContextExtensions::GetAwaiter(AsyncAwaitUtil::BackgroundSyncContext()).IsCompleted());
    auto task = StayOnMain();
    ASSERT_TRUE(task.IsCompleted()) << "no frame had to pass";
    // No frame has been stepped, so the count is still 0.
    EXPECT_EQ(task.Result(), 0);
}

} // namespace
} // namespace Vorex::Core::Testing
