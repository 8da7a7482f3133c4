// engine/render/InstancedData.h
//
// InstancedData — one batch's per-instance arrays, parallel to its record list (slot i of each array belongs to
// the record in slot i): the matrices, the lightmap scale-offsets (only when the batch has a lightmap) and, for
// the LOD kind, the cross-fade vectors. Values are pushed to the draw (the property block of an instanced draw,
// or the per-slot materials of the plain path) only when something changed since the last draw (the dirty flag).
// Threads: owned by its batch, under the render system's lock.
#pragma once
#include <functional>
#include <memory>

#include "engine/render/DynamicArray.h"
#include "engine/render/RenderData.h"

namespace Platform {
class MaterialPropertyBlock;
class Material;
struct LightmapData;
} // namespace Platform

namespace ElvoraEngine {

class BatchBase;
class RenderBatch;

class InstancedData {
public:
    static constexpr std::int32_t kMaxInstances = 1023;

    InstancedData();
    virtual ~InstancedData();

    void Init();
    void Destroy();
    void Fill(const RenderData& record, int index);
    void Remove(const RenderData& record);
    // Applies the values when dirty, then clears the flag.
    void Update(RenderBatch& batch);
    void SetDirty() { m_IsDirty = true; }

    // The fade start time of slot `index` (0 for the single kind, and for a slot past the fade array).
    virtual float FadeStartTimeOf(int index) const;
    const std::shared_ptr<Platform::MaterialPropertyBlock>& PropertyBlock() const { return m_PropertyBlock; }

    bool m_IsDirty = false;
    DynamicArray<Platform::Matrix4x4> m_Matrix{4, kMaxInstances};
    DynamicArray<Platform::Vector4> m_LightmapScaleOffset{4, kMaxInstances};
    std::shared_ptr<Platform::MaterialPropertyBlock> m_PropertyBlock;

protected:
    virtual void InitImpl();
    virtual void DestroyImpl();
    virtual void ApplyImpl(RenderBatch& batch);
    virtual void FillImpl(const RenderData& record, int index);
    virtual void RemoveImpl(const RenderData& record);

    // The batch's lightmap entry when it has a usable one, else null.
    static const Platform::LightmapData* UsableLightmap(const BatchBase& batch);
    // Keywords and textures of a lightmap entry on `material`; the shadow-mask keyword always, or only when
    // the entry has a shadow mask.
    static void SetLightmapKeywords(Platform::Material& material, const Platform::LightmapData& entry,
                                    bool shadowMaskAlways);
    void PutLightmapTextures(const Platform::LightmapData& entry);
    static void SetLightmapTextures(Platform::Material& material, const Platform::LightmapData& entry);
    // The lightmap values of both kinds: on the shared material and the property block when the batch draws
    // instanced, else on each slot's plain-draw material after `perSlot` (the kind's own per-slot values).
    void ApplyValues(RenderBatch& batch, bool shadowMaskAlways,
                     const std::function<void(Platform::Material&, int)>& perSlot);
};

class InstancedData_Single : public InstancedData {
protected:
    void ApplyImpl(RenderBatch& batch) override;
};

class InstancedData_LOD : public InstancedData {
public:
    float FadeStartTimeOf(int index) const override;
    DynamicArray<Platform::Vector4> m_FadeParam{4, kMaxInstances};

protected:
    void InitImpl() override;
    void DestroyImpl() override;
    void ApplyImpl(RenderBatch& batch) override;
    void FillImpl(const RenderData& record, int index) override;
    void RemoveImpl(const RenderData& record) override;
};

} // namespace ElvoraEngine
