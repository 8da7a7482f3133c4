/*
 * Covers the bookkeeping between a request and its tasks, and the two wait objects that poll them.
 * A task gets a pointer back to its request when added, and the request derives its done state
 * from its tasks' flags. The waits read that state at each KeepWaiting call, so tests flip flags
 * and ask again, with no engine running.
 */
#include "framework/core/kernel/Request.h"

#include <gtest/gtest.h>

#include "framework/core/kernel/RequestAsync.h"
#include "framework/core/kernel/TaskAsync.h"
#include "platform/log/Log.h"

using namespace Vorex::Core;

namespace {

struct Step : Task {
    explicit Step(std::string tag) : Task(std::move(tag)) {}
};
struct Batch : Request {};

} // namespace

TEST(RequestTest, DoneWhenEveryTaskIsDoneAndAtOnceWithoutTasks) {
    auto req = std::make_shared<Batch>();
    EXPECT_TRUE(req->IsDone());
    auto a = std::make_shared<Step>("a");
    auto b = std::make_shared<Step>("b");
    req->AddTask(a);
    req->AddTask(b);
    EXPECT_EQ(a->GetRequest(), req.get());
    EXPECT_FALSE(req->IsDone());
    // Both waits are created while their targets are pending, so the later changes show that they
    // read the current state and not a stored one.
    RequestAsync wait(req);
    TaskAsync waitA(a);
    EXPECT_TRUE(wait.KeepWaiting());
    a->SetIsDone(true);
    EXPECT_FALSE(waitA.KeepWaiting());
    // One of two tasks is done: the task's own wait has ended, but the request's goes on.
    EXPECT_EQ(req->ExcutedCount(), 1);
    EXPECT_TRUE(wait.KeepWaiting());
    b->SetIsDone(true);
    EXPECT_TRUE(req->IsDone());
    EXPECT_FALSE(wait.KeepWaiting());
}

TEST(RequestTest, CancelEndsTheRequestWait) {
    auto req = std::make_shared<Batch>();
    req->AddTask(std::make_shared<Step>("a"));
    RequestAsync wait(req);
    req->Cancle();
    EXPECT_TRUE(req->IsCancel());
    // Cancelling does not make the request done; its wait ends for either reason, so code after a
    // wait must check which one it was.
    EXPECT_FALSE(req->IsDone());
    EXPECT_FALSE(wait.KeepWaiting());
    EXPECT_THROW(RequestAsync(nullptr), std::invalid_argument);
    EXPECT_THROW(TaskAsync(nullptr), std::invalid_argument);
}

TEST(RequestTest, RepeatedTagIsReportedAndFindsTheNewerTask) {
    Platform::LogCapture log;
    Batch req;
    auto first = std::make_shared<Step>("load");
    auto second = std::make_shared<Step>("load");
    req.AddTask(first);
    req.AddTask(second);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, std::string(Request::kSameTagMessage) + "load"));
    EXPECT_EQ(req.TaskCount(), 2);
    // Both tasks stay in the request and in insertion order; only the lookup by tag is taken over
    // by the second.
    EXPECT_EQ(req.GetTaskByTag("load"), second);
    std::vector<std::shared_ptr<Task>> order(req.begin(), req.end());
    EXPECT_EQ(order, (std::vector<std::shared_ptr<Task>>{first, second}));
}

TEST(RequestTest, ClearForgetsTasksAndTags) {
    Batch req;
    auto task = std::make_shared<Step>("x");
    req.AddTask(task);
    req.Clear();
    EXPECT_EQ(req.GetTaskByTag("x"), nullptr);
    EXPECT_EQ(req.TaskCount(), 0);
    // Clear also resets the task's back pointer, so a task kept elsewhere does not point to a
    // request that no longer holds it.
    EXPECT_EQ(task->GetRequest(), nullptr);
    EXPECT_TRUE(req.IsDone());
}

TEST(RequestTest, CallAllExcutedCallsTheHookWhenSet) {
    Batch req;
    req.CallAllExcuted(); // unset: nothing
    Request* seen = nullptr;
    req.onAllExcuted = [&](Request& r) { seen = &r; };
    req.CallAllExcuted();
    EXPECT_EQ(seen, &req);
}
