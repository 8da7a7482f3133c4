/*
 * Looks up a scene object by name and offers it a text message, component by component, until one
 * accepts.
 */
#include "platform/android/SceneMessage.h"

#include "platform/engine/SceneObject.h"
#include "platform/journal/Journal.h"

namespace Platform {

bool SceneMessage::Send(std::string_view objectName, const std::string& method, const std::string& text) {
    Journal::Record(kJournalFacility, std::string(objectName) + "." + method, {text});
    const auto object = SceneObject::Find(objectName);
    if (!object || !object->ActiveInHierarchy())
        return false;
    // A receiver that returns false does not end the search; the next component is asked.
    for (const auto& component : object->GetComponents<Component>())
        if (auto* receiver = dynamic_cast<ISceneMessageReceiver*>(component.get()))
            if (receiver->ReceiveSceneMessage(method, text))
                return true;
    return false;
}

} // namespace Platform
