/*
 * Combines the culling reasons of one item and switches its renderers off or on to match.
 * SetVisible and Reset change the bits and pass the outcome to Apply, which goes over the
 * renderers gathered by CacheRendersForCulling.
 */
#include "world/pvs/VisibilityItemComponent.h"

#include "platform/engine/SceneObject.h"
#include "world/pvs/PVSMgr.h"
#include "world/pvs/PrecomputedVisibilitySceneAsync.h"

namespace PVS {

void VisibilityItemComponent::CacheRendersForCulling() {
    auto owner = GetSceneObject();
    m_CullingRenders = owner ? owner->GetComponentsInChildren<Platform::Renderer>(true)
                             : std::vector<std::shared_ptr<Platform::Renderer>>{};
}

void VisibilityItemComponent::Apply(bool off) {
    for (const auto& r : m_CullingRenders) {
        if (!r || r->IsDestroyed()) {
            // A renderer went away under the item: take the object's renderers as they are now.
            CacheRendersForCulling();
            for (const auto& fresh : m_CullingRenders)
                fresh->SetRenderingOff(Platform::RenderingOffReason::Visibility, off);
            // CacheRendersForCulling has replaced the vector the outer loop iterates, so going on
            // would use invalid iterators.
            return;
        }
        r->SetRenderingOff(Platform::RenderingOffReason::Visibility, off);
    }
}

void VisibilityItemComponent::SetVisible(bool visible, CullingFlags flags) {
    const std::uint32_t old = m_CullingFlag;
    const auto bits = static_cast<std::uint32_t>(flags);
    m_CullingFlag = visible ? old & ~bits : old | bits;
    // Starting from PVS alone (1), hiding for HLOD gives 3 and clearing PVS then gives 2, both
    // without touching a renderer; clearing HLOD reaches 0 and calls Apply(false).
    if ((old == 0) == (m_CullingFlag == 0))
        return;
    Apply(m_CullingFlag != 0);
}

void VisibilityItemComponent::Reset() {
    m_CullingFlag = 0;
    // Applied even if the flag was already 0, unlike in SetVisible.
    Apply(false);
}

void VisibilityItemComponent::OnRegistered() {
    auto* mgr = PVSMgr::Instance();
    if (!mgr || m_ManifestId < 0)
        return;
    auto* scene = mgr->VisibilityScene();
    if (!scene)
        return;
    if (const auto* cell = scene->CurrentCell(); cell && !cell->IsVisible(static_cast<std::int32_t>(m_ManifestId)))
        SetVisible(false, CullingFlags::PVS);
}

} // namespace PVS
