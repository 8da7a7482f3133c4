// platform/engine/Physics.h
//
// Trigger and collision notices of the 2D and 3D physics, as behaviours receive them. There is no physics
// simulation headless: a test (or a later physics facility) raises a notice for an object with the Send
// functions, and every live, active and enabled behaviour of that object that implements the receiver
// interface gets it, in component order.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Behaviour.h"

namespace Platform {

class SceneObject;

// A collider as the notices name it; the shapes that ray casts test are in platform/physics. A disabled
// collider is left out of every query.
class Collider : public Component {
public:
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
    bool m_enabled = true;
};
// A box collider: its centre and size in the object's local space, and whether it only reports triggers.
// Its world bounds are the axis-aligned box around the transformed corners; ClosestPoint answers the point of the
// box nearest a world point (the point itself inside), for an object without rotation as the voxel helpers use it.
class BoxCollider : public Collider {
public:
    Vector3 center{};
    Vector3 size{1, 1, 1};
    bool isTrigger = false;

    Bounds WorldBounds() const;
    Vector3 ClosestPoint(Vector3 world) const;
};
class Collider2D : public Component {};

// What a 2D contact reports: the other collider and the other object.
struct Collision2D {
    std::shared_ptr<Collider2D> collider;
    std::shared_ptr<Collider2D> otherCollider;
};

class PhysicsReceiver {
public:
    virtual ~PhysicsReceiver() = default;
    virtual void OnTriggerEnter2D(const std::shared_ptr<Collider2D>& /*other*/) {}
    virtual void OnTriggerExit2D(const std::shared_ptr<Collider2D>& /*other*/) {}
    virtual void OnTriggerStay2D(const std::shared_ptr<Collider2D>& /*other*/) {}
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionStay2D(const Collision2D& /*collision*/) {}
    virtual void OnTriggerEnter(const std::shared_ptr<Collider>& /*other*/) {}
    virtual void OnTriggerExit(const std::shared_ptr<Collider>& /*other*/) {}
    virtual void OnTriggerStay(const std::shared_ptr<Collider>& /*other*/) {}
};

enum class ContactPhase { Enter, Stay, Exit };

namespace Physics {
void SendTrigger2D(SceneObject& object, ContactPhase phase, const std::shared_ptr<Collider2D>& other);
void SendCollision2D(SceneObject& object, ContactPhase phase, const Collision2D& collision);
void SendTrigger(SceneObject& object, ContactPhase phase, const std::shared_ptr<Collider>& other);
} // namespace Physics

} // namespace Platform
