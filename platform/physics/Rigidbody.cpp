/*
 * Steps the registered bodies once per fixed update. Enabling a body adds it to a process-wide
 * list and makes sure the physics system is in the player loop. Forces and torques gather in the
 * body until Simulate walks the list and Step integrates and clears them. The list holds weak
 * references, so it keeps no body alive, and it shares its state with gravity, so a process reset
 * replaces both.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/PlayerLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

constexpr float kRadiansToDegrees = 57.29577951308232f;

struct State {
    Vector3 gravity{0, -9.81f, 0};
    std::vector<std::weak_ptr<Rigidbody>> bodies;
};

State& TheState() {
    static State state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "Rigidbody", [] { TheState() = {}; });

Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The physics step runs as a system at the back of the fixed update, after the behaviours' FixedUpdate.
void EnsureSystem() {
    // Looked up in the loop on each enable rather than remembered in a flag, so a loop that has
    // lost the system gets it back.
    const auto names = PlayerLoop::SystemNames(PlayerLoopPhase::FixedUpdate);
    if (std::find(names.begin(), names.end(), Rigidbody::kSystemName) == names.end())
        PlayerLoop::InsertSystem(PlayerLoopPhase::FixedUpdate, Rigidbody::kSystemName,
                                 [] { Rigidbody::Simulate(Time::FixedDeltaTime()); });
}

} // namespace

Vector3 Physics::gravity() {
    return TheState().gravity;
}
void Physics::SetGravity(Vector3 value) {
    TheState().gravity = value;
}

Vector3 Rigidbody::worldCenterOfMass() const {
    const auto t = GetTransform();
    return t ? t->TransformPoint(m_centerOfMass) : m_centerOfMass;
}

void Rigidbody::AddForce(Vector3 force) {
    m_force += force;
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position) {
    m_force += force;
    // The lever arm is taken from the centre of mass at the time of the call, so moving the body
    // before the step does not change this torque.
    m_torque += Cross(position - worldCenterOfMass(), force);
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    return velocity + Cross(angularVelocity, worldPoint - worldCenterOfMass());
}

void Rigidbody::OnEnable() {
    auto& bodies = TheState().bodies;
    std::erase_if(bodies, [](const std::weak_ptr<Rigidbody>& b) { return b.expired(); });
    const auto self = std::static_pointer_cast<Rigidbody>(shared_from_this());
    // A body enabled again is still listed; a second entry would step it twice per update.
    if (std::none_of(bodies.begin(), bodies.end(), [&](const auto& b) { return b.lock() == self; }))
        bodies.push_back(self);
    EnsureSystem();
}

void Rigidbody::Simulate(float deltaTime) {
    auto& bodies = TheState().bodies;
    // Destroyed bodies that someone still holds are dropped too. Disabled ones stay listed and are
    // passed over below.
    std::erase_if(bodies, [](const std::weak_ptr<Rigidbody>& b) {
        const auto body = b.lock();
        return !body || body->IsDestroyed();
    });
    const auto walk = bodies; // a body made during the step first moves in the next one
    for (const auto& weak : walk)
        if (const auto body = weak.lock(); body && body->IsActiveAndEnabled())
            body->Step(deltaTime);
}

void Rigidbody::Step(float dt) {
    const auto t = GetTransform();
    if (!t || isKinematic || dt <= 0 || mass <= 0) {
        // Forces are discarded, not saved up, so a body that stops being kinematic does not
        // receive them all at once.
        m_force = m_torque = {};
        return;
    }
    const Vector3 g = useGravity ? Physics::gravity() : Vector3{};
    velocity += (m_force * (1 / mass) + g) * dt;
    // Dividing instead of subtracting means positive drag, however large, slows the body without
    // reversing it: drag 1 over 0.5 s scales by 1 / 1.5.
    velocity = velocity * (1 / (1 + drag * dt));
    const float cube = mass / 6;
    // The fallback is per axis: mass 3 with a tensor of {2, 0, 0} gives {2, 0.5, 0.5}.
    const Vector3 inertia{inertiaTensor.x > 0 ? inertiaTensor.x : cube, inertiaTensor.y > 0 ? inertiaTensor.y : cube,
                          inertiaTensor.z > 0 ? inertiaTensor.z : cube};
    angularVelocity += Vector3{m_torque.x / inertia.x, m_torque.y / inertia.y, m_torque.z / inertia.z} * dt;
    angularVelocity = angularVelocity * (1 / (1 + angularDrag * dt));
    m_force = m_torque = {};

    t->SetPosition(t->GetPosition() + velocity * dt);
    const float speed = angularVelocity.Magnitude();
    if (speed > 0) {
        // Turned about the centre of mass, which therefore stays where the translation put it.
        const Vector3 centre = worldCenterOfMass();
        t->SetRotation(Quaternion::AngleAxis(speed * dt * kRadiansToDegrees, angularVelocity) * t->GetRotation());
        // SetRotation pivots on the object's position, which swings the centre of mass away, so
        // the object is shifted back by that much. With the object at the origin and its centre at
        // {0, 1, 0}, a quarter turn about z takes the centre to {-1, 0, 0}, and the shift is {1,
        // 1, 0}.
        t->SetPosition(t->GetPosition() + (centre - worldCenterOfMass()));
    }
}

} // namespace Platform
