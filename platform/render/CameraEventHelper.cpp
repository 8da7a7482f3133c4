/*
 * Keeps callbacks keyed by owner pointer on a camera's object and runs them when the component is
 * disabled. Setting and removing both search the list by that pointer, so an owner has at most one
 * entry.
 */
#include "platform/render/CameraEventHelper.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"

namespace Platform {

std::shared_ptr<CameraEventHelper> CameraEventHelper::FindOrAdd(const Camera& camera) {
    auto object = camera.GetSceneObject();
    if (!object)
        return nullptr;
    if (auto helper = object->GetComponent<CameraEventHelper>())
        return helper;
    auto helper = object->AddComponent<CameraEventHelper>();
    helper->SetHideFlags(static_cast<HideFlags>(kHideFlags));
    return helper;
}

void CameraEventHelper::SetOnCameraDisable(const void* owner, Callback callback) {
    for (auto& [key, fn] : m_callbacks)
        if (key == owner) {
            fn = std::move(callback);
            return;
        }
    m_callbacks.emplace_back(owner, std::move(callback));
}

void CameraEventHelper::RemoveOnCameraDisable(const void* owner) {
    std::erase_if(m_callbacks, [owner](const auto& entry) { return entry.first == owner; });
}

void CameraEventHelper::OnDisable() {
    auto camera = GetComponent<Camera>();
    // A callback may remove itself (its feature disposing): walk a copy.
    auto callbacks = m_callbacks;
    // Callbacks run in the order their owners were first set, since replacing one keeps its place.
    // One removed by an earlier callback during this walk is still called from the copy.
    for (const auto& entry : callbacks)
        if (entry.second)
            entry.second(camera);
}

} // namespace Platform
