/*
 * Answers a component's questions about its owner through a weak link, with a fallback when the
 * owner is gone, and copies components through the stored cloner.
 */
#include "platform/engine/Component.h"

#include "platform/engine/SceneObject.h"

namespace Platform {

Component::Component(const Component& other) : Object(other), m_cloner(other.m_cloner) {}

std::shared_ptr<Transform> Component::GetTransform() const {
    auto owner = GetSceneObject();
    return owner ? owner->GetTransform() : nullptr;
}

const std::string& Component::GetTag() const {
    // Static because GetTag returns a reference, which must outlive the call.
    static const std::string untagged = SceneObject::kUntagged;
    auto owner = GetSceneObject();
    return owner ? owner->GetTag() : untagged;
}

bool Component::CompareTag(std::string_view tag) const {
    return GetTag() == tag;
}

std::shared_ptr<Component> Component::Clone() const {
    return m_cloner ? m_cloner(*this) : nullptr;
}

} // namespace Platform
