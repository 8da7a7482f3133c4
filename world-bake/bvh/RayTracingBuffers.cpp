// world-bake/bvh/RayTracingBuffers.cpp
#include "world-bake/bvh/RayTracingBuffers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"

namespace PVS {
namespace {

// Copies CPU lists into GPU structured buffers and binds each one to a compute or ray-tracing
// shader under a property ID looked up by name. The setters go through Replace, which swaps the
// buffer in a member slot and rebinds it, or through MakeRaysAndResults, which makes a zero-filled
// ray and result pair sized by width and height. The shared slots are the state to watch: a new
// call releases what the slot held, so an earlier binding of that buffer is stale. Camera values
// take another path, as global shader values, and the segment-against-box test at the end is plain
// CPU arithmetic that uses no buffer.
int Id(const char* name) {
    return Platform::Shader::PropertyToID(name);
}

// The same setter body for both shader kinds: replace the buffer, then bind it.
void Bind(Platform::ComputeShader& shader, int kernel, int id, const std::shared_ptr<Platform::ComputeBuffer>& b) {
    shader.SetBuffer(kernel, id, b);
}
// The kernel is accepted and ignored so that the templates below can make the same call for both
// shader kinds; the ray-tracing callers pass 0.
void Bind(Platform::RayTracingShader& shader, int /*kernel*/, int id,
          const std::shared_ptr<Platform::ComputeBuffer>& b) {
    shader.SetBuffer(id, b);
}

// T is deduced from the span, so it also fixes the element stride of the new buffer. The old
// buffer is passed as a raw pointer, which stays valid because slot keeps its share until the
// assignment. Binding has to follow the assignment, or the shader would get the released buffer.
template <class T, class Shader>
void Replace(std::shared_ptr<Platform::ComputeBuffer>& slot, std::span<const T> records, Shader& shader, int kernel,
             int id) {
    // The replaced buffer is released either way; its storage is reused when it is large enough.
    slot = MakeStructuredBuffer(records, slot.get());
    Bind(shader, kernel, id, slot);
}

// Gives the element count for width x height, or throws. Zero is allowed and later becomes a
// one-element buffer.
int RayCount(int width, int height) {
    // Widened before multiplying: 65536 x 65536 is 4294967296, which overflows a 32-bit int but is
    // exact here and is then refused.
    const long long count = static_cast<long long>(width) * height;
    // The signs are tested separately because two negative sizes give a positive product: -2 x -3
    // would otherwise pass as 6 rays.
    if (width < 0 || height < 0 || count > std::numeric_limits<int>::max())
        throw std::invalid_argument("RayTracingBakeCommonBuffers: " + std::to_string(width) + " x " +
                                    std::to_string(height) + " rays do not fit a buffer");
    return static_cast<int>(count);
}

// Unlike Replace, this reuses no storage: both old buffers are released first and two new ones are
// made.
template <class Shader>
void MakeRaysAndResults(int width, int height, std::shared_ptr<Platform::ComputeBuffer>& rays,
                        std::shared_ptr<Platform::ComputeBuffer>& results, Shader& shader, int kernel, int rayId,
                        int resultId) {
    // Must stay ahead of the releases, so that a refused size throws while the current pair is
    // still intact.
    const auto count = static_cast<std::size_t>(RayCount(width, height));
    ReleaseBuffer(rays);
    ReleaseBuffer(results);
    // The initial contents are built in host memory and freed on return. At 1024 x 1024 that is
    // 1048576 elements, so 32 MiB of rays and 4 MiB of results for the length of the call.
    const std::vector<CustomRay> noRays(count);
    const std::vector<std::uint32_t> noResults(count);
    rays = MakeStructuredBuffer(std::span<const CustomRay>(noRays));
    results = MakeStructuredBuffer(std::span<const std::uint32_t>(noResults));
    Bind(shader, kernel, rayId, rays);
    Bind(shader, kernel, resultId, results);
}

} // namespace

// Release acts on the shared object itself, so other holders of the pointer are left with a
// released buffer; the reset clears only this slot. A null slot is accepted, which makes repeated
// calls harmless.
void ReleaseBuffer(std::shared_ptr<Platform::ComputeBuffer>& buffer) {
    if (buffer)
        buffer->Release();
    buffer.reset();
}

// The ID is looked up on the first call and kept in a function-local static, as in the five
// functions that follow.
int BvhBufferShaderParams::_TopNodeBufferShaderID() {
    static const int id = Id("_TopBvhNodeBuffer");
    return id;
}
int BvhBufferShaderParams::_BottomNodeBufferShaderID() {
    static const int id = Id("_BottomBvhNodeBuffer");
    return id;
}
int BvhBufferShaderParams::_InstanceBufferShaderID() {
    static const int id = Id("_InstanceBuffer");
    return id;
}
int BvhBufferShaderParams::_GeometryBufferShaderID() {
    static const int id = Id("_GeometryBuffer");
    return id;
}
int BvhBufferShaderParams::_IndexBufferShaderID() {
    static const int id = Id("_IndexBuffer");
    return id;
}
int BvhBufferShaderParams::_VertexBufferShaderID() {
    static const int id = Id("_VertexBuffer");
    return id;
}

// Here and in the functions below the name is looked up on each call, with no cached ID.
int RayTracingBakeBufferShaderParam::_CellBounds() {
    return Id("_CellBounds");
}
int RayTracingBakeBufferShaderParam::_MeshBounds() {
    return Id("_MeshBounds");
}
int RayTracingBakeBufferShaderParam::_RandomNumbers() {
    return Id("_RandomNumbers");
}
int RayTracingBakeBufferShaderParam::_CustomRayArray() {
    return Id("_CustomRayArray");
}
int RayTracingBakeBufferShaderParam::_BakeResultBuffer() {
    return Id("_BakeResultBuffer");
}
// The ray-tracing pair has its own names and its own member slots, so it can exist beside the
// compute pair.
int RayTracingBakeBufferShaderParam::_CustomRayArray_DX12() {
    return Id("_CustomRayArray_DX12");
}
int RayTracingBakeBufferShaderParam::_BakeResultBuffer_DX12() {
    return Id("_BakeResultBuffer_DX12");
}
int RayTracingBakeBufferShaderParam::_AccelerationStructure() {
    return Id("_AccelerationStructure");
}
int RayTracingCameraShaderParams::_CustomInvCameraViewProj() {
    return Id("_CustomInvCameraViewProj");
}
int RayTracingCameraShaderParams::_CustomCameraFarDistance() {
    return Id("_CustomCameraFarDistance");
}
int RayTracingCameraShaderParams::_LocalToWorldMatrix() {
    return Id("_LocalToWorldMatrix");
}
int RayTracingCameraShaderParams::_CustomWorldSpaceCameraPos() {
    return Id("_CustomWorldSpaceCameraPos");
}

// Walks the addresses of the members, so ReleaseBuffer resets the members themselves and not
// copies of the pointers.
void BvhComputeBuffers::Release() {
    for (auto* b :
         {&m_TopNodeBuffer, &m_BottomNodeBuffer, &m_InstanceBuffer, &m_GeometryBuffer, &m_IndexBuffer, &m_VertexBuffer})
        ReleaseBuffer(*b);
}

void CustomAccelerationStructure::Build(
    Platform::ComputeShader& computeShader, int kernel, const std::vector<TopBvhNode>& topNodeBuffer,
    const std::vector<BottomBvhNode>& bottomNodeBuffer, const std::vector<GeometryInstance>& instanceBuffer,
    const std::vector<SubGeometry>& geometryBuffer, const std::vector<Int3>& indexBuffer,
    const std::vector<Platform::Vector3>& vertexBuffer, const CustomAccelerationStructureAsset* /*asset*/) {
    // Each Replace releases the buffer it replaces (so every earlier buffer is released) and refills its storage.
    auto& b = m_ShaderBuffers;
    // Cleared before the first buffer is made, so that a Build after Dispose is released again by
    // the next Dispose, even if a later step here throws.
    disposedValue = false;
    Replace(b.m_TopNodeBuffer, std::span(topNodeBuffer), computeShader, kernel,
            BvhBufferShaderParams::_TopNodeBufferShaderID());
    Replace(b.m_BottomNodeBuffer, std::span(bottomNodeBuffer), computeShader, kernel,
            BvhBufferShaderParams::_BottomNodeBufferShaderID());
    Replace(b.m_InstanceBuffer, std::span(instanceBuffer), computeShader, kernel,
            BvhBufferShaderParams::_InstanceBufferShaderID());
    Replace(b.m_GeometryBuffer, std::span(geometryBuffer), computeShader, kernel,
            BvhBufferShaderParams::_GeometryBufferShaderID());
    Replace(b.m_IndexBuffer, std::span(indexBuffer), computeShader, kernel,
            BvhBufferShaderParams::_IndexBufferShaderID());
    Replace(b.m_VertexBuffer, std::span(vertexBuffer), computeShader, kernel,
            BvhBufferShaderParams::_VertexBufferShaderID());
    // Taken from the lists and not from the buffers, because an empty list still yields a buffer
    // of one element.
    computeShader.SetInt(Id("_InstanceCount"), static_cast<int>(instanceBuffer.size()));
    computeShader.SetInt(Id("_GeometryCount"), static_cast<int>(geometryBuffer.size()));
}

// Also works on an object that was never built, since ReleaseBuffer skips null slots.
void CustomAccelerationStructure::Dispose() {
    if (disposedValue)
        return;
    m_ShaderBuffers.Release();
    disposedValue = true;
}

void RayTracingBakeCommonBuffers::SetRandomNumberBuffer(std::span<const float> randomNumbers,
                                                        Platform::ComputeShader& shader, int kernel) {
    Replace(m_RandNumberBuffer, randomNumbers, shader, kernel, RayTracingBakeBufferShaderParam::_RandomNumbers());
}
// Uses the same slot as the compute overload, so calling one releases the buffer that the other
// had bound. The two bounds setters below share their slots in the same way.
void RayTracingBakeCommonBuffers::SetRandomNumberBuffer(std::span<const float> randomNumbers,
                                                        Platform::RayTracingShader& shader) {
    Replace(m_RandNumberBuffer, randomNumbers, shader, 0, RayTracingBakeBufferShaderParam::_RandomNumbers());
}
void RayTracingBakeCommonBuffers::SetRayAndResultBuffer(int width, int height, Platform::ComputeShader& shader,
                                                        int kernel) {
    MakeRaysAndResults(width, height, m_CustomRayBuffer, m_BakeResultBuffer, shader, kernel,
                       RayTracingBakeBufferShaderParam::_CustomRayArray(),
                       RayTracingBakeBufferShaderParam::_BakeResultBuffer());
}
void RayTracingBakeCommonBuffers::SetRayAndResultBuffer(int width, int height, Platform::RayTracingShader& shader) {
    MakeRaysAndResults(width, height, m_CustomRayBuffer_DX12, m_BakeResultBuffer_DX12, shader, 0,
                       RayTracingBakeBufferShaderParam::_CustomRayArray_DX12(),
                       RayTracingBakeBufferShaderParam::_BakeResultBuffer_DX12());
}
void RayTracingBakeCommonBuffers::SetCellBoundsBuffer(const std::vector<AABB>& cellBounds,
                                                      Platform::ComputeShader& shader, int kernel) {
    Replace(m_CellBoundsBuffer, std::span(cellBounds), shader, kernel, RayTracingBakeBufferShaderParam::_CellBounds());
}
void RayTracingBakeCommonBuffers::SetCellBoundsBuffer(const std::vector<AABB>& cellBounds,
                                                      Platform::RayTracingShader& shader) {
    Replace(m_CellBoundsBuffer, std::span(cellBounds), shader, 0, RayTracingBakeBufferShaderParam::_CellBounds());
}
void RayTracingBakeCommonBuffers::SetMeshBoundsBuffer(const std::vector<AABB>& meshBounds,
                                                      Platform::ComputeShader& shader, int kernel) {
    Replace(m_MeshBoundsBuffer, std::span(meshBounds), shader, kernel, RayTracingBakeBufferShaderParam::_MeshBounds());
}
void RayTracingBakeCommonBuffers::SetMeshBoundsBuffer(const std::vector<AABB>& meshBounds,
                                                      Platform::RayTracingShader& shader) {
    Replace(m_MeshBoundsBuffer, std::span(meshBounds), shader, 0, RayTracingBakeBufferShaderParam::_MeshBounds());
}

void RayTracingBakeCommonBuffers::Dispose() {
    if (disposedValue)
        return;
    for (auto* b : {&m_CustomRayBuffer, &m_BakeResultBuffer, &m_CustomRayBuffer_DX12, &m_BakeResultBuffer_DX12,
                    &m_RandNumberBuffer, &m_MeshBoundsBuffer, &m_CellBoundsBuffer})
        ReleaseBuffer(*b);
    disposedValue = true;
}

// Publishes a snapshot: it has to be called again after the camera moves or its projection
// changes.
void PVSRayTracing::SetupCamera(const Platform::Camera& camera) {
    const auto object = camera.GetSceneObject();
    // A camera without a scene object is placed at the origin.
    const Platform::Vector3 p = object ? object->GetTransform()->GetPosition() : Platform::Vector3{};
    Platform::ShaderGlobals::SetVector(RayTracingCameraShaderParams::_CustomWorldSpaceCameraPos(), {p.x, p.y, p.z, 1});
    const Platform::Matrix4x4 projection = Platform::Camera::GPUProjectionMatrix(camera.ProjectionMatrix(), false);
    // The view matrix is applied first and the projection second, so the inverse takes clip-space
    // points back to world space.
    Platform::ShaderGlobals::SetMatrix(RayTracingCameraShaderParams::_CustomInvCameraViewProj(),
                                       (projection * camera.WorldToCameraMatrix()).Inverse());
    Platform::ShaderGlobals::SetFloat(RayTracingCameraShaderParams::_CustomCameraFarDistance(), camera.FarClipPlane());
}

// Clips the segment against the box one axis at a time, keeping the distance range [tNear, tFar]
// that lies inside the slabs seen so far. For a segment from x = 0 to x = 10 along the x axis and
// a box spanning 4 to 6 in x and -1 to 1 in y and z, the range becomes [4, 6] and the test passes.
bool CustomRayTracing::RayInsectAABB(Platform::Vector3 p0, Platform::Vector3 p1, Platform::Vector3 bounds_min,
                                     Platform::Vector3 bounds_max) {
    const Platform::Vector3 delta = p1 - p0;
    const float length = delta.Magnitude();
    // A segment too short to normalise gets a zero direction, so all three axes take the overlap
    // test and it is treated almost as a point.
    const Platform::Vector3 direction = length > 0.00001f ? delta * (1.0f / length) : Platform::Vector3{};
    // Starts unbounded, so if no axis narrows the range the final comparison passes and the
    // overlap tests alone decide.
    float tNear = -std::numeric_limits<float>::max(), tFar = std::numeric_limits<float>::max();
    const float a0[3] = {p0.x, p0.y, p0.z}, a1[3] = {p1.x, p1.y, p1.z}, d[3] = {direction.x, direction.y, direction.z},
                e[3] = {delta.x, delta.y, delta.z}, lo[3] = {bounds_min.x, bounds_min.y, bounds_min.z},
                hi[3] = {bounds_max.x, bounds_max.y, bounds_max.z};
    for (int axis = 0; axis < 3; ++axis) {
        // Parallel by magnitude: a negative component is clipped like a positive one.
        if (std::fabs(d[axis]) < 0.0001f) {
            if (std::min(a0[axis], a1[axis]) > hi[axis] || std::max(a0[axis], a1[axis]) < lo[axis])
                return false;
            continue;
        }
        // With a negative direction t1 is the far face: going from x = 10 to 0 against 4 to 6
        // gives t1 = 6 and t2 = 4. The min and max below put them in order.
        const float t1 = (lo[axis] - a0[axis]) / d[axis], t2 = (hi[axis] - a0[axis]) / d[axis];
        tFar = std::min(tFar, std::max(t1, t2));
        // The 0 keeps the range from starting behind p0: a box at -6 to -4 ahead of a +x ray from
        // 0 gives tFar = -4 and tNear = 0, a miss.
        tNear = std::max({tNear, std::min(t1, t2), 0.0f});
        // Both terms carry the same sign, so the quotient is the segment's length. It stops the
        // ray at p1: with p1 at x = 3 and the box starting at 4, tFar is 3 and tNear is 4, a miss.
        tFar = std::min(tFar, e[axis] / d[axis]);
    }
    return tNear <= tFar;
}

} // namespace PVS
