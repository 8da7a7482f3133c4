#include "platform/engine/Physics.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/detail/EngineState.h"

namespace Platform::Physics {
namespace {

template <class F> void Deliver(SceneObject& object, F&& notice) {
    auto components = object.GetAllComponents(); // a receiver may add or remove components
    for (auto& c : components) {
        auto behaviour = std::dynamic_pointer_cast<Behaviour>(c);
        auto receiver = std::dynamic_pointer_cast<PhysicsReceiver>(c);
        if (behaviour && receiver && behaviour->IsActiveAndEnabled())
            detail::Guarded([&] { notice(*receiver); });
    }
}

} // namespace

void SendTrigger2D(SceneObject& object, ContactPhase phase, const std::shared_ptr<Collider2D>& other) {
    Deliver(object, [&](PhysicsReceiver& r) {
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
