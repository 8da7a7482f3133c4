// world-bake/pvs/PVSDebugDisplays.h
//
// Debug displays beside the PVS runtime and the bake's drawing aids:
//   PVSMgrDebug — the manager's debug members, as a component on the manager's object: keys (on release, in play
//     mode) Y shows or hides the display, O switches PVS culling, U the main camera's built-in occlusion culling;
//     while shown, a button that switches PVS (green while on, red while off) and, with a main camera, one that
//     switches its occlusion culling. Its gizmo shows the asset loader's load radius around the player.
//   PVSDebugSingle — the same controls for a configured manager, laid out from y 50.
//   PVSDebug — the per-block agent (base cell class), in play mode: a button that disables or enables it, one that
//     refreshes CulledList from the active scene, the active scene's column, cell and block in red; its gizmos
//     show the decoded cells of the active scene in blue and of the last scene in red, each current cell solid.
//   CullingObjectDisplay, CheckIntersection, PVSBakerDisplay, DrawGizmosMono, CameraFollow — the bake's aids.
// Buttons are 280 x 40, centred, 42 apart. Every gizmo hook sets the drawing colour back to white.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "world-bake/bvh/BvhRecords.h"
#include "world-bake/pvs/PrecomputedVisibilitySettings.h"
#include "world/pvs/CullingObject.h"
#include "world/pvs/PVSMgr.h"
#include "world/pvs/PrecomputedVisibilityAgent.h"
#include "world/pvs/PrecomputedVisibilityCellRunTime.h"

namespace PVS {

inline constexpr int LABEL_WIDTH = 280;
inline constexpr int LABEL_HEIGHT = 40;
inline constexpr float kButtonSpacing = 42;
inline constexpr const char* kOcclusionCullingLabel = "OcclusionCulling_";

class PVSMgrDebug : public Platform::Behaviour {
public:
    static constexpr float kFirstButtonY = 80;
    bool m_ShowDebug = false;
    Platform::Color sphereColor{1, 0, 0, 0.3f};
    std::function<void()> OnDrawGizmosCallBack;

    void Awake() override { AwakeDebug(); }
    void Update() override { UpdateDebug(); }
    void OnDestroy() override;

    // Registers the GUI pass.
    void AwakeDebug();
    void GUIDebug();
    void UpdateDebug();
    void OnDrawGizmos();

private:
    PVSMgr* Manager() const;
    int m_GuiId = 0;
};

class PVSDebugSingle : public Platform::Behaviour {
public:
    static constexpr float kFirstButtonY = 50;
    Platform::Rect m_Rect;
    bool m_ShowDebug = false;
    std::shared_ptr<PVSMgr> m_PVSMgr;
    bool m_ChecResult = false;
    std::int32_t m_DebugVisibilityID = -1;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnGUI();
    // Moves the layout rectangle down by one button.
    void DrawCheckVisibilityBtn() { m_Rect.y += kButtonSpacing; }
    void DrawDebugUI() {}

private:
    int m_GuiId = 0;
};

class PVSDebug : public Platform::Behaviour {
public:
    static constexpr float kButtonWidth = 180;
    bool ShowCell = false;
    std::vector<std::int64_t> CulledList;

    void Awake() override;
    void OnDestroy() override;
    void OnGUI();
    void OnDrawGizmos() const;

private:
    int m_GuiId = 0;
};

class CullingObjectDisplay : public Platform::Behaviour {
public:
    bool m_DrawBounds = false;
    bool m_DrawOccluder = false;
    bool m_DrawOccludee = false;
    std::shared_ptr<Platform::Material> mOccluderMat;
    std::shared_ptr<Platform::Material> mOccludeeMat;
    std::vector<CullingObject> m_CullingObjects;

    // Replaces the list's contents; a missing list adds nothing.
    void SetCullingObjects(const std::vector<CullingObject>* list);
    // The renderers' meshes of an object of the drawn kind, sub-mesh by sub-mesh, in its material, layer 0.
    void DrawMeshRender(const CullingObject& obj, const std::shared_ptr<Platform::Camera>& camera) const;
    void DrawTerrain(const CullingObject& /*obj*/, const std::shared_ptr<Platform::Camera>& /*camera*/) const {}
    void OnDisable() override { m_CullingObjects.clear(); }
    void OnDrawGizmosSelected() const;
};

class CheckIntersection : public Platform::Behaviour {
public:
    std::shared_ptr<Platform::MeshRenderer> aabb0;
    std::shared_ptr<Platform::MeshRenderer> aabb1;

    // True when the boxes overlap or touch on every axis.
    static bool CheckAABBIntersection(const Platform::Bounds& bounds0, const Platform::Bounds& bounds1);
    void OnDrawGizmos() const;
};

class PVSBakerDisplay : public Platform::Behaviour {
public:
    std::shared_ptr<PrecomputedVisibilitySettings> m_Settings;
    std::shared_ptr<Platform::Transform> m_DebugPos;
    std::shared_ptr<Platform::Behaviour> m_DebugObj;
    float m_DebugRange = 12.5f;
    std::int32_t m_DebugCellIndex = 0;
    std::int32_t m_RayCount = 0;
    std::vector<CustomRay> m_DebugRays;
    const PrecomputedVisibilityCellRunTime* m_DebugCell = nullptr;
    std::shared_ptr<std::vector<PrecomputedVisibilityCellRunTime>> m_PrecomputedVisibilityCells;

    // The first cell whose box holds the debug position becomes the debug cell.
    void Update() override;
};

class DrawGizmosMono : public Platform::Behaviour {
public:
    std::function<void()> mOnDrawGizmosDelegate;
    void OnDrawGizmos() const {
        if (mOnDrawGizmosDelegate)
            mOnDrawGizmosDelegate();
    }
};

class CameraFollow : public Platform::Behaviour {
public:
    bool FollowSceneCamera = true;
    void OnRenderObject() {}
};

} // namespace PVS
