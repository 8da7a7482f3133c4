/*
 * Runs asynchronous tasks on real pool threads while stepping frames by hand, and checks on which
 * thread and in which frame each step lands. ExecuteAsyncTask starts a task, its finished work
 * step arrives in SystemMessageQueue, and an AppRoot takes one message per frame and continues
 * that task. Since the pool finishes at an unpredictable time, most tests wait for an expected
 * queue count before calling Frame(). The small task classes each force one path: normal, looping
 * or throwing.
 */
#include "framework/core/kernel/AsyncManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "framework/core/base/TextFormat.h"
#include "framework/core/base/TypeName.h"
#include "framework/core/kernel/AppRoot.h"
#include "framework/core/kernel/SystemMessageQueue.h"
#include "framework/core/kernel/tests/KernelFixture.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/threading/Events.h"
#include "platform/threading/ThreadPool.h"

using namespace Vorex::Core;

namespace {

// Before -> Doing -> After -> Done, recording where each step ran. The work step can be held back.
class RecordingTask : public IAsyncTask {
public:
    AsyncState BeforeAsyncTask() override {
        beforeOnMain = Platform::IsMainThread();
        return AsyncState::Doing;
    }
    AsyncState DoAsyncTask() override {
        // Blocks the pool thread until the test sets the event, so frames can be stepped while the
        // work is certainly unfinished.
        if (hold)
            release.WaitOne();
        workOnPool = Platform::ThreadPool::IsPoolThread();
        workDone = true;
        return AsyncState::After;
    }
    AsyncState AfterAsyncTask() override {
        afterOnMain = Platform::IsMainThread();
        // Stays at -1 when no root exists at the time of the step, which no real frame comparison
        // would match.
        afterFrame = AppRoot::Instance() ? AppRoot::Instance()->FrameNumber() : -1;
        ++afterRuns;
        return AsyncState::Done;
    }

    bool hold = false;
    Platform::ManualResetEvent release;
    bool beforeOnMain = false;
    // The two flags written by the pool thread are atomic; hold can be plain because it is set
    // before the task starts.
    std::atomic<bool> workOnPool{false};
    std::atomic<bool> workDone{false};
    bool afterOnMain = false;
    std::int64_t afterFrame = -1;
    int afterRuns = 0;
};

// Answers the Before step with Before, which could never make progress.
class BeforeLoops : public IAsyncTask {
public:
    AsyncState BeforeAsyncTask() override { return AsyncState::Before; }
    AsyncState DoAsyncTask() override { return AsyncState::Done; }
    AsyncState AfterAsyncTask() override { return AsyncState::Done; }
};

// Skips the work step, so the repeated After is met inside ExecuteAsyncTask and its error reaches
// the caller directly.
class AfterLoops : public IAsyncTask {
public:
    AsyncState BeforeAsyncTask() override { return AsyncState::After; }
    AsyncState DoAsyncTask() override { return AsyncState::Done; }
    AsyncState AfterAsyncTask() override { return AsyncState::After; }
};

// Asks for Doing again from the work step; unlike the two loops above, this error shows up in a
// root frame and not at the call.
class WorkLoops : public IAsyncTask {
public:
    AsyncState BeforeAsyncTask() override { return AsyncState::Doing; }
    AsyncState DoAsyncTask() override { return AsyncState::Doing; }
    AsyncState AfterAsyncTask() override { return AsyncState::Done; }
};

// The counter must stay at 0, since a failed work step ends the task before its main-thread step.
class WorkThrows : public IAsyncTask {
public:
    AsyncState BeforeAsyncTask() override { return AsyncState::Doing; }
    AsyncState DoAsyncTask() override { throw std::runtime_error("disk on fire"); }
    AsyncState AfterAsyncTask() override {
        ++afterRuns;
        return AsyncState::Done;
    }
    int afterRuns = 0;
};

class AsyncManagerTest : public Testing::KernelFixture {
protected:
    // Results are continued only while such a root exists, so each test that expects an after step
    // adds one.
    std::shared_ptr<AppRoot> AddRoot() { return Platform::SceneObject::Create("AppRoot")->AddComponent<AppRoot>(); }
    static int Queued() { return SystemMessageQueue::Instance().GetCount(); }
};

} // namespace

TEST_F(AsyncManagerTest, AfterStepRunsOnMainThreadInTheFirstRootFrameAfterTheWork) {
    auto root = AddRoot();
    EXPECT_EQ(AppRoot::Instance(), root);
    auto task = std::make_shared<RecordingTask>();
    // Has to come before ExecuteAsyncTask, because the pool may begin the work at once.
    task->hold = true;
    AsyncManager::Instance().ExecuteAsyncTask(task);
    // True with no frame stepped yet, as the Before step runs inside ExecuteAsyncTask.
    EXPECT_TRUE(task->beforeOnMain);
    Frame();
    Frame();
    EXPECT_EQ(task->afterRuns, 0); // work still held
    task->release.Set();
    // A count of 1 shows that the result is queued, so the very next frame must pick it up.
    ASSERT_TRUE(WaitUntil([] { return Queued() == 1; }));
    const auto frameBefore = root->FrameNumber();
    Frame();
    EXPECT_EQ(task->afterRuns, 1);
    EXPECT_TRUE(task->workOnPool);
    EXPECT_TRUE(task->afterOnMain);
    // The root raises its frame number before it continues a task, so the step already sees the
    // new number.
    EXPECT_EQ(task->afterFrame, frameBefore + 1);
    Frame();
    EXPECT_EQ(task->afterRuns, 1);
}

TEST_F(AsyncManagerTest, TwoFinishedTasksAreContinuedInTwoFrames) {
    AddRoot();
    auto a = std::make_shared<RecordingTask>();
    auto b = std::make_shared<RecordingTask>();
    AsyncManager::Instance().ExecuteAsyncTask(a);
    AsyncManager::Instance().ExecuteAsyncTask(b);
    ASSERT_TRUE(WaitUntil([] { return Queued() == 2; }));
    Frame();
    // Checks just the sum, because either task may finish its work first.
    EXPECT_EQ(a->afterRuns + b->afterRuns, 1);
    Frame();
    EXPECT_EQ(a->afterRuns + b->afterRuns, 2);
}

TEST_F(AsyncManagerTest, WithoutARootResultsWaitInTheQueue) {
    auto task = std::make_shared<RecordingTask>();
    AsyncManager::Instance().ExecuteAsyncTask(task);
    ASSERT_TRUE(WaitUntil([] { return Queued() == 1; }));
    Frame();
    Frame();
    EXPECT_EQ(task->afterRuns, 0);
    // The queue does not depend on a root: the stored result is taken in the first frame of the
    // one added here.
    AddRoot();
    Frame();
    EXPECT_EQ(task->afterRuns, 1);
}

TEST_F(AsyncManagerTest, StepsAskingForTheirOwnStateRaiseLooped) {
    const auto expectLooped = [](std::shared_ptr<IAsyncTask> task, const std::string& expected) {
        try {
            AsyncManager::Instance().ExecuteAsyncTask(task);
            // Reached only if nothing was thrown; ADD_FAILURE records the failure without leaving
            // the test, so the next case still runs.
            ADD_FAILURE() << "no error for " << expected;
        } catch (const Vorex::VorexException& e) {
            EXPECT_EQ(e.what(), expected);
        }
    };
    expectLooped(std::make_shared<BeforeLoops>(),
                 FormatNumbered(AsyncManager::kBeforeLoopedFormat, {FullTypeName<BeforeLoops>()}));
    expectLooped(std::make_shared<AfterLoops>(),
                 FormatNumbered(AsyncManager::kAfterLoopedFormat, {FullTypeName<AfterLoops>()}));
    // The expected texts are built with FullTypeName too, so this ties its result to the real
    // class name separately.
    EXPECT_NE(FullTypeName<BeforeLoops>().find("BeforeLoops"), std::string::npos);
}

TEST_F(AsyncManagerTest, WorkStepAskingForDoingRaisesInTheRootFrame) {
    Platform::LogCapture log;
    AddRoot();
    AsyncManager::Instance().ExecuteAsyncTask(std::make_shared<WorkLoops>());
    ASSERT_TRUE(WaitUntil([] { return Queued() == 1; }));
    Frame();
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Exception,
                                  FormatNumbered(AsyncManager::kDoingLoopedFormat, {FullTypeName<WorkLoops>()})));
    // The message is used up even though handling it raised, so the error cannot come back in a
    // later frame.
    EXPECT_EQ(Queued(), 0);
}

TEST_F(AsyncManagerTest, ThrowingWorkStepIsLoggedAndEndsTheTask) {
    Platform::LogCapture log;
    AddRoot();
    auto task = std::make_shared<WorkThrows>();
    AsyncManager::Instance().ExecuteAsyncTask(task);
    // Waits on the log and not on the queue count, as this task has no result for the root to
    // continue.
    ASSERT_TRUE(WaitUntil([&] { return log.HasContaining(Platform::LogLevel::Exception, "disk on fire"); }));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Exception, FullTypeName<WorkThrows>()));
    Frame();
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(task->afterRuns, 0);
}

TEST_F(AsyncManagerTest, ForeignMessagesAreDropped) {
    struct Other : IInternalMessage {
        std::int32_t GetMessageId() const override { return 7; }
    };
    AddRoot();
    // Offered before the task starts, so first-in first-out order puts it ahead of the task's
    // result whatever the pool's timing.
    SystemMessageQueue::Instance().Offer(std::make_shared<Other>());
    auto task = std::make_shared<RecordingTask>();
    AsyncManager::Instance().ExecuteAsyncTask(task);
    ASSERT_TRUE(WaitUntil([] { return Queued() == 2; }));
    Frame(); // the foreign message uses up this frame's turn
    EXPECT_EQ(task->afterRuns, 0);
    Frame();
    EXPECT_EQ(task->afterRuns, 1);
}

TEST_F(AsyncManagerTest, RootCountsFramesAndLeavesWithItsObject) {
    auto root = AddRoot();
    Frame();
    Frame();
    EXPECT_EQ(root->FrameNumber(), 2);
    // Destroying the owning object takes effect at once, so the static instance is already null on
    // the next line.
    Platform::Object::DestroyImmediate(root->GetSceneObject());
    EXPECT_EQ(AppRoot::Instance(), nullptr);
    AppRoot::_InitMemoryAllocation(1 << 20);
}

// Many tasks started at once: every work step runs on the pool, every after step on the main thread, one per frame.
TEST_F(AsyncManagerTest, StressManyTasks) {
    constexpr int kTasks = 200;
    AddRoot();
    std::vector<std::shared_ptr<RecordingTask>> tasks;
    for (int i = 0; i < kTasks; ++i) {
        tasks.push_back(std::make_shared<RecordingTask>());
        AsyncManager::Instance().ExecuteAsyncTask(tasks.back());
    }
    int frames = 0;
    ASSERT_TRUE(StepUntil([&] {
        // Counts evaluations of the condition, which the test takes as the number of frames
        // stepped.
        ++frames;
        int done = 0;
        for (auto& t : tasks)
            done += t->afterRuns;
        return done == kTasks;
    }));
    EXPECT_GE(frames, kTasks); // at most one after step per frame
    for (auto& t : tasks) {
        // The sum alone could reach 200 with one task continued twice and another not at all, so
        // each task is checked by itself.
        EXPECT_EQ(t->afterRuns, 1);
        EXPECT_TRUE(t->workOnPool);
        EXPECT_TRUE(t->afterOnMain);
    }
}
