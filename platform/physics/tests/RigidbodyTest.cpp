// Rigid bodies: the fixed step moves them after the behaviours' FixedUpdate, gravity and drag per step, a force off
// the centre of mass also turns the body, and the velocity of a point moving with it.
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/testing/FreshProcess.h"

namespace {

using namespace Platform;

class RigidbodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Engine>();
    }
    void TearDown() override {
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    std::unique_ptr<Engine> engine;
};

// Pushes its body up with its weight in FixedUpdate, so the step that follows sees the force.
class Holder : public Behaviour {
public:
    std::shared_ptr<Rigidbody> body;
    void FixedUpdate() override { body->AddForce(Physics::gravity() * -body->mass); }
};

TEST_F(RigidbodyTest, TheFixedStepFallsWithGravityAndIntegratesForcesAddedInFixedUpdate) {
    const float dt = Time::FixedDeltaTime();
    auto object = SceneObject::Create("falling");
    auto body = object->AddComponent<Rigidbody>();
    body->mass = 2;
    engine->Step(dt);
    EXPECT_NEAR(body->velocity.y, -9.81f * dt, 1e-6f);
    EXPECT_NEAR(object->GetTransform()->GetPosition().y, -9.81f * dt * dt, 1e-6f);

    // A force equal to the weight, added in FixedUpdate, holds it; drag damps what it had.
    body->drag = 1;
    auto holder = object->AddComponent<Holder>();
    holder->body = body;
    const float before = body->velocity.y;
    engine->Step(dt);
    EXPECT_NEAR(body->velocity.y, before / (1 + dt), 1e-6f);
    EXPECT_EQ(body->PendingForce(), (Vector3{}));

    body->isKinematic = true;
    const auto at = object->GetTransform()->GetPosition();
    engine->Step(dt);
    EXPECT_EQ(object->GetTransform()->GetPosition(), at);
}

TEST_F(RigidbodyTest, AForceOffTheCentreTurnsTheBodyAndPointsMoveWithIt) {
    auto object = SceneObject::Create("box");
    object->GetTransform()->SetPosition({0, 0, 0});
    auto body = object->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->angularDrag = 0;
    body->SetCenterOfMass({0, 1, 0});
    EXPECT_EQ(body->worldCenterOfMass(), (Vector3{0, 1, 0}));
    // Upwards at +x of the centre: torque about +z, so the body spins counter-clockwise seen from +z.
    body->AddForceAtPosition({0, 6, 0}, {1, 1, 0});
    Rigidbody::Simulate(0.5f);
    EXPECT_NEAR(body->angularVelocity.z, 6 / (1.0f / 6) * 0.5f, 1e-4f); // torque / (mass / 6) x dt
    EXPECT_NEAR(body->velocity.y, 3, 1e-5f);
    // Turned about its centre of mass, which moved straight up by velocity x dt.
    EXPECT_NEAR(body->worldCenterOfMass().y, 1 + 3 * 0.5f, 1e-4f);
    EXPECT_NEAR(body->worldCenterOfMass().x, 0, 1e-4f);
    const Vector3 v = body->GetPointVelocity(body->worldCenterOfMass() + Vector3{1, 0, 0});
    EXPECT_NEAR(v.y, 3 + body->angularVelocity.z, 1e-4f);
    EXPECT_NEAR(v.x, 0, 1e-5f);
}

} // namespace
