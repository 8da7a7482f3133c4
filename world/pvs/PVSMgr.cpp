/*
 * Drives visibility culling from the engine's callbacks. Start requests the base file, and its
 * completion builds the scene and turns culling on. From then on Update feeds the camera position
 * to the scene and passes the resulting show and hide lists to the item manager, while FixedUpdate
 * moves block streaming with the player position. m_LastHideItems mirrors what the scene currently
 * culls, so that switching off can show it again.
 */
#include "world/pvs/PVSMgr.h"

#include "platform/engine/SceneObject.h"
#include "platform/process/ProcessReset.h"
#include "world/pvs/PVSAssetLoader.h"
#include "world/pvs/PVSLog.h"
#include "world/pvs/PVSVisibilityItemMgr.h"
#include "world/pvs/PrecomputedVisibilitySceneAsync.h"

namespace PVS {

namespace {
// Only the registration side effect matters; the reset drops the static callback, which otherwise
// outlives any manager.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::World, "PVSMgr", [] { PVSMgr::sAwakeCallBack = nullptr; });

Float3 PositionOf(const std::shared_ptr<Platform::Transform>& t) {
    const auto p = t->GetPosition();
    return {p.x, p.y, p.z};
}
} // namespace

PVSMgr::PVSMgr() = default;
PVSMgr::~PVSMgr() {
    if (s_Instance == this)
        s_Instance = nullptr;
}

// A second manager is logged and does not take over s_Instance, yet the awake callback still runs
// for it.
void PVSMgr::Awake() {
    if (!s_Instance) {
        s_Instance = this;
        PVSLog::Info("PVSMgr Awake");
    } else {
        PVSLog::Error(kMultiMgr);
    }
    if (sAwakeCallBack)
        sAwakeCallBack();
}

void PVSMgr::Start() {
    m_MainThread = std::this_thread::get_id();
    PVSLog::Info("PVSMgr Start");
    m_VisibilityItemMgr = GetComponent<PVSVisibilityItemMgr>().get();
    m_PVSAssetLoader = GetComponent<PVSAssetLoader>().get();
    if (!m_PVSAssetLoader)
        return;
    // The completion may arrive frames later, when this object may be gone, so the lambda tests
    // the weak pointer before it touches any member.
    std::weak_ptr<bool> alive = m_Alive;
    m_PVSAssetLoader->RequestLoadBaseFile([this, alive](std::shared_ptr<PvsTextAsset> asset) {
        if (!alive.expired())
            OnBaseFile(asset);
    });
}

void PVSMgr::OnBaseFile(const std::shared_ptr<PvsTextAsset>& asset) {
    if (!asset || !asset->bytes)
        return;
    // Built in a local first, so a refused file leaves the members as they were.
    auto scene = std::make_unique<PrecomputedVisibilitySceneAsync>(*asset->bytes, asset->name);
    if (!scene->IsLoaded())
        return; // refused: PVS stays off
    m_VisibilityScene = std::move(scene);
    m_VisibilityScene->SetLoader(m_PVSAssetLoader);
    m_CullingObjCount = m_VisibilityScene->CullingObjCount();
    // Each list has room for all culled objects, the most one update could report.
    m_LastHideItems.assign(static_cast<std::size_t>(m_CullingObjCount), 0);
    m_FrameShowItems.assign(static_cast<std::size_t>(m_CullingObjCount), 0);
    m_FrameHideItems.assign(static_cast<std::size_t>(m_CullingObjCount), 0);
    m_IsEnabled = true;
}

void PVSMgr::Update() {
    // The position is tracked even while culling is off, and the last one is kept once the
    // transform is destroyed.
    if (m_CameraTrans && !m_CameraTrans->IsDestroyed())
        m_CameraPos = PositionOf(m_CameraTrans);
    if (!m_IsEnabled || !m_VisibilityScene)
        return;
    std::int32_t showCount = 0, hideCount = 0;
    m_VisibilityScene->UpdateCameraPos(m_CameraPos, m_FrameShowItems, m_FrameHideItems, showCount, hideCount);
    if (showCount > 0)
        ShowManifestObjects(m_FrameShowItems, showCount);
    if (hideCount > 0)
        HideManifestObjects(m_FrameHideItems, hideCount);
    // Refreshed only on change; SetEnable relies on this copy.
    if (showCount > 0 || hideCount > 0)
        m_VisibilityScene->GetCulledList(m_LastHideItems, m_LastHideCount);
}

void PVSMgr::FixedUpdate() {
    if (m_PlayerTrans && !m_PlayerTrans->IsDestroyed())
        m_PlayerPos = PositionOf(m_PlayerTrans);
    if (m_IsEnabled && m_VisibilityScene)
        m_VisibilityScene->UpdateBlock(m_PlayerPos);
}

void PVSMgr::OnDestroy() {
    PVSLog::Info("PVSMgr OnDestroy");
    if (m_VisibilityScene) {
        m_VisibilityScene->Unload();
        m_VisibilityScene.reset();
    }
    if (s_Instance == this)
        s_Instance = nullptr;
}

// Only the step from on to off does work: it shows the objects still hidden, then zeroes the count
// so they are not shown again by a later switch-off.
void PVSMgr::SetEnable(bool enabled) {
    if (m_IsEnabled && !enabled) {
        ShowManifestObjects(m_LastHideItems, m_LastHideCount);
        m_LastHideCount = 0;
        if (m_VisibilityScene)
            m_VisibilityScene->OnExit();
    }
    m_IsEnabled = enabled;
}

// Without an item manager nothing is shown and the running total stays unchanged.
void PVSMgr::ShowManifestObjects(std::span<const std::int64_t> updateList, std::int32_t count) {
    if (!m_VisibilityItemMgr || count <= 0)
        return;
    m_VisibilityItemMgr->ShowObjects(updateList, count);
    m_ItemsShown += count;
}

void PVSMgr::HideManifestObjects(std::span<const std::int64_t> updateList, std::int32_t count) {
    if (!m_VisibilityItemMgr || count <= 0)
        return;
    m_VisibilityItemMgr->HideObjects(updateList, count);
    m_ItemsHidden += count;
}

// Answers visible whenever there is nothing to judge by: a negative id, no scene, or no current
// cell.
bool PVSMgr::CheckVisibility(std::int64_t manifestId) const {
    if (manifestId < 0 || !m_VisibilityScene)
        return true;
    const auto* cell = m_VisibilityScene->CurrentCell();
    return !cell || cell->IsVisible(static_cast<std::int32_t>(manifestId));
}

void PVSMgr::CheckGrassVisibility(std::span<const std::int32_t> grassIds, std::span<bool> results,
                                  std::int32_t checkCount) {
    // Without a scene, results keeps whatever the caller put there.
    if (m_VisibilityScene)
        m_VisibilityScene->CheckVisibilitys(grassIds, results, checkCount);
}

} // namespace PVS
