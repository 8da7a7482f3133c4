// world/pvs/PVSMgr.h
//
// PVSMgr — the PVS runtime as the client runs it, one per process, beside its PVSAssetLoader and
// PVSVisibilityItemMgr on one scene object. At start it asks for the streaming base file and builds the scene from
// it (PVS stays off when the file is missing or refused); each frame it feeds the camera position to the scene and
// passes the show and hide lists to the item manager; each fixed step it feeds the player position to the block
// streaming. Switching it off shows everything the current cell culled; switching it on hides afresh next frame.
// Threads: main thread, except CheckGrassVisibility, which another thread may call (the scene's read lock).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Transform.h"
#include "world/pvs/PVSConfig.h"

namespace PVS {

class PVSAssetLoader;
class PVSVisibilityItemMgr;
class PrecomputedVisibilitySceneAsync;
struct PvsTextAsset;

class PVSMgr : public Platform::Behaviour {
public:
    static constexpr const char* kMultiMgr = "[PVS] error , multi pvs mgr!!!";
    using AwakeCallBack = std::function<void()>;
    static inline AwakeCallBack sAwakeCallBack;

    std::int32_t m_GrassIdStart = 0;
    std::int32_t m_TreeIDStart = 0;

    PVSMgr();
    ~PVSMgr() override;
    static PVSMgr* Instance() { return s_Instance; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    bool IsEnabled() const { return m_IsEnabled; }
    void SetEnable(bool enabled);
    void UpdateCameraPos(Float3 cameraPos) { m_CameraPos = cameraPos; }
    void UpdatePlayerPos(Float3 playerPos) { m_PlayerPos = playerPos; }
    Float3 CameraPos() const { return m_CameraPos; }
    Float3 PlayerPos() const { return m_PlayerPos; }
    void SetMainCamera(std::shared_ptr<Platform::Transform> cameraTrans) { m_CameraTrans = std::move(cameraTrans); }
    void SetPlayer(std::shared_ptr<Platform::Transform> player) { m_PlayerTrans = std::move(player); }
    void ShowManifestObjects(std::span<const std::int64_t> updateList, std::int32_t count);
    void HideManifestObjects(std::span<const std::int64_t> updateList, std::int32_t count);
    bool CheckVisibility(std::int64_t manifestId) const;
    void CheckGrassVisibility(std::span<const std::int32_t> grassIds, std::span<bool> results, std::int32_t checkCount);

    PrecomputedVisibilitySceneAsync* VisibilityScene() const { return m_VisibilityScene.get(); }
    std::int32_t LastHideCount() const { return m_LastHideCount; }
    // Items shown and hidden through the item manager since start (for the run's summary).
    std::int64_t ItemsShown() const { return m_ItemsShown; }
    std::int64_t ItemsHidden() const { return m_ItemsHidden; }

private:
    void OnBaseFile(const std::shared_ptr<PvsTextAsset>& asset);
    static inline PVSMgr* s_Instance = nullptr;
    std::shared_ptr<Platform::Transform> m_CameraTrans;
    std::shared_ptr<Platform::Transform> m_PlayerTrans;
    Float3 m_CameraPos;
    Float3 m_PlayerPos;
    PVSAssetLoader* m_PVSAssetLoader = nullptr;
    PVSVisibilityItemMgr* m_VisibilityItemMgr = nullptr;
    std::unique_ptr<PrecomputedVisibilitySceneAsync> m_VisibilityScene;
    std::int32_t m_CullingObjCount = 0;
    std::int32_t m_LastHideCount = 0;
    std::vector<std::int64_t> m_LastHideItems;
    std::vector<std::int64_t> m_FrameShowItems;
    std::vector<std::int64_t> m_FrameHideItems;
    bool m_IsEnabled = false;
    std::thread::id m_MainThread;
    std::int64_t m_ItemsShown = 0;
    std::int64_t m_ItemsHidden = 0;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace PVS
