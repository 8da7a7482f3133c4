// shadow-cache/ShadowGenerator.h
//
// ShadowGenerator — the scene component that runs the shadow cache between StartShadowCache and
// FinishShadowCache: it initialises the managers in a fixed order, keeps the cache's clock, drives the sun day
// and the cascade objects once per frame, and inside every frame's begin/end rendering window switches the sun
// (hard shadows, dynamic layers) and the pipeline (shadow distance 500, main-light shadows on) so the pipeline's
// own culling gathers the dynamic casters; the end of the frame puts each back, in pairs. Finish restores the
// shadow-mask mode and distance saved at start and resets the managers. The pipeline's m_EnableShadowCache
// mirrors the running state. A start that fails part way gives the sun back to the scene (its shadow mode and
// culling mask restored) and frees the targets already made, so a failed start never leaves the sun shadowless.
// CameraManager — the hidden, disabled orthographic camera "_Dummy Camera" the caster passes cull from.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/PipelineShadows.h"
#include "shadow-cache/ConfigData.h"
#include "shadow-cache/ShadowObject.h"
#include "shadow-cache/SimulateSunMove.h"
#include "shadow-cache/Singleton.h"

namespace ShadowCache {

class CameraManager : public Singleton<CameraManager> {
public:
    static constexpr const char* kCameraName = "_Dummy Camera";
    bool Init(const std::shared_ptr<Platform::Transform>& parent);
    static std::shared_ptr<Platform::Camera> CreateCamera(const std::shared_ptr<Platform::Transform>& parent);
    const std::shared_ptr<Platform::Camera>& GetCamera() const { return m_lightCam; }
    void OnDisable() override;

private:
    std::shared_ptr<Platform::Camera> m_lightCam;
};

class ShadowGenerator : public Platform::Behaviour {
public:
    static constexpr const char* kAlreadyInited = "Shadow-Cache 已经初始化过, 避免重复初始化";
    static constexpr const char* kInitFailed = "Shadow-Cache 初始化失败";
    static constexpr const char* kStartWithConfig = "Start shadowcache with config:";
    static constexpr const char* kRTInitFailed = "RTManager Init Failed";
    static constexpr float kDynamicShadowDistance = 500;

    bool StartShadowCache(const std::shared_ptr<Platform::Light>& dirLight,
                          const std::shared_ptr<ConfigData>& configData);
    void FinishShadowCache();
    bool IsInited() const { return isInited; }
    Platform::Vector3 PlayerPos() const;
    void UpdatePlayerPos(Platform::Vector3 playerPos) { _playerPos = playerPos; }
    void RegenerateShadow(int tileType, EReGenerateType type);
    void RegenerateAllShadow(EReGenerateType type);
    void ReInitShadowCascadeParam();
    void SetSimulateSunMoveActive(bool isActive);
    void SetSimulateSunMoveDuration(float duration);
    void OnTargetChanged(std::shared_ptr<Platform::Transform> target) { Target = std::move(target); }
    void OnDirectionalLightChanged(const std::shared_ptr<Platform::Light>& dirLight);
    void OnConfigDataChanged(const std::shared_ptr<ConfigData>& configData);
    void OnSunDurationFinish() { m_timeElapsed = 0; }
    void OnReadyToRender(int index, int flag);
    void Release();

    void Update() override;
    void LateUpdate() override;
    void OnDisable() override { FinishShadowCache(); }
    void OnDestroy() override { FinishShadowCache(); }

    void OnBeforeFrameRendering(Platform::ScriptableRenderContext& context,
                                const std::vector<std::shared_ptr<Platform::Camera>>& cameras);
    void OnEndFrameRendering(Platform::ScriptableRenderContext& context,
                             const std::vector<std::shared_ptr<Platform::Camera>>& cameras);

    const std::string& ErrorMsg() const { return m_errorMsg; }
    float TimeElapsed() const { return m_timeElapsed; }
    const SimulateSunMove* SunMove() const { return m_simulateSunMove.get(); }

    std::shared_ptr<Platform::Transform> Target;
    std::shared_ptr<Platform::Light> DirectionalLight;
    std::shared_ptr<ConfigData> Config;

private:
    bool Init(const std::shared_ptr<Platform::Light>& dirLight, const std::shared_ptr<ConfigData>& configData);
    void SetInited(bool value);
    void UndoFailedStart();
    void RestoreFrameSettings();
    Platform::Vector3 OwnPosition() const;

    bool isInited = false;
    float m_timeElapsed = 0;
    std::string m_errorMsg;
    Platform::ShadowmaskMode m_originShadowmaskMode = Platform::ShadowmaskMode::Shadowmask;
    bool m_isLightParamChanged = false;
    std::shared_ptr<SimulateSunMove> m_simulateSunMove;
    float m_originShadowDistance = 0;
    bool m_originShadowCastEnable = false;
    Platform::Vector3 _playerPos{};
    int m_beginHandler = 0;
    int m_endHandler = 0;
};

} // namespace ShadowCache
