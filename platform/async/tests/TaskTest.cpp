/*
 * Tests tasks as callers see them: they start at once on the calling thread, suspend at a
 * co_await, and hand a value, an exception or a cancellation to whoever awaits them or asks for
 * the result. Waits for frames and delays move only when the test steps the engine, so those
 * checks can name exact frames. Work on the thread pool has no fixed frame, so those tests pump
 * frames or wait on events instead. FrameProbe::live confirms that finished and abandoned
 * coroutine frames are gone.
 */
#include "platform/async/Task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/async/tests/AsyncTestSupport.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Time.h"
#include "platform/threading/Events.h"
#include "platform/threading/ThreadPool.h"

namespace Platform::Testing {
namespace {

using TaskTest = AsyncTest;

// Records -100 for a resumption off the main thread, which no frame number can match. The result
// is ten times the frames waited: 3 gives 30, and 0 gives 0 without ever suspending.
Task<int> FramesLater(int frames, std::vector<int>& seen) {
    FrameProbe probe;
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame();
        seen.push_back(IsMainThread() ? Time::FrameCount() : -100);
    }
    co_return frames * 10;
}

TEST_F(TaskTest, StartsEagerlyAndResumesEachFrameOnTheMainThread) {
    std::vector<int> seen;
    Task<int> task = FramesLater(3, seen);
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_THROW(task.Result(), std::logic_error) << "no blocking wait";
    Frame();
    Frame();
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    Frame();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 30);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(FrameProbe::live, 0);

    Task<int> immediate = FramesLater(0, seen);
    EXPECT_TRUE(immediate.IsCompleted()) << "runs to its end at once when it never waits";
    EXPECT_EQ(immediate.Result(), 0);
}

// Cancellation is thrown out of the co_await, so resumedFrame is written only after a delay that
// ran its full time; otherwise it keeps the caller's -1.
Task<void> Waits(double seconds, CancellationToken token, int& resumedFrame) {
    FrameProbe probe;
    co_await Delay(seconds, token);
    resumedFrame = Time::FrameCount();
}

TEST_F(TaskTest, DelayFollowsScaledTimeAndEndsCancelledWhenTokenIsCancelled) {
    Time::SetTimeScale(0.5f); // 0.125 s of game time per frame
    int plain = -1, cancelled = -1, early = -1;
    CancellationTokenSource source;
    Task<void> a = Waits(0.5, {}, plain);
    Task<void> b = Waits(10.0, source.Token(), cancelled);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_FALSE(a.IsCompleted());
    // Four frames of 0.125 s make exactly 0.5 s. Counting starts at 0, so the fourth is frame 3.
    Frame(); // time 0.5
    EXPECT_TRUE(a.IsCompleted());
    EXPECT_EQ(plain, 3);

    source.Cancel();
    EXPECT_FALSE(b.IsCompleted()) << "cancellation is seen by the wait in the next frame";
    Frame();
    ASSERT_TRUE(b.IsCompleted());
    EXPECT_TRUE(b.IsCanceled());
    EXPECT_THROW(b.Result(), OperationCanceledException);
    EXPECT_EQ(cancelled, -1);

    Task<void> c = Waits(1.0, source.Token(), early);
    EXPECT_TRUE(c.IsCanceled()) << "an already cancelled token ends the wait before it starts";
    EXPECT_EQ(FrameProbe::live, 0);
}

// Each check adds "? " when it fails, so one comparison at the end shows which hop went wrong.
// Switching to where the task already runs must leave it there.
Task<std::string> Hops(std::thread::id mainId) {
    std::string trace;
    trace += IsMainThread() ? "main " : "? ";
    co_await SwitchToThreadPool();
    trace += ThreadPool::IsPoolThread() && std::this_thread::get_id() != mainId && !IsMainThread() ? "pool " : "? ";
    co_await SwitchToThreadPool(); // already there
    trace += ThreadPool::IsPoolThread() ? "pool " : "? ";
    co_await SwitchToMainThread();
    trace += IsMainThread() ? "main " : "? ";
    co_await SwitchToMainThread(); // already there
    co_await SwitchToThreadPool();
    co_await NextFrame(); // from a worker: back on the main thread
    trace += IsMainThread() ? "main" : "?";
    co_return trace;
}

TEST_F(TaskTest, SwitchesBetweenMainThreadAndPool) {
    Task<std::string> task = Hops(std::this_thread::get_id());
    // Frames have to be stepped while waiting, because the hops back to the main thread are
    // carried out only in a frame's pass, and the pool takes an unknown time.
    ASSERT_TRUE(PumpUntil([&] { return task.IsCompleted(); }));
    EXPECT_EQ(task.Result(), "main pool pool main main");
}

// With 0 frames and a message it fails before the caller gets the task back. The exception is kept
// in the task, not thrown at the call. A null message means success.
Task<int> FailsAfter(int frames, const char* message) {
    for (int i = 0; i < frames; ++i)
        co_await NextFrame();
    if (message)
        throw std::runtime_error(message);
    co_return frames;
}

Task<std::string> Catches(Task<int> inner) {
    try {
        co_await inner;
    } catch (const std::runtime_error& e) {
        co_return std::string("caught ") + e.what();
    }
    co_return "no exception";
}

Task<int> OnPoolThenFails() {
    co_await SwitchToThreadPool();
    throw std::runtime_error("failed on the pool");
}

TEST_F(TaskTest, ExceptionsReachAwaitersAndResult) {
    Task<std::string> caught = Catches(FailsAfter(2, "inner failed"));
    Task<int> failing = FailsAfter(1, "outer failed");
    Task<std::string> fromPool = Catches(OnPoolThenFails());
    Task<int> synchronous = FailsAfter(0, "at once");
    EXPECT_TRUE(synchronous.IsFaulted());

    ASSERT_TRUE(PumpUntil([&] { return caught.IsCompleted() && failing.IsCompleted() && fromPool.IsCompleted(); }));
    EXPECT_EQ(caught.Result(), "caught inner failed");
    EXPECT_EQ(fromPool.Result(), "caught failed on the pool");
    EXPECT_TRUE(failing.IsFaulted());
    EXPECT_FALSE(failing.IsCanceled());
    EXPECT_THROW(failing.Result(), std::runtime_error);
    EXPECT_THROW(synchronous.Result(), std::runtime_error);
}

TEST_F(TaskTest, WhenAllWaitsForEveryTaskThenReportsTheFirstFailure) {
    std::vector<int> seen;
    Task<int> slow = FramesLater(3, seen);
    Task<int> fast = FramesLater(1, seen);
    // Results follow the order of the arguments, not of completion: `fast` ends two frames
    // earlier, yet its 10 comes second.
    Task<std::vector<int>> values = WhenAll(std::vector<Task<int>>{slow, fast});
    // Catches turns the failure into an ordinary string, so this combination succeeds.
    Task<void> mixed = WhenAll(slow, Catches(FailsAfter(1, "x")));
    // The failures come in frames 0 and 1 and the last task ends in frame 2, so after two frames
    // the whole is still open although both exceptions are already known.
    Task<void> failing = WhenAll(FailsAfter(1, "first"), FailsAfter(2, "second"), FramesLater(3, seen));
    Task<void> none = WhenAll(std::vector<Task<void>>{});
    EXPECT_TRUE(none.IsCompleted());

    Frame();
    Frame();
    EXPECT_FALSE(values.IsCompleted());
    EXPECT_FALSE(failing.IsCompleted()) << "a failure does not end it early";
    Frame();
    ASSERT_TRUE(values.IsCompleted());
    EXPECT_EQ(values.Result(), (std::vector<int>{30, 10}));
    EXPECT_TRUE(mixed.IsCompleted());
    // Has no value to check; the bare call fails the test if it throws.
    mixed.Result();
    ASSERT_TRUE(failing.IsCompleted());
    try {
        failing.Result();
        ADD_FAILURE() << "expected an exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
}

Task<int> AwaitOperation(std::shared_ptr<AsyncOperation> operation) {
    co_await operation;
    co_return IsMainThread() ? Time::FrameCount() : -1;
}

TEST_F(TaskTest, AwaitsAnOperationCompletedOnAnotherThread) {
    auto operation = std::make_shared<AsyncOperation>();
    Task<int> task = AwaitOperation(operation);
    Frame();
    EXPECT_FALSE(task.IsCompleted());
    ManualResetEvent completed;
    ThreadPool::QueueUserWorkItem([&] {
        operation->Complete();
        completed.Set();
    });
    ASSERT_TRUE(completed.WaitOne(20'000));
    // The operation finished on the pool, but the awaiting task goes on only in this frame, on the
    // main thread, hence the result 1.
    Frame();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 1);
    EXPECT_EQ(AwaitOperation(operation).Result(), Time::FrameCount()) << "a finished operation does not wait";
}

Task<void> ForgottenFails() {
    co_await NextFrame();
    throw std::runtime_error("nobody awaited this");
}

TEST_F(TaskTest, ForgottenTaskLogsItsException) {
    ForgottenFails().Forget();
    // Covers the other order: this task has already failed when it is forgotten, so the log entry
    // is there without stepping a frame.
    Task<int> done = FailsAfter(0, "already failed");
    done.Forget();
    EXPECT_TRUE(log.Has(LogLevel::Exception, "already failed"));
    Frame();
    EXPECT_TRUE(log.Has(LogLevel::Exception, "nobody awaited this"));
    EXPECT_THROW(Task<int>{}.IsCompleted(), std::logic_error);
}

// `reached` tells the test that the body is on the pool, and `gate` holds it there. The frame is
// thus running, not waiting, while the engine goes, and teardown cannot destroy it.
Task<void> BlockedOnPool(ManualResetEvent& reached, ManualResetEvent& gate, std::atomic<bool>& resumedOnMain) {
    FrameProbe probe;
    co_await SwitchToThreadPool();
    reached.Set();
    gate.WaitOne();
    co_await SwitchToMainThread();
    resumedOnMain = true;
}

Task<void> AwaitsForever(std::shared_ptr<AsyncOperation> never, std::atomic<bool>& resumed) {
    FrameProbe probe;
    co_await never;
    resumed = true;
}

Task<void> AwaitsTask(Task<void> inner, std::atomic<bool>& resumed) {
    FrameProbe probe;
    co_await inner;
    resumed = true;
}

TEST_F(TaskTest, EngineTeardownDestroysWaitingFramesWhichNeverResume) {
    std::atomic<bool> resumed{false};
    ManualResetEvent reached, gate;
    auto never = std::make_shared<AsyncOperation>();
    Task<void> onOperation = AwaitsForever(never, resumed);
    int neverSet = -1;
    Task<void> chained = AwaitsTask(Waits(100.0, {}, neverSet), resumed);
    Task<void> onPool = BlockedOnPool(reached, gate, resumed);
    ASSERT_TRUE(reached.WaitOne(20'000));
    Frame();
    // The four are the wait on the operation, the chained task, the delay it awaits and the task
    // blocked on the pool.
    EXPECT_EQ(FrameProbe::live, 4);

    engine.reset();
    EXPECT_EQ(FrameProbe::live, 1) << "only the frame running on the pool is left";
    EXPECT_TRUE(onOperation.IsCanceled());
    EXPECT_THROW(onOperation.Result(), OperationCanceledException);
    // The pool task uses events that are locals of this test, so the test has to wait for it to
    // finish before they go out of scope.
    gate.Set(); // its way back to the main thread is closed: destroyed on the pool
    ::Vorex::Testing::WaitUntil([&] { return FrameProbe::live.load() == 0 && onPool.IsCompleted(); });
    EXPECT_EQ(FrameProbe::live, 0);
    EXPECT_TRUE(onPool.IsCanceled());
    // Its inner delay was destroyed unfinished, and the cancellation reaches the task awaiting it
    // without running the rest of the body.
    EXPECT_TRUE(chained.IsCanceled());
    EXPECT_FALSE(resumed.load());
}

} // namespace
} // namespace Platform::Testing
