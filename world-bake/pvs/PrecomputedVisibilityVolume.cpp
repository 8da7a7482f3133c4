// world-bake/pvs/PrecomputedVisibilityVolume.cpp
#include "world-bake/pvs/PrecomputedVisibilityVolume.h"

#include "platform/engine/SceneObject.h"

namespace PVS {

std::vector<Platform::Bounds> BoxesWithVolume(const std::vector<Platform::Bounds>& areas) {
    std::vector<Platform::Bounds> out;
    for (const auto& b : areas) {
        const auto size = b.Size();
        if (size.x > 0 && size.z > 0 && size.y > 0)
            out.push_back(b);
    }
    return out;
}

void NonOccluderComponent::DisableColliders() {
    m_Colliders.clear();
    m_Status.clear();
    const auto object = GetSceneObject();
    if (!object)
        return;
    m_Colliders = object->GetComponentsInChildren<Platform::Collider>(true);
    for (const auto& c : m_Colliders) {
        m_Status.push_back(c->IsEnabled());
        c->SetEnabled(false);
    }
}

void NonOccluderComponent::Revert() {
    for (std::size_t i = 0; i < m_Colliders.size() && i < m_Status.size(); ++i)
        m_Colliders[i]->SetEnabled(m_Status[i]);
}

} // namespace PVS
