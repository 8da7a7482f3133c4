// foliage/render/BatchBase.h
//
// RenderAsset — a placed entity part's mesh, material and draw settings; BatchKey — an asset's draw state with the
// record kind and lightmap index, what a registration asks for.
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

// A placed entity's render asset: the mesh, material and draw settings under which one of its parts registers its
// record (RenderSystem::AddRenderer(asset, data)).
struct RenderAsset {
    std::shared_ptr<Platform::Mesh> m_Mesh;
    std::shared_ptr<Platform::Material> m_Material;
    std::uint8_t m_SubMeshIndex = 0;
    Platform::ShadowCastingMode m_CastingMode = Platform::ShadowCastingMode::On;
    Platform::LightProbeUsage m_LightProbe = Platform::LightProbeUsage::BlendProbes;
    bool m_ReceiveShadows = true;
    std::int32_t m_InstancedLayer = 0;
};

// The key a registration asks for: the record's kind and lightmap index besides the asset's draw state.
struct BatchKey : RenderAsset {
    RenderDataType m_Type = RenderDataType::None;
    std::int8_t m_LightmapIndex = -1; // 255 as stored, read as none
};

class BatchBase : public BatchKey {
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

    BatchKey Key() const { return *this; }
    void SetKey(const BatchKey& key) { static_cast<BatchKey&>(*this) = key; }
    bool IsGrass() const { return GlobalDefine::IsGrassType(m_Type); }

    bool m_IsDirty = false;
    bool m_Enable = true;
    // Its place in the owning render system's list (kept by that system).
    std::size_t m_ListSlot = 0;
};

} // namespace Foliage
