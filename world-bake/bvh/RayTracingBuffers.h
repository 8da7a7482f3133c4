// world-bake/bvh/RayTracingBuffers.h
//
// What the CPU hands to the bake's GPU ray casting: the hierarchy's six flat arrays as structured buffers
// (CustomAccelerationStructure), the bake's ray, result, random-number and bounds buffers
// (RayTracingBakeCommonBuffers), the camera constants (PVSRayTracing::SetupCamera), the shader property names all
// of them are bound under, and a CPU segment-against-box test. Every setter releases the buffer it replaces
// before it makes the new one; Dispose releases everything once. A buffer is never made with zero elements (the
// device refuses those): an empty list gets one zeroed element, and the counts bound beside it stay 0.
// Threads: main thread only.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/ComputeBuffer.h"
#include "platform/render/ComputeShader.h"
#include "world-bake/bvh/BvhRecords.h"

namespace PVS {

// A structured buffer holding `records` byte for byte (at least one element); one replacing `replaced` releases
// it and reuses its storage when large enough.
template <class T>
std::shared_ptr<Platform::ComputeBuffer> MakeStructuredBuffer(std::span<const T> records,
                                                              Platform::ComputeBuffer* replaced = nullptr) {
    static_assert(sizeof(T) % 4 == 0 && std::is_trivially_copyable_v<T>);
    const int count = static_cast<int>(std::max<std::size_t>(records.size(), 1));
    const auto type = Platform::ComputeBufferType::Default;
    return replaced ? std::make_shared<Platform::ComputeBuffer>(count, static_cast<int>(sizeof(T)), type,
                                                                std::as_bytes(records), *replaced)
                    : std::make_shared<Platform::ComputeBuffer>(count, static_cast<int>(sizeof(T)), type,
                                                                std::as_bytes(records));
}

// Releases and forgets the buffer, if any.
void ReleaseBuffer(std::shared_ptr<Platform::ComputeBuffer>& buffer);

struct BvhBufferShaderParams {
    static int _TopNodeBufferShaderID();
    static int _BottomNodeBufferShaderID();
    static int _InstanceBufferShaderID();
    static int _GeometryBufferShaderID();
    static int _IndexBufferShaderID();
    static int _VertexBufferShaderID();
};

struct BvhComputeBuffers {
    std::shared_ptr<Platform::ComputeBuffer> m_TopNodeBuffer;
    std::shared_ptr<Platform::ComputeBuffer> m_BottomNodeBuffer;
    std::shared_ptr<Platform::ComputeBuffer> m_InstanceBuffer;
    std::shared_ptr<Platform::ComputeBuffer> m_GeometryBuffer;
    std::shared_ptr<Platform::ComputeBuffer> m_IndexBuffer;
    std::shared_ptr<Platform::ComputeBuffer> m_VertexBuffer;
    void Release();
};

class CustomAccelerationStructureAsset;

class CustomAccelerationStructure {
public:
    CustomAccelerationStructure() = default;
    CustomAccelerationStructure(const CustomAccelerationStructure&) = delete;
    CustomAccelerationStructure& operator=(const CustomAccelerationStructure&) = delete;
    ~CustomAccelerationStructure() { Dispose(); }

    // Replaces the six buffers with the lists' bytes, binds them to `kernel` and sets "_InstanceCount" and
    // "_GeometryCount". `asset` is not used.
    void Build(Platform::ComputeShader& computeShader, int kernel, const std::vector<TopBvhNode>& topNodeBuffer,
               const std::vector<BottomBvhNode>& bottomNodeBuffer, const std::vector<GeometryInstance>& instanceBuffer,
               const std::vector<SubGeometry>& geometryBuffer, const std::vector<Int3>& indexBuffer,
               const std::vector<Platform::Vector3>& vertexBuffer, const CustomAccelerationStructureAsset* asset);
    void Dispose();
    const BvhComputeBuffers& Buffers() const { return m_ShaderBuffers; }

private:
    BvhComputeBuffers m_ShaderBuffers;
    bool disposedValue = false;
};

struct RayTracingBakeBufferShaderParam {
    static int _CellBounds();
    static int _MeshBounds();
    static int _RandomNumbers();
    static int _CustomRayArray();
    static int _BakeResultBuffer();
    static int _CustomRayArray_DX12();
    static int _BakeResultBuffer_DX12();
    static int _AccelerationStructure();
};

struct RayTracingCameraShaderParams {
    static int _CustomInvCameraViewProj();
    static int _CustomCameraFarDistance();
    static int _LocalToWorldMatrix();
    static int _CustomWorldSpaceCameraPos();
};

class RayTracingBakeCommonBuffers {
public:
    std::shared_ptr<Platform::ComputeBuffer> m_CustomRayBuffer;
    std::shared_ptr<Platform::ComputeBuffer> m_BakeResultBuffer;
    std::shared_ptr<Platform::ComputeBuffer> m_CustomRayBuffer_DX12;
    std::shared_ptr<Platform::ComputeBuffer> m_BakeResultBuffer_DX12;
    std::shared_ptr<Platform::ComputeBuffer> m_RandNumberBuffer;
    std::shared_ptr<Platform::ComputeBuffer> m_MeshBoundsBuffer;
    std::shared_ptr<Platform::ComputeBuffer> m_CellBoundsBuffer;

    RayTracingBakeCommonBuffers() = default;
    RayTracingBakeCommonBuffers(const RayTracingBakeCommonBuffers&) = delete;
    RayTracingBakeCommonBuffers& operator=(const RayTracingBakeCommonBuffers&) = delete;
    ~RayTracingBakeCommonBuffers() { Dispose(); }

    void SetRandomNumberBuffer(std::span<const float> randomNumbers, Platform::ComputeShader& shader, int kernel);
    void SetRandomNumberBuffer(std::span<const float> randomNumbers, Platform::RayTracingShader& shader);
    // width x height rays (32 bytes each) and results (4 bytes each); a product beyond the int range throws
    // std::invalid_argument before anything is released.
    void SetRayAndResultBuffer(int width, int height, Platform::ComputeShader& shader, int kernel);
    void SetRayAndResultBuffer(int width, int height, Platform::RayTracingShader& shader);
    void SetCellBoundsBuffer(const std::vector<AABB>& cellBounds, Platform::ComputeShader& shader, int kernel);
    void SetCellBoundsBuffer(const std::vector<AABB>& cellBounds, Platform::RayTracingShader& shader);
    void SetMeshBoundsBuffer(const std::vector<AABB>& meshBounds, Platform::ComputeShader& shader, int kernel);
    void SetMeshBoundsBuffer(const std::vector<AABB>& meshBounds, Platform::RayTracingShader& shader);
    void Dispose();

private:
    bool disposedValue = false;
};

struct PVSRayTracing {
    // Publishes the camera's world position, the inverse of (GPU projection x view) and its far distance as
    // global shader values.
    static void SetupCamera(const Platform::Camera& camera);
};

struct CustomRayTracing {
    // Whether the segment p0-p1 meets the box (faces included). Axes along which the segment runs (nearly)
    // parallel test the extent overlap; the others clip by signed slab distances, whatever the direction's sign.
    static bool RayInsectAABB(Platform::Vector3 p0, Platform::Vector3 p1, Platform::Vector3 bounds_min,
                              Platform::Vector3 bounds_max);
};

} // namespace PVS
