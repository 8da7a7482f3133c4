// engine/render/RenderData.h
//
// RenderData — one drawn mesh part of an entity: its matrix, its lightmap entry and scale-offset, and where it
// sits in the render system (its batch and its slot there; slot -1 outside every batch). RenderData_Single and
// RenderData_LOD are the two data kinds a batch key holds; the LOD kind carries its cross-fade vector
// (direction, 0, fade start time, fade time scale; all 0 when no fade runs).
// Ownership: made and owned by the entity that draws it; the batch only points at it while it is added.
// Threads: fields are changed under the render system's lock once the record is in a batch.
#pragma once
#include <cstdint>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"

namespace ElvoraEngine {

class RenderBatch;

enum class RenderDataType : std::uint8_t { None = 0, Single = 1, LOD = 2 };

class RenderData {
public:
    virtual ~RenderData() = default;
    virtual RenderDataType GetDataType() const { return RenderDataType::None; }
    virtual void Clear() { m_RenderBatch = nullptr; }

    const Platform::Matrix4x4& Matrix() const { return m_Matrix; }
    void SetMatrix(const Platform::Matrix4x4& matrix) { m_Matrix = matrix; }
    std::int16_t Index() const { return m_Index; }
    void SetIndex(std::int16_t index) { m_Index = index; }
    RenderBatch* GetRenderBatch() const { return m_RenderBatch; }
    void SetRenderBatch(RenderBatch* batch) { m_RenderBatch = batch; }

    Platform::Matrix4x4 m_Matrix = Platform::Matrix4x4::Identity();
    std::int16_t m_Index = -1;
    std::int32_t m_LightmapIndex = -1;
    Platform::Vector4 m_LightmapScaleOffset{1, 1, 1, 1};
    RenderBatch* m_RenderBatch = nullptr;
};

class RenderData_Single : public RenderData {
public:
    static constexpr RenderDataType DataType = RenderDataType::Single;
    RenderDataType GetDataType() const override { return DataType; }
};

class RenderData_LOD : public RenderData {
public:
    static constexpr RenderDataType DataType = RenderDataType::LOD;
    RenderDataType GetDataType() const override { return DataType; }
    Platform::Vector4 m_FadeParam{};
};

} // namespace ElvoraEngine
