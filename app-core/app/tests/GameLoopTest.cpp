// The game loop in a real engine's player loop, stepped frame by frame: where the phases run, item arrays and
// their copies, conditions, task lists, the playing switch, exceptions, a second setup, disposal.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app-core/app/GameLoop.h"
#include "app-core/app/tests/AppTestSupport.h"
#include "app-core/timers/TimerManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"

namespace {

using namespace OrbCore;
using namespace OrbCore::Testing;

// The engine is a member of the base fixture, so it exists before SetUp adds the phases to its
// player loop. The base TearDown clears the static state afterwards.
class GameLoopTest : public AppEngineTest {
protected:
    void SetUp() override { GameLoop::SetupLoop(report); }
};

TEST_F(GameLoopTest, PhasesRunAroundTheBehaviourUpdates) {
    Platform::SceneObject::Create("B")->AddComponent<UpdateRecorder>(&journal);
    GameLoop::SetUpdateLoopItems({Item("update")});
    GameLoop::SetPreLateUpdateLoopItems({Item("prelate")});
    GameLoop::SetLateUpdateLoopItems({Item("late")});
    Frame();
    // Dropping the first frame's notes leaves exactly one frame to compare, so the order below is
    // that of a frame already under way.
    journal.clear();
    Frame();
    EXPECT_EQ(journal, (Journal{"update", "b.Update", "prelate", "b.LateUpdate", "late"}));
}

TEST_F(GameLoopTest, ItemsAreCopiesNullsAreSkippedAndConditionsGate) {
    auto gated = Item("gated");
    gated->condition = false;
    GameLoop::SetUpdateLoopItems({nullptr, Item("a"), gated});
    auto copy = GameLoop::updateLoopItems();
    // Both copies are alive during this comparison, so different addresses prove separate storage.
    EXPECT_NE(copy.data(), GameLoop::updateLoopItems().data()) << "each read is its own copy";
    copy.clear();
    Frame();
    EXPECT_EQ(journal, (Journal{"a"})) << "clearing a copy changes nothing; a false condition skips Execute";
    // The condition is asked once in the frame even though Execute is skipped.
    EXPECT_EQ(gated->checks, 1);
    EXPECT_TRUE(GameLoop::preLateUpdateLoopItems().empty());
}

TEST_F(GameLoopTest, FinishedCancelledAndThrowingTaskListsGoInTheSameFrame) {
    auto done = std::make_shared<TaskList>(&journal, "done");
    done->completeAfter = 1;
    auto cancelled = std::make_shared<TaskList>(&journal, "cancelled");
    cancelled->cancelAfter = 1;
    auto throwing = std::make_shared<TaskList>(&journal, "throwing");
    throwing->throwAt = 1;
    auto last = std::make_shared<TaskList>(&journal, "last");
    for (auto& list : {done, cancelled, throwing, last})
        GameLoop::AddCustomTaskQueue(list);
    // Three of the four lists leave during this frame: one completed, one cancelled, one by its
    // exception. Their removal must not make the walk skip the list behind them.
    Frame();
    EXPECT_EQ(journal, (Journal{"done", "cancelled", "throwing", "last"})) << "the walk reaches the list after them";
    EXPECT_EQ(GameLoop::customTaskQueueCount(), 1);
    EXPECT_TRUE(report->exceptions.empty()) << "a throwing list is dropped silently";
    Frame();
    EXPECT_EQ(journal.back(), "last");
    // Four notes from the first frame and one from the second, since only the last list is left.
    EXPECT_EQ(journal.size(), 5u);
}

TEST_F(GameLoopTest, NothingRunsWhileNotPlaying) {
    GameLoop::SetUpdateLoopItems({Item("update")});
    GameLoop::SetLateUpdateLoopItems({Item("late")});
    GameLoop::AddCustomTaskQueue(std::make_shared<TaskList>(&journal, "list"));
    // The switch stops the phases but keeps the items and the task list, so they run once playing
    // is set again, without being registered anew.
    Platform::Application::SetPlaying(false);
    Frame();
    EXPECT_TRUE(journal.empty());
    Platform::Application::SetPlaying(true);
    Frame();
    EXPECT_EQ(journal, (Journal{"update", "list", "late"}));
}

TEST_F(GameLoopTest, AnExceptionEndsThePhaseForTheFrameAndReachesTheReporter) {
    auto flaky = Item("flaky");
    // throwAt counts executions, so the item fails on its first run only and the second frame
    // passes it.
    flaky->throwAt = 1;
    GameLoop::SetUpdateLoopItems({Item("first"), flaky, Item("after")});
    GameLoop::AddCustomTaskQueue(std::make_shared<TaskList>(&journal, "list"));
    auto lateThrows = Item("late-throws");
    lateThrows->throwAt = 1;
    GameLoop::SetLateUpdateLoopItems({lateThrows, Item("late-after")});
    Frame();
    // Task lists are walked in the update phase after the items, so the exception skips both
    // "after" and "list". The late phase is separate and still starts.
    EXPECT_EQ(journal, (Journal{"first", "flaky", "late-throws"}));
    EXPECT_EQ(report->exceptions, (std::vector<std::string>{"flaky failed", "late-throws failed"}));
    journal.clear();
    Frame();
    EXPECT_EQ(journal, (Journal{"first", "flaky", "after", "list", "late-throws", "late-after"}))
        << "the next frame starts from the first item";
}

TEST_F(GameLoopTest, AShorterArrayAssignedMidPhaseEndsThePass) {
    auto replacer = Item("replacer");
    auto survivor = Item("survivor");
    // The lambda captures survivor but not replacer, so the item holds no pointer to itself. The
    // test's own pointer keeps replacer alive while its Execute swaps the array.
    replacer->onExecute = [&] { GameLoop::SetUpdateLoopItems({survivor}); }; // drops the array holding itself
    GameLoop::SetUpdateLoopItems({replacer, Item("b"), Item("c")});
    Frame();
    EXPECT_EQ(journal, (Journal{"replacer"})) << "index 1 is past the new array's end";
    // This frame starts at index 0 of the new array, so survivor runs now.
    Frame();
    EXPECT_EQ(journal, (Journal{"replacer", "survivor"}));
}

TEST_F(GameLoopTest, ASecondSetupAddsNoSecondSetOfPhases) {
    GameLoop::Dispose();
    // SetUp has already set the loop up once, and Dispose leaves the phase entries in the player
    // loop, so this second setup must find them there.
    GameLoop::SetupLoop(report);
    int markers = 0;
    for (const auto& phase : Platform::PlayerLoop::GetCurrentPlayerLoop())
        for (const auto& entry : phase.subSystems)
            markers += entry.name.rfind("GameLoop.", 0) == 0;
    EXPECT_EQ(markers, 3);
    GameLoop::SetPreLateUpdateLoopItems({Item("prelate")});
    Frame();
    EXPECT_EQ(journal, (Journal{"prelate"})) << "once a frame";
    // The new timer manager is the first item again: a frame timer counts one per frame (frame n reads n - 1).
    TimerManager::Init(std::make_shared<EngineTime>());
    int ticks = 0;
    TimerManager::AddClock(
        100, true, [&](int) { ++ticks; }, nullptr, 1, true);
    RunFrames(5);
    // The first of the five frames reads frame 0, so the timer has counted 4 by the fifth.
    EXPECT_EQ(ticks, 4);
}

TEST_F(GameLoopTest, DisposeDestroysEveryItemInPhaseOrderAndAFailureKeepsTheArrays) {
    GameLoop::SetUpdateLoopItems({Item("u1"), nullptr, Item("u2")});
    GameLoop::SetLateUpdateLoopItems({Item("l1")});
    GameLoop::Dispose();
    // The null entry is skipped, and the update items go before the late ones.
    EXPECT_EQ(journal, (Journal{"u1.Destroy", "u2.Destroy", "l1.Destroy"}));
    EXPECT_TRUE(GameLoop::updateLoopItems().empty());

    auto failing = Item("failing");
    failing->throwOnDestroy = true;
    // The failing item is still registered when the test ends. The base TearDown empties the
    // arrays before it disposes, so Destroy is not called on it again.
    GameLoop::SetPreLateUpdateLoopItems({failing});
    GameLoop::Dispose();
    EXPECT_EQ(report->exceptions, (std::vector<std::string>{"failing failed"}));
    EXPECT_EQ(GameLoop::preLateUpdateLoopItems().size(), 1u) << "a failed disposal leaves the arrays as they were";
}

} // namespace
