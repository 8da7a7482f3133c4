/*
 * Raises application notices, checks which thread they arrive on, and walks callback lists that
 * change under the walk. Most tests work the same way: listeners append text to one journal or
 * vector, the engine or list is driven, and the whole record is compared, so a wrong order fails
 * as surely as a missing call. The tests on the ApplicationEvents fixture have a running engine.
 * The plain TEST cases have none, which lets the main-thread test build and drop its own.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/CallbackList.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/tests/EngineTestSupport.h"
#include "platform/log/Log.h"

using namespace Platform;
using namespace Platform::Testing;

using ApplicationEvents = EngineTest;

TEST_F(ApplicationEvents, NoticesReachBehavioursThenEventLists) {
    Journal journal;
    auto object = SceneObject::Create("Listener");
    auto enabled = object->AddComponent<Recorder>(&journal, "on");
    object->AddComponent<Recorder>(&journal, "off")->SetEnabled(false);
    auto hidden = SceneObject::Create("Hidden");
    hidden->SetActive(false);
    hidden->AddComponent<Recorder>(&journal, "hidden");
    Engine::focusChanged.Add([&](bool f) { journal.push_back(f ? "list.Focus(true)" : "list.Focus(false)"); });
    Engine::pauseChanged.Add([&](bool p) { journal.push_back(p ? "list.Pause(true)" : "list.Pause(false)"); });
    // The flag is read inside the callback: the expected "list.Quit", without "late", pins that
    // IsQuitting is still false while the quit listeners run and turns true only afterwards.
    Engine::quitting.Add([&] { journal.push_back(Application::IsQuitting() ? "list.Quit late" : "list.Quit"); });
    Engine::lowMemory.Add([&] { journal.push_back("list.LowMemory"); });
    Engine::deepLinkActivated.Add([&](const std::string& url) { journal.push_back("list.DeepLink " + url); });
    // Adding the recorders has already journalled their Awake, OnEnable and OnDisable calls; they
    // are dropped here so that the comparison below holds notices only.
    journal.clear();

    engine.SetFocus(false);
    EXPECT_FALSE(Application::IsFocused());
    engine.SetPause(true);
    EXPECT_TRUE(Application::IsPaused());
    // Recorder has no callback for low memory or deep links, so these two notices show up from the
    // Engine lists alone.
    engine.RaiseLowMemory();
    engine.RaiseDeepLink("vorex://open?level=3");
    EXPECT_EQ(engine.AbsoluteURL(), "vorex://open?level=3");
    engine.Quit();
    engine.Quit(); // once only
    EXPECT_TRUE(Application::IsQuitting());
    EXPECT_TRUE(engine.IsQuitRequested());

    // Disabled behaviours on active objects hear the notices too; inactive objects do not.
    EXPECT_EQ(journal, (Journal{"on.Focus(false)", "off.Focus(false)", "list.Focus(false)", "on.Pause(true)",
                                "off.Pause(true)", "list.Pause(true)", "list.LowMemory",
                                "list.DeepLink vorex://open?level=3", "on.Quit", "off.Quit", "list.Quit"}));
}

TEST_F(ApplicationEvents, NoticeFromAnotherThreadIsDeliveredOnTheMainThreadNextFrame) {
    bool deliveredOnMain = false;
    Engine::pauseChanged.Add([&](bool) { deliveredOnMain = IsMainThread(); });
    bool workerIsMain = true;
    std::thread worker([&] {
        workerIsMain = IsMainThread();
        engine.SetPause(true);
    });
    // The join comes before the flags are read: it orders the worker's writes before the checks,
    // which would otherwise race with them.
    worker.join();
    EXPECT_FALSE(workerIsMain);
    EXPECT_TRUE(IsMainThread());
    EXPECT_FALSE(deliveredOnMain) << "queued, not delivered on the worker";
    Frame();
    EXPECT_TRUE(deliveredOnMain);
    EXPECT_TRUE(Application::IsPaused());

    // The expectation sits inside the thread because an exception that leaves a thread's function
    // ends the process; it has to be caught on the thread that throws it.
    std::thread creator([&] { EXPECT_THROW(SceneObject::Create("OffMain"), std::logic_error); });
    creator.join();
}

TEST(MainThread, NoEngineMeansNoMainThreadAndOneEngineAtATime) {
    EXPECT_FALSE(IsMainThread());
    {
        Engine engine;
        EXPECT_TRUE(IsMainThread());
        EXPECT_EQ(Engine::Current(), &engine);
        EXPECT_THROW(Engine second, std::logic_error);
    }
    // Leaving the block destroyed the engine, and with it the current-engine pointer and the main
    // thread's role, so creating an object is refused again.
    EXPECT_EQ(Engine::Current(), nullptr);
    EXPECT_THROW(SceneObject::Create("NoEngine"), std::logic_error);
}

TEST(CallbackListTest, AddAndRemoveDuringTheWalk) {
    LogCapture log;
    CallbackList<int> list;
    std::vector<std::string> calls;
    int second = 0;
    int added = 0;
    list.Add([&](int v) {
        calls.push_back("first " + std::to_string(v));
        // In the first walk this removes "second" before its turn, and it is then skipped although
        // the walk had already begun. In the second walk the id is no longer in the list and the
        // call changes nothing.
        list.Remove(second);
        // Adds once only; without the check each walk would add one more callback. The one added
        // during Invoke(1) is first called by Invoke(2), hence "added 2" and no "added 1".
        if (!added)
            added = list.Add([&](int w) { calls.push_back("added " + std::to_string(w)); });
    });
    second = list.Add([&](int) { calls.push_back("second"); });
    // Throws in the middle of the list: each of the two walks logs one exception and still goes on
    // to "last".
    list.Add([](int) { throw std::runtime_error("listener failed"); });
    list.Add([&](int v) { calls.push_back("last " + std::to_string(v)); });

    list.Invoke(1);
    list.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "last 1", "first 2", "last 2", "added 2"}));
    EXPECT_EQ(log.Count(LogLevel::Exception), 2u);
    EXPECT_FALSE(list.Remove(second));
    // An empty callback is not added and gives id 0, which is why 0 can stand for "none yet" in
    // the variables above.
    EXPECT_EQ(list.Add(nullptr), 0);
}

// The walk's copy is kept across walks; a walk begun inside another takes its own, and neither disturbs the other.
TEST(CallbackListTest, AWalkInsideAWalkSeesTheListAsItWasAndLeavesTheOuterWalkWhole) {
    CallbackList<int> list;
    std::vector<std::string> calls;
    list.Add([&](int depth) {
        calls.push_back("a" + std::to_string(depth));
        // Only depth 0 adds and walks again. The inner walk passes 1, so the recursion stops after
        // one level.
        if (depth == 0) {
            list.Add([&](int d) { calls.push_back("late" + std::to_string(d)); });
            list.Invoke(1);
        }
    });
    list.Add([&](int depth) { calls.push_back("b" + std::to_string(depth)); });
    list.Invoke(0);
    // The inner walk saw the callback added just before it; the outer one did not, and went on with "b".
    EXPECT_EQ(calls, (std::vector<std::string>{"a0", "a1", "b1", "late1", "b0"}));
    calls.clear();
    list.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "b2", "late2"}));
}

TEST_F(ApplicationEvents, PlayModeIsOnUntilTurnedOffAndBackOnWithConfigure) {
    EXPECT_TRUE(Application::IsPlaying());
    Application::SetPlaying(false);
    EXPECT_FALSE(Application::IsPlaying());
    // Configuring again with the running engine's own options is enough to turn play mode back on.
    Application::Configure(Engine::Current()->Options().app);
    EXPECT_TRUE(Application::IsPlaying());
}
