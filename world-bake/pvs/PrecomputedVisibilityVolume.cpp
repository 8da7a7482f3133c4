// world-bake/pvs/PrecomputedVisibilityVolume.cpp
#include "world-bake/pvs/PrecomputedVisibilityVolume.h"

#include "platform/engine/SceneObject.h"
#include "platform/render/Gizmos.h"

namespace PVS {
namespace {

// Draws the bake's boxes in the editor and switches a marked object's colliders off and back on.
// The volume and the cell configuration share the area drawing below, which leaves the gizmo
// colour red, so their hooks set white afterwards. DisableColliders fills two parallel lists that
// Revert reads back by index, so it has to run first.
void DrawAreas(const std::vector<Platform::Bounds>& areas) {
    for (const auto& b : areas) {
        Platform::Gizmos::SetColor({0.2f, 0, 0, 0.2f});
        Platform::Gizmos::DrawCube(b.center, b.Size());
        Platform::Gizmos::SetColor({1, 0, 0, 1});
        Platform::Gizmos::DrawWireCube(b.center, b.Size());
    }
}

} // namespace

std::vector<Platform::Bounds> BoxesWithVolume(const std::vector<Platform::Bounds>& areas) {
    std::vector<Platform::Bounds> out;
    for (const auto& b : areas) {
        const auto size = b.Size();
        // A box of 10 x 0 x 10 fails on y and is dropped; a NaN extent fails as well, because the
        // comparison is then false.
        if (size.x > 0 && size.z > 0 && size.y > 0)
            out.push_back(b);
    }
    return out;
}

void NonOccluderComponent::DisableColliders() {
    // Emptied before the object check, so without an object a later Revert changes nothing.
    m_Colliders.clear();
    m_Status.clear();
    const auto object = GetSceneObject();
    if (!object)
        return;
    m_Colliders = object->GetComponentsInChildren<Platform::Collider>(true);
    for (const auto& c : m_Colliders) {
        // Read before the switch-off; in the other order each entry would be false and Revert
        // would leave the colliders disabled.
        m_Status.push_back(c->IsEnabled());
        c->SetEnabled(false);
    }
}

void NonOccluderComponent::Revert() {
    for (std::size_t i = 0; i < m_Colliders.size() && i < m_Status.size(); ++i)
        m_Colliders[i]->SetEnabled(m_Status[i]);
}

} // namespace PVS

namespace PVS {

void PrecomputedVisibilityVolume::OnDrawGizmos() const {
    if (m_DrawAreas)
        DrawAreas(m_BakeAreas);
    // Calling an empty std::function throws, and OnDestroy empties this one.
    if (mOnDrawGizmosCall)
        mOnDrawGizmosCall();
    Platform::Gizmos::SetColor(Platform::Color::White());
}

void PVSBuildCellConfig::OnDrawGizmos() const {
    DrawAreas(m_BuildCellAreas);
    Platform::Gizmos::SetColor(Platform::Color::White());
}

void PrecomputedVisibilityOverrideVolume::OnDrawGizmos() const {
    Platform::Gizmos::SetColor(m_AreaColor);
    Platform::Gizmos::DrawCube(m_Bounds.center, m_Bounds.size);
    Platform::Gizmos::SetColor(Platform::Color::White());
}

void PrecomputedVisibilityCellExporter::OnDrawGizmos() const {
    if (m_ShowBuildCells) {
        Platform::Gizmos::SetColor({0, 0, 1, 1});
        for (const auto& cell : m_PrecomputedVisibilityCells) {
            const auto& b = cell.Bounds();
            Platform::Gizmos::DrawWireCube({b.center.x, b.center.y, b.center.z}, {b.size.x, b.size.y, b.size.z});
        }
    }
    Platform::Gizmos::SetColor(Platform::Color::White());
}

} // namespace PVS
