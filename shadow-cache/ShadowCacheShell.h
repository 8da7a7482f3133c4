// shadow-cache/ShadowCacheShell.h
//
// ShadowCacheShell — the one entry point the game, the quality settings and the art tools use to start, stop and
// tune the shadow cache. It owns the root "ShadowCacheRoot" with the generator on it, remembers the settings
// asset (the one from resources until InitConfigData) and the sun to start with, applies quality presets (which
// change the held asset on purpose, so later starts use the preset) and temporary near/story cascade overrides
// (in the working copy only; the three overridden values are saved by InitConfigData and put back by
// ResetTempCascade). Every entry point tolerates a missing generator, asset or light by doing nothing.
// The static IsSeparateRT chooses the map layout: a static atlas beside a dynamic strip (true, the default) or
// one atlas holding every cascade; the targets and keyword follow it at the next start.
// ShadowCacheComponent — a scene component that starts the cache through the shell when enabled while playing,
// taking the sun from the object named by the asset's LightName when none is given.
// TestShadowCache — a scene component whose operations a debug button binds: the near-cascade override through
// the shell and the map layout switch (IsSeparateRT, which the scheduled passes follow at once and the targets
// and keyword at the next start). Nothing in the system calls it.
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Light.h"
#include "shadow-cache/ConfigData.h"
#include "shadow-cache/ShadowObject.h"
#include "shadow-cache/Singleton.h"

namespace ShadowCache {

class ShadowGenerator;

class ShadowCacheShell : public Singleton<ShadowCacheShell> {
public:
    static inline bool IsSeparateRT = true;
    static constexpr const char* kRootName = "ShadowCacheRoot";
    static constexpr const char* kInitConfig = "Init shadowcache config:";
    static constexpr const char* kInitLight = "Init shadowcache light:";

    ShadowCacheShell();

    void InitConfigData(const std::shared_ptr<ConfigData>& config);
    void InitDirectionalLight(const std::shared_ptr<Platform::Light>& dirLight);
    void InitTarget(const std::shared_ptr<Platform::SceneObject>& target) {
        if (target)
            m_target = target;
    }
    void ChangeTarget(const std::shared_ptr<Platform::SceneObject>& target);
    void StartShadowCache();
    void FinishShadowCache(bool dontDestroy);
    bool IsInited() const;
    bool IsShadowCachaEnabled() const { return m_shadowGenerator != nullptr; }
    void UpdatePlayerPos(Platform::Vector3 playerPos);
    Platform::Vector3 GetPlayerPos() const;
    void RegenerateAllShadow(EReGenerateType type);
    void SetQuality(EShadowCacheQuality quality);
    static void SetCascadeSize(EShadowCacheQuality quality, std::vector<float>& cascadeRadiusArray);
    void SetTempCascade(float cascade1, float cascade2, float normalBias1);
    void ResetTempCascade();
    void EnableNearCascade() { SetTempCascade(1, 4, 1); }
    void DisableNearCascade() { ResetTempCascade(); }
    void EnableStoryCascade() { SetTempCascade(3, 16, 1); }
    void DisableStoryCascade() { ResetTempCascade(); }
    void SetSimulateSunMoveActive(bool isActive);
    void SetSimulateSunMoveDuration(float duration);
    void OnDisable() override;

    const std::shared_ptr<Platform::SceneObject>& Root() const { return m_root; }
    const std::shared_ptr<ShadowGenerator>& Generator() const { return m_shadowGenerator; }
    const std::shared_ptr<ConfigData>& Config() const { return m_config; }

private:
    bool TempCascadeGate() const;
    void ApplyTempCascade(float radius1, float normalBias1, float radius2);

    std::shared_ptr<Platform::SceneObject> m_root;
    std::shared_ptr<ShadowGenerator> m_shadowGenerator;
    std::shared_ptr<Platform::SceneObject> m_target;
    std::shared_ptr<Platform::Light> m_dirLight;
    std::shared_ptr<ConfigData> m_config;
    std::vector<float> m_cascadeRadiusArray = std::vector<float>(6, 0.0f);
    std::vector<float> m_cascadeNormalBiasArray = std::vector<float>(6, 0.0f);
};

class ShadowCacheComponent : public Platform::Behaviour {
public:
    static constexpr const char* kObjectName = "_ShadowCacheComponent_";
    static constexpr const char* kStartFailed = "启用 ShadowCache 失败, {0}, {1}";

    static ShadowCacheComponent* Instance() { return sInstance; }
    void Awake() override;
    void Start() override;
    void OnEnable() override { StartShadowCache(); }
    void OnDestroy() override;
    void StartShadowCache();
    void FinishShadowCache();

    std::shared_ptr<Platform::Light> dirLight;
    std::shared_ptr<ConfigData> config;

private:
    static inline ShadowCacheComponent* sInstance = nullptr;
};

class TestShadowCache : public Platform::Behaviour {
public:
    void EnableCascade() { ShadowCacheShell::Instance().SetTempCascade(1, 4, 1); }
    void DisableCascade() { ShadowCacheShell::Instance().ResetTempCascade(); }
    void EnableSeparateRT() { ShadowCacheShell::IsSeparateRT = true; }
    void DisableSeparateRT() { ShadowCacheShell::IsSeparateRT = false; }
};

} // namespace ShadowCache
