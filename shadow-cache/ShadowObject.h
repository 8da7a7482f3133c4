// shadow-cache/ShadowObject.h
//
// The cascade shadow objects. CascadeSphereData is a cascade's sphere around the player (the safe range is
// 0.2 x radius, boundary included); a radius of -1 or a centre whose x is -infinity or NaN means "keep".
// ShadowObject_Base decides once per frame whether its cached map went stale: the player left the safe sphere
// (re-centred and regenerated in the same update), or the sun turned and `interval` seconds passed since the
// last check (a clock that went back passes at once), or the debug switch regenerates every frame. Disabled
// objects follow the player but never regenerate. A regeneration stores the caster and lookup matrices and
// pushes ReadyToRender (cascade index, 1). ShadowObjectManager holds the six objects and publishes
// "_ShadowCachePlayerPos" every update.
// Threads: main thread only.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "shadow-cache/ConfigData.h"
#include "shadow-cache/MemoryManager.h"
#include "shadow-cache/Singleton.h"

namespace ShadowCache {

enum class EReGenerateType : std::int32_t {
    None = 0,
    Initialize = 1,
    OutOfTile = 2,
    IntervalFinish = 3,
    ParameterChanged = 4
};

class CascadeSphereData : public IRelease {
public:
    static constexpr float SAFE_RADIUS_RATIO = 0.2f;
    void UpdateSphere(Platform::Vector3 center, float radius) {
        UpdateCenter(center);
        UpdateRadius(radius);
    }
    void UpdateCenter(Platform::Vector3 center);
    void UpdateRadius(float radius);
    float Radius() const { return m_radius; }
    float SafeSqrRadius() const { return m_safeSqrRadius; }
    float UnSafeSqrRadius() const { return m_unSafeSqrRadius; }
    Platform::Vector3 Center() const { return m_center; }
    void Release() override {}

private:
    Platform::Vector3 m_center{};
    float m_radius = 0;
    float m_safeSqrRadius = 0;
    float m_unSafeSqrRadius = 0;
};

class ShadowTileManager : public IRelease {
public:
    bool IsInSafeRange(Platform::Vector3 playerPos) const;
    Platform::Vector3 Center() const { return m_sphereData ? m_sphereData->Center() : Platform::Vector3::Zero(); }
    float Radius() const { return m_sphereData ? m_sphereData->Radius() : 0; }
    float UnSafeSqrRadius() const { return m_sphereData ? m_sphereData->UnSafeSqrRadius() : 0; }
    void UpdateRadius(float radius) {
        if (m_sphereData)
            m_sphereData->UpdateRadius(radius);
    }
    void UpdateCenter(Platform::Vector3 center) {
        if (m_sphereData)
            m_sphereData->UpdateCenter(center);
    }
    void UpdateSphere(Platform::Vector3 center, float radius) {
        if (m_sphereData)
            m_sphereData->UpdateSphere(center, radius);
    }
    void Release() override { MemoryManager::Release_IRel(m_sphereData); }

private:
    std::shared_ptr<CascadeSphereData> m_sphereData = std::make_shared<CascadeSphereData>();
};

class ShadowObject_Base : public IRelease {
public:
    explicit ShadowObject_Base(ETerrainTileType tileType) : m_tileType(tileType) {}

    bool Init(const std::shared_ptr<ShadowInfo>& shadowInfo, Platform::Vector3 center);
    ETerrainTileType CascadeIndex() const { return m_tileType; }
    bool Enable() const { return m_enabled; }
    void SetEnable(bool value) { m_enabled = value; }
    float Radius() const { return m_tileMgr ? m_tileMgr->Radius() : 0; }
    float UnSafeSqrRadius() const { return m_tileMgr ? m_tileMgr->UnSafeSqrRadius() : 0; }
    Platform::Vector3 Center() const { return m_tileMgr ? m_tileMgr->Center() : Platform::Vector3::Zero(); }
    float ShadowIntensity() const { return m_shadowInfo ? m_shadowInfo->shadowIntensity : 1; }
    float DepthBias() const { return m_shadowInfo ? m_shadowInfo->depthBias : 0; }
    float NormalBias() const { return m_shadowInfo ? m_shadowInfo->normalBias : 0; }
    const Platform::Matrix4x4& ShadowCasterPassMatrixVP() const { return m_shadowCasterPassMatrixVP; }
    const Platform::Matrix4x4& ForwardPassMatrixVP() const { return m_forwardPassMatrixVP; }
    float LastGenerateTime() const { return m_lastGenerateTime; }

    void Update(float timeElapsed, Platform::Vector3 playerPos);
    void RegenerateShadow(EReGenerateType type);
    void RegenerateShadow(EReGenerateType genType, Platform::Vector3 center, float radius);
    void OnTileIntervalFinished();
    void OnPlayerOutOfTile(Platform::Vector3 playerPos);
    bool IsPlayerInRange(Platform::Vector3 playerPos) const { return m_tileMgr && m_tileMgr->IsInSafeRange(playerPos); }
    void UpdateRadius(float radius);
    void UpdateForwardPassMatrixVP(const Platform::Matrix4x4& matrix);
    void DrawGizmos() {}
    void Release() override;

private:
    bool m_enabled = false;
    ETerrainTileType m_tileType;
    std::shared_ptr<ShadowInfo> m_shadowInfo;
    std::shared_ptr<ShadowTileManager> m_tileMgr;
    Platform::Matrix4x4 m_shadowCasterPassMatrixVP = Platform::Matrix4x4::Identity();
    Platform::Matrix4x4 m_forwardPassMatrixVP = Platform::Matrix4x4::Identity();
    float m_lastGenerateTime = 0;
    Platform::Vector3 m_forward{};
};

class ShadowObjectManager : public Singleton<ShadowObjectManager> {
public:
    static constexpr const char* kPlayerPosProperty = "_ShadowCachePlayerPos";

    // False (previous objects kept) unless `shadowInfos` has exactly 6 records.
    bool Init(int cascadeType, const std::vector<std::shared_ptr<ShadowInfo>>* shadowInfos,
              Platform::Vector3 playerPos);
    ShadowObject_Base* GetShadowObject(int index) const;
    ShadowObject_Base* GetShadowObject(ETerrainTileType tileType) const {
        return GetShadowObject(static_cast<int>(tileType));
    }
    Platform::Matrix4x4 GetShadowCasterPassMatrixVP(int index) const;
    Platform::Matrix4x4 GetForwardPassMatrixVP(int index) const;
    bool IsShadowObjectEnable(int index) const;
    void RegenerateShadowmap(EReGenerateType type);
    void RegenerateShadowmap(int index, EReGenerateType type);
    void Update(float timeElapsed, Platform::Vector3 playerPos);
    void OnCascadeTypeChanged(int cascadeType);
    void OnDisable() override;

private:
    std::shared_ptr<std::vector<std::shared_ptr<ShadowObject_Base>>> m_shadowObjects;
};

} // namespace ShadowCache
