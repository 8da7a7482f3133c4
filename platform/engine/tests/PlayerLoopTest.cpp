#include <gtest/gtest.h>

#include "platform/engine/PlayerLoop.h"
#include "platform/engine/tests/EngineTestSupport.h"
#include "platform/log/Log.h"

using namespace Platform;
using namespace Platform::Testing;

using PlayerLoopTest = EngineTest;

TEST_F(PlayerLoopTest, PhasesRunInOrderAroundBehaviourWork) {
    Journal journal;
    auto note = [&journal](std::string text) { return [&journal, text] { journal.push_back(text); }; };
    PlayerLoop::InsertSystem(PlayerLoopPhase::PostLateUpdate, "post", note("post"));
    PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "update.back1", note("update.back1"));
    PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "update.front1", note("update.front1"), true);
    PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "update.back2", note("update.back2"));
    PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "update.front2", note("update.front2"), true);
    PlayerLoop::InsertSystem(PlayerLoopPhase::PreLateUpdate, "prelate", note("prelate"));
    PlayerLoop::InsertSystem(PlayerLoopPhase::FixedUpdate, "fixed", note("fixed"));
    PlayerLoop::InsertSystem(PlayerLoopPhase::PreUpdate, "pre", note("pre"));
    PlayerLoop::InsertSystem(PlayerLoopPhase::EarlyUpdate, "early", note("early"));
    PlayerLoop::InsertSystem(PlayerLoopPhase::Initialization, "init", note("init"));
    SceneObject::Create("B")->AddComponent<Recorder>(&journal, "b");
    journal.clear();

    engine.Step(0.04f); // two fixed steps
    EXPECT_EQ(journal, (Journal{"init", "early", "b.Start", "b.FixedUpdate", "fixed", "b.FixedUpdate", "fixed", "pre",
                                "update.front1", "update.front2", "b.Update", "update.back1", "update.back2",
                                "b.LateUpdate", "prelate", "post"}));
    EXPECT_EQ(PlayerLoop::SystemNames(PlayerLoopPhase::Update),
              (std::vector<std::string>{"update.front1", "update.front2", "update.back1", "update.back2"}));
}

TEST_F(PlayerLoopTest, RemovalDuringAFrameTakesEffectAtOnceAndInsertionNextTime) {
    Journal journal;
    int secondId = 0;
    int late = 0;
    PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "first", [&] {
        journal.push_back("first");
        PlayerLoop::RemoveSystem(secondId);
        if (late == 0)
            late = PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "late", [&] { journal.push_back("late"); });
    });
    secondId = PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "second", [&] { journal.push_back("second"); });
    int throwing =
        PlayerLoop::InsertSystem(PlayerLoopPhase::PreUpdate, "throws", [] { throw std::runtime_error("x"); });

    LogCapture log;
    Frame();
    EXPECT_EQ(journal, (Journal{"first"})) << "removed before its turn: skipped; inserted: not this frame";
    Frame();
    EXPECT_EQ(journal, (Journal{"first", "first", "late"}));
    EXPECT_EQ(log.Count(LogLevel::Exception), 2u) << "a throwing system is logged each frame";
    EXPECT_TRUE(PlayerLoop::RemoveSystem(throwing));
    EXPECT_FALSE(PlayerLoop::RemoveSystem(throwing));
    EXPECT_THROW(PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "empty", nullptr), std::invalid_argument);
}
