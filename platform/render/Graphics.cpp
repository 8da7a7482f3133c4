#include "platform/render/Graphics.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/process/ProcessReset.h"
#include "platform/render/ComputeBuffer.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"

namespace Platform {
namespace {
DrawRecording& Record() {
    static DrawRecording record;
    return record;
}
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "Graphics", [] { Graphics::BeginFrame(); });
} // namespace

std::int64_t DrawRecording::InstanceCount() const {
    std::int64_t total = 0;
    for (const auto& draw : instanced)
        total += draw.count;
    return total;
}

void Graphics::DrawMeshInstanced(std::shared_ptr<Mesh> mesh, int subMeshIndex, std::shared_ptr<Material> material,
                                 const Matrix4x4* matrices, int count,
                                 std::shared_ptr<const MaterialPropertyBlock> properties, ShadowCastingMode castShadows,
                                 bool receiveShadows, int layer, std::shared_ptr<Camera> camera,
                                 LightProbeUsage lightProbeUsage) {
    if (count < 1 || count > kMaxInstances)
        throw std::invalid_argument("DrawMeshInstanced: " + std::to_string(count) + " instances, 1 to " +
                                    std::to_string(kMaxInstances) + " allowed");
    if (!matrices)
        throw std::invalid_argument("DrawMeshInstanced: no matrices");
    DrawRecording& record = Record();
    const std::size_t first = record.matrices.size();
    record.matrices.insert(record.matrices.end(), matrices, matrices + count);
    record.instanced.push_back({std::move(mesh), subMeshIndex, std::move(material), first, count, std::move(properties),
                                castShadows, receiveShadows, layer, std::move(camera), lightProbeUsage});
}

void Graphics::DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<Material> material,
                        int layer, std::shared_ptr<Camera> camera, int subMeshIndex,
                        std::shared_ptr<const MaterialPropertyBlock> properties, bool castShadows, bool receiveShadows,
                        bool useLightProbes) {
    Record().plain.push_back({std::move(mesh), matrix, std::move(material), layer, std::move(camera), subMeshIndex,
                              std::move(properties), castShadows, receiveShadows, useLightProbes});
}

void Graphics::DrawMeshInstancedIndirect(std::shared_ptr<Mesh> mesh, int subMeshIndex,
                                         std::shared_ptr<Material> material, const Bounds& bounds,
                                         const ComputeBuffer& bufferWithArgs, int argsOffset,
                                         std::shared_ptr<const MaterialPropertyBlock> properties,
                                         ShadowCastingMode castShadows, bool receiveShadows, int layer,
                                         std::shared_ptr<Camera> camera, LightProbeUsage lightProbeUsage) {
    if (!bufferWithArgs.IsValid() || bufferWithArgs.Type() != ComputeBufferType::IndirectArguments)
        throw std::invalid_argument("DrawMeshInstancedIndirect: not a live indirect-arguments buffer");
    const auto words = bufferWithArgs.Words();
    if (argsOffset < 0 || argsOffset % 4 != 0 || words.size() < static_cast<std::size_t>(argsOffset / 4) + 5)
        throw std::invalid_argument("DrawMeshInstancedIndirect: no five argument words at offset " +
                                    std::to_string(argsOffset));
    IndirectDrawRecord draw{std::move(mesh),   subMeshIndex,          std::move(material), bounds,         {},
                            argsOffset,        std::move(properties), castShadows,         receiveShadows, layer,
                            std::move(camera), lightProbeUsage};
    std::copy_n(words.begin() + argsOffset / 4, 5, draw.args.begin());
    Record().indirect.push_back(std::move(draw));
}

const DrawRecording& Graphics::Recording() {
    return Record();
}

void Graphics::BeginFrame() {
    DrawRecording& record = Record();
    record.instanced.clear();
    record.plain.clear();
    record.indirect.clear();
    record.matrices.clear();
}

} // namespace Platform
