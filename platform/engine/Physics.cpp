/*
 * Answers box queries from a world-aligned box and hands contact notices to an object's
 * behaviours. The three Send functions differ only in the receiver method they choose; Deliver
 * decides who gets the notice.
 */
#include "platform/engine/Physics.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/detail/EngineState.h"

namespace Platform {

Bounds BoxCollider::WorldBounds() const {
    const auto t = GetTransform();
    const Vector3 h = size * 0.5f;
    // Starts as an empty box at the transformed centre, a point inside the result, so the world
    // origin is not drawn in by mistake.
    Bounds b{t->TransformPoint(center), {0, 0, 0}};
    // Each bit of i picks the side on one axis: i = 5 has bits 0 and 2 set and gives the corner
    // +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        b.Encapsulate(t->TransformPoint(
            {center.x + (i & 1 ? h.x : -h.x), center.y + (i & 2 ? h.y : -h.y), center.z + (i & 4 ? h.z : -h.z)}));
    return b;
}

Vector3 BoxCollider::ClosestPoint(Vector3 world) const {
    const Bounds b = WorldBounds();
    const Vector3 lo = b.Min(), hi = b.Max();
    return {std::clamp(world.x, lo.x, hi.x), std::clamp(world.y, lo.y, hi.y), std::clamp(world.z, lo.z, hi.z)};
}

} // namespace Platform

namespace Platform::Physics {
namespace {

template <class F> void Deliver(SceneObject& object, F&& notice) {
    auto components = object.GetAllComponents(); // a receiver may add or remove components
    for (auto& c : components) {
        auto behaviour = std::dynamic_pointer_cast<Behaviour>(c);
        // Component does not derive from PhysicsReceiver, so only a runtime cast can find the
        // interface on a component that also implements it.
        auto receiver = std::dynamic_pointer_cast<PhysicsReceiver>(c);
        // Checked just before each notice, so a behaviour that an earlier receiver disabled is
        // passed over.
        if (behaviour && receiver && behaviour->IsActiveAndEnabled())
            detail::Guarded([&] { notice(*receiver); });
    }
}

} // namespace

void SendTrigger2D(SceneObject& object, ContactPhase phase, const std::shared_ptr<Collider2D>& other) {
    Deliver(object, [&](PhysicsReceiver& r) {
        // A phase that is neither Enter nor Stay is delivered as Exit.
        phase == ContactPhase::Enter  ? r.OnTriggerEnter2D(other)
        : phase == ContactPhase::Stay ? r.OnTriggerStay2D(other)
                                      : r.OnTriggerExit2D(other);
    });
}

void SendCollision2D(SceneObject& object, ContactPhase phase, const Collision2D& collision) {
    Deliver(object, [&](PhysicsReceiver& r) {
        phase == ContactPhase::Enter  ? r.OnCollisionEnter2D(collision)
        : phase == ContactPhase::Stay ? r.OnCollisionStay2D(collision)
                                      : r.OnCollisionExit2D(collision);
    });
}

void SendTrigger(SceneObject& object, ContactPhase phase, const std::shared_ptr<Collider>& other) {
    Deliver(object, [&](PhysicsReceiver& r) {
        phase == ContactPhase::Enter  ? r.OnTriggerEnter(other)
        : phase == ContactPhase::Stay ? r.OnTriggerStay(other)
                                      : r.OnTriggerExit(other);
    });
}

} // namespace Platform::Physics
