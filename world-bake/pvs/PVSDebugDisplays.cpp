// world-bake/pvs/PVSDebugDisplays.cpp
#include "world-bake/pvs/PVSDebugDisplays.h"

#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsQuery.h"
#include "platform/render/Gizmos.h"
#include "platform/render/Graphics.h"
#include "platform/ui/imgui/GUI.h"
#include "world/pvs/PVSAssetLoader.h"

namespace PVS {
namespace {

// Puts PVS switches and state on screen, draws cells, bounds and load radius as gizmos, and tracks
// the cell under a debug position. In the components with a GUI, Awake registers a pass that calls
// back into the component, and OnDestroy removes it. PVSMgrDebug and PVSDebugSingle share
// DrawSwitches and HandleKeys: Update flips m_ShowDebug from the keys, and the GUI pass reads it.
// They differ in where the manager comes from, a lookup on the own object or a configured pointer,
// while PVSDebug works on the BaseAgent singleton. The gizmo colour is state shared by the drawing
// hooks, so each sets it before drawing.
constexpr Platform::Color kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1};

const char* OnOff(bool on) {
    return on ? "ON" : "OFF";
}

Platform::Rect LayoutRect() {
    // Half the screen width less half the button width centres the button: a width of 1920 gives x
    // = 960 - 140 = 820. DrawSwitches replaces the y of 20 with its own start.
    return {static_cast<float>(Platform::Screen::Width()) / 2 - LABEL_WIDTH / 2.0f, 20, LABEL_WIDTH, LABEL_HEIGHT};
}

// A button whose text shows a switch's state in green or red.
bool StateButton(const Platform::Rect& rect, const std::string& text, bool on) {
    Platform::GUIStyle style = Platform::GUI::Skin().button;
    // Both the normal and the active state are coloured, so the text keeps its colour while the
    // button is held down.
    style.normal.textColor = style.active.textColor = on ? kGreen : kRed;
    return Platform::GUI::Button(rect, text, style);
}

// The controls both displays share: the PVS switch (labelled `pvsPrefix` + state) and, with a main camera, the
// switch of its occlusion culling, from `y` down.
void DrawSwitches(PVSMgr* mgr, const std::string& pvsPrefix, float y) {
    Platform::Rect rect = LayoutRect();
    rect.y = y;
    if (mgr) {
        // The text is built from the state before the click, so a switch made here shows in the
        // next pass.
        if (StateButton(rect, pvsPrefix + OnOff(mgr->IsEnabled()), mgr->IsEnabled()))
            mgr->SetEnable(!mgr->IsEnabled());
        // The step down belongs to the manager's button: from y 80 the camera's button lands at
        // 122, but without a manager it takes 80 itself.
        rect.y += kButtonSpacing;
    }
    if (const auto camera = Platform::Camera::Main()) {
        const bool on = camera->UseOcclusionCulling();
        if (StateButton(rect, std::string(kOcclusionCullingLabel) + OnOff(on), on))
            camera->SetUseOcclusionCulling(!on);
    }
}

// Y: the display; O: PVS culling; U: the main camera's occlusion culling. Keys count on release, in play mode.
void HandleKeys(bool& show, PVSMgr* mgr) {
    if (!Platform::Application::IsPlaying())
        return;
    // Only Y concerns the display itself; O and U below work even while it is hidden.
    if (Platform::Input::GetKeyUp(Platform::KeyCode::Y))
        show = !show;
    if (Platform::Input::GetKeyUp(Platform::KeyCode::O) && mgr)
        mgr->SetEnable(!mgr->IsEnabled());
    if (Platform::Input::GetKeyUp(Platform::KeyCode::U))
        if (const auto camera = Platform::Camera::Main())
            camera->SetUseOcclusionCulling(!camera->UseOcclusionCulling());
}

// A display's GUI pass, registered once (`id` 0 until then) and removed when the display goes.
void AddGuiOnce(Platform::Behaviour& owner, int& id, std::function<void()> onGui) {
    // The owner must already be held by a shared_ptr, because shared_from_this throws otherwise.
    // The callers' lambdas capture a raw `this`, which is why each OnDestroy has to call
    // RemoveGui.
    if (id == 0)
        id = Platform::GUI::AddCallback(std::static_pointer_cast<Platform::Behaviour>(owner.shared_from_this()),
                                        std::move(onGui));
}
void RemoveGui(int& id) {
    if (id != 0)
        Platform::GUI::RemoveCallback(id);
    // Zero marks the pass as unregistered again, so a second removal does nothing and AddGuiOnce
    // can register anew.
    id = 0;
}

void WireBox(Platform::Vector3 lo, Platform::Vector3 hi) {
    // Corners become centre and size: (0,0,0) and (2,4,6) give centre (1,2,3) and size (2,4,6).
    Platform::Gizmos::DrawWireCube((lo + hi) * 0.5f, hi - lo);
}

} // namespace

// Looks the manager up afresh on each call and returns a non-owning pointer, null without an
// object or manager. Callers use it at once and do not store it; DrawSwitches and HandleKeys
// accept null.
PVSMgr* PVSMgrDebug::Manager() const {
    const auto object = GetSceneObject();
    const auto mgr = object ? object->GetComponent<PVSMgr>() : nullptr;
    return mgr.get();
}

void PVSMgrDebug::AwakeDebug() {
    AddGuiOnce(*this, m_GuiId, [this] { GUIDebug(); });
}

void PVSMgrDebug::OnDestroy() {
    RemoveGui(m_GuiId);
}

void PVSMgrDebug::GUIDebug() {
    if (m_ShowDebug)
        DrawSwitches(Manager(), "PVS_", kFirstButtonY);
}

void PVSMgrDebug::UpdateDebug() {
    HandleKeys(m_ShowDebug, Manager());
}

void PVSMgrDebug::OnDrawGizmos() {
    const auto object = GetSceneObject();
    const auto loader = object ? object->GetComponent<PVSAssetLoader>() : nullptr;
    PVSMgr* mgr = Manager();
    // The sphere needs both components, the manager for its centre and the loader for its radius;
    // the callback below runs either way.
    if (loader && mgr) {
        Platform::Gizmos::SetColor(sphereColor);
        const Float3 p = mgr->PlayerPos();
        Platform::Gizmos::DrawSphere({p.x, p.y, p.z}, loader->m_LoadRadius);
    }
    if (OnDrawGizmosCallBack)
        OnDrawGizmosCallBack();
    // Comes after the callback, so a colour set in there does not carry over into later gizmos.
    Platform::Gizmos::SetColor(Platform::Color::White());
}

void PVSDebugSingle::Awake() {
    // Taken once here, whereas DrawSwitches computes its rectangle on each pass, so a later change
    // of screen width moves the buttons but not m_Rect.
    m_Rect = LayoutRect();
    AddGuiOnce(*this, m_GuiId, [this] { OnGUI(); });
}

void PVSDebugSingle::OnDestroy() {
    RemoveGui(m_GuiId);
}

void PVSDebugSingle::Update() {
    HandleKeys(m_ShowDebug, m_PVSMgr.get());
}

void PVSDebugSingle::OnGUI() {
    if (m_ShowDebug)
        DrawSwitches(m_PVSMgr.get(), "PVS_： ", kFirstButtonY);
}

namespace {

using BaseAgent = PrecomputedVisibilityAgent<PrecomputedVisibilityCellRunTime>;

// Every decoded cell of a scene as a wire box in `color`, its current cell solid.
void DrawSceneCells(const BaseAgent::Scene* scene, Platform::Color color) {
    if (!scene)
        return;
    Platform::Gizmos::SetColor(color);
    // A null column fails the inner loop's condition at once and is skipped.
    for (const auto& column : scene->AllCells())
        for (std::int32_t i = 0; column && i < column->Count(); ++i) {
            const CellBounds& b = column->At(i)->Bounds();
            Platform::Gizmos::DrawWireCube({b.center.x, b.center.y, b.center.z}, {b.size.x, b.size.y, b.size.z});
        }
    // Drawn in the same colour as the wire boxes, and left out when the scene has no current cell.
    if (const auto* cell = scene->CurrentCell()) {
        const CellBounds& b = cell->Bounds();
        Platform::Gizmos::DrawCube({b.center.x, b.center.y, b.center.z}, {b.size.x, b.size.y, b.size.z});
    }
}

} // namespace

void PVSDebug::Awake() {
    AddGuiOnce(*this, m_GuiId, [this] { OnGUI(); });
}

void PVSDebug::OnDestroy() {
    RemoveGui(m_GuiId);
}

void PVSDebug::OnGUI() {
    if (!Platform::Application::IsPlaying())
        return;
    auto& agent = BaseAgent::Instance();
    Platform::Rect rect{10, 10, kButtonWidth, LABEL_HEIGHT};
    if (Platform::GUI::Button(rect, agent.Enabled() ? "Disable PVS" : "Enable PVS"))
        agent.SetEnable(!agent.Enabled());
    rect.y += kButtonSpacing;
    // Read after the toggle above, so the rest of this pass works with the scene as SetEnable left
    // it.
    auto* scene = agent.ActiveScene();
    if (Platform::GUI::Button(rect, "Refresh Culled List")) {
        // Cleared before the scene is tested, so a refresh without an active scene leaves an empty
        // list rather than old ids.
        CulledList.clear();
        if (scene)
            scene->GetCulledList(CulledList);
    }
    if (!scene)
        return;
    Platform::GUIStyle style = Platform::GUI::Skin().label;
    style.normal.textColor = kRed;
    // The buttons sit at y 10 and 52, so this label starts at 94 and the next one at 116.
    rect = {10, rect.y + kButtonSpacing, LABEL_WIDTH, 20};
    // The numbers are printed in the order x, z, y.
    Platform::GUI::Label(rect,
                         "Cell Position  : " + std::to_string(scene->XPos()) + "," + std::to_string(scene->ZPos()) +
                             ", " + std::to_string(scene->YPos()),
                         style);
    rect.y += 22;
    // BlockID packs two numbers, one above bit 16 and one in the low 16 bits: 196613 (0x00030005)
    // prints as 3,5.
    Platform::GUI::Label(rect,
                         "Block Position : " + std::to_string(scene->BlockID >> 16) + "," +
                             std::to_string(scene->BlockID & 0xFFFF),
                         style);
}

void PVSDebug::OnDrawGizmos() const {
    if (!Platform::Application::IsPlaying())
        return;
    auto& agent = BaseAgent::Instance();
    // DrawSceneCells ignores a null scene, so neither needs a test here. The last scene is drawn
    // second.
    DrawSceneCells(agent.ActiveScene(), {0, 0, 1, 1});
    DrawSceneCells(agent.LastScene(), kRed);
    Platform::Gizmos::SetColor(Platform::Color::White());
}

// Copies the elements, so the display keeps its own list until the next call or OnDisable empties
// it.
void CullingObjectDisplay::SetCullingObjects(const std::vector<CullingObject>* list) {
    m_CullingObjects.clear();
    if (list)
        m_CullingObjects = *list;
}

void CullingObjectDisplay::DrawMeshRender(const CullingObject& obj,
                                          const std::shared_ptr<Platform::Camera>& camera) const {
    if (!(obj.IsOccluder() ? m_DrawOccluder : m_DrawOccludee))
        return;
    const auto& material = obj.IsOccluder() ? mOccluderMat : mOccludeeMat;
    for (const auto& renderer : obj.RendersIncluded()) {
        // Null is passed down the chain, so a missing renderer, object, filter or mesh ends in the
        // single test below and skips this renderer alone.
        const auto object = renderer ? renderer->GetSceneObject() : nullptr;
        const auto filter = object ? object->GetComponent<Platform::MeshFilter>() : nullptr;
        const auto mesh = filter ? filter->GetSharedMesh() : nullptr;
        if (!mesh)
            continue;
        const Platform::Matrix4x4 matrix = Platform::Physics::LocalToWorld(*renderer);
        for (int s = 0; s < mesh->SubMeshCount(); ++s)
            Platform::Graphics::DrawMesh(mesh, matrix, material, 0, camera, s, nullptr, true, true, true);
    }
}

void CullingObjectDisplay::OnDrawGizmosSelected() const {
    if (!m_DrawBounds)
        return;
    for (const auto& obj : m_CullingObjects) {
        // Bounds need two switches, m_DrawBounds and the one of the object's kind, which
        // DrawMeshRender tests as well.
        if (obj.IsOccluder() ? !m_DrawOccluder : !m_DrawOccludee)
            continue;
        Platform::Gizmos::SetColor(obj.IsOccluder() ? kRed : kGreen);
        WireBox(obj.CombinedBounds().Min, obj.CombinedBounds().Max);
    }
    Platform::Gizmos::SetColor(Platform::Color::White());
}

// On each axis the centre distance is compared with the sum of the half sizes, and one axis with a
// gap is enough to separate the boxes. Centres at 0 and 3 with extents 1 and 2 give 3 - 3 = 0,
// which counts as touching; a centre at 3.5 gives 0.5 and ends the test with false.
bool CheckIntersection::CheckAABBIntersection(const Platform::Bounds& b0, const Platform::Bounds& b1) {
    return std::fabs(b0.center.x - b1.center.x) - (b0.extents.x + b1.extents.x) <= 0 &&
           std::fabs(b0.center.y - b1.center.y) - (b0.extents.y + b1.extents.y) <= 0 &&
           std::fabs(b0.center.z - b1.center.z) - (b0.extents.z + b1.extents.z) <= 0;
}

void CheckIntersection::OnDrawGizmos() const {
    if (!aabb0 || !aabb1)
        return;
    const Platform::Bounds b0 = aabb0->GetBounds(), b1 = aabb1->GetBounds();
    Platform::Gizmos::SetColor(CheckAABBIntersection(b0, b1) ? kRed : kGreen);
    Platform::Gizmos::DrawWireCube(b0.center, b0.Size());
    Platform::Gizmos::DrawWireCube(b1.center, b1.Size());
    Platform::Gizmos::SetColor(Platform::Color::White());
}

// Scans the cells in vector order on each update. When no cell holds the position, the previous
// debug cell and index stay.
void PVSBakerDisplay::Update() {
    if (!m_PrecomputedVisibilityCells || !m_DebugPos)
        return;
    const Platform::Vector3 p = m_DebugPos->GetPosition();
    auto& cells = *m_PrecomputedVisibilityCells;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i].Bounds().Contains({p.x, p.y, p.z})) {
            // Points into the vector's own storage, so it is valid only until the vector is
            // resized or replaced.
            m_DebugCell = &cells[i];
            m_DebugCellIndex = static_cast<std::int32_t>(i);
            return;
        }
}

} // namespace PVS
