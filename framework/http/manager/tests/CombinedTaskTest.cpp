// A combined download once disposed, and the ids that combined downloads get.
#include "framework/http/manager/CombinedTask.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "framework/http/manager/SingleTask.h"
#include "platform/testing/FreshProcess.h"

namespace {

using namespace Vorex::Framework::Http::HttpDownloader;
using namespace std::chrono_literals;

class CombinedTaskTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }

    // Makes a combined download of one ten-byte task without starting it. The list comes from
    // TaskListPool and is moved in, so the test reaches the task only through Tasks().
    std::shared_ptr<CombinedTask> Make() {
        TaskList tasks = TaskListPool::Get();
        tasks.push_back(std::make_shared<SingleTask>("a", "a.bin", -1, std::vector<std::string>{"a"}, 0, 9, 0,
                                                     TaskCallback{}, false));
        return CombinedTask::Create(7, {"http://127.0.0.1:1/a.bin"}, std::move(tasks), {}, wake);
    }

    // Shared with the combined download, so that a test can see whether a completion woke the
    // sleeper. Each test has its own, as gtest builds a new fixture object for each.
    std::shared_ptr<Platform::Sleeper> wake = std::make_shared<Platform::Sleeper>();
};

TEST_F(CombinedTaskTest, OnceDisposedEveryOperationRaisesButCompletionQueriesAndDispose) {
    auto combined = Make();
    // Held separately because Dispose empties Tasks(); without this pointer the cleared owner
    // could not be checked.
    const TaskPtr task = combined->Tasks().at(0);
    EXPECT_EQ(task->Owner(), combined);
    combined->Dispose();
    EXPECT_TRUE(combined->IsDisposed());
    EXPECT_EQ(task->Owner(), nullptr);

    // Operations that must refuse to run on a disposed download; the name only labels a failure,
    // since the lambdas carry none.
    const struct {
        const char* name;
        std::function<void(CombinedTask&)> call;
    } operations[] = {
        {"Start", [](CombinedTask& c) { c.Start(); }},
        {"Abort", [](CombinedTask& c) { c.Abort(); }},
        {"Promote", [](CombinedTask& c) { c.Promote(); }},
        {"SetThreadLimit", [](CombinedTask& c) { c.SetThreadLimit(2); }},
        {"EnableSpeedLimit", [](CombinedTask& c) { c.EnableSpeedLimit(true); }},
        {"SetAllowDownloadInBackground", [](CombinedTask& c) { c.SetAllowDownloadInBackground(false); }},
        {"SetAllowCarrierDataNetworkDownload", [](CombinedTask& c) { c.SetAllowCarrierDataNetworkDownload(false); }},
        {"SetMinMaxClipSize", [](CombinedTask& c) { c.SetMinMaxClipSize(1024, 4096); }},
    };
    for (const auto& operation : operations) {
        try {
            operation.call(*combined);
            // Reached only when the call returned normally. The failure is not fatal, so the
            // remaining operations are still tried.
            ADD_FAILURE() << operation.name << " did not raise";
        } catch (const std::logic_error& e) {
            // The text is compared too, so a logic_error raised for another reason does not pass
            // for the disposed check.
            EXPECT_STREQ(e.what(), CombinedTask::kDisposedMessage) << operation.name;
        }
    }

    // The completion handler, the queries and Dispose itself still answer.
    combined->OnFinish(true);
    EXPECT_FALSE(combined->IsFinished()) << "a late completion is dropped";
    // A wait of 0 ms only polls: false means that OnFinish left no wake behind.
    EXPECT_FALSE(wake->WaitFor(0ms)) << "and wakes nobody";
    EXPECT_EQ(combined->DownloadedSize(), 0);
    EXPECT_FALSE(combined->IsAborting());
    EXPECT_TRUE(combined->Tasks().empty());
    // The second Dispose on this object: repeating it must be harmless.
    EXPECT_NO_THROW(combined->Dispose());
}

TEST(CombinedTaskId, TheCounterSkips4294967295) {
    const struct {
        // The last two rows follow each other: at 4294967294 that id is handed out and the counter
        // becomes 4294967295; the next call then gives 0 and leaves 1. So 4294967295 is stored in
        // the counter but never handed out as an id.
        std::uint32_t counter, id, next;
    } cases[] = {{0, 0, 1}, {41, 41, 42}, {4294967294u, 4294967294u, 4294967295u}, {4294967295u, 0, 1}};
    for (const auto& c : cases) {
        // TakeId advances the counter it is given, so it works on a copy and the row keeps its
        // starting value for the messages.
        std::uint32_t counter = c.counter;
        EXPECT_EQ(CombinedTask::TakeId(counter), c.id) << c.counter;
        EXPECT_EQ(counter, c.next) << c.counter;
    }
}

} // namespace
