// foliage/render/RenderData.h
//
// Render records: what a producer (a grass patch, a tree's level of detail, a simple entity) hands to the render
// system, one per drawn instance, owned by the producer and updated in place. m_Index is the record's slot in its
// batch (-1 while not registered) and m_RenderBatch the batch; the render system and the batches keep both.
// The lightmap index 255 (-1) means no lightmap. GetDataType is the record's kind, part of the batch key:
//  - RenderData_Single, RenderData_LOD (with its cross-fade vector; a non-zero third component marks a fade);
//  - PatchRenderData, the grass records carrying their own mesh, material and draw settings: RenderDataIndirect
//    (the packed instances of one grass layer as four-float texels, the first ValidNum() of them drawn) and
//    RenderDataCombineMesh (a combined mesh drawn with an identity matrix).
// Threads: changed under the render system's lock once registered.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "foliage/runtime/GlobalDefine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/Renderer.h"

namespace Platform {
class Material;
class Mesh;
} // namespace Platform

namespace Foliage {

class BatchBase;

class RenderData {
public:
    virtual ~RenderData() = default;
    virtual RenderDataType GetDataType() const { return RenderDataType::None; }
    virtual void Clear() { m_RenderBatch = nullptr; }

    const Platform::Matrix4x4& Matrix() const { return m_Matrix; }
    void SetMatrix(const Platform::Matrix4x4& matrix) { m_Matrix = matrix; }
    bool HasLightmap() const { return m_LightmapIndex >= 0; }

    Platform::Matrix4x4 m_Matrix = Platform::Matrix4x4::Identity();
    std::int16_t m_Index = -1;
    std::int8_t m_LightmapIndex = -1;
    Platform::Vector4 m_LightmapScaleOffset{1, 1, 1, 1};
    BatchBase* m_RenderBatch = nullptr;
};

class RenderData_Single : public RenderData {
public:
    RenderDataType GetDataType() const override { return RenderDataType::RenderData_Single; }
};

class RenderData_LOD : public RenderData {
public:
    RenderDataType GetDataType() const override { return RenderDataType::RenderData_LOD; }
    Platform::Vector4 m_FadeParam{};
};

class PatchRenderData : public RenderData {
public:
    std::shared_ptr<Platform::Mesh> m_Mesh;
    std::shared_ptr<Platform::Material> m_Material;
    std::int32_t m_TierIndex = 0;
    std::int32_t m_InstancedLayer = 0;
    Platform::ShadowCastingMode m_CastingMode = Platform::ShadowCastingMode::On;
    bool m_ReceiveShadows = true;
};

class RenderDataIndirect : public PatchRenderData {
public:
    // The grass component's texels per drawn instance.
    static constexpr std::int32_t BuffBias = 1;

    RenderDataType GetDataType() const override { return RenderDataType::RenderDataIndirect; }
    void Clear() override;
    std::int32_t ValidNum() const { return m_ValidNum / BuffBias; }
    // Draws the prefix of the first 3 - nLODLevel density tiers (none from level 3 on).
    void SetLODLevel(const std::int32_t (&indexOffset)[3], std::int32_t nLODLevel, std::int32_t bias);

    std::vector<Platform::Color> m_InstancedBuffList;
    std::int32_t m_ValidNum = 0;
};

class RenderDataCombineMesh : public PatchRenderData {
public:
    RenderDataType GetDataType() const override { return RenderDataType::RenderDataCombineMesh; }
    void Clear() override;
};

} // namespace Foliage
