/*
 * Destroys objects and components in three ways and checks when they are gone and which last
 * callbacks they get. Destroy only marks its target, which goes at the end of the frame or after a
 * delay in game time; DestroyImmediate finishes before it returns. The tests hold shared pointers
 * to their targets, so they can still query them afterwards.
 */
#include <gtest/gtest.h>

#include "platform/engine/tests/EngineTestSupport.h"
#include "platform/log/Log.h"

using namespace Platform;
using namespace Platform::Testing;

using Destroy = EngineTest;

namespace {

// Destroys a target from its Update.
class Killer : public Behaviour {
public:
    explicit Killer(std::shared_ptr<Object> target) : m_target(std::move(target)) {}
    void Update() override {
        Object::Destroy(m_target);
        // Read right after the call, while the frame is still running; the test looks at it once
        // the step has ended.
        aliveAfterCall = IsAlive(m_target);
    }
    bool aliveAfterCall = false;

private:
    std::shared_ptr<Object> m_target;
};

} // namespace

TEST_F(Destroy, DeferredDestroyWaitsForTheEndOfTheFrameAndTakesChildren) {
    Journal journal;
    auto parent = SceneObject::Create("Parent");
    auto child = SceneObject::Create("Child");
    child->GetTransform()->SetParent(parent->GetTransform());
    parent->AddComponent<Recorder>(&journal, "p");
    child->AddComponent<Recorder>(&journal, "c");
    auto killer = SceneObject::Create("Killer")->AddComponent<Killer>(parent);
    engine.Step(0.0f);

    EXPECT_TRUE(killer->aliveAfterCall) << "Destroy is deferred";
    EXPECT_TRUE(parent->IsDestroyed());
    EXPECT_TRUE(child->IsDestroyed());
    // Both got their Update and LateUpdate in that frame, then OnDisable for the branch, then OnDestroy.
    Journal tail(journal.end() - 4, journal.end());
    EXPECT_EQ(tail, (Journal{"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
    EXPECT_NE(std::find(journal.begin(), journal.end(), "c.LateUpdate"), journal.end());
    // Only the killer's object is left as a root: the child went with its parent and was not moved
    // up to the top of the scene.
    EXPECT_TRUE(SceneManager::GetActiveScene().GetRootSceneObjects().size() == 1u);
}

TEST_F(Destroy, ImmediateDestroyOfAComponentLeavesTheObject) {
    Journal journal;
    auto object = SceneObject::Create("Host");
    auto recorder = object->AddComponent<Recorder>(&journal, "r");
    Object::DestroyImmediate(recorder);
    EXPECT_EQ(journal, (Journal{"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnDestroy"}));
    EXPECT_TRUE(IsAlive(object));
    EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);

    LogCapture log;
    // The request is refused with a logged error and without an exception, and the transform stays
    // alive.
    Object::DestroyImmediate(object->GetTransform());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "the transform goes only with its object";
    EXPECT_TRUE(IsAlive(object->GetTransform()));
}

TEST_F(Destroy, NeverAwokenBehaviourGetsNoOnDestroyAndDelayedDestroyWaitsForGameTime) {
    Journal journal;
    auto dormant = SceneObject::Create("Dormant");
    dormant->SetActive(false);
    dormant->AddComponent<Recorder>(&journal, "d");
    Object::Destroy(dormant, 0.1f);
    // Four frames of 0.02 make 0.08, short of the 0.1 delay; the fifth step below brings the time
    // to 0.10 and the object goes. The object is inactive all along, so the delay does not depend
    // on its being active.
    engine.RunFrames(4, 0.02f);
    EXPECT_FALSE(dormant->IsDestroyed()) << "0.08 s of game time";
    engine.Step(0.02f);
    EXPECT_TRUE(dormant->IsDestroyed());
    EXPECT_TRUE(journal.empty());
}
