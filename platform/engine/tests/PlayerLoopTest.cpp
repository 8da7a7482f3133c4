/*
 * Drives PlayerLoop through whole frames and compares a journal of what ran with the expected
 * order. Systems are either inserted one by one, before or after the engine's own work in a phase,
 * or installed together by reading the loop, editing the copy and setting it again. The tests
 * cover the order within and across phases, changes made while a frame is running, throwing
 * systems and loops that are refused. Systems and the Recorder component write to the same
 * journal, so their relative order is visible.
 */
#include <gtest/gtest.h>

#include "platform/engine/PlayerLoop.h"
#include "platform/engine/tests/EngineTestSupport.h"
#include "platform/log/Log.h"

using namespace Platform;
using namespace Platform::Testing;

using PlayerLoopTest = EngineTest;

TEST_F(PlayerLoopTest, PhasesRunInOrderAroundBehaviourWork) {
    Journal journal;
    // Each returned closure owns its text but refers to the journal, so the journal must stay
    // alive for as long as the system can run.
    auto note = [&journal](std::string text) { return [&journal, text] { journal.push_back(text); }; };
    // Registered out of phase order, so the expected sequence can only come from the phases and
    // not from the order of insertion.
    PlayerLoop::InsertSystem(PlayerLoopPhase::PostLateUpdate, "post", note("post"));
    PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "update.back1", note("update.back1"));
    PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "update.front1", note("update.front1"), true);
    PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "update.back2", note("update.back2"));
    // A front insertion goes before the engine's work but behind earlier front insertions: front1
    // still runs before front2.
    PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "update.front2", note("update.front2"), true);
    PlayerLoop::InsertSystem(PlayerLoopPhase::PreLateUpdate, "prelate", note("prelate"));
    PlayerLoop::InsertSystem(PlayerLoopPhase::FixedUpdate, "fixed", note("fixed"));
    PlayerLoop::InsertSystem(PlayerLoopPhase::PreUpdate, "pre", note("pre"));
    PlayerLoop::InsertSystem(PlayerLoopPhase::EarlyUpdate, "early", note("early"));
    PlayerLoop::InsertSystem(PlayerLoopPhase::Initialization, "init", note("init"));
    SceneObject::Create("B")->AddComponent<Recorder>(&journal, "b");
    // Drops whatever was recorded while the component was being added, so the expectation covers
    // the frame alone.
    journal.clear();

    engine.Step(0.04f); // two fixed steps
    // With a fixed step of 0.02, 0.04 gives two rounds, and each round runs the behaviours'
    // FixedUpdate and then the phase's systems. Start comes once, before the first of them.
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
    // Captures by reference because secondId gets its value only after this system has been
    // inserted.
    PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "first", [&] {
        journal.push_back("first");
        PlayerLoop::RemoveSystem(secondId);
        // Inserts only once; without the check, the second frame would add another "late" system.
        if (late == 0)
            late = PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "late", [&] { journal.push_back("late"); });
    });
    secondId = PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "second", [&] { journal.push_back("second"); });
    int throwing =
        PlayerLoop::InsertSystem(PlayerLoopPhase::PreUpdate, "throws", [] { throw std::runtime_error("x"); });

    LogCapture log;
    Frame();
    EXPECT_EQ(journal, (Journal{"first"})) << "removed before its turn: skipped; inserted: not this frame";
    // The second frame removes secondId again although it is already gone, which must not disturb
    // the frame.
    Frame();
    EXPECT_EQ(journal, (Journal{"first", "first", "late"}));
    // The throwing system sits in PreUpdate, ahead of "first", so the journal above also shows
    // that a frame carries on after an exception.
    EXPECT_EQ(log.Count(LogLevel::Exception), 2u) << "a throwing system is logged each frame";
    EXPECT_TRUE(PlayerLoop::RemoveSystem(throwing));
    EXPECT_FALSE(PlayerLoop::RemoveSystem(throwing));
    EXPECT_THROW(PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "empty", nullptr), std::invalid_argument);
}

namespace {
struct FirstMarker {};

// Relies on the phases standing in enum order, one element per phase. The reference points into
// the given vector and ends with it.
PlayerLoop::Phase& PhaseOf(std::vector<PlayerLoop::Phase>& loop, PlayerLoopPhase phase) {
    return loop[static_cast<std::size_t>(phase)];
}
} // namespace

TEST_F(PlayerLoopTest, TheLoopReadsWholeAndAChangedCopyRunsInItsOrder) {
    Journal journal;
    auto note = [&journal](std::string text) { return [&journal, text] { journal.push_back(text); }; };
    const int back = PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "back", note("back"));
    const int front = PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "front", note("front"), true);
    const int dropped = PlayerLoop::InsertSystem(PlayerLoopPhase::PreUpdate, "dropped", note("dropped"));
    SceneObject::Create("B")->AddComponent<Recorder>(&journal, "b");

    // This is a copy: edits to it change nothing that runs until SetPlayerLoop installs it.
    auto loop = PlayerLoop::GetCurrentPlayerLoop();
    ASSERT_EQ(loop.size(), static_cast<std::size_t>(kPlayerLoopPhaseCount));
    auto& update = PhaseOf(loop, PlayerLoopPhase::Update).subSystems;
    ASSERT_EQ(update.size(), 3u);
    EXPECT_EQ(update[0].id, front);
    // The engine's work is an entry of its own, told apart by its type and carrying no delegate;
    // its place separates front from back systems.
    EXPECT_EQ(update[1].type, std::type_index(typeid(PlayerLoop::EngineWork)));
    EXPECT_FALSE(update[1].updateDelegate);
    EXPECT_EQ(update[2].id, back);
    EXPECT_TRUE(PhaseOf(loop, PlayerLoopPhase::PreUpdate).subSystems.size() == 1);
    EXPECT_TRUE(PhaseOf(loop, PlayerLoopPhase::Initialization).subSystems.empty());

    // New marker entry first, the back system moved before the engine's work, the front one after it, one dropped.
    std::vector<PlayerLoop::Entry> changed{
        {typeid(FirstMarker), "first", note("first"), 0}, update[2], update[1], update[0]};
    // `update` refers into `loop`, so this assignment changes what SetPlayerLoop is given. The new
    // marker entry has id 0, which asks for an id to be assigned on installing.
    update = changed;
    PhaseOf(loop, PlayerLoopPhase::PreUpdate).subSystems.clear();
    PlayerLoop::SetPlayerLoop(loop);
    // The insertion point follows the engine's entry and not the head of the list: after first,
    // back, engine, front is installed, front2 goes between back and engine.
    PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "front2", note("front2"), true);
    journal.clear();
    Frame();
    EXPECT_EQ(journal,
              (Journal{"b.Start", "b.FixedUpdate", "first", "back", "front2", "b.Update", "front", "b.LateUpdate"}))
        << "a front insertion after the install lands before the engine's work";
    // The install dropped this system because its entry was cleared from PreUpdate, so its id no
    // longer names anything.
    EXPECT_FALSE(PlayerLoop::RemoveSystem(dropped)) << "left out: removed";
    auto again = PlayerLoop::GetCurrentPlayerLoop();
    EXPECT_EQ(PhaseOf(again, PlayerLoopPhase::Update).subSystems[0].type, std::type_index(typeid(FirstMarker)));
    EXPECT_GT(PhaseOf(again, PlayerLoopPhase::Update).subSystems[0].id, 0);
}

// Each case spoils a fresh copy in one way. After every refusal the installed systems must be the
// same as before, which shows that checking comes ahead of any change.
TEST_F(PlayerLoopTest, ABrokenLoopIsRefusedWholeAndChangesNothing) {
    const int id = PlayerLoop::InsertSystem(PlayerLoopPhase::Update, "kept", [] {});
    const auto before = PlayerLoop::GetCurrentPlayerLoop();
    using Edit = std::function<void(std::vector<PlayerLoop::Phase>&)>;
    const std::vector<std::pair<const char*, Edit>> cases{
        {"a phase missing", [](auto& l) { l.pop_back(); }},
        {"phases swapped", [](auto& l) { std::swap(l[0], l[1]); }},
        {"engine work dropped",
         [](auto& l) {
             // "kept" was added at the back, so Update holds the engine's work at index 0 and
             // "kept" at index 1.
             PhaseOf(l, PlayerLoopPhase::Update)
                 .subSystems.erase(PhaseOf(l, PlayerLoopPhase::Update).subSystems.begin() + 0);
         }},
        {"engine work moved to another phase",
         [](auto& l) {
             PhaseOf(l, PlayerLoopPhase::PreUpdate)
                 .subSystems.push_back(PhaseOf(l, PlayerLoopPhase::Update).subSystems[0]);
         }},
        {"an entry without a delegate",
         [](auto& l) {
             // Id 0 marks a new system, and a new system needs something to call.
             PhaseOf(l, PlayerLoopPhase::Initialization).subSystems.push_back({typeid(int), "x", {}, 0});
         }},
        {"an unknown id",
         [](auto& l) {
             // A nonzero id claims a system that is already installed, and 999 is not one of them.
             PhaseOf(l, PlayerLoopPhase::Initialization).subSystems.push_back({typeid(int), "x", [] {}, 999});
         }},
        {"an id twice",
         [](auto& l) {
             // Index 1 is "kept", which also stays in Update. Ids must therefore be unique across
             // the whole loop, not just within one phase.
             PhaseOf(l, PlayerLoopPhase::Initialization)
                 .subSystems.push_back(PhaseOf(l, PlayerLoopPhase::Update).subSystems[1]);
         }},
    };
    for (const auto& [name, edit] : cases) {
        auto loop = before;
        edit(loop);
        EXPECT_THROW(PlayerLoop::SetPlayerLoop(loop), std::invalid_argument) << name;
        EXPECT_EQ(PlayerLoop::SystemNames(PlayerLoopPhase::Update), (std::vector<std::string>{"kept"})) << name;
        EXPECT_TRUE(PlayerLoop::SystemNames(PlayerLoopPhase::Initialization).empty()) << name;
    }
    // The id still works after all the refusals, so none of them removed or renumbered the system.
    EXPECT_TRUE(PlayerLoop::RemoveSystem(id));
}
