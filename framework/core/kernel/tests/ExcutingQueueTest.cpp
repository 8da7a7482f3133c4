/*
 * Runs the three request queues as engine routines and compares a journal of executor and
 * completion callbacks with the expected sequence. A test fills a queue, starts its routine, then
 * steps frames and sets the tasks' done flags by hand where the queue is asynchronous. The
 * synchronous queue executes a request's tasks within one step, the second kind starts them
 * together, and the third starts each one after the previous is done. Callbacks have to be wired
 * before the routine starts, because its first step already runs inside the start call.
 */
#include "framework/core/kernel/ExcutingQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/base/ActionExtra.h"
#include "framework/core/kernel/AsyncExcutingQueue.h"
#include "framework/core/kernel/AsyncExcutingQueueSeq.h"
#include "framework/core/kernel/tests/KernelFixture.h"
#include "platform/log/Log.h"

using namespace Vorex::Core;

namespace {

struct Job : Task {
    explicit Job(std::string tag) : Task(std::move(tag)) {}
};

struct Order : Request {
    explicit Order(std::string n) : name(std::move(n)) {}
    std::string name;
};

// Tags are the name plus an index, so MakeOrder("a", 2) holds tasks a0 and a1. With zero tasks the
// request counts as done from the beginning.
std::shared_ptr<Order> MakeOrder(const std::string& name, int tasks) {
    auto order = std::make_shared<Order>(name);
    for (int i = 0; i < tasks; ++i)
        order->AddTask(std::make_shared<Job>(name + std::to_string(i)));
    return order;
}

// The cast is unchecked, so the order must hold Job tasks only, and index must be below its task
// count.
std::shared_ptr<Job> JobOf(const Order& order, int index) {
    return std::static_pointer_cast<Job>(order.GetEnumerator()[static_cast<std::size_t>(index)]);
}

class ExcutingQueueTest : public Testing::KernelFixture {
protected:
    // Wires the three callbacks to the journal; async starts are only recorded (the test finishes them).
    template <class Q> void Wire(Q& queue) {
        // The synchronous executor does its work and marks the task done before it returns; the
        // asynchronous one below leaves the flag alone, so a request stays pending until the test
        // sets it.
        queue.SetTaskExcutor([this](const std::shared_ptr<Job>& job) {
            journal.push_back("run " + job->Tag());
            job->SetIsDone(true);
        });
        queue.SetTaskAsyncExcutor(
            [this](const std::shared_ptr<Job>& job) { journal.push_back("start " + job->Tag()); });
        queue.SetRequestExcuted(
            [this](const std::shared_ptr<Order>& order) { journal.push_back("end " + order->name); });
    }
    // The routine belongs to the hub and takes its first step at once, which is why tests find
    // journal entries before any Frame(). The queue is passed by reference and must outlive the
    // routine's steps.
    Platform::RoutineHandle Run(IExcutingQueue<Order, Job>& queue) {
        return Platform::StartRoutine(VorexCore::InstancePtr(), queue.Excute());
    }

    std::vector<std::string> journal;
};

using Journal = std::vector<std::string>;

} // namespace

TEST_F(ExcutingQueueTest, SynchronousQueueRunsOneRequestPerFrameAndDropsCancelledOrDone) {
    ExcutingQueue<Order, Job> queue;
    Wire(queue);
    auto cancelled = MakeOrder("c", 2);
    cancelled->Cancle();
    // Without tasks this request is already done when the queue reaches it, so it yields no "end
    // d" entry.
    auto alreadyDone = MakeOrder("d", 0);
    queue.AddRequest(MakeOrder("a", 2));
    queue.AddRequest(cancelled);
    queue.AddRequest(MakeOrder("b", 1));
    queue.AddRequest(alreadyDone);
    queue.AddRequest(MakeOrder("e", 1));
    auto handle = Run(queue);
    EXPECT_EQ(journal, (Journal{"run a0", "run a1", "end a"}));
    Frame(); // the cancelled request is dropped without a trace
    EXPECT_EQ(journal, (Journal{"run a0", "run a1", "end a", "run b0", "end b"}));
    Frame(); // so is the one already done
    EXPECT_EQ(journal, (Journal{"run a0", "run a1", "end a", "run b0", "end b", "run e0", "end e"}));
    // The routine still waits after its last request; it takes one more frame to find the queue
    // empty and end.
    EXPECT_TRUE(Platform::IsRoutineRunning(handle));
    Frame();
    EXPECT_FALSE(Platform::IsRoutineRunning(handle));
}

TEST_F(ExcutingQueueTest, EmptyQueueEndsOnItsFirstStep) {
    ExcutingQueue<Order, Job> queue;
    AsyncExcutingQueue<Order, Job> asyncQueue;
    AsyncExcutingQueueSeq<Order, Job> seqQueue;
    EXPECT_FALSE(Platform::IsRoutineRunning(Run(queue)));
    EXPECT_FALSE(Platform::IsRoutineRunning(Run(asyncQueue)));
    EXPECT_FALSE(Platform::IsRoutineRunning(Run(seqQueue)));
}

TEST_F(ExcutingQueueTest, AsyncQueueStartsAllTasksAndWaitsForTheRequest) {
    AsyncExcutingQueue<Order, Job> queue;
    Wire(queue);
    auto a = MakeOrder("a", 3);
    queue.AddRequest(a);
    queue.AddRequest(MakeOrder("b", 1));
    Run(queue);
    EXPECT_EQ(journal, (Journal{"start a0", "start a1", "start a2"})); // all at once, none done yet
    // Tasks finish on other threads by setting IsDone.
    std::thread worker([&] {
        // Setting the flags alone reports nothing: the journal still has three entries after the
        // join, and only the next frame notices that the request is done.
        for (int i = 0; i < 3; ++i)
            JobOf(*a, i)->SetIsDone(true);
    });
    worker.join();
    EXPECT_EQ(journal.size(), 3u);
    Frame();
    // A single frame both ends a and starts b, so no frame is lost between two requests.
    EXPECT_EQ(journal, (Journal{"start a0", "start a1", "start a2", "end a", "start b0"}));
}

TEST_F(ExcutingQueueTest, AsyncQueueWaitsOneFrameEvenWhenTasksAreDoneAtOnce) {
    AsyncExcutingQueue<Order, Job> queue;
    Wire(queue);
    // Replaces the executor set by Wire, so no "start" entries appear and each task is done before
    // its start call returns.
    queue.SetTaskAsyncExcutor([](const std::shared_ptr<Job>& job) { job->SetIsDone(true); });
    queue.AddRequest(MakeOrder("a", 2));
    Run(queue);
    EXPECT_TRUE(journal.empty());
    Frame();
    EXPECT_EQ(journal, (Journal{"end a"}));
}

// Cancelling ends the wait for the request even though neither task was marked done, and the
// completion callback still runs. This differs from a request cancelled before its turn, which the
// synchronous queue drops silently.
TEST_F(ExcutingQueueTest, AsyncQueueFinishesACancelledRunningRequest) {
    AsyncExcutingQueue<Order, Job> queue;
    Wire(queue);
    auto a = MakeOrder("a", 2);
    queue.AddRequest(a);
    Run(queue);
    a->Cancle();
    Frame();
    EXPECT_EQ(journal, (Journal{"start a0", "start a1", "end a"}));
}

TEST_F(ExcutingQueueTest, SequentialQueueStartsEachTaskAfterThePreviousIsDone) {
    AsyncExcutingQueueSeq<Order, Job> queue;
    Wire(queue);
    auto a = MakeOrder("a", 2);
    queue.AddRequest(a);
    queue.AddRequest(MakeOrder("b", 1));
    Run(queue);
    EXPECT_EQ(journal, (Journal{"start a0"}));
    Frame();
    // Task a0 is not done yet, so a frame passes without a new entry.
    EXPECT_EQ(journal.size(), 1u);
    JobOf(*a, 0)->SetIsDone(true);
    Frame();
    EXPECT_EQ(journal, (Journal{"start a0", "start a1"}));
    JobOf(*a, 1)->SetIsDone(true);
    // With a1 done, the same frame reports the end of a and starts the first task of b.
    Frame();
    EXPECT_EQ(journal, (Journal{"start a0", "start a1", "end a", "start b0"}));
}

TEST_F(ExcutingQueueTest, SequentialQueueCancelledMidTaskWaitsForItThenSkipsTheRest) {
    AsyncExcutingQueueSeq<Order, Job> queue;
    Wire(queue);
    auto a = MakeOrder("a", 3);
    queue.AddRequest(a);
    Run(queue);
    // Cancelled while a0 is running: the queue keeps waiting for that task, then leaves out a1 and
    // a2 and reports the end.
    a->Cancle();
    Frame();
    Frame();
    EXPECT_EQ(journal, (Journal{"start a0"})); // the running task's wait goes on
    JobOf(*a, 0)->SetIsDone(true);
    Frame();
    EXPECT_EQ(journal, (Journal{"start a0", "end a"}));
}

TEST_F(ExcutingQueueTest, FailingExecutorEndsTheRoutineAndLeavesTheRestQueued) {
    Platform::LogCapture log;
    ExcutingQueue<Order, Job> queue;
    Wire(queue);
    // This executor never marks its task done, yet "end next" is expected below: the synchronous
    // queue reports the end after running the tasks, whatever their flags say.
    queue.SetTaskExcutor([this](const std::shared_ptr<Job>& job) {
        if (job->Tag() == "bad0")
            throw std::runtime_error("executor failed");
        journal.push_back("run " + job->Tag());
    });
    queue.AddRequest(MakeOrder("bad", 1));
    queue.AddRequest(MakeOrder("next", 1));
    auto handle = Run(queue);
    EXPECT_FALSE(Platform::IsRoutineRunning(handle));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Exception, "executor failed"));
    EXPECT_TRUE(journal.empty()); // the failed request is not reported nor queued again
    // Two requests were added and the failing one had already been taken out, so one is left for a
    // second run.
    EXPECT_EQ(queue.GetQueue().size(), 1u);
    Run(queue); // a new run takes what is left
    EXPECT_EQ(journal, (Journal{"run next0", "end next"}));
}

TEST_F(ExcutingQueueTest, TaskOfTheWrongTypeFailsTheRun) {
    // A Task that is not a Job, so it cannot be handed to an executor that takes Job. The mismatch
    // surfaces as one logged exception, and neither the executor nor the completion callback runs.
    struct Other : Task {
        Other() : Task("other") {}
    };
    Platform::LogCapture log;
    ExcutingQueue<Order, Job> queue;
    Wire(queue);
    auto order = std::make_shared<Order>("o");
    order->AddTask(std::make_shared<Other>());
    queue.AddRequest(order);
    EXPECT_FALSE(Platform::IsRoutineRunning(Run(queue)));
    EXPECT_EQ(log.Count(Platform::LogLevel::Exception), 1u);
    EXPECT_TRUE(journal.empty());
}

TEST(ActionExtraTest, BindsTheExtraArgument) {
    std::string seen;
    ActionExtra<int> one([&](int extra) { seen = std::to_string(extra); }, 5);
    one.Invoke();
    EXPECT_EQ(seen, "5");
    // The stored extra argument comes last: Invoke supplies "id" and the bound 9 follows it,
    // giving "id9".
    ActionExtra<const std::string&, int> two(
        [&](const std::string& data, int extra) { seen = data + std::to_string(extra); }, 9);
    two.Invoke("id");
    EXPECT_EQ(seen, "id9");
}
