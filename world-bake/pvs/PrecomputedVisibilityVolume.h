// world-bake/pvs/PrecomputedVisibilityVolume.h
//
// The scene components that mark out a visibility bake: the bake volume (the baked area's boxes), the cell-building
// configuration (where cells stand on geometry), override volumes (ids forced visible or hidden inside a box),
// the non-occluder marker (whose colliders the bake switches off and back), the bake tools' marker and the cell
// exporter that shows built cells. The box lists given to the bake leave out boxes with a zero or negative
// extent, so a flat area never yields cells. Each editor drawing hook sets the gizmo colour back to white.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Physics.h"
#include "world/pvs/CullingObject.h"
#include "world/pvs/PrecomputedVisibilityCellRunTime.h"

namespace PVS {

// The boxes of `areas` with a size above 0 on x, z and y, in order.
std::vector<Platform::Bounds> BoxesWithVolume(const std::vector<Platform::Bounds>& areas);

class PrecomputedVisibilityVolume : public Platform::Behaviour {
public:
    std::vector<Platform::Bounds> m_BakeAreas;
    std::function<void()> mOnDrawGizmosCall;
    bool m_DrawAreas = false;

    std::vector<Platform::Bounds> BakeAreas() const { return BoxesWithVolume(m_BakeAreas); }
    void OnDestroy() override { mOnDrawGizmosCall = nullptr; }
    // Editor drawing: each area solid and as a red wire box when m_DrawAreas, then the callback.
    void OnDrawGizmos() const;
};

class PVSBuildCellConfig : public Platform::Behaviour {
public:
    float m_CellSize = 2;
    float m_CellHeight = 2.2f;
    int m_BuildCellLayers = 0; // layer mask
    std::vector<Platform::Bounds> m_BuildCellAreas;

    std::vector<Platform::Bounds> BuildCellAreas() const { return BoxesWithVolume(m_BuildCellAreas); }
    void OnDrawGizmos() const;
};

class PrecomputedVisibilityOverrideVolume : public Platform::Behaviour {
public:
    CustomBounds m_Bounds;
    std::vector<std::int64_t> m_OverrideVisibleIds;
    std::vector<std::int64_t> m_OverrideInvisibleIds;
    Platform::Color m_AreaColor{0, 1, 1, 0.2f};

    void AddVisibilityId(std::int64_t id) { m_OverrideVisibleIds.push_back(id); }
    void AddInvisibilityId(std::int64_t id) { m_OverrideInvisibleIds.push_back(id); }
    void ClearVisibleIds() { m_OverrideVisibleIds.clear(); }
    void ClearInvisibleIds() { m_OverrideInvisibleIds.clear(); }
    void OnDrawGizmos() const;
};

class NonOccluderComponent : public Platform::Behaviour {
public:
    std::vector<bool> m_Status;
    std::vector<std::shared_ptr<Platform::Collider>> m_Colliders;

    // Remembers each collider's state (this object and its children, inactive ones included) and disables all.
    void DisableColliders();
    // Gives every remembered collider its state back; nothing when DisableColliders found none.
    void Revert();
};

class PrecomputedVisibilityBakeTools : public Platform::Behaviour {};

class PrecomputedVisibilityCellExporter : public Platform::Behaviour {
public:
    bool m_ShowBuildCells = true;
    std::vector<PrecomputedVisibilityCellRunTime> m_PrecomputedVisibilityCells;

    void ClearCells() { m_PrecomputedVisibilityCells.clear(); }
    // Each cell's box as a blue wire box when m_ShowBuildCells.
    void OnDrawGizmos() const;
};

} // namespace PVS
