// foliage/render/InstancedData.h
//
// InstancedData — one RenderBatch's per-instance arrays, slot for slot with its record list: matrices, lightmap
// scale-offsets (only for records with a lightmap) and, for the LOD kind, fade vectors; each a DynamicArray of
// (4, 1023). Update(batch) applies them to the draw when dirty: above the instancing threshold onto the property
// block of the instanced draw (lightmap keywords and textures only for a lightmap index valid in the scene), at
// or below it onto the plain path, where every instance gets a material copy (MaterialPair) and a per-draw block
// of its own values (fade vector, lightmap scale-offset), so instances sharing one copy keep their own values.
// InstancedDataFactory — spare instances per record kind (LOD, single, combined mesh; none for other kinds).
// MaterialPair — per source material one "brother" copy with instancing off (the source gets it on), remade when
// destroyed; and per source a queue of spare copies lent to fading LOD instances.
// UnInstancingMaterial — one batch's per-instance copies, and which of them are lent (returned by Clear).
// Threads: the factory and the variety queues lock themselves; the brother map and the arrays are used under the
// render system's lock on the drawing thread.
#pragma once
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "foliage/render/RenderData.h"
#include "foliage/runtime/GlobalDefine.h"

namespace Platform {
class Material;
class MaterialPropertyBlock;
struct LightmapData;
} // namespace Platform

namespace Foliage {

class RenderBatch;

class InstancedData {
public:
    static constexpr std::int32_t kMaxInstances = 1023;

    InstancedData() = default;
    virtual ~InstancedData() = default;

    void Init();
    void Destroy();
    void Fill(const RenderData& record, int index);
    void Remove(const RenderData& record);
    void SetDirty() { m_IsDirty = true; }
    void Update(RenderBatch& batch);
    // The per-draw values of plain-path instance `index` (null when it has none).
    std::shared_ptr<const Platform::MaterialPropertyBlock> SlotBlock(int index) const;

    bool m_IsDirty = false;
    DynamicArray<Platform::Matrix4x4> m_Matrix{4, kMaxInstances};
    DynamicArray<Platform::Vector4> m_LightmapScaleOffset{4, kMaxInstances};
    std::shared_ptr<Platform::MaterialPropertyBlock> m_PropertyBlock;
    std::mutex m_lock; // taken by the batch while it fills or marks the data

protected:
    virtual void InitImpl() { m_LightmapScaleOffset.Init(); }
    virtual void DestroyImpl() { m_LightmapScaleOffset.Clear(); }
    virtual void ApplyImpl(RenderBatch& batch) = 0;
    virtual void FillImpl(const RenderData& /*record*/, int /*index*/) {}
    virtual void RemoveImpl(const RenderData& /*record*/) {}

    // Step shared by all kinds: a block for the instanced draw exists (cleared) when it is needed.
    void PrepareBlock(int count);
    // The lightmap values on the instanced draw (shared material and block), or on one plain-path copy.
    void ApplyLightmapInstanced(RenderBatch& batch);
    void ApplyLightmapPlain(RenderBatch& batch, Platform::Material& material, int index);
    Platform::MaterialPropertyBlock& SlotBlockFor(int index);
    void ClearSlotBlocks();

    std::vector<std::shared_ptr<Platform::MaterialPropertyBlock>> m_SlotBlocks;
};

class InstancedData_Single : public InstancedData {
protected:
    void ApplyImpl(RenderBatch& batch) override;
};

class InstancedData_LOD : public InstancedData {
public:
    DynamicArray<Platform::Vector4> m_FadeParam{4, kMaxInstances};
    // Fade vector of slot `index`, zero past the array.
    Platform::Vector4 FadeOf(int index) const;

protected:
    void InitImpl() override;
    void DestroyImpl() override;
    void ApplyImpl(RenderBatch& batch) override;
    void FillImpl(const RenderData& record, int index) override;
    void RemoveImpl(const RenderData& record) override;
};

class InstancedData_CM : public InstancedData {
protected:
    void ApplyImpl(RenderBatch& batch) override;
};

class InstancedDataFactory {
public:
    static std::unique_ptr<InstancedData> CreateInstancedData(RenderDataType kind);
    static void Recycle(RenderDataType kind, std::unique_ptr<InstancedData> data);
    static void Clear();
    static std::size_t SpareCount(RenderDataType kind);
};

class UnInstancingMaterial {
public:
    void Init(std::shared_ptr<Platform::Material> source, int n);
    void Clear();

    std::shared_ptr<Platform::Material> key;
    std::vector<std::shared_ptr<Platform::Material>> material;
    std::vector<bool> pool;
};

class MaterialPair {
public:
    static std::shared_ptr<Platform::Material> GetBrotherMaterial(const std::shared_ptr<Platform::Material>& source,
                                                                  const InstancedData& data, int index,
                                                                  UnInstancingMaterial& holder);
    static std::shared_ptr<Platform::Material>
    GetVarietyMaterialPool(const std::shared_ptr<Platform::Material>& source);
    static void RecycleVarietyTimeMaterial(const std::shared_ptr<Platform::Material>& source,
                                           std::shared_ptr<Platform::Material> copy);
    static void Clear();
    static std::size_t BrotherCount();
    static std::size_t SpareVarietyCount(const std::shared_ptr<Platform::Material>& source);
};

} // namespace Foliage
