// platform/physics/Rigidbody.h
//
// Rigidbody — a body the physics step moves: mass, linear and angular drag, a centre of mass in the object's space,
// gravity on or off, kinematic (moved by its transform only). Forces added during a fixed step (AddForce at the
// centre of mass, AddForceAtPosition anywhere, which also turns the body) act once, in the physics step that runs
// after every behaviour's FixedUpdate of that step; they are then cleared.
// The step (semi-implicit Euler over the fixed step): velocity += (force / mass + gravity) dt, then damped by
// 1 / (1 + drag dt); angular velocity += torque / inertia dt (inertia: a solid unit cube's, mass / 6 about each axis,
// unless set), damped by 1 / (1 + angularDrag dt); position += velocity dt; rotation turned by angular velocity dt
// about the centre of mass.
// GetPointVelocity is the velocity of a world point moving with the body.
// Physics::gravity (0, -9.81, 0) until set; the process reset puts it back.
// Threads: main thread only.
#pragma once
#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace Platform {

class Rigidbody : public Behaviour {
public:
    static constexpr const char* kSystemName = "Physics.Simulate";

    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    Vector3 velocity{};
    Vector3 angularVelocity{};
    // Moments of inertia about the principal axes; zero means the unit cube's, mass / 6 each.
    Vector3 inertiaTensor{};

    Vector3 centerOfMass() const { return m_centerOfMass; }
    void SetCenterOfMass(Vector3 local) { m_centerOfMass = local; }
    Vector3 worldCenterOfMass() const;

    void AddForce(Vector3 force);
    void AddForceAtPosition(Vector3 force, Vector3 position);
    Vector3 GetPointVelocity(Vector3 worldPoint) const;
    // The force and torque gathered for the coming step.
    Vector3 PendingForce() const { return m_force; }

    // One physics step of every enabled body (what the FixedUpdate system runs; tests may call it directly).
    static void Simulate(float deltaTime);

    void OnEnable() override;

private:
    void Step(float dt);

    Vector3 m_centerOfMass{};
    Vector3 m_force{};
    Vector3 m_torque{};
};

namespace Physics {
Vector3 gravity();
void SetGravity(Vector3 value);
} // namespace Physics

} // namespace Platform
