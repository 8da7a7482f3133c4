// The application object on a real engine: one at a time, the start-up list before OnAppStart, the engine's
// events reaching the hooks, failures in start-up, the game loop it installs and its disposal.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "app-core/app/App.h"
#include "app-core/app/tests/AppTestSupport.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/FreshProcess.h"

namespace {

using namespace OrbCore;
using namespace OrbCore::Testing;

// Writes every hook call to a journal as text, so a test can compare the exact order of calls. The
// `init` and `start` functions let a test act inside OnAppInit and OnAppStart, for example to add
// items, throw or destroy the application.
class TestApp : public App<TestApp> {
public:
    using Init = std::function<void(TestApp&)>;
    TestApp(Journal* journal, Init init, Init start)
        : m_journal(journal), m_init(std::move(init)), m_start(std::move(start)) {}

    const Platform::Reflection::RegisteredModule* appExeuteAssembly() const override { return &Module(); }
    void OnAppInit(const Types& appTypes) override {
        Note("OnAppInit " + std::to_string(appTypes.size()));
        if (m_init)
            m_init(*this);
    }
    void CompleteStartupItem(const std::shared_ptr<IBlockItem>& item, int) override {
        // The unchecked cast requires that tests add only StepItem objects as start-up items.
        Note("Complete " + static_cast<StepItem&>(*item).name());
    }
    void OnAppStart() override {
        Note("OnAppStart");
        if (m_start)
            m_start(*this);
    }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
    void OnFocusChanged(bool focused) override { Note(focused ? "Focus(true)" : "Focus(false)"); }
    void OnLowMemory() override { Note("OnLowMemory"); }
    void OnApplicationPaused(bool paused) override { Note(paused ? "Paused(true)" : "Paused(false)"); }

private:
    // The two types registered here are the 2 in the expected "OnAppInit 2".
    static const Platform::Reflection::RegisteredModule& Module() {
        struct GameTypeA {};
        struct GameTypeB {};
        return Platform::Reflection::TypeRegistry::EnsureModule("AppTestGame", [](auto& m) {
            m.template Class<GameTypeA>("AppTestGame.GameTypeA");
            m.template Class<GameTypeB>("AppTestGame.GameTypeB");
        });
    }
    void Note(std::string text) { m_journal->push_back(std::move(text)); }
    // Not owned; it must outlive the application, because disposal still writes to it.
    Journal* m_journal;
    Init m_init;
    Init m_start;
};

class AppTest : public AppEngineTest {
protected:
    // The application goes before the base fixture is torn down, since its disposal unsubscribes
    // from engine events and writes to the journal. When a test has already destroyed it,
    // DestroyApp returns without doing anything.
    void TearDown() override {
        TestApp::DestroyApp();
        AppEngineTest::TearDown();
    }
    // Hands Create the fixture's reporter and journal and returns its result unchanged: null when
    // the application destroyed itself during start-up, and an exception when one already exists.
    TestApp* Make(TestApp::Init init = {}, TestApp::Init start = {}) {
        return TestApp::Create(Platform::SceneObject::Create("Root"), report, &journal, std::move(init),
                               std::move(start));
    }
};

TEST_F(AppTest, OneApplicationAtATimeAndOnAppStartInsideCreateWithoutItems) {
    TestApp* app = Make();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(journal, (Journal{"OnAppInit 2", "OnAppStart"})) << "all before Create returned";
    EXPECT_EQ(TestApp::Instance(), app);
    EXPECT_FALSE(AppBase::disposed());
    EXPECT_TRUE(Platform::Application::RunInBackground());
    EXPECT_EQ(app->rootObject()->GetComponent<Components::App>(), app->appComponent());
    try {
        // Create throws before it constructs a second TestApp or stores the reporter, so the first
        // application keeps running undisturbed.
        Make();
        ADD_FAILURE() << "a second application was made";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "app has created !!");
    }
    EXPECT_EQ(TestApp::Instance(), app);
    TestApp::DestroyApp();
    EXPECT_EQ(TestApp::Instance(), nullptr);
    EXPECT_TRUE(AppBase::disposed());
    EXPECT_NE(Make(), nullptr) << "a new one after DestroyApp";
}

TEST_F(AppTest, StartUpItemsRunOneAfterAnotherThenOnAppStart) {
    auto a = std::make_shared<StepItem>(&journal, "a");
    TestApp* app = Make([&](TestApp& self) {
        self.AddInitItem(a);
        // This item completes inside its own Run, while `a` waits for Finish.
        self.AddInitItem(std::make_shared<StepItem>(&journal, "b", true));
    });
    EXPECT_EQ(journal, (Journal{"OnAppInit 2", "a.Run"}));
    EXPECT_EQ(app->startUpQueue()->statu(), BlockList::Statu::Working);
    // One call carries the list to its end: completing `a` reports it and runs `b`, which
    // completes at once and so leads to OnAppStart.
    a->Finish();
    EXPECT_EQ(journal, (Journal{"OnAppInit 2", "a.Run", "Complete a", "b.Run", "Complete b", "OnAppStart"}));
}

TEST_F(AppTest, TheEnginesEventsReachTheHooksAndQuitDestroysTheApplication) {
    Make();
    journal.clear();
    engine.SetFocus(false);
    engine.RaiseLowMemory();
    engine.SetPause(true);
    engine.SetPause(false);
    Frame();
    EXPECT_EQ(journal, (Journal{"Focus(false)", "OnLowMemory", "Paused(true)", "Paused(false)"}));
    // StartUp subscribed DestroyApp to the quitting event, so the application goes without a
    // direct call.
    engine.Quit();
    EXPECT_EQ(journal.back(), "OnApplicationQuit");
    EXPECT_EQ(TestApp::Instance(), nullptr);
    journal.clear();
    // The subscribed functions captured the application's `this`, which no longer exists, so none
    // of them may be left behind.
    engine.SetFocus(true);
    engine.RaiseLowMemory();
    EXPECT_TRUE(journal.empty()) << "unsubscribed on disposal";
}

TEST_F(AppTest, AFailureInStartUpGoesToTheReporterAndLeavesTheApplicationCurrent) {
    // OnAppInit writes its note before it calls this function, so the journal has that entry
    // although the throw skips the subscriptions and OnAppStart.
    TestApp* app = Make([](TestApp&) { throw std::runtime_error("init failed"); });
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(report->exceptions, (std::vector<std::string>{"init failed"}));
    EXPECT_EQ(journal, (Journal{"OnAppInit 2"})) << "no OnAppStart";
    journal.clear();
    engine.RaiseLowMemory();
    EXPECT_TRUE(journal.empty()) << "the subscriptions came after the failure";
}

TEST_F(AppTest, TheGameLoopRunsTheTimersAndDisposalTearsTheItemsDown) {
    Make();
    EXPECT_EQ(GameLoop::updateLoopItems().size(), 1u);
    EXPECT_EQ(GameLoop::updateLoopItems()[0]->profileName(), "TimerManager");
    // Sets the late array alone; the Update array with its TimerManager stays in place.
    GameLoop::SetLateUpdateLoopItems({Item("late")});
    Frame();
    EXPECT_EQ(journal.back(), "late");
    TestApp::DestroyApp();
    // The quit hook comes before the item's Destroy, because Dispose calls OnApplicationQuit first
    // and GameLoop::Dispose last.
    EXPECT_EQ(journal, (Journal{"OnAppInit 2", "OnAppStart", "late", "OnApplicationQuit", "late.Destroy"}));
    EXPECT_TRUE(GameLoop::updateLoopItems().empty());
}

TEST_F(AppTest, AnApplicationDestroyedByItsOwnStartHookIsNotReturned) {
    // The last item finishes inside its Run, so OnAppStart runs inside the list's call and destroys the list too.
    TestApp* app = Make([&](TestApp& self) { self.AddInitItem(std::make_shared<StepItem>(&journal, "a", true)); },
                        [](TestApp&) { TestApp::DestroyApp(); });
    // Create returns Instance() rather than the pointer it made, which would dangle here.
    EXPECT_EQ(app, nullptr);
    EXPECT_EQ(journal, (Journal{"OnAppInit 2", "a.Run", "Complete a", "OnAppStart", "OnApplicationQuit"}));
    // An item that finishes after its application was destroyed reaches nothing.
    auto late = std::make_shared<StepItem>(&journal, "late");
    // `late` is still the running item when the application goes. Dispsose reaches only waiting
    // items, so it is left alone, and its later Finish calls a handle whose weak pointer has
    // expired.
    ASSERT_NE(Make([&](TestApp& self) { self.AddInitItem(late); }), nullptr);
    TestApp::DestroyApp();
    journal.clear();
    late->Finish();
    EXPECT_TRUE(journal.empty());
}

// Without the fixture there is no engine, so SetupLoop throws before StartUp. The null root object
// is therefore not used, and the application is released without Dispose, which leaves the journal
// empty.
TEST(AppWithoutEngine, CreateFailsAndLeavesNoApplication) {
    Journal journal;
    EXPECT_THROW(TestApp::Create(nullptr, nullptr, &journal, TestApp::Init{}, TestApp::Init{}), std::logic_error);
    EXPECT_EQ(TestApp::Instance(), nullptr);
    EXPECT_TRUE(journal.empty());
}

} // namespace

// A test that starts over as a new process finds no application, no loop items or task lists and no timers, and
// the engine's events no longer reach the old application.
TEST_F(AppTest, TheProcessResetDisposesTheApplicationAndClearsTheLoopAndTimers) {
    auto local = std::make_shared<EngineTime>();
    // Init runs from OnAppInit, by which time SetupLoop has already made the TimerManager.
    ASSERT_NE(Make([&](TestApp&) { TimerManager::Init(local); }), nullptr);
    GameLoop::SetLateUpdateLoopItems({Item("late")});
    GameLoop::AddCustomTaskQueue(std::make_shared<TaskList>(&journal, "tasks"));
    TimerManager::SetSeverTime(5000);
    const TimerID timer = TimerManager::AddClock(1000, false, nullptr, nullptr, 100, true);
    // Proves that the timer existed, so the failing Remove after the reset means it was cleared.
    ASSERT_TRUE(timer.validate());
    journal.clear();

    Vorex::Testing::FreshProcess();

    EXPECT_EQ(TestApp::Instance(), nullptr);
    // "late.Destroy" shows that the application was disposed before the loop's own reset, which
    // drops items without a Destroy. The task list writes nothing, since it is dropped the same
    // way.
    EXPECT_EQ(journal, (Journal{"OnApplicationQuit", "late.Destroy"}));
    // Disposal sets the flag to true, so this holds only if the flag's own reset runs after the
    // application's.
    EXPECT_FALSE(AppBase::disposed()) << "as a new process has it";
    EXPECT_TRUE(GameLoop::updateLoopItems().empty());
    EXPECT_TRUE(GameLoop::lateUpdateLoopItems().empty());
    EXPECT_EQ(GameLoop::customTaskQueueCount(), 0);
    EXPECT_EQ(TimerManager::GetServerNow(), 0);
    EXPECT_FALSE(TimerManager::Remove(timer, false));
    journal.clear();
    // A subscription left from the old run would be called here and write to the journal.
    Platform::Engine::focusChanged.Invoke(false);
    Frame();
    EXPECT_TRUE(journal.empty()) << "nothing of the old run is called";
    EXPECT_NE(Make(), nullptr) << "a new application after the reset";
}
