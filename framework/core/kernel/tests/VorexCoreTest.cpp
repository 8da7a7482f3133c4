/*
 * Tests the hub that passes engine callbacks on to registered actions and runs tasks queued for
 * the main thread. Each fixture test gets a new engine, registers callbacks or queues tasks, and
 * steps frames to see what runs and in which order. The cases fix the behaviour that callers
 * depend on: changes to a list during its walk, exceptions in callbacks and tasks, quitting, and
 * tasks queued from many threads at once.
 */
#include "framework/core/kernel/VorexCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/core/base/ManagedThread.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"

using namespace Vorex::Core;

namespace {

constexpr float kFrame = 0.02f;

class VorexCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>(Platform::EngineOptions{});
    }
    void TearDown() override {
        // The engine is destroyed before the process state is reset, in the reverse order of
        // SetUp.
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    void Frame() { engine->Step(kFrame); }

    std::unique_ptr<Platform::Engine> engine;
};

struct Counter {
    int calls = 0;
    void Tick() { ++calls; }
};

} // namespace

TEST_F(VorexCoreTest, DuplicateInOneListIsRefusedButOtherListsAccept) {
    auto& hub = VorexCore::Instance();
    Counter counter;
    auto tick = Action::From(&counter, &Counter::Tick);
    hub.RegisterUpdate(tick);
    // A second Action built from the same object and method equals the first, so the duplicate is
    // found by that pair and not by the Action instance.
    EXPECT_THROW(hub.RegisterUpdate(Action::From(&counter, &Counter::Tick)), RepeatedRegisterException);
    EXPECT_NO_THROW(hub.RegisterLateUpdate(tick));
    Frame();
    EXPECT_EQ(counter.calls, 2); // once in the frame walk, once in the late walk
    hub.UnRegisterUpdate(tick);
    hub.UnRegisterUpdate(tick); // absent: silent
    Frame();
    // Two calls from the first frame plus one from the late list, which the removal from the
    // update list did not touch.
    EXPECT_EQ(counter.calls, 3);
}

TEST_F(VorexCoreTest, CallbackRegisteredDuringTheWalkRunsInTheSameFrame) {
    auto& hub = VorexCore::Instance();
    int inner = 0;
    Action innerAction(&inner, [&] { ++inner; });
    bool added = false;
    Action outer(&added, [&] {
        // Without the flag, the second frame of a longer run would register innerAction again and
        // get a RepeatedRegisterException.
        if (!added) {
            added = true;
            hub.RegisterUpdate(innerAction);
        }
    });
    hub.RegisterUpdate(outer);
    Frame();
    EXPECT_EQ(inner, 1);
}

TEST_F(VorexCoreTest, SelfRemovalSkipsTheNextCallbackForThisFrameOnly) {
    auto& hub = VorexCore::Instance();
    int second = 0;
    // Lets the callback refer to the Action that contains it; the pointer is set after
    // construction and before the first frame.
    Action* selfPtr = nullptr;
    int selfKey = 0;
    Action self(&selfKey, [&] { hub.UnRegisterUpdate(*selfPtr); });
    selfPtr = &self;
    hub.RegisterUpdate(self);
    hub.RegisterUpdate(Action(&second, [&] { ++second; }));
    // Removing itself makes the walk miss the entry that follows, so second stays 0 here and is
    // reached in the next frame, when the list no longer changes.
    Frame();
    EXPECT_EQ(second, 0);
    Frame();
    EXPECT_EQ(second, 1);
}

TEST_F(VorexCoreTest, TasksAddedByTasksRunInTheSameFrameAndThrowingTasksAreLogged) {
    auto& hub = VorexCore::Instance();
    Platform::LogCapture log;
    std::vector<std::string> order;
    hub.AddMainThreadTask([&] {
        order.push_back("first");
        hub.AddMainThreadTask([&] { order.push_back("added by first"); });
    });
    hub.AddMainThreadTask([] { throw std::runtime_error("task failed"); });
    hub.AddMainThreadTask([&] { order.push_back("after throw"); });
    hub.AddMainThreadTask([&](const std::any& state) { order.push_back(std::any_cast<std::string>(state)); },
                          std::string("state"));
    Frame();
    // Tasks without a state run first, including the one added meanwhile, and those with a state
    // come after them. So "added by first" precedes "state", although it was queued later. The
    // throwing task costs only itself.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "after throw", "added by first", "state"}));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Exception, "task failed"));
}

TEST_F(VorexCoreTest, ThrowingFrameCallbackDefersTheQueuesToTheNextFrame) {
    auto& hub = VorexCore::Instance();
    Platform::LogCapture log;
    bool fail = true;
    Action failing(&fail, [&] {
        if (fail)
            throw std::runtime_error("frame callback failed");
    });
    hub.RegisterUpdate(failing);
    int tasks = 0;
    // One task goes into each kind of queue, so the final count of 2 shows that both were held
    // back and neither was lost.
    hub.AddMainThreadTask([&] { ++tasks; });
    hub.AddMainThreadTask([&](const std::any&) { ++tasks; }, 1);
    Frame();
    EXPECT_EQ(tasks, 0);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Exception, "frame callback failed"));
    fail = false;
    Frame();
    EXPECT_EQ(tasks, 2);
}

TEST_F(VorexCoreTest, LateFixedFocusAndPauseGoToTheirOwnLists) {
    auto& hub = VorexCore::Instance();
    int late = 0, fixed = 0;
    std::vector<bool> focus, pause;
    hub.RegisterLateUpdate(Action(&late, [&] { ++late; }));
    hub.RegisterFixedUpdate(Action(&fixed, [&] { ++fixed; }));
    hub.RegisterOnApplicationFocus(ActionOf<bool>(&focus, [&](bool f) { focus.push_back(f); }));
    hub.RegisterOnApplicationPause(ActionOf<bool>(&pause, [&](bool p) { pause.push_back(p); }));
    // 0.05 holds two whole steps of 0.02 and leaves 0.01 over, so the fixed list runs twice while
    // the late list runs once.
    engine->Step(0.05f); // two fixed steps of 0.02
    EXPECT_EQ(late, 1);
    EXPECT_EQ(fixed, 2);
    engine->SetFocus(false);
    engine->SetPause(true);
    engine->SetPause(false);
    EXPECT_EQ(focus, (std::vector<bool>{false}));
    EXPECT_EQ(pause, (std::vector<bool>{true, false}));
}

TEST_F(VorexCoreTest, ThrowingQuitCallbackStopsTheWalkAndStillMarksQuit) {
    auto& hub = VorexCore::Instance();
    Platform::LogCapture log;
    int later = 0;
    // The address of log serves only as a key for this action; the callback does not use it.
    hub.RegisterOnApplicationQuit(Action(&log, [] { throw std::runtime_error("quit failed"); }));
    hub.RegisterOnApplicationQuit(Action(&later, [&] { ++later; }));
    engine->Quit();
    // The exception ends the walk, so quit callbacks registered after a throwing one do not run.
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(VorexCore::IsApplicationQuit());
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Exception, "quit failed"));
    try {
        // After quitting, Instance raises an error instead of creating a new hub.
        VorexCore::Instance();
        FAIL() << "Instance after quit did not raise";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), VorexCore::kQuitMessage);
    }
}

TEST_F(VorexCoreTest, HubLivesOnAKeptAliveObjectAndADestroyedHubIsReplaced) {
    auto first = VorexCore::InstancePtr();
    EXPECT_EQ(first->GetSceneObject()->GetName(), VorexCore::kSceneObjectName);
    EXPECT_EQ(first->MainThreadID(), CurrentManagedThreadId());
    EXPECT_EQ(VorexCore::InstancePtr(), first);
    // Destroying the scene object takes the hub with it, and the next InstancePtr call builds
    // another. The shared pointer first keeps the old hub object in memory, so the comparison
    // below cannot be fooled by a reused address.
    Platform::Object::DestroyImmediate(first->GetSceneObject());
    auto second = VorexCore::InstancePtr();
    EXPECT_NE(second, first);
}

TEST_F(VorexCoreTest, TasksFromManyThreadsAllRunInEachProducersOrder) {
    auto& hub = VorexCore::Instance();
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<int>> seen(kThreads); // touched only on the main thread
    std::atomic<int> ready{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            ready.fetch_add(1);
            // Producers spin until all eight have started, so that their calls overlap instead of
            // running one thread after another.
            while (ready.load() < kThreads) {
            }
            // The index and thread number are captured by value, since the task runs later on the
            // main thread, when the loop has moved on.
            for (int i = 0; i < kPerThread; ++i)
                hub.AddMainThreadTask([&seen, t, i] { seen[t].push_back(i); });
        });
    }
    std::size_t total = 0;
    // Frames run while the producers are still adding, until all 16000 tasks (8 x 2000) have been
    // seen. The frame limit keeps a lost task from hanging the test.
    for (int frame = 0; frame < 100000 && total < std::size_t(kThreads) * kPerThread; ++frame) {
        Frame();
        total = 0;
        for (auto& s : seen)
            total += s.size();
    }
    for (auto& p : producers)
        p.join();
    // One more frame after the joins would bring out a task that runs twice, which the exact size
    // check then catches.
    Frame();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), std::size_t(kPerThread)) << "thread " << t;
        // Order is promised within one producer only; how the producers' tasks interleave is left
        // open.
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

// Needs no engine or hub, as Log is static. Of the two calls only the one without a tag leaves an
// entry.
TEST(VorexCoreLogTest, LogPrefixesTheMessageAndTheTaggedFormIsSilent) {
    Platform::LogCapture log;
    VorexCore::Log("hello");
    VorexCore::Log("tag", "ignored");
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, std::string(VorexCore::kLogFormatPrefix) + "hello");
}
