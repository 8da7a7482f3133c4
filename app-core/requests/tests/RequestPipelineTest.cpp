// Shared answers per hash, stopped requests, group progress and the resource load operation's done test.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app-core/requests/AsyncRequestPipeline.h"
#include "app-core/requests/GroupAsyncRequestPipeline.h"
#include "app-core/requests/ResLoadOperation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace {

using OrbCore::AsyncRequestPipeline;
using OrbCore::GroupAsyncRequestPipeline;
using OrbCore::RequestError;
using OrbCore::ResLoadOperation;

// Data is an int; its hash is the value mod 100, so 7 and 107 share a hash. Executions wait in `running` until a
// test finishes them, in any order.
struct Executions {
    // Entries stay after they finish, so an index is the position in start order over the whole
    // test, not among the unfinished ones.
    std::vector<std::pair<int, AsyncRequestPipeline::Done>> running;

    // any_cast throws for data that is not an int, so the tests pass only ints or an empty any,
    // which the pipeline refuses before hashing.
    AsyncRequestPipeline::HashFunc Hash() const {
        return [](const std::any& data) { return std::any_cast<int>(data) % 100; };
    }
    // The returned callback keeps a pointer to this object, so the Executions must outlive the
    // pipeline that uses it. It only stores done, which leaves the moment of finishing to the
    // test.
    AsyncRequestPipeline::ExecuteFunc Execute() {
        return [this](const std::any& data, AsyncRequestPipeline::Done done) {
            running.emplace_back(std::any_cast<int>(data), std::move(done));
        };
    }
    void Finish(std::size_t index, const RequestError& err = std::nullopt) {
        // A copy is called, so an answer that starts another execution may grow the vector while
        // done runs. The stored one remains and can be finished a second time.
        auto done = running.at(index).second;
        done(err);
    }
};

struct Answer {
    int request;
    RequestError err;
    std::int32_t hash;
};

TEST(AsyncRequestPipeline, OneExecutionAnswersEveryRequestOfItsHash) {
    Executions exec;
    AsyncRequestPipeline pipeline(exec.Hash(), exec.Execute());
    std::vector<Answer> answers;
    // Makes a callback tagged with a number, so the answers show which request was answered and in
    // what order.
    auto record = [&answers](int request) {
        return [&answers, request](const RequestError& err, std::int32_t hash) {
            answers.push_back({request, err, hash});
        };
    };
    const std::int32_t first = pipeline.AddRequest(7, record(1));
    const std::int32_t second = pipeline.AddRequest(107, record(2));
    // 8 has a hash of its own, so finishing the execution for 7 must leave this request waiting.
    const std::int32_t other = pipeline.AddRequest(8, record(3));
    EXPECT_EQ(first, -2147483647); // the counter starts at the smallest int32
    EXPECT_EQ(second, first + 1);
    EXPECT_TRUE(exec.running.empty()); // added requests wait

    pipeline.StartRequest(first);
    pipeline.StartRequest(first); // already started: nothing
    ASSERT_EQ(exec.running.size(), 1u);
    exec.Finish(0, "disk full");
    // One execution, two answers: the list of hash 7 held first and second, though second was
    // never started.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].request, 1);
    EXPECT_EQ(answers[1].request, 2);
    EXPECT_EQ(answers[1].err, RequestError("disk full"));
    // The callback gets the hash and not the data: 107 % 100 is 7.
    EXPECT_EQ(answers[1].hash, 7);

    pipeline.StartRequest(second); // answered already, so no longer waiting
    EXPECT_EQ(exec.running.size(), 1u);
    exec.Finish(0); // a second finish of the same hash finds nothing to answer
    EXPECT_EQ(answers.size(), 2u);

    pipeline.StartRequest(other);
    // Index 1, because the finished entry of hash 7 still holds index 0.
    exec.Finish(1);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].err, std::nullopt);
}

TEST(AsyncRequestPipeline, StoppedRequestsAreNotAnsweredAndBadInputIsRefused) {
    Executions exec;
    AsyncRequestPipeline pipeline(exec.Hash(), exec.Execute());
    std::vector<int> answered;
    auto record = [&answered](int request) {
        return [&answered, request](const RequestError&, std::int32_t) { answered.push_back(request); };
    };
    EXPECT_EQ(pipeline.AddRequest(std::any(), record(0)), 0);
    // nullptr becomes an empty std::function, which counts as no callback.
    EXPECT_EQ(pipeline.AddRequest(5, nullptr), 0);

    const std::int32_t a = pipeline.AddRequest(5, record(1));
    const std::int32_t b = pipeline.AddRequest(105, record(2));
    // Its id is not needed: 205 % 100 is 5, so the execution started for the first request answers
    // this one too.
    pipeline.AddRequest(205, record(3));
    pipeline.StopRequest(b);
    pipeline.StartRequest(b); // stopped: not waiting any more
    EXPECT_TRUE(exec.running.empty());
    pipeline.StartRequest(a);
    exec.Finish(0);
    // Request 2 was stopped and is skipped in the middle of the list; request 3 after it still
    // gets its answer.
    EXPECT_EQ(answered, (std::vector<int>{1, 3}));

    // StopAllRequest takes the whole hash: a started execution then answers nobody.
    const std::int32_t c = pipeline.AddRequest(9, record(4));
    pipeline.AddRequest(109, record(5));
    pipeline.StartRequest(c);
    // 209 was never added; only its hash 9 matters, and it selects both 9 and 109.
    pipeline.StopAllRequest(209);
    exec.Finish(1);
    EXPECT_EQ(answered, (std::vector<int>{1, 3}));
}

TEST(AsyncRequestPipeline, ExecutionsFinishingAfterDisposeOrDestructionAnswerNothing) {
    Executions exec;
    int answered = 0;
    auto count = [&answered](const RequestError&, std::int32_t) { ++answered; };
    {
        AsyncRequestPipeline pipeline(exec.Hash(), exec.Execute());
        pipeline.StartRequest(pipeline.AddRequest(1, count));
        pipeline.Dispose();
        // The pipeline still exists here, so the answer gets as far as DoResponse and ends there,
        // because Dispose cleared the hash lists.
        exec.Finish(0);
        EXPECT_EQ(pipeline.AddRequest(2, count), 0); // no hash handler any more
        auto other = std::make_unique<AsyncRequestPipeline>(exec.Hash(), exec.Execute());
        other->StartRequest(other->AddRequest(3, count));
        // The other way to lose an answer: destroying the pipeline expires its token, so the
        // callback returns before it touches the pipeline.
        other.reset();
        exec.Finish(1); // its pipeline is gone
    }
    EXPECT_EQ(answered, 0);
}

struct Progress {
    RequestError err;
    float progress;
};

TEST(GroupAsyncRequestPipeline, ReportsProgressPerMemberInCompletionOrder) {
    Executions exec;
    GroupAsyncRequestPipeline groups(exec.Hash(), exec.Execute());
    std::vector<Progress> reports;
    auto record = [&reports](const RequestError& err, float progress) { reports.push_back({err, progress}); };

    const std::int32_t id = groups.AddGroupRequest({1, 2, 3}, record);
    EXPECT_NE(id, 0);
    EXPECT_TRUE(exec.running.empty());
    groups.StartGroupRequest(id);
    ASSERT_EQ(exec.running.size(), 3u);
    // Finished in the order 3, 1, 2: progress counts finished members and does not depend on an
    // item's place in the list.
    exec.Finish(2);
    // A member's error is reported and the group goes on; it neither ends the group nor is
    // repeated in the last call.
    exec.Finish(0, "lost");
    exec.Finish(1);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_FLOAT_EQ(reports[0].progress, 1.0f / 3);
    EXPECT_EQ(reports[1].err, RequestError("lost"));
    EXPECT_FLOAT_EQ(reports[1].progress, 2.0f / 3);
    EXPECT_FLOAT_EQ(reports[2].progress, 1.0f);

    // A group of one reports 1; an empty group reports (none, 1) at once and has no id.
    reports.clear();
    groups.StartGroupRequest(groups.AddGroupRequest({4}, record));
    // Index 3, because the three finished executions of the first group keep indexes 0 to 2.
    exec.Finish(3);
    EXPECT_EQ(groups.AddGroupRequest({}, record), 0);
    // One report from the group of one and one from the empty group.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FLOAT_EQ(reports[0].progress, 1.0f);
    EXPECT_EQ(reports[1].err, std::nullopt);
    EXPECT_FLOAT_EQ(reports[1].progress, 1.0f);
    EXPECT_EQ(groups.AddGroupRequest({5}, nullptr), 0);
}

TEST(GroupAsyncRequestPipeline, AnEmptyItemCountsAsFinishedWithAnErrorSoTheGroupCompletes) {
    Executions exec;
    GroupAsyncRequestPipeline groups(exec.Hash(), exec.Execute());
    std::vector<Progress> reports;
    groups.StartGroupRequest(
        groups.AddGroupRequest({1, std::any(), 3}, [&reports](const RequestError& err, float progress) {
            reports.push_back({err, progress});
        }));
    ASSERT_EQ(reports.size(), 1u); // the empty item, at once
    EXPECT_EQ(reports[0].err, RequestError(GroupAsyncRequestPipeline::kNullItemError));
    // Only 1 and 3 were executed; the refused item did not stop the loop before the item after it.
    ASSERT_EQ(exec.running.size(), 2u);
    exec.Finish(0);
    exec.Finish(1);
    ASSERT_EQ(reports.size(), 3u);
    // 3 of 3: had the empty item not been counted, the last report would stay at 2/3.
    EXPECT_FLOAT_EQ(reports[2].progress, 1.0f);
}

TEST(GroupAsyncRequestPipeline, AStoppedGroupIsNotReportedAndNotStarted) {
    Executions exec;
    GroupAsyncRequestPipeline groups(exec.Hash(), exec.Execute());
    int reports = 0;
    auto count = [&reports](const RequestError&, float) { ++reports; };
    const std::int32_t waiting = groups.AddGroupRequest({1}, count);
    groups.StopGroupRequest(waiting);
    // Stopping dropped the waiting items, so this start finds no group and executes nothing.
    groups.StartGroupRequest(waiting);
    EXPECT_TRUE(exec.running.empty());

    const std::int32_t started = groups.AddGroupRequest({2, 3}, count);
    groups.StartGroupRequest(started);
    groups.StopGroupRequest(started);
    // The inner pipeline still answers the member, but the group's callback is gone, so
    // DoGroupResponse returns without a report.
    exec.Finish(0);
    exec.Finish(1);
    EXPECT_EQ(reports, 0);
}

TEST(ResLoadOperation, DoneOnlyWithAnAssetIdAndACheck) {
    Platform::Engine engine{Platform::EngineOptions{}};
    int checks = 0;
    auto asset = Platform::SceneObject::Create("loaded");
    // Stands in for a loader: it counts its calls and fills the slot, which is a reference to the
    // operation's own asset.
    ResLoadOperation::CheckResLoad fill = [&](ResLoadOperation oper, std::shared_ptr<Platform::Object>& slot) {
        ++checks;
        EXPECT_EQ(oper.assetId(), 42);
        slot = asset;
        return true;
    };
    ResLoadOperation noId(1, 0, fill, OrbCore::AssetLoadType::FromResources, 0);
    EXPECT_FALSE(noId.isDone());
    ResLoadOperation noCheck(1, 42, nullptr, OrbCore::AssetLoadType::FromResources, 0);
    EXPECT_FALSE(noCheck.validate());
    EXPECT_FALSE(noCheck.isDone());
    // Both operations were turned down before the callback, so the count also proves that asset id
    // 0 does not reach it.
    EXPECT_EQ(checks, 0);

    ResLoadOperation oper(1, 42, fill, OrbCore::AssetLoadType::FromAssetBundle, 9);
    EXPECT_EQ(oper.freetype(), OrbCore::AssetReturnType::MoveToInstRoot);
    // Creating the operation loads nothing; the slot stays empty until isDone runs the check.
    EXPECT_EQ(oper.GetAsset<Platform::SceneObject>(), nullptr);
    EXPECT_TRUE(oper.isDone());
    EXPECT_TRUE(oper.isDone()); // the asset is there now: no second check
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(oper.sceneObject(), asset);
    EXPECT_EQ(oper.GetAsset<Platform::SceneObject>(), asset);
    EXPECT_EQ(oper.GetAsset<Platform::Component>(), nullptr); // another type

    // A destroyed asset is no asset: checked again.
    Platform::Object::DestroyImmediate(asset);
    // The operation still holds the pointer, but GetAsset tests whether the object is alive and
    // gives null.
    EXPECT_EQ(oper.GetAsset<Platform::SceneObject>(), nullptr);
    // The check puts the same destroyed object back and answers true; isDone passes that answer on
    // without testing the slot again.
    EXPECT_TRUE(oper.isDone());
    EXPECT_EQ(checks, 2);
}

} // namespace
