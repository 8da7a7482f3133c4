// engine/instances/InstancePrefab.h
//
// The shared instance description of one asset, drawn by every render entity that shows the asset.
//  - InstanceRenderData: one drawable part (mesh, material, sub-mesh, matrix relative to the asset root, shadow
//    and light-probe settings); valid when both mesh and material are present.
//  - InstanceRender: the parts of one level, a retain count, and a state (Unloaded, Loading, Allset) recomputed
//    from the parts when dirty: all parts valid (or none) is Allset, anything else Unloaded. Streamed levels
//    (an asset path) start as placeholders and are the only ones ever released.
//  - InstancePrefab: the levels and an optional shadow render. Retain(i) counts and requests level i's asset (and
//    the shadow asset) when unloaded; Release(i) counts down and gives the level back when nothing retains it, the
//    shadow asset once no level is retained. BeReadyAtIndex(i) wants the level and the shadow render Allset.
//  - InstanceLODPrefab adds the level description (size, reference point, switch heights).
// Threads: the worker changes counts, states and parts; OnAssetStandby fills parts under the description's own
// lock. Materials are switched to instancing on the main thread (EnableInstancing) before a part uses them.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/instances/Manifest.h"
#include "engine/render/RenderSystem.h"
#include "platform/engine/Matrix4x4.h"

namespace ElvoraEngine {

class IAssetRef;

enum class eDataState : std::int32_t { Unloaded = 0, Loading = 1, Allset = 2 };

class InstanceRenderData {
public:
    void SetRenderData(std::shared_ptr<Platform::Mesh> pMesh, std::shared_ptr<Platform::Material> pMaterial,
                       const Platform::Matrix4x4& mMatrix, std::int32_t nLayer, std::uint8_t nSubmeshIndex,
                       Platform::ShadowCastingMode kCastingMode, bool bReceiveShadows,
                       Platform::LightProbeUsage kLightProbe);
    bool IsVaild() const { return m_Mesh && m_Material; }
    // The render system's key of this part.
    RendererKey Key() const {
        return {m_Mesh, m_Material, m_InstancedLayer, m_SubMeshIndex, m_CastingMode, m_ReceiveShadows, m_LightProbe};
    }

    std::shared_ptr<Platform::Mesh> m_Mesh;
    std::shared_ptr<Platform::Material> m_Material;
    std::uint8_t m_SubMeshIndex = 0;
    Platform::ShadowCastingMode m_CastingMode = Platform::ShadowCastingMode::On;
    Platform::LightProbeUsage m_LightProbe = Platform::LightProbeUsage::BlendProbes;
    bool m_ReceiveShadows = true;
    std::int32_t m_InstancedLayer = 0;
    Platform::Matrix4x4 m_LocalToWorldMatrix = Platform::Matrix4x4::Identity();
};

class InstanceRender {
public:
    explicit InstanceRender(std::string assetPath = {});

    void AddInstanceRenderObj(std::shared_ptr<Platform::Mesh> pMesh, std::shared_ptr<Platform::Material> pMaterial,
                              const Platform::Matrix4x4& mMatrix, std::int32_t nLayer, std::uint8_t nSubmeshIndex,
                              Platform::ShadowCastingMode kCastingMode, bool bReceiveShadows,
                              Platform::LightProbeUsage kLightProbe);
    void AddInstanceRenderObj() { m_InstanceRenderDataList.emplace_back(); }
    // Fills the placeholders in order from loaded infos (one part per material); valid parts are kept. Throws
    // std::runtime_error naming the asset when the infos do not have as many parts as the level.
    void SetInstanceRenderObjs(const std::vector<RenderInfo>& infos);
    InstanceRenderData& GetRenderData(std::size_t i) { return m_InstanceRenderDataList[i]; }
    std::size_t GetRenderDataCount() const { return m_InstanceRenderDataList.size(); }
    eDataState GetDataState();
    void Unload(bool bRealClear);
    void SetDirty() { m_Dirty = true; }
    void Retain() { ++m_RefCount; }
    void Release() { --m_RefCount; }

    void SetState(eDataState state) { m_State = state; }
    std::int32_t RefCount() const { return m_RefCount; }
    const std::string& AssetPath() const { return m_AssetPath; }
    bool SupportAssetRelease() const { return m_SupportAssetRelease; }

    // Adds the part of one render info and material as the asset data describes it.
    void AddFromInfo(const RenderInfo& info, std::uint8_t subMesh);

    std::vector<InstanceRenderData> m_InstanceRenderDataList;
    std::int32_t m_RefCount = 0;
    eDataState m_State = eDataState::Unloaded;
    bool m_Dirty = true;
    std::string m_AssetPath;
    bool m_SupportAssetRelease = false;
};

class InstancePrefab : public std::enable_shared_from_this<InstancePrefab> {
public:
    virtual ~InstancePrefab() = default;

    std::size_t GetRenderCount() const { return m_InstanceRenderList.size(); }
    InstanceRender* GetRender(std::size_t nLodIndex) {
        return nLodIndex < m_InstanceRenderList.size() ? m_InstanceRenderList[nLodIndex].get() : nullptr;
    }
    // Part nRenderIndex of level nLodIndex, or null.
    InstanceRenderData* GetRenderAsset(std::size_t nLodIndex, std::size_t nRenderIndex);
    void AddInstanceRender(std::shared_ptr<InstanceRender> pData) { m_InstanceRenderList.push_back(std::move(pData)); }
    void RemoveInstanceRender(const std::shared_ptr<InstanceRender>& pData);
    void Clear() { m_InstanceRenderList.clear(); }
    InstanceRender* ShadowInstanceRender() const { return m_ShadowInstanceRender.get(); }

    void Retain(std::size_t nLodIndex);
    void Release(std::size_t nLodIndex);
    void RequestAsset(std::size_t nLodIndex);
    void CheckAssetRefCount(std::size_t nLodIndex);
    eDataState GetDataState(std::size_t nLodIndex);
    eDataState GetShadowDataState();
    bool BeReadyAtIndex(std::size_t nLodIndex);

    // Worker: the loaded level (or shadow) asset arrived. Throws, leaving the level as it was, when it is not a
    // render-info group asset or has another number of parts.
    void OnAssetStandby(const std::shared_ptr<IAssetRef>& assetRef, std::size_t nLodIndex);
    void OnShadowAssetStandby(const std::shared_ptr<IAssetRef>& assetRef);

    Platform::Bounds AABB{};
    std::vector<std::shared_ptr<InstanceRender>> m_InstanceRenderList;
    std::shared_ptr<InstanceRender> m_ShadowInstanceRender;

private:
    std::mutex m_lock; // held while parts are filled from an arrived asset
};

class InstanceLODPrefab : public InstancePrefab {
public:
    Platform::Vector3 m_LocalReferencePoint{};
    float m_Size = 1;
    std::vector<float> m_ScreenRelativeTransitionHeight;
};

// The part matrix of an info: scale first, then rotation, then translation.
Platform::Matrix4x4 PartMatrix(const RenderInfo& info);
// Main thread: switches GPU instancing on for every material of the infos.
void EnableInstancing(const std::vector<RenderInfo>& infos);

} // namespace ElvoraEngine
