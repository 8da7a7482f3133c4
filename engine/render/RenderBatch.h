// engine/render/RenderBatch.h
//
// BatchBase and RenderBatch — records that share one draw: same data kind, mesh, material, sub-mesh, layer,
// lightmap entry, shadow casting, shadow receiving and light-probe use. A batch holds up to 1023 records in dense
// slots (removal moves the last record into the hole and renumbers it) and draws them as one instanced draw, or,
// while its count is at most RenderDefine::InstancedThreshold, as one plain draw per slot with per-slot materials.
// Batches, their record lists, instanced data and plain-draw material holders come from pools; a batch taken from
// its pool has every key field set again by the render system.
// Threads: under the owning render system's lock.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/InstancedData.h"
#include "engine/render/MaterialPair.h"
#include "engine/render/RenderData.h"
#include "platform/render/Graphics.h"

namespace Platform {
class Camera;
class Mesh;
class Material;
} // namespace Platform

namespace ElvoraEngine {

// A batch's record list: slot i holds the record whose m_Index is i; slots at and past the count are stale.
struct RenderDataList {
    std::vector<RenderData*> items;
};

class BatchBase {
public:
    virtual ~BatchBase() = default;
    virtual void Init() {}
    virtual void Clear(bool /*bClearData*/) {}
    virtual void AddInstanceData(RenderData& /*record*/) {}
    virtual int RemoveInstanceData(RenderData& /*record*/) { return 0; }
    virtual void UpdateInstanceData(RenderData& /*record*/) {}
    virtual void SetDirty() { m_IsDirty = true; }
    virtual int GetInstanceCount() const { return 0; }
    virtual bool FullUtilization(bool /*supportsInstancing*/) const { return false; }
    virtual int GetBatches() const { return 0; }
    virtual void Draw(const std::shared_ptr<Platform::Camera>& /*pCamera*/) {}

    RenderDataType m_Type = RenderDataType::None;
    std::shared_ptr<Platform::Mesh> m_Mesh;
    std::shared_ptr<Platform::Material> m_Material;
    std::uint8_t m_SubMeshIndex = 0;
    Platform::ShadowCastingMode m_CastingMode = Platform::ShadowCastingMode::On;
    Platform::LightProbeUsage m_LightProbe = Platform::LightProbeUsage::BlendProbes;
    bool m_ReceiveShadows = true;
    std::int32_t m_InstancedLayer = 0;
    std::int32_t m_LightmapIndex = -1;
    bool m_IsDirty = false;
    bool m_Enable = true;
};

class RenderBatch : public BatchBase {
public:
    static constexpr RenderDataType LODType = RenderDataType::LOD;
    static constexpr RenderDataType SingleType = RenderDataType::Single;
    static constexpr const char* kMoreThan1023 = "RenderBatch.AddInstanceData More than 1023!";
    static constexpr const char* kNoInstancedData = "Failed to get instancedData. need override the method.";
    static constexpr const char* kCannotRecycle = "Failed to recycle instancedData. need override the method.";

    void Init() override;
    void Clear(bool bClearData) override;
    void AddInstanceData(RenderData& record) override;
    int RemoveInstanceData(RenderData& record) override;
    void UpdateInstanceData(RenderData& record) override;
    void SetDirty() override;
    int GetInstanceCount() const override { return m_InstanceCount; }
    bool FullUtilization(bool supportsInstancing) const override;
    int GetBatches() const override;
    void Draw(const std::shared_ptr<Platform::Camera>& pCamera) override;
    InstancedData* GetInstancedData() const { return m_InstancedData.get(); }
    void ClearInstancedData(std::unique_ptr<InstancedData> data);

    // Whether the batch draws instanced now (more instances than the threshold).
    bool DrawsInstanced() const;
    const RenderDataList* RecordList() const { return m_RenderDataList.get(); }
    UnInstancingMaterial* UnInstancingMaterials() const { return m_UnInstancingMatArray.get(); }
    MaterialPair& Pairs() const { return *m_MaterialPair; }

    // The plain-path material cache of the render system that owns the batch (set when the batch is taken).
    MaterialPair* m_MaterialPair = nullptr;
    std::unique_ptr<UnInstancingMaterial> m_UnInstancingMatArray;
    std::unique_ptr<RenderDataList> m_RenderDataList;
    std::unique_ptr<InstancedData> m_InstancedData;
    std::int16_t m_InstanceCount = 0;
};

} // namespace ElvoraEngine
