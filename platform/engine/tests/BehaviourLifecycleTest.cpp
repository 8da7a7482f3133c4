/*
 * Steps an engine by chosen amounts of time and compares the exact callbacks its behaviours
 * receive. Recorders write to a journal, which a test clears before each phase so that every
 * comparison covers one action or frame. Some callbacks run inside the call that causes them
 * (AddComponent, SetActive, SetEnabled, DestroyImmediate), others only in a frame, so where a
 * Frame or Step stands between the checks matters. The last two tests cover lookups and transforms
 * in the hierarchy and run no frames.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/Time.h"
#include "platform/engine/tests/EngineTestSupport.h"
#include "platform/log/Log.h"

using namespace Platform;
using namespace Platform::Testing;

using BehaviourLifecycle = EngineTest;

TEST_F(BehaviourLifecycle, CallbacksOverALifeInEngineOrder) {
    Journal journal;
    auto object = SceneObject::Create("Hero");
    auto recorder = object->AddComponent<Recorder>(&journal, "r");
    EXPECT_EQ(journal, (Journal{"r.Awake", "r.OnEnable"})) << "Awake and OnEnable run inside AddComponent";

    journal.clear();
    engine.Step(0.05f); // two fixed steps of 0.02, 0.01 left over
    // Start waits for the first step after the behaviour was added and runs once, ahead of that
    // step's fixed updates. The fixed updates come before Update, however many of them the step
    // holds.
    EXPECT_EQ(journal, (Journal{"r.Start", "r.FixedUpdate", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));

    journal.clear();
    engine.Step(0.01f); // 0.01 + 0.01 = one fixed step
    EXPECT_EQ(journal, (Journal{"r.FixedUpdate", "r.Update", "r.LateUpdate"}));

    journal.clear();
    Object::DestroyImmediate(object);
    EXPECT_EQ(journal, (Journal{"r.OnDisable", "r.OnDestroy"}));
    // The shared pointers held by the test keep the memory valid, so a destroyed object can still
    // be asked about its state; destroyed means ended for the engine, not freed.
    EXPECT_TRUE(recorder->IsDestroyed());
    EXPECT_FALSE(IsAlive(object));

    journal.clear();
    Frame();
    EXPECT_TRUE(journal.empty()) << "a destroyed behaviour is never called again";
}

TEST_F(BehaviourLifecycle, DeactivateAndReactivateTheHierarchy) {
    Journal journal;
    auto parent = SceneObject::Create("Parent");
    auto child = SceneObject::Create("Child");
    child->GetTransform()->SetParent(parent->GetTransform());
    child->AddComponent<Recorder>(&journal, "c");
    // Uses up Awake, OnEnable and Start, so that if any of them ran a second time it would show in
    // the checks below.
    Frame();
    journal.clear();

    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    Frame();
    EXPECT_EQ(journal, (Journal{"c.OnDisable"})) << "no updates while inactive";

    journal.clear();
    child->SetActive(false); // inactive under an inactive parent: nothing happens
    // The parent is active again but the child's own flag is now off, so the child stays inactive
    // in the hierarchy and hears nothing until its own SetActive(true).
    parent->SetActive(true);
    EXPECT_TRUE(journal.empty());
    child->SetActive(true);
    Frame();
    EXPECT_EQ(journal, (Journal{"c.OnEnable", "c.FixedUpdate", "c.Update", "c.LateUpdate"}))
        << "Awake and Start run once only";

    journal.clear();
    auto behaviour = child->GetComponent<Recorder>();
    behaviour->SetEnabled(false);
    Frame();
    behaviour->SetEnabled(true);
    // The frame between the two calls adds nothing, as a disabled behaviour gets no updates.
    // OnEnable is already there without another frame because SetEnabled calls it directly.
    EXPECT_EQ(journal, (Journal{"c.OnDisable", "c.OnEnable"}));
}

TEST_F(BehaviourLifecycle, BehaviourOnInactiveObjectAwakesWhenFirstActivated) {
    Journal journal;
    auto object = SceneObject::Create("Dormant");
    object->SetActive(false);
    auto disabled = object->AddComponent<Recorder>(&journal, "d");
    disabled->SetEnabled(false);
    object->AddComponent<Recorder>(&journal, "e");
    Frame();
    EXPECT_TRUE(journal.empty());

    object->SetActive(true);
    EXPECT_EQ(journal, (Journal{"d.Awake", "e.Awake", "e.OnEnable"})) << "a disabled behaviour still awakes";
    journal.clear();
    Frame();
    EXPECT_EQ(journal, (Journal{"e.Start", "e.FixedUpdate", "e.Update", "e.LateUpdate"}));

    journal.clear();
    // The behaviour awoke earlier but never started, so its Start is still owed and comes in the
    // next frame. Each phase then runs over both behaviours before the next phase begins: d and e
    // FixedUpdate, d and e Update, d and e LateUpdate.
    disabled->SetEnabled(true);
    Frame();
    EXPECT_EQ(journal, (Journal{"d.OnEnable", "d.Start", "d.FixedUpdate", "e.FixedUpdate", "d.Update", "e.Update",
                                "d.LateUpdate", "e.LateUpdate"}));
}

namespace {

// Adds a Recorder to its object from Update, once.
class Spawner : public Behaviour {
public:
    explicit Spawner(Journal* journal) : m_journal(journal) {}
    void Update() override {
        // Without the flag each frame would add another Recorder, and the second frame's journal
        // would hold a second set of "late" entries.
        if (!m_done) {
            m_done = true;
            GetSceneObject()->AddComponent<Recorder>(m_journal, "late");
        }
    }

private:
    Journal* m_journal;
    bool m_done = false;
};

class Thrower : public Behaviour {
public:
    void Update() override { throw std::runtime_error("update exploded"); }
};

} // namespace

TEST_F(BehaviourLifecycle, BehaviourAddedDuringUpdateStartsNextFrame) {
    Journal journal;
    auto object = SceneObject::Create("Host");
    object->AddComponent<Spawner>(&journal);
    Frame();
    EXPECT_EQ(journal, (Journal{"late.Awake", "late.OnEnable"})) << "no Start, Update or LateUpdate this frame";
    journal.clear();
    Frame();
    EXPECT_EQ(journal, (Journal{"late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate"}));
}

TEST_F(BehaviourLifecycle, ThrowingUpdateIsLoggedAndOthersStillRun) {
    LogCapture log;
    Journal journal;
    // The returned pointers are dropped at once. The scene keeps the objects alive, or "b" could
    // record no updates below.
    SceneObject::Create("Before")->AddComponent<Recorder>(&journal, "a");
    SceneObject::Create("Bad")->AddComponent<Thrower>();
    SceneObject::Create("After")->AddComponent<Recorder>(&journal, "b");
    // Two frames of zero length: Update runs in each whatever the time passed, so the thrower
    // fails twice. "b" was created after it, and its two Update and two LateUpdate calls show that
    // the failure cuts short neither the phase nor the frame.
    engine.RunFrames(2, 0.0f);
    EXPECT_EQ(log.Count(LogLevel::Exception), 2u);
    EXPECT_TRUE(log.Has(LogLevel::Exception, "update exploded"));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b.Update"), 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b.LateUpdate"), 2);
}

TEST_F(BehaviourLifecycle, LookupsAcrossTheHierarchy) {
    Journal journal;
    auto root = SceneObject::Create("Root");
    auto panel = SceneObject::Create("Panel");
    auto button = SceneObject::Create("Button");
    panel->GetTransform()->SetParent(root->GetTransform());
    button->GetTransform()->SetParent(panel->GetTransform());
    auto recorder = button->AddComponent<Recorder>(&journal, "b");

    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), recorder);
    // Both searches begin at the object itself, so each finds the button's own transform before
    // looking further down or up.
    EXPECT_EQ(recorder->GetComponentInChildren<Transform>(), button->GetTransform());
    EXPECT_EQ(button->GetComponentInParent<Transform>(), button->GetTransform());
    // The path is relative to this transform, with one child name for each level, and the root's
    // own name is not part of it.
    EXPECT_EQ(root->GetTransform()->Find("Panel/Button"), button->GetTransform());
    EXPECT_EQ(root->GetTransform()->Find("Panel/Nope"), nullptr);
    EXPECT_EQ(SceneObject::Find("Button"), button);

    // The button's own flag stays on, yet its inactive parent hides it from the default search;
    // passing true includes inactive objects.
    panel->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), recorder);
    EXPECT_EQ(SceneObject::Find("Button"), nullptr) << "Find sees active objects only";

    // The button is a grandchild of the root, so this would close a loop in the hierarchy; it is
    // refused.
    EXPECT_THROW(root->GetTransform()->SetParent(button->GetTransform()), std::invalid_argument);
    EXPECT_THROW(root->SetLayer(32), std::invalid_argument);
}

TEST_F(BehaviourLifecycle, WorldPositionFollowsParentAndCanStayOnReparent) {
    auto parent = SceneObject::Create("Parent");
    parent->GetTransform()->SetLocalPosition({10, 0, 0});
    parent->GetTransform()->SetLocalScale({2, 2, 2});
    auto child = SceneObject::Create("Child");
    child->GetTransform()->SetLocalPosition({1, 1, 0});
    // Passing false keeps the local values, so the child moves with its new parent: 10 + 2 * 1 =
    // 12 on x and 0 + 2 * 1 = 2 on y.
    child->GetTransform()->SetParent(parent->GetTransform(), false);
    EXPECT_EQ(child->GetTransform()->GetPosition(), (Vector3{12, 2, 0}));

    // Passing true keeps the place in the world instead. With no parent left to scale it, the
    // child's local scale goes from 1 to 2 to make up for the parent's.
    child->GetTransform()->SetParent(nullptr, true);
    EXPECT_EQ(child->GetTransform()->GetPosition(), (Vector3{12, 2, 0}));
    EXPECT_EQ(child->GetTransform()->GetLocalScale(), (Vector3{2, 2, 2}));
}
