// Result delivery to the callbacks of one task.
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include "framework/http/manager/SingleTask.h"
#include "framework/http/manager/tests/ManagerTestSupport.h"
#include "platform/threading/WaitClock.h"

namespace {

using namespace Vorex::Framework::Http::HttpDownloader;
using Vorex::Testing::ResultLog;

// Bytes 0 to 9 of a.bin; the tests download nothing and deliver results by calling DoCallback
// themselves.
std::shared_ptr<SingleTask> MakeTask(const TaskCallback& callback = {}) {
    return std::make_shared<SingleTask>("res", "a.bin", -1, std::vector<std::string>{"a"}, 0, 9, 0, callback, false);
}

TEST(BaseSingleTask, CallbacksKeepOrderStayOnFalseAndLeaveOnTrueOrThrow) {
    ResultLog log;
    std::vector<std::string> order;
    TaskCallback keep([&](const std::string&, ErrorType e) {
        order.push_back("keep");
        log.Record("keep", e);
        return false;
    });
    TaskCallback once([&](const std::string&, ErrorType) {
        order.push_back("once");
        return true;
    });
    TaskCallback throws([&](const std::string&, ErrorType) -> bool {
        order.push_back("throws");
        throw std::runtime_error("callback failed");
    });
    auto task = MakeTask(keep);
    task->RegistCallback(once);
    task->RegistCallback(throws);
    task->RegistCallback(keep); // an equal registration moves to the end, held once
    // Four registrations leave three entries, in the order once, throws, keep.
    ASSERT_EQ(task->Callbacks().size(), 3u);

    task->TopPriorityError = ErrorType::CheckFail;
    task->DoCallback();
    // The exception from "throws" stays inside DoCallback and does not stop "keep", which stands
    // behind it, from hearing the result.
    EXPECT_EQ(order, (std::vector<std::string>{"once", "throws", "keep"}));
    // "once" left by returning true and "throws" by throwing; "keep" returned false and stays for
    // the next result.
    EXPECT_EQ(task->Callbacks(), (std::vector<TaskCallback>{keep}));
    // Delivering a failure does not mark the task as done; only the delivery of None below does.
    EXPECT_FALSE(task->CallbackDone());

    task->TopPriorityError = ErrorType::None;
    task->DoCallback();
    EXPECT_TRUE(task->CallbackDone());
    auto keepResults = log.Of("keep");
    // One CheckFail and one None: the callback that stayed heard both deliveries, each with the
    // error set just before it.
    ASSERT_EQ(keepResults.size(), 2u);
    EXPECT_EQ(keepResults[0].error, ErrorType::CheckFail);
    EXPECT_EQ(keepResults[1].error, ErrorType::None);
}

// On manual time: the pool item's 5 ms pass only when the test moves the clock.
class LateCallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        Platform::WaitClock::UseManual();
    }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

TEST_F(LateCallbackTest, CallbackRegisteredAfterTheSuccessHearsNoneOnAPoolThreadFiveMillisecondsLater) {
    using namespace std::chrono_literals;
    auto task = MakeTask();
    task->DoCallback(); // success delivered
    // A promise takes one value, so what is checked at the end is the first result delivered.
    std::promise<std::pair<std::thread::id, ErrorType>> heard;
    task->RegistCallback(TaskCallback([&](const std::string& name, ErrorType e) {
        EXPECT_EQ(name, "res");
        heard.set_value({std::this_thread::get_id(), e});
        return false;
    }));
    EXPECT_TRUE(task->Callbacks().empty()) << "not kept";
    // The clock stays still until a single 5 ms wait is pending, which ties the 4 ms and 1 ms
    // steps below to that wait.
    ASSERT_TRUE(Vorex::Testing::WaitUntil(
        [] { return Platform::WaitClock::PendingWaits() == std::vector<Platform::WaitClock::Duration>{5ms}; }));
    auto future = heard.get_future();
    Platform::WaitClock::Advance(4ms);
    // Waiting 0 s only polls, so no real time is spent; the manual clock stands at 4 of the 5 ms.
    EXPECT_EQ(future.wait_for(0s), std::future_status::timeout) << "not before 5 ms";
    Platform::WaitClock::Advance(1ms);
    // 4 ms + 1 ms makes the wait due, but the pool thread still needs real time to run the
    // callback, hence a real deadline here.
    ASSERT_EQ(future.wait_for(Vorex::Testing::kWaitDeadline), std::future_status::ready);
    auto [thread, error] = future.get();
    // The callback must not run inside RegistCallback or Advance on the registering thread.
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(error, ErrorType::None);
}

} // namespace
