// foliage/entities/LODEntity.h
//
// LODEntity — an entity of a template with levels of detail. The level metric is |reference point - camera|^2 x
// (2 tan(half vertical fov) / _LODBias)^2; level i is wanted while its lower threshold <= metric < its m_LODDistance
// (a metric equal to a threshold counts as beyond it), and past the last level no level is wanted (mask 1 << count).
// A wanted level whose assets are missing is requested and the nearest ready level drawn instead, coarser ones
// first. A change of level cross-fades: with GlobalDefine::LODFade on both levels are drawn for one fade duration
// (0.35 s) with fade vectors (1, 0, t, 0.35) coming in and (-1, 0, t, -0.35) going out; a step of 0 ends a fade.
// Each level keeps at most one reference on the template's level: within its load window [load, unload) of the
// metric from the compute position, or while visible (a visible level is never released).
// LODObject — one level of one entity: its records (one per part of the level, in part order), its distances and
// its retain flag (under its own lock).
// Threads: as Entity; LODObject's retain flag under its lock.
#pragma once
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "foliage/entities/Entity.h"

namespace Foliage {

class InstanceRender;
class RenderData_LOD;

enum class FadeState : std::int32_t { kFadeIn = 0, kFadeOut = 1, kFadeNone = 2 };
enum class AnimatedFade : std::int32_t { kNode = 0, kFade = 1 };

class LODObject {
public:
    static std::unique_ptr<LODObject>
    CreateLODObject(InstanceRender& pRender, float worldSpaceSize, float relative,
                    const Platform::Matrix4x4& mRootTransformLocalToWorldMatrix,
                    const std::shared_ptr<const std::vector<std::int8_t>>& vLightmapIndexs,
                    const std::shared_ptr<const std::vector<Platform::Vector4>>& vLightmapScaleOffsets);

    RenderData_LOD& AddRenderData(const Platform::Matrix4x4& matrix);
    void Clear();
    void Retain(InstancePrefab& pAsset, int nLODIndex);
    void Release(InstancePrefab& pAsset, int nLODIndex);
    bool SetVisible(InstanceRender& pAsset, bool bSetting);
    void SwitchFadeState(FadeState setting);
    void Insert2Render(InstanceRender& pAsset, RenderSystem& pRender);
    bool Retained() const;

    bool m_IsVisible = false;
    std::uint8_t m_LODIndexMask = 0;
    float m_LODDistance = 0;
    float m_LoadDistance = 0;
    float m_UnloadDistance = 0;
    FadeState m_FadeState = FadeState::kFadeNone;
    std::vector<std::unique_ptr<RenderData_LOD>> m_RenderDatas;

private:
    mutable std::mutex m_lock; // guards m_Retain
    bool m_Retain = false;
};

class LODEntity : public Entity {
public:
    static constexpr float kLowest = std::numeric_limits<float>::lowest();

    static LODEntity* Create(const std::shared_ptr<InstancePrefab>& pSrcPrefab,
                             const Platform::Matrix4x4& mRootTransformLocalToWorldMatrix,
                             std::shared_ptr<const std::vector<std::int8_t>> nLightmapIndexs,
                             std::shared_ptr<const std::vector<Platform::Vector4>> vLightmapScaleOffsets);

    void SetVisible(bool bSetting) override;
    void SetLogicVsible(bool bSetting) override;
    void Insert2Render(RenderSystem& pRender) override;
    void UpdateImpl(Platform::Vector3 cameraPos, Platform::Vector3 computePos, float deltaTime, bool bForce) override;
    void OnAssetStandby(int nLodIndex) override;
    void OnAwake() override;
    void OnClear() override;
    void SetDirty() override;
    void Recycle() override;

    void AddLODObject(std::unique_ptr<LODObject> pLOD);
    void SetReferencePoint(Platform::Vector3 vPos);
    bool IsAssetsReady(int nShowMask);
    void SetVisibility(int vShowMask);
    float CalculateScreenPercent(Platform::Vector3 cameraPos) const;
    static float CalculatePerspectiveDistance(Platform::Vector3 objectPos, Platform::Vector3 cameraPos, float bias);
    int CalculateCurIndex(Platform::Vector3 cameraPos, bool bMatch);
    int CalculateFadeAndIndex(Platform::Vector3 cameraPos, float deltaTime);
    int CalculateAnimatedCrossFade(float step, int lodMask);
    void UpdateAssetDistance(Platform::Vector3 computePos);

    int ActivedLODMask() const { return m_ActivedLODMask; }
    AnimatedFade Fade() const { return m_Fade; }
    float FadeTime() const { return m_FadeTime; }
    Platform::Vector3 WorldReferencePoint() const { return m_WorldReferencePoint; }
    int NoLevelMask() const { return 1 << static_cast<int>(m_LODs.size()); }

    int m_ActivedLODMask = 1;
    AnimatedFade m_Fade = AnimatedFade::kNode;
    float m_FadeTime = kLowest;
    std::vector<std::unique_ptr<LODObject>> m_LODs;
    Platform::Vector3 m_WorldReferencePoint{};
    std::unique_ptr<LODObject> m_ShadowLODObjects;
};

} // namespace Foliage
