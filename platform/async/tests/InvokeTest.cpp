/*
 * Checks that named delayed calls run on scaled game time, can be cancelled by name or all
 * together, and are dropped with the behaviour they belong to. Each test steps its own engine by
 * 0.125 s per frame.
 */
#include <gtest/gtest.h>

#include "platform/async/Invoke.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

using namespace Platform;

namespace {

class Target : public Behaviour {};

TEST(InvokeTest, CallsByNameAfterScaledSecondsAndCancelsByNameOrAll) {
    Engine engine;
    auto target = SceneObject::Create("Target")->AddComponent<Target>();
    std::vector<std::string> calls;
    double calledAt = -1;
    Invoker::Invoke(*target, "A", 0.5, [&] {
        calls.push_back("A");
        calledAt = Time::TimeSinceStart();
    });
    Invoker::Invoke(*target, "B", 0.5, [&] { calls.push_back("B"); });
    Invoker::Invoke(*target, "C", 0.5, [&] { calls.push_back("C"); });
    EXPECT_TRUE(Invoker::IsInvoking(*target, "B"));
    Invoker::CancelInvoke(*target, "B");
    EXPECT_FALSE(Invoker::IsInvoking(*target, "B"));
    EXPECT_TRUE(Invoker::IsInvoking(*target));
    Time::SetTimeScale(0.5f); // scaled time: 0.5 s take a second
    // At half scale a frame adds 0.0625 s of game time: seven give 0.4375 s, just short of the 0.5
    // s delay, and the eighth reaches it.
    engine.RunFrames(7, 0.125f);
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(engine.RunUntil([&] { return !calls.empty(); }, 10, 0.125f));
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "C"}));
    EXPECT_GE(calledAt, 0.5);
    EXPECT_FALSE(Invoker::IsInvoking(*target));

    Invoker::Invoke(*target, "D", 0.1, [&] { calls.push_back("D"); });
    Invoker::Invoke(*target, "E", 0.1, [&] { calls.push_back("E"); });
    Invoker::CancelInvoke(*target);
    // Ten frames add 0.625 s, well past the 0.1 s delay, so a count still at 2 means cancelled and
    // not merely pending.
    engine.RunFrames(10, 0.125f);
    EXPECT_EQ(calls.size(), 2u);
}

TEST(InvokeTest, EndsUnrunWithItsBehaviour) {
    Engine engine;
    auto target = SceneObject::Create("Target")->AddComponent<Target>();
    int calls = 0;
    Invoker::Invoke(*target, "A", 0.2, [&] { ++calls; });
    Object::Destroy(target->GetSceneObject());
    engine.RunFrames(10, 0.125f);
    EXPECT_EQ(calls, 0);
}

} // namespace
