// foliage/render/BatchBase.h
//
// BatchBase — the draw state that records of one batch share (its key: record kind, mesh, material, sub-mesh,
// shadow casting, light probes, shadow receiving, layer, lightmap index) and the operations both batch kinds
// offer (RenderBatch: up to 1023 instances; IndirectBatch: grass in a float texture). The base operations do
// nothing and answer 0 / false, except SetDirty. m_Enable (true when made) decides whether the frame draws it.
// Threads: under the owning render system's lock.
#pragma once
#include <cstdint>
#include <memory>

#include "foliage/runtime/GlobalDefine.h"
#include "platform/render/Graphics.h"
#include "platform/render/Renderer.h"

namespace Platform {
class Camera;
class Material;
class Mesh;
} // namespace Platform

namespace Foliage {

class RenderData;

// The key a registration asks for.
struct BatchKey {
    RenderDataType type = RenderDataType::None;
    std::shared_ptr<Platform::Mesh> mesh;
    std::shared_ptr<Platform::Material> material;
    std::uint8_t subMeshIndex = 0;
    Platform::ShadowCastingMode castingMode = Platform::ShadowCastingMode::On;
    Platform::LightProbeUsage lightProbe = Platform::LightProbeUsage::BlendProbes;
    bool receiveShadows = true;
    std::int32_t layer = 0;
    std::int8_t lightmapIndex = -1;
};

class BatchBase {
public:
    virtual ~BatchBase() = default;
    virtual void Init() {}
    virtual void Clear(bool /*bClearData*/) {}
    virtual void AddInstanceData(RenderData& /*data*/) {}
    virtual int RemoveInstanceData(RenderData& /*data*/) { return 0; }
    virtual void UpdateInstanceData(RenderData& /*data*/) {}
    virtual void SetDirty() { m_IsDirty = true; }
    virtual int GetInstanceCount() const { return 0; }
    virtual bool FullUtilization() const { return false; }
    virtual int GetBatches() const { return 0; }
    virtual void Draw(const std::shared_ptr<Platform::Camera>& /*camera*/) {}

    BatchKey Key() const {
        return {m_Type,       m_Mesh,           m_Material,       m_SubMeshIndex, m_CastingMode,
                m_LightProbe, m_ReceiveShadows, m_InstancedLayer, m_LightmapIndex};
    }
    void SetKey(const BatchKey& key) {
        m_Type = key.type;
        m_Mesh = key.mesh;
        m_Material = key.material;
        m_SubMeshIndex = key.subMeshIndex;
        m_CastingMode = key.castingMode;
        m_LightProbe = key.lightProbe;
        m_ReceiveShadows = key.receiveShadows;
        m_InstancedLayer = key.layer;
        m_LightmapIndex = key.lightmapIndex;
    }
    bool IsGrass() const { return GlobalDefine::IsGrassType(m_Type); }

    RenderDataType m_Type = RenderDataType::None;
    std::shared_ptr<Platform::Mesh> m_Mesh;
    std::shared_ptr<Platform::Material> m_Material;
    std::uint8_t m_SubMeshIndex = 0;
    Platform::ShadowCastingMode m_CastingMode = Platform::ShadowCastingMode::On;
    Platform::LightProbeUsage m_LightProbe = Platform::LightProbeUsage::BlendProbes;
    bool m_ReceiveShadows = true;
    std::int32_t m_InstancedLayer = 0;
    std::int8_t m_LightmapIndex = -1; // 255 as stored, read as none
    bool m_IsDirty = false;
    bool m_Enable = true;
    // Its place in the owning render system's list (kept by that system).
    std::size_t m_ListSlot = 0;
};

} // namespace Foliage
