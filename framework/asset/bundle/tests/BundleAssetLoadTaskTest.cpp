// The asset load task: callbacks in order with one release each, null for a failed load, a throwing callback
// logged while the rest run, the priority order, and the request's priority and completion.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/asset/bundle/BundleAssetLoadTask.h"
#include "framework/asset/bundle/tests/BundleFixture.h"

namespace {

using namespace Vorex::Framework::Asset;
using Platform::LogLevel;
using Task = BundleAssetLoadTask;

// Drives BundleAssetLoadTask directly, with the tests playing the loader's part against bundles
// the fixture opens from the built-in package. They retain the asset once for each callback they
// add, and ExecuteCallBack then hands the reference to the callbacks and gives those retains back.
// The last two tests run no callbacks: they check how tasks sort and how a task's priority reaches
// its bundle request.
class BundleAssetLoadTaskTest : public Vorex::Testing::AssetTest::BundleFixture {};

TEST_F(BundleAssetLoadTaskTest, CallbacksRunInOrderAndEachUsesUpOneRetain) {
    auto common = Make("common");
    auto asset = Load(common, "Assets/Common/Strings.txt");
    Task task("Assets/Common/Strings.txt", "strings.txt", std::nullopt, "common");
    std::vector<std::string> order;
    for (const char* name : {"first", "second", "third"}) {
        asset->Retain(); // the loader's retain per callback
        task.AddCallback(
            [&order, name](const std::shared_ptr<IAssetRef>& ref, const std::any& param) {
                // any_cast needs the exact stored type, so the name is passed to AddCallback as a
                // std::string; a const char* would make this line throw std::bad_any_cast.
                order.push_back(std::string(name) + (ref ? ":ref" : ":null") + ":" + std::any_cast<std::string>(param));
            },
            std::string(name));
    }
    // Three retains on the asset count as one on its bundle, which is held while the asset's own
    // count is above 0.
    EXPECT_EQ(common->RefCount(), 1);
    task.ExecuteCallBack(asset);
    EXPECT_EQ(order, (std::vector<std::string>{"first:ref:first", "second:ref:second", "third:ref:third"}));
    EXPECT_EQ(asset->RefCount(), 0);
    EXPECT_EQ(common->RefCount(), 0);
    EXPECT_EQ(task.CallbackCount(), 0u);
}

TEST_F(BundleAssetLoadTaskTest, AFailedLoadReachesCallersAsNullAndAThrowingCallbackIsLogged) {
    auto common = Make("common");
    // Load returns a reference even when the bundle lacks the asset; only its AssetObject is null.
    // The task must turn that into a null reference for the callbacks.
    auto missing = Load(common, "Assets/Common/None.txt");
    Task task("Assets/Common/None.txt", "none.txt", std::nullopt, "common");
    int nulls = 0;
    for (int i = 0; i < 3; ++i) {
        missing->Retain();
        task.AddCallback(
            [&nulls, i](const std::shared_ptr<IAssetRef>& ref, const std::any&) {
                // Counted before the throw, so the throwing callback is part of the total of 3.
                nulls += ref ? 0 : 1;
                if (i == 0)
                    throw std::runtime_error("callback broke");
            },
            {});
    }
    task.ExecuteCallBack(missing);
    EXPECT_EQ(nulls, 3) << "the throw did not stop the others";
    EXPECT_EQ(missing->RefCount(), 0) << "released once per callback, null handed on or not";
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "exception in Load asset : , callback : callback broke  "));

    Task none("x", "x", std::nullopt, "common");
    bool called = false;
    none.AddCallback([&called](const std::shared_ptr<IAssetRef>& ref, const std::any&) { called = !ref; }, {});
    none.ExecuteCallBack(nullptr);
    EXPECT_TRUE(called);
}

TEST_F(BundleAssetLoadTaskTest, APriorityComparerOrdersByPriorityThenCreation) {
    // The counter is static and shared by all tasks, so it is reset to give s0 to s3 the numbers 0
    // to 3 whatever ran before.
    Task::SequenceNumberGenerator = 0;
    Task s0("p0", "a", std::nullopt, "b"), s1("p1", "a", std::nullopt, "b"), s2("p2", "a", std::nullopt, "b"),
        s3("p3", "a", std::nullopt, "b");
    s0.SetPriority(Task::LoadPriority::Immediately);
    s1.SetPriority(Task::LoadPriority::Normal);
    s2.SetPriority(Task::LoadPriority::High);
    s3.SetPriority(Task::LoadPriority::Immediately);
    std::vector<Task*> tasks = {&s1, &s3, &s2, &s0};
    std::sort(tasks.begin(), tasks.end(), AssetLoadTaskPriorityComparer{});
    std::vector<std::uint32_t> seqs;
    for (auto* t : tasks)
        seqs.push_back(t->SequenceNumber());
    // s0 and s3 share the highest priority, so the lower number goes first although s3 stood ahead
    // in the input; then High (2), then Normal (1).
    EXPECT_EQ(seqs, (std::vector<std::uint32_t>{0, 3, 2, 1}));
    s1.SetStep(Task::LoadStep::Finish);
    EXPECT_GT(AssetLoadTaskStepComparer{}.Compare(s1, s0), 0);
}

TEST_F(BundleAssetLoadTaskTest, TheRequestTakesThePriorityAndAnImmediateTaskNeverWaits) {
    auto common = Make("common");
    Task task("Assets/Common/Strings.txt", "strings.txt", std::nullopt, "common");
    task.SetPriority(Task::LoadPriority::High); // stored only: no request yet
    // Attaching the request applies the stored priority, so either order of the two setters works.
    task.SetAssetBundleRequest(common->AssetBundle()->LoadAssetAsync("strings.txt"));
    EXPECT_EQ(task.AssetBundleRequest()->Priority(), 5);
    EXPECT_FALSE(task.IsDone());
    // No frame is stepped here, so the request can only be done because raising the priority
    // completes it on the spot.
    task.SetPriority(Task::LoadPriority::Immediately);
    EXPECT_EQ(task.AssetBundleRequest()->Priority(), 6);
    EXPECT_TRUE(task.IsDone()) << "finished at once";

    Task missing("Assets/Common/None.txt", "none.txt", std::nullopt, "common");
    missing.SetPriority(Task::LoadPriority::Immediately);
    missing.SetAssetBundleRequest(common->AssetBundle()->LoadAssetAsync("none.txt"));
    EXPECT_TRUE(missing.IsDone()) << "a missing asset does not hold an immediate task";
    // Done does not mean loaded: the finished request holds a null asset, which callers have to
    // check.
    EXPECT_EQ(missing.AssetBundleRequest()->asset(), nullptr);
}

} // namespace
