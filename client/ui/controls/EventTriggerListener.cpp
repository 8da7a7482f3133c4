/*
 * Looks up, adds or destroys the listener component on a scene object, so callers need not track
 * whether one is attached.
 */
#include "client/ui/controls/EventTriggerListener.h"

#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"

namespace Vorex::Client::UI {

std::shared_ptr<EventTriggerListener>
EventTriggerListener::Get(const std::shared_ptr<Platform::SceneObject>& gameObject) {
    // A missing or destroyed object yields null, so check the result before assigning callbacks.
    if (!Platform::IsAlive(gameObject))
        return nullptr;
    // Reusing the attached listener keeps callbacks assigned through earlier calls.
    if (auto listener = gameObject->GetComponent<EventTriggerListener>())
        return listener;
    return gameObject->AddComponent<EventTriggerListener>();
}

void EventTriggerListener::RemoveListener(const std::shared_ptr<Platform::SceneObject>& gameObject) {
    if (!Platform::IsAlive(gameObject))
        return;
    if (auto listener = gameObject->GetComponent<EventTriggerListener>())
        Platform::Object::Destroy(listener);
}

} // namespace Vorex::Client::UI
